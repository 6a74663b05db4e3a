#include "player/event_player.h"

#include "widgets/paint/table_speed.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

namespace zolv {

namespace {

constexpr std::size_t kLoggedTypeLimit = 64;

std::optional<std::int64_t> seatOf(const Json& event) {
  if (!event.is_object()) {
    return std::nullopt;
  }
  const auto it = event.find("seat");
  if (it == event.end() || !it->is_number_integer()) {
    return std::nullopt;
  }
  return it->get<std::int64_t>();
}

// The event's "type" for a log line; server text, so kept short.
std::string typeOf(const Json& event) {
  if (event.is_object()) {
    const auto it = event.find("type");
    if (it != event.end() && it->is_string()) {
      std::string type = it->get<std::string>();
      if (type.size() > kLoggedTypeLimit) {
        type.resize(kLoggedTypeLimit);
      }
      return type;
    }
  }
  return "?";
}

void logWarning(const std::string& line) { qWarning("EventPlayer: %s", line.c_str()); }

std::string describeCurrentException() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

}  // namespace

EventPlayer::EventPlayer(Playbook playbook, PlayerPort& port, PresentedState& state, BeatScheduler* scheduler)
    : playbook_(std::move(playbook)),
      port_(port),
      state_(state),
      ownScheduler_(scheduler == nullptr ? std::make_unique<FrameClockBeatScheduler>() : nullptr),
      scheduler_(scheduler == nullptr ? *ownScheduler_ : *scheduler) {}

EventPlayer::~EventPlayer() { dispose(); }

std::optional<std::string> EventPlayer::start() {
  if (disposed_ || detach_) {
    return std::nullopt;
  }
  PlayerPort::Detach detach;
  try {
    detach = port_.attach([this](const StreamMessage& message) {
      guarded("message delivery", [&] { onMessage(message); });
    });
  } catch (...) {
    // Thrown on the UI event loop, this would end the program. A disposed
    // player ignores whatever the broken session may still deliver.
    std::string failure = describeCurrentException();
    dispose();
    return failure;
  }
  // A listener may dispose the player while the session delivers its first
  // messages from inside `attach`; the handler must not outlive it then.
  if (disposed_) {
    if (detach) detach();
    return std::nullopt;
  }
  detach_ = std::move(detach);
  return std::nullopt;
}

bool EventPlayer::canAct() const {
  // One choice, one send: whatever the action, instant or animated, the
  // next waits until the session has the server's answer to this one.
  if (disposed_ || beatTimer_ != 0 || pausedRemaining_ || !queue_.empty() || echo_ || port_.awaitingAnswer()) {
    return false;
  }
  const auto& payload = state_.payload();
  return payload && payload->turn && payload->turn->seat == port_.mySeat();
}

void EventPlayer::act(const PlayerAction& action) {
  if (!canAct()) {
    return;
  }
  std::optional<ActPlan> plan;
  try {
    plan = playbook_.plan(action, *state_.payload(), port_.mySeat());
  } catch (...) {
    logWarning("no plan for " + toString(action) + ": " + describeCurrentException());
    return;
  }
  if (!plan || !plan->play) {
    return;
  }
  // The state changes before `send`: an offline session answers from inside
  // it, and its events must find the optimistic beat already running.
  const MatchViewPayload before = *state_.payload();
  const BeatDuration length = plan->play->duration();
  if (length == BeatDuration::zero()) {
    state_.commitSilent(plan->play, std::move(plan->optimistic));
  } else {
    echo_ = std::move(plan->isEcho);
    armBeat(length);
    state_.begin(plan->play, std::move(plan->optimistic), length);
  }
  if (disposed_) {
    return;
  }
  try {
    port_.send(action);
  } catch (...) {
    logWarning("sending " + toString(action) + " failed: " + describeCurrentException());
    // With no echo on its way the optimistic move never happened: show the
    // table as it was, or it would wait for the echo for ever.
    if (!disposed_ && echo_) {
      cancelBeatTimer();
      echo_ = nullptr;
      state_.seek(before);
    }
  }
}

void EventPlayer::pause() {
  if (disposed_ || beatTimer_ == 0 || pausedRemaining_) {
    return;
  }
  const std::optional<BeatTime> deadline = beatDeadline_;
  cancelBeatTimer();
  BeatDuration remaining = BeatDuration::zero();
  if (deadline) {
    remaining = std::max(*deadline - scheduler_.now(), BeatDuration::zero());
  }
  pausedRemaining_ = remaining;
}

std::optional<BeatDuration> EventPlayer::beatRemaining() const {
  if (pausedRemaining_) {
    return pausedRemaining_;
  }
  if (beatTimer_ == 0 || !beatDeadline_) {
    return std::nullopt;
  }
  return std::max(*beatDeadline_ - scheduler_.now(), BeatDuration::zero());
}

void EventPlayer::resume() {
  if (disposed_ || !pausedRemaining_) {
    return;
  }
  const BeatDuration remaining = *pausedRemaining_;
  pausedRemaining_.reset();
  if (remaining > BeatDuration::zero()) {
    armBeat(remaining);
  } else {
    guarded("resume", [&] { completeBeat(false); });
  }
}

void EventPlayer::finishBeat() {
  if (disposed_) {
    return;
  }
  if (pausedRemaining_) {
    pausedRemaining_.reset();
  } else if (beatTimer_ == 0) {
    return;
  } else {
    cancelBeatTimer();
  }
  guarded("finish beat", [&] { completeBeat(true); });
}

void EventPlayer::dispose() {
  if (disposed_) {
    return;
  }
  disposed_ = true;
  cancelBeatTimer();
  pausedRemaining_.reset();
  pendingOwnEvent_.reset();
  queue_.clear();
  echo_ = nullptr;
  if (detach_) {
    PlayerPort::Detach detach = std::move(detach_);
    detach_ = nullptr;
    detach();
  }
}

BeatDuration EventPlayer::pacedDuration(BeatDuration length, bool catchUp, int distanceIndex) {
  if (length <= BeatDuration::zero()) {
    return length;
  }
  double factor = Pace::normal.speed;
  if (catchUp) {
    // The events up to and including the local player's auto-played one.
    const int n = std::max(distanceIndex, 0) + 1;
    factor = n < 12 ? Pace::catchUp.speed : Pace::fastCatchUp.speed;
  }
  if (factor >= 1.0) {
    return length;
  }
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(length).count();
  const auto scaled = std::llround(static_cast<double>(millis) * factor);
  return std::chrono::milliseconds(std::max<long long>(scaled, 1));
}

void EventPlayer::onMessage(const StreamMessage& message) {
  if (disposed_) {
    return;
  }
  if (const auto* snapshot = std::get_if<StreamSnapshot>(&message)) {
    // The running beat's target is dropped, not committed; a paused beat is
    // dropped with it.
    cancelBeatTimer();
    pausedRemaining_.reset();
    queue_.clear();
    echo_ = nullptr;
    pendingOwnEvent_.reset();
    state_.seek(snapshot->payload);
    maybeReady(snapshot->payload);
    return;
  }
  if (const auto* event = std::get_if<StreamEvent>(&message)) {
    auto queued = std::make_shared<const StreamEvent>(*event);
    if (queued->autoPlayed && seatOf(queued->event) == port_.mySeat()) {
      pendingOwnEvent_ = queued;
    }
    queue_.push_back(std::move(queued));
    pump();
  }
}

void EventPlayer::onBeatTimer(std::uint64_t generation) {
  if (generation != beatGeneration_ || beatTimer_ == 0) {
    return;
  }
  beatTimer_ = 0;
  beatDeadline_.reset();
  if (disposed_) {
    return;
  }
  guarded("beat", [&] { completeBeat(false); });
}

void EventPlayer::pump() {
  // Re-checked on every pass: listeners and the port may act or deliver
  // messages re-entrantly while an event is being presented.
  while (!disposed_ && beatTimer_ == 0 && !pausedRemaining_) {
    if (queue_.empty()) {
      port_.onPresentationIdle();
      return;
    }
    presentNext();
  }
}

void EventPlayer::presentNext() {
  EventRef event = std::move(queue_.front());
  queue_.pop_front();

  const bool catchUp = pendingOwnEvent_ && pendingOwnEvent_ != event;
  int distanceIndex = -1;
  if (catchUp) {
    const auto it = std::find(queue_.begin(), queue_.end(), pendingOwnEvent_);
    if (it != queue_.end()) {
      distanceIndex = static_cast<int>(it - queue_.begin());
    }
  }
  if (pendingOwnEvent_ == event) {
    pendingOwnEvent_.reset();
  }

  GamePlayPtr play;
  std::optional<MatchViewPayload> keyframe;
  bool isEcho = false;
  try {
    play = playbook_.describe(*event, port_.mySeat());
    if (!play) {
      throw std::runtime_error("the playbook gave no play");
    }
    keyframe = playbook_.keyframeFor(*event, state_.payload());
    isEcho = echo_ && echo_(*event);
  } catch (...) {
    logWarning("skipped a \"" + typeOf(event->event) + "\" event that could not be presented: " +
               describeCurrentException());
    return;
  }

  if (isEcho) {
    // The card is already on screen: commit the report without a second
    // animation and without its trail.
    echo_ = nullptr;
    state_.commitEcho(play, *keyframe);
    maybeReady(keyframe);
    return;
  }
  if (play->duration() != BeatDuration::zero()) {
    beginBeat(play, std::move(*keyframe), catchUp, distanceIndex);
    return;
  }
  state_.commitSilent(play, *keyframe);
  maybeReady(keyframe);
  if (disposed_ || beatTimer_ != 0 || pausedRemaining_) {
    return;
  }
  const GamePlayPtr trail = play->trailPlay();
  if (trail && trail->duration() > BeatDuration::zero()) {
    std::optional<MatchViewPayload> trailKeyframe = play->trailKeyframe();
    if (!trailKeyframe) {
      trailKeyframe = state_.payload();
    }
    if (trailKeyframe) {
      beginBeat(trail, std::move(*trailKeyframe), catchUp, distanceIndex);
    }
  }
}

void EventPlayer::beginBeat(const GamePlayPtr& play, MatchViewPayload keyframe, bool catchUp, int distanceIndex) {
  const BeatDuration length = pacedDuration(play->duration(), catchUp, distanceIndex);
  // Armed before the state notifies, so that listeners already see a beat.
  armBeat(length);
  state_.begin(play, std::move(keyframe), length);
}

void EventPlayer::armBeat(BeatDuration length) {
  cancelBeatTimer();
  const std::uint64_t generation = ++beatGeneration_;
  beatDeadline_ = scheduler_.now() + length;
  beatTimer_ = scheduler_.startOneShot(length, [this, generation] { onBeatTimer(generation); });
}

void EventPlayer::cancelBeatTimer() {
  if (beatTimer_ != 0) {
    scheduler_.cancel(beatTimer_);
  }
  beatTimer_ = 0;
  beatDeadline_.reset();
  ++beatGeneration_;
}

void EventPlayer::completeBeat(bool skipTrail) {
  const GamePlayPtr finished = state_.active() ? state_.active()->play : nullptr;
  state_.commit();
  maybeReady(state_.payload());
  if (disposed_ || beatTimer_ != 0 || pausedRemaining_) {
    return;
  }
  const GamePlayPtr trail = (!skipTrail && finished) ? finished->trailPlay() : nullptr;
  if (!trail || trail->duration() < std::chrono::microseconds(1)) {
    pump();
    return;
  }
  std::optional<MatchViewPayload> trailKeyframe = finished->trailKeyframe();
  if (!trailKeyframe) {
    trailKeyframe = state_.payload();
  }
  if (!trailKeyframe) {
    pump();
    return;
  }
  // A trail after a finished beat always runs at its full length.
  beginBeat(trail, std::move(*trailKeyframe), false, -1);
}

void EventPlayer::maybeReady(const std::optional<MatchViewPayload>& payload) {
  if (disposed_ || !payload || !payload->turn) {
    return;
  }
  const TurnInfo& turn = *payload->turn;
  if (turn.seat != port_.mySeat() || turn.phase != TurnPhase::awaitingReady || turn.turnId == lastReadyTurnId_) {
    return;
  }
  lastReadyTurnId_ = turn.turnId;
  port_.ready(turn.turnId);
}

void EventPlayer::guarded(const char* where, const std::function<void()>& body) {
  try {
    body();
    return;
  } catch (...) {
    logWarning(std::string(where) + " failed: " + describeCurrentException());
  }
  // Keep presenting what is still queued. Every failed pass has taken its
  // event off the queue, so this ends.
  for (std::size_t attempts = queue_.size(); attempts > 0 && !queue_.empty(); --attempts) {
    try {
      pump();
      return;
    } catch (...) {
      logWarning(std::string(where) + " failed: " + describeCurrentException());
    }
  }
}

}  // namespace zolv
