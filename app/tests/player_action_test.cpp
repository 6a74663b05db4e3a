/*
 * Checks the player actions in two ways. Each concrete action's toString names its kind without
 * the Action suffix and puts its field in parentheses. A choice held through the PlayerAction base
 * is recovered only by a dynamic_cast to its own class.
 */
#include "player/player_action.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zolv {
namespace {

TEST(PlayerAction, DebugTextNamesTheActionAndItsField) {
  // Owning pointers to the base let one loop call toString on seven different kinds of action.
  std::vector<std::pair<std::unique_ptr<PlayerAction>, std::string>> cases;
  cases.emplace_back(std::make_unique<PlayCardAction>(Card{Suit::h, 14}), "PlayCard(Card(Suit.h, 14))");
  cases.emplace_back(std::make_unique<CutDeckAction>(17), "CutDeck(17)");
  cases.emplace_back(std::make_unique<DeclareTrumpAction>(Suit::s), "DeclareTrump(Suit.s)");
  cases.emplace_back(std::make_unique<DeferTrumpAction>(11), "DeferTrump(11)");
  cases.emplace_back(std::make_unique<PlaceBidAction>(7), "PlaceBid(7)");
  cases.emplace_back(std::make_unique<PassBidAction>(), "PassBid()");
  cases.emplace_back(std::make_unique<DeclareKavroAction>(Suit::c), "DeclareKavro(Suit.c)");
  for (const auto& [action, text] : cases) {
    EXPECT_EQ(action->toString(), text);
  }
}

TEST(PlayerAction, ConcreteClassCarriesTheChoice) {
  const PlayCardAction play(Card{Suit::d, 12});
  const PlayerAction& action = play;
  const auto* asPlay = dynamic_cast<const PlayCardAction*>(&action);
  ASSERT_NE(asPlay, nullptr);
  EXPECT_EQ(asPlay->card(), (Card{Suit::d, 12}));
  EXPECT_EQ(dynamic_cast<const CutDeckAction*>(&action), nullptr);
  // PassBidAction::instance hands back the same object on each call, so its address is stable.
  EXPECT_EQ(&PassBidAction::instance(), &PassBidAction::instance());
}

}  // namespace
}  // namespace zolv
