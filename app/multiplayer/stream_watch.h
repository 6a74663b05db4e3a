#pragma once

// Notices a silent match stream while the link stays up. The sequence check
// finds a lost event only when the next one arrives; when nothing follows
// (the lost event opened the player's own turn, or the answer to the
// player's move was lost) the table would wait for good. So:
// - a game action or a state request that no stream message answers within
//   `answerMs` asks for the state again;
// - a playing table that hears nothing for `quietMs` asks for the state as a
//   check (the answer is dropped when it shows nothing new);
// - after `silencesBeforeReconnect` unanswered asks in a row the link counts
//   as dead and is reconnected.
// The owner supplies what asking and reconnecting mean; the watch only keeps
// the timers and the count.

#include <QObject>
#include <QTimer>

#include <functional>

namespace zolv {

struct StreamWatchConfig {
  int answerMs = 3000;
  int quietMs = 5000;
  int silencesBeforeReconnect = 3;
};

class StreamWatch final : public QObject {
  Q_OBJECT

 public:
  enum class Ask { resync, check };

  // `ask` sends a state request (a check, or a resynchronisation whose answer
  // is always taken); `reconnect` drops and reopens the link.
  StreamWatch(StreamWatchConfig config, std::function<void(Ask)> ask, std::function<void()> reconnect,
              QObject* parent = nullptr);

  // Watching only while a match is played on a live, authenticated link.
  void setActive(bool active);
  bool active() const { return active_; }

  // The player sent a game action: an answer is due.
  void actionSent();
  // A state request went out (for a gap, or by this watch): a snapshot is due.
  void stateRequested();
  // Any snapshot, event or refusal arrived: the stream is alive.
  void streamHeard();

  // Unanswered asks in a row so far.
  int silences() const { return silences_; }
  bool answerDue() const { return answer_.isActive(); }

 private:
  void onAnswerMissing();
  void onQuiet();

  StreamWatchConfig config_;
  std::function<void(Ask)> ask_;
  std::function<void()> reconnect_;
  QTimer answer_;
  QTimer quiet_;
  bool active_ = false;
  int silences_ = 0;
};

}  // namespace zolv
