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
//
// It never takes a number it cannot check. Once this link has shown the
// stream, a message may reach only as far past it as the server could have
// moved meanwhile; one that reaches further is refused with a log line, not
// shown, and its numbers are not kept (kept, they would make every real
// message after them look old, and the table would stay where it is while
// the match goes on):
// - an event must carry the very next sequence number (a gap asks for a
//   snapshot), and its state version may pass the one shown by at most the
//   events of one step, since every event of a step carries the state after
//   that step and the version grows by one per event; it never falls below
//   the one shown, since along the sequence the state only moves on (a
//   replayed event, outside the sequence, may pass it by a step too);
// - a snapshot or a refused action's state answers a state request or an
//   action, or catches the table up after lost events. On a link that stays
//   up the client asks at the first gap or after a few seconds of quiet, and
//   the server plays on between two moves of its people only as far as the
//   next person's turn (a round or two), so neither its sequence number nor
//   its state version can pass the last one seen on this link by more than
//   `kMaxAhead`, which is more than a whole match of either game usually
//   produces (some hundreds of events for four players, a few thousand for
//   six) and hundreds of times what one gap costs;
// - after a reconnect nothing from the old link bounds the first snapshot
//   (the match may have gone on for any time meanwhile): it is taken, and
//   the stream is checked from it. A false refusal costs a resynchronisation
//   and then a reconnect, never the table.
// Older copies are no such fault: a snapshot, refusal or replayed event
// whose numbers lie behind the stream shown (delayed, duplicated or
// overtaken on the way, or a moment shown before) is dropped as late, and
// an event whose number is not the next one is a gap.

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
  // How far a snapshot's or refusal's sequence number and state version may
  // pass the last ones this link has shown.
  static constexpr std::int64_t kMaxAhead = 10000;
  // How far an event's state version may pass the one shown: the events of
  // one step (one action and what the engine does with it), of which the
  // largest hold a handful.
  static constexpr std::int64_t kMaxStepEvents = 64;

  // What became of a snapshot.
  enum class SnapshotTaken {
    shown,      // delivered (or buffered) as the state now
    confirmed,  // it answered a check and showed nothing new
    late,       // older than the stream shown: a late copy
    refused,    // its numbers reach past what could follow the stream shown
  };

  // Runs once for a snapshot or refusal whose numbers could follow the
  // stream shown (one refused never runs it), before anything of it reaches
  // the stream callback, whether or not it is shown then: the controller
  // settles the action in flight on it. `late`: older than the stream shown.
  using Accepted = std::function<void(bool late)>;
  // Runs for an event only as it is applied (its state becomes the one
  // shown), just before it reaches the stream callback: the controller
  // settles the action in flight on it. An event kept ahead of its turn is
  // judged when its turn comes, against the state shown then (the snapshot
  // in between may have passed it), so one refused then, dropped or left
  // out never runs it.
  using Applied = std::function<void(const EventMessage& message)>;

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
  // place of everything buffered) and no snapshot is awaited any more. Not
  // shown when it answered a check and showed nothing new, when it is older
  // than the stream already shown (a lower sequence number or state version:
  // a late copy), or when it is refused (see above; a snapshot awaited stays
  // awaited). `applied` runs for each kept event that goes on from it.
  SnapshotTaken takeSnapshot(const SnapshotMessage& message, const Accepted& accepted = {},
                             const Applied& applied = {});
  // False when the event was not shown: a snapshot is awaited, the event
  // left a gap (the snapshot is then requested), it was refused, or it is a
  // replay older than the state shown; an event ahead of the sequence is
  // kept until the snapshot. `applied` runs only when it is shown.
  bool takeEvent(const EventMessage& message, const Applied& applied = {});
  // A refused action's snapshot goes to the stream callback only, never to
  // the buffer; false (nothing shown) when its state is older than the one
  // shown or its version is refused (then `accepted` does not run).
  bool takeRejected(const RejectedMessage& message, const Accepted& accepted = {});
  void takeReaction(const ReactionMessage& message) const;
  void takeSeatKicked(const SeatKickedMessage& message) const;

  // The table was left: no sequence, nothing awaited, nothing buffered, no
  // order to keep. The state version stays until the next message.
  void reset();

  std::int64_t baseVersion() const { return baseVersion_; }
  std::optional<std::int64_t> lastSeq() const { return lastSeq_; }
  bool awaitingSnapshot() const { return awaitingSnapshot_; }

 private:
  // Whether a payload with this sequence number and state version is older
  // than the stream shown on this link (a late copy).
  bool olderThanShown(std::optional<std::int64_t> seq, std::int64_t version) const;
  // Whether a snapshot or refusal with these numbers reaches past what could
  // follow the stream shown on this link (never before this link showed any).
  bool beyondReach(std::optional<std::int64_t> seq, std::int64_t version) const;
  // Why an event's state version cannot stand where the stream shown is
  // (see above), or none.
  const char* eventRefusal(const EventMessage& message) const;

  void deliver(const StreamMessage& message);
  // Makes an event's state the one shown and delivers it, `applied` first.
  void apply(const EventMessage& message, const Applied& applied);
  // Keeps an event ahead of the sequence; shows those that now continue it.
  void keepEarly(const EventMessage& message);
  bool takeEarly(const Applied& applied);

  std::function<void()> requestSnapshot_;
  std::int64_t baseVersion_ = 0;
  std::optional<std::int64_t> lastSeq_;
  bool awaitingSnapshot_ = false;
  // The state version of the last payload shown on this link: an older one
  // is a late copy.
  std::optional<std::int64_t> shownVersion_;
  // `lastSeq_` came on this link (it bounds what may come next).
  bool seqShownOnLink_ = false;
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
