#pragma once

// The game server's reading of what a client sends. Everything passes the
// client's own strict readers (cards, suits, integers that are integers) and
// the range checks below before a table or the engine sees it: the engine
// ends the process on input it could not have produced, and a server must
// never stop on a client's message.

#include "engine/json_read.h"
#include "multiplayer/protocol/wire.h"
#include "session/player_action.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace zolv::testing_server {

// Longest display name, avatar id, invite code or reaction code taken.
inline constexpr std::size_t kMaxClientText = 64;

// One of the seven game actions with its request id and base version.
struct ActionRequest {
  std::string requestId;
  std::int64_t baseVersion = 0;
  PlayerAction action;
};

// An action that cannot reach the engine. A malformed one (a member missing
// or of the wrong kind) is answered with "error"; one whose values are out of
// range is rejected "illegal" with `message` as the player's text.
struct ActionRefusal {
  bool malformed = true;
  std::string requestId;
  std::string message;
};

// "play_card", "cut_deck", "declare_trump", "defer_trump", "place_bid",
// "pass_bid" and "declare_kavro".
bool isActionType(const std::string& type);

// Reads a game action for a table of `game`. Cards must exist in that game's
// deck, cut points lie within the deck, positions and bid amounts within
// 0..255; whether the move is legal is the engine's to say.
std::variant<ActionRequest, ActionRefusal> readActionRequest(const Json& message, GameType game);

// A member that must be text of at most kMaxClientText characters; none when
// missing, null, of another kind or too long.
std::optional<std::string> clientText(const Json& message, std::string_view key);
// A member that must be an integer within [low, high]; none otherwise.
std::optional<std::int64_t> clientInt(const Json& message, std::string_view key, std::int64_t low,
                                      std::int64_t high);

}  // namespace zolv::testing_server
