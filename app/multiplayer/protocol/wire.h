#pragma once

// The match stream: what every game session (offline, tutorial, online) tells
// the game table, one message at a time, plus the refusal of an action and the
// online lobby's seat and game types.

#include "engine/json_read.h"
#include "multiplayer/protocol/payload.h"

#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace zolv {

// The viewer's whole state, shown at once.
struct StreamSnapshot {
  MatchViewPayload payload;

  friend bool operator==(const StreamSnapshot&, const StreamSnapshot&) = default;
};

// One game event, presented as a beat. All events of one step carry the state
// after the whole step; the last one of the step has `stepEnd` set.
struct StreamEvent {
  Json event = Json::object();  // tagged by its "type" key
  bool stepEnd = true;
  MatchViewPayload payload;
  bool autoPlayed = false;  // the server played this move for the seat

  friend bool operator==(const StreamEvent&, const StreamEvent&) = default;
};

// A stream item is either kind; consumers tell them apart with
// std::get_if / std::holds_alternative.
using StreamMessage = std::variant<StreamSnapshot, StreamEvent>;
using StreamHandler = std::function<void(const StreamMessage&)>;

// The latest refused action. Not a stream item: the session keeps it.
struct MatchRejection {
  std::string requestId;
  std::string reason = "illegal";  // "illegal", or "stale" and others from the server
  std::optional<std::string> error;  // player-facing message

  friend bool operator==(const MatchRejection&, const MatchRejection&) = default;
};

// After a refused action: a snapshot of `payload`, then (when there is one)
// the last event again with `stepEnd` true, so the viewer gets the move back.
void emitRejectionStream(const StreamHandler& emit, const MatchViewPayload& payload,
                         const std::optional<Json>& lastEvent);

enum class GameType { kavro, yorn };

// "yorn" gives `yorn`; any other text, the empty text included, `kavro`.
GameType gameTypeFromJson(const std::string& text);
// The wire word: "kavro" or "yorn".
std::string gameTypeToJson(GameType type);
// Diagnostics only: "GameType.kavro".
std::string toString(GameType type);

// One seat of an online table as the server reports it.
struct LobbySeat {
  int seat = 0;
  std::string userId;
  std::string username;
  std::string displayName = "Player";
  bool isBot = false;
  std::optional<std::string> avatarId;
  bool muted = true;

  // A started match's roster: bots can fill seats.
  static LobbySeat fromRosterJson(const Json& json);
  // Lobby seats are people: "isBot" is not read.
  static LobbySeat fromLobbyJson(const Json& json);

  friend bool operator==(const LobbySeat&, const LobbySeat&) = default;
};

// Game-server messages mapped onto stream items. They take the message
// already parsed: the text that the server sends is parsed with
// json_read::parseOutside, which bounds its nesting, never with Json::parse.
//
// An event message: "event" (object, copied), "stepEnd" (missing or null
// counts as true), "payload" (object), "autoPlayed" (only the boolean true
// counts).
StreamEvent streamEventFromServer(const Json& message);
// A snapshot message: its "payload".
StreamSnapshot streamSnapshotFromServer(const Json& message);

struct ServerRejection {
  StreamSnapshot snapshot;
  MatchRejection rejection;
};
// A rejection message: a snapshot of its payload and the refusal, with
// "requestId" defaulting to "" and "reason" to "illegal".
ServerRejection rejectionFromServer(const Json& message);

}  // namespace zolv
