#pragma once

// The game stream of one online table, between the socket and the session.
// Every event but a replayed one must carry the sequence number after the
// last one; after a gap the sequencer asks the server for a snapshot and
// shows no event until it comes. Events that arrived ahead of their turn
// (reordered on the way) are kept meanwhile, and those that continue the
// snapshot are shown after it, so that a snapshot overtaken by the next
// event does not cost another gap. It keeps the state version the next action is
// sent against, and holds the stream (the newest snapshot and the events
// after it) until a session installs its handlers. Reactions and seat kicks
// go to the handlers as they come, or nowhere.

#include "session/match_session_controller.h"
#include "multiplayer/protocol/messages.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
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

  // Drops events until the next snapshot without asking for one: the state
  // shown is behind (the link dropped) and the rejoin brings the snapshot.
  void awaitSnapshot();
  // A new link: the state versions seen on the old one no longer rule out
  // what comes.
  void forgetOrder();
  // Asks for a snapshot and drops events until it comes. A `check` of a
  // quiet stream drops the snapshot too when it shows nothing new.
  void requestState(bool check);
  // A snapshot starts the sequence again: it is delivered (or buffered in
  // place of everything buffered) and no snapshot is awaited any more. False
  // when it was dropped: it answered a check and showed nothing new, or it
  // is older than the stream already shown (a lower sequence number or state
  // version: a late copy).
  bool takeSnapshot(const SnapshotMessage& message);
  // False when the event was not shown: a snapshot is awaited, or the event
  // left a gap (the snapshot is then requested); an event ahead of the
  // sequence is kept until the snapshot.
  bool takeEvent(const EventMessage& message);
  // A refused action's snapshot goes to the stream callback only, never to
  // the buffer; false (nothing shown) when its state is older than the one
  // shown.
  bool takeRejected(const RejectedMessage& message);
  void takeReaction(const ReactionMessage& message) const;
  void takeSeatKicked(const SeatKickedMessage& message) const;

  // The table was left: no sequence, nothing awaited, nothing buffered, no
  // order to keep. The state version stays until the next message.
  void reset();

  // Whether a payload with this sequence number and state version is older
  // than the stream shown on this link (a late copy).
  bool olderThanShown(std::optional<std::int64_t> seq, std::int64_t version) const;

  std::int64_t baseVersion() const { return baseVersion_; }
  std::optional<std::int64_t> lastSeq() const { return lastSeq_; }
  bool awaitingSnapshot() const { return awaitingSnapshot_; }

 private:
  void deliver(const StreamMessage& message);
  // Keeps an event ahead of the sequence; shows those that now continue it.
  void keepEarly(const EventMessage& message);
  bool takeEarly();

  std::function<void()> requestSnapshot_;
  std::int64_t baseVersion_ = 0;
  std::optional<std::int64_t> lastSeq_;
  bool awaitingSnapshot_ = false;
  // The state version of the last payload shown on this link: an older one
  // is a late copy.
  std::optional<std::int64_t> shownVersion_;
  // Events ahead of the sequence, by number, until the snapshot.
  static constexpr std::size_t kMaxEarlyEvents = 64;
  std::map<std::int64_t, EventMessage> early_;
  // The awaited snapshot answers a check of a quiet stream.
  bool checking_ = false;

  MatchStreamHandlers handlers_;
  std::uint64_t handlersToken_ = 0;
  std::uint64_t nextHandlersToken_ = 0;
  std::optional<StreamSnapshot> bufferedSnapshot_;
  std::vector<StreamEvent> bufferedEvents_;
};

}  // namespace zolv
