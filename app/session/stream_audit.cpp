/*
 * Checks a stream of snapshot and event messages against version and turn-id rules, appending each
 * breach to a list instead of stopping. observe routes each message to observeSnapshot or
 * observeEvent. Both share the known version, the open step's base and payload versions and event
 * count, the last event, and whether a snapshot just came. restart clears that state between
 * sessions, and finish checks for a step left open at the end.
 */
#include "session/stream_audit.h"

#include <limits>

namespace zolv {

void StreamAudit::problem(std::string text) {
  // The number is messages_ at that moment, so the first observed message is 1; problems raised by
  // restart or finish carry the last message's number.
  problems_.push_back("message " + std::to_string(messages_) + ": " + std::move(text));
}

void StreamAudit::restart() {
  if (stepOpen_) problem("restart inside an open step");
  version_.reset();
  stepOpen_ = false;
  lastTurnId_ = 0;
  lastEvent_.reset();
  afterSnapshot_ = false;
}

void StreamAudit::finish() {
  if (stepOpen_) problem("the stream ends inside a step (no stepEnd)");
}

void StreamAudit::checkTurnId(std::int64_t turnId, const char* where) {
  // The last id of the range has no successor.
  const bool next = lastTurnId_ < std::numeric_limits<std::int64_t>::max() && turnId == lastTurnId_ + 1;
  // Only the same id again or exactly one more passes: after 3, ids 3 and 4 pass, while 2 or 5 is
  // reported.
  if (turnId != lastTurnId_ && !next) {
    problem(std::string(where) + ": turn id " + std::to_string(turnId) + " after " + std::to_string(lastTurnId_));
  }
  // The mark only grows, so a backward id is reported but does not lower the id that later ones
  // are checked against.
  if (turnId > lastTurnId_) lastTurnId_ = turnId;
}

void StreamAudit::observe(const StreamMessage& message) {
  ++messages_;
  if (const auto* snapshot = std::get_if<StreamSnapshot>(&message)) {
    observeSnapshot(*snapshot);
  } else {
    observeEvent(std::get<StreamEvent>(message));
  }
}

void StreamAudit::observeSnapshot(const StreamSnapshot& snapshot) {
  ++snapshots_;
  if (stepOpen_) {
    problem("a snapshot inside an open step");
    // The step is closed here so that later events start a new step instead of being counted into
    // this one.
    stepOpen_ = false;
  }
  if (version_ && snapshot.payload.stateVersion != *version_) {
    problem("a snapshot moved the version from " + std::to_string(*version_) + " to " +
            std::to_string(snapshot.payload.stateVersion));
  }
  version_ = snapshot.payload.stateVersion;
  if (snapshot.payload.turn) checkTurnId(snapshot.payload.turn->turnId, "snapshot");
  afterSnapshot_ = true;
}

void StreamAudit::observeEvent(const StreamEvent& event) {
  // A repeat counts only directly after a snapshot and only when the event equals the previous one
  // exactly; any later event clears afterSnapshot_.
  const bool repeat = afterSnapshot_ && lastEvent_ && *lastEvent_ == event.event;
  afterSnapshot_ = false;
  const std::int64_t payloadVersion = event.payload.stateVersion;
  const bool turnStarted = event.event.value("type", "") == "turn_started";

  if (repeat) {
    // The last event shown again after a refused action.
    if (!event.stepEnd) problem("a repeated event without stepEnd");
    if (version_ && payloadVersion != *version_) problem("a repeated event moved the version");
    return;
  }
  lastEvent_ = event.event;

  if (turnStarted) {
    ++turnsAnnounced_;
    if (stepOpen_) problem("\"turn_started\" inside an open step");
    if (!event.stepEnd) problem("\"turn_started\" without stepEnd");
    if (version_ && payloadVersion != *version_) problem("\"turn_started\" moved the version");
    version_ = payloadVersion;
    // A missing turnId reads as -1, which checkTurnId always reports, since lastTurnId_ starts at
    // 0 and never drops.
    const std::int64_t turnId = event.event.value("turnId", std::int64_t{-1});
    checkTurnId(turnId, "turn_started");
    if (!event.payload.turn || event.payload.turn->turnId != turnId) {
      problem("\"turn_started\" whose payload does not show its turn");
    }
    return;
  }

  ++engineEvents_;
  if (!stepOpen_) {
    stepOpen_ = true;
    // With no version known yet the base is 0, but the closing check below is skipped anyway
    // because it needs version_.
    stepBaseVersion_ = version_.value_or(0);
    stepPayloadVersion_ = payloadVersion;
    stepEvents_ = 0;
  } else if (payloadVersion != stepPayloadVersion_) {
    problem("events of one step carry different versions");
  }
  ++stepEvents_;
  if (event.stepEnd) {
    ++steps_;
    stepOpen_ = false;
    std::int64_t expected = 0;
    // Example: base 10 and a three-event step must end at payload version 13; a sum that overflows
    // is reported as a mismatch.
    const bool overflows = __builtin_add_overflow(stepBaseVersion_, std::int64_t{stepEvents_}, &expected);
    if (version_ && (overflows || payloadVersion != expected)) {
      problem("a step of " + std::to_string(stepEvents_) + " events moved the version from " +
              std::to_string(stepBaseVersion_) + " to " + std::to_string(payloadVersion));
    }
    // The step's payload version is adopted even after a mismatch, so one bad step is reported
    // once instead of throwing off every later check.
    version_ = payloadVersion;
  }
}

}  // namespace zolv
