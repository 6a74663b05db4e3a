#include "yorn/match_engine.h"

#include <limits>
#include <utility>

#include "fault.h"
#include "rng.h"
#include "yorn/bidding.h"
#include "yorn/deck.h"
#include "yorn/seats.h"

namespace zolv::yorn::match_engine {

namespace {
constexpr const char* kHandNotFinished = "applyHandResult called before the hand finished.";
}

MatchWithEvents create_match(const std::array<PlayerInfo, kSeats>& players) {
  // The dealer is drawn before the shuffle.
  const auto dealer = static_cast<Seat>(rng::uniform_int(0, kSeats - 1));
  std::vector<Card> cards = deck::shuffled(deck::fresh_deck());

  MatchWithEvents created;
  MatchState& match = created.match;
  match.players = players;
  match.dealer_seat = dealer;
  // The lead starts with the team that does not hold the deal.
  match.leading_team = seats::team_of(seats::right_of(dealer));
  match.lead = 0;
  match.hand_number = 1;
  match.status = MatchStatus::InProgress;
  match.winner.reset();
  match.round = begin_hand(dealer, 1, std::move(cards));
  created.events.push_back(event::HandStarted{1, dealer});
  return created;
}

RoundState begin_hand(Seat dealer, std::uint32_t hand_number, std::vector<Card> deck) {
  const Seat first = seats::right_of(dealer);
  RoundState round;
  round.hand_number = hand_number;
  round.dealer_seat = dealer;
  round.phase = RoundPhase::AwaitingCut;
  round.bidding_round = 1;
  round.bid_minimum = 6;
  round.highest_bid.reset();
  // Rounds 1 and 2 bid in deal order without the dealer.
  round.bid_order = bidding::bid_order_for(dealer, 1);
  round.bid_step = 0;
  round.bid_turn_seat = first;
  round.bidder_seat.reset();
  round.kavro_suit.reset();
  round.pending_kavro_seat.reset();
  round.hands = {};
  round.remaining_deck = std::move(deck);
  round.turn_seat = first;
  round.current_trick = CurrentTrick{first, {}};
  round.trick_history.clear();
  round.tricks_won = {0, 0};
  round.void_suits = {};
  round.outcome.reset();
  return round;
}

MatchResult apply_hand_result(const MatchState& match) {
  if (!match.round.outcome.has_value()) return MatchResult::failure(kHandNotFinished);
  const HandOutcome& outcome = *match.round.outcome;
  const std::uint32_t points = outcome.points;
  const Team awarded = outcome.awarded_team;

  MatchState next = match;
  bool lead_changed_sides = false;
  if (awarded == match.leading_team) {
    check(points <= std::numeric_limits<std::uint32_t>::max() - match.lead, "lead overflows");
    next.lead = match.lead + points;
  } else if (points <= match.lead) {
    next.lead = match.lead - points;  // the leading team keeps the lead, also at 0
  } else {
    next.lead = points - match.lead;
    next.leading_team = awarded;
    lead_changed_sides = true;
  }

  std::vector<GameEvent> events;
  events.push_back(event::HandWon{awarded, points, outcome.bidder_succeeded});

  if (next.lead >= kWinningLead) {
    // The finished hand, the dealer and the hand number stay as they were.
    next.status = MatchStatus::Complete;
    next.winner = next.leading_team;
    events.push_back(event::MatchWon{next.leading_team});
    return MatchResult::success(std::move(next), std::move(events));
  }

  // The deal passes only when the lead changes sides.
  const Seat dealer = lead_changed_sides ? seats::right_of(match.dealer_seat) : match.dealer_seat;
  std::vector<Card> cards = collect_cards_for_next_deck(match.round);
  // A played hand keeps the cards in the order they were gathered; only a
  // hand without a bid is riffled twice.
  if (match.round.phase == RoundPhase::NoBid) cards = deck::light_shuffle(cards);
  check(match.hand_number < std::numeric_limits<std::uint32_t>::max(), "hand number overflows");
  next.dealer_seat = dealer;
  next.hand_number = match.hand_number + 1;
  next.round = begin_hand(dealer, next.hand_number, std::move(cards));
  events.push_back(event::HandStarted{next.hand_number, dealer});
  return MatchResult::success(std::move(next), std::move(events));
}

std::vector<Card> collect_cards_for_next_deck(const RoundState& round) {
  std::vector<Card> cards;
  cards.reserve(kDeckSize);
  for (const CompletedTrick& trick : round.trick_history) {
    for (const TrickPlay& play : trick.plays) cards.push_back(play.card);
  }
  for (Seat seat : seats::deal_order_for(round.dealer_seat)) {
    const std::vector<Card>& hand = at(round.hands, seat);
    cards.insert(cards.end(), hand.begin(), hand.end());
  }
  return cards;
}

}  // namespace zolv::yorn::match_engine
