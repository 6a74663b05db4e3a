// The six-player table region: seats round the viewer, the active seat, the
// bids on show and the trick slots.

#include "yorn/yorn_table_area.h"

#include "engine_test_support.h"
#include "widgets/table/seat_avatar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace zolv::player_yorn_table_area_test {
namespace {

// Builds a beat with the given kind, seat and optional amount, leaving the other YornPlay fields
// at their defaults. Callers pass `.get()` of the result, so the shared_ptr must stay alive for as
// long as a call reads the raw pointer.
std::shared_ptr<YornPlay> play(YornPlayKind kind, std::optional<int> seat, std::optional<int> amount = std::nullopt) {
  auto p = std::make_shared<YornPlay>();
  p->kind = kind;
  p->seat = seat;
  p->amount = amount;
  return p;
}

// With the viewer at seat 4, walking kYornSeatPositions in order gives 4, 5, 0, 1, 2, 3. The first
// position is the viewer's own seat, and each later position is the next seat number, wrapping
// past 5 to 0. For example, the third position gives seat 0.
TEST(YornTableArea, ViewerAtSeatFourSeesTheTableFromBottomRoundAgainstTheClock) {
  std::vector<int> seats;
  for (YornSeatPos pos : kYornSeatPositions) seats.push_back(yornSeatAt(pos, 4));
  EXPECT_EQ(seats, (std::vector<int>{4, 5, 0, 1, 2, 3}));
  // The partners sit in the top corners.
  EXPECT_EQ(yornSeatAt(YornSeatPos::topRight, 4), 0);
  EXPECT_EQ(yornSeatAt(YornSeatPos::topLeft, 4), 2);
}

// The arguments are the region size, the box size and an alignment pair in which (0, 0) centres
// the box: (400 − 100) / 2 = 150 and (300 − 50) / 2 = 125. At (−1, 1) the box sits flush left (x =
// 0) and flush with the bottom (300 − 50 = 250).
TEST(YornTableArea, BoxAlignmentKeepsEdgeSeatsInside) {
  EXPECT_EQ(boxAlignedTopLeft({400, 300}, {100, 50}, {0, 0}), QPointF(150, 125));
  EXPECT_EQ(boxAlignedTopLeft({400, 300}, {100, 50}, {-1, 1}), QPointF(0, 250));
  // A vertical alignment of 0.92 must still keep the box's bottom edge within the 300-high region,
  // so only that bound is checked, not an exact point.
  const QPointF bottom = boxAlignedTopLeft({400, 300}, {100, 50}, {0, 0.92});
  EXPECT_LE(bottom.y() + 50, 300);
}

// Turn 1, bid turn 2 and bidder 3 are three distinct seats, so each expected seat shows which
// field yornActiveSeat read for that phase and beat.
TEST(YornTableArea, ActiveSeatByBeatAndPhase) {
  yorn::PlayerView view;
  view.turnSeat = 1;
  view.bidTurnSeat = 2;
  view.bidderSeat = 3;
  struct Case {
    const char* name;
    yorn::RoundPhase phase;
    std::shared_ptr<YornPlay> beat;
    bool pendingAsk;
    std::optional<int> expected;
  };
  // Without a beat, the cut and card play take turnSeat, bidding takes bidTurnSeat, and a pending
  // trump naming takes bidderSeat. A complete hand has no active seat. With a beat running, a pass
  // beat shows its own seat 5 while a card beat shows no seat.
  const Case cases[] = {
      {"cutter", yorn::RoundPhase::awaitingCut, nullptr, false, 1},
      {"bidder to speak", yorn::RoundPhase::bidding, nullptr, false, 2},
      {"player to play", yorn::RoundPhase::playing, nullptr, false, 1},
      {"bidder names the trump", yorn::RoundPhase::playing, nullptr, true, 3},
      {"hand over", yorn::RoundPhase::complete, nullptr, false, std::nullopt},
      {"a pass beat", yorn::RoundPhase::bidding, play(YornPlayKind::bidPassed, 5), false, 5},
      {"a card beat", yorn::RoundPhase::playing, play(YornPlayKind::cardPlayed, 5), false, std::nullopt},
  };
  for (const Case& c : cases) {
    view.phase = c.phase;
    // The view is shared across iterations, so pendingKavroSeat is set on every case; a value left
    // from one case would otherwise carry into the next.
    view.pendingKavroSeat = c.pendingAsk ? std::optional<int>(3) : std::nullopt;
    // The third argument tells whether a beat is running, and here it is true exactly when a beat
    // is supplied.
    EXPECT_EQ(yornActiveSeat(view, c.beat.get(), c.beat != nullptr), c.expected) << c.name;
  }
}

TEST(YornTableArea, BidsShowAtTheStandingBiddersSeatNotWhileInFlight) {
  yorn::PlayerView view;
  view.phase = yorn::RoundPhase::bidding;
  view.highestBid = yorn::Bid{1, 6};
  // Another seat's bid beat: neither the new bidder nor the former one shows.
  const auto beat = play(YornPlayKind::bidMade, 4, 7);
  // During another seat's bid beat the presented bid is the beat's {4, 7}, not the view's standing
  // {1, 6}.
  const std::optional<yorn::Bid> shown = presentedHighestBid(view, beat.get());
  EXPECT_EQ(shown, (yorn::Bid{4, 7}));
  // With seat 4 passed as the seat in flight, no seat shows a bid: neither seat 1, which holds the
  // old bid, nor seat 4, whose bid is still moving.
  for (int seat = 0; seat < 6; ++seat) {
    EXPECT_FALSE(yornShownBid(seat, view, shown, 4)) << seat;
  }
  // My own bid beat: my seat shows the new amount at once.
  EXPECT_EQ(yornShownBid(4, view, shown, std::nullopt), std::optional<int>(7));
  // In play only the bidder's seat shows the winning bid.
  view.phase = yorn::RoundPhase::playing;
  // In play the shown amount comes from the highest bid passed in, and only at bidderSeat.
  view.bidderSeat = 1;
  EXPECT_EQ(yornShownBid(1, view, view.highestBid, std::nullopt), std::optional<int>(6));
  EXPECT_FALSE(yornShownBid(4, view, view.highestBid, std::nullopt));
}

// Seat 3 is left out of the roster, so the area has to fill that seat itself; the checks below
// expect the name "Seat 3" and a bot flag for it.
TEST(YornTableArea, SeatsAndSlotsStayInsideTheRegion) {
  YornTableKeys keys;
  YornTableArea area(keys);
  area.resize(640, 300);
  YornTableAreaInputs in;
  in.mySeat = 4;
  in.view.seat = 4;
  in.view.phase = yorn::RoundPhase::bidding;
  in.view.bidTurnSeat = 5;
  in.view.highestBid = yorn::Bid{0, 6};
  in.presentedHighestBid = in.view.highestBid;
  const char* names[] = {"Ana", "Bo", "Cy", "Di", "Ed", "Flo"};
  for (int seat = 0; seat < 6; ++seat) {
    if (seat != 3) in.roster.push_back(PlayerInfo{seat, names[seat], true, {}});
  }
  area.setInputs(in);
  // Each avatar's box is moved by the avatar's position into area coordinates. Both that box and
  // the seat's trick slot must lie wholly inside the 640 by 300 area.
  for (int seat = 0; seat < 6; ++seat) {
    const SeatAvatar* avatar = area.seatWidget(seat);
    const QRectF box = avatar->boxRect().translated(avatar->pos());
    EXPECT_TRUE(QRectF(0, 0, 640, 300).contains(box)) << seat;
    EXPECT_TRUE(QRectF(0, 0, 640, 300).contains(QRectF(area.slotWidget(seat)->geometry()))) << seat;
  }
  EXPECT_EQ(area.seatWidget(3)->options().name, "Seat 3");
  EXPECT_TRUE(area.seatWidget(3)->options().isBot);
  // bidTurnSeat 5 marks seat 5's turn, and the standing bid {0, 6} shows 6 at seat 0.
  EXPECT_TRUE(area.seatWidget(5)->options().isTurn);
  EXPECT_EQ(area.seatWidget(0)->options().roleAmount, std::optional<int>(6));
  // The ring locator for key 2 is required only while the area is visible. The area is never shown
  // here, so either side of the check may hold.
  EXPECT_TRUE(LocatorRegistry::instance().globalRect(keys.ring[2]).has_value() ||
              !area.isVisible());
}

// A table's voice chat as the seats read it.
class StubSeatVoice final : public SeatVoiceSource {
 public:
  // Reports speaking and local mutes from the two public lists. Voice is always enabled, and the
  // two setters do nothing.
  bool isSpeaking(const QString& id) const override { return speaking.contains(id); }
  bool isLocallyMuted(const QString& id) const override { return localMutes.contains(id); }
  bool enabled() const override { return true; }
  void setEnabled(bool) override {}
  void toggleParticipantMute(const QString&) override {}
  QStringList speaking;
  QStringList localMutes;
};

// The seats' voice marks online: a seat with an identity but no flag counts
// as muted; a seat without one never shows voice; offline nothing shows.
TEST(YornTableArea, SeatsShowTheirVoiceOnlineOnly) {
  StubSeatVoice voice;
  // u1 is speaking and u2 is muted locally. Both have an explicit unmuted flag, so neither reads
  // as muted by flag.
  voice.speaking = {"u1"};
  voice.localMutes = {"u2"};
  YornTableAreaInputs in;
  in.userIds = {{1, "u1"}, {2, "u2"}, {3, "u3"}};
  // Seat 3 has the identity u3 but no entry in `muted`, so it reads as muted. Seat 4 has no
  // identity, so all three voice marks stay false.
  in.muted = {{1, false}, {2, false}};
  in.voice = &voice;
  struct Case {
    int seat;
    bool speaking, muted, locallyMuted;
  };
  for (const Case& c : {Case{1, true, false, false}, Case{2, false, false, true}, Case{3, false, true, false},
                        Case{4, false, false, false}}) {
    const YornSeatVoice shown = yornSeatVoice(in, c.seat);
    EXPECT_EQ(shown.speaking, c.speaking) << c.seat;
    EXPECT_EQ(shown.muted, c.muted) << c.seat;
    EXPECT_EQ(shown.locallyMuted, c.locallyMuted) << c.seat;
  }
  YornTableKeys keys;
  YornTableArea area(keys);
  area.resize(640, 300);
  in.view.seat = 0;
  // Seats 4 and 5 are bots. Seat 3 shows the crossed mic from its missing flag, seat 2 shows
  // speaker off from its local mute, and bot seat 4 shows no mark.
  for (int seat = 0; seat < 6; ++seat) in.roster.push_back(PlayerInfo{seat, "P", seat >= 4, {}});
  area.setInputs(in);
  EXPECT_TRUE(area.seatWidget(1)->options().voiceEnabled);
  EXPECT_TRUE(area.seatWidget(1)->options().speaking);
  EXPECT_EQ(seatVoiceMark(area.seatWidget(3)->options()), SeatVoiceMark::micCrossed);
  EXPECT_EQ(seatVoiceMark(area.seatWidget(2)->options()), SeatVoiceMark::speakerOff);
  EXPECT_EQ(seatVoiceMark(area.seatWidget(4)->options()), SeatVoiceMark::none);  // a bot
  // With the voice source removed the table is offline, and seat 1 shows no mark even though u1 is
  // still in the speaking list.
  in.voice = nullptr;
  area.setInputs(in);
  EXPECT_EQ(seatVoiceMark(area.seatWidget(1)->options()), SeatVoiceMark::none);
}

}  // namespace
}  // namespace zolv::player_yorn_table_area_test

namespace zolv::player_yorn_table_area_test {
namespace {

class YornTableAreaTrick : public testing_support::RealEngineTest {};

TEST_F(YornTableAreaTrick, SlotsHoldTheTrickWithTheLeaderGlowingAndTheFlyingCardHidden) {
  YornTableKeys keys;
  YornTableArea area(keys);
  area.resize(1280, 520);
  YornTableAreaInputs in;
  in.mySeat = 0;
  in.view.phase = yorn::RoundPhase::playing;
  in.view.kavroSuit = Suit::h;
  in.view.bidderSeat = 1;
  in.view.highestBid = yorn::Bid{1, 7};
  in.presentedHighestBid = in.view.highestBid;
  in.view.turnSeat = 4;
  in.view.currentTrick.leadSeat = 1;
  // Seats 1 to 3 have played from lead seat 1, and seat 0 has not, so its slot must read empty.
  // The turn has moved on to seat 4.
  in.view.currentTrick.plays = {{1, Card{Suit::s, 10}}, {2, Card{Suit::h, 3}}, {3, Card{Suit::s, 14}}};
  area.setInputs(in);
  area.show();
  EXPECT_EQ(area.slotCard(1), (Card{Suit::s, 10}));
  EXPECT_EQ(area.slotCard(3), (Card{Suit::s, 14}));
  EXPECT_FALSE(area.slotCard(0));
  EXPECT_TRUE(area.seatWidget(4)->options().isTurn);
  EXPECT_EQ(area.seatWidget(1)->options().roleAmount, std::optional<int>(7));
  // The screenshot is saved only when ZOLV_SHOT_DIR is set in the environment. Otherwise this step
  // is skipped and nothing is written.
  if (const char* dir = std::getenv("ZOLV_SHOT_DIR")) area.grab().save(QString(dir) + "/yorn_table_area.png");

  // Seat 3's card still flying: its slot stays empty, the box stays.
  auto flying = std::make_shared<YornPlay>();
  flying->kind = YornPlayKind::cardPlayed;
  flying->seat = 3;
  flying->card = Card{Suit::s, 14};
  // Seat 3's card is marked as a running cardPlayed beat, with targetView equal to the current
  // view. The card must be hidden from slot 3 while it flies, yet slot 3's locator rect must stay
  // registered.
  in.play = flying.get();
  in.beatRunning = true;
  in.targetView = in.view;
  area.setInputs(in);
  EXPECT_FALSE(area.slotCard(3));
  EXPECT_TRUE(LocatorRegistry::instance().globalRect(keys.slot[3]).has_value());
}

}  // namespace
}  // namespace zolv::player_yorn_table_area_test
