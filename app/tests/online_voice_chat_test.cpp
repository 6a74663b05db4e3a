// The voice-chat controller against scripted rooms and tokens on a
// hand-stepped clock, and its token call against a loopback HTTP server.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "event_loop_support.h"
#include "testing/doubles/fake_voice_room.h"
#include "loopback_http.h"
#include "multiplayer/voice_chat_controller.h"
#include "multiplayer/voice_token_client.h"
#include "platform/beat_scheduler.h"
#include "testing/doubles/platform_fakes.h"

namespace zolv::online_voice_chat_test {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// One call of the report function, kept so tests can check its level, text and tags.
struct Report {
  VoiceReportLevel level;
  QString message;
  std::map<QString, QString> tags;
};

// Fakes shared by every controller made from this rig, plus what those controllers report: reports
// collects report-function calls and muteReports collects each value passed to the mute callback,
// in order.
struct VoiceRig {
  FakeVoiceRooms rooms;
  FakeVoiceTokens tokens;
  ManualBeatScheduler clock;
  std::vector<Report> reports;
  std::vector<bool> muteReports;

  // Every controller made here shares the same fake rooms, tokens and clock, which lets two
  // controllers meet in one test.
  std::unique_ptr<VoiceChatController> make(bool enabled = true) {
    return std::make_unique<VoiceChatController>(
        enabled, [this](bool muted) { muteReports.push_back(muted); },
        VoiceChatController::Services{&rooms, &tokens, &clock,
                                      [this](VoiceReportLevel level, const QString& message,
                                             const std::map<QString, QString>& tags) {
                                        reports.push_back({level, message, tags});
                                      }});
  }
};

const QString kMatch = QStringLiteral("m-1");

// Neither presence update leads to a join, so no token is fetched and the state stays idle.
TEST(VoiceChat, AloneAtTheTableJoinsNoRoom) {
  VoiceRig rig;
  auto voice = rig.make();
  voice->updatePresence(false, false, kMatch);
  voice->updatePresence(true, false, kMatch);
  EXPECT_EQ(voice->state(), VoiceConnectionState::idle);
  EXPECT_EQ(rig.tokens.fetches, 0);
  EXPECT_FALSE(voice->othersPresent());
}

// Leaving tells the listeners only what changes: with no room joined (a
// pause or an exit at a table where nobody spoke) nothing that shows voice
// is rebuilt; leaving a joined room, or one still being joined, is told once.
TEST(VoiceChat, LeavingTellsOnlyAChange) {
  // before brings the controller to a state, and told is how many changed signals the leave that
  // follows must emit.
  struct Case {
    const char* name;
    std::function<void(VoiceRig&, VoiceChatController&)> before;
    int told;
  };
  for (const Case& c : {
           Case{"never joined", [](VoiceRig&, VoiceChatController&) {}, 0},
           Case{"alone at the table", [](VoiceRig&, VoiceChatController& v) { v.updatePresence(false, false, kMatch); },
                0},
           Case{"left already", [](VoiceRig&, VoiceChatController& v) {
                  v.updatePresence(true, true, kMatch);
                  // A second leave from the idle state must tell nobody.
                  v.leave();
                }, 0},
           Case{"joined", [](VoiceRig&, VoiceChatController& v) { v.updatePresence(true, true, kMatch); }, 1},
           Case{"joining", [](VoiceRig& rig, VoiceChatController& v) {
                  // Keeps the join pending, so the leave below cancels a join still in progress.
                  rig.rooms.landAtOnce = false;
                  v.updatePresence(true, true, kMatch);
                }, 1},
       }) {
    SCOPED_TRACE(c.name);
    VoiceRig rig;
    auto voice = rig.make();
    c.before(rig, *voice);
    int changes = 0;
    // Connected only after before has run, so only the leave's own signals are counted.
    QObject::connect(voice.get(), &VoiceChatController::changed, [&changes] { ++changes; });
    voice->leave();
    EXPECT_EQ(changes, c.told);
    EXPECT_EQ(voice->state(), VoiceConnectionState::idle);
    EXPECT_TRUE(voice->selfMuted());
  }
}

TEST(VoiceChat, AnUnmutedOtherJoinsAndASilentRoomIsLeftAfterFiveSeconds) {
  VoiceRig rig;
  auto voice = rig.make();
  int changes = 0;
  QObject::connect(voice.get(), &VoiceChatController::changed, [&changes] { ++changes; });
  // The fake tokens and rooms answer at once, so one update takes the controller through
  // connecting to connected. It joins muted, which is the single true in muteReports.
  voice->updatePresence(true, true, kMatch);
  EXPECT_EQ(voice->state(), VoiceConnectionState::connected);
  EXPECT_EQ(rig.tokens.matchIds, std::vector<QString>{kMatch});
  EXPECT_EQ(rig.muteReports, std::vector<bool>{true});
  EXPECT_GE(changes, 3);  // presence, connecting, connected
  // This update starts the countdown: at 4999 ms the room is still joined, and the 1 ms more that
  // makes 5000 ms leaves it with one disconnect.
  voice->updatePresence(false, true, kMatch);
  rig.clock.advance(milliseconds(4999));
  EXPECT_EQ(voice->state(), VoiceConnectionState::connected);
  rig.clock.advance(milliseconds(1));
  EXPECT_EQ(voice->state(), VoiceConnectionState::idle);
  EXPECT_EQ(rig.rooms.log.disconnects, 1);
}

TEST(VoiceChat, TheUsersOwnTapKeepsTheRoom) {
  VoiceRig rig;
  auto voice = rig.make();
  voice->updatePresence(true, true, kMatch);
  voice->updatePresence(false, true, kMatch);
  rig.clock.advance(milliseconds(2000));
  // The user's own tap, 2000 ms into the countdown, unmutes. From then on a later silent update
  // does not start a countdown, even after 60 seconds.
  voice->toggleSelfMute();
  EXPECT_FALSE(voice->selfMuted());
  voice->updatePresence(false, true, kMatch);
  rig.clock.advance(seconds(60));
  EXPECT_EQ(voice->state(), VoiceConnectionState::connected);
  EXPECT_EQ(rig.muteReports, (std::vector<bool>{true, false}));
}

// Credentials fetched at T = 0 are reused at T = 569, so fetches stays at 1. At T = 571 they are
// older than 570 seconds, so a new fetch makes 2.
TEST(VoiceChat, CredentialsAreReusedFor570SecondsAndEverySecondAttemptFetches) {
  VoiceRig rig;
  auto voice = rig.make();
  voice->updatePresence(true, true, kMatch);  // T = 0
  voice->leave();
  rig.clock.advance(seconds(569));
  voice->connectRoom(kMatch);
  EXPECT_EQ(rig.tokens.fetches, 1);
  voice->leave();
  rig.clock.advance(seconds(2));  // T + 571
  voice->connectRoom(kMatch);
  EXPECT_EQ(rig.tokens.fetches, 2);
  voice->leave();
  // The first attempt uses the credentials cached at T = 571 and fails. The second attempt fetches
  // fresh ones, which makes 3, and joins; the url checked below is expected to come from that
  // third fetch.
  rig.rooms.connectResults = {false, true};  // the cached one fails, the second attempt fetches
  voice->connectRoom(kMatch);
  EXPECT_EQ(voice->state(), VoiceConnectionState::connected);
  EXPECT_EQ(rig.tokens.fetches, 3);
  EXPECT_EQ(rig.rooms.log.urls.back(), QStringLiteral("wss://127.0.0.1/room?x=3"));
}

TEST(VoiceChat, ATapWhileConnectingOpensTheMicrophoneOnceJoinedAndATapWhileIdleConnects) {
  VoiceRig rig;
  rig.rooms.landAtOnce = false;
  auto voice = rig.make();
  voice->updatePresence(true, true, kMatch);
  EXPECT_EQ(voice->state(), VoiceConnectionState::connecting);
  // A tap while the join is pending is held: once the room lands the microphone opens once, and
  // the only mute report is false, with no muted report first.
  voice->toggleSelfMute();
  rig.rooms.last->land();
  EXPECT_EQ(voice->state(), VoiceConnectionState::connected);
  EXPECT_FALSE(voice->selfMuted());
  EXPECT_EQ(rig.rooms.log.micCalls, std::vector<bool>{true});
  EXPECT_EQ(rig.muteReports, std::vector<bool>{false});

  voice->leave();
  EXPECT_EQ(rig.muteReports, (std::vector<bool>{false, true}));
  // A tap from idle starts a new join, which again stays pending until land() is called, and ends
  // unmuted.
  voice->toggleSelfMute();
  rig.rooms.last->land();
  EXPECT_FALSE(voice->selfMuted());
}

TEST(VoiceChat, DisablingLeavesAndReportsMutedEnablingConnectsWithEveryoneMuted) {
  VoiceRig rig;
  auto voice = rig.make();
  voice->updatePresence(true, true, kMatch);
  voice->toggleSelfMute();
  // Disabling while joined and unmuted leaves the room and reports muted. Later presence updates
  // join nothing until voice is enabled again, and enabling then joins because presence is already
  // known.
  voice->setEnabled(false);
  EXPECT_EQ(voice->state(), VoiceConnectionState::idle);
  EXPECT_TRUE(voice->selfMuted());
  EXPECT_EQ(rig.muteReports.back(), true);
  voice->updatePresence(true, true, kMatch);
  EXPECT_EQ(voice->state(), VoiceConnectionState::idle) << "disabled: presence joins nothing";
  voice->updatePresence(false, true, kMatch);
  voice->setEnabled(true);
  EXPECT_EQ(voice->state(), VoiceConnectionState::connected);
}

TEST(VoiceChat, LocalMutesSurviveARejoinAndApplyToNewcomers) {
  VoiceRig rig;
  rig.rooms.participants = {QStringLiteral("ana"), QStringLiteral("bo")};
  auto voice = rig.make();
  voice->updatePresence(true, true, kMatch);
  // A local mute stops the subscription to that participant only.
  voice->toggleParticipantMute(QStringLiteral("ana"));
  EXPECT_FALSE(rig.rooms.log.subscribed.at(QStringLiteral("ana")));
  EXPECT_TRUE(rig.rooms.log.subscribed.at(QStringLiteral("bo")));
  // A mute can be set for someone not in the room yet. It is kept and applied when they join.
  voice->toggleParticipantMute(QStringLiteral("cy"));
  voice->leave();
  // Clearing the log shows that the rejoin below sets each subscription again, rather than the old
  // entries being read.
  rig.rooms.log.subscribed.clear();
  voice->connectRoom(kMatch);
  EXPECT_TRUE(voice->isLocallyMuted(QStringLiteral("ana")));
  EXPECT_FALSE(rig.rooms.log.subscribed.at(QStringLiteral("ana")));
  rig.rooms.last->join(QStringLiteral("cy"));
  EXPECT_FALSE(rig.rooms.log.subscribed.at(QStringLiteral("cy")));
  rig.rooms.last->speakers({QStringLiteral("bo"), QStringLiteral("me")});
  EXPECT_TRUE(voice->isSpeaking(QStringLiteral("bo")));
  EXPECT_TRUE(voice->isSelfSpeaking());
}

// Both controllers come from one rig and so share the same fake rooms. When the second goes live,
// the first leaves, and a single fatal report names both match ids.
TEST(VoiceChat, TwoLiveControllersReportFatallyAndTheFirstLeaves) {
  VoiceRig rig;
  auto first = rig.make();
  auto second = rig.make();
  first->updatePresence(true, true, QStringLiteral("old"));
  second->updatePresence(true, true, QStringLiteral("new"));
  EXPECT_EQ(first->state(), VoiceConnectionState::idle);
  EXPECT_EQ(second->state(), VoiceConnectionState::connected);
  ASSERT_EQ(rig.reports.size(), 1u);
  EXPECT_EQ(rig.reports[0].level, VoiceReportLevel::fatal);
  EXPECT_EQ(rig.reports[0].message,
            QString::fromUtf8("Two VoiceChatController instances went live at once (stale matchId=old, new "
                              "matchId=new) — each MatchController owning a fresh instance should have prevented "
                              "this."));
}

TEST(VoiceChat, ThreeFailedJoinsEndInErrorWithOneReport) {
  VoiceRig rig;
  // Three attempts in all: the first fails at the token fetch, and the next two fetch and then
  // fail at the room's connect. That gives 3 fetches, 2 rooms created and 2 released, and one
  // error report tagged with the attempt count.
  rig.tokens.failures = {QStringLiteral("livekit-token failed (500)")};
  rig.rooms.connectResults = {false, false};
  auto voice = rig.make();
  voice->updatePresence(true, true, kMatch);
  EXPECT_EQ(voice->state(), VoiceConnectionState::error);
  EXPECT_EQ(rig.tokens.fetches, 3);
  EXPECT_EQ(rig.rooms.log.created, 2);
  EXPECT_EQ(rig.rooms.log.disconnects, 2) << "each failed room is released";
  ASSERT_EQ(rig.reports.size(), 1u);
  EXPECT_EQ(rig.reports[0].level, VoiceReportLevel::error);
  EXPECT_EQ(rig.reports[0].tags.at(QStringLiteral("voice_join_attempts")), QStringLiteral("3"));
  // With the scripted failures used up, a new presence update joins again from the error state.
  voice->updatePresence(true, true, kMatch);
  EXPECT_EQ(voice->state(), VoiceConnectionState::connected) << "presence connects again from error";
}

// Without a report function of its own the controller reports to the app's
// crash reports.
TEST(VoiceChat, WithoutAReportFunctionFailedJoinsGoToTheAppsCrashReports) {
  // Installs a recorder as the app's crash reports for this test's scope. The controller below
  // passes an empty report function, so its report must land there.
  RecordingCrashReports recorded;
  ScopedCrashReports installed(&recorded);
  VoiceRig rig;
  rig.tokens.failures = {QStringLiteral("livekit-token failed (500)")};
  rig.rooms.connectResults = {false, false};
  VoiceChatController voice(true, {}, VoiceChatController::Services{&rig.rooms, &rig.tokens, &rig.clock, {}});
  voice.updatePresence(true, true, kMatch);
  ASSERT_EQ(recorded.reports.size(), 1u);
  EXPECT_EQ(recorded.reports[0].level, CrashReportLevel::error);
  EXPECT_EQ(recorded.reports[0].tags.at(QStringLiteral("voice_join_attempts")), QStringLiteral("3"));
}

TEST(VoiceChat, ARefusedMicrophoneSetsMicDeniedAndStaysMuted) {
  VoiceRig rig;
  // The first unmute is refused: the controller stays muted, sets micDenied and reports once. The
  // second is granted and clears micDenied.
  rig.rooms.micResults = {false, true};
  auto voice = rig.make();
  voice->updatePresence(true, true, kMatch);
  voice->toggleSelfMute();
  EXPECT_TRUE(voice->micDenied());
  EXPECT_TRUE(voice->selfMuted());
  EXPECT_EQ(rig.reports.size(), 1u);
  voice->toggleSelfMute();
  EXPECT_FALSE(voice->micDenied());
  EXPECT_FALSE(voice->selfMuted());
}

TEST(VoiceChat, DisposingDuringAJoinNotifiesNothingAndReleasesTheRoom) {
  VoiceRig rig;
  rig.rooms.landAtOnce = false;
  auto voice = rig.make();
  voice->updatePresence(true, true, kMatch);
  // The tap comes while the join is still pending, so nothing has been reported to the mute
  // callback yet.
  voice->toggleSelfMute();
  int changes = 0;
  QObject::connect(voice.get(), &VoiceChatController::changed, [&changes] { ++changes; });
  // Disposing releases the pending room, which is destroyed and disconnected once. After that,
  // presence, taps and 10 seconds of clock emit no signal and no mute report.
  voice->dispose();
  EXPECT_TRUE(voice->isDisposed());
  EXPECT_EQ(rig.rooms.log.destroyed, 1);
  EXPECT_EQ(rig.rooms.log.disconnects, 1);
  voice->updatePresence(true, true, kMatch);
  voice->toggleSelfMute();
  rig.clock.advance(seconds(10));
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(rig.muteReports.empty());
  voice.reset();
}

TEST(VoiceChat, WithoutAVoiceClientConnectingFailsOnceWithoutATokenCall) {
  VoiceRig rig;
  UnavailableVoiceRooms none;
  // Rooms that cannot exist fail the join before any token is asked for, leaving the error state
  // and voiceAvailable false.
  VoiceChatController voice(true, [](bool) {}, {&none, &rig.tokens, &rig.clock, {}});
  voice.updatePresence(true, true, kMatch);
  EXPECT_EQ(voice.state(), VoiceConnectionState::error);
  EXPECT_FALSE(voice.voiceAvailable());
  EXPECT_EQ(rig.tokens.fetches, 0);
}

// A one-shot HTTP server on 127.0.0.1 that records the request and answers
// with a fixed status and body.
struct TokenResult {
  // Set by the callback, so spinUntil knows the fetch has answered.
  bool done = false;
  std::optional<VoiceCredentials> credentials;
  QString error;
};

// The access-token function hands back bearer and, when it is empty, sets the "Not signed in"
// error. The predicate says whether an address may carry the bearer. This function runs the event
// loop until the callback fires and then returns what it got.
TokenResult fetchFrom(const QString& base, const QString& bearer, bool mayCarry = true) {
  HttpVoiceTokenSource source({base,
                               [bearer](QString& error) {
                                 if (bearer.isEmpty()) error = QStringLiteral("Not signed in");
                                 return bearer;
                               },
                               [mayCarry](const QString&) { return mayCarry; }});
  TokenResult result;
  source.fetch(kMatch, [&result](std::optional<VoiceCredentials> credentials, const QString& error) {
    result = {true, std::move(credentials), error};
  });
  spinUntil([&result] { return result.done; });
  return result;
}

TEST(VoiceTokenCall, PostsTheMatchWithTheBearerAndReadsUrlAndToken) {
  // The loopback server answers every request with this status and body, and records each
  // request's head and body.
  LoopbackHttp server("200 OK", R"({"url":"wss://127.0.0.1/r","token":"abc"})");
  const TokenResult result = fetchFrom(server.base(), QStringLiteral("access-1"));
  ASSERT_TRUE(result.credentials) << result.error.toStdString();
  EXPECT_EQ(result.credentials->token, "abc");
  EXPECT_EQ(result.credentials->url, "wss://127.0.0.1/r");
  ASSERT_EQ(server.requests.size(), 1u);
  EXPECT_TRUE(server.requests[0].head.startsWith("POST /v1/livekit-token HTTP/1.1"));
  EXPECT_TRUE(server.requests[0].head.contains("Bearer access-1"));
  // The request body names only the match.
  EXPECT_EQ(server.requests[0].body, R"({"matchId":"m-1"})");
}

TEST(VoiceTokenCall, FailuresCarryTheirMessage) {
  struct Case {
    QByteArray status;
    QByteArray body;
    const char* error;
  };
  // A non-2xx status puts its code in the message. A missing token, a non-string url or a body
  // that is not JSON all give the same bad-response message.
  for (const Case& c : std::vector<Case>{{"503 Unavailable", "{}", "livekit-token failed (503)"},
                                         {"200 OK", R"({"url":"wss://x"})", "livekit-token failed (bad response)"},
                                         {"200 OK", R"({"url":1,"token":"t"})", "livekit-token failed (bad response)"},
                                         {"200 OK", "not json", "livekit-token failed (bad response)"}}) {
    LoopbackHttp server(c.status, c.body);
    const TokenResult result = fetchFrom(server.base(), QStringLiteral("access-1"));
    EXPECT_FALSE(result.credentials);
    EXPECT_EQ(result.error, QString::fromLatin1(c.error)) << c.body.toStdString();
  }
  LoopbackHttp server("200 OK", "{}");
  EXPECT_EQ(fetchFrom(server.base(), QString()).error, QStringLiteral("Not signed in"));
  // With the predicate refusing the address, the fetch fails before any request is made, so the
  // server records none of the requests from this block.
  const TokenResult refused = fetchFrom(server.base(), QStringLiteral("access-1"), false);
  EXPECT_FALSE(refused.credentials);
  EXPECT_TRUE(server.requests.empty()) << "the bearer never went to an address that may not carry it";

  // By default the link rule decides: plain http only to the loopback host.
  HttpVoiceTokenSource plain({QStringLiteral("http://192.0.2.1:9"), [](QString&) { return QStringLiteral("a"); }, {}});
  QString error;
  // Without a predicate, the link rule refuses plain http to a host that is not loopback. The
  // failure comes with no request sent, within one pass of the event loop.
  plain.fetch(kMatch, [&error](std::optional<VoiceCredentials>, const QString& e) { error = e; });
  QCoreApplication::processEvents();
  EXPECT_EQ(error, QStringLiteral("livekit-token failed (insecure address)"));
}

// The token call takes the account's token, or says why there is none.
TEST(VoiceTokenCall, TheAccountsTokenOrWhyThereIsNone) {
  // ready and token set the fake account. error is the message expected, and an empty one means
  // the fetch should succeed.
  struct Case {
    bool ready;
    QString token;
    const char* error;
  };
  for (const Case& c : std::vector<Case>{{false, "access-1", "Supabase is not configured"},
                                         {true, "", "Not signed in"},
                                         {true, "access-1", ""}}) {
    SCOPED_TRACE(c.error);
    LoopbackHttp server("200 OK", R"({"url":"wss://127.0.0.1/r","token":"abc"})");
    FakeAccessTokenProvider account;
    account.ready = c.ready;
    account.token = c.token;
    // accessTokenOf turns the account into the access-token function: a not-ready account and an
    // empty token each give their own error.
    HttpVoiceTokenSource source({server.base(), HttpVoiceTokenSource::accessTokenOf(account), {}});
    TokenResult result;
    source.fetch(kMatch, [&result](std::optional<VoiceCredentials> credentials, const QString& error) {
      result = {true, std::move(credentials), error};
    });
    spinUntil([&result] { return result.done; });
    EXPECT_EQ(result.error, QString::fromLatin1(c.error));
    // Credentials come back, and exactly one request reaches the server, only in the case that
    // expects no error.
    EXPECT_EQ(result.credentials.has_value(), QString::fromLatin1(c.error).isEmpty());
    EXPECT_EQ(server.requests.size(), QString::fromLatin1(c.error).isEmpty() ? 1u : 0u);
  }
}

}  // namespace
}  // namespace zolv::online_voice_chat_test
