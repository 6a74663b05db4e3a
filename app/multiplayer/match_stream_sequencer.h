#pragma once

// The game stream of one online table, between the socket and the session.
// Every event but a replayed one must carry the sequence number after the
// last one; after a gap the sequencer asks the server for a snapshot and
// drops events until it comes. It keeps the state version the next action is
// sent against, and holds the stream (the newest snapshot and the events
// after it) until a session installs its handlers. Reactions and seat kicks
// go to the handlers as they come, or nowhere.

#include "session/match_session_controller.h"
#include "multiplayer/protocol/messages.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zolv {

class MatchStreamSequencer {
 public:
  // `requestSnapshot` asks the server for a fresh snapshot.
  explicit MatchStreamSequencer(std::function<void()> requestSnapshot);

  // Installs the handlers in place of the previous ones and, when they have
  // a stream callback, hands it the buffer at once. The token names this
  // installation for `detach`.
  std::uint64_t install(MatchStreamHandlers handlers);
  // Empties the handlers, but only while installation `token` is current.
  void detach(std::uint64_t token);
  // Empties the handlers whatever was installed.
  void clearHandlers();

  // Asks for a snapshot and drops events until it comes. A `check` of a
  // quiet stream drops the snapshot too when it shows nothing new.
  void requestState(bool check);
  // A snapshot starts the sequence again: it is delivered (or buffered in
  // place of everything buffered) and no snapshot is awaited any more. False
  // when it answered a check and showed nothing new (then it was dropped).
  bool takeSnapshot(const SnapshotMessage& message);
  // False when the event was dropped: a snapshot is awaited, or the event
  // left a gap (the snapshot is then requested).
  bool takeEvent(const EventMessage& message);
  // A refused action's snapshot goes to the stream callback only, never to
  // the buffer.
  void takeRejected(const RejectedMessage& message);
  void takeReaction(const ReactionMessage& message) const;
  void takeSeatKicked(const SeatKickedMessage& message) const;

  // The table was left: no sequence, nothing awaited, nothing buffered. The
  // state version stays until the next message.
  void reset();

  std::int64_t baseVersion() const { return baseVersion_; }
  std::optional<std::int64_t> lastSeq() const { return lastSeq_; }
  bool awaitingSnapshot() const { return awaitingSnapshot_; }

 private:
  void deliver(const StreamMessage& message);

  std::function<void()> requestSnapshot_;
  std::int64_t baseVersion_ = 0;
  std::optional<std::int64_t> lastSeq_;
  bool awaitingSnapshot_ = false;
  // The awaited snapshot answers a check of a quiet stream.
  bool checking_ = false;

  MatchStreamHandlers handlers_;
  std::uint64_t handlersToken_ = 0;
  std::uint64_t nextHandlersToken_ = 0;
  std::optional<StreamSnapshot> bufferedSnapshot_;
  std::vector<StreamEvent> bufferedEvents_;
};

}  // namespace zolv
