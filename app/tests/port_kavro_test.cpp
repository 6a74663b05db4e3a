/*
 * Tests KavroSessionPlayerPort over three kinds of session: a recording offline session, an
 * OnlineKavroSession over a fake controller, and the tutorial session. One dispatch table is
 * shared by the offline and online tests. Each Kavro action must reach the session as the matching
 * act call offline, and as one controller message of the expected type online. Yorn actions are
 * dropped on both paths. Further tests route ready, attach, reactions, emotes and stickers to the
 * controller online and to nothing offline. The tutorial fixture walks the lesson with step() and
 * checks the directives and limits the port reports at each beat.
 */
#include "kavro/kavro_session_player_port.h"

#include "testing/doubles/fake_match_session_controller.h"
#include "session/online_sessions.h"
#include "tutorial/tutorial_kavro_session.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zolv::port_kavro_test {
namespace {

using testing_support::FakeMatchSessionController;

// Stands for an offline match: records every call it gets.
class RecordingKavroSession final : public KavroGameSession {
 public:
  // One human player at seat 0; the port's players() must return this same list.
  std::vector<PlayerInfo> players() const override { return {PlayerInfo{0, "Me", false, std::nullopt}}; }
  int mySeat() const override { return 0; }
  // Calls the handler with an empty snapshot before returning, so an attach delivers one message
  // at once. The returned Detach records "detach", which lets a test see that the port hands back
  // the session's own detach.
  Detach setStreamHandler(StreamHandler handler) override {
    calls.push_back("setStreamHandler");
    handler(StreamSnapshot{});
    return [this] { calls.push_back("detach"); };
  }
  Detach setReactionHandler(ReactionHandlers) override {
    calls.push_back("setReactionHandler");
    return [] {};
  }
  // Records each action as readable text, such as "playCard S14" (the suit from suitToJson
  // followed by the rank), and reports success by returning nullopt.
  std::optional<std::string> act(const KavroAction& action) override {
    calls.push_back(std::visit(Overloaded{
                                   [](const PlayCardAction& a) { return "playCard " + cardText(a.card); },
                                   [](const CutDeckAction& a) { return "cutDeck " + std::to_string(a.cutIndex); },
                                   [](const DeclareTrumpAction& a) { return "declareTrump " + suitToJson(a.suit); },
                                   [](const DeferTrumpAction& a) { return "deferTrump " + std::to_string(a.position); },
                               },
                               action));
    return std::nullopt;
  }
  static std::string cardText(const Card& card) { return suitToJson(card.suit) + std::to_string(card.rank); }

  std::vector<std::string> calls;
};

struct DispatchCase {
  std::string name;
  PlayerAction action;
  std::string offline;  // empty: dropped
  std::string online;   // the "type" sent to the controller; empty: dropped
};

// Each of the four Kavro actions has both an offline record and an online message type. The three
// Yorn actions have empty strings for both, meaning the port must drop them.
std::vector<DispatchCase> dispatchCases() {
  return {
      {"play", KavroAction{PlayCardAction{Card{Suit::s, 14}}}, "playCard S14", "play_card"},
      {"cut", KavroAction{CutDeckAction{26}}, "cutDeck 26", "cut_deck"},
      {"trump", KavroAction{DeclareTrumpAction{Suit::h}}, "declareTrump H", "declare_trump"},
      {"defer", KavroAction{DeferTrumpAction{13}}, "deferTrump 13", "defer_trump"},
      {"bid", YornAction{PlaceBidAction{7}}, "", ""},
      {"pass", YornAction{PassBidAction{}}, "", ""},
      {"kavro", YornAction{DeclareKavroAction{Suit::c}}, "", ""},
  };
}

// Each case uses a fresh session. The ready(4) call after send must add no record, so the calls
// are exactly the one act record, or nothing for a dropped action.
TEST(KavroPort, OfflineDispatchTable) {
  for (const DispatchCase& c : dispatchCases()) {
    RecordingKavroSession session;
    KavroSessionPlayerPort port(session);
    port.send(c.action);
    port.ready(4);
    const std::vector<std::string> expected = c.offline.empty() ? std::vector<std::string>{}
                                                                : std::vector<std::string>{c.offline};
    EXPECT_EQ(session.calls, expected) << c.name;
  }
}

// The session is built for seat 2, so mySeat() shows the port reads the seat from the session. A
// kept action must produce exactly one message whose "type" matches, and a dropped one sends
// nothing.
TEST(KavroPort, OnlineDispatchTable) {
  for (const DispatchCase& c : dispatchCases()) {
    FakeMatchSessionController controller;
    OnlineKavroSession session(controller, std::nullopt, "m", 2);
    KavroSessionPlayerPort port(session);
    EXPECT_EQ(port.mySeat(), 2);
    port.send(c.action);
    if (c.online.empty()) {
      EXPECT_TRUE(controller.sent.empty()) << c.name;
    } else {
      ASSERT_EQ(controller.sent.size(), 1u) << c.name;
      EXPECT_EQ(controller.sent[0]["type"], c.online) << c.name;
    }
  }
}

TEST(KavroPort, OnlineReadyAttachAndReactions) {
  FakeMatchSessionController controller;
  OnlineKavroSession session(controller, std::nullopt, "m", 1);
  KavroSessionPlayerPort port(session);
  // Online, ready(9) reaches the controller as a single readies entry of 9.
  port.ready(9);
  EXPECT_EQ(controller.readies, (std::vector<std::int64_t>{9}));

  MatchViewPayload payload;
  payload.stateVersion = 3;
  // The snapshot arrives before any handler is attached, so the session must hold it and deliver
  // it during attach.
  controller.serverSnapshot(payload);
  std::vector<StreamMessage> seen;
  PlayerPort::Detach detach = port.attach([&](const StreamMessage& m) { seen.push_back(m); });
  ASSERT_EQ(seen.size(), 1u);  // the buffered snapshot, before attach returns
  EXPECT_TRUE(controller.hasStreamHandler());

  std::vector<std::string> emotes;
  PlayerPort::Detach detachReactions =
      port.attachReactions(ReactionHandlers{[&](int seat, const std::string& code) {
                                              emotes.push_back(std::to_string(seat) + code);
                                            },
                                            {}, {}});
  // The emote handler receives seat 3 and the code "wave", recorded together as "3wave".
  controller.serverEmote(3, "wave");
  EXPECT_EQ(emotes, (std::vector<std::string>{"3wave"}));
  // Detaching reactions removes only the emote handler; the stream handler stays attached.
  detachReactions();
  EXPECT_FALSE(controller.hasEmoteHandler());
  EXPECT_TRUE(controller.hasStreamHandler());

  port.sendEmote("laugh");
  port.sendSticker("cat");
  EXPECT_EQ(controller.emotesSent, (std::vector<std::string>{"laugh"}));
  EXPECT_EQ(controller.stickersSent, (std::vector<std::string>{"cat"}));
  detach();
  // After the stream detach, a new snapshot reaches no handler, so seen stays at 1.
  controller.serverSnapshot(payload);
  EXPECT_EQ(seen.size(), 1u);
}

// Offline, attaching and detaching reactions, sending an emote or sticker and idling must record
// nothing in the session, not even setReactionHandler. players() passes through, and the three
// tutorial queries are empty.
TEST(KavroPort, OfflineReactionsAreANoOp) {
  RecordingKavroSession session;
  KavroSessionPlayerPort port(session);
  PlayerPort::Detach detach = port.attachReactions(ReactionHandlers{});
  detach();
  port.sendEmote("wave");
  port.sendSticker("cat");
  port.onPresentationIdle();
  EXPECT_TRUE(session.calls.empty());
  EXPECT_EQ(port.players(), session.players());
  EXPECT_EQ(port.tutorialDirective(), std::nullopt);
  EXPECT_EQ(port.constrainedLegalCards(), std::nullopt);
  EXPECT_EQ(port.allowedTrumpSuits(), std::nullopt);
}

// The port's attach calls the session's setStreamHandler and returns its Detach, so one message
// arrives at once and calling detach records "detach" right after.
TEST(KavroPort, OfflineAttachIsTheSessionsOwn) {
  RecordingKavroSession session;
  KavroSessionPlayerPort port(session);
  int seen = 0;
  PlayerPort::Detach detach = port.attach([&](const StreamMessage&) { ++seen; });
  EXPECT_EQ(seen, 1);
  detach();
  EXPECT_EQ(session.calls, (std::vector<std::string>{"setStreamHandler", "detach"}));
}

class TutorialPortTest : public testing::Test {
 protected:
  void SetUp() override {
    // Attaching in SetUp gives every test the snapshot already in messages_, and keeps detach_
    // alive for the whole fixture.
    detach_ = port_.attach([this](const StreamMessage& m) { messages_.push_back(m); });
  }
  // One move of the lesson through the port, as the table would make it.
  void step() {
    using B = TutorialBeat;
    // Sends the one move the lesson waits for at each await beat. awaitPresentation is released
    // through onPresentationIdle, and every other beat is moved on with continueCoach.
    switch (session_.beat()) {
      case B::awaitTrump: port_.send(KavroAction{DeclareTrumpAction{Suit::h}}); break;
      case B::awaitPlay1: port_.send(KavroAction{PlayCardAction{Card{Suit::s, 14}}}); break;
      case B::awaitPlay2: port_.send(KavroAction{PlayCardAction{Card{Suit::s, 13}}}); break;
      case B::awaitPlay3: port_.send(KavroAction{PlayCardAction{Card{Suit::h, 9}}}); break;
      case B::awaitFinalCut: port_.send(KavroAction{CutDeckAction{26}}); break;
      case B::awaitPresentation: port_.onPresentationIdle(); break;
      default: session_.continueCoach(); break;
    }
  }

  // session_ is declared before port_, so the language builds it first and port_ can be
  // constructed from it.
  TutorialKavroSession session_;
  KavroSessionPlayerPort port_{session_};
  std::vector<StreamMessage> messages_;
  PlayerPort::Detach detach_;
};

TEST_F(TutorialPortTest, AttachDeliversASnapshotAtOnce) {
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<StreamSnapshot>(messages_[0]));
  EXPECT_EQ(port_.mySeat(), 0);
}

TEST_F(TutorialPortTest, FixedRoster) {
  const std::vector<PlayerInfo> players = port_.players();
  ASSERT_EQ(players.size(), 4u);
  const std::vector<std::string> names = {"You", "West", "Partner", "East"};
  for (int seat = 0; seat < 4; ++seat) {
    EXPECT_EQ(players[seat].seat, seat);
    EXPECT_EQ(players[seat].name, names[seat]);
    EXPECT_EQ(players[seat].isBot, seat != 0);
  }
}

TEST_F(TutorialPortTest, DeferralAndOtherGameActionsAreDropped) {
  // Two continueCoach calls bring the lesson to awaitTrump. From there, a deferral, every Yorn
  // action and ready must neither move the beat nor add a stream message.
  session_.continueCoach();
  session_.continueCoach();
  ASSERT_EQ(session_.beat(), TutorialBeat::awaitTrump);
  const std::size_t before = messages_.size();
  port_.send(KavroAction{DeferTrumpAction{11}});
  port_.send(YornAction{PlaceBidAction{7}});
  port_.send(YornAction{PassBidAction{}});
  port_.send(YornAction{DeclareKavroAction{Suit::h}});
  port_.ready(1);
  EXPECT_EQ(session_.beat(), TutorialBeat::awaitTrump);
  EXPECT_EQ(messages_.size(), before);
  PlayerPort::Detach detach = port_.attachReactions(ReactionHandlers{});
  detach();
}

TEST_F(TutorialPortTest, DirectivesAndLimitsPerLessonStep) {
  using B = TutorialBeat;
  const std::map<B, std::string> directives = {
      {B::awaitTrump, "Tap ♥ — your trump"},          {B::awaitPlay1, "Tap the Ace of spades"},
      {B::awaitPlay2, "Tap the King of spades"},      {B::awaitPlay3, "Tap the 9 of hearts"},
      {B::awaitFinalCut, "Slide to cut about halfway"},
  };
  const std::map<B, Card> onlyCard = {
      {B::awaitPlay1, Card{Suit::s, 14}}, {B::awaitPlay2, Card{Suit::s, 13}}, {B::awaitPlay3, Card{Suit::h, 9}}};
  std::vector<B> visited;
  // The walk stops after 60 moves so a stuck beat cannot loop forever. At each beat the directive
  // must match the table, with none for beats missing from it.
  for (int guard = 0; guard < 60 && session_.beat() != B::coachDone; ++guard) {
    const B beat = session_.beat();
    visited.push_back(beat);
    const auto directive = directives.find(beat);
    EXPECT_EQ(port_.tutorialDirective(),
              directive == directives.end() ? std::nullopt : std::optional<std::string>(directive->second))
        << toString(beat);
    const auto card = onlyCard.find(beat);
    // Legal cards narrow to the single lesson card only on a play beat with an open turn.
    // Otherwise there is no limit.
    if (card != onlyCard.end() && session_.openTurnId()) {
      EXPECT_EQ(port_.constrainedLegalCards(), std::vector<Card>{card->second}) << toString(beat);
    } else {
      EXPECT_EQ(port_.constrainedLegalCards(), std::nullopt) << toString(beat);
    }
    // Trump suits narrow to hearts only at awaitTrump with an open turn.
    if (beat == B::awaitTrump && session_.openTurnId()) {
      EXPECT_EQ(port_.allowedTrumpSuits(), std::vector<Suit>{Suit::h});
    } else {
      EXPECT_EQ(port_.allowedTrumpSuits(), std::nullopt) << toString(beat);
    }
    step();
  }
  EXPECT_EQ(session_.beat(), B::coachDone);
  // Every await beat must appear among the visited beats, so the walk did not skip any move of the
  // lesson.
  for (B beat : {B::awaitTrump, B::awaitPlay1, B::awaitPlay2, B::awaitPlay3, B::awaitFinalCut,
                 B::awaitPresentation}) {
    EXPECT_NE(std::find(visited.begin(), visited.end(), beat), visited.end()) << toString(beat);
  }
}

TEST_F(TutorialPortTest, IdleWithoutHeldStepOrAfterDisposeChangesNothing) {
  // At the start no step is held, so idling leaves the beat unchanged. After dispose, even a held
  // awaitPresentation step is not released.
  const TutorialBeat start = session_.beat();
  port_.onPresentationIdle();
  EXPECT_EQ(session_.beat(), start);

  session_.continueCoach();
  session_.continueCoach();
  port_.send(KavroAction{DeclareTrumpAction{Suit::h}});
  ASSERT_EQ(session_.beat(), TutorialBeat::awaitPresentation);
  session_.dispose();
  port_.onPresentationIdle();
  EXPECT_EQ(session_.beat(), TutorialBeat::awaitPresentation);
}

TEST_F(TutorialPortTest, IdleMovesTheHeldStepIn) {
  session_.continueCoach();
  session_.continueCoach();
  // Declaring hearts at awaitTrump holds the lesson at awaitPresentation, and idling then releases
  // it into coachLead.
  port_.send(KavroAction{DeclareTrumpAction{Suit::h}});
  ASSERT_EQ(session_.beat(), TutorialBeat::awaitPresentation);
  port_.onPresentationIdle();
  EXPECT_EQ(session_.beat(), TutorialBeat::coachLead);
}

}  // namespace
}  // namespace zolv::port_kavro_test
