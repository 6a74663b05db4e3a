#pragma once

// The scripted local player of the match tools (offline_sim,
// present_harness): it answers what the match asks of its seat through the
// same seat rules as the computer players, from what its table shows. It cuts
// at a fixed index, names the first of the suits it is given and plays the
// first of the cards it is given; in the six-player game it bids as its
// `bid` says and names its `kavro`.

#include "session/kavro_seat_rules.h"
#include "session/yorn_seat_rules.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zolv::tools {

struct ScriptedSeat {
  int cutIndex = 0;
  std::vector<Suit> suits;
  std::vector<Card> cards;
  std::function<std::optional<int>()> bid = [] { return std::optional<int>(); };
  std::function<Suit()> kavro = [] { return Suit::s; };
};

template <typename T>
T firstOf(const std::vector<T>& options, const char* what) {
  if (options.empty()) throw std::runtime_error(std::string("the scripted player has no ") + what);
  return options.front();
}

inline KavroAction scriptedAction(KavroAsk ask, const ScriptedSeat& seat) {
  const KavroSeatPlayer player{
      [&] { return seat.cutIndex; },
      [&]() -> KavroAction { return DeclareTrumpAction{firstOf(seat.suits, "suit")}; },
      [&] { return firstOf(seat.cards, "card"); },
  };
  return KavroSeatRules::decide(ask, player);
}

inline YornAction scriptedAction(YornAsk ask, const ScriptedSeat& seat) {
  const YornSeatPlayer player{
      [&] { return seat.cutIndex; },
      seat.bid,
      seat.kavro,
      [&] { return firstOf(seat.cards, "card"); },
  };
  return YornSeatRules::decide(ask, player);
}

// The lead suit of a trick, if a card is in it.
inline std::optional<Suit> leadSuitOf(const CurrentTrick& trick) {
  if (trick.plays.empty()) return std::nullopt;
  return trick.plays.front().card.suit;
}

}  // namespace zolv::tools
