// Plain value records of the six-player game (two teams of three, 48 cards,
// bidding for the right to name the kavro suit, one running lead between the
// teams) and their JSON forms. The card-level records are the four-player
// ones: same fields, same JSON, only the value ranges differ (seats 0..5,
// ranks 3..14).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "../types.h"  // the shared suit, card and suit set
#include "json.h"

namespace zolv::yorn {

using zolv::Card;
using zolv::Seat;
using zolv::Suit;
using zolv::SuitSet;
using zolv::Team;

using PlayerInfo = zolv::PlayerInfo;
using TrickPlay = zolv::TrickPlay;
using CurrentTrick = zolv::CurrentTrick;
using CompletedTrick = zolv::CompletedTrick;
using MatchStatus = zolv::MatchStatus;

inline constexpr std::size_t kSeats = 6;
inline constexpr std::size_t kTeams = 2;
inline constexpr std::size_t kDeckSize = 48;
inline constexpr std::uint8_t kLowestRank = 3;
inline constexpr std::uint8_t kHighestRank = 14;
// A running lead of this many points ends the match.
inline constexpr std::uint32_t kWinningLead = 50;

enum class RoundPhase : std::uint8_t { AwaitingCut, Bidding, Playing, Complete, NoBid };
inline constexpr std::array<std::string_view, 5> kRoundPhaseNames = {"awaiting_cut", "bidding", "playing", "complete",
                                                                     "no_bid"};
constexpr std::span<const std::string_view> json_enum_names(RoundPhase*) { return kRoundPhaseNames; }

// The standing highest bid of a hand.
struct Bid {
  Seat seat = 0;
  std::uint32_t amount = 0;

  static constexpr std::string_view json_name = "Bid";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("seat", self.seat);
    v("amount", self.amount);
  }
  friend bool operator==(const Bid&, const Bid&) = default;
};

// The result of a finished hand. bidder_succeeded is none after a hand that
// ended without a bid.
struct HandOutcome {
  Team awarded_team = 0;
  std::uint32_t points = 0;
  std::optional<bool> bidder_succeeded;

  static constexpr std::string_view json_name = "HandOutcome";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("awardedTeam", self.awarded_team);
    v("points", self.points);
    v("bidderSucceeded", self.bidder_succeeded, json::null_if_none);
  }
  friend bool operator==(const HandOutcome&, const HandOutcome&) = default;
};

// One hand, from the cut to its outcome.
struct RoundState {
  std::uint32_t hand_number = 1;
  Seat dealer_seat = 0;
  RoundPhase phase = RoundPhase::AwaitingCut;
  std::uint8_t bidding_round = 1;
  std::uint32_t bid_minimum = 6;
  std::optional<Bid> highest_bid;
  std::vector<Seat> bid_order;
  std::uint32_t bid_step = 0;
  Seat bid_turn_seat = 0;
  std::optional<Seat> bidder_seat;
  std::optional<Suit> kavro_suit;
  std::optional<Seat> pending_kavro_seat;
  std::array<std::vector<Card>, kSeats> hands;
  std::vector<Card> remaining_deck;
  Seat turn_seat = 0;
  CurrentTrick current_trick;
  std::vector<CompletedTrick> trick_history;
  std::array<std::uint32_t, kTeams> tricks_won{};
  std::array<SuitSet, kSeats> void_suits{};
  std::optional<HandOutcome> outcome;

  static constexpr std::string_view json_name = "RoundState";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("handNumber", self.hand_number);
    v("dealerSeat", self.dealer_seat);
    v("phase", self.phase);
    v("biddingRound", self.bidding_round);
    v("bidMinimum", self.bid_minimum);
    v("highestBid", self.highest_bid, json::null_if_none);
    v("bidOrder", self.bid_order);
    v("bidStep", self.bid_step);
    v("bidTurnSeat", self.bid_turn_seat);
    v("bidderSeat", self.bidder_seat, json::null_if_none);
    v("kavroSuit", self.kavro_suit, json::null_if_none);
    v("pendingKavroSeat", self.pending_kavro_seat, json::null_if_none);
    v("hands", self.hands);
    v("remainingDeck", self.remaining_deck);
    v("turnSeat", self.turn_seat);
    v("currentTrick", self.current_trick);
    v("trickHistory", self.trick_history);
    v("tricksWon", self.tricks_won);
    v("voidSuits", self.void_suits);
    v("outcome", self.outcome);
  }
  friend bool operator==(const RoundState&, const RoundState&) = default;
};

// A whole match: the roster, the deal, the shared running lead and the
// current hand.
struct MatchState {
  std::array<PlayerInfo, kSeats> players{};
  Seat dealer_seat = 0;
  Team leading_team = 0;
  std::uint32_t lead = 0;
  std::uint32_t hand_number = 1;
  MatchStatus status = MatchStatus::InProgress;
  std::optional<Team> winner;
  RoundState round;

  static constexpr std::string_view json_name = "MatchState";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("players", self.players);
    v("dealerSeat", self.dealer_seat);
    v("leadingTeam", self.leading_team);
    v("lead", self.lead);
    v("handNumber", self.hand_number);
    v("status", self.status);
    v("winner", self.winner);
    v("round", self.round);
  }
  friend bool operator==(const MatchState&, const MatchState&) = default;
};

// ---------------------------------------------------------------------------
// Events (written, never read)

namespace event {

struct HandStarted {
  std::uint32_t hand_number = 0;
  Seat dealer_seat = 0;
  static constexpr std::string_view json_name = "HandStarted";
  static constexpr std::string_view json_tag = "hand_started";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("handNumber", self.hand_number);
    v("dealerSeat", self.dealer_seat);
  }
  friend bool operator==(const HandStarted&, const HandStarted&) = default;
};

// {"type":"deck_cut","seat":..,"cutIndex":..}, as in the four-player game.
using DeckCut = zolv::event::DeckCut;

struct BidMade {
  Seat seat = 0;
  std::uint32_t amount = 0;
  std::uint8_t bidding_round = 0;
  static constexpr std::string_view json_name = "BidMade";
  static constexpr std::string_view json_tag = "bid_made";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("seat", self.seat);
    v("amount", self.amount);
    v("biddingRound", self.bidding_round);
  }
  friend bool operator==(const BidMade&, const BidMade&) = default;
};

struct BidPassed {
  Seat seat = 0;
  std::uint8_t bidding_round = 0;
  static constexpr std::string_view json_name = "BidPassed";
  static constexpr std::string_view json_tag = "bid_passed";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("seat", self.seat);
    v("biddingRound", self.bidding_round);
  }
  friend bool operator==(const BidPassed&, const BidPassed&) = default;
};

// The remaining cards were dealt after the first bidding round.
struct DealtMoreCards {
  static constexpr std::string_view json_name = "DealtMoreCards";
  static constexpr std::string_view json_tag = "dealt_more_cards";
  template <class V, class Self>
  static void fields(V&, Self&) {}
  friend bool operator==(const DealtMoreCards&, const DealtMoreCards&) = default;
};

struct BiddingWon {
  Seat seat = 0;
  std::uint32_t amount = 0;
  static constexpr std::string_view json_name = "BiddingWon";
  static constexpr std::string_view json_tag = "bidding_won";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("seat", self.seat);
    v("amount", self.amount);
  }
  friend bool operator==(const BiddingWon&, const BiddingWon&) = default;
};

struct NoBid {
  Seat dealer_seat = 0;
  static constexpr std::string_view json_name = "NoBid";
  static constexpr std::string_view json_tag = "no_bid";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("dealerSeat", self.dealer_seat);
  }
  friend bool operator==(const NoBid&, const NoBid&) = default;
};

struct KavroAsked {
  Seat seat = 0;
  static constexpr std::string_view json_name = "KavroAsked";
  static constexpr std::string_view json_tag = "kavro_asked";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("seat", self.seat);
  }
  friend bool operator==(const KavroAsked&, const KavroAsked&) = default;
};

struct KavroDeclared {
  Seat bidder_seat = 0;
  Suit suit = Suit::S;
  static constexpr std::string_view json_name = "KavroDeclared";
  static constexpr std::string_view json_tag = "kavro_declared";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("bidderSeat", self.bidder_seat);
    v("suit", self.suit);
  }
  friend bool operator==(const KavroDeclared&, const KavroDeclared&) = default;
};

// {"type":"card_played","seat":..,"card":..}, as in the four-player game.
using CardPlayed = zolv::event::CardPlayed;
// {"type":"trick_won","winnerSeat":..,"leadSeat":..}, as in the four-player game.
using TrickWon = zolv::event::TrickWon;

struct HandWon {
  Team team = 0;
  std::uint32_t points = 0;
  std::optional<bool> bidder_succeeded;
  static constexpr std::string_view json_name = "HandWon";
  static constexpr std::string_view json_tag = "hand_won";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("team", self.team);
    v("points", self.points);
    v("bidderSucceeded", self.bidder_succeeded, json::null_if_none);
  }
  friend bool operator==(const HandWon&, const HandWon&) = default;
};

// {"type":"match_won","team":..}, as in the four-player game.
using MatchWon = zolv::event::MatchWon;

}  // namespace event

using GameEvent = std::variant<event::HandStarted, event::DeckCut, event::BidMade, event::BidPassed,
                               event::DealtMoreCards, event::BiddingWon, event::NoBid, event::KavroAsked,
                               event::KavroDeclared, event::CardPlayed, event::TrickWon, event::HandWon,
                               event::MatchWon>;

// ---------------------------------------------------------------------------
// Results

// The result of one rule operation on a hand, and a match with the events
// that created it: the shared forms (types.h) over this game's records.
using ActionResult = zolv::BasicActionResult<RoundState, GameEvent>;
using MatchWithEvents = zolv::BasicMatchWithEvents<MatchState, GameEvent>;

// The result of a rule operation on a whole match (applying a hand's result):
// the new match with its events, or the message of a rule violation. The
// exports place it in an envelope (keys sorted at every depth).
struct MatchResult {
  bool ok = false;
  MatchState match;
  std::vector<GameEvent> events;
  std::string error;

  static MatchResult success(MatchState match, std::vector<GameEvent> events) {
    return MatchResult{true, std::move(match), std::move(events), {}};
  }
  static MatchResult failure(std::string message) { return MatchResult{false, {}, {}, std::move(message)}; }
};

}  // namespace zolv::yorn
