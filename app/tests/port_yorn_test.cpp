/*
 * Tests YornSessionPlayerPort in the same way as the Kavro port, over a recording offline session
 * and an OnlineYornSession on a fake controller. One shared dispatch table has the five Yorn
 * actions reach the session or the controller, and drops the two Kavro-only actions. Further tests
 * cover ready, seat-kick reactions and stickers online. They also check that offline reactions,
 * emotes and idle are no-ops, while attach uses the session's own handler.
 */
#include "yorn/yorn_session_player_port.h"

#include "testing/doubles/fake_match_session_controller.h"
#include "session/online_sessions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zolv::port_yorn_test {
namespace {

using testing_support::FakeMatchSessionController;

// Stands for an offline match: records every call it gets.
class RecordingYornSession final : public YornGameSession {
 public:
  // Two players, one of them a bot, so the players() pass-through is compared on more than one
  // entry.
  std::vector<PlayerInfo> players() const override {
    return {PlayerInfo{0, "Me", false, std::nullopt}, PlayerInfo{1, "Bot", true, std::nullopt}};
  }
  int mySeat() const override { return 0; }
  // Calls the handler once with an empty snapshot before returning; the returned Detach does
  // nothing.
  Detach setStreamHandler(StreamHandler handler) override {
    calls.push_back("setStreamHandler");
    handler(StreamSnapshot{});
    return [] {};
  }
  Detach setReactionHandler(ReactionHandlers) override {
    calls.push_back("setReactionHandler");
    return [] {};
  }
  // Records each action as readable text, such as "playCard C10" or "passBid", and reports success
  // by returning nullopt.
  std::optional<std::string> act(const YornAction& action) override {
    calls.push_back(std::visit(
        Overloaded{
            [](const PlayCardAction& a) { return "playCard " + suitToJson(a.card.suit) + std::to_string(a.card.rank); },
            [](const CutDeckAction& a) { return "cutDeck " + std::to_string(a.cutIndex); },
            [](const PlaceBidAction& a) { return "placeBid " + std::to_string(a.amount); },
            [](const PassBidAction&) { return std::string("passBid"); },
            [](const DeclareKavroAction& a) { return "declareKavro " + suitToJson(a.suit); },
        },
        action));
    return std::nullopt;
  }

  std::vector<std::string> calls;
};

// An empty offline or online string means the port drops the action on that path.
struct DispatchCase {
  std::string name;
  PlayerAction action;
  std::string offline;
  std::string online;
};

std::vector<DispatchCase> dispatchCases() {
  return {
      {"kavro", YornAction{DeclareKavroAction{Suit::d}}, "declareKavro D", "declare_kavro"},
      {"pass", YornAction{PassBidAction{}}, "passBid", "pass_bid"},
      {"bid", YornAction{PlaceBidAction{8}}, "placeBid 8", "place_bid"},
      {"cut", YornAction{CutDeckAction{24}}, "cutDeck 24", "cut_deck"},
      {"play", YornAction{PlayCardAction{Card{Suit::c, 10}}}, "playCard C10", "play_card"},
      {"trump", KavroAction{DeclareTrumpAction{Suit::h}}, "", ""},
      {"defer", KavroAction{DeferTrumpAction{11}}, "", ""},
  };
}

// The ready(3) call after send must add no record, so only the act record, if any, appears.
TEST(YornPort, OfflineDispatchTable) {
  for (const DispatchCase& c : dispatchCases()) {
    RecordingYornSession session;
    YornSessionPlayerPort port(session);
    port.send(c.action);
    port.ready(3);
    const std::vector<std::string> expected = c.offline.empty() ? std::vector<std::string>{}
                                                                : std::vector<std::string>{c.offline};
    EXPECT_EQ(session.calls, expected) << c.name;
  }
}

TEST(YornPort, OnlineDispatchTable) {
  for (const DispatchCase& c : dispatchCases()) {
    FakeMatchSessionController controller;
    // The session is built for seat 4, which mySeat() must report back.
    OnlineYornSession session(controller, std::nullopt, "m", 4);
    YornSessionPlayerPort port(session);
    EXPECT_EQ(port.mySeat(), 4);
    port.send(c.action);
    if (c.online.empty()) {
      EXPECT_TRUE(controller.sent.empty()) << c.name;
    } else {
      ASSERT_EQ(controller.sent.size(), 1u) << c.name;
      EXPECT_EQ(controller.sent[0]["type"], c.online) << c.name;
    }
  }
}

TEST(YornPort, OnlineReadyAndReactions) {
  FakeMatchSessionController controller;
  OnlineYornSession session(controller, std::nullopt, "m", 0);
  YornSessionPlayerPort port(session);
  port.ready(12);
  EXPECT_EQ(controller.readies, (std::vector<std::int64_t>{12}));
  std::vector<std::string> kicked;
  // Only the second slot of ReactionHandlers, the seat-kick handler, is filled. It records the
  // seat and reason together, so a kick of seat 5 for "idle" gives "5idle".
  PlayerPort::Detach detach = port.attachReactions(
      ReactionHandlers{{}, [&](int seat, const std::string& reason) { kicked.push_back(std::to_string(seat) + reason); },
                       {}});
  controller.serverSeatKicked(5, "idle");
  EXPECT_EQ(kicked, (std::vector<std::string>{"5idle"}));
  detach();
  // After detach, a second kick from the controller must not reach the handler, so one entry
  // remains.
  controller.serverSeatKicked(5, "idle");
  EXPECT_EQ(kicked.size(), 1u);
  port.sendSticker("cat");
  EXPECT_EQ(controller.stickersSent, (std::vector<std::string>{"cat"}));
}

// Offline, reactions, emotes and idle must record nothing, and attach must deliver the session's
// immediate snapshot exactly once.
TEST(YornPort, OfflineReactionsAreANoOpAndAttachIsTheSessionsOwn) {
  RecordingYornSession session;
  YornSessionPlayerPort port(session);
  PlayerPort::Detach detach = port.attachReactions(ReactionHandlers{});
  detach();
  port.sendEmote("wave");
  port.onPresentationIdle();
  EXPECT_TRUE(session.calls.empty());
  int seen = 0;
  port.attach([&](const StreamMessage&) { ++seen; });
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(port.players(), session.players());
}

}  // namespace
}  // namespace zolv::port_yorn_test
