#pragma once

// One table's match, kept in the engine's match registry of its game under a
// handle. The engine holds the state; this object owns the handle (destroyed
// with it), asks the engine for each seat's view, applies a seat's action,
// plays a seat's default move and runs the computer players one step at a
// time. After every call it keeps the few facts the table needs (status,
// winner, the seat the match waits for).
//
// Actions reach it only after the table has read them with the client's
// strict readers and range checks: the engine ends the process on input it
// could not have produced.

#include "engine/json_read.h"
#include "engine/types.h"
#include "multiplayer/protocol/wire.h"
#include "session/player_action.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zolv::testing_server {

// The result of one registry call.
struct RegistryOutcome {
  bool ok = true;            // false: the rules refused the action
  std::string error;         // the engine's player-facing message when refused
  std::vector<Json> events;  // the step's events, in order
  bool stepped = false;      // computer-player steps: whether anything moved
};

class RegistryMatch {
 public:
  // A new match in the game's registry; `bots` has one flag per seat (4 or 6).
  RegistryMatch(GameType game, const std::vector<bool>& bots);
  ~RegistryMatch();
  RegistryMatch(const RegistryMatch&) = delete;
  RegistryMatch& operator=(const RegistryMatch&) = delete;

  GameType game() const { return game_; }
  int seatCount() const { return static_cast<int>(bots_.size()); }
  std::uint64_t handle() const { return handle_; }
  const std::vector<Json>& creationEvents() const { return creationEvents_; }

  MatchStatus status() const { return status_; }
  std::optional<int> winner() const { return winner_; }
  // The seat whose move the match waits for; none while only the engine can
  // move (a reveal, a scoring) or once the match is over.
  std::optional<int> actingSeat() const { return actingSeat_; }

  // The seat's own view (the game's player-view form).
  Json view(int seat) const;

  // A seat's action; an action of the other game is refused like a rule.
  RegistryOutcome act(int seat, const PlayerAction& action);
  // The move the engine makes for a seat whose time ran out.
  RegistryOutcome takeDefault(int seat);
  // One automatic step: a computer player's move, a reveal or a scoring.
  RegistryOutcome botStep();

  // Matches of this process still holding a registry handle.
  static int liveCount();

 private:
  RegistryOutcome read(const std::string& replyText, bool stepReply);
  void learn(const Json& match);
  std::string levelsJson() const;
  void destroy();

  GameType game_;
  std::vector<bool> bots_;
  std::uint64_t handle_ = 0;
  std::vector<Json> creationEvents_;
  MatchStatus status_ = MatchStatus::inProgress;
  std::optional<int> winner_;
  std::optional<int> actingSeat_;
};

}  // namespace zolv::testing_server
