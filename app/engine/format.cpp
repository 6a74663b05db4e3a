/*
 * Turns ranks, suits and cards into display text and orders a hand for display.
 * HandSuitOrder::sort uses the stored suit order when it names every suit held, and otherwise a
 * fixed default. It keeps only the held suits and makes red and black alternate if two suits of
 * one colour end up next to each other. It then stores that order in order_ and sorts the cards by
 * it.
 */
#include "engine/format.h"

#include <algorithm>

namespace zolv {

std::string rankLabel(int rank) {
  // Only 11 to 14 become letters; every other int, even one out of range, prints as its number, so
  // 10 gives "10".
  switch (rank) {
    case 11: return "J";
    case 12: return "Q";
    case 13: return "K";
    case 14: return "A";
    default: return std::to_string(rank);
  }
}

std::string suitSymbol(Suit suit) {
  switch (suit) {
    case Suit::s: return "\u2660";
    case Suit::h: return "\u2665";
    case Suit::d: return "\u2666";
    // Clubs, and any suit value that no case matches, fall through to the clubs symbol.
    case Suit::c: break;
  }
  return "\u2663";
}

std::string cardLabel(const Card& card) { return rankLabel(card.rank) + suitSymbol(card.suit); }

namespace {

bool isRed(Suit suit) { return suit == Suit::h || suit == Suit::d; }

bool holds(const std::vector<Suit>& suits, Suit suit) {
  return std::find(suits.begin(), suits.end(), suit) != suits.end();
}

}  // namespace

std::vector<Card> HandSuitOrder::sort(const std::vector<Card>& hand) {
  if (hand.empty()) {
    order_.clear();
    return {};
  }
  std::vector<Suit> present;
  for (const Card& card : hand) {
    if (!holds(present, card.suit)) {
      present.push_back(card.suit);
    }
  }

  const bool rememberedCovers =
      !order_.empty() && std::all_of(present.begin(), present.end(), [&](Suit s) { return holds(order_, s); });
  // A new suit that order_ does not contain discards the remembered order entirely, and the
  // default decides again.
  const std::vector<Suit> base = rememberedCovers ? order_ : std::vector<Suit>{Suit::s, Suit::d, Suit::c, Suit::h};
  std::vector<Suit> candidate;
  for (Suit suit : base) {
    if (holds(present, suit)) {
      candidate.push_back(suit);
    }
  }

  const bool bothColours = std::any_of(present.begin(), present.end(), isRed) &&
                           !std::all_of(present.begin(), present.end(), isRed);
  bool sameColourNeighbours = false;
  for (std::size_t i = 1; i < candidate.size(); ++i) {
    sameColourNeighbours = sameColourNeighbours || isRed(candidate[i - 1]) == isRed(candidate[i]);
  }
  // Example: spades, diamonds and hearts filter the default to s,d,h. Since d and h touch, the
  // larger group (reds d,h) leads and interleaves with the blacks, giving d,s,h. When both groups
  // are the same size, the blacks go first.
  if (bothColours && sameColourNeighbours) {
    std::vector<Suit> blacks;
    std::vector<Suit> reds;
    for (Suit suit : {Suit::s, Suit::c}) {
      if (holds(present, suit)) {
        blacks.push_back(suit);
      }
    }
    for (Suit suit : {Suit::d, Suit::h}) {
      if (holds(present, suit)) {
        reds.push_back(suit);
      }
    }
    const auto& first = reds.size() > blacks.size() ? reds : blacks;
    const auto& second = reds.size() > blacks.size() ? blacks : reds;
    candidate.clear();
    for (std::size_t i = 0; i < std::max(first.size(), second.size()); ++i) {
      if (i < first.size()) {
        candidate.push_back(first[i]);
      }
      if (i < second.size()) {
        candidate.push_back(second[i]);
      }
    }
  }
  order_ = candidate;

  auto position = [&](Suit suit) { return std::find(order_.begin(), order_.end(), suit) - order_.begin(); };
  std::vector<Card> sorted = hand;
  std::stable_sort(sorted.begin(), sorted.end(), [&](const Card& a, const Card& b) {
    const auto pa = position(a.suit);
    const auto pb = position(b.suit);
    // Within a suit higher ranks come first, and stable_sort keeps the input order for equal
    // cards.
    return pa != pb ? pa < pb : a.rank > b.rank;
  });
  return sorted;
}

}  // namespace zolv
