// Match-stream messages: payload and turn readers, lobby seats, game types,
// the rejection stream and the mapping of game-server messages.

#include "multiplayer/protocol/payload.h"
#include "multiplayer/protocol/wire.h"

#include <gtest/gtest.h>

#include <ostream>

#include <vector>

namespace zolv::protocol_messages_test {
namespace {

// Takes std::string here, so tests can build JSON text by concatenation.
Json parse(const std::string& text) { return Json::parse(text); }

// A payload holding only a view gets the defaults: in progress, no winner, an empty log,
// stateVersion 0 and no turn. The view itself is kept unchanged.
TEST(ProtocolPayload, OnlyViewGivesDefaults) {
  const MatchViewPayload payload = MatchViewPayload::fromJson(parse(R"({"view":{"seat":1}})"));
  EXPECT_EQ(payload.view, parse(R"({"seat":1})"));
  EXPECT_EQ(payload.status, MatchStatus::inProgress);
  EXPECT_FALSE(payload.winner);
  EXPECT_TRUE(payload.log.empty());
  EXPECT_EQ(payload.stateVersion, 0);
  EXPECT_FALSE(payload.turn);
}

struct StatusCase {
  const char* json;
  MatchStatus expected;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.json; }

class ProtocolPayloadStatus : public testing::TestWithParam<StatusCase> {};

// Only the exact string "complete" ends the match. Any other string, null or a missing status
// reads as in progress. A numeric status throws (see ProtocolPayloadBad).
TEST_P(ProtocolPayloadStatus, OnlyCompleteEndsTheMatch) {
  EXPECT_EQ(MatchViewPayload::fromJson(parse(GetParam().json)).status, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProtocolPayloadStatus,
                         testing::Values(StatusCase{R"({"view":{},"status":"complete"})", MatchStatus::complete},
                                         StatusCase{R"({"view":{},"status":"in_progress"})", MatchStatus::inProgress},
                                         StatusCase{R"({"view":{},"status":"paused"})", MatchStatus::inProgress},
                                         StatusCase{R"({"view":{},"status":null})", MatchStatus::inProgress},
                                         StatusCase{R"({"view":{}})", MatchStatus::inProgress}));

class ProtocolPayloadBad : public testing::TestWithParam<const char*> {};

// Wrong kinds throw TypeError instead of falling back to defaults, unlike a missing or null
// status.
TEST_P(ProtocolPayloadBad, IsATypeError) { EXPECT_THROW(MatchViewPayload::fromJson(parse(GetParam())), TypeError); }

// Each case breaks one field: view missing, an array or null; status a number; stateVersion or
// winner a float; a non-string log entry; turn not an object; turn without durationMs; a string
// turnId.
INSTANTIATE_TEST_SUITE_P(Cases, ProtocolPayloadBad,
                         testing::Values(R"({})", R"({"view":[]})", R"({"view":null})", R"({"view":{},"status":1})",
                                         R"({"view":{},"stateVersion":3.0})", R"({"view":{},"winner":1.0})",
                                         R"({"view":{},"log":["a",1]})", R"({"view":{},"turn":5})",
                                         R"({"view":{},"turn":{"turnId":1,"seat":0,"phase":"awaiting_move","expiresAt":0}})",
                                         R"({"view":{},"turn":{"turnId":"1","seat":0,"phase":"awaiting_move","expiresAt":0,"durationMs":0}})"));

// 9007199254740993 is 2^53+1, which a double cannot hold exactly, so stateVersion must be read as
// a 64-bit integer. TurnInfo runs turnId, seat, phase, expiresAt, durationMs. A null turn reads as
// no turn. An unknown phase name raises ArgumentError naming it, even one that is a prefix of a
// real phase.
TEST(ProtocolPayload, TurnReadsBothPhasesAndRefusesOthers) {
  const auto payload = MatchViewPayload::fromJson(parse(
      R"({"view":{},"stateVersion":9007199254740993,"turn":{"turnId":4,"seat":2,"phase":"awaiting_ready",)"
      R"("expiresAt":1700000000000,"durationMs":15000}})"));
  EXPECT_EQ(payload.stateVersion, 9007199254740993LL);
  ASSERT_TRUE(payload.turn);
  EXPECT_EQ(*payload.turn, (TurnInfo{4, 2, TurnPhase::awaitingReady, 1700000000000LL, 15000}));
  EXPECT_FALSE(MatchViewPayload::fromJson(parse(R"({"view":{},"turn":null})")).turn);
  try {
    turnPhaseFromJson("awaiting");
    FAIL() << "expected a failure";
  } catch (const ArgumentError& e) {
    EXPECT_STREQ(e.what(), "unknown TurnPhase: awaiting");
  }
  EXPECT_EQ(toString(TurnPhase::awaitingMove), "TurnPhase.awaitingMove");
}

// The first argument replaces the view and every other field is kept unless passed. Passing 0 sets
// the winner to 0. Adding true as the fourth argument leaves the copy with no winner, even though
// 0 is also passed.
TEST(ProtocolPayload, CopyWith) {
  MatchViewPayload base;
  base.view = parse(R"({"a":1})");
  base.status = MatchStatus::inProgress;
  base.winner = 1;
  base.log = {"line"};
  base.stateVersion = 7;
  base.turn = TurnInfo{3, 1, TurnPhase::awaitingMove, 0, 0};

  const auto viewOnly = base.copyWith(parse(R"({"b":2})"));
  EXPECT_EQ(viewOnly.view, parse(R"({"b":2})"));
  EXPECT_EQ(viewOnly.status, base.status);
  EXPECT_EQ(viewOnly.winner, base.winner);
  EXPECT_EQ(viewOnly.log, base.log);
  EXPECT_EQ(viewOnly.stateVersion, 7);
  EXPECT_EQ(viewOnly.turn, base.turn);

  EXPECT_FALSE(base.copyWith(Json::object(), std::nullopt, 0, true).winner);
  EXPECT_EQ(base.copyWith(Json::object(), std::nullopt, 0).winner, 0);
  EXPECT_EQ(base.copyWith(Json::object(), MatchStatus::complete).status, MatchStatus::complete);
}

// With no last event, the stream is one snapshot of the given payload and nothing more.
TEST(ProtocolRejectionStream, WithoutLastEventOnlySnapshot) {
  MatchViewPayload payload;
  payload.stateVersion = 3;
  std::vector<StreamMessage> seen;
  emitRejectionStream([&](const StreamMessage& m) { seen.push_back(m); }, payload, std::nullopt);
  ASSERT_EQ(seen.size(), 1u);
  ASSERT_TRUE(std::holds_alternative<StreamSnapshot>(seen[0]));
  EXPECT_EQ(std::get<StreamSnapshot>(seen[0]).payload, payload);
}

// With a last event, the snapshot comes first and then the event. The event is marked stepEnd true
// and autoPlayed false and carries the same payload.
TEST(ProtocolRejectionStream, WithLastEventSnapshotThenEvent) {
  MatchViewPayload payload;
  payload.stateVersion = 5;
  const Json last = parse(R"({"type":"turn_started","seat":0,"turnId":2,"readyExpiresAt":0})");
  std::vector<StreamMessage> seen;
  emitRejectionStream([&](const StreamMessage& m) { seen.push_back(m); }, payload, last);
  ASSERT_EQ(seen.size(), 2u);
  ASSERT_TRUE(std::holds_alternative<StreamSnapshot>(seen[0]));
  const auto* event = std::get_if<StreamEvent>(&seen[1]);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->event, last);
  EXPECT_TRUE(event->stepEnd);
  EXPECT_FALSE(event->autoPlayed);
  EXPECT_EQ(event->payload, payload);
  EXPECT_EQ(std::get<StreamSnapshot>(seen[0]).payload, event->payload);
}

// The same JSON gives isBot false through the lobby reader and true through the roster reader,
// since only the roster reads the flag.
TEST(ProtocolLobbySeat, BotFlagOnlyInRoster) {
  const Json seat = parse(R"({"seat":2,"isBot":true,"displayName":"Robo"})");
  EXPECT_FALSE(LobbySeat::fromLobbyJson(seat).isBot);
  EXPECT_TRUE(LobbySeat::fromRosterJson(seat).isBot);
}

// A roster seat with only its number: display name "Player", not a bot, muted, and the other text
// fields empty. A string or missing seat, a non-boolean muted or a numeric isBot each throw
// TypeError.
TEST(ProtocolLobbySeat, OnlySeatGivesDefaults) {
  const LobbySeat seat = LobbySeat::fromRosterJson(parse(R"({"seat":4})"));
  EXPECT_EQ(seat, (LobbySeat{4, "", "", "Player", false, std::nullopt, true}));
  EXPECT_THROW(LobbySeat::fromLobbyJson(parse(R"({"seat":"4"})")), TypeError);
  EXPECT_THROW(LobbySeat::fromLobbyJson(parse(R"({})")), TypeError);
  EXPECT_THROW(LobbySeat::fromLobbyJson(parse(R"({"seat":1,"muted":"no"})")), TypeError);
  EXPECT_THROW(LobbySeat::fromRosterJson(parse(R"({"seat":1,"isBot":1})")), TypeError);
}

// Anything but the exact lower-case "yorn", including "Yorn" and empty text, maps to kavro, so
// reading a game type never fails.
TEST(ProtocolGameType, OnlyExactYornIsYorn) {
  EXPECT_EQ(gameTypeFromJson("yorn"), GameType::yorn);
  for (const char* text : {"kavro", "Yorn", ""}) {
    EXPECT_EQ(gameTypeFromJson(text), GameType::kavro) << text;
  }
  EXPECT_EQ(gameTypeToJson(GameType::yorn), "yorn");
  EXPECT_EQ(toString(GameType::kavro), "GameType.kavro");
}

// stepEnd is true when it is absent or null, and only an explicit false clears it. No type or seq
// is needed here.
TEST(ProtocolServerMessages, EventStepEndDefaultsTrue) {
  const StreamEvent event = streamEventFromServer(
      parse(R"({"type":"event","event":{"type":"card_played","seat":1},"payload":{"view":{}}})"));
  EXPECT_TRUE(event.stepEnd);
  EXPECT_FALSE(event.autoPlayed);
  EXPECT_EQ(event.event, parse(R"({"type":"card_played","seat":1})"));
  EXPECT_FALSE(streamEventFromServer(parse(R"({"event":{},"stepEnd":false,"payload":{"view":{}}})")).stepEnd);
  EXPECT_TRUE(streamEventFromServer(parse(R"({"event":{},"stepEnd":null,"payload":{"view":{}}})")).stepEnd);
}

struct AutoCase {
  const char* value;
  bool expected;
};

// A null value stands for the field being left out, and it is printed as "(missing)".
void PrintTo(const AutoCase& c, std::ostream* os) { *os << (c.value ? c.value : "(missing)"); }

class ProtocolAutoPlayed : public testing::TestWithParam<AutoCase> {};

// The field is set only when the case gives a value. Only the boolean true makes autoPlayed true.
TEST_P(ProtocolAutoPlayed, OnlyBooleanTrueCounts) {
  Json message = parse(R"({"event":{},"payload":{"view":{}}})");
  if (GetParam().value != nullptr) {
    message["autoPlayed"] = parse(GetParam().value);
  }
  EXPECT_EQ(streamEventFromServer(message).autoPlayed, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProtocolAutoPlayed,
                         testing::Values(AutoCase{"true", true}, AutoCase{"false", false}, AutoCase{"\"true\"", false},
                                         AutoCase{"1", false}, AutoCase{"null", false}, AutoCase{nullptr, false}));

// rejectionFromServer needs a string reason, and streamEventFromServer needs a payload; either one
// throws TypeError otherwise. readServerMessage instead returns nothing for such messages.
TEST(ProtocolServerMessages, SnapshotAndRejection) {
  const StreamSnapshot snapshot = streamSnapshotFromServer(parse(R"({"payload":{"view":{"x":1},"stateVersion":4}})"));
  EXPECT_EQ(snapshot.payload.stateVersion, 4);

  const ServerRejection bare = rejectionFromServer(parse(R"({"payload":{"view":{}}})"));
  EXPECT_EQ(bare.rejection.requestId, "");
  EXPECT_EQ(bare.rejection.reason, "illegal");
  EXPECT_FALSE(bare.rejection.error);

  const ServerRejection full = rejectionFromServer(
      parse(R"({"requestId":"r7","reason":"stale","error":"Too late.","payload":{"view":{},"stateVersion":2}})"));
  EXPECT_EQ(full.rejection, (MatchRejection{"r7", "stale", std::string("Too late.")}));
  EXPECT_EQ(full.snapshot.payload.stateVersion, 2);

  EXPECT_THROW(rejectionFromServer(parse(R"({"payload":{"view":{}},"reason":3})")), TypeError);
  EXPECT_THROW(streamEventFromServer(parse(R"({"event":{}})")), TypeError);
}

}  // namespace
}  // namespace zolv::protocol_messages_test
