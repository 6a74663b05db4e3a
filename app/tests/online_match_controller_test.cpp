// The match controller of one online table: ending once, voice presence
// following the table's seats, the app's pause, resume and exit, the whole
// chain from another player's unmute to the voice token and "voice_mute"
// against the loopback game server, and the route observer it shares with
// the pages.

#include "testing/doubles/fake_match_session_controller.h"
#include "testing/doubles/fake_voice_room.h"
#include "loopback_session_test.h"
#include "multiplayer/match_controller.h"
#include "multiplayer/voice_token_client.h"
#include "online_test_support.h"
#include "platform/access_token_provider.h"
#include "platform/app_lifecycle.h"
#include "platform/beat_scheduler.h"
#include "widgets/paint/preferences.h"
#include "testing/doubles/platform_fakes.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolv::online_match_controller_test {
namespace {

using testing_support::FakeMatchSessionController;

std::vector<QString>* capturedLines = nullptr;

// Installed as the Qt message handler: it ignores the type and context and keeps only the text, so
// the ending test can count log lines by prefix.
void captureLine(QtMsgType, const QMessageLogContext&, const QString& message) {
  if (capturedLines != nullptr) capturedLines->push_back(message);
}

// The user id is derived from the seat number (seat 2 gives "user-2"), so every seat built here
// has a distinct id.
LobbySeat seatOf(int seat, bool isBot, bool muted) {
  LobbySeat out;
  out.seat = seat;
  out.isBot = isBot;
  out.muted = muted;
  out.userId = "user-" + std::to_string(seat);
  return out;
}

// Wires a fake session and a real VoiceChatController into a MatchController; the QPointers become
// null once their objects are deleted, which the ending test checks after deferred deletion.
struct Rig {
  FakeVoiceRooms rooms;
  FakeVoiceTokens tokens;
  ManualBeatScheduler clock;
  AppLifecycle lifecycle;
  // Each muted value the voice controller reports through its callback, in the order reported.
  std::vector<bool> mutes;
  QPointer<FakeMatchSessionController> session;
  QPointer<VoiceChatController> voice;
  QPointer<MatchController> controller;

  Rig() {
    // Raw pointers are taken before the unique_ptrs are moved into the MatchController
    // constructor, after which these locals no longer hold them.
    auto fake = std::make_unique<FakeMatchSessionController>();
    session = fake.get();
    auto voiceController = std::make_unique<VoiceChatController>(
        true, [this](bool muted) { mutes.push_back(muted); },
        VoiceChatController::Services{&rooms, &tokens, &clock, {}});
    voice = voiceController.get();
    // Created with plain new: the ending test shows it deletes itself after end() once deferred
    // deletions are delivered.
    controller = new MatchController(std::move(fake), std::move(voiceController), &lifecycle);
  }
  // Ending and flushing DeferredDelete in the destructor body destroys the controller, session and
  // voice before the members they were given (rooms, tokens, clock, lifecycle), which are
  // destroyed only after this body runs.
  ~Rig() {
    if (controller) controller->end();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Another human, unmuted, at a table with a match id: voice joins.
  void seatUnmutedOther() {
    // The user sits at seat 0, seat 1 is the only other human and is unmuted, and seats 2 and 3
    // are bots: the layout the tests expect to connect voice.
    session->changeTable([](MatchTableState& table) {
      table.matchId = "m-1";
      table.seat = 0;
      table.seats = {seatOf(0, false, true), seatOf(1, false, false), seatOf(2, true, true), seatOf(3, true, true)};
    });
  }
};

TEST(MatchController, EndingTwiceDisposesEachControllerOnceAndLogsOnce) {
  std::vector<QString> lines;
  capturedLines = &lines;
  const QtMessageHandler previous = qInstallMessageHandler(captureLine);
  {
    Rig rig;
    rig.seatUnmutedOther();
    ASSERT_EQ(rig.voice->state(), VoiceConnectionState::connected);
    rig.controller->end();
    rig.controller->end();
    EXPECT_EQ(rig.session->disposals, 1);
    EXPECT_TRUE(rig.voice->isDisposed());
    EXPECT_EQ(rig.rooms.log.disconnects, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(rig.controller.isNull()) << "it goes by itself after ending";
    EXPECT_TRUE(rig.session.isNull());
  }
  qInstallMessageHandler(previous);
  capturedLines = nullptr;
  // Matching by prefix counts an end() line with any match id, so a second logged end() gives 2;
  // the exact-text check then ties the single line to "m-1".
  const auto ends = std::count_if(lines.begin(), lines.end(), [](const QString& line) {
    return line.startsWith(QStringLiteral("MatchController.end() matchId="));
  });
  EXPECT_EQ(ends, 1);
  EXPECT_TRUE(std::find(lines.begin(), lines.end(), QStringLiteral("MatchController.end() matchId=m-1")) != lines.end());
}

TEST(MatchController, PresenceFollowsTheSeats) {
  struct Case {
    const char* name;
    std::optional<std::string> matchId;
    std::vector<LobbySeat> seats;
    VoiceConnectionState expected;
  };
  // Each case starts from a connected rig and changes only the match id and the seats; with no
  // match id, voice stays connected although only the user is seated.
  const std::vector<Case> cases = {
      {"only bots besides the user: voice leaves",
       "m-1",
       {seatOf(0, false, false), seatOf(1, true, false), seatOf(2, true, false), seatOf(3, true, false)},
       VoiceConnectionState::idle},
      {"a change before the match id leaves voice alone",
       std::nullopt,
       {seatOf(0, false, true)},
       VoiceConnectionState::connected},
      {"another human still unmuted: voice stays", "m-1", {seatOf(0, false, true), seatOf(2, false, false)},
       VoiceConnectionState::connected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.seatUnmutedOther();
    ASSERT_EQ(rig.voice->state(), VoiceConnectionState::connected);
    rig.session->changeTable([&](MatchTableState& table) {
      table.matchId = c.matchId;
      table.seats = c.seats;
    });
    EXPECT_EQ(rig.voice->state(), c.expected);
  }
}

TEST(MatchController, PauseLeavesVoiceAndResumeReconnects) {
  Rig rig;
  rig.seatUnmutedOther();
  ASSERT_EQ(rig.voice->state(), VoiceConnectionState::connected);
  // The controller was given this lifecycle in Rig: pausing disconnects voice once, and resuming
  // connects again, so connects reaches 2 counting the first join.
  rig.lifecycle.setPaused(true);
  EXPECT_EQ(rig.voice->state(), VoiceConnectionState::idle);
  EXPECT_EQ(rig.rooms.log.disconnects, 1);
  rig.lifecycle.setPaused(false);
  EXPECT_EQ(rig.voice->state(), VoiceConnectionState::connected);
  EXPECT_EQ(rig.rooms.log.connects, 2);
}

TEST(MatchController, AnExitWaitsForVoiceToLeave) {
  Rig rig;
  rig.seatUnmutedOther();
  bool quit = false;
  VoiceConnectionState atQuit = VoiceConnectionState::connected;
  // The callback records the voice state at the moment of quitting; waitFor runs the event loop
  // because the exit completes only after the callback runs.
  rig.lifecycle.requestExit([&] {
    quit = true;
    atQuit = rig.voice->state();
  });
  ASSERT_TRUE(waitFor([&] { return quit; }));
  EXPECT_EQ(atQuit, VoiceConnectionState::idle);
}

TEST(MatchController, TheRouteObserverTellsASubscribedPageItWasCovered) {
  PageStack stack;
  matchRouteObserver().observe(&stack);
  auto* lobby = new QWidget;
  stack.push(new QWidget);
  stack.push(lobby);
  int covered = 0;
  // Only the covered callback is given; pushing a third page over the lobby triggers it once, and
  // the token removes the subscription from the shared observer before the counter goes out of
  // scope.
  const int token = matchRouteObserver().subscribe(lobby, {[&] { ++covered; }, {}, {}});
  stack.push(new QWidget);
  EXPECT_EQ(covered, 1);
  matchRouteObserver().unsubscribe(token);
}

using MatchControllerServerTest = testing_support::LoopbackSessionTest;

TEST_F(MatchControllerServerTest, AnotherPlayersUnmuteBringsTheTokenCallThenVoiceMute) {
  FakeAccessTokenProvider tokensA;
  tokensA.token = QStringLiteral("token-a");
  FakeAccessTokenProvider tokensB;
  tokensB.token = QStringLiteral("token-b");
  // The voice token source always returns "token-a", so the HTTP token call is made as the owner.
  HttpVoiceTokenSource voiceTokens(HttpVoiceTokenSource::Config{
      server_.httpBase(), [](QString&) { return QStringLiteral("token-a"); }, {}});
  FakeVoiceRooms rooms;
  ManualBeatScheduler clock;
  AppLifecycle lifecycle;
  MatchControllerServices services{sessionConfig(tokensA), {&rooms, &voiceTokens, &clock, {}}, &lifecycle};
  VoiceChatPreference preference;

  std::vector<std::string> seen;
  // Only HTTP requests and voice_mute frames are recorded; the frame's link tells the sockets
  // apart, 2 being the guest's and 1 the owner's in the checks below.
  server_.onHttp = [&](const QString& request) { seen.push_back(request.toStdString()); };
  server_.onFrame = [&](const testing_server::ReceivedFrame& frame) {
    const Json sent = Json::parse(frame.text);
    if (sent["type"] == "voice_mute") seen.push_back("voice_mute link " + std::to_string(frame.link));
  };

  QPointer<MatchController> owner = MatchController::create(preference, services);
  owner->session().start();
  QFuture<Json> created = owner->session().create(GameType::kavro, std::nullopt, std::string("Ann"));
  ASSERT_TRUE(waitFor([&] { return created.isFinished() && owner->session().inviteCode().has_value(); }));

  OnlineMatchSessionController guest(sessionConfig(tokensB));
  QFuture<Json> joined = guest.join(*owner->session().inviteCode(), std::nullopt, std::string("Bob"));
  ASSERT_TRUE(waitFor([&] { return joined.isFinished() && owner->session().seats().size() == 2; }));
  // The guest joined muted, so no other human is unmuted and the owner's voice stays idle.
  EXPECT_EQ(owner->voice().state(), VoiceConnectionState::idle) << "the guest's microphone is off";
  // Clears what create and join produced, so the indices below count only the chain started by the
  // unmute.
  seen.clear();

  guest.sendVoiceMute(false);
  // The expected order: the guest's report reaches the server, the owner's controller then posts
  // for a voice token, and only after that sends its own voice_mute.
  ASSERT_TRUE(waitFor([&] { return seen.size() >= 3; }));
  EXPECT_EQ(seen[0], "voice_mute link 2");  // the guest's own report
  EXPECT_EQ(seen[1], "POST /v1/livekit-token");
  EXPECT_EQ(seen[2], "voice_mute link 1");
  EXPECT_EQ(owner->voice().state(), VoiceConnectionState::connected);
  owner->end();
  // Both callbacks capture the local seen by reference; clearing them stops the server from
  // calling into it after the test returns.
  server_.onHttp = nullptr;
  server_.onFrame = nullptr;
}

}  // namespace
}  // namespace zolv::online_match_controller_test
