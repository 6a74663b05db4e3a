#pragma once

// The client's model of cards and of the four-player game: plain values with a
// strict reader (`fromJson`) and a writer (`toJson`) in the engine's JSON form.
// The card types and `MatchStatus` serve both games.

#include "engine/json_read.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zolv {

enum class Suit { s, h, d, c };

inline constexpr Suit kAllSuits[] = {Suit::s, Suit::h, Suit::d, Suit::c};

// "S", "H", "D" or "C".
std::string suitToJson(Suit suit);
// Exactly one of the four upper-case letters; anything else is a StateError
// "No element".
Suit suitFromJson(const std::string& text);
// Diagnostics only: "Suit.s".
std::string toString(Suit suit);

struct Card {
  Suit suit = Suit::s;
  int rank = 2;  // 2..14 (11 Jack, 12 Queen, 13 King, 14 Ace)

  static Card fromJson(const Json& json);
  Json toJson() const;

  friend bool operator==(const Card&, const Card&) = default;
};

enum class MatchStatus { inProgress, complete };

// "in_progress" for `inProgress`, "complete" otherwise.
std::string matchStatusToJson(MatchStatus status);
// "in_progress" gives `inProgress`; any other text gives `complete`.
MatchStatus matchStatusFromJson(const std::string& text);
// Diagnostics only: "MatchStatus.inProgress".
std::string toString(MatchStatus status);

}  // namespace zolv

template <>
struct std::hash<zolv::Card> {
  std::size_t operator()(const zolv::Card& card) const noexcept {
    return static_cast<std::size_t>(card.rank) * 4 + static_cast<std::size_t>(card.suit);
  }
};
