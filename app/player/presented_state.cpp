/*
 * Every writer except `commit` bumps `seq_`, logs a label and emits `changed()`. `commit` keeps
 * the id that `begin` produced, so one beat runs from `begin` to `commit`, while the other writers
 * show a payload at once.
 */
#include "player/presented_state.h"

#include <utility>

namespace zolv {

namespace {

std::string labelOf(const GamePlayPtr& play) { return play ? play->label() : std::string(); }

}  // namespace

PresentedState::PresentedState(QObject* parent) : QObject(parent) {}

void PresentedState::begin(GamePlayPtr play, MatchViewPayload target, BeatDuration duration) {
  seq_ += 1;
  // The label is read before `play` is moved into the tween, because after the move the local
  // pointer is empty.
  std::string label = labelOf(play);
  active_ = ActiveTween{seq_, std::move(play), std::move(target), duration};
  addLog(std::move(label));
  Q_EMIT changed();
}

void PresentedState::commit() {
  if (!active_) {
    return;
  }
  payload_ = std::move(active_->target);
  active_.reset();
  Q_EMIT changed();
}

void PresentedState::commitSilent(const GamePlayPtr& play, MatchViewPayload payload) {
  seq_ += 1;
  payload_ = std::move(payload);
  addLog(labelOf(play));
  Q_EMIT changed();
}

void PresentedState::commitEcho(const GamePlayPtr& play, MatchViewPayload payload) {
  seq_ += 1;
  payload_ = std::move(payload);
  addLog(kEchoPrefix + labelOf(play));
  Q_EMIT changed();
}

void PresentedState::seek(MatchViewPayload payload) {
  seq_ += 1;
  active_.reset();
  payload_ = std::move(payload);
  addLog(kSeekLabel);
  Q_EMIT changed();
}

// New entries go to the front and the back is trimmed, so only the newest kLogLimit (40) steps
// remain.
void PresentedState::addLog(std::string label) {
  log_.push_front(PlayLogEntry{seq_, std::move(label)});
  while (log_.size() > kLogLimit) {
    log_.pop_back();
  }
}

}  // namespace zolv
