#include "multiplayer/match_stream_sequencer.h"

#include <utility>

namespace zolv {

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

void MatchStreamSequencer::requestState(bool check) {
  checking_ = check;
  awaitingSnapshot_ = true;
  bufferedEvents_.clear();
  requestSnapshot_();
}

bool MatchStreamSequencer::takeSnapshot(const SnapshotMessage& message) {
  const bool wasCheck = std::exchange(checking_, false);
  if (wasCheck && awaitingSnapshot_ && message.seq && message.seq == lastSeq_ &&
      message.snapshot.payload.stateVersion == baseVersion_) {
    awaitingSnapshot_ = false;
    return false;
  }
  lastSeq_ = message.seq;
  awaitingSnapshot_ = false;
  bufferedEvents_.clear();
  baseVersion_ = message.snapshot.payload.stateVersion;
  deliver(message.snapshot);
  return true;
}

bool MatchStreamSequencer::takeEvent(const EventMessage& message) {
  if (awaitingSnapshot_) return false;
  if (!message.replay) {
    if (!message.seq || !lastSeq_ || *message.seq != *lastSeq_ + 1) {
      requestState(false);
      return false;
    }
    lastSeq_ = message.seq;
  }
  baseVersion_ = message.event.payload.stateVersion;
  deliver(message.event);
  return true;
}

void MatchStreamSequencer::takeRejected(const RejectedMessage& message) {
  baseVersion_ = message.snapshot.payload.stateVersion;
  if (handlers_.onStream) {
    const StreamHandler onStream = handlers_.onStream;
    onStream(message.snapshot);
  }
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
  awaitingSnapshot_ = false;
  checking_ = false;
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
