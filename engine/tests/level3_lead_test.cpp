// Four-player level-3 leading: each of the seven stages on hand-built views.
// The bot sits at seat 0 with the partner at seat 2; seats 1 and 3 are the
// opponents. Every hand has the size of the bot's own hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bots/level3.h"
#include "bots_test_support.h"

namespace zolv::bots::testing {
namespace {

namespace level3 = zolv::bots::level3;

// The view of seat 0 on lead: no trick in progress.
view::MatchView four(std::optional<Suit> trump, std::vector<Card> hand, std::vector<CompletedTrick> history = {},
                     Voids voids = {}) {
  // Builds seat 0's view with an empty trick in progress, so every case here is a lead; history
  // and voids are passed through to scene unchanged.
  return FourPlayer::make(scene(trump, std::move(hand), {}, std::move(history), std::move(voids)));
}

// A completed trick of four plays led by `first`'s seat, in turn order.
CompletedTrick trick(Seat winner, std::vector<TrickPlay> plays) { return done(winner, std::move(plays)); }

// Returns lead_smart's card as text, after checking that the card is in the hand and that
// choose_card_level3 picks the same card for this view. Failed EXPECTs do not stop the test, so
// the string is still compared against the table's wanted card.
std::string lead(const view::MatchView& v) {
  const Card card = level3::lead_smart(v, v.own_hand);
  EXPECT_TRUE(card_utils::contains(v.own_hand, card));
  EXPECT_EQ(describe(level3::choose_card_level3(v)), describe(card)) << "the card choice leads the same card";
  return describe(card);
}

// One row of the leading table: a name for the failure trace, the view, and the wanted card as
// describe writes it, rank then suit letter, as in "14H".
struct LeadCase {
  const char* name;
  view::MatchView view;
  const char* want;
};

// The shared tricks are built once per call and copied into several rows; each row's history names
// only the tricks that matter for its stage.
std::vector<LeadCase> lead_cases() {
  // Seat 1 leads the Ace of hearts and wins it, so a King of hearts in the bot's hand becomes the
  // highest heart remaining.
  const CompletedTrick ace_of_hearts = trick(1, {{1, H(14)}, {0, H(3)}, {3, H(4)}, {2, H(2)}});
  // With this trick and the King-of-clubs trick in the stage 4 row, Ace and King of clubs have
  // fallen, leaving the bot's Queen of clubs as a counted winner.
  const CompletedTrick ace_of_clubs = trick(1, {{1, C(14)}, {0, D(3)}, {3, C(4)}, {2, C(5)}});
  // Only spades 2 to 5 fall here, none above the bot's high trumps, so stage 2's count of sure
  // trumps rests on the hand.
  const CompletedTrick four_spades = trick(2, {{1, S(2)}, {0, S(4)}, {3, S(3)}, {2, S(5)}});
  // A-K-Q of trump gives three top trumps in sequence; the short hand below holds only the Ace and
  // Jack, with King and Queen still out.
  const std::vector<Card> stage2_hand{S(14), S(13), S(12), H(14), D(14), C(5), H(6)};
  const std::vector<Card> stage2_short{S(14), S(11), H(14), D(14), C(5), H(6), D(7)};
  // broken lacks the Queen under A-K, leaving a hole above the Jack; unbroken has A-K-Q with no
  // hole before the 3.
  const std::vector<Card> broken{S(14), S(13), S(11), S(3), H(9), D(8)};
  const std::vector<Card> unbroken{S(14), S(13), S(12), S(3), H(9), D(8)};
  // Seat 0 itself led the Queen of diamonds and won, which marks diamonds as a suit the bot's own
  // lead opened for stage 5.
  const CompletedTrick queen_of_diamonds = trick(0, {{0, D(12)}, {3, D(2)}, {2, D(3)}, {1, D(5)}});
  // The partner wins a heart trick with the King while following suit; the next trick shows the
  // same heart lead won instead with a low trump.
  const CompletedTrick partner_follows_hearts = trick(2, {{1, H(2)}, {0, H(3)}, {3, H(4)}, {2, H(13)}});
  const CompletedTrick partner_ruffs_hearts = trick(2, {{1, H(2)}, {0, H(3)}, {3, H(4)}, {2, S(2)}});
  return {
      // Stage 1.
      {"stage 1 cashes a King whose Ace fell", four(Suit::S, {H(13), C(9), C(5), D(8)}, {ace_of_hearts}), "13H"},
      {"stage 1 skips a King an opponent may ruff",
       four(Suit::S, {H(13), C(9), C(5), D(8)}, {ace_of_hearts}, {{1, Suit::H}}), "9C"},
      // The lead pool.
      {"an unguarded King is left out", four(std::nullopt, {C(13), C(4)}), "4C"},
      {"a hand of unguarded Kings is led from whole", four(std::nullopt, {C(13), H(13)}), "13C"},
      {"a King guarded by the own Ace stays in the pool", four(std::nullopt, {C(13), C(14), D(4)}), "14C"},
      // Stage 2.
      {"stage 2 draws trumps with enough sure trumps",
       four(Suit::S, stage2_hand, {four_spades}), "14S"},
      {"stage 2 passes without enough sure trumps", four(Suit::S, stage2_short, {four_spades}), "14H"},
      {"stage 2 and 3 pass when both opponents are void in trump",
       four(Suit::S, {S(14), S(13), S(11), S(3), H(14), D(8)}, {}, {{1, Suit::S}, {3, Suit::S}}), "14H"},
      // Stage 3.
      {"stage 3 leads a low trump under a broken top", four(Suit::S, broken), "3S"},
      {"stage 3 needs a card after the hole",
       four(Suit::S, unbroken, {}, {{1, Suit::S}}), "9H"},
      {"stage 3 is skipped when the partner is void in trump",
       four(Suit::S, {S(14), S(13), S(11), S(3), H(9), D(8)}, {}, {{2, Suit::S}}), "9H"},
      // Stage 4.
      {"stage 4 prefers the highest sure winner",
       four(Suit::S, {C(12), C(4), H(14), D(5)}, {ace_of_clubs, trick(1, {{1, C(13)}, {0, D(6)}, {3, C(6)}, {2, C(7)}})}),
       "14H"},
      {"stage 4 takes the Ace whose suit comes first", four(Suit::S, {D(5), C(14), D(14)}), "14D"},
      {"stage 4 drops a suit an opponent may ruff", four(Suit::S, {D(5), C(14), D(14)}, {}, {{3, Suit::D}}), "14C"},
      // Stage 5.
      {"stage 5 returns to a suit the bot's own lead opened",
       four(Suit::S, {D(9), D(4), C(8), H(7)}, {queen_of_diamonds}), "4D"},
      {"stage 5 needs the partner able to follow",
       four(Suit::S, {D(9), D(4), C(8), H(7)}, {queen_of_diamonds}, {{2, Suit::D}, {2, Suit::S}}), "9D"},
      // Stage 6.
      {"stage 6 leads into the partner's ruff", four(Suit::S, {C(9), C(6), H(8), H(7), H(5)}, {}, {{2, Suit::C}}),
       "6C"},
      {"stage 6 drops a suit an opponent may overruff",
       four(Suit::S, {C(9), C(6), H(8), H(7), H(5)}, {}, {{2, Suit::C}, {1, Suit::C}}), "8H"},
      {"stage 6 needs the partner to hold trumps",
       four(Suit::S, {C(9), C(6), H(8), H(7), H(5)}, {}, {{2, Suit::C}, {2, Suit::S}}), "8H"},
      {"stage 6 needs a trump suit", four(std::nullopt, {C(9), C(6), H(8), H(7), H(5)}, {}, {{2, Suit::C}}), "8H"},
      // Stage 7.
      {"stage 7 leads the top of the longest suit", four(Suit::S, {C(9), C(8), C(7), H(6)}), "9C"},
      {"stage 7 prefers a suit the partner won by following",
       four(Suit::S, {C(9), C(8), C(7), H(6)}, {partner_follows_hearts}), "6H"},
      {"stage 7 ignores a suit the partner won by ruffing",
       four(Suit::S, {C(9), C(8), C(7), H(6)}, {partner_ruffs_hearts}), "9C"},
      {"stage 7 puts a risky suit after a shorter safe one",
       four(Suit::S, {C(9), C(8), C(7), H(6)}, {}, {{3, Suit::C}}), "6H"},
      {"stage 7 leads the top of a suit whose King is unguarded", four(Suit::S, {H(13), H(8), H(5), C(4)}), "8H"},
      {"once the Ace fell, stage 1 leads that King", four(Suit::S, {H(13), H(8), H(5), C(4)}, {ace_of_hearts}),
       "13H"},
      {"stage 7 guard: a short hand keeps its Queen", four(Suit::S, {H(12), H(5), C(9), D(8), S(3)}), "5H"},
      {"stage 7 guard: a long hand leads the Queen", four(Suit::S, {H(12), H(5), C(9), D(8), S(3), C(7), D(6)}),
       "12H"},
      {"stage 7 with only trumps leads the lowest", four(Suit::S, {S(9), S(4), S(7)}, {}, {{1, Suit::S}}), "4S"},
  };
}

// SCOPED_TRACE tags any failing expectation inside lead with the row's name, so one table test
// reports each failing case separately.
TEST(Level3Leading, Table) {
  for (const LeadCase& c : lead_cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lead(c.view), c.want);
  }
}

}  // namespace
}  // namespace zolv::bots::testing
