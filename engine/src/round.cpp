/*
 * Applies the four-player round's rules: each action copies the given round, checks phase, seat
 * and input, and returns the changed copy with its events or a fixed message. The cut rotates the
 * deck and deals five cards each, and declaring or deferring trump deals eight more. Each card
 * played leaves the hand and may mark the seat void in the led suit. The fourth play closes the
 * trick to its winner, who leads next, and a team's seventh trick completes the round.
 */
#include "round.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "fault.h"

namespace zolv::round {

namespace {

constexpr const char* kCannotCut = "The deck cannot be cut right now.";
constexpr const char* kOnlyHakemCuts = "Only the hakem may cut the deck.";
constexpr const char* kInvalidCut = "Invalid cut point.";
constexpr const char* kCannotDeclare = "Trump cannot be declared right now.";
constexpr const char* kOnlyHakemDeclares = "Only the hakem may declare trump.";
constexpr const char* kBadDeferPosition = "Deferred trump position must be the 11th or 13th card.";
constexpr const char* kNothingToReveal = "There is no deferred trump to reveal right now.";
constexpr const char* kCannotPlay = "No card can be played right now.";
constexpr const char* kNotYourTurn = "It is not your turn.";
constexpr const char* kNotInHand = "That card is not in your hand.";

// Gives each seat in deal order the next `count` cards from the top of the
// deck as one block (what remains, if fewer are left), appended to its hand.
// Returns the undealt rest.
std::vector<Card> deal_packets(RoundState& round, std::vector<Card> deck, std::size_t count) {
  // Cursor into the deck; take never lets it pass deck.size(), so a short deck leaves later seats
  // with fewer or no cards. With 52 cards and count 5 the seats take indices 0-4, 5-9, 10-14 and
  // 15-19, and 32 are returned.
  std::size_t next = 0;
  for (Seat seat : deal_order(round.dealer_seat)) {
    std::vector<Card>& hand = at(round.hands, seat);
    std::size_t take = std::min(count, deck.size() - next);
    hand.insert(hand.end(), deck.begin() + static_cast<std::ptrdiff_t>(next),
                deck.begin() + static_cast<std::ptrdiff_t>(next + take));
    next += take;
  }
  deck.erase(deck.begin(), deck.begin() + static_cast<std::ptrdiff_t>(next));
  return deck;
}

// Second deal, shared by declaring and deferring: 8 more cards each, after the
// five cut cards; a full deck then has nothing left.
void deal_second_packets(RoundState& round) {
  // After a full-deck cut 32 cards remain, and eight each uses them all, so hands reach 13 with
  // the five cut cards first in hand order.
  round.remaining_deck = deal_packets(round, std::move(round.remaining_deck), kSecondPacket);
  round.remaining_deck.clear();
}

// Both callers pass the hakem, so the hakem leads the first trick whether trump was declared or
// deferred.
void start_play(RoundState& round, Seat leader) {
  round.phase = RoundPhase::Playing;
  round.turn_seat = leader;
  round.current_trick = CurrentTrick{leader, {}};
}

}  // namespace

// Starts with the seat the turn passes to from the dealer and ends with the dealer; e.g. dealer 0
// gives 3, 2, 1, 0.
std::array<Seat, kSeats> deal_order(Seat dealer) {
  return {counter_clockwise_of(dealer), static_cast<Seat>((dealer - 2u) & 3u), static_cast<Seat>((dealer - 3u) & 3u),
          dealer};
}

std::optional<Suit> lead_suit(const CurrentTrick& trick) {
  if (trick.plays.empty()) return std::nullopt;
  return trick.plays.front().card.suit;
}

ActionResult cut_deck(const RoundState& round, Seat seat, std::uint32_t cut_index) {
  if (round.phase != RoundPhase::AwaitingCut) return ActionResult::failure(kCannotCut);
  if (seat != round.hakem_seat) return ActionResult::failure(kOnlyHakemCuts);
  // A cut at the deck's size is accepted and rotates nothing, the same as a cut at 0.
  if (cut_index > round.remaining_deck.size()) return ActionResult::failure(kInvalidCut);

  // E.g. cut 10 on 52 cards: indices 10-51 move to the front and 0-9 to the back, so the first
  // packet, the hakem's, starts with old card 10.
  RoundState next = round;
  // The card at the cut index becomes the top of the deck.
  std::rotate(next.remaining_deck.begin(), next.remaining_deck.begin() + static_cast<std::ptrdiff_t>(cut_index),
              next.remaining_deck.end());
  // deal_packets appends, so hands are emptied first to hold only the five cut cards.
  for (Seat s : deal_order(next.dealer_seat)) at(next.hands, s).clear();
  next.remaining_deck = deal_packets(next, std::move(next.remaining_deck), kCutPacket);
  next.phase = RoundPhase::AwaitingTrump;
  return ActionResult::success(std::move(next), {event::DeckCut{seat, cut_index}});
}

ActionResult declare_trump(const RoundState& round, Seat seat, Suit suit) {
  if (round.phase != RoundPhase::AwaitingTrump) return ActionResult::failure(kCannotDeclare);
  if (seat != round.hakem_seat) return ActionResult::failure(kOnlyHakemDeclares);

  RoundState next = round;
  next.trump_suit = suit;
  deal_second_packets(next);
  start_play(next, next.hakem_seat);
  return ActionResult::success(std::move(next), {event::TrumpDeclared{seat, suit}});
}

ActionResult defer_trump(const RoundState& round, Seat seat, std::uint8_t position) {
  if (round.phase != RoundPhase::AwaitingTrump) return ActionResult::failure(kCannotDeclare);
  if (seat != round.hakem_seat) return ActionResult::failure(kOnlyHakemDeclares);
  if (position != kDeferEarly && position != kDeferLate) return ActionResult::failure(kBadDeferPosition);

  RoundState next = round;
  deal_second_packets(next);
  // Trump stays unset and no play starts until reveal_deferred_trump reads this position.
  next.deferred_trump_position = position;
  next.phase = RoundPhase::AwaitingDeferredReveal;
  return ActionResult::success(std::move(next), {event::TrumpDeferred{seat, position}});
}

ActionResult reveal_deferred_trump(const RoundState& round) {
  if (round.phase != RoundPhase::AwaitingDeferredReveal) return ActionResult::failure(kNothingToReveal);
  // A pending reveal without a position is treated as an internal fault, not a player error.
  if (!round.deferred_trump_position.has_value()) fail("AwaitingDeferredReveal always carries a position");

  const Seat hakem = round.hakem_seat;
  // Hands are still in deal order here, so position 11 is the sixth card of the hakem's second
  // packet and 13 its eighth, last card.
  const std::uint8_t position = *round.deferred_trump_position;
  // Counted from 1 in hand order; a hand too short ends the process.
  const Card revealed = at(at(round.hands, hakem), static_cast<std::size_t>(position) - 1u);

  RoundState next = round;
  next.trump_suit = revealed.suit;
  next.deferred_trump_position.reset();
  start_play(next, hakem);
  return ActionResult::success(std::move(next), {event::TrumpRevealed{hakem, revealed.suit, revealed, position}});
}

std::vector<Card> legal_moves(std::span<const Card> hand, std::optional<Suit> lead) {
  std::vector<Card> all(hand.begin(), hand.end());
  if (!lead.has_value()) return all;
  std::vector<Card> following;
  std::copy_if(hand.begin(), hand.end(), std::back_inserter(following),
               [&](const Card& card) { return card.suit == *lead; });
  // Falls back to the whole hand only when it holds no card of the led suit; e.g. lead H with hand
  // {S3, D9} allows both.
  return following.empty() ? all : following;
}

std::optional<TrickPlay> current_trick_leader(const CurrentTrick& trick, std::optional<Suit> trump) {
  if (trick.plays.empty()) return std::nullopt;
  // Trump overrides the led suit once any trump is in the trick; with no trump set only the led
  // suit can win. E.g. lead S, trump H, plays S10, H2, S14: H2 wins.
  Suit winning_suit = trick.plays.front().card.suit;
  if (trump.has_value() && std::any_of(trick.plays.begin(), trick.plays.end(),
                                       [&](const TrickPlay& play) { return play.card.suit == *trump; })) {
    winning_suit = *trump;
  }
  const TrickPlay* best = nullptr;
  for (const TrickPlay& play : trick.plays) {
    if (play.card.suit != winning_suit) continue;
    if (best == nullptr || play.card.rank > best->card.rank) best = &play;  // ties: the earlier play
  }
  return *best;  // the winning suit was played at least once
}

ActionResult play_card(const RoundState& round, Seat seat, const Card& card) {
  if (round.phase != RoundPhase::Playing) return ActionResult::failure(kCannotPlay);
  if (seat != round.turn_seat) return ActionResult::failure(kNotYourTurn);
  const std::vector<Card>& hand = at(round.hands, seat);
  if (std::find(hand.begin(), hand.end(), card) == hand.end()) return ActionResult::failure(kNotInHand);
  const std::optional<Suit> lead = lead_suit(round.current_trick);
  const std::vector<Card> legal = legal_moves(hand, lead);
  if (std::find(legal.begin(), legal.end(), card) == legal.end()) {
    // lead is set here, because with an empty trick every held card is legal.
    return ActionResult::failure("You must follow suit (" + std::string(suit_letter(*lead)) + ").");
  }

  RoundState next = round;
  std::vector<Card>& next_hand = at(next.hands, seat);
  next_hand.erase(std::remove(next_hand.begin(), next_hand.end(), card), next_hand.end());  // every copy
  // Failing to follow shows the seat holds none of the led suit; the mark stays for the rest of
  // the round.
  if (lead.has_value() && card.suit != *lead) at(next.void_suits, seat).insert(*lead);
  next.current_trick.plays.push_back(TrickPlay{seat, card});

  std::vector<GameEvent> events{event::CardPlayed{seat, card}};
  if (next.current_trick.plays.size() < kSeats) {
    next.turn_seat = counter_clockwise_of(seat);
    return ActionResult::success(std::move(next), std::move(events));
  }

  const std::optional<TrickPlay> winner = current_trick_leader(next.current_trick, next.trump_suit);
  if (!winner.has_value()) fail("a 4-play trick always has a leader");
  const Seat winner_seat = winner->seat;
  const Seat lead_seat = next.current_trick.lead_seat;
  next.trick_history.push_back(CompletedTrick{lead_seat, winner_seat, std::move(next.current_trick.plays)});
  const Team team = team_of(winner_seat);
  std::uint8_t& won = at(next.tricks_won, team);
  won = static_cast<std::uint8_t>(won + 1u);
  events.push_back(event::TrickWon{winner_seat, lead_seat});
  next.current_trick = CurrentTrick{winner_seat, {}};
  next.turn_seat = winner_seat;

  // Checked after every trick, so the round ends on the trick that brings a team to 7, e.g. at 7-3
  // after ten tricks.
  if (won >= kTricksToWin) {
    // Play stops here even if tricks remain; unplayed cards go to the next deck.
    next.phase = RoundPhase::Complete;
    next.winning_team = team;
    // team ^ 1 is the other team; a 7-0 sweep sets kot for the hakem's team or g_kot for the
    // other, and any other score leaves both unset.
    if (at(next.tricks_won, static_cast<std::size_t>(team ^ 1u)) == 0) {
      if (team == team_of(next.hakem_seat)) {
        next.kot = true;
      } else {
        next.g_kot = true;
      }
    }
  }
  return ActionResult::success(std::move(next), std::move(events));
}

}  // namespace zolv::round
