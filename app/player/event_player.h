#pragma once

// Turns a session's stream of snapshots and events into a paced presentation
// on a `PresentedState`, one timed beat at a time, and carries the local
// player's actions the other way: shown at once, then sent through the port.
//
// Everything runs on the UI event loop, with at most one beat timer. Sessions
// may deliver messages synchronously from inside `attach` and `send`; every
// operation finishes its own state changes before it calls out to the port.
// An event that the playbook cannot present (a malformed event from a buggy or
// hostile server) is logged and skipped; presentation goes on with the next.

#include "multiplayer/protocol/wire.h"
#include "player/beat_scheduler.h"
#include "player/game_play.h"
#include "session/player_action.h"
#include "player/player_port.h"
#include "player/presented_state.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zolv {

// A beat speed factor.
struct Pace {
  double speed = 1.0;

  static const Pace normal;
  static const Pace catchUp;
  static const Pace fastCatchUp;
};

inline const Pace Pace::normal{1.0};
inline const Pace Pace::catchUp{0.3};
inline const Pace Pace::fastCatchUp{0.05};

class EventPlayer {
 public:
  // With no scheduler given, beats run on the shared frame clock's time, at
  // the table's one speed. The port, the state and a given scheduler must
  // outlive the player.
  EventPlayer(Playbook playbook, PlayerPort& port, PresentedState& state, BeatScheduler* scheduler = nullptr);
  ~EventPlayer();

  EventPlayer(const EventPlayer&) = delete;
  EventPlayer& operator=(const EventPlayer&) = delete;

  // Attaches to the port; its messages are presented from then on. Nothing
  // the session throws while attaching leaves here: a session resumed from a
  // draft may fail on its first steps (its bots run inside `attach`). The
  // player is then disposed and the failure returned, for its host to refuse
  // the draft and seat the player at a new match. None otherwise.
  std::optional<std::string> start();
  // True while the table may take input: not disposed, no beat running or
  // paused, nothing queued, no echo awaited, no earlier action still
  // unanswered by the port, and the presented turn is the local seat's
  // (whatever its phase).
  bool canAct() const;
  // Shows the action at once (as the playbook plans it) and sends it. Does
  // nothing when `canAct` is false or the playbook has no plan for it.
  void act(const PlayerAction& action);
  // Freezes the running beat; `resume` continues it with the time it had left.
  void pause();
  void resume();
  // Ends the running or frozen beat at once and drops its trail.
  void finishBeat();
  // Stops everything and detaches from the port; every entry point does
  // nothing afterwards.
  void dispose();

  PresentedState& state() const { return state_; }
  bool isPaused() const { return pausedRemaining_.has_value(); }
  bool isBeating() const { return beatTimer_ != 0; }
  // What is left of the running beat: counting down while it runs, frozen
  // while paused; none without a beat. Tables derive every beat-keyed
  // progress from it, so a paused beat holds still on screen too.
  std::optional<BeatDuration> beatRemaining() const;
  std::size_t queuedCount() const { return queue_.size(); }

  // The length of a beat after catch-up pacing.
  static BeatDuration pacedDuration(BeatDuration length, bool catchUp, int distanceIndex);

 private:
  using EventRef = std::shared_ptr<const StreamEvent>;

  void onMessage(const StreamMessage& message);
  void onBeatTimer(std::uint64_t generation);
  void pump();
  void presentNext();
  void beginBeat(const GamePlayPtr& play, MatchViewPayload keyframe, bool catchUp, int distanceIndex);
  void armBeat(BeatDuration length);
  void cancelBeatTimer();
  void completeBeat(bool skipTrail);
  void maybeReady(const std::optional<MatchViewPayload>& payload);
  // Runs an entry point; a failure is logged and the presentation goes on
  // with whatever is still queued.
  void guarded(const char* where, const std::function<void()>& body);

  Playbook playbook_;
  PlayerPort& port_;
  PresentedState& state_;
  std::unique_ptr<BeatScheduler> ownScheduler_;
  BeatScheduler& scheduler_;

  std::deque<EventRef> queue_;
  BeatScheduler::TimerId beatTimer_ = 0;  // 0: no beat timer runs
  std::uint64_t beatGeneration_ = 0;
  std::optional<BeatTime> beatDeadline_;
  std::optional<BeatDuration> pausedRemaining_;
  PlayerPort::Detach detach_;
  std::int64_t lastReadyTurnId_ = -1;
  bool disposed_ = false;
  EventRef pendingOwnEvent_;
  std::function<bool(const StreamEvent&)> echo_;
};

}  // namespace zolv
