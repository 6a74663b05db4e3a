/*
 * Two single-shot timers drive the watch: answer_ runs while a reply is due, and quiet_ measures
 * silence on an active table. When answer_ expires, the silence count rises and leads to a resync
 * ask, a reconnect or a give-up. When quiet_ expires with no reply due, a check is asked.
 * streamHeard() resets both timers and the count.
 */
#include "multiplayer/stream_watch.h"

#include <QDebug>

#include <utility>

namespace zolv {

StreamWatch::StreamWatch(StreamWatchConfig config, std::function<void(Ask)> ask, std::function<void()> reconnect,
                         std::function<void()> giveUp, QObject* parent)
    : QObject(parent),
      config_(config),
      ask_(std::move(ask)),
      reconnect_(std::move(reconnect)),
      giveUp_(std::move(giveUp)) {
  // Single-shot: each expiry is handled once, and only the explicit start() calls re-arm the
  // timers.
  answer_.setSingleShot(true);
  quiet_.setSingleShot(true);
  connect(&answer_, &QTimer::timeout, this, [this] { onAnswerMissing(); });
  connect(&quiet_, &QTimer::timeout, this, [this] { onQuiet(); });
}

void StreamWatch::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  answer_.stop();
  silences_ = 0;
  if (active_) {
    quiet_.start(config_.quietMs);
  } else {
    quiet_.stop();
  }
}

void StreamWatch::actionSent() {
  // A deadline already running is kept, so quick repeated actions do not push it back;
  // stateRequested() restarts it.
  if (active_ && !answer_.isActive()) answer_.start(config_.answerMs);
}

void StreamWatch::stateRequested() {
  if (active_) answer_.start(config_.answerMs);
}

void StreamWatch::streamHeard() {
  answer_.stop();
  silences_ = 0;
  if (active_) quiet_.start(config_.quietMs);
}

void StreamWatch::streamContinued() {
  reconnects_ = 0;
  streamHeard();
}

void StreamWatch::onAnswerMissing() {
  if (!active_) return;
  ++silences_;
  // With the defaults 3 and 1, the third missed answer reconnects and counts 1; three more then
  // give up.
  if (silences_ >= config_.silencesBeforeReconnect) {
    silences_ = 0;
    if (reconnects_ >= config_.reconnectsBeforeGivingUp) {
      qWarning("MatchSession: the game stream did not go on after %d reconnects; the link is lost", reconnects_);
      answer_.stop();
      quiet_.stop();
      if (giveUp_) giveUp_();
      return;
    }
    ++reconnects_;
    qWarning("MatchSession: the game server left %d asks unanswered; reconnecting", config_.silencesBeforeReconnect);
    quiet_.start(config_.quietMs);
    if (reconnect_) reconnect_();
    return;
  }
  quiet_.start(config_.quietMs);
  if (ask_) ask_(Ask::resync);
}

void StreamWatch::onQuiet() {
  if (!active_) return;
  // A reply is already due and answer_ will handle it, so the quiet check is only postponed.
  if (answer_.isActive()) {
    quiet_.start(config_.quietMs);
    return;
  }
  if (ask_) ask_(Ask::check);
}

}  // namespace zolv
