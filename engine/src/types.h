// Plain value records of the four-player game and their JSON forms. The suit,
// the card and the set of suits are shared with the six-player game.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "json.h"

namespace zolv {

using Seat = std::uint8_t;
using Team = std::uint8_t;

// Seats are 0..3 and teams 0..1; arrays in the round and match records are indexed by them.
inline constexpr std::size_t kSeats = 4;
inline constexpr std::size_t kTeams = 2;

// Seat arithmetic on 8-bit values, with no range check: each result lies in
// 0..3 (0..1 for the team) whatever the input.
constexpr Team team_of(Seat s) { return static_cast<Team>(s & 1u); }
// Partners are two seats apart and so share a team: partner_of(1) is 3, and team_of(3) is 1.
constexpr Seat partner_of(Seat s) { return static_cast<Seat>((s & 3u) ^ 2u); }
// left_of undoes counter_clockwise_of: left_of(3) is 0 and counter_clockwise_of(0) is 3.
constexpr Seat left_of(Seat s) { return static_cast<Seat>((s + 1u) & 3u); }
// The seat to which the turn passes in play.
constexpr Seat counter_clockwise_of(Seat s) { return static_cast<Seat>((s - 1u) & 3u); }
// The sum is cut to 8 bits before masking, which keeps the low two bits, so seat_after(3, 2) is 1
// and seat_after(2, 255) is 1.
constexpr Seat seat_after(Seat s, std::uint8_t n) { return static_cast<Seat>(static_cast<std::uint8_t>(s + n) & 3u); }

// kSuitNames lists the letters in Suit's value order; json_enum_names hands that list to the JSON
// helpers through a pointer-typed tag parameter, so both lists must keep the same order.
enum class Suit : std::uint8_t { S, H, D, C };
inline constexpr std::array<Suit, 4> kAllSuits = {Suit::S, Suit::H, Suit::D, Suit::C};
inline constexpr std::array<std::string_view, 4> kSuitNames = {"S", "H", "D", "C"};
constexpr std::span<const std::string_view> json_enum_names(Suit*) { return kSuitNames; }
inline std::string_view suit_letter(Suit suit) { return json::enum_name(suit); }

// A card as suit and numeric rank; the rank is not range-checked, and in the trick rules only its
// ordering matters, a higher rank beating a lower one of the same suit.
struct Card {
  Suit suit = Suit::S;
  std::uint8_t rank = 0;

  static constexpr std::string_view json_name = "Card";
  // One visitor over every field: Self deduces a const or non-const Card, so the same field list
  // can be walked read-only or writably.
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("suit", self.suit);
    v("rank", self.rank);
  }
  // Member-wise equality on suit and rank, which play_card's find and remove use to match a card
  // in a hand.
  friend bool operator==(const Card&, const Card&) = default;
};

// A set of suits as a four-bit mask; written in the order S, H, D, C.
class SuitSet {
 public:
  bool contains(Suit suit) const { return (bits_ & bit(suit)) != 0; }
  void insert(Suit suit) { bits_ = static_cast<std::uint8_t>(bits_ | bit(suit)); }
  // Removing an absent suit changes nothing, just as inserting a present one does.
  void erase(Suit suit) { bits_ = static_cast<std::uint8_t>(bits_ & ~bit(suit)); }
  bool empty() const { return bits_ == 0; }
  // Counts set bits with a GCC/Clang builtin; {H, C} gives 2.
  std::size_t size() const { return static_cast<std::size_t>(__builtin_popcount(bits_)); }
  // The raw mask, at most 15 since only bits 0..3 are ever set.
  std::uint8_t bits() const { return bits_; }
  friend bool operator==(const SuitSet&, const SuitSet&) = default;

 private:
  // Each suit owns bit 1 << value: S is 1, H 2, D 4, C 8, so {H, C} is stored as 10.
  static std::uint8_t bit(Suit suit) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(suit)); }
  // Empty by default, so a fresh round starts with no known voids.
  std::uint8_t bits_ = 0;
};

void json_read(json::Reader& reader, SuitSet& out);
void json_write(std::string& out, const SuitSet& set);
json::Generic json_generic(const SuitSet& set);

// A seat's player and whether a computer plays it; written with the key isBot.
struct PlayerInfo {
  Seat seat = 0;
  bool is_bot = false;

  static constexpr std::string_view json_name = "PlayerInfo";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("seat", self.seat);
    v("isBot", self.is_bot);
  }
  friend bool operator==(const PlayerInfo&, const PlayerInfo&) = default;
};

struct TrickPlay {
  Seat seat = 0;
  Card card;

  static constexpr std::string_view json_name = "TrickPlay";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("seat", self.seat);
    v("card", self.card);
  }
  friend bool operator==(const TrickPlay&, const TrickPlay&) = default;
};

// The trick in progress: play_card appends each play in order and moves the four plays out once
// the last is made; lead_seat is whoever plays first.
struct CurrentTrick {
  Seat lead_seat = 0;
  std::vector<TrickPlay> plays;

  static constexpr std::string_view json_name = "CurrentTrick";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("leadSeat", self.lead_seat);
    v("plays", self.plays);
  }
  friend bool operator==(const CurrentTrick&, const CurrentTrick&) = default;
};

// A closed trick in trick_history, keeping the four plays in play order with the seat that led and
// the seat that took it.
struct CompletedTrick {
  Seat lead_seat = 0;
  Seat winner_seat = 0;
  std::vector<TrickPlay> plays;

  static constexpr std::string_view json_name = "CompletedTrick";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("leadSeat", self.lead_seat);
    v("winnerSeat", self.winner_seat);
    v("plays", self.plays);
  }
  friend bool operator==(const CompletedTrick&, const CompletedTrick&) = default;
};

// kRoundPhaseNames follows the enum's value order, giving the snake_case strings of the JSON form.
enum class RoundPhase : std::uint8_t { AwaitingCut, AwaitingTrump, AwaitingDeferredReveal, Playing, Complete };
inline constexpr std::array<std::string_view, 5> kRoundPhaseNames = {
    "awaiting_cut", "awaiting_trump", "awaiting_deferred_reveal", "playing", "complete"};
constexpr std::span<const std::string_view> json_enum_names(RoundPhase*) { return kRoundPhaseNames; }

enum class MatchStatus : std::uint8_t { InProgress, Complete };
inline constexpr std::array<std::string_view, 2> kMatchStatusNames = {"in_progress", "complete"};
constexpr std::span<const std::string_view> json_enum_names(MatchStatus*) { return kMatchStatusNames; }

struct RoundState {
  std::uint32_t round_number = 1;
  Seat dealer_seat = 0;
  // The seat that cuts, chooses trump and leads the first trick.
  Seat hakem_seat = 0;
  // None until trump is declared or the deferred card revealed.
  std::optional<Suit> trump_suit;
  // 11 or 13 only while the deferred reveal is pending; none otherwise.
  std::optional<std::uint8_t> deferred_trump_position;
  // Indexed by seat; filled in deal order, and kept in that order until cards are played.
  std::array<std::vector<Card>, kSeats> hands;
  // The whole deck before the cut, 32 cards after a full-deck cut, empty from the second deal on.
  std::vector<Card> remaining_deck;
  RoundPhase phase = RoundPhase::AwaitingCut;
  Seat turn_seat = 0;
  CurrentTrick current_trick;
  std::vector<CompletedTrick> trick_history;
  // Indexed by team; the round ends when one entry reaches 7.
  std::array<std::uint8_t, kTeams> tricks_won{};
  // Per seat, the suits it has shown it lacks by not following; only ever added to during a round.
  std::array<SuitSet, kSeats> void_suits{};
  // Set only when the round completes.
  std::optional<Team> winning_team;
  // Both stay none unless the round ends 7-0; then exactly one is true, by whether the sweeping
  // team is the hakem's.
  std::optional<bool> kot;
  std::optional<bool> g_kot;

  static constexpr std::string_view json_name = "RoundState";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("roundNumber", self.round_number);
    v("dealerSeat", self.dealer_seat);
    v("hakemSeat", self.hakem_seat);
    v("trumpSuit", self.trump_suit, json::null_if_none);
    v("deferredTrumpPosition", self.deferred_trump_position);
    v("hands", self.hands);
    v("remainingDeck", self.remaining_deck);
    v("phase", self.phase);
    v("turnSeat", self.turn_seat);
    v("currentTrick", self.current_trick);
    v("trickHistory", self.trick_history);
    v("tricksWon", self.tricks_won);
    v("voidSuits", self.void_suits);
    v("winningTeam", self.winning_team);
    v("kot", self.kot);
    v("gKot", self.g_kot);
  }
  friend bool operator==(const RoundState&, const RoundState&) = default;
};

struct MatchState {
  std::array<PlayerInfo, kSeats> players{};
  Seat dealer_seat = 0;
  // Rounds won per team, indexed like tricks_won.
  std::array<std::uint8_t, kTeams> round_wins{};
  std::uint32_t round_number = 1;
  MatchStatus status = MatchStatus::InProgress;
  std::optional<Team> winner;
  RoundState round;

  static constexpr std::string_view json_name = "MatchState";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("players", self.players);
    v("dealerSeat", self.dealer_seat);
    v("roundWins", self.round_wins);
    v("roundNumber", self.round_number);
    v("status", self.status);
    v("winner", self.winner);
    v("round", self.round);
  }
  friend bool operator==(const MatchState&, const MatchState&) = default;
};

// ---------------------------------------------------------------------------
// Events (written, never read)

namespace event {

// Events are fields-only records; json_tag gives each kind its own string, distinct across all
// nine alternatives of GameEvent.
struct RoundStarted {
  std::uint32_t round_number = 0;
  Seat dealer_seat = 0;
  Seat hakem_seat = 0;
  static constexpr std::string_view json_name = "RoundStarted";
  static constexpr std::string_view json_tag = "round_started";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("roundNumber", self.round_number);
    v("dealerSeat", self.dealer_seat);
    v("hakemSeat", self.hakem_seat);
  }
  friend bool operator==(const RoundStarted&, const RoundStarted&) = default;
};

struct DeckCut {
  Seat seat = 0;
  // The index the hakem asked for, as given, not the card that came to the top.
  std::uint32_t cut_index = 0;
  static constexpr std::string_view json_name = "DeckCut";
  static constexpr std::string_view json_tag = "deck_cut";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("seat", self.seat);
    v("cutIndex", self.cut_index);
  }
  friend bool operator==(const DeckCut&, const DeckCut&) = default;
};

struct TrumpDeclared {
  Seat hakem_seat = 0;
  Suit suit = Suit::S;
  static constexpr std::string_view json_name = "TrumpDeclared";
  static constexpr std::string_view json_tag = "trump_declared";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("hakemSeat", self.hakem_seat);
    v("suit", self.suit);
  }
  friend bool operator==(const TrumpDeclared&, const TrumpDeclared&) = default;
};

struct TrumpDeferred {
  Seat hakem_seat = 0;
  std::uint8_t position = 0;
  static constexpr std::string_view json_name = "TrumpDeferred";
  static constexpr std::string_view json_tag = "trump_deferred";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("hakemSeat", self.hakem_seat);
    v("position", self.position);
  }
  friend bool operator==(const TrumpDeferred&, const TrumpDeferred&) = default;
};

// revealed_card is the hakem's card at position (11 or 13), and suit is its suit, which becomes
// trump.
struct TrumpRevealed {
  Seat hakem_seat = 0;
  Suit suit = Suit::S;
  Card revealed_card;
  std::uint8_t position = 0;
  static constexpr std::string_view json_name = "TrumpRevealed";
  static constexpr std::string_view json_tag = "trump_revealed";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("hakemSeat", self.hakem_seat);
    v("suit", self.suit);
    v("revealedCard", self.revealed_card);
    v("position", self.position);
  }
  friend bool operator==(const TrumpRevealed&, const TrumpRevealed&) = default;
};

struct CardPlayed {
  Seat seat = 0;
  Card card;
  static constexpr std::string_view json_name = "CardPlayed";
  static constexpr std::string_view json_tag = "card_played";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("seat", self.seat);
    v("card", self.card);
  }
  friend bool operator==(const CardPlayed&, const CardPlayed&) = default;
};

// Emitted in the same result as the fourth CardPlayed of the trick.
struct TrickWon {
  Seat winner_seat = 0;
  Seat lead_seat = 0;
  static constexpr std::string_view json_name = "TrickWon";
  static constexpr std::string_view json_tag = "trick_won";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("winnerSeat", self.winner_seat);
    v("leadSeat", self.lead_seat);
  }
  friend bool operator==(const TrickWon&, const TrickWon&) = default;
};

struct RoundWon {
  Team team = 0;
  bool kot = false;
  bool g_kot = false;
  // Tricks taken per team when the round ended, indexed by team.
  std::array<std::uint8_t, kTeams> tricks{};
  static constexpr std::string_view json_name = "RoundWon";
  static constexpr std::string_view json_tag = "round_won";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("team", self.team);
    v("kot", self.kot);
    v("gKot", self.g_kot);
    v("tricks", self.tricks);
  }
  friend bool operator==(const RoundWon&, const RoundWon&) = default;
};

struct MatchWon {
  Team team = 0;
  static constexpr std::string_view json_name = "MatchWon";
  static constexpr std::string_view json_tag = "match_won";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("team", self.team);
  }
  friend bool operator==(const MatchWon&, const MatchWon&) = default;
};

}  // namespace event

using GameEvent = std::variant<event::RoundStarted, event::DeckCut, event::TrumpDeclared, event::TrumpDeferred,
                               event::TrumpRevealed, event::CardPlayed, event::TrickWon, event::RoundWon,
                               event::MatchWon>;

// ---------------------------------------------------------------------------
// Results (shared by both games, over each game's own records)

// The result of one rule operation on a round: the new round with its events,
// or the player-facing message of a rule violation. Written as
// {"ok":true,"round":..,"events":[..]} or {"ok":false,"error":".."}.
template <class Round, class Event>
struct BasicActionResult {
  // When ok is false, round and events stay default-constructed and only error is meaningful; when
  // true, error is empty.
  bool ok = false;
  Round round;
  std::vector<Event> events;
  std::string error;

  static BasicActionResult success(Round round, std::vector<Event> events) {
    return BasicActionResult{true, std::move(round), std::move(events), {}};
  }
  static BasicActionResult failure(std::string message) {
    return BasicActionResult{false, {}, {}, std::move(message)};
  }
};

// Writes the round and events only on success and only the error otherwise, so a failed result
// never carries a round in its JSON.
template <class Round, class Event>
void json_write(std::string& out, const BasicActionResult<Round, Event>& result) {
  if (result.ok) {
    out += "{\"ok\":true,\"round\":";
    json::write_direct(out, result.round);
    out += ",\"events\":";
    json::write_direct(out, result.events);
    out += '}';
  } else {
    out += "{\"ok\":false,\"error\":";
    json::write_string(out, result.error);
    out += '}';
  }
}

// A match with the events that created it.
template <class Match, class Event>
struct BasicMatchWithEvents {
  Match match;
  std::vector<Event> events;

  static constexpr std::string_view json_name = "MatchWithEvents";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("match", self.match);
    v("events", self.events);
  }
};

using ActionResult = BasicActionResult<RoundState, GameEvent>;
using MatchWithEvents = BasicMatchWithEvents<MatchState, GameEvent>;

}  // namespace zolv
