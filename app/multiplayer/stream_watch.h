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
//   as dead and is reconnected;
// - when the stream has not gone on after `reconnectsBeforeGivingUp`
//   such reconnects, the next such run of silences gives the link up (the
//   table shows it lost, with its Retry) instead of reconnecting for ever.
// Only what moves or confirms the table counts as the stream heard: a
// message the client refuses (a late copy, numbers that cannot follow what
// is shown) is no answer, or a server that sends only such messages would
// hold the table on a state it has left.
// The owner supplies what asking, reconnecting and giving up mean; the watch
// only keeps the timers and the counts.

#include <QObject>
#include <QTimer>

#include <functional>

namespace zolv {

struct StreamWatchConfig {
  int answerMs = 3000;
  int quietMs = 5000;
  int silencesBeforeReconnect = 3;
  int reconnectsBeforeGivingUp = 1;
};

class StreamWatch final : public QObject {
  Q_OBJECT

 public:
  enum class Ask { resync, check };

  // `ask` sends a state request (a check, or a resynchronisation whose answer
  // is always taken); `reconnect` drops and reopens the link; `giveUp` ends
  // the link for good, until the user retries.
  StreamWatch(StreamWatchConfig config, std::function<void(Ask)> ask, std::function<void()> reconnect,
              std::function<void()> giveUp, QObject* parent = nullptr);

  // Watching only while a match is played on a live, authenticated link.
  void setActive(bool active);
  bool active() const { return active_; }

  // The player sent a game action: an answer is due.
  void actionSent();
  // A state request went out (for a gap, or by this watch): a snapshot is due.
  void stateRequested();
  // A snapshot, event or refusal moved the table: the stream is alive.
  void streamHeard();
  // The stream went on from what the table showed (an event in sequence, or
  // a check that found the table up to date): also what a reconnect was for,
  // so the reconnects start counting afresh. A snapshot alone does not do
  // this: the first one after a reconnect is always taken, and a server that
  // can send nothing that follows it has not come back.
  void streamContinued();
  // The table was left: a later one starts with no reconnects counted.
  void forgetReconnects() { reconnects_ = 0; }

  // Unanswered asks in a row so far.
  int silences() const { return silences_; }
  // Reconnects since the stream last went on.
  int reconnects() const { return reconnects_; }
  bool answerDue() const { return answer_.isActive(); }

 private:
  void onAnswerMissing();
  void onQuiet();

  StreamWatchConfig config_;
  std::function<void(Ask)> ask_;
  std::function<void()> reconnect_;
  std::function<void()> giveUp_;
  QTimer answer_;
  QTimer quiet_;
  bool active_ = false;
  int silences_ = 0;
  int reconnects_ = 0;
};

}  // namespace zolv
