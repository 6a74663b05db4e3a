#pragma once

// What the table shows: the payload presented so far, the beat animating
// right now and a counter that moves on every presentation step. The event
// player is its only writer; screens listen to `changed()` and rebuild.

#include "multiplayer/protocol/payload.h"
#include "player/beat_scheduler.h"
#include "player/game_play.h"

#include <QObject>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace zolv {

// The beat that is animating.
struct ActiveTween {
  std::int64_t id = 0;  // the `seq` its begin produced: screens key per-beat animations on it
  GamePlayPtr play;
  MatchViewPayload target;  // becomes the payload when the beat ends
  BeatDuration duration{};  // as armed, after catch-up pacing
};

// One line of the debug log: the label of the step it records.
struct PlayLogEntry {
  std::int64_t seq = 0;
  std::string label;
};

class PresentedState : public QObject {
  Q_OBJECT

 public:
  static constexpr std::size_t kLogLimit = 40;
  // A seek carries no play; its log line reads this.
  static constexpr const char* kSeekLabel = "seek";
  static constexpr const char* kEchoPrefix = "echo · ";

  explicit PresentedState(QObject* parent = nullptr);

  std::int64_t seq() const { return seq_; }
  // None until the first snapshot.
  const std::optional<MatchViewPayload>& payload() const { return payload_; }
  const std::optional<ActiveTween>& active() const { return active_; }
  // Newest first, at most kLogLimit entries.
  const std::deque<PlayLogEntry>& log() const { return log_; }

  // Starts a beat towards `target`; the payload stays until `commit`.
  void begin(GamePlayPtr play, MatchViewPayload target, BeatDuration duration);
  // Ends the running beat: its target becomes the payload. Without a beat it
  // does nothing and does not notify.
  void commit();
  // Shows `payload` at once as a step of its own (no beat).
  void commitSilent(const GamePlayPtr& play, MatchViewPayload payload);
  // Shows `payload` at once for the session's report of a step that is
  // already on screen; logged with the "echo · " prefix.
  void commitEcho(const GamePlayPtr& play, MatchViewPayload payload);
  // Jumps to `payload`, dropping a running beat without committing it.
  void seek(MatchViewPayload payload);

 Q_SIGNALS:
  void changed();

 private:
  void addLog(std::string label);

  std::int64_t seq_ = 0;
  std::optional<MatchViewPayload> payload_;
  std::optional<ActiveTween> active_;
  std::deque<PlayLogEntry> log_;
};

}  // namespace zolv
