// The four-player table view: seat placement and looks, the felt's slots, the
// effect layer's timing, and the whole view driven through the real event
// player, kavroPlaybook and a hand-stepped beat clock.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "player/beat_scheduler.h"
#include "player/event_player.h"
#include "kavro/kavro_fx_layer.h"
#include "kavro/kavro_table_area.h"
#include "kavro/kavro_table_view.h"
#include "kavro/kavro_playbook.h"
#include "player/presented_state.h"
#include "player/widgets/interactive_hand.h"
#include "player_test_support.h"
#include "multiplayer/protocol/kavro_adapt_view.h"
#include "widgets/table/locator_keys.h"
#include "widgets/table/round_score_line.h"
#include "widgets/table/seat_avatar.h"

namespace zolv::player_kavro_table_test {
namespace {

using test::FakePort;
using namespace std::chrono_literals;

// Shorthand for a card's JSON in the form events carry it.
Json cardJson(Suit suit, int rank) { return Card{suit, rank}.toJson(); }

// A fixed mid-trick state: seat 2 led the queen of spades, seat 3 is to play, hearts are trump and
// the viewer holds five cards, so tests change only the fields they need.
PlayerView playingView(int seat = 0) {
  PlayerView view;
  view.seat = seat;
  view.dealerSeat = 1;
  view.hakemSeat = 0;
  view.trumpSuit = Suit::h;
  view.ownHand = {Card{Suit::s, 14}, Card{Suit::s, 3}, Card{Suit::h, 9}, Card{Suit::d, 7}, Card{Suit::c, 5}};
  view.phase = RoundPhase::playing;
  view.turnSeat = 3;
  view.currentTrick.leadSeat = 2;
  view.currentTrick.plays = {TrickPlay{2, Card{Suit::s, 12}}};
  view.tricksWon = {2, 1};
  view.roundWins = {3, 2};
  view.roundNumber = 6;
  return view;
}

// stateVersion defaults to 10; later deliveries pass 11 and 12 so each payload is newer than the
// one before it.
MatchViewPayload payloadOf(const PlayerView& view, std::int64_t version = 10) {
  MatchViewPayload payload;
  payload.view = view.toJson();
  payload.stateVersion = version;
  return payload;
}

// The roster names seats 0 to 2 only, so seat 3 exercises the look of a seat with no player entry.
KavroTableAreaInputs areaInputs() {
  KavroTableAreaInputs in;
  in.view = playingView();
  in.players = {PlayerInfo{0, "Me", false, std::nullopt}, PlayerInfo{1, "Ana", true, std::nullopt},
                PlayerInfo{2, "Bo", true, std::nullopt}};
  return in;
}

TEST(KavroTableArea, SeatsSitAroundTheViewer) {
  KavroTableArea area;
  area.resize(900, 560);
  KavroTableAreaInputs in = areaInputs();
  in.mySeat = 2;
  in.view.seat = 2;
  area.setInputs(in);
  // With the viewer at seat 2, seat 2 sits at the bottom, seat 0 across at the top, seat 3 on the
  // left and seat 1 on the right.
  const QPoint top = area.seatWidget(0)->QWidget::geometry().center();
  const QPoint left = area.seatWidget(3)->QWidget::geometry().center();
  const QPoint right = area.seatWidget(1)->QWidget::geometry().center();
  const QPoint bottom = area.seatWidget(2)->QWidget::geometry().center();
  EXPECT_LT(top.y(), left.y());
  EXPECT_LT(left.x(), top.x());
  EXPECT_GT(right.x(), top.x());
  EXPECT_GT(bottom.y(), left.y());
  // My card's slot is at the bottom centre of the felt.
  EXPECT_NEAR(area.slotRect(2).center().x(), area.feltRect().center().x(), 0.5);
  EXPECT_GT(area.slotRect(2).center().y(), area.feltRect().center().y());
}

TEST(KavroTableArea, ActiveSeatAndCountdownOnlyBetweenBeats) {
  KavroTableAreaInputs in = areaInputs();
  in.turn = TurnInfo{5, 3, TurnPhase::awaitingMove, 1'900'000'000'000, 15000};
  // Between beats the seat to move comes from the turn info, and of the seats checked only that
  // one carries the 15000 ms countdown.
  EXPECT_EQ(kavroActiveSeat(in), 3);
  EXPECT_EQ(kavroSeatLook(in, 3).durationMs, 15000);
  EXPECT_FALSE(kavroSeatLook(in, 1).durationMs.has_value());

  auto play = std::make_shared<KavroPlay>();
  play->kind = PlayKind::roundStarted;
  in.play = play;
  // While a beat plays no seat is marked active and none shows a deadline, although the turn info
  // is still set.
  EXPECT_FALSE(kavroActiveSeat(in).has_value());
  for (int seat = 0; seat < 4; ++seat) {
    EXPECT_FALSE(kavroSeatLook(in, seat).active);
    EXPECT_FALSE(kavroSeatLook(in, seat).expiresAt.has_value());
  }
}

TEST(KavroTableArea, SeatLooksFromRosterSweepAndVoice) {
  KavroTableAreaInputs in = areaInputs();
  in.sweepTeam = 1;
  in.userIds = {{1, "u1"}, {2, "u2"}};
  in.muted = {{2, false}};
  const SeatLook missing = kavroSeatLook(in, 3);
  // Seat 3 has no roster entry, so it gets a generated name and the bot look.
  EXPECT_EQ(missing.name, QStringLiteral("Seat 3"));
  EXPECT_TRUE(missing.isBot);
  // With sweepTeam 1, seats 1 and 3 glow and seat 0 does not.
  EXPECT_TRUE(kavroSeatLook(in, 1).glow);
  EXPECT_TRUE(kavroSeatLook(in, 3).glow);
  EXPECT_FALSE(kavroSeatLook(in, 0).glow);
  // The voice state reads three ways: a user id with no muted entry counts as muted, an explicit
  // false is unmuted, and a seat with no user id shows no voice state.
  EXPECT_TRUE(kavroSeatLook(in, 1).muted);   // a user id with no muted entry
  EXPECT_FALSE(kavroSeatLook(in, 2).muted);
  EXPECT_FALSE(kavroSeatLook(in, 0).muted);  // no user id: no voice state
}

TEST(KavroTableArea, FeltLeavesFlyingCardsToTheEffectLayer) {
  KavroTableAreaInputs in = areaInputs();
  in.view.currentTrick.plays = {TrickPlay{2, Card{Suit::s, 12}}, TrickPlay{1, Card{Suit::s, 9}},
                                TrickPlay{0, Card{Suit::s, 14}}};
  // Felt cards are keyed by seat; of the three in the trick, seat 0's ace of spades is drawn gold.
  EXPECT_EQ(kavroFeltCards(in).size(), 3u);
  EXPECT_TRUE(kavroFeltCards(in).at(0).gold);

  in.trickCollect = true;
  // While the trick is being collected the felt draws none of its cards.
  EXPECT_TRUE(kavroFeltCards(in).empty());

  in.trickCollect = false;
  auto play = std::make_shared<KavroPlay>();
  play->kind = PlayKind::cardPlayed;
  play->seat = 0;
  play->card = Card{Suit::s, 14};
  in.play = play;
  in.beatTarget = in.view;
  // During seat 0's card_played beat that card belongs to the flight, leaving two on the felt, and
  // gold is not drawn on seat 2's card.
  const auto cards = kavroFeltCards(in);
  EXPECT_EQ(cards.count(0), 0u);
  EXPECT_EQ(cards.size(), 2u);
  EXPECT_FALSE(cards.at(2).gold);  // the arriving card carries the glow
}

TEST(KavroFxLayer, TimingsFollowTheBeat) {
  const GameLayout layout;
  // Another seat's card: invisible at 0, opaque at 100 ms, landed at 400.
  EXPECT_DOUBLE_EQ(cardFlightFrame(650, 0, false, layout).opacity, 0);
  EXPECT_DOUBLE_EQ(cardFlightFrame(650, 100.0 / 650, false, layout).opacity, 1);
  EXPECT_DOUBLE_EQ(cardFlightFrame(650, 400.0 / 650, false, layout).p, 1);
  EXPECT_NEAR(cardFlightFrame(650, 0, false, layout).scale, 0.86, 1e-9);
  // My own card leaves at hand size; a short beat flies in all of it.
  EXPECT_NEAR(cardFlightFrame(400, 0, true, layout).scale, 1.1, 1e-9);
  // At 0.9 of a 300 ms beat my own card has not landed, so its flight stretches over the whole
  // beat instead of ending at 400 ms as another seat's does in a 650 ms beat.
  EXPECT_LT(cardFlightFrame(300, 0.9, true, layout).p, 1);

  // A trick: still until 800 of 1700, at the ring by 1220, packet to the end;
  // paced to 510 ms it keeps 240 / 126 / 144.
  for (const double total : {1700.0, 510.0}) {
    // For a beat of total ms, the still part is 800/1700 of it and the flight 420/1700; at 510 ms
    // that is 240 and 126, leaving 144 for the packet. q runs 0 to 1 across the flight, r from 0
    // there to 1 at the end.
    const double rest = total * 800 / 1700, fly = total * 420 / 1700;
    EXPECT_DOUBLE_EQ(trickCollectFrame(rest / total).q, 0);
    EXPECT_NEAR(trickCollectFrame((rest + fly) / total).q, 1, 1e-9);
    EXPECT_DOUBLE_EQ(trickCollectFrame((rest + fly) / total).r, 0);
    EXPECT_NEAR(trickCollectFrame(1).r, 1, 1e-9);
  }
  // Checks the comment's arithmetic: 510 × 800 / 1700 = 240.
  EXPECT_NEAR(510 * 800 / 1700.0, 240, 1e-9);

  // The deal: the last 920 ms of a 3290 ms cut replay, at once after my cut.
  EXPECT_NEAR(dealBurstStart(3290) * 3290, 2370, 1e-9);
  EXPECT_DOUBLE_EQ(dealBurstStart(920), 0);
}

TEST(KavroFxLayer, NoTrumpFlightForTheHakemsOwnDecision) {
  KavroPlay play;
  play.kind = PlayKind::trumpDeclared;
  play.hakemSeat = 0;
  // With hakemSeat 0, seat 0 gets the deal burst and seat 1 the trump flight.
  EXPECT_EQ(kavroFxFor(play, 0), KavroFx::dealBurst);
  EXPECT_EQ(kavroFxFor(play, 1), KavroFx::trumpFlight);
}

// The view over the real event player and playbook, beats on a manual clock.
class KavroTableViewTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the frame clock, scheduler, state and port exist
  // before the player and view are given them.
  KavroTableViewTest() : player(kavroPlaybook(), port, state, &scheduler), view(player, nullptr, &frames) {
    KavroTableViewInputs in;
    in.players = {PlayerInfo{0, "Me", false, std::nullopt}, PlayerInfo{1, "A", true, std::nullopt},
                  PlayerInfo{2, "B", true, std::nullopt}, PlayerInfo{3, "C", true, std::nullopt}};
    view.setInputs(in);
    view.resize(1280, 800);
    view.show();
    player.start();
  }

  // Moves the beat scheduler and the frame clock by the same amount, so beat progress and
  // frame-driven animation stay in step.
  void advance(std::chrono::milliseconds ms) {
    scheduler.advance(ms);
    frames.advance(static_cast<double>(ms.count()));
  }

  FrameClock frames{FrameClock::Mode::manual};
  ManualBeatScheduler scheduler;
  PresentedState state;
  FakePort port{0};
  EventPlayer player;
  KavroTableView view;
};

TEST_F(KavroTableViewTest, AnotherSeatsCardFliesOnTheBeatClock) {
  // The snapshot sets the table; the event then plays as a beat of seat 3's card.
  port.deliver(test::snapshotOf(payloadOf(playingView())));
  PlayerView after = playingView();
  after.currentTrick.plays.push_back(TrickPlay{3, Card{Suit::s, 9}});
  after.turnSeat = 0;
  port.deliver(test::eventOf(Json{{"type", "card_played"}, {"seat", 3}, {"card", cardJson(Suit::s, 9)}},
                             payloadOf(after, 11)));
  ASSERT_TRUE(view.fxLayer()->isVisible());
  // The beat has just begun, and while it plays the viewer's hand stays off although the new state
  // gives the turn to seat 0.
  EXPECT_DOUBLE_EQ(*view.beatProgress(), 0);
  EXPECT_FALSE(view.hand()->inputs().enabled);
  advance(100ms);
  // 100 ms into a 650 ms beat.
  EXPECT_NEAR(view.fxLayer()->progress(), 100.0 / 650, 1e-9);
  // The felt leaves seat 3's slot to the flight.
  EXPECT_EQ(kavroFeltCards(view.tableArea()->inputs()).count(3), 0u);

  // Paused, the view holds still.
  player.pause();
  // Both clocks moved 300 ms while paused, yet progress held, so the flight follows the paused
  // beat, not the frame clock.
  advance(300ms);
  EXPECT_NEAR(view.fxLayer()->progress(), 100.0 / 650, 1e-9);
  player.resume();
  advance(300ms);
  EXPECT_NEAR(view.fxLayer()->progress(), 400.0 / 650, 1e-9);
  advance(300ms);
  // 300 ms more ends the 650 ms beat: the layer hides and seat 3's card is drawn on the felt.
  EXPECT_FALSE(view.fxLayer()->isVisible());
  EXPECT_EQ(kavroFeltCards(view.tableArea()->inputs()).count(3), 1u);
}

TEST_F(KavroTableViewTest, OwnCardLeavesTheHandAndFliesFromItsReleasePoint) {
  PlayerView mine = playingView();
  mine.turnSeat = 0;
  MatchViewPayload payload = payloadOf(mine);
  payload.turn = TurnInfo{7, 0, TurnPhase::awaitingMove, 0, 0};
  port.deliver(test::snapshotOf(payload));
  InteractiveHand& hand = *view.hand();
  ASSERT_TRUE(hand.inputs().enabled);
  // Lets the hand's transitions finish before the card's position is read.
  frames.advance(500);
  const int index = 0;
  const Card card = hand.shownCards()[index];
  const CardSize size = hand.cardSize();
  const QPointF center = hand.cardTopLeft(index) + QPointF(size.width / 2, size.height / 2);
  // Press and release only, both at the centre taken before the first tap; with no move between
  // them each pair is a tap.
  const auto send = [&](QEvent::Type type, ulong t) {
    QMouseEvent event(type, center, hand.mapToGlobal(center), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    event.setTimestamp(t);
    QApplication::sendEvent(&hand, &event);
  };
  send(QEvent::MouseButtonPress, 0);
  send(QEvent::MouseButtonRelease, 50);
  // The first tap selected the card; this half second lets the raise finish, and raised records
  // the centre where the card now sits.
  frames.advance(500);
  const QPointF raised = hand.cardTopLeft(index) + QPointF(size.width / 2, size.height / 2);
  send(QEvent::MouseButtonPress, 400);
  send(QEvent::MouseButtonRelease, 450);
  // The second tap plays: exactly one action goes out through the port.
  ASSERT_EQ(port.sent.size(), 1u);
  // The optimistic beat of my own card: it is in flight, not in the row, and
  // it flies from where it was released.
  ASSERT_TRUE(state.active().has_value());
  EXPECT_EQ(hand.inputs().inFlight, card);
  EXPECT_EQ(hand.shownCards().size(), 4u);
  const std::optional<QPointF> origin = view.flightOrigin(0);
  ASSERT_TRUE(origin.has_value());
  // raised is rounded to whole pixels before mapping into the view, which the 1 px tolerance
  // absorbs.
  const QPointF expected = hand.mapTo(&view, raised.toPoint());
  EXPECT_NEAR(origin->x(), expected.x(), 1.0);
  EXPECT_NEAR(origin->y(), expected.y(), 1.0);
}

TEST_F(KavroTableViewTest, UndecodableSnapshotKeepsTheLastFrame) {
  port.deliver(test::snapshotOf(payloadOf(playingView())));
  ASSERT_EQ(view.hand()->shownCards().size(), 5u);
  MatchViewPayload bad;
  bad.view = Json{{"seat", "nobody"}};
  bad.stateVersion = 11;
  std::vector<std::string> warnings;
  // The message handler must be a plain function pointer, so the lambda cannot capture warnings;
  // it reaches them through this static pointer instead.
  static std::vector<std::string>* sink = nullptr;
  sink = &warnings;
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtWarningMsg && sink) sink->push_back(msg.toStdString());
  });
  port.deliver(test::snapshotOf(bad));
  // The previous handler is restored and the sink cleared before any assertion can return early
  // from the test.
  qInstallMessageHandler(previous);
  sink = nullptr;
  // The bad payload is dropped: the hand keeps its five cards, and the warning names the last
  // frame.
  EXPECT_EQ(view.hand()->shownCards().size(), 5u);
  ASSERT_FALSE(warnings.empty());
  EXPECT_NE(warnings.back().find("last frame"), std::string::npos);
}

TEST_F(KavroTableViewTest, MatchBannerEntersAndStays) {
  PlayerView last = playingView();
  last.phase = RoundPhase::playing;
  port.deliver(test::snapshotOf(payloadOf(last)));
  PlayerView done = last;
  done.phase = RoundPhase::complete;
  done.tricksWon = {7, 3};
  done.roundWins = {7, 2};
  done.currentTrick.plays.clear();
  MatchViewPayload end = payloadOf(done, 12);
  end.status = MatchStatus::complete;
  end.winner = 0;
  // A round_won event whose payload also completes the match brings the match banner, not the
  // round banner.
  port.deliver(test::eventOf(Json{{"type", "round_won"}, {"team", 0}, {"tricks", Json::array({7, 3})}}, end));
  ASSERT_TRUE(view.matchBanner() != nullptr);
  EXPECT_FALSE(view.roundBanner() != nullptr && view.roundBanner()->isVisible());
  EXPECT_TRUE(view.matchBanner()->entranceProgress().has_value());
  MatchOverBanner* entering = view.matchBanner();
  // Advances up to 40 half-second steps, 20 s in all, stopping once no beat is active.
  for (int i = 0; i < 40 && state.active(); ++i) advance(500ms);
  QCoreApplication::processEvents();
  ASSERT_FALSE(state.active().has_value());
  // Pointer equality shows the banner was kept through the end of the beat, not replaced.
  EXPECT_EQ(view.matchBanner(), entering);  // the same banner, now static
  EXPECT_FALSE(view.matchBanner()->entranceProgress().has_value());
}

TEST_F(KavroTableViewTest, ScoreLineFeedsTheRoundAndHidesInTheHold) {
  PlayerView cut = playingView();
  cut.phase = RoundPhase::awaitingCut;
  cut.currentTrick.plays.clear();
  port.deliver(test::snapshotOf(payloadOf(cut)));
  // While the deck waits to be cut the score line stays hidden.
  EXPECT_TRUE(view.scoreLine()->isHidden());

  PlayerView last = playingView();
  port.deliver(test::snapshotOf(payloadOf(last, 11)));
  EXPECT_FALSE(view.scoreLine()->isHidden());
  PlayerView done = last;
  done.phase = RoundPhase::complete;
  done.tricksWon = {7, 4};
  done.currentTrick.plays.clear();
  port.deliver(test::eventOf(Json{{"type", "round_won"}, {"team", 0}, {"tricks", Json::array({7, 4})}},
                             payloadOf(done, 12)));
  EXPECT_FALSE(view.scoreLine()->isHidden());
  ASSERT_TRUE(view.roundBanner() != nullptr);
  RoundOverBanner* entering = view.roundBanner();
  QCoreApplication::processEvents();  // the feed vector is measured after the frame
  // A non-zero feed vector and a feed progress show the round's result travelling into the score
  // line.
  EXPECT_NE(view.feedVector(), QPointF());
  EXPECT_TRUE(view.scoreLine()->inputs().feedProgress.has_value());
  // 1550 ms takes the round_won beat into the hold beat that follows it.
  advance(1550ms);  // into the hold
  // Between the two beats the event player shows a moment without a beat;
  // whatever the view dropped then is gone now.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(state.active().has_value());
  // During the hold the score line hides while the same round banner stays visible with its
  // entrance finished.
  EXPECT_TRUE(view.scoreLine()->isHidden());
  EXPECT_EQ(view.roundBanner(), entering);  // one banner from the round won into its hold
  ASSERT_NE(view.roundBanner(), nullptr);
  EXPECT_TRUE(view.roundBanner()->isVisibleTo(&view));
  EXPECT_FALSE(view.roundBanner()->entranceProgress().has_value());
}

TEST_F(KavroTableViewTest, AnotherSeatsCutReplayDealsInItsLastBeats) {
  PlayerView cut = playingView();
  cut.phase = RoundPhase::awaitingCut;
  cut.hakemSeat = 2;
  cut.currentTrick.plays.clear();
  port.deliver(test::snapshotOf(payloadOf(cut)));
  // The hakem at seat 2 cuts while the viewer sits at 0, so the view replays the cut.
  port.deliver(test::eventOf(Json{{"type", "deck_cut"}, {"seat", 2}, {"cutIndex", 20}}, payloadOf(cut, 11)));
  ASSERT_TRUE(view.fxLayer()->isVisible());
  const double ms = view.fxLayer()->inputs().durationMs;
  // The replay lasts 3290 ms and the deal burst covers its final 920, starting at 2370.
  EXPECT_DOUBLE_EQ(ms, 3290);
  EXPECT_NEAR(dealBurstStart(ms) * ms, 2370, 1e-9);
}

// A table's pieces attach their locator keys while they show; once the table
// is gone none of them is left in the registry.
TEST(KavroTableViewKeys, AGoneTableLeavesNoLocatorKeys) {
  // The registry is one shared instance, so the test compares its size before and after rather
  // than expecting it empty.
  LocatorRegistry& registry = LocatorRegistry::instance();
  const std::size_t before = registry.size();
  {
    FrameClock frames{FrameClock::Mode::manual};
    ManualBeatScheduler scheduler;
    PresentedState state;
    FakePort port{0};
    EventPlayer player(kavroPlaybook(), port, state, &scheduler);
    // Held in a unique_ptr so the view can be destroyed on purpose while the player, port and
    // clocks it uses still exist.
    auto view = std::make_unique<KavroTableView>(player, nullptr, &frames);
    KavroTableViewInputs in;
    in.players = {PlayerInfo{0, "Me", false, std::nullopt}, PlayerInfo{1, "A", true, std::nullopt},
                  PlayerInfo{2, "B", true, std::nullopt}, PlayerInfo{3, "C", true, std::nullopt}};
    view->setInputs(in);
    view->resize(1280, 800);
    view->show();
    player.start();
    PlayerView mine = playingView();
    mine.turnSeat = 0;
    port.deliver(test::snapshotOf(payloadOf(mine)));
    scheduler.advance(100ms);
    frames.advance(100);
    // A short advance lets the shown table attach its keys; more than four beyond the starting
    // count are expected.
    EXPECT_GT(registry.size(), before + 4);
    view.reset();
  }
  // With the view and everything around it gone, the registry is back to its starting size.
  EXPECT_EQ(registry.size(), before);
}

TEST(KavroDisplayMatch, RoundResultFromTheTricks) {
  struct Case {
    std::vector<int> tricks;
    int hakem;
    std::optional<int> winner;
    bool kot;
    bool gKot;
  };
  // The cases: 7–0 with hakem at seat 0 is a kot for team 0; 0–7 with the same hakem is a gKot for
  // team 1; 7–3 and 6–7 name the team with seven tricks and set neither flag.
  for (const Case& c : {Case{{7, 0}, 0, 0, true, false}, Case{{0, 7}, 0, 1, false, true}, Case{{7, 3}, 0, 0, false, false},
                        Case{{6, 7}, 1, 1, false, false}}) {
    PlayerView view = playingView(2);
    view.phase = RoundPhase::complete;
    view.tricksWon = c.tricks;
    view.hakemSeat = c.hakem;
    // Converted as seen from seat 2: the four hands hold the viewer's cards at index 2, and seat
    // 0's entry is empty.
    const MatchState match = kavroToDisplayMatch({}, payloadOf(view));
    EXPECT_EQ(match.round.winningTeam, c.winner);
    EXPECT_EQ(match.round.kot, c.kot);
    EXPECT_EQ(match.round.gKot, c.gKot);
    ASSERT_EQ(match.round.hands.size(), 4u);
    EXPECT_EQ(match.round.hands[2], view.ownHand);
    EXPECT_TRUE(match.round.hands[0].empty());
    // Round wins pass through unchanged.
    EXPECT_EQ(match.roundWins, view.roundWins);
  }
  PlayerView playing = playingView();
  // While the round is still being played no team has won it.
  EXPECT_FALSE(kavroToDisplayMatch({}, payloadOf(playing)).round.winningTeam.has_value());
}

TEST(KavroDisplayMatch, SeatOutsideTheTableIsRefused) {
  PlayerView view = playingView();
  Json json = view.toJson();
  // Seats run 0 to 3; seat 4 is refused with an ArgumentError.
  json["seat"] = 4;
  MatchViewPayload payload;
  payload.view = json;
  EXPECT_THROW(kavroToDisplayMatch({}, payload), ArgumentError);
}

}  // namespace
}  // namespace zolv::player_kavro_table_test
