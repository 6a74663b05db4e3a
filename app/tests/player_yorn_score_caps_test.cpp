// The six-player score line's caps, their change across a bid beat, and where
// a hand's points meet the ledger bar.

#include "yorn/yorn_score_caps.h"

#include <gtest/gtest.h>

namespace zolv::player_yorn_score_caps_test {
namespace {

yorn::PlayerView withBid(int seat, int amount, std::optional<int> bidder = std::nullopt) {
  yorn::PlayerView view;
  view.highestBid = yorn::Bid{seat, amount};
  view.bidderSeat = bidder;
  return view;
}

TEST(YornScoreCaps, CapsFollowTheBidFromTheViewersTeam) {
  struct Case {
    int amount;
    int ownTeam;
    int bidder;
    StackCaps expected;
  };
  const Case cases[] = {
      {6, 1, 3, {3, 6}},  // our seat 3 bids 6
      {7, 1, 2, {7, 2}},  // their seat 2 overbids with 7
      {8, 0, 0, {1, 8}},  // the highest bid leaves the others 1
      {5, 0, 1, {5, 4}},  // a dealer's last-call 5 leaves us 4
  };
  for (const Case& c : cases) {
    EXPECT_EQ(capsForBid(c.amount, c.ownTeam, c.bidder), c.expected) << c.amount << " by " << c.bidder;
  }
}

TEST(YornScoreCaps, StackCapacitiesPreferTheDecidedBidder) {
  EXPECT_EQ(stackCapacities(yorn::PlayerView{}, 0), StackCaps{});
  EXPECT_EQ(stackCapacities(withBid(3, 6), 1), (StackCaps{3, 6}));
  // The decided bidder wins over the bid's seat (both are the same in play,
  // but the bidder is the one the hand is played for).
  EXPECT_EQ(stackCapacities(withBid(3, 6, 2), 1), (StackCaps{6, 3}));
}

TEST(YornScoreCaps, BidBeatSplitsAndCapProgress) {
  EXPECT_DOUBLE_EQ(bidBeatSplit(true).orbStart, 0);
  EXPECT_DOUBLE_EQ(bidBeatSplit(true).capStart, 360.0 / 780);
  EXPECT_DOUBLE_EQ(bidBeatSplit(false).orbStart, 420.0 / 1200);
  EXPECT_DOUBLE_EQ(bidBeatSplit(false).capStart, 780.0 / 1200);
  // Another seat's 1200 ms beat: old caps until 780 ms, then 420 ms of change.
  EXPECT_FALSE(capChangeProgress(780.0 / 1200, false));
  EXPECT_DOUBLE_EQ(*capChangeProgress(990.0 / 1200, false), 0.5);
  EXPECT_DOUBLE_EQ(*capChangeProgress(1.0, false), 1.0);
  // The own 780 ms beat changes from 360 ms on.
  EXPECT_FALSE(capChangeProgress(359.0 / 780, true));
  EXPECT_NEAR(*capChangeProgress(570.0 / 780, true), 0.5, 1e-9);
}

TEST(YornScoreCaps, LedgerAfterHand) {
  struct Case {
    int awardedTeam;
    int points;
    LedgerLead expected;
  };
  const LedgerLead before{0, 5};
  const Case cases[] = {
      {1, 5, {0, 0}},   // evened out: the old leader keeps the empty lead
      {1, 7, {1, 2}},   // passed
      {0, 5, {0, 10}},  // the leader adds
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ledgerAfterHand(before, c.awardedTeam, c.points), c.expected) << c.awardedTeam << "+" << c.points;
  }
}

TEST(YornScoreCaps, FeedAimsAtTheFilledPartOfTheShownSide) {
  // Lead 0, one point to them: their side, aiming at their new 1.
  EXPECT_EQ(ledgerFeedTarget({0, 0}, 1, 1, 0), (LedgerFeedTarget{false, 1}));
  // Our lead 10, they win 4: still our side, aiming at our 10 before the hand.
  EXPECT_EQ(ledgerFeedTarget({0, 10}, 1, 4, 0), (LedgerFeedTarget{true, 10}));
  // Their lead 3 and we take 5: their side shows, at its old 3.
  EXPECT_EQ(ledgerFeedTarget({1, 3}, 0, 5, 0), (LedgerFeedTarget{false, 3}));
}

TEST(YornScoreCaps, FilledLedgerPoint) {
  const QSizeF bar(200, 8);
  // Empty bar, their side: 1 % of the width in from the right end.
  EXPECT_EQ(filledLedgerPoint(bar, true, 0), QPointF(198, 4));
  EXPECT_EQ(filledLedgerPoint(bar, true, 1), QPointF(198, 4));
  // Our lead 10 fills 20 % from the left; its middle is 10 % in.
  EXPECT_EQ(filledLedgerPoint(bar, false, 10), QPointF(20, 4));
  EXPECT_EQ(filledLedgerPoint(bar, false, 80), QPointF(100, 4));
}

TEST(YornScoreCaps, BidBeatIsSetUpOncePerBeat) {
  BidCapMemory memory;
  memory.sync(1, std::nullopt, std::nullopt, std::nullopt, withBid(3, 6));
  EXPECT_EQ(memory.settled(), (StackCaps{3, 6}));

  memory.sync(1, 42, 2, 7, withBid(3, 6));
  EXPECT_EQ(memory.preparedBeat(), std::optional<std::int64_t>(42));
  EXPECT_EQ(memory.before(), (StackCaps{3, 6}));
  EXPECT_EQ(memory.after(), (StackCaps{7, 2}));
  // Rebuilds of the same beat keep the caps it began with.
  memory.settle(StackCaps{7, 2});
  memory.sync(1, 42, 2, 7, withBid(2, 7));
  EXPECT_EQ(memory.before(), (StackCaps{3, 6}));

  // Outside a bid beat: forgotten; a view without a bid keeps the settled caps.
  memory.sync(1, std::nullopt, std::nullopt, std::nullopt, yorn::PlayerView{});
  EXPECT_FALSE(memory.preparedBeat());
  EXPECT_FALSE(memory.before());
  EXPECT_EQ(memory.settled(), (StackCaps{7, 2}));

  // A new hand's first bid starts from the last hand's settled caps.
  memory.sync(1, 43, 0, 6, yorn::PlayerView{});
  EXPECT_EQ(memory.before(), (StackCaps{7, 2}));
  memory.reset();
  EXPECT_FALSE(memory.settled());
}

}  // namespace
}  // namespace zolv::player_yorn_score_caps_test
