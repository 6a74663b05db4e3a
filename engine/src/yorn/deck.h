// The 48-card pack of the six-player game (ranks 3 to 14 in each suit), its
// shuffle, and the riffle used to prepare the deck after a hand without a bid.
// Every operation returns a new list and leaves its input alone; any number of
// cards, duplicates included, is accepted.
#pragma once

#include <functional>
#include <vector>

#include "yorn/types.h"

namespace zolv::yorn::deck {

// S 3..14, then H, D and C the same way; index 0 is the top of the deck.
std::vector<Card> fresh_deck();

// The same cards in uniformly random order.
std::vector<Card> shuffled(const std::vector<Card>& cards);

// One riffle with the thread's generator.
std::vector<Card> riffle(const std::vector<Card>& cards);

// One riffle drawing its reals in [0, 1) from `uniform`: one draw for the
// split, then one for every card taken while both parts still hold cards.
// (Pass a stateful source with std::ref to observe its draws afterwards.)
std::vector<Card> riffle_with(const std::vector<Card>& cards, const std::function<double()>& uniform);

// Two riffles in a row.
std::vector<Card> light_shuffle(const std::vector<Card>& cards);

}  // namespace zolv::yorn::deck
