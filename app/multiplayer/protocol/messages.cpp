/*
 * Builds the client's outgoing messages as JSON objects tagged by "type", and reads the server's
 * frames back into typed ServerMessage values. Every game action goes through action(), which adds
 * the request id and the state version it was made against. Incoming text passes decodeFrame,
 * which keeps only objects, and then readServerMessage, which checks "type" and hands the message
 * to readTyped. A read error there is caught and the message dropped with a warning, so no
 * exception escapes to the caller.
 */
#include "multiplayer/protocol/messages.h"

#include <QDebug>

#include <algorithm>
#include <cctype>
#include <exception>

namespace zolv {

using namespace json_read;

namespace {

Json typed(const char* type) { return Json{{"type", type}}; }

// A null key (as for pass_bid) writes no argument, only type, requestId and baseVersion.
Json action(const char* type, const char* key, Json value, const std::string& requestId, std::int64_t baseVersion) {
  Json out = typed(type);
  if (key != nullptr) {
    out[key] = std::move(value);
  }
  out["requestId"] = requestId;
  out["baseVersion"] = baseVersion;
  return out;
}

// Whitespace is trimmed at both ends and each byte is upper-cased, so "  ab-12 \n" becomes
// "AB-12". Bytes are read as unsigned char, so values above 127 never reach isspace or toupper as
// negatives.
std::string trimmedUpper(const std::string& text) {
  auto first = std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
  auto last = std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) { return std::isspace(c) != 0; });
  // When the text is all whitespace, first reaches the end and last.base() reaches the start, so
  // the test fails and an empty string results.
  std::string out = first < last.base() ? std::string(first, last.base()) : std::string();
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return out;
}

Json nullableText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace

std::string normalizedInviteCode(const std::string& code) { return trimmedUpper(code); }

// After trimming and upper-casing, the code must be 1 to kMaxInviteCodeLength letters, digits or
// dashes. " x7-k2 " passes, while "" and "AB 12" fail.
bool isInviteCodeForm(const std::string& code) {
  const std::string normal = trimmedUpper(code);
  return !normal.empty() && normal.size() <= kMaxInviteCodeLength &&
         std::all_of(normal.begin(), normal.end(), [](char c) {
           return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
         });
}

Json authMessage(const std::string& accessToken) {
  Json out = typed("auth");
  out["accessToken"] = accessToken;
  return out;
}

// avatarId is always sent, as null when absent; displayName is left out when absent.
Json createMessage(GameType gameType, const std::optional<std::string>& avatarId,
                   const std::optional<std::string>& displayName) {
  Json out = typed("create");
  out["gameType"] = gameTypeToJson(gameType);
  out["avatarId"] = nullableText(avatarId);
  if (displayName) {
    out["displayName"] = *displayName;
  }
  return out;
}

Json joinMessage(const std::string& inviteCode, const std::optional<std::string>& avatarId,
                 const std::optional<std::string>& displayName) {
  Json out = typed("join");
  out["inviteCode"] = trimmedUpper(inviteCode);
  out["avatarId"] = nullableText(avatarId);
  if (displayName) {
    out["displayName"] = *displayName;
  }
  return out;
}

// The rejoin is also a "join", but an absent avatarId is left out here, whereas joinMessage sends
// null.
Json rejoinMessage(const std::string& inviteCode, const std::optional<std::string>& avatarId,
                   const std::optional<std::string>& displayName) {
  Json out = typed("join");
  out["inviteCode"] = trimmedUpper(inviteCode);
  if (avatarId) {
    out["avatarId"] = *avatarId;
  }
  if (displayName) {
    out["displayName"] = *displayName;
  }
  return out;
}

Json startMessage() { return typed("start"); }

Json switchSeatMessage(int seat) {
  Json out = typed("switch_seat");
  out["seat"] = seat;
  return out;
}

Json quitMessage() { return typed("quit"); }
Json requestStateMessage() { return typed("request_state"); }
Json pingMessage() { return typed("ping"); }
Json pongMessage() { return typed("pong"); }

Json playCardMessage(const Card& card, const std::string& requestId, std::int64_t baseVersion) {
  return action("play_card", "card", card.toJson(), requestId, baseVersion);
}

Json declareTrumpMessage(Suit suit, const std::string& requestId, std::int64_t baseVersion) {
  return action("declare_trump", "suit", suitToJson(suit), requestId, baseVersion);
}

Json deferTrumpMessage(int position, const std::string& requestId, std::int64_t baseVersion) {
  return action("defer_trump", "position", position, requestId, baseVersion);
}

Json cutDeckMessage(int cutIndex, const std::string& requestId, std::int64_t baseVersion) {
  return action("cut_deck", "cutIndex", cutIndex, requestId, baseVersion);
}

Json placeBidMessage(int amount, const std::string& requestId, std::int64_t baseVersion) {
  return action("place_bid", "amount", amount, requestId, baseVersion);
}

Json passBidMessage(const std::string& requestId, std::int64_t baseVersion) {
  return action("pass_bid", nullptr, nullptr, requestId, baseVersion);
}

Json declareKavroMessage(Suit suit, const std::string& requestId, std::int64_t baseVersion) {
  return action("declare_kavro", "suit", suitToJson(suit), requestId, baseVersion);
}

// The two visits show that PlayerAction holds a variant of actions: the outer visit picks that
// variant and the inner one the concrete action, which is passed to its builder.
Json actionMessage(const PlayerAction& action, const std::string& requestId, std::int64_t baseVersion) {
  const auto write = Overloaded{
      [&](const PlayCardAction& a) { return playCardMessage(a.card, requestId, baseVersion); },
      [&](const CutDeckAction& a) { return cutDeckMessage(a.cutIndex, requestId, baseVersion); },
      [&](const DeclareTrumpAction& a) { return declareTrumpMessage(a.suit, requestId, baseVersion); },
      [&](const DeferTrumpAction& a) { return deferTrumpMessage(a.position, requestId, baseVersion); },
      [&](const PlaceBidAction& a) { return placeBidMessage(a.amount, requestId, baseVersion); },
      [&](const PassBidAction&) { return passBidMessage(requestId, baseVersion); },
      [&](const DeclareKavroAction& a) { return declareKavroMessage(a.suit, requestId, baseVersion); },
  };
  return std::visit([&](const auto& gameAction) { return std::visit(write, gameAction); }, action);
}

Json readyForInputMessage(std::int64_t turnId) {
  Json out = typed("ready_for_input");
  out["turn"] = turnId;
  return out;
}

Json emoteMessage(const std::string& code) {
  Json out = typed("emote");
  out["code"] = code;
  return out;
}

Json stickerMessage(const std::string& code) {
  Json out = typed("sticker");
  out["code"] = code;
  return out;
}

Json voiceMuteMessage(bool muted) {
  Json out = typed("voice_mute");
  out["muted"] = muted;
  return out;
}

std::string frameText(const Json& message) { return message.dump(); }

namespace {

// An absent key gives nullopt. A present value goes to toInt64, so any error it raises reaches
// readServerMessage's catch.
std::optional<std::int64_t> optionalInt64(const Json& json, std::string_view key) {
  const Json* value = optional(json, key);
  if (value == nullptr) {
    return std::nullopt;
  }
  return toInt64(*value, key);
}

// A present value that is not a list throws, which drops the whole message; an absent key gives
// nullopt. `read` chooses between lobby and roster parsing.
std::optional<std::vector<LobbySeat>> seatList(const Json& json, std::string_view key,
                                               LobbySeat (*read)(const Json&)) {
  const Json* value = optional(json, key);
  if (value == nullptr) {
    return std::nullopt;
  }
  if (!value->is_array()) {
    throw TypeError("expected a list in \"" + std::string(key) + "\"");
  }
  return listOf(*value, read);
}

// This reader is lenient: a non-integer "seat" or a non-array "seats" is left unset, so the
// message is not failed.
LobbyEnvelope readEnvelope(const Json& json) {
  LobbyEnvelope out;
  out.matchId = optionalText(json, "matchId");
  out.inviteCode = optionalText(json, "inviteCode");
  out.gameType = optionalText(json, "gameType");
  const auto seat = json.find("seat");
  if (seat != json.end() && seat->is_number_integer()) {
    out.seat = toInt(*seat, "seat");
  }
  const auto seats = json.find("seats");
  if (seats != json.end() && seats->is_array()) {
    out.seats = listOf(*seats, LobbySeat::fromLobbyJson);
  }
  return out;
}

ServerMessage readTyped(const std::string& type, const Json& json) {
  if (type == "authed") {
    return AuthedMessage{};
  }
  if (type == "kick") {
    return KickMessage{optionalText(json, "reason")};
  }
  if (type == "kicked") {
    // A missing seat reads as 0 and a missing reason as empty text; reactions at the end are read
    // the same way.
    return SeatKickedMessage{optionalInt(json, "seat").value_or(0), textOr(json, "reason", "")};
  }
  // The four lobby kinds share one envelope. Only "created" and "joined" read a status; the others
  // leave it unset.
  if (type == "lobby_update" || type == "created" || type == "joined" || type == "switched_seat") {
    LobbyMessage out{type, readEnvelope(json), std::nullopt};
    if (type == "created" || type == "joined") {
      out.status = optionalText(json, "status");
    }
    return out;
  }
  if (type == "started") {
    StartedMessage out;
    out.matchId = optionalText(json, "matchId");
    if (const std::optional<std::string> game = optionalText(json, "gameType")) {
      out.gameType = gameTypeFromJson(*game);
    }
    out.seat = optionalInt(json, "seat");
    out.roster = seatList(json, "roster", LobbySeat::fromRosterJson);
    return out;
  }
  if (type == "roster") {
    return RosterMessage{seatList(json, "seats", LobbySeat::fromRosterJson)};
  }
  if (type == "quit") {
    return QuitAnswerMessage{};
  }
  if (type == "snapshot") {
    return SnapshotMessage{optionalInt64(json, "seq"), streamSnapshotFromServer(json)};
  }
  if (type == "event") {
    EventMessage out;
    out.seq = optionalInt64(json, "seq");
    out.replay = flag(json, "replay");
    out.event = streamEventFromServer(json);
    return out;
  }
  if (type == "rejected") {
    ServerRejection rejection = rejectionFromServer(json);
    return RejectedMessage{std::move(rejection.snapshot), std::move(rejection.rejection)};
  }
  if (type == "emote" || type == "sticker") {
    return ReactionMessage{type == "sticker", optionalInt(json, "seat").value_or(0), textOr(json, "code", "")};
  }
  if (type == "error") {
    return ErrorMessage{textOr(json, "message", "Server error"), optionalText(json, "code")};
  }
  if (type == "pong") {
    return PongMessage{};
  }
  if (type == "ping") {
    return ServerPingMessage{};
  }
  // Any other type becomes UnknownMessage with its name kept, so a new kind of message is passed
  // on rather than failing.
  return UnknownMessage{type};
}

}  // namespace

std::optional<ServerMessage> readServerMessage(const Json& message) {
  if (!message.is_object()) {
    qWarning("protocol: dropped a server message that is not an object");
    return std::nullopt;
  }
  const auto type = message.find("type");
  if (type == message.end() || !type->is_string()) {
    qWarning("protocol: dropped a server message without a text \"type\"");
    return std::nullopt;
  }
  const std::string name = type->get<std::string>();
  // Any std::exception raised while reading ends here. For example, "roster": 5 on a "started"
  // message fails in seatList and the message is dropped.
  try {
    return readTyped(name, message);
  } catch (const std::exception& error) {
    qWarning("protocol: dropped a \"%s\" message: %s", name.c_str(), error.what());
    return std::nullopt;
  }
}

// A frame holding valid JSON that is not an object, such as an array or a number, is dropped as
// well.
std::optional<Json> decodeFrame(std::string_view text) {
  try {
    Json json = parseOutside(text);
    if (!json.is_object()) {
      qWarning("protocol: dropped a frame that is not a JSON object");
      return std::nullopt;
    }
    return json;
  } catch (const std::exception& error) {
    qWarning("protocol: dropped a frame that is not JSON: %s", error.what());
    return std::nullopt;
  }
}

// This check reads the raw JSON rather than a parsed message, so "upgrade_required" is recognised
// even when other fields would not read. A non-string type or code simply compares unequal.
bool isUpgradeRequired(const Json& message) {
  if (!message.is_object()) {
    return false;
  }
  const auto type = message.find("type");
  const auto code = message.find("code");
  return type != message.end() && *type == "error" && code != message.end() && *code == "upgrade_required";
}

}  // namespace zolv
