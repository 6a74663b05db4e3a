// The six-player display match and hand result rebuilt from one seat's view.

#include "multiplayer/protocol/yorn_adapt_view.h"

#include <gtest/gtest.h>

namespace zolv::protocol_yorn_adapt_view_test {
namespace {

// Checks the six-player view adapters: yornComputeOutcome against a table of finished, unfinished
// and bidderless views, and yornToDisplayMatch against a payload built from one seat's view.
// completeHand gives a complete-phase view with a bidder, a bid and per-team tricks, and roster
// gives six players named A to F by seat. The display test expects the view's own fields to be
// copied, only the own seat's hand filled, deck and trick history left empty, and the outcome
// computed from the view. A seat outside 0 to 5 must throw ArgumentError.
yorn::PlayerView completeHand(int bidderSeat, int amount, std::vector<int> tricks) {
  yorn::PlayerView view;
  view.phase = yorn::RoundPhase::complete;
  view.bidderSeat = bidderSeat;
  view.highestBid = yorn::Bid{bidderSeat, amount};
  view.tricksWon = std::move(tricks);
  return view;
}

std::vector<PlayerInfo> roster() {
  std::vector<PlayerInfo> players;
  for (int seat = 0; seat < 6; ++seat) {
    // Each name is one letter counted from 'A' by seat, so seat 5 is "F"; the third field is set
    // for every seat but 0.
    players.push_back(PlayerInfo{seat, std::string(1, static_cast<char>('A' + seat)), seat != 0, std::nullopt});
  }
  return players;
}

TEST(YornAdaptView, OutcomeByPhaseBidAndTricks) {
  struct Case {
    const char* name;
    yorn::PlayerView view;
    std::optional<yorn::HandOutcome> expected;
  };
  yorn::PlayerView noBid;
  noBid.phase = yorn::RoundPhase::noBid;
  noBid.dealerSeat = 3;
  yorn::PlayerView playing = completeHand(2, 7, {7, 0});
  // The same tricks as a finished hand, but the playing phase must still give no outcome.
  playing.phase = yorn::RoundPhase::playing;
  yorn::PlayerView noBidder = completeHand(2, 7, {7, 0});
  // bidderSeat is cleared while highestBid stays set, so the outcome has to rest on bidderSeat
  // alone.
  noBidder.bidderSeat.reset();
  // In these expectations the second value is the bid when it is made or beaten, and twice the bid
  // when the bidder falls short: bid 8 with tricks {1, 7} expects 16.
  const std::vector<Case> cases = {
      {"bid made exactly", completeHand(1, 8, {0, 8}), yorn::HandOutcome{1, 8, true}},
      {"bid beaten", completeHand(4, 6, {7, 1}), yorn::HandOutcome{0, 6, true}},
      {"bidder one short", completeHand(1, 8, {1, 7}), yorn::HandOutcome{0, 16, false}},
      {"no bid goes to dealer's team", noBid, yorn::HandOutcome{1, 1, std::nullopt}},
      {"hand still running", playing, std::nullopt},
      {"complete without bidder", noBidder, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(yornComputeOutcome(c.view), c.expected) << c.name;
  }
}

TEST(YornAdaptView, DisplayMatchCopiesTheViewAndFillsTheUnknown) {
  yorn::PlayerView view = completeHand(3, 7, {2, 7});
  view.seat = 4;
  view.dealerSeat = 2;
  view.ownHand = {Card{Suit::h, 14}, Card{Suit::s, 9}};
  view.leadingTeam = 1;
  view.lead = 12;
  view.handNumber = 5;
  view.kavroSuit = Suit::d;
  MatchViewPayload payload;
  payload.view = view.toJson();
  payload.status = MatchStatus::complete;
  payload.winner = 1;
  payload.log = {"a", "b"};

  yorn::MatchState match = yornToDisplayMatch(roster(), payload);
  EXPECT_EQ(match.players, roster());
  EXPECT_EQ(match.dealerSeat, 2);
  EXPECT_EQ(match.leadingTeam, 1);
  EXPECT_EQ(match.lead, 12);
  EXPECT_EQ(match.handNumber, 5);
  EXPECT_EQ(match.status, MatchStatus::complete);
  EXPECT_EQ(match.winner, std::optional<int>(1));
  EXPECT_EQ(match.log, payload.log);
  // Bidding starts at the seat after the dealer and wraps around the six seats: dealer 2 gives 3,
  // 4, 5, 0, 1, 2.
  EXPECT_EQ(match.round.bidOrder, (std::vector<int>{3, 4, 5, 0, 1, 2}));
  EXPECT_EQ(match.round.bidStep, 0);
  EXPECT_EQ(match.round.kavroSuit, std::optional<Suit>(Suit::d));
  EXPECT_EQ(match.round.tricksWon, (std::vector<int>{2, 7}));
  ASSERT_EQ(match.round.hands.size(), 6u);
  for (std::size_t seat = 0; seat < 6; ++seat) {
    // Only seat 4, the view's own seat, gets cards; the other five hands are expected empty.
    EXPECT_EQ(match.round.hands[seat], seat == 4 ? view.ownHand : std::vector<Card>{}) << seat;
  }
  EXPECT_EQ(match.round.voidSuits.size(), 6u);
  EXPECT_TRUE(match.round.remainingDeck.empty());
  EXPECT_TRUE(match.round.trickHistory.empty());
  // Bidder seat 3, bid 7 and tricks {2, 7} give {1, 7, true}, the same form as the exact-bid case
  // above.
  EXPECT_EQ(match.round.outcome, (yorn::HandOutcome{1, 7, true}));

  // The copy is the match's own: changing it leaves the payload alone.
  match.round.hands[4].clear();
  EXPECT_EQ(yorn::PlayerView::fromJson(payload.view).ownHand, view.ownHand);
}

TEST(YornAdaptView, OwnSeatOutsideTheTableIsRefused) {
  // -1 and 6 lie just outside seats 0 to 5, so both ends of the range are tried.
  for (int seat : {-1, 6}) {
    yorn::PlayerView view;
    view.seat = seat;
    MatchViewPayload payload;
    payload.view = view.toJson();
    EXPECT_THROW(yornToDisplayMatch(roster(), payload), ArgumentError) << seat;
  }
}

}  // namespace
}  // namespace zolv::protocol_yorn_adapt_view_test
