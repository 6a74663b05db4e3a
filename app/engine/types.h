#pragma once

// The client's model of cards and of the four-player game: plain values with a
// strict reader (`fromJson`) and a writer (`toJson`) in the engine's JSON form.
// The card types and `MatchStatus` serve both games.

#include "engine/json_read.h"

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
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


// A set of suits that keeps its suits in the order they were first added and
// writes them in that order; equality looks at membership only.
class SuitSet {
 public:
  SuitSet() = default;
  SuitSet(std::initializer_list<Suit> suits);

  void insert(Suit suit);
  bool contains(Suit suit) const;
  std::size_t size() const { return suits_.size(); }
  bool empty() const { return suits_.empty(); }
  std::vector<Suit>::const_iterator begin() const { return suits_.begin(); }
  std::vector<Suit>::const_iterator end() const { return suits_.end(); }

  // An array of letters; a repeated letter counts once.
  static SuitSet fromJson(const Json& json);
  Json toJson() const;

  friend bool operator==(const SuitSet& a, const SuitSet& b);

 private:
  std::vector<Suit> suits_;
};

// One seat of a roster. The engine knows only seat and bot flag; the display
// name and avatar are the client's own and never written.
struct PlayerInfo {
  int seat = 0;
  std::string name;
  bool isBot = false;
  std::optional<std::string> avatarId;

  // "name" is read when present (missing or null: empty); "avatarId" is
  // never read.
  static PlayerInfo fromJson(const Json& json);
  // Exactly {"seat", "isBot"}.
  Json toJson() const;

  friend bool operator==(const PlayerInfo&, const PlayerInfo&) = default;
};

struct TrickPlay {
  int seat = 0;
  Card card;

  static TrickPlay fromJson(const Json& json);
  Json toJson() const;

  friend bool operator==(const TrickPlay&, const TrickPlay&) = default;
};

// The trick in progress; empty plays between tricks.
struct CurrentTrick {
  int leadSeat = 0;
  std::vector<TrickPlay> plays;

  static CurrentTrick fromJson(const Json& json);
  Json toJson() const;

  friend bool operator==(const CurrentTrick&, const CurrentTrick&) = default;
};

struct CompletedTrick {
  int leadSeat = 0;
  int winnerSeat = 0;
  std::vector<TrickPlay> plays;

  static CompletedTrick fromJson(const Json& json);
  Json toJson() const;

  friend bool operator==(const CompletedTrick&, const CompletedTrick&) = default;
};

// Puts the local names and avatar ids back on a roster that came from the
// engine: for each engine player (in the engine's order) the first roster
// entry with the same seat supplies name and avatar; seat and bot flag stay
// the engine's.
std::vector<PlayerInfo> mergeRosterIdentity(const std::vector<PlayerInfo>& enginePlayers,
                                            const std::vector<PlayerInfo>& roster);

// A list in the engine's JSON form: records through their `toJson`, nested
// lists as arrays, numbers and texts as they are.
template <typename T>
Json listToJson(const std::vector<T>& items) {
  Json out = Json::array();
  for (const T& item : items) {
    if constexpr (requires { item.toJson(); }) {
      out.push_back(item.toJson());
    } else if constexpr (requires { listToJson(item); }) {
      out.push_back(listToJson(item));
    } else {
      out.push_back(item);
    }
  }
  return out;
}

// Shared list readers for both games' readers.
std::vector<Card> cardsFromJson(const Json& array, std::string_view key);
std::vector<std::vector<Card>> handsFromJson(const Json& object, std::string_view key);
std::vector<SuitSet> voidSuitsFromJson(const Json& object, std::string_view key);
// "log" missing or null reads as empty.
std::vector<std::string> logFromJson(const Json& object);
std::optional<Suit> optionalSuitFromJson(const Json& object, std::string_view key);
// The letter, or null.
Json optionalSuitToJson(const std::optional<Suit>& suit);

// The four-player round phases.
enum class RoundPhase { awaitingCut, awaitingTrump, awaitingDeferredReveal, playing, complete };

std::string roundPhaseToJson(RoundPhase phase);
// The five strings exactly; anything else is an ArgumentError
// "unknown RoundPhase: " followed by the text.
RoundPhase phaseFromJson(const std::string& text);
// Diagnostics only: "RoundPhase.playing".
std::string toString(RoundPhase phase);

// One round of the four-player game. Per-seat lists are indexed by seat,
// per-team lists by team (seat & 1).
struct RoundState {
  int roundNumber = 1;
  int dealerSeat = 0;
  int hakemSeat = 0;
  std::optional<Suit> trumpSuit;
  std::optional<int> deferredTrumpPosition;  // 11 or 13 while deferred
  std::vector<std::vector<Card>> hands;
  std::vector<Card> remainingDeck;
  RoundPhase phase = RoundPhase::awaitingCut;
  int turnSeat = 0;
  CurrentTrick currentTrick;
  std::vector<CompletedTrick> trickHistory;
  std::vector<int> tricksWon;
  std::vector<SuitSet> voidSuits;
  std::optional<int> winningTeam;
  bool kot = false;
  bool gKot = false;

  static RoundState fromJson(const Json& json);
  Json toJson() const;

  friend bool operator==(const RoundState&, const RoundState&) = default;
};

// A whole four-player match as the client keeps it.
struct MatchState {
  std::vector<PlayerInfo> players;
  int dealerSeat = 0;
  std::vector<int> roundWins;
  int roundNumber = 1;
  MatchStatus status = MatchStatus::inProgress;
  std::optional<int> winner;  // team
  RoundState round;
  std::vector<std::string> log;

  static MatchState fromJson(const Json& json);
  // The engine's match form with "log" added last.
  Json toJson() const;

  friend bool operator==(const MatchState&, const MatchState&) = default;
};

// The seat view that the table shows.
struct PlayerView {
  int seat = 0;
  int dealerSeat = 0;
  int hakemSeat = 0;
  std::optional<Suit> trumpSuit;
  std::optional<int> deferredTrumpPosition;
  std::vector<Card> ownHand;
  RoundPhase phase = RoundPhase::awaitingCut;
  int turnSeat = 0;
  CurrentTrick currentTrick;
  std::vector<int> tricksWon;
  std::vector<int> roundWins;
  int roundNumber = 1;

  static PlayerView fromJson(const Json& json);
  Json toJson() const;

  friend bool operator==(const PlayerView&, const PlayerView&) = default;
};

// The full seat view that the engine's computer players read.
struct MatchView {
  int seat = 0;
  int teammateSeat = 0;
  int dealerSeat = 0;
  int hakemSeat = 0;
  std::optional<Suit> trumpSuit;
  std::optional<int> deferredTrumpPosition;
  std::vector<Card> ownHand;
  std::vector<int> handSizes;
  RoundPhase phase = RoundPhase::awaitingCut;
  int turnSeat = 0;
  CurrentTrick currentTrick;
  std::vector<CompletedTrick> trickHistory;
  std::vector<int> tricksWon;
  std::vector<int> roundWins;
  int roundNumber = 1;
  std::vector<SuitSet> voidSuits;

  static MatchView fromJson(const Json& json);
  Json toJson() const;

  friend bool operator==(const MatchView&, const MatchView&) = default;
};

}  // namespace zolv

template <>
struct std::hash<zolv::Card> {
  std::size_t operator()(const zolv::Card& card) const noexcept {
    return static_cast<std::size_t>(card.rank) * 4 + static_cast<std::size_t>(card.suit);
  }
};
