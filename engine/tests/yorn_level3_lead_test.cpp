// Six-player level-3 leading: the seven stages with three opponents, two
// partners, 12 cards a suit and a kavro suit that may still be unnamed. The bot
// sits at seat 0 (partners 2 and 4, opponents 1, 3 and 5); every hand has the
// size of the bot's own hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bots_test_support.h"
#include "yorn/bots/level3.h"

namespace zolv::bots::testing {
namespace {

namespace level3 = zolv::yorn::bots::level3;

// The view of seat 0 on lead: no trick in progress.
yorn::view::MatchView six(std::optional<Suit> kavro, std::vector<Card> hand, std::vector<CompletedTrick> history = {},
                          Voids voids = {}) {
  // Passes an empty current trick so seat 0 is on lead; the kavro, history and voids go straight
  // to the shared scene builder.
  return SixPlayer::make(scene(kavro, std::move(hand), {}, std::move(history), std::move(voids)));
}

// The lead is checked two ways. It must be a card of the bot's own hand. choose_card_level3 must
// also pick the same card, which proves the full card choice takes the lead path when no trick is
// in progress.
std::string lead(const yorn::view::MatchView& v) {
  const Card card = level3::lead_smart(v, v.own_hand);
  EXPECT_TRUE(card_utils::contains(v.own_hand, card));
  EXPECT_EQ(describe(level3::choose_card_level3(v)), describe(card)) << "the card choice leads the same card";
  return describe(card);
}

struct YornLeadCase {
  const char* name;
  yorn::view::MatchView view;
  const char* want;
};

std::vector<YornLeadCase> yorn_lead_cases() {
  // In each of these tricks the first argument of done is the seat whose card takes the trick.
  // Here seat 1's Ace wins, and every other seat follows with a heart.
  const CompletedTrick ace_of_hearts = done(1, {{1, H(14)}, {2, H(3)}, {3, H(4)}, {4, H(5)}, {5, H(6)}, {0, H(7)}});
  // A spade lead where seats 4, 5 and 0 play diamonds. Only three spades fall, and seat 2's five
  // wins the trick.
  const CompletedTrick three_spades = done(2, {{1, S(3)}, {2, S(5)}, {3, S(4)}, {4, D(3)}, {5, D(4)}, {0, D(5)}});
  // Seat 0 leads and wins with the Queen of diamonds. This gives stage 5 a suit that the bot's own
  // lead opened.
  const CompletedTrick queen_of_diamonds =
      done(0, {{0, D(12)}, {1, D(3)}, {2, D(4)}, {3, D(5)}, {4, D(6)}, {5, D(7)}});
  // Partner seat 4 wins a heart trick by following with the King. Stage 7 prefers that kind of
  // suit.
  const CompletedTrick partner_follows =
      done(4, {{1, H(3)}, {2, H(4)}, {3, H(5)}, {4, H(13)}, {5, H(7)}, {0, H(8)}});
  // stage5 and stage6 are hands shared by several cases, so each case varies only the history or
  // the voids.
  const std::vector<Card> stage5{D(9), D(8), C(8), H(7)};
  const std::vector<Card> stage6{C(9), C(6), H(8), H(7), H(5)};
  return {
      // Stage 1 and the lead pool.
      {"stage 1 cashes a King whose Ace fell", six(Suit::S, {H(13), C(9), C(5), D(8)}, {ace_of_hearts}), "13H"},
      {"stage 1 skips a King one of three opponents may ruff",
       six(Suit::S, {H(13), C(9), C(5), D(8)}, {ace_of_hearts}, {{5, Suit::H}}), "9C"},
      {"an unguarded King is left out", six(Suit::S, {C(13), C(4)}), "4C"},
      {"a hand of unguarded Kings is led from whole", six(Suit::S, {C(13), H(13)}), "13C"},
      // Stage 2.
      {"stage 2 draws kavro cards", six(Suit::S, {S(14), S(13), S(12), H(14), D(14), C(5)}, {three_spades}), "14S"},
      {"stage 2 passes with one sure kavro card", six(Suit::S, {S(14), S(11), H(14), D(14), C(5), C(6)}, {three_spades}),
       "14H"},
      {"stage 2 and 3 pass when all three opponents are void in the kavro",
       six(Suit::S, {S(14), S(12), S(11), S(4), H(14), D(8)}, {}, {{1, Suit::S}, {3, Suit::S}, {5, Suit::S}}), "14H"},
      // Stage 3.
      {"stage 3 leads a low kavro card under a broken top", six(Suit::S, {S(14), S(12), S(11), S(4), H(9), D(8)}),
       "4S"},
      {"stage 3 stops at the second hole", six(Suit::S, {S(14), S(13), S(4), H(9), D(8)}, {}, {{2, Suit::S}}), "9H"},
      {"stage 3 runs while one partner holds kavro cards",
       six(Suit::S, {S(14), S(12), S(11), S(4), H(9), D(8)}, {}, {{2, Suit::S}}), "4S"},
      {"stage 3 is skipped when both partners are void in the kavro",
       six(Suit::S, {S(14), S(12), S(11), S(4), H(9), D(8)}, {}, {{2, Suit::S}, {4, Suit::S}}), "9H"},
      // Stage 4.
      {"stage 4 takes the Ace whose suit comes first", six(Suit::S, {D(5), C(14), D(14)}), "14D"},
      {"stage 4 drops a suit an opponent may ruff", six(Suit::S, {D(5), C(14), D(14)}, {}, {{3, Suit::D}}), "14C"},
      // Stage 5.
      {"stage 5 returns to a suit the bot's own lead opened", six(Suit::S, stage5, {queen_of_diamonds}), "8D"},
      {"stage 5 needs a partner able to follow",
       six(Suit::S, stage5, {queen_of_diamonds}, {{2, Suit::D}, {4, Suit::D}, {2, Suit::S}, {4, Suit::S}}), "9D"},
      // Stage 6.
      {"stage 6 leads into a partner's ruff", six(Suit::S, stage6, {}, {{4, Suit::C}}), "6C"},
      {"stage 6 drops a suit an opponent may overruff", six(Suit::S, stage6, {}, {{4, Suit::C}, {5, Suit::C}}), "8H"},
      {"stage 6 takes only a partner holding kavro cards",
       six(Suit::S, stage6, {}, {{4, Suit::C}, {4, Suit::S}}), "8H"},
      {"with the kavro unnamed stage 6 never runs", six(std::nullopt, stage6, {}, {{4, Suit::C}}), "8H"},
      // Stage 7.
      {"stage 7 prefers a suit a partner won by following",
       six(Suit::S, {C(9), C(8), C(7), H(6)}, {partner_follows}), "6H"},
      {"stage 7 puts a risky suit after a shorter safe one",
       six(std::nullopt, {C(9), C(8), C(7), H(6)}, {}, {{3, Suit::C}}), "6H"},
      {"stage 7 guard: five cards keep the Queen", six(Suit::S, {H(12), H(5), C(9), D(8), S(3)}), "5H"},
      {"stage 7 guard: seven cards lead the Queen", six(Suit::S, {H(12), H(5), C(9), D(8), S(3), C(7), D(6)}), "12H"},
      {"stage 7 guard: eight cards lead the Queen",
       six(Suit::S, {H(12), H(5), C(9), D(8), S(3), C(7), D(6), S(4)}), "12H"},
  };
}

TEST(YornLevel3Leading, Table) {
  for (const YornLeadCase& c : yorn_lead_cases()) {
    SCOPED_TRACE(c.name);
    // SCOPED_TRACE labels any failure with the case name, because every case runs through the same
    // EXPECT_EQ.
    EXPECT_EQ(lead(c.view), c.want);
  }
}

}  // namespace
}  // namespace zolv::bots::testing
