// Level-2 card play of both games, as tables of the situations it must handle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bots_test_support.h"
#include "fault.h"
#include "rng.h"

namespace zolv::bots::testing {
namespace {

// An empty fixture; each typed test runs once per game adapter in BothGames.
template <class Game>
class BotLevel2 : public ::testing::Test {};
TYPED_TEST_SUITE(BotLevel2, BothGames, GameNames);

// A seat-0 scenario and the card level2 must return, in describe form. The following and leading
// tables both use it, and SameViewSameCardAndNoDraw merges them.
struct Case {
  const char* name;
  Scenario scenario;
  const char* want;
};

// The bot sits at seat 0: seat 2 is its partner and seats 1 and 3 are
// opponents in both games.
std::vector<Case> following_cases() {
  // Seat 2, the partner, leads the 8 of hearts and seat 1 plays the 5. With hearts as trump, the
  // partner is winning a trump lead.
  const std::vector<TrickPlay> partner_leads_trump{{2, H(8)}, {1, H(5)}};
  const std::vector<TrickPlay> partner_wins_spades{{3, S(5)}, {2, S(12)}, {1, S(4)}};
  // With hearts as trump, seat 1's Ace of hearts beats the spade lead, and every row that uses
  // this trick holds no spade.
  const std::vector<TrickPlay> opponent_ace_of_trumps{{3, S(10)}, {2, S(12)}, {1, H(14)}};
  // The void rows trace the discard. With spades as trump and a heart lead, C9 C8 D6 give the lone
  // diamond, 6. On a diamond lead, C9 H12 C8 give the lone heart, 12, though it is high. Adding H7
  // leaves no lone side card, so the lowest side card, 7, goes. Against the Ace of trumps, the
  // lone D8 goes before the lower clubs.
  return {
      {"partner wins a trump lead, Jack and 7: the Jack", scene(Suit::H, {H(7), C(4), H(11)}, partner_leads_trump),
       "11H"},
      {"partner wins a trump lead, Jack, 7 and 3: the 3",
       scene(Suit::H, {H(7), H(11), H(3)}, partner_leads_trump), "3H"},
      {"partner wins a trump lead, 10 and 7: the 7", scene(Suit::H, {H(10), H(7)}, partner_leads_trump), "7H"},
      {"partner wins a side lead: lowest of the suit", scene(Suit::H, {S(14), S(3)}, partner_wins_spades), "3S"},
      {"partner wins a side lead, three cards: lowest", scene(Suit::H, {S(13), S(9), S(14)}, partner_wins_spades),
       "9S"},
      {"opponent wins in the lead suit: cheapest card above", scene(Suit::H, {S(14), S(6), S(13)}, {{1, S(12)}}),
       "13S"},
      {"opponent wins too high: lowest follower", scene(Suit::H, {S(11), S(6)}, {{1, S(12)}}), "6S"},
      {"opponent trumped the lead: lowest follower", scene(Suit::H, {S(14), S(6)}, {{2, S(9)}, {1, H(3)}}), "6S"},
      {"void, partner wins: the loose side card, never a trump",
       scene(Suit::S, {C(9), C(8), D(6), S(4), S(10)}, {{3, H(5)}, {2, H(14)}, {1, H(4)}}), "6D"},
      {"void, partner wins: the lowest loose card even if high",
       scene(Suit::S, {C(9), H(12), C(8), S(10)}, {{3, D(5)}, {2, D(14)}}), "12H"},
      {"void, partner wins, no loose card: lowest side card",
       scene(Suit::S, {C(9), H(12), C(8), H(7), S(10)}, {{3, D(5)}, {2, D(14)}}), "7H"},
      {"void, opponent wins by the Ace of trumps: discard, never trump under",
       scene(Suit::H, {H(5), H(9), C(7), C(4), D(8)}, opponent_ace_of_trumps), "8D"},
      {"void, opponent wins by the Ace of trumps, trumps only: lowest",
       scene(Suit::H, {H(9), H(5)}, opponent_ace_of_trumps), "5H"},
      {"void, opponent wins with a side card: lowest trump",
       scene(Suit::H, {H(12), C(4), H(6)}, {{1, S(14)}}), "6H"},
      {"void, opponent wins with a trump: cheapest overtrump",
       scene(Suit::H, {H(14), H(12), C(4), H(6)}, {{2, S(14)}, {1, H(10)}}), "12H"},
      {"void, no trump set: discard", scene(std::nullopt, {C(9), D(4), C(3)}, {{1, S(14)}}), "4D"},
  };
}

// Seat 2 wins a heart and a club trick, seat 1 wins with the Ace of hearts, and seat 0 wins a
// heart trick that must not count as its partner's.
std::vector<Case> leading_cases() {
  const CompletedTrick partner_won_hearts = done(2, {{2, H(12)}, {1, H(3)}, {0, H(4)}, {3, H(6)}});
  const CompletedTrick partner_won_clubs = done(2, {{2, C(12)}, {1, C(3)}, {0, C(4)}, {3, C(6)}});
  const CompletedTrick ace_of_hearts_played = done(1, {{1, H(14)}, {0, H(6)}, {3, H(7)}, {2, H(8)}});
  const CompletedTrick bot_won_hearts = done(0, {{0, H(12)}, {3, H(3)}, {2, H(4)}, {1, H(6)}});
  // Spades are trump, and hearts hold 14 and 5, clubs 9, 8 and 7, diamonds the King alone. The
  // clubs, longest, give 9 when there is no history; after the partner wins hearts, hearts come
  // first and give the Ace.
  const std::vector<Card> side_order_hand{D(13), H(14), H(5), C(9), C(8), C(7), S(12), S(3)};
  // A master is a trump that no unseen trump outranks, so the Ace and King of spades are two
  // masters and the Ace is led beside four hearts; with only three hearts, the top heart, 10, is
  // led instead. With the Ace of spades played, the King and Queen become the masters. Seat 3's
  // club void moves the lead to hearts, while the same void at partner seat 2 does not.
  return {
      {"two master trumps and four of a side suit: top trump",
       scene(Suit::S, {S(14), S(13), S(4), H(10), H(8), H(6), H(5), D(9)}), "14S"},
      {"two master trumps, side suit of three: lead a side suit",
       scene(Suit::S, {S(14), S(13), S(4), H(10), H(8), H(6), D(9)}), "10H"},
      {"one master trump only: no trump lead", scene(Suit::S, {S(14), S(12), S(4), H(10), H(8), H(6), H(5)}), "10H"},
      {"masters count the played cards: King and Queen with the Ace gone",
       scene(Suit::S, {S(13), S(12), H(10), H(8), H(6), H(5)}, {}, {done(1, {{1, S(14)}, {0, S(3)}})}), "13S"},
      {"side order: the partner's won suit first", scene(Suit::S, side_order_hand, {}, {partner_won_hearts}), "14H"},
      {"side order: longer suit first", scene(Suit::S, side_order_hand), "9C"},
      {"the bot's own won trick does not count", scene(Suit::S, side_order_hand, {}, {bot_won_hearts}), "9C"},
      {"King with its Ace out, longer suit: lowest non-King", scene(Suit::S, {H(13), H(5), H(4), C(7), S(3)}), "4H"},
      {"King with its Ace played: the King",
       scene(Suit::S, {H(13), H(5), H(4), C(7), S(3)}, {}, {ace_of_hearts_played}), "13H"},
      {"King with its Ace in hand: the Ace", scene(Suit::S, {H(13), H(5), H(14), C(7), S(3)}), "14H"},
      {"bare King with its Ace out goes after a shorter sound suit", scene(Suit::S, {D(13), C(9), S(3)}), "9C"},
      {"an opponent's void puts the suit back", scene(Suit::S, {C(9), C(8), C(7), H(10), H(4), S(3)}, {}, {}, {{3, Suit::C}}),
       "10H"},
      {"a partner's void does not", scene(Suit::S, {C(9), C(8), C(7), H(10), H(4), S(3)}, {}, {}, {{2, Suit::C}}),
       "9C"},
      {"a partner-won suit stays first despite an opponent's void",
       scene(Suit::S, {H(10), H(4), C(9), C(8), C(7), S(3)}, {}, {partner_won_clubs}, {{1, Suit::C}}), "9C"},
      {"no trump set: no trump lead, every card a side card",
       scene(std::nullopt, {S(14), S(13), S(4), S(5), H(10), H(8), H(6), H(5), D(9)}), "14S"},
      {"no trump set: an opponent's void counts in every suit",
       scene(std::nullopt, {S(14), S(13), S(4), S(5), H(10), H(8), D(9)}, {}, {}, {{1, Suit::S}}), "10H"},
      {"trumps only: lowest", scene(Suit::S, {S(9), S(4), S(12)}), "4S"},
      {"one card: that card", scene(Suit::S, {H(6)}), "6H"},
  };
}

// Each following row must yield its card through the game's level2 entry point.
TYPED_TEST(BotLevel2, FollowingTable) {
  for (const Case& k : following_cases()) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(describe(TypeParam::level2(TypeParam::make(k.scenario))), k.want);
  }
}

TYPED_TEST(BotLevel2, LeadingTable) {
  for (const Case& k : leading_cases()) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(describe(TypeParam::level2(TypeParam::make(k.scenario))), k.want);
  }
}

// Every row of both tables is replayed. level2 must return the same card three more times, and
// that card must be legal for the trick's lead, with no lead when the trick is empty. After all
// rows the generator must equal the copy, so these positions take no draw.
TYPED_TEST(BotLevel2, SameViewSameCardAndNoDraw) {
  std::vector<Case> all = following_cases();
  for (const Case& k : leading_cases()) all.push_back(k);
  const std::mt19937_64 before = rng::generator();
  for (const Case& k : all) {
    SCOPED_TRACE(k.name);
    const auto view = TypeParam::make(k.scenario);
    const Card first = TypeParam::level2(view);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(TypeParam::level2(view), first);
    const auto lead = card_utils::lead_suit(view.current_trick);
    EXPECT_TRUE(card_utils::contains(TypeParam::legal(k.scenario.hand, lead), first));
  }
  EXPECT_TRUE(rng::generator() == before) << "level 2 drew a random number";
}

// In H9 C3 H4, the club 3 is alone in its suit. In H9 C13 H4 D12, the King and Queen are both
// alone and the lower, 12, goes. In H9 C13 H4 C5, no suit holds one card, so the lowest card, 4H,
// goes.
TYPED_TEST(BotLevel2, DiscardFrom) {
  EXPECT_EQ(describe(TypeParam::discard_from({H(9), C(3), H(4)})), "3C");
  EXPECT_EQ(describe(TypeParam::discard_from({H(9), C(13), H(4), D(12)})), "12D");
  EXPECT_EQ(describe(TypeParam::discard_from({H(9), C(13), H(4), C(5)})), "4H");
  EXPECT_THROW(TypeParam::discard_from({}), EngineFault);
}

// With spades as trump, the King of hearts from a hand without the Ace is a trap. Candidates
// without the King, or holding the Ace, are not. Seeing the Ace in the current trick or in a
// completed trick clears the trap.
TYPED_TEST(BotLevel2, KingTrapLooksAtHistoryTrickAndHand) {
  Scenario s = scene(Suit::S, {H(13), H(4), C(9)});
  EXPECT_TRUE(TypeParam::is_king_trap(TypeParam::make(s), {H(13), H(4)}));
  EXPECT_FALSE(TypeParam::is_king_trap(TypeParam::make(s), {C(9)}));
  EXPECT_FALSE(TypeParam::is_king_trap(TypeParam::make(s), {H(14), H(13)}));
  s.trick = {{1, H(14)}};
  EXPECT_FALSE(TypeParam::is_king_trap(TypeParam::make(s), {H(13), H(4)}));
  s.trick = {};
  s.history = {done(1, {{1, H(14)}})};
  EXPECT_FALSE(TypeParam::is_king_trap(TypeParam::make(s), {H(13), H(4)}));
  EXPECT_THROW(TypeParam::is_king_trap(TypeParam::make(s), {}), EngineFault);
}

TYPED_TEST(BotLevel2, EmptyHandIsAFault) {
  EXPECT_THROW(TypeParam::level2(TypeParam::make(scene(Suit::S, {}))), EngineFault);
  EXPECT_THROW(TypeParam::level2(TypeParam::make(scene(Suit::S, {}, {{1, H(4)}}))), EngineFault);
}

// Seat 2 won a diamond trick in which the bot threw the Queen of trumps. With the Ace of spades
// unseen, none of 13, 11 and 3 is a master. Once seat 1 has played the Ace, 13 and 11 are masters
// because 12 is gone, while 3 stays under unseen trumps. Of the voids, only seats 1 and 3 are
// opponents, so hearts and clubs count.
TEST(BotLevel2Helpers, MasterTrumpsAndSuitLists) {
  Scenario s = scene(Suit::S, {S(13), S(11), S(3), H(4)}, {}, {done(2, {{2, D(14)}, {1, D(3)}, {0, S(12)}})},
                     {{1, Suit::H}, {3, Suit::C}, {2, Suit::D}});
  const auto view = FourPlayer::make(s);
  EXPECT_EQ(describe(level2::master_trumps(view, std::vector<Card>{S(13), S(11), S(3)})), "");
  s.history.push_back(done(1, {{1, S(14)}}));
  EXPECT_EQ(describe(level2::master_trumps(FourPlayer::make(s), std::vector<Card>{S(13), S(11), S(3)})), "13S 11S");
  const std::vector<Suit> suits{Suit::S, Suit::H, Suit::D, Suit::C};
  EXPECT_EQ(level2::opponent_void_suits(view, suits), (std::vector<Suit>{Suit::H, Suit::C}));
  EXPECT_EQ(level2::partner_won_suits(view), (std::vector<Suit>{Suit::D}));
  // Hearts and clubs each hold one card, so 4H and 2C are the singletons.
  const std::vector<card_utils::SuitGroup> groups = card_utils::group_by_suit(std::vector<Card>{H(4), S(3), S(5), C(2)});
  EXPECT_EQ(describe(level2::singleton_cards(groups)), "4H 2C");
}

// The tricks won by teammates 4 and 2 count. Clubs appear once despite two club wins, and neither
// the bot's own diamond trick nor seat 5's spade trick counts. Seat 5's diamond void is the only
// opponent void.
TEST(BotLevel2Helpers, SixPlayerPartnersAreBothTeammates) {
  Scenario s = scene(std::nullopt, {S(3)}, {},
                     {done(4, {{4, C(12)}}), done(0, {{0, D(12)}}), done(2, {{2, H(12)}}), done(4, {{4, C(10)}}),
                      done(5, {{5, S(12)}})},
                     {{5, Suit::D}});
  const auto view = SixPlayer::make(s);
  EXPECT_EQ(level2::partner_won_suits(view), (std::vector<Suit>{Suit::C, Suit::H}));
  const std::vector<Suit> suits{Suit::S, Suit::H, Suit::D, Suit::C};
  EXPECT_EQ(level2::opponent_void_suits(view, suits), (std::vector<Suit>{Suit::D}));
  EXPECT_TRUE(yorn::bots::level2::is_risky(suits, Suit::C));
  EXPECT_FALSE(yorn::bots::level2::is_risky(std::vector<Suit>{Suit::S}, Suit::C));
}

}  // namespace
}  // namespace zolv::bots::testing
