// Six-player level-3 card choice: the discard helpers and the following play
// on hand-built views. The bot sits at seat 0 (partners 2 and 4, opponents 1,
// 3 and 5); play passes from seat s to s + 1, so the bot plays second to a
// trick led by seat 5, third to one led by 4, fourth to one led by 3 and fifth
// to one led by 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bots_test_support.h"
#include "fault.h"
#include "yorn/bots/level3.h"

namespace zolv::bots::testing {
namespace {

namespace level3 = zolv::yorn::bots::level3;

std::string play(const yorn::view::MatchView& v) { return describe(checked_bot_card<SixPlayer>(v, 3)); }

TEST(YornLevel3Discards, HighSideCardsAreKeptOnlyWithThreeToSixCards) {
  const std::vector<Card> cards{C(13), H(4), H(9)};
  const std::vector<Card> base{C(13), H(4), H(9), S(5), S(6), D(7), D(8), D(10)};
  for (std::size_t size : {8u, 7u, 5u}) {
    const auto v = six(Suit::S, std::vector<Card>(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(size)));
    EXPECT_EQ(describe(level3::lose_cheap(v, cards)), size == 5 ? "4H" : "13C") << size << " cards";
  }
  const auto five = six(Suit::S, {H(14), C(13), S(5), S(6), D(7)});
  const std::vector<Card> high{H(14), C(13)};
  EXPECT_EQ(describe(level3::throw_away(five, high)), "13C");
  // A sure winner is never thrown while another card remains.
  const std::vector<Card> mixed{H(9), C(3), H(4)};
  const auto sure = six(std::nullopt, mixed, {}, {}, {{1, Suit::C}, {3, Suit::C}, {5, Suit::C}});
  EXPECT_EQ(describe(level3::discard_from(sure, mixed)), "4H");
  EXPECT_EQ(describe(level3::discard_from(six(std::nullopt, mixed), mixed)), "3C");
  EXPECT_THROW(level3::discard_from(five, {}), EngineFault);
}

struct YornFollowCase {
  const char* name;
  yorn::view::MatchView view;
  const char* want;
};

std::vector<YornFollowCase> yorn_follow_cases() {
  const std::vector<TrickPlay> nine_of_hearts{{5, H(9)}};
  const std::vector<TrickPlay> fourth_hearts{{3, H(5)}, {4, H(6)}, {5, H(11)}};
  const std::vector<TrickPlay> partner_queen{{4, C(12)}, {5, C(5)}};
  const std::vector<TrickPlay> ruffed{{3, H(5)}, {4, H(8)}, {5, S(9)}};
  const Voids partners_void{{2, Suit::H}, {2, Suit::S}, {4, Suit::H}, {4, Suit::S}};
  return {
      // Void in second hand (B1, B2).
      {"second hand keeps its high kavro cards (B1)", six(Suit::S, {S(12), S(14), C(4)}, nine_of_hearts), "4C"},
      {"one partner able to beat the lead is enough (B1)",
       six(Suit::S, {S(12), S(14), C(4)}, nine_of_hearts, {}, {{2, Suit::H}, {2, Suit::S}}), "4C"},
      {"second hand ruffs when neither partner can help (B2)",
       six(Suit::S, {S(12), S(14), C(4)}, nine_of_hearts, {}, partners_void), "12S"},
      {"void with the kavro unnamed discards", six(std::nullopt, {S(12), S(14), C(4)}, nine_of_hearts), "4C"},
      // Fourth hand against an opponent's Jack (A2, A4).
      {"fourth hand cashes the Ace (A2)", six(Suit::S, {H(14), H(12)}, fourth_hearts), "14H"},
      {"fourth hand with a ruff behind wins cheaply (A4)",
       six(Suit::S, {H(14), H(12)}, fourth_hearts, {}, {{1, Suit::H}}), "12H"},
      {"a ruff behind that holds no kavro is no danger",
       six(Suit::S, {H(14), H(12)}, fourth_hearts, {}, {{1, Suit::H}, {1, Suit::S}}), "14H"},
      {"with the kavro unnamed a void behind still stops A2",
       six(std::nullopt, {H(14), H(12)}, fourth_hearts, {}, {{1, Suit::H}}), "12H"},
      {"sixth hand wins as cheaply as possible",
       six(Suit::S, {H(14), H(12), H(3)}, {{1, H(5)}, {2, H(2)}, {3, H(11)}, {4, H(4)}, {5, H(6)}}), "12H"},
      // Third hand over a partner's Queen (A3).
      {"third hand overtakes a beatable partner card (A3)", six(Suit::D, {C(14), C(3), H(6)}, partner_queen), "14C"},
      {"one opponent behind able to follow is enough",
       six(Suit::D, {C(14), C(3), H(6)}, partner_queen, {}, {{1, Suit::C}}), "14C"},
      {"opponents behind that can only ruff: throw low",
       six(Suit::D, {C(14), C(3), H(6)}, partner_queen, {}, {{1, Suit::C}, {3, Suit::C}}), "3C"},
      {"with the kavro unnamed, voids behind are no threat",
       six(std::nullopt, {C(14), C(3), H(6)}, partner_queen, {}, {{1, Suit::C}, {3, Suit::C}}), "3C"},
      {"fifth hand overtakes the partner's beatable card",
       six(Suit::D, {C(14), C(3), H(6)}, {{2, C(12)}, {3, C(5)}, {4, C(4)}, {5, C(6)}}), "14C"},
      // A partner leads a low kavro card (A1); the short holding unblocks (A4).
      {"a partner's low kavro lead gets a high one (A1)",
       six(Suit::S, {S(12), S(13), S(4), H(7)}, {{4, S(7)}, {5, S(9)}}), "13S"},
      {"fourth hand unblocks Jack-and-five", six(Suit::S, {S(11), S(5), H(7)}, {{3, S(6)}, {4, S(13)}, {5, S(3)}}),
       "11S"},
      {"fourth hand with three kavro cards plays low",
       six(Suit::S, {S(11), S(5), S(4), H(7)}, {{3, S(6)}, {4, S(13)}, {5, S(3)}}), "4S"},
      // Ruffs.
      {"over-ruff with the Queen", six(Suit::S, {S(7), S(12), C(4), D(6)}, ruffed), "12S"},
      {"no over-ruff: lose a side card", six(Suit::S, {S(7), C(4), D(6)}, ruffed), "4C"},
      // Second hand without a master.
      {"second hand plays its only candidate", six(Suit::S, {H(4), H(9), H(13), C(5)}, {{5, H(6)}}), "4H"},
      // One card.
      {"one card, leading", six(Suit::S, {H(4)}), "4H"},
      {"one card, following", six(Suit::S, {H(4)}, {{5, C(6)}}), "4H"},
  };
}

TEST(YornLevel3Following, Table) {
  for (const YornFollowCase& c : yorn_follow_cases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(play(c.view), c.want);
  }
}

}  // namespace
}  // namespace zolv::bots::testing
