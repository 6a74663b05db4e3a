#pragma once

// Every message exchanged with the game server on its WebSocket: one writer
// per client message, keys in the order the server documentation lists them,
// and one reader per server message with the client's defaults. A server
// message whose member has the wrong kind (14.0 for an integer too) is
// dropped whole, with a log line that names its type.

#include "engine/types.h"
#include "multiplayer/protocol/wire.h"
#include "session/player_action.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zolv {

// ---- Client to server ------------------------------------------------------

// An invite code as the server knows it: trimmed and upper-cased.
std::string normalizedInviteCode(const std::string& code);
// Whether a code, once normalised, has the form of an invite code: 1 to
// `kMaxInviteCodeLength` characters, each an ASCII letter, a digit or "-".
// Anything else is not sent: no table can have it, and a pasted page of text
// must not travel to the server.
inline constexpr std::size_t kMaxInviteCodeLength = 32;
bool isInviteCodeForm(const std::string& code);

Json authMessage(const std::string& accessToken);
// "avatarId" always (null when unknown); "displayName" only when known.
Json createMessage(GameType gameType, const std::optional<std::string>& avatarId,
                   const std::optional<std::string>& displayName);
// The code is trimmed and upper-cased; "avatarId" always, "displayName" only
// when known.
Json joinMessage(const std::string& inviteCode, const std::optional<std::string>& avatarId,
                 const std::optional<std::string>& displayName);
// The automatic rejoin: "avatarId" and "displayName" each only when known.
Json rejoinMessage(const std::string& inviteCode, const std::optional<std::string>& avatarId,
                   const std::optional<std::string>& displayName);
Json startMessage();
Json switchSeatMessage(int seat);
Json quitMessage();
Json requestStateMessage();
Json pingMessage();
Json pongMessage();

// The seven game actions: "type", the action's own member, "requestId",
// "baseVersion".
Json playCardMessage(const Card& card, const std::string& requestId, std::int64_t baseVersion);
Json declareTrumpMessage(Suit suit, const std::string& requestId, std::int64_t baseVersion);
Json deferTrumpMessage(int position, const std::string& requestId, std::int64_t baseVersion);
Json cutDeckMessage(int cutIndex, const std::string& requestId, std::int64_t baseVersion);
Json placeBidMessage(int amount, const std::string& requestId, std::int64_t baseVersion);
Json passBidMessage(const std::string& requestId, std::int64_t baseVersion);
Json declareKavroMessage(Suit suit, const std::string& requestId, std::int64_t baseVersion);
// Any of them: the writer of the action's own kind.
Json actionMessage(const PlayerAction& action, const std::string& requestId, std::int64_t baseVersion);

Json readyForInputMessage(std::int64_t turnId);
Json emoteMessage(const std::string& code);
Json stickerMessage(const std::string& code);
Json voiceMuteMessage(bool muted);

// One frame's text: the compact JSON form.
std::string frameText(const Json& message);

// ---- Server to client ------------------------------------------------------

// Each member is applied only when present (and "seat" only when an integer,
// "seats" only when a list).
struct LobbyEnvelope {
  std::optional<std::string> matchId;
  std::optional<std::string> inviteCode;
  std::optional<std::string> gameType;
  std::optional<int> seat;
  std::optional<std::vector<LobbySeat>> seats;

  friend bool operator==(const LobbyEnvelope&, const LobbyEnvelope&) = default;
};

struct AuthedMessage {
  friend bool operator==(const AuthedMessage&, const AuthedMessage&) = default;
};
struct KickMessage {
  std::optional<std::string> reason;
  friend bool operator==(const KickMessage&, const KickMessage&) = default;
};
struct SeatKickedMessage {
  int seat = 0;
  std::string reason;
  friend bool operator==(const SeatKickedMessage&, const SeatKickedMessage&) = default;
};
// "lobby_update", "created", "joined" or "switched_seat".
struct LobbyMessage {
  std::string type;
  LobbyEnvelope lobby;
  std::optional<std::string> status;  // "created" and "joined": "lobby" or "in_progress"
  friend bool operator==(const LobbyMessage&, const LobbyMessage&) = default;
};
// Each member only when the server sent it ("seat" only when an integer,
// "roster" only when a list), since only those are applied.
struct StartedMessage {
  std::optional<std::string> matchId;
  std::optional<GameType> gameType;
  std::optional<int> seat;
  std::optional<std::vector<LobbySeat>> roster;
  friend bool operator==(const StartedMessage&, const StartedMessage&) = default;
};
struct RosterMessage {
  std::optional<std::vector<LobbySeat>> seats;  // only when a list
  friend bool operator==(const RosterMessage&, const RosterMessage&) = default;
};
struct QuitAnswerMessage {
  friend bool operator==(const QuitAnswerMessage&, const QuitAnswerMessage&) = default;
};
struct SnapshotMessage {
  std::optional<std::int64_t> seq;
  StreamSnapshot snapshot;
  friend bool operator==(const SnapshotMessage&, const SnapshotMessage&) = default;
};
struct EventMessage {
  std::optional<std::int64_t> seq;
  bool replay = false;
  StreamEvent event;
  friend bool operator==(const EventMessage&, const EventMessage&) = default;
};
struct RejectedMessage {
  StreamSnapshot snapshot;
  MatchRejection rejection;
  friend bool operator==(const RejectedMessage&, const RejectedMessage&) = default;
};
// "emote" or "sticker".
struct ReactionMessage {
  bool sticker = false;
  int seat = 0;
  std::string code;
  friend bool operator==(const ReactionMessage&, const ReactionMessage&) = default;
};
struct ErrorMessage {
  std::string message = "Server error";
  std::optional<std::string> code;
  friend bool operator==(const ErrorMessage&, const ErrorMessage&) = default;
};
struct PongMessage {
  friend bool operator==(const PongMessage&, const PongMessage&) = default;
};
struct ServerPingMessage {
  friend bool operator==(const ServerPingMessage&, const ServerPingMessage&) = default;
};
// A type this client does not know: ignored, so newer servers do not break it.
struct UnknownMessage {
  std::string type;
  friend bool operator==(const UnknownMessage&, const UnknownMessage&) = default;
};

using ServerMessage =
    std::variant<AuthedMessage, KickMessage, SeatKickedMessage, LobbyMessage, StartedMessage, RosterMessage,
                 QuitAnswerMessage, SnapshotMessage, EventMessage, RejectedMessage, ReactionMessage, ErrorMessage,
                 PongMessage, ServerPingMessage, UnknownMessage>;

// Reads one decoded server object; none (with a log line naming the type) when
// it is not an object, has no text "type", or a member has the wrong kind.
std::optional<ServerMessage> readServerMessage(const Json& message);

// One frame's text, parsed with json_read::parseOutside; none for text that
// is not JSON or not an object.
std::optional<Json> decodeFrame(std::string_view text);

// True for {"type":"error","code":"upgrade_required"}: the server no longer
// accepts this client version.
bool isUpgradeRequired(const Json& message);

}  // namespace zolv
