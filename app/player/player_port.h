#pragma once

// The one seam between the table's presentation (event player and game
// screens) and whatever produces the match stream: an offline session against
// bots, the scripted tutorial or an online session.

#include "multiplayer/protocol/wire.h"
#include "session/player_action.h"

#include <cstdint>
#include <functional>

namespace zolv {

class PlayerPort {
 public:
  using Detach = std::function<void()>;

  virtual ~PlayerPort() = default;

  // The local player's seat (0..3 or 0..5).
  virtual int mySeat() const = 0;

  // Installs `handler` as the receiver of the session's stream. The session
  // may call it at any time afterwards, also synchronously from inside
  // `attach` and `send`. The returned function removes the handler again, but
  // only while it is still the installed one.
  virtual Detach attach(StreamHandler handler) = 0;

  // The local player is ready for input in this turn (only online sessions
  // act on it).
  virtual void ready(std::int64_t turnId) = 0;

  // Forwards the action. Nothing comes back here: a refused action returns
  // later as a rejection on the session or as a new snapshot.
  virtual void send(const PlayerAction& action) = 0;

  // The session still waits for the answer to the last action sent (only
  // online sessions ever do); no other action may leave meanwhile.
  virtual bool awaitingAnswer() const { return false; }

  // The presentation queue has run empty with no beat running.
  virtual void onPresentationIdle() {}

 protected:
  PlayerPort() = default;
  PlayerPort(const PlayerPort&) = default;
  PlayerPort& operator=(const PlayerPort&) = default;
};

}  // namespace zolv
