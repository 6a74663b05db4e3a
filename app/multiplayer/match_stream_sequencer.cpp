#include "multiplayer/match_stream_sequencer.h"

#include <QDebug>

#include <iterator>
#include <limits>
#include <utility>

namespace zolv {

namespace {

// Whether `value` passes `reference` by more than `limit`, without the
// overflow that `value - reference` could make.
bool passesBy(std::int64_t value, std::int64_t reference, std::int64_t limit) {
  if (reference > std::numeric_limits<std::int64_t>::max() - limit) return false;
  return value > reference + limit;
}

void logRefusedEvent(const char* why, const EventMessage& message, std::int64_t shown) {
  qWarning("MatchSession: refused an event whose state version %lld %s (shown: %lld)",
           static_cast<long long>(message.event.payload.stateVersion), why, static_cast<long long>(shown));
}

}  // namespace

MatchStreamSequencer::MatchStreamSequencer(std::function<void()> requestSnapshot)
    : requestSnapshot_(std::move(requestSnapshot)) {}

std::uint64_t MatchStreamSequencer::install(MatchStreamHandlers handlers) {
  handlers_ = std::move(handlers);
  const std::uint64_t token = handlersToken_ = ++nextHandlersToken_;
  if (handlers_.onStream) {
    // The versions were already taken from the newest message when it came:
    // the buffer is only handed over.
    const StreamHandler onStream = handlers_.onStream;
    if (bufferedSnapshot_) {
      const StreamSnapshot snapshot = std::move(*bufferedSnapshot_);
      bufferedSnapshot_.reset();
      onStream(snapshot);
    }
    const std::vector<StreamEvent> events = std::move(bufferedEvents_);
    bufferedEvents_.clear();
    for (const StreamEvent& event : events) onStream(event);
  }
  return token;
}

void MatchStreamSequencer::detach(std::uint64_t token) {
  if (handlersToken_ == token) clearHandlers();
}

void MatchStreamSequencer::clearHandlers() {
  handlers_ = MatchStreamHandlers{};
  handlersToken_ = 0;
}

void MatchStreamSequencer::awaitSnapshot() {
  checking_ = false;
  awaitingSnapshot_ = true;
  bufferedEvents_.clear();
}

void MatchStreamSequencer::forgetOrder() {
  shownVersion_.reset();
  seqShownOnLink_ = false;
  early_.clear();
}

void MatchStreamSequencer::keepEarly(const EventMessage& message) {
  if (!message.seq || (lastSeq_ && *message.seq <= *lastSeq_)) return;
  if (early_.size() >= kMaxEarlyEvents && early_.find(*message.seq) == early_.end()) {
    // Bounded: the newest are dropped, the snapshot awaited covers them.
    if (*message.seq > early_.rbegin()->first) return;
    early_.erase(std::prev(early_.end()));
  }
  early_.insert_or_assign(*message.seq, message);
}

bool MatchStreamSequencer::takeEarly(const Applied& applied) {
  bool delivered = false;
  while (!early_.empty() && lastSeq_ && !awaitingSnapshot_) {
    const auto first = early_.begin();
    if (first->first <= *lastSeq_) {
      early_.erase(first);
      continue;
    }
    if (*lastSeq_ == std::numeric_limits<std::int64_t>::max() || first->first != *lastSeq_ + 1) break;
    const EventMessage message = std::move(first->second);
    early_.erase(first);
    if (const char* why = eventRefusal(message)) {
      // Refused, like one that came in its turn; the next one is a gap.
      logRefusedEvent(why, message, shownVersion_.value_or(0));
      continue;
    }
    apply(message, applied);
    delivered = true;
  }
  return delivered;
}

bool MatchStreamSequencer::olderThanShown(std::optional<std::int64_t> seq, std::int64_t version) const {
  if (!shownVersion_) return false;
  return version < *shownVersion_ || (seq && lastSeq_ && *seq < *lastSeq_);
}

bool MatchStreamSequencer::beyondReach(std::optional<std::int64_t> seq, std::int64_t version) const {
  if (shownVersion_ && passesBy(version, *shownVersion_, kMaxAhead)) return true;
  return seq && seqShownOnLink_ && lastSeq_ && passesBy(*seq, *lastSeq_, kMaxAhead);
}

const char* MatchStreamSequencer::eventRefusal(const EventMessage& message) const {
  if (!shownVersion_) return nullptr;
  const std::int64_t version = message.event.payload.stateVersion;
  if (passesBy(version, *shownVersion_, kMaxStepEvents)) return "passes the one shown by more than a step";
  // Kept, a state behind would take the table back, and one far behind
  // would make every real message after it look far ahead: the table would
  // stay where it is while the match goes on.
  if (!message.replay && version < *shownVersion_) return "falls back from the one shown";
  return nullptr;
}

void MatchStreamSequencer::requestState(bool check) {
  checking_ = check;
  awaitingSnapshot_ = true;
  bufferedEvents_.clear();
  requestSnapshot_();
}

MatchStreamSequencer::SnapshotTaken MatchStreamSequencer::takeSnapshot(const SnapshotMessage& message,
                                                                       const Accepted& accepted,
                                                                       const Applied& applied) {
  if (beyondReach(message.seq, message.snapshot.payload.stateVersion)) {
    // Kept, its numbers would make every real snapshot after it look old and
    // every real event a gap: the table would stay where it is while the
    // match goes on. A snapshot awaited is still awaited.
    qWarning("MatchSession: refused a snapshot beyond what could follow the stream shown (seq %lld after %lld, "
             "version %lld after %lld)",
             static_cast<long long>(message.seq.value_or(-1)), static_cast<long long>(lastSeq_.value_or(-1)),
             static_cast<long long>(message.snapshot.payload.stateVersion),
             static_cast<long long>(shownVersion_.value_or(-1)));
    return SnapshotTaken::refused;
  }
  const bool late = olderThanShown(message.seq, message.snapshot.payload.stateVersion);
  if (accepted) accepted(late);
  if (late) {
    // A late copy (delayed, duplicated or overtaken on the way): showing it
    // would take the table back to a state the server has left, and the
    // next action would be sent against it. A snapshot still awaited comes
    // after it.
    qWarning("MatchSession: dropped a snapshot older than the stream shown (seq %lld, version %lld)",
             static_cast<long long>(message.seq.value_or(-1)),
             static_cast<long long>(message.snapshot.payload.stateVersion));
    return SnapshotTaken::late;
  }
  const bool wasCheck = std::exchange(checking_, false);
  if (wasCheck && awaitingSnapshot_ && message.seq && message.seq == lastSeq_ &&
      message.snapshot.payload.stateVersion == baseVersion_) {
    awaitingSnapshot_ = false;
    return takeEarly(applied) ? SnapshotTaken::shown : SnapshotTaken::confirmed;
  }
  lastSeq_ = message.seq;
  seqShownOnLink_ = message.seq.has_value();
  awaitingSnapshot_ = false;
  bufferedEvents_.clear();
  baseVersion_ = message.snapshot.payload.stateVersion;
  shownVersion_ = baseVersion_;
  deliver(message.snapshot);
  // Events that overtook it on the way go on from it.
  takeEarly(applied);
  return SnapshotTaken::shown;
}

bool MatchStreamSequencer::takeEvent(const EventMessage& message, const Applied& applied) {
  // Kept or left out, an event is judged when its turn comes (the snapshot
  // awaited may pass it meanwhile), and it answers nothing before.
  if (awaitingSnapshot_) {
    if (!message.replay) keepEarly(message);
    return false;
  }
  if (!message.replay) {
    // The last number of the range has no successor: whatever follows it
    // is a gap.
    const bool next = message.seq && lastSeq_ && *lastSeq_ < std::numeric_limits<std::int64_t>::max() &&
                      *message.seq == *lastSeq_ + 1;
    if (!next) {
      keepEarly(message);
      requestState(false);
      return false;
    }
  }
  if (const char* refusal = eventRefusal(message)) {
    // Its number is the next one, but no step moves the state there. The
    // sequence stays: a real event with this number may still come, and if
    // none does, the next one is a gap.
    logRefusedEvent(refusal, message, shownVersion_.value_or(0));
    return false;
  }
  if (message.replay && shownVersion_ && message.event.payload.stateVersion < *shownVersion_) {
    // A moment shown before: showing it again would take the table back,
    // and the next action would be sent against it.
    qWarning("MatchSession: dropped a replayed event older than the stream shown (version %lld)",
             static_cast<long long>(message.event.payload.stateVersion));
    return false;
  }
  apply(message, applied);
  return true;
}

void MatchStreamSequencer::apply(const EventMessage& message, const Applied& applied) {
  if (!message.replay) {
    lastSeq_ = message.seq;
    seqShownOnLink_ = true;
  }
  baseVersion_ = message.event.payload.stateVersion;
  shownVersion_ = baseVersion_;
  if (applied) applied(message);
  deliver(message.event);
}

bool MatchStreamSequencer::takeRejected(const RejectedMessage& message, const Accepted& accepted) {
  if (beyondReach(std::nullopt, message.snapshot.payload.stateVersion)) {
    qWarning("MatchSession: refused the state of a refusal beyond what could follow the stream shown (version %lld "
             "after %lld)",
             static_cast<long long>(message.snapshot.payload.stateVersion),
             static_cast<long long>(shownVersion_.value_or(-1)));
    return false;
  }
  const bool late = olderThanShown(std::nullopt, message.snapshot.payload.stateVersion);
  if (accepted) accepted(late);
  if (late) {
    // The refusal of an older action, overtaken by the stream: its state is
    // not shown again.
    return false;
  }
  baseVersion_ = message.snapshot.payload.stateVersion;
  shownVersion_ = baseVersion_;
  if (handlers_.onStream) {
    const StreamHandler onStream = handlers_.onStream;
    onStream(message.snapshot);
  }
  return true;
}

void MatchStreamSequencer::takeReaction(const ReactionMessage& message) const {
  const auto& handler = message.sticker ? handlers_.onSticker : handlers_.onEmote;
  if (handler) {
    const auto call = handler;
    call(message.seat, message.code);
  }
}

void MatchStreamSequencer::takeSeatKicked(const SeatKickedMessage& message) const {
  if (handlers_.onSeatKicked) {
    const auto onSeatKicked = handlers_.onSeatKicked;
    onSeatKicked(message.seat, message.reason);
  }
}

void MatchStreamSequencer::reset() {
  lastSeq_.reset();
  seqShownOnLink_ = false;
  awaitingSnapshot_ = false;
  checking_ = false;
  shownVersion_.reset();
  early_.clear();
  bufferedSnapshot_.reset();
  bufferedEvents_.clear();
}

void MatchStreamSequencer::deliver(const StreamMessage& message) {
  if (handlers_.onStream) {
    const StreamHandler onStream = handlers_.onStream;
    onStream(message);
    return;
  }
  if (const auto* snapshot = std::get_if<StreamSnapshot>(&message)) {
    bufferedSnapshot_ = *snapshot;
    bufferedEvents_.clear();
  } else {
    bufferedEvents_.push_back(std::get<StreamEvent>(message));
  }
}

}  // namespace zolv
