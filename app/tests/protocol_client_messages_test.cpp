// The wire form of every game-server message both ways, and where the access
// token may travel.

#include "multiplayer/protocol/link_policy.h"
#include "multiplayer/protocol/messages.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zolv::protocol_client_messages_test {
namespace {

// One writer row: a name for the test's label, the Json a message builder returns, and the exact
// text that frameText must turn it into.
struct WriterCase {
  const char* name;
  Json message;
  const char* text;
};

// GoogleTest finds this PrintTo by argument-dependent lookup and uses it to print a parameter in
// failure output, so a failing row shows only its name and not the whole Json.
void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

class ProtocolWriters : public testing::TestWithParam<WriterCase> {};

// The frame is compared as a string, not as parsed Json, so the order of the fields and the lack
// of spaces are part of what each builder must keep.
TEST_P(ProtocolWriters, AreByteExact) { EXPECT_EQ(frameText(GetParam().message), GetParam().text); }

// The ace counts as rank 14 and suit s is written as "S". The same card goes through both the
// direct play_card writer and the generic action writer, so both must produce the same bytes.
const Card kAceOfSpades{Suit::s, 14};

// When the avatar is unknown, create and join write avatarId as null, and they add displayName
// only when a name is given. join trims the invite code and upper-cases it ("  ab12cd \n" becomes
// "AB12CD"). rejoin also sends type "join" but leaves avatarId out entirely. Every game action
// ends with requestId and then baseVersion. The final lambda names each instance after its case so
// a failure reads by name rather than by index.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProtocolWriters,
    testing::Values(
        WriterCase{"auth", authMessage("tok"), R"({"type":"auth","accessToken":"tok"})"},
        WriterCase{"createUnknown", createMessage(GameType::kavro, std::nullopt, std::nullopt),
                   R"({"type":"create","gameType":"kavro","avatarId":null})"},
        WriterCase{"createKnown", createMessage(GameType::yorn, "fox", "Ana"),
                   R"({"type":"create","gameType":"yorn","avatarId":"fox","displayName":"Ana"})"},
        WriterCase{"joinTrimsAndUppers", joinMessage("  ab12cd \n", std::nullopt, std::nullopt),
                   R"({"type":"join","inviteCode":"AB12CD","avatarId":null})"},
        WriterCase{"joinKnown", joinMessage("AB12CD", "fox", "Ana"),
                   R"({"type":"join","inviteCode":"AB12CD","avatarId":"fox","displayName":"Ana"})"},
        WriterCase{"rejoinUnknown", rejoinMessage("ab12cd", std::nullopt, std::nullopt),
                   R"({"type":"join","inviteCode":"AB12CD"})"},
        WriterCase{"rejoinName", rejoinMessage("AB12CD", std::nullopt, "Ana"),
                   R"({"type":"join","inviteCode":"AB12CD","displayName":"Ana"})"},
        WriterCase{"start", startMessage(), R"({"type":"start"})"},
        WriterCase{"switchSeat", switchSeatMessage(3), R"({"type":"switch_seat","seat":3})"},
        WriterCase{"quit", quitMessage(), R"({"type":"quit"})"},
        WriterCase{"requestState", requestStateMessage(), R"({"type":"request_state"})"},
        WriterCase{"ping", pingMessage(), R"({"type":"ping"})"},
        WriterCase{"playCard", playCardMessage(kAceOfSpades, "1", 0),
                   R"({"type":"play_card","card":{"suit":"S","rank":14},"requestId":"1","baseVersion":0})"},
        WriterCase{"declareTrump", declareTrumpMessage(Suit::h, "2", 7),
                   R"({"type":"declare_trump","suit":"H","requestId":"2","baseVersion":7})"},
        WriterCase{"deferTrump", deferTrumpMessage(4, "3", 8),
                   R"({"type":"defer_trump","position":4,"requestId":"3","baseVersion":8})"},
        WriterCase{"cutDeck", cutDeckMessage(26, "4", 9),
                   R"({"type":"cut_deck","cutIndex":26,"requestId":"4","baseVersion":9})"},
        WriterCase{"placeBid", placeBidMessage(7, "5", 10),
                   R"({"type":"place_bid","amount":7,"requestId":"5","baseVersion":10})"},
        WriterCase{"passBid", passBidMessage("6", 11), R"({"type":"pass_bid","requestId":"6","baseVersion":11})"},
        WriterCase{"declareKavro", declareKavroMessage(Suit::c, "7", 12),
                   R"({"type":"declare_kavro","suit":"C","requestId":"7","baseVersion":12})"},
        // Any action through the one writer: the kind's own writer, whatever the game.
        WriterCase{"actionPlayCard", actionMessage(KavroAction{PlayCardAction{kAceOfSpades}}, "1", 0),
                   R"({"type":"play_card","card":{"suit":"S","rank":14},"requestId":"1","baseVersion":0})"},
        WriterCase{"actionYornPlayCard", actionMessage(YornAction{PlayCardAction{kAceOfSpades}}, "1", 0),
                   R"({"type":"play_card","card":{"suit":"S","rank":14},"requestId":"1","baseVersion":0})"},
        WriterCase{"actionDeclareTrump", actionMessage(KavroAction{DeclareTrumpAction{Suit::h}}, "2", 7),
                   R"({"type":"declare_trump","suit":"H","requestId":"2","baseVersion":7})"},
        WriterCase{"actionDeferTrump", actionMessage(KavroAction{DeferTrumpAction{4}}, "3", 8),
                   R"({"type":"defer_trump","position":4,"requestId":"3","baseVersion":8})"},
        WriterCase{"actionCutDeck", actionMessage(YornAction{CutDeckAction{26}}, "4", 9),
                   R"({"type":"cut_deck","cutIndex":26,"requestId":"4","baseVersion":9})"},
        WriterCase{"actionPlaceBid", actionMessage(YornAction{PlaceBidAction{7}}, "5", 10),
                   R"({"type":"place_bid","amount":7,"requestId":"5","baseVersion":10})"},
        WriterCase{"actionPassBid", actionMessage(YornAction{PassBidAction{}}, "6", 11),
                   R"({"type":"pass_bid","requestId":"6","baseVersion":11})"},
        WriterCase{"actionDeclareKavro", actionMessage(YornAction{DeclareKavroAction{Suit::c}}, "7", 12),
                   R"({"type":"declare_kavro","suit":"C","requestId":"7","baseVersion":12})"},
        WriterCase{"ready", readyForInputMessage(42), R"({"type":"ready_for_input","turn":42})"},
        WriterCase{"emote", emoteMessage("laugh"), R"({"type":"emote","code":"laugh"})"},
        WriterCase{"sticker", stickerMessage("cat"), R"({"type":"sticker","code":"cat"})"},
        WriterCase{"voiceMute", voiceMuteMessage(true), R"({"type":"voice_mute","muted":true})"}),
    [](const testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

// Every case is written as a raw JSON literal, and this turns it into the Json that the readers
// take.
Json parse(const char* text) { return Json::parse(text); }

// A minimal payload: a view plus stateVersion 3. Tests that check for stateVersion 3 are showing
// that the payload was read through, not defaulted.
const char* const kPayload = R"({"view":{"seat":0},"stateVersion":3})";

// Adds the shared payload to a message, replacing any payload key the text already had.
Json withPayload(const char* text) {
  Json json = parse(text);
  json["payload"] = parse(kPayload);
  return json;
}

// A lobby seat that has only its number reads with display name "Player" and muted true. Its isBot
// stays false even though the JSON says true, because lobby seats ignore that flag. matchId and
// seat are absent in the JSON and stay empty.
TEST(ProtocolReaders, LobbySeatWithOnlySeatIsAMutedPlayer) {
  const auto read = readServerMessage(parse(R"({"type":"lobby_update","seats":[{"seat":2,"isBot":true}]})"));
  ASSERT_TRUE(read);
  const auto& lobby = std::get<LobbyMessage>(*read);
  ASSERT_TRUE(lobby.lobby.seats);
  ASSERT_EQ(lobby.lobby.seats->size(), 1u);
  const LobbySeat& seat = lobby.lobby.seats->front();
  EXPECT_EQ(seat.seat, 2);
  EXPECT_EQ(seat.displayName, "Player");
  EXPECT_TRUE(seat.muted);
  EXPECT_FALSE(seat.isBot);
  EXPECT_FALSE(lobby.lobby.matchId);
  EXPECT_FALSE(lobby.lobby.seat);
}

// Here a seat given as a string and seats given as an object are left unset, and the rest of the
// envelope is still read. A roster seat given as a string, by contrast, drops the whole message
// (see ProtocolDropped).
TEST(ProtocolReaders, EnvelopeSkipsSeatAndSeatsOfTheWrongKind) {
  const auto read = readServerMessage(
      parse(R"({"type":"joined","status":"in_progress","matchId":"m1","seat":"2","seats":{}})"));
  ASSERT_TRUE(read);
  const auto& lobby = std::get<LobbyMessage>(*read);
  EXPECT_EQ(lobby.type, "joined");
  EXPECT_EQ(lobby.status, "in_progress");
  EXPECT_EQ(lobby.lobby.matchId, "m1");
  EXPECT_FALSE(lobby.lobby.seat);
  EXPECT_FALSE(lobby.lobby.seats);
}

// In a started roster, isBot is read, and a seat with no isBot counts as a person.
TEST(ProtocolReaders, RosterSeatWithoutIsBotIsAPerson) {
  const auto read = readServerMessage(
      parse(R"({"type":"started","matchId":"m","gameType":"yorn","seat":4,"roster":[{"seat":0},{"seat":1,"isBot":true}]})"));
  ASSERT_TRUE(read);
  const auto& started = std::get<StartedMessage>(*read);
  EXPECT_EQ(started.gameType, GameType::yorn);
  EXPECT_EQ(started.seat, 4);
  ASSERT_TRUE(started.roster);
  ASSERT_EQ(started.roster->size(), 2u);
  EXPECT_FALSE(started.roster->at(0).isBot);
  EXPECT_TRUE(started.roster->at(1).isBot);
}

// Extra top-level fields merged over a base event message, and the stepEnd and autoPlayed values
// expected once it is read.
struct EventFlagCase {
  const char* extra;
  bool stepEnd;
  bool autoPlayed;
};

void PrintTo(const EventFlagCase& c, std::ostream* os) { *os << c.extra; }

class ProtocolEventFlags : public testing::TestWithParam<EventFlagCase> {};

// update overwrites keys of the same name, so each case adds or replaces a flag on the base
// message. replay is absent from the message and must read as false.
TEST_P(ProtocolEventFlags, ReadWithTheirDefaults) {
  Json json = withPayload(R"({"type":"event","seq":5,"event":{"type":"card_played"}})");
  json.update(parse(GetParam().extra));
  const auto read = readServerMessage(json);
  ASSERT_TRUE(read);
  const auto& event = std::get<EventMessage>(*read);
  EXPECT_EQ(event.seq, 5);
  EXPECT_FALSE(event.replay);
  EXPECT_EQ(event.event.stepEnd, GetParam().stepEnd);
  EXPECT_EQ(event.event.autoPlayed, GetParam().autoPlayed);
  EXPECT_EQ(event.event.payload.stateVersion, 3);
}

// stepEnd defaults to true. autoPlayed counts only as boolean true: 1 and "true" read as false and
// the message is kept. A non-boolean stepEnd, however, drops the message (see ProtocolDropped).
INSTANTIATE_TEST_SUITE_P(Cases, ProtocolEventFlags,
                         testing::Values(EventFlagCase{"{}", true, false},
                                         EventFlagCase{R"({"stepEnd":false})", false, false},
                                         EventFlagCase{R"({"autoPlayed":true})", true, true},
                                         EventFlagCase{R"({"autoPlayed":1})", true, false},
                                         EventFlagCase{R"({"autoPlayed":"true"})", true, false}));

// A kicked message without fields gives seat 0 and empty text. emote and sticker both map to
// ReactionMessage, told apart by its first field (false for emote, true for sticker). A missing
// seat becomes 0 and a missing code becomes empty. An unknown type is kept as UnknownMessage with
// its type name rather than dropped.
TEST(ProtocolReaders, DefaultsOfTheSmallMessages) {
  EXPECT_EQ(readServerMessage(parse(R"({"type":"kicked"})")), ServerMessage(SeatKickedMessage{0, ""}));
  EXPECT_EQ(readServerMessage(parse(R"({"type":"kick"})")), ServerMessage(KickMessage{}));
  EXPECT_EQ(readServerMessage(parse(R"({"type":"error"})")), ServerMessage(ErrorMessage{}));
  EXPECT_EQ(readServerMessage(parse(R"({"type":"emote","code":"nope"})")),
            ServerMessage(ReactionMessage{false, 0, "nope"}));
  EXPECT_EQ(readServerMessage(parse(R"({"type":"sticker","seat":3})")), ServerMessage(ReactionMessage{true, 3, ""}));
  EXPECT_EQ(readServerMessage(parse(R"({"type":"ping"})")), ServerMessage(ServerPingMessage{}));
  EXPECT_EQ(readServerMessage(parse(R"({"type":"brand_new"})")), ServerMessage(UnknownMessage{"brand_new"}));
}

// A rejection with no fields reads as an empty request id, reason "illegal" and no error text,
// while its payload still becomes the snapshot.
TEST(ProtocolReaders, RejectionDefaults) {
  const auto read = readServerMessage(withPayload(R"({"type":"rejected"})"));
  ASSERT_TRUE(read);
  const auto& rejected = std::get<RejectedMessage>(*read);
  EXPECT_EQ(rejected.rejection.requestId, "");
  EXPECT_EQ(rejected.rejection.reason, "illegal");
  EXPECT_FALSE(rejected.rejection.error);
  EXPECT_EQ(rejected.snapshot.payload.stateVersion, 3);
}

class ProtocolDropped : public testing::TestWithParam<const char*> {};

// Each of these inputs must come back empty instead of yielding a partly filled message.
TEST_P(ProtocolDropped, WrongKindsDropTheMessage) { EXPECT_FALSE(readServerMessage(parse(GetParam()))); }

// The dropped inputs are non-objects, a missing or non-string type, and whole-number fields
// written as floats (14.0, 1.0). They also include a snapshot without a payload; an event with no
// event object, an array as its event, or a non-boolean replay or stepEnd; an array payload; and a
// seat as 1.5 or "1". The rest are a numeric error message, a string roster seat and an object
// roster.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProtocolDropped,
    testing::Values(R"([1,2])", R"("text")", R"({})", R"({"type":5})",
                    R"({"type":"snapshot","seq":1,"payload":{"view":{},"stateVersion":14.0}})",
                    R"({"type":"snapshot","seq":1.0,"payload":{"view":{}}})", R"({"type":"snapshot"})",
                    R"({"type":"event","seq":1,"payload":{"view":{}}})",
                    R"({"type":"event","seq":1,"event":[],"payload":{"view":{}}})",
                    R"({"type":"event","seq":1,"event":{},"payload":{"view":{}},"replay":"yes"})",
                    R"({"type":"event","seq":1,"event":{},"payload":{"view":{}},"stepEnd":1})",
                    R"({"type":"rejected","payload":[]})", R"({"type":"kicked","seat":1.5})",
                    R"({"type":"emote","seat":"1"})", R"({"type":"error","message":7})",
                    R"({"type":"roster","seats":[{"seat":"0"}]})", R"({"type":"started","roster":{}})"));

// Only text that parses to a JSON object is decoded. Arrays, bare numbers and broken text give
// nothing, and so does an array nested 100 deep.
TEST(ProtocolFrames, OnlyJsonObjectsAreDecoded) {
  EXPECT_TRUE(decodeFrame(R"({"type":"ping"})"));
  EXPECT_FALSE(decodeFrame("[1]"));
  EXPECT_FALSE(decodeFrame("42"));
  EXPECT_FALSE(decodeFrame("{not json"));
  EXPECT_FALSE(decodeFrame(std::string(100, '[') + std::string(100, ']')));
}

// Only an error-type message with code upgrade_required counts. The same code on a kick message
// does not.
TEST(ProtocolFrames, UpgradeRequiredIsRecognised) {
  EXPECT_TRUE(isUpgradeRequired(parse(R"({"type":"error","code":"upgrade_required"})")));
  EXPECT_FALSE(isUpgradeRequired(parse(R"({"type":"error","code":"other"})")));
  EXPECT_FALSE(isUpgradeRequired(parse(R"({"type":"kick","code":"upgrade_required"})")));
}

struct TokenCase {
  const char* url;
  bool allowed;
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.url; }

class ProtocolMayCarryToken : public testing::TestWithParam<TokenCase> {};

// mayCarryToken takes a QString, so the UTF-8 literal is converted first.
TEST_P(ProtocolMayCarryToken, FollowsTheAddress) {
  EXPECT_EQ(mayCarryToken(QString::fromUtf8(GetParam().url)), GetParam().allowed);
}

// The token may go over wss or https to any host, whatever the case of the scheme. Over plain ws
// or http it may go only to loopback: the 127 block (including the other IPv4 spellings listed
// here), localhost in any case, and [::1]. It is refused for other hosts and private or 128
// addresses. It is also refused when the loopback digits only begin a longer host name or sit
// before an @ as user info, and for other IPv6 hosts or schemes. Empty text, text that is not a
// URL, and a URL with no host are refused too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProtocolMayCarryToken,
    testing::Values(TokenCase{"wss://game.example.org/ws", true}, TokenCase{"https://game.example.org/", true},
                    TokenCase{"WSS://game.example.org/", true}, TokenCase{"ws://127.0.0.1:8080/ws", true},
                    TokenCase{"ws://127.255.3.4/", true}, TokenCase{"http://localhost:9000/", true},
                    TokenCase{"ws://LOCALHOST/", true}, TokenCase{"ws://[::1]:80/", true},
                    TokenCase{"ws://example.org/", false}, TokenCase{"http://10.0.0.1/", false},
                    TokenCase{"ws://128.0.0.1/", false}, TokenCase{"ws://127.0.0.1.evil.org/", false},
                    TokenCase{"ws://127.1/", true}, TokenCase{"ws://0x7f000001/", true}, TokenCase{"ws://127.0.0.1@evil.org/", false},
                    TokenCase{"ws://[::2]/", false}, TokenCase{"ftp://127.0.0.1/", false},
                    TokenCase{"", false}, TokenCase{"not a url", false}, TokenCase{"wss:///nohost", false}));

}  // namespace
}  // namespace zolv::protocol_client_messages_test
