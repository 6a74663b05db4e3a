/*
 * Each action takes the hand by const reference, checks phase and turn, and changes only a copy,
 * so a failure leaves the caller's hand untouched. Passes and bids below 8 go through
 * advance_bidding. It either moves bid_step along bid_order or opens the next bidding round. After
 * round 3 it hands play to the bidder through win_bidding and start_play, or records a no-bid
 * outcome. play_card gives a sixth play to finish_trick, which files the trick and sets the
 * outcome once a side reaches its mark. A set pending_kavro_seat blocks play_card until the bidder
 * calls declare_kavro.
 */
#include "yorn/round.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "fault.h"
#include "yorn/bidding.h"
#include "yorn/seats.h"

namespace zolv::yorn::round {

namespace {

bool holds_suit(std::span<const Card> hand, Suit suit) {
  return std::any_of(hand.begin(), hand.end(), [suit](const Card& c) { return c.suit == suit; });
}

// None marks an empty trick, which legal_moves treats as a lead: any card may be played.
std::optional<Suit> led_suit(const CurrentTrick& trick) {
  if (trick.plays.empty()) return std::nullopt;
  return trick.plays.front().card.suit;
}

// Moves up to `count` cards from the front of the deck into the hand, in order.
void deal_into(std::vector<Card>& deck, std::size_t& next, std::vector<Card>& hand, std::size_t count) {
  // The deck is only read here; next counts the cards taken so the caller can erase that prefix
  // once, and a short deck ends the deal early instead of reading past its end.
  for (std::size_t i = 0; i < count && next < deck.size(); ++i) hand.push_back(deck[next++]);
}

// The second deal: three more cards each, from the dealer's right round to the
// dealer.
void deal_remaining(RoundState& round) {
  // next starts at 0 because the first deal's cards were already erased. Each seat takes its three
  // cards as one consecutive run, not one card per seat in turn; with a 48-card deck the first
  // deal used 30 cards and this one takes the last 18.
  std::size_t next = 0;
  for (Seat s : seats::deal_order_for(round.dealer_seat)) {
    deal_into(round.remaining_deck, next, zolv::at(round.hands, s), kSecondDeal);
  }
  round.remaining_deck.erase(round.remaining_deck.begin(),
                             round.remaining_deck.begin() + static_cast<std::ptrdiff_t>(next));
}

// Opens play: the winning bidder leads the first trick, with no kavro named.
void start_play(RoundState& round) {
  check(round.bidder_seat.has_value(), "start_play only called once a bidder is set");
  round.phase = RoundPhase::Playing;
  // Each hand's play starts with no kavro and no pending ask; only declare_kavro sets the suit,
  // and it then stays for the rest of the hand.
  round.kavro_suit.reset();
  round.pending_kavro_seat.reset();
  round.turn_seat = *round.bidder_seat;
  round.current_trick = CurrentTrick{*round.bidder_seat, {}};
}

void win_bidding(RoundState& round, std::vector<GameEvent>& events) {
  // A standing bid must exist: place_bid sets one before calling, and advance_bidding checks for
  // one.
  const Bid bid = *round.highest_bid;
  round.bidder_seat = bid.seat;
  events.push_back(event::BiddingWon{bid.seat, bid.amount});
  start_play(round);
}

// After a bid or a pass: the turn moves on within the bidding round, or the
// round is over and the next one opens (or the bidding ends).
ActionResult advance_bidding(RoundState round, std::vector<GameEvent> events) {
  const Seat dealer = round.dealer_seat;
  // Widened so that bid_step + 1 cannot wrap. Example: in a five-seat order, steps 0 to 3 just
  // pass the turn and step 4 closes the round.
  if (static_cast<std::uint64_t>(round.bid_step) + 1 < round.bid_order.size()) {
    round.bid_step += 1;
    round.bid_turn_seat = zolv::at(round.bid_order, round.bid_step);
    return ActionResult::success(std::move(round), std::move(events));
  }
  // A bid still standing after round 1 or 2 does not end the bidding; only a bid of 8 or the end
  // of round 3 does. The minimums 6, 7 and 5 matter only while no bid stands, since place_bid
  // otherwise asks for one more than the standing bid.
  if (round.bidding_round == 1) {
    deal_remaining(round);
    events.push_back(event::DealtMoreCards{});
    round.bidding_round = 2;
    round.bid_minimum = 7;
    round.bid_order = bidding::bid_order_for(dealer, 2);
    round.bid_step = 0;
    round.bid_turn_seat = seats::right_of(dealer);
  } else if (round.bidding_round == 2) {
    round.bidding_round = 3;
    round.bid_minimum = 5;
    round.bid_order = bidding::bid_order_for(dealer, 3);
    round.bid_step = 0;
    round.bid_turn_seat = dealer;
  } else if (round.highest_bid.has_value()) {
    win_bidding(round, events);
  } else {
    // No seat bid in three rounds: the hand ends without play, the dealer's team gets 1 point and
    // bidder_succeeded stays none, which makes apply_hand_result riffle the gathered cards.
    round.phase = RoundPhase::NoBid;
    round.outcome = HandOutcome{seats::team_of(dealer), 1, std::nullopt};
    events.push_back(event::NoBid{dealer});
  }
  return ActionResult::success(std::move(round), std::move(events));
}

// Closes a trick of six plays: the winner takes it and leads the next one, and
// the hand ends once either team has reached its target.
void finish_trick(RoundState& round, std::vector<GameEvent>& events) {
  const std::optional<TrickPlay> winner = current_trick_leader(round.current_trick.plays, round.kavro_suit);
  check(winner.has_value(), "a 6-play trick always has a leader");
  check(round.bidder_seat.has_value() && round.highest_bid.has_value(), "bidding always resolves before play");
  const Seat lead = round.current_trick.lead_seat;
  const Seat winner_seat = winner->seat;
  // The plays are moved into history; current_trick is rebuilt just below, so the emptied vector
  // is never read.
  round.trick_history.push_back(CompletedTrick{lead, winner_seat, std::move(round.current_trick.plays)});
  round.tricks_won[seats::team_of(winner_seat)] += 1;
  events.push_back(event::TrickWon{winner_seat, lead});
  round.current_trick = CurrentTrick{winner_seat, {}};
  round.turn_seat = winner_seat;

  const std::uint32_t bid = round.highest_bid->amount;
  const Team bidders = seats::team_of(*round.bidder_seat);
  const Team others = static_cast<Team>(bidders ^ 1u);
  // Example: a bid of 6 needs 6 tricks from the bidders, who then score 6, or 3 from the others,
  // who then score 12. With a 48-card deck each seat holds 8 cards, giving 8 tricks; t ≥ b or 8 −
  // t ≥ 9 − b always holds, so one side reaches its mark by the last trick.
  if (round.tricks_won[bidders] >= bid) {
    round.outcome = HandOutcome{bidders, bid, true};
    round.phase = RoundPhase::Complete;
  } else if (bid <= kTargetSum && round.tricks_won[others] >= kTargetSum - bid) {
    round.outcome = HandOutcome{others, 2 * bid, false};
    round.phase = RoundPhase::Complete;
  }
}

}  // namespace

ActionResult cut_deck(const RoundState& round, Seat seat, std::uint32_t cut) {
  if (round.phase != RoundPhase::AwaitingCut) return ActionResult::failure("The deck cannot be cut right now.");
  // The cutter is the first seat of bid_order.
  if (round.bid_order.empty() || round.bid_order.front() != seat) {
    return ActionResult::failure("Only the player to the dealer's right may cut the deck.");
  }
  // A cut equal to the deck size is allowed; like a cut of 0 it leaves the order unchanged.
  if (cut > round.remaining_deck.size()) return ActionResult::failure("Invalid cut point.");

  RoundState next = round;
  // Example: a cut of 10 on 48 cards puts old card 10 first and old cards 0 to 9 last.
  std::rotate(next.remaining_deck.begin(), next.remaining_deck.begin() + static_cast<std::ptrdiff_t>(cut),
              next.remaining_deck.end());
  std::size_t dealt = 0;
  for (Seat s : seats::deal_order_for(next.dealer_seat)) {
    std::vector<Card>& hand = zolv::at(next.hands, s);
    // Hands are cleared so the deal never adds to cards already held.
    hand.clear();
    deal_into(next.remaining_deck, dealt, hand, kFirstDeal);
  }
  next.remaining_deck.erase(next.remaining_deck.begin(),
                            next.remaining_deck.begin() + static_cast<std::ptrdiff_t>(dealt));
  next.phase = RoundPhase::Bidding;
  return ActionResult::success(std::move(next), {event::DeckCut{seat, cut}});
}

ActionResult place_bid(const RoundState& round, Seat seat, std::uint32_t amount) {
  if (round.phase != RoundPhase::Bidding) return ActionResult::failure("Bidding is not open right now.");
  if (seat != round.bid_turn_seat) return ActionResult::failure("It is not your turn to bid.");
  // A standing bid must be raised; the round's minimum only opens the bidding.
  const std::uint64_t minimum =
      round.highest_bid.has_value() ? std::uint64_t{round.highest_bid->amount} + 1 : round.bid_minimum;
  if (amount < minimum) return ActionResult::failure("Bid must be at least " + std::to_string(minimum) + ".");
  if (amount > kMaxBid) return ActionResult::failure("A bid cannot exceed 8 tricks.");

  RoundState next = round;
  next.highest_bid = Bid{seat, amount};
  std::vector<GameEvent> events{event::BidMade{seat, amount, next.bidding_round}};
  // A bid of 8 cannot be raised, so bidding ends at once. In round 1 the second deal runs first,
  // so every seat holds its full hand before play.
  if (amount == kMaxBid) {
    if (next.bidding_round == 1) {
      deal_remaining(next);
      events.push_back(event::DealtMoreCards{});
    }
    win_bidding(next, events);
    return ActionResult::success(std::move(next), std::move(events));
  }
  return advance_bidding(std::move(next), std::move(events));
}

ActionResult pass_bid(const RoundState& round, Seat seat) {
  if (round.phase != RoundPhase::Bidding) return ActionResult::failure("Bidding is not open right now.");
  if (seat != round.bid_turn_seat) return ActionResult::failure("It is not your turn to bid.");
  return advance_bidding(round, {event::BidPassed{seat, round.bidding_round}});
}

ActionResult declare_kavro(const RoundState& round, Seat seat, Suit suit) {
  if (round.phase != RoundPhase::Playing) return ActionResult::failure("Kavro cannot be declared right now.");
  if (!round.pending_kavro_seat.has_value()) return ActionResult::failure("Nobody has asked for kavro yet.");
  // Only the bidder answers an ask, whichever seat made it.
  if (!round.bidder_seat.has_value() || *round.bidder_seat != seat) {
    return ActionResult::failure("Only the bidder may declare kavro.");
  }
  RoundState next = round;
  // Any suit may be named, the led suit included; with a kavro set, no later seat is asked again
  // this hand.
  next.kavro_suit = suit;
  next.pending_kavro_seat.reset();
  // The turn stays with the seat that asked; it may now play any card.
  return ActionResult::success(std::move(next), {event::KavroDeclared{seat, suit}});
}

ActionResult play_card(const RoundState& round, Seat seat, const Card& card) {
  if (round.phase != RoundPhase::Playing) return ActionResult::failure("No card can be played right now.");
  // While an ask is pending, only declare_kavro moves the hand on.
  if (round.pending_kavro_seat.has_value()) return ActionResult::failure("Waiting for kavro to be declared.");
  if (seat != round.turn_seat) return ActionResult::failure("It is not your turn.");
  const std::vector<Card>& hand = zolv::at(round.hands, round.turn_seat);
  if (std::find(hand.begin(), hand.end(), card) == hand.end()) {
    return ActionResult::failure("That card is not in your hand.");
  }
  const std::optional<Suit> led = led_suit(round.current_trick);
  const std::vector<Card> legal = legal_moves(hand, led);
  if (std::find(legal.begin(), legal.end(), card) == legal.end()) {
    // led has a value here, since with an empty trick every card is legal.
    return ActionResult::failure("You must follow suit (" + std::string(suit_letter(*led)) + ").");
  }
  const bool void_in_led = led.has_value() && !holds_suit(hand, *led);
  // A seat void in the led suit may play only after a kavro is named.
  if (void_in_led && !round.kavro_suit.has_value()) {
    return ActionResult::failure("You must ask for kavro before playing.");
  }

  RoundState next = round;
  std::vector<Card>& own = next.hands[seat];
  // std::remove drops every card equal to the one played.
  own.erase(std::remove(own.begin(), own.end(), card), own.end());
  // void_suits collects each suit a seat has shown it lacks.
  if (void_in_led) next.void_suits[seat].insert(*led);
  next.current_trick.plays.push_back(TrickPlay{seat, card});
  std::vector<GameEvent> events{event::CardPlayed{seat, card}};

  // The sixth play closes the trick; finish_trick sets the new leader's turn, so the ask below
  // never runs for the new leader.
  if (next.current_trick.plays.size() == kSeats) {
    finish_trick(next, events);
    return ActionResult::success(std::move(next), std::move(events));
  }
  next.turn_seat = seats::right_of(seat);
  // The first seat that cannot follow while no kavro is named asks for it;
  // play waits for the bidder's declaration.
  const Suit trick_suit = next.current_trick.plays.front().card.suit;
  if (!next.kavro_suit.has_value() && !holds_suit(zolv::at(next.hands, next.turn_seat), trick_suit)) {
    next.pending_kavro_seat = next.turn_seat;
    events.push_back(event::KavroAsked{next.turn_seat});
  }
  return ActionResult::success(std::move(next), std::move(events));
}

std::vector<Card> legal_moves(std::span<const Card> hand, std::optional<Suit> led) {
  // Example: a hand of H5, S9, H12 with hearts led gives H5 and H12; with clubs led, or an empty
  // trick, the whole hand.
  if (!led.has_value() || !holds_suit(hand, *led)) return {hand.begin(), hand.end()};
  std::vector<Card> follow;
  std::copy_if(hand.begin(), hand.end(), std::back_inserter(follow),
               [suit = *led](const Card& c) { return c.suit == suit; });
  return follow;
}

std::optional<TrickPlay> current_trick_leader(const std::vector<TrickPlay>& plays, std::optional<Suit> kavro) {
  if (plays.empty()) return std::nullopt;
  // A named kavro counts only if a kavro card was actually played; otherwise the led suit decides
  // the trick.
  const bool kavro_played =
      kavro.has_value() &&
      std::any_of(plays.begin(), plays.end(), [&](const TrickPlay& p) { return p.card.suit == *kavro; });
  const Suit winning_suit = kavro_played ? *kavro : plays.front().card.suit;
  std::optional<TrickPlay> best;
  for (const TrickPlay& play : plays) {
    if (play.card.suit != winning_suit) continue;
    // Strict > keeps the earlier play on equal ranks. Example: hearts led, spades named kavro,
    // plays H10, S3, HA: S3 wins.
    if (!best.has_value() || play.card.rank > best->card.rank) best = play;
  }
  return best;
}

}  // namespace zolv::yorn::round
