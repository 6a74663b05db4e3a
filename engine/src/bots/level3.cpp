#include "bots/level3.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>

#include "bots/card_utils.h"
#include "fault.h"

namespace zolv::bots::level3 {

using card_utils::cards_above;
using card_utils::cards_of_suit;
using card_utils::group_by_suit;
using card_utils::highest;
using card_utils::lowest;
using card_utils::SuitGroup;

namespace {

constexpr int kQueen = 12;
constexpr int kKing = 13;
constexpr int kAce = 14;

template <class Pass>
std::vector<Card> filter(std::span<const Card> cards, Pass pass) {
  std::vector<Card> out;
  std::copy_if(cards.begin(), cards.end(), std::back_inserter(out), pass);
  return out;
}

const Card& first_of(std::span<const Card> cards) {
  check(!cards.empty(), "a bot must choose from at least one card");
  return cards.front();
}

// With 3 to 6 cards in hand the bot holds back its side Queens, Kings and Aces.
bool keeps_high_side_cards(const CardCount& k) { return k.own_hand.size() >= 3 && k.own_hand.size() <= 6; }

// The cards worth giving away while high side cards are held back: below a
// Queen, or trumps; all cards when none is.
std::vector<Card> low_or_trump(const CardCount& k, std::span<const Card> cards) {
  std::vector<Card> keep = filter(cards, [&](const Card& c) { return c.rank < kQueen || k.is_trump(c); });
  if (keep.empty()) keep.assign(cards.begin(), cards.end());
  return keep;
}

// The candidates, in order, whose suit no opponent may ruff.
std::vector<Card> drop_risky(const CardCount& k, std::span<const Card> cards) {
  return filter(cards, [&](const Card& c) { return !k.is_risky(c.suit); });
}

bool any_partner(const CardCount& k, auto pass) { return std::any_of(k.partners.begin(), k.partners.end(), pass); }
bool any_opponent_to_play(const CardCount& k, auto pass) {
  return std::any_of(k.opponents_to_play.begin(), k.opponents_to_play.end(), pass);
}

// ---------------------------------------------------------------------------
// Leading

// A King whose Ace is neither in the own hand nor played: leading it gives the
// Ace a trick.
bool is_unguarded_king(const CardCount& k, const Card& card) {
  return card.rank == kKing && !k.holds(Card{card.suit, kAce}) && !k.suit_ace_has_fallen(card.suit);
}

// Stage 2: lead the top trump when the sure trumps can clear the opponents'
// trumps and enough winners remain afterwards.
std::optional<Card> draw_trumps(const CardCount& k, std::span<const Card> pool, std::span<const Card> side) {
  const Suit trump = *k.trump;
  const std::vector<Card> tc = cards_of_suit(pool, trump);
  const std::vector<Card> tw = k.sure_suit_winners(tc);

  std::vector<Seat> live;  // opponents that may still hold trumps
  for (Seat o : k.opponents) {
    if (!k.known_void(o, trump)) live.push_back(o);
  }
  if (live.empty()) return std::nullopt;

  // The trumps still held by the other seats. A view of a real round never
  // makes this negative; an inconsistent one passes like an empty count.
  const long out = static_cast<long>(k.cards_per_suit) - static_cast<long>(k.held_of_suit(trump)) -
                   static_cast<long>(k.played_of_suit(trump));
  if (out <= 0) return std::nullopt;

  long holders = 0;
  for (std::size_t s = 0; s < k.seats; ++s) {
    const Seat other = static_cast<Seat>(s);
    if (other != k.seat && !k.known_void(other, trump)) ++holders;
  }
  holders = std::max(holders, 1L);
  const long per = (out + holders - 1) / holders;
  long max_hand = 0;
  for (Seat o : live) max_hand = std::max(max_hand, static_cast<long>(at(k.hand_sizes, o)));
  const long need = std::min({per, max_hand, out});
  if (need == 0 || need > static_cast<long>(tw.size())) return std::nullopt;

  long winners = 0;
  for (const SuitGroup& group : group_by_suit(side)) {
    winners += static_cast<long>(k.opponents_void_in(group.suit) ? group.cards.size()
                                                                  : k.sure_suit_winners(group.cards).size());
  }
  if (static_cast<long>(tc.size()) - need + winners > 0) return highest(tc);
  return std::nullopt;
}

// Stage 3: holding at least three of the top outstanding trumps with exactly
// one hole among them, lead a low trump (7 or lower) to drive out the hole.
std::optional<Card> low_trump_under_broken_top(const CardCount& k, std::span<const Card> pool) {
  const Suit trump = *k.trump;
  const std::vector<Card> tc = cards_of_suit(pool, trump);
  int mine = 0;
  int after = 0;
  int gaps = 0;
  for (int rank = kAce; rank >= k.lowest_rank && gaps < 2; --rank) {
    if (k.was_played(trump, rank)) continue;
    if (card_utils::contains(tc, Card{trump, static_cast<std::uint8_t>(rank)})) {
      ++mine;
      if (gaps > 0) ++after;
    } else {
      ++gaps;
    }
  }
  if (gaps == 0 || after < 1 || mine < 3) return std::nullopt;
  const std::vector<Card> low = filter(tc, [](const Card& c) { return c.rank <= 7; });
  if (low.empty()) return std::nullopt;
  return lowest(low);
}

// Stage 5: the suits of the bot's own winning leads that did not beat the
// master of their suit; the outstanding higher card sits with a player who did
// not (or could not) use it.
std::vector<Suit> opened_suits(const CardCount& k) {
  std::vector<Suit> opened;
  for (const CompletedTrick& done : k.history) {
    if (done.lead_seat != k.seat || done.winner_seat != k.seat || done.plays.empty()) continue;
    const Card& led = done.plays.front().card;
    const Suit suit = led.suit;
    if (k.is_trump(led)) continue;
    if (!any_partner(k, [&](Seat p) { return !k.known_void(p, suit); })) continue;
    std::optional<int> top;
    for (int rank = kAce; rank >= k.lowest_rank; --rank) {
      if (!k.was_played(suit, rank)) {
        top = rank;
        break;
      }
    }
    if (!top.has_value() || *top <= led.rank) continue;
    if (k.holds(Card{suit, static_cast<std::uint8_t>(*top)})) continue;
    if (!card_utils::contains_suit(opened, suit)) opened.push_back(suit);
  }
  return opened;
}

// Stage 7: the suits led in completed tricks that a partner took by following
// suit (its first play in the trick was of the led suit).
std::vector<Suit> partner_followed_suits(const CardCount& k) {
  std::vector<Suit> won;
  for (const CompletedTrick& done : k.history) {
    if (done.plays.empty() || !k.is_partner(done.winner_seat)) continue;
    const Suit led = done.plays.front().card.suit;
    const auto own_play = std::find_if(done.plays.begin(), done.plays.end(),
                                       [&](const TrickPlay& play) { return play.seat == done.winner_seat; });
    if (own_play == done.plays.end() || own_play->card.suit != led) continue;
    if (!card_utils::contains_suit(won, led)) won.push_back(led);
  }
  return won;
}

// Stage 7: the top card of the best side suit, or a low side card instead of
// an unsafe high one while the hand is short.
Card best_side_suit_lead(const CardCount& k, std::span<const Card> pool, std::span<const Card> side) {
  if (side.empty()) return lowest(pool);

  struct Ranked {
    const SuitGroup* group;
    bool won;
    bool risky;
  };
  const std::vector<SuitGroup> groups = group_by_suit(side);
  const std::vector<Suit> won = partner_followed_suits(k);
  std::vector<Ranked> ranked;
  ranked.reserve(groups.size());
  for (const SuitGroup& group : groups) {
    ranked.push_back(Ranked{&group, card_utils::contains_suit(won, group.suit), k.is_risky(group.suit)});
  }
  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    if (a.won != b.won) return a.won;
    if (a.risky != b.risky) return !a.risky;
    return a.group->cards.size() > b.group->cards.size();
  });

  Card choice = highest(ranked.front().group->cards);
  if (keeps_high_side_cards(k) && !k.card_is_sure_winner(choice) && !k.is_trump(choice) && choice.rank >= kQueen) {
    const std::vector<Card> low = filter(pool, [&](const Card& c) { return c.rank < kQueen && !k.is_trump(c); });
    if (!low.empty()) choice = lowest(low);
  }
  return choice;
}

// ---------------------------------------------------------------------------
// Following

// A: the bot holds cards of the lead suit.
Card follow_suit(const CardCount& k, Suit lead) {
  const std::size_t n = k.trick.size();
  const TrickPlay& w = *k.winner;
  const std::vector<Card> followers = cards_of_suit(k.legal, lead);

  // Second hand plays only a master or its lowest card.
  std::vector<Card> candidates;
  if (n == 1) {
    const Card low = lowest(followers);
    bool low_taken = false;
    for (const Card& c : followers) {
      const bool is_low = !low_taken && c == low;
      if (is_low) low_taken = true;
      if (is_low || k.all_higher_accounted(lead, c.rank)) candidates.push_back(c);
    }
  } else {
    candidates = followers;
  }

  // A1: a partner led a low trump: put a high one on it.
  if (k.trump == lead && k.is_partner(k.trick_lead_seat) && k.trick.front().card.rank <= 11) {
    const std::vector<Card> high = filter(candidates, [](const Card& c) { return c.rank >= kQueen; });
    if (!high.empty()) {
      const Card h = highest(high);
      if (!k.is_trump(w.card) || h.rank > w.card.rank) return h;
    }
  }

  // A2: cash a master over the opponents, unless the trick holds a trump or an
  // opponent behind may ruff.
  if (k.trump != lead && k.opponent_winning() && n + 1 < k.seats) {
    const bool trumped = k.trump.has_value() &&
                         std::any_of(k.trick.begin(), k.trick.end(), [&](const TrickPlay& p) { return k.is_trump(p.card); });
    const bool may_ruff = any_opponent_to_play(k, [&](Seat o) {
      return k.known_void(o, lead) && (!k.trump.has_value() || !k.known_void(o, *k.trump));
    });
    if (!trumped && !may_ruff) {
      const Card h = highest(candidates);
      if (k.is_highest_remaining_of_suit(lead, h.rank) && (w.card.suit != lead || w.card.rank < h.rank)) return h;
    }
  }

  // A3: the bot's side led (third or fifth hand) and an opponent behind
  // threatens the winning card: overtake it.
  if (n % 2 == 0 && w.card.suit == lead && !k.opponents_to_play.empty()) {
    const bool threat = any_opponent_to_play(k, [&](Seat o) {
      if (k.known_void(o, lead)) return k.trump.has_value() && !k.known_void(o, *k.trump);
      return !k.all_higher_accounted(lead, w.card.rank);
    });
    if (threat) {
      const Card h = highest(candidates);
      if (h.rank > w.card.rank) {
        if (k.opponent_winning()) return h;
        if (any_opponent_to_play(k, [&](Seat o) { return !k.known_void(o, lead); })) return h;
      }
    }
  }

  // A4: unblock a short trump holding under the partner's trump lead, win as
  // cheaply as possible against an opponent, else play low.
  if (k.partner_winning()) {
    if (k.trump == lead && candidates.size() <= 2) {
      const Card top = highest(candidates);
      if (top.rank >= 11 && top.rank <= kAce) return top;
    }
    return throw_away(k, candidates);
  }
  if (w.card.suit == lead) {
    const std::vector<Card> above = cards_above(candidates, w.card);
    if (!above.empty()) return lowest(above);
  }
  return throw_away(k, candidates);
}

// B: the bot holds no card of the lead suit.
Card void_in_lead(const CardCount& k, Suit lead) {
  const std::size_t n = k.trick.size();
  const std::vector<Card> trumps = card_utils::trump_cards_of(k.legal, k.trump);
  const std::vector<Card> others = card_utils::non_trump_cards_of(k.legal, k.trump);
  const std::span<const Card> discards = others.empty() ? std::span<const Card>(k.legal) : std::span<const Card>(others);

  // B1: second hand keeps Queen-to-Ace trumps while a partner, playing later,
  // may still beat a lead that is not a master.
  const Card& first = k.trick.front().card;
  if (n == 1 && k.trump.has_value() && lead != *k.trump && !k.is_highest_remaining_of_suit(first.suit, first.rank) &&
      any_partner(k, [&](Seat p) { return !k.known_void(p, lead) || !k.known_void(p, *k.trump); })) {
    const bool all_high = std::all_of(trumps.begin(), trumps.end(), [](const Card& c) { return c.rank >= kQueen; });
    if (!trumps.empty() && all_high && !others.empty()) return lose_cheap(k, others);
  }

  // B2: ruff (or over-ruff) an opponent's card as low as possible.
  if (k.opponent_winning() && !trumps.empty()) {
    const TrickPlay& w = *k.winner;
    if (!k.is_trump(w.card)) return lowest(trumps);
    const std::vector<Card> above = cards_above(trumps, w.card);
    if (!above.empty()) return lowest(above);
  }
  return lose_cheap(k, discards);
}

}  // namespace

// ---------------------------------------------------------------------------
// Discard helpers

Card discard_from(const CardCount& count, std::span<const Card> cards) {
  first_of(cards);
  std::vector<Card> singles;
  for (const SuitGroup& group : group_by_suit(cards)) {
    if (group.cards.size() == 1 && !count.card_is_sure_winner(group.cards.front())) {
      singles.push_back(group.cards.front());
    }
  }
  if (!singles.empty()) return lowest(singles);
  const std::vector<Card> others = filter(cards, [&](const Card& c) { return !count.card_is_sure_winner(c); });
  return others.empty() ? lowest(cards) : lowest(others);
}

Card lose_cheap(const CardCount& count, std::span<const Card> cards) {
  first_of(cards);
  if (cards.size() == 1) return cards.front();
  if (keeps_high_side_cards(count)) return discard_from(count, low_or_trump(count, cards));
  return discard_from(count, cards);
}

Card throw_away(const CardCount& count, std::span<const Card> cards) {
  first_of(cards);
  if (cards.size() == 1) return cards.front();
  if (keeps_high_side_cards(count)) return lowest(low_or_trump(count, cards));
  return lowest(cards);
}

// ---------------------------------------------------------------------------
// Leading

Card lead_smart(const CardCount& count, std::span<const Card> hand) {
  const CardCount& k = count;
  first_of(hand);

  // The lead pool: the hand without its unguarded Kings (all of it if that
  // leaves nothing).
  std::vector<Card> pool = filter(hand, [&](const Card& c) { return !is_unguarded_king(k, c); });
  if (pool.empty()) pool.assign(hand.begin(), hand.end());
  const std::vector<Card> side = card_utils::non_trump_cards_of(pool, k.trump);

  // Stage 1: Kings whose Ace has fallen.
  const std::vector<Card> kings =
      drop_risky(k, filter(pool, [&](const Card& c) { return c.rank == kKing && k.suit_ace_has_fallen(c.suit); }));
  if (!kings.empty()) return kings.front();

  if (k.trump.has_value()) {
    // Stage 2: draw trumps.
    if (const std::optional<Card> card = draw_trumps(k, pool, side)) return *card;
    // Stage 3: a low trump under a broken top sequence.
    if (any_partner(k, [&](Seat p) { return !k.known_void(p, *k.trump); }) && !k.opponents_void_in(*k.trump)) {
      if (const std::optional<Card> card = low_trump_under_broken_top(k, pool)) return *card;
    }
  }

  // Stage 4: side winners that cannot be ruffed, the highest first.
  std::vector<Card> winners;
  for (const SuitGroup& group : group_by_suit(side)) {
    const std::vector<Card> sure = k.sure_suit_winners(group.cards);
    winners.insert(winners.end(), sure.begin(), sure.end());
  }
  winners = drop_risky(k, winners);
  if (!winners.empty()) return highest(winners);

  // Stage 5: suits opened by the bot's own winning leads, the lowest card.
  const std::vector<Suit> opened = opened_suits(k);
  if (!opened.empty()) {
    const std::vector<Card> q =
        drop_risky(k, filter(side, [&](const Card& c) { return card_utils::contains_suit(opened, c.suit); }));
    if (!q.empty()) return lowest(q);
  }

  // Stage 6: lead into a partner's ruff (a partner void in the suit, not in trump).
  if (k.trump.has_value()) {
    std::vector<Seat> ruffers;
    for (Seat p : k.partners) {
      if (!k.known_void(p, *k.trump)) ruffers.push_back(p);
    }
    if (!ruffers.empty()) {
      const std::vector<Card> y = drop_risky(k, filter(side, [&](const Card& c) {
                                               return std::any_of(ruffers.begin(), ruffers.end(),
                                                                  [&](Seat p) { return k.known_void(p, c.suit); });
                                             }));
      if (!y.empty()) return lowest(y);
    }
  }

  // Stage 7: the best side suit.
  return best_side_suit_lead(k, pool, side);
}

// ---------------------------------------------------------------------------
// The card choice

Card choose_card(const CardCount& count) {
  if (count.trick.empty()) {
    const Card& only = first_of(count.own_hand);
    if (count.own_hand.size() == 1) return only;
    return lead_smart(count, count.own_hand);
  }
  const Suit lead = count.trick.front().card.suit;
  const Card& only = first_of(count.legal);
  if (count.legal.size() == 1) return only;
  const bool follows = std::any_of(count.legal.begin(), count.legal.end(), [&](const Card& c) { return c.suit == lead; });
  return follows ? follow_suit(count, lead) : void_in_lead(count, lead);
}

// ---------------------------------------------------------------------------
// Four-player entry point

Card choose_card_level3(const view::MatchView& view) { return choose_card(count_cards(view)); }

}  // namespace zolv::bots::level3
