/*
 * Tests the player action variant three ways: the debug text of each action kind, access through
 * its two levels (a game variant holding that game's action variant), and compile-time checks that
 * each game's variant accepts only its own actions. A mismatch in the last group stops the build
 * rather than failing a test.
 */
#include "session/player_action.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace zolv::session_player_action_test {
namespace {

// Each case covers one action kind. The text reads Name(field), a suit prints as "Suit.<letter>",
// and an action with no field prints empty parentheses, as PassBid() does.
TEST(PlayerAction, DebugTextNamesTheActionAndItsField) {
  const std::vector<std::pair<PlayerAction, std::string>> cases = {
      {KavroAction{PlayCardAction{Card{Suit::h, 14}}}, "PlayCard(Card(Suit.h, 14))"},
      {KavroAction{CutDeckAction{17}}, "CutDeck(17)"},
      {KavroAction{DeclareTrumpAction{Suit::s}}, "DeclareTrump(Suit.s)"},
      {KavroAction{DeferTrumpAction{11}}, "DeferTrump(11)"},
      {YornAction{PlaceBidAction{7}}, "PlaceBid(7)"},
      {YornAction{PassBidAction{}}, "PassBid()"},
      {YornAction{DeclareKavroAction{Suit::c}}, "DeclareKavro(Suit.c)"},
  };
  for (const auto& [action, text] : cases) {
    EXPECT_EQ(toString(action), text);
  }
}

TEST(PlayerAction, TheValueCarriesTheChoiceOfItsGame) {
  const PlayerAction action = KavroAction{PlayCardAction{Card{Suit::d, 12}}};
  // Access takes two steps: the outer get_if picks the game, then the inner get_if on that result
  // picks the action; a wrong guess at either level yields nullptr.
  const auto* kavro = std::get_if<KavroAction>(&action);
  ASSERT_NE(kavro, nullptr);
  const auto* asPlay = std::get_if<PlayCardAction>(kavro);
  ASSERT_NE(asPlay, nullptr);
  EXPECT_EQ(asPlay->card, (Card{Suit::d, 12}));
  EXPECT_EQ(std::get_if<CutDeckAction>(kavro), nullptr);
  EXPECT_EQ(std::get_if<YornAction>(&action), nullptr);
  // Two actions with equal contents compare equal, which the other tests rely on when they match
  // actions with EXPECT_EQ.
  EXPECT_EQ(YornAction{PassBidAction{}}, YornAction{PassBidAction{}});
}

TEST(PlayerAction, EachGameOffersOnlyItsOwnActions) {
  static_assert(std::is_constructible_v<KavroAction, DeferTrumpAction>);
  static_assert(!std::is_constructible_v<KavroAction, PlaceBidAction>);
  static_assert(!std::is_constructible_v<KavroAction, PassBidAction>);
  static_assert(!std::is_constructible_v<KavroAction, DeclareKavroAction>);
  static_assert(std::is_constructible_v<YornAction, DeclareKavroAction>);
  static_assert(!std::is_constructible_v<YornAction, DeclareTrumpAction>);
  static_assert(!std::is_constructible_v<YornAction, DeferTrumpAction>);
  // The static_asserts are checked at compile time, so the body has nothing to check at run time;
  // SUCCEED only records a pass.
  SUCCEED();
}

}  // namespace
}  // namespace zolv::session_player_action_test
