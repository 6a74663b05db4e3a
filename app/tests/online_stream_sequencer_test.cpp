// The online table's stream sequencer alone: sequence numbers, the snapshot
// asked for after a gap, the state version and the buffer kept until a
// session installs its handlers.

#include "multiplayer/match_stream_sequencer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace zolv::online_stream_sequencer_test {
namespace {

using Taken = MatchStreamSequencer::SnapshotTaken;

SnapshotMessage snapshot(std::optional<std::int64_t> seq, std::int64_t version) {
  SnapshotMessage message;
  message.seq = seq;
  message.snapshot.payload.stateVersion = version;
  return message;
}

EventMessage event(std::optional<std::int64_t> seq, std::int64_t version, bool replay = false) {
  EventMessage message;
  message.seq = seq;
  message.replay = replay;
  message.event.event = Json{{"type", "card_played"}};
  message.event.payload.stateVersion = version;
  return message;
}

// What reached the stream callback, as "snapshot V" and "event V".
struct Seen {
  std::vector<std::string> items;
  MatchStreamHandlers handlers() {
    MatchStreamHandlers out;
    out.onStream = [this](const StreamMessage& message) {
      if (const auto* s = std::get_if<StreamSnapshot>(&message)) {
        items.push_back("snapshot " + std::to_string(s->payload.stateVersion));
      } else {
        items.push_back("event " + std::to_string(std::get<StreamEvent>(message).payload.stateVersion));
      }
    };
    return out;
  }
};

TEST(MatchStreamSequencer, AGapAsksForOneSnapshotAndDropsEventsUntilItComes) {
  int requests = 0;
  MatchStreamSequencer stream([&] { ++requests; });
  Seen seen;
  stream.install(seen.handlers());
  stream.takeSnapshot(snapshot(4, 10));
  EXPECT_TRUE(stream.takeEvent(event(5, 11)));
  EXPECT_FALSE(stream.takeEvent(event(7, 13))) << "6 is missing";
  EXPECT_EQ(requests, 1);
  EXPECT_TRUE(stream.awaitingSnapshot());
  EXPECT_FALSE(stream.takeEvent(event(8, 14)));
  EXPECT_EQ(requests, 1) << "asked once per gap";
  stream.takeSnapshot(snapshot(8, 14));
  EXPECT_FALSE(stream.awaitingSnapshot());
  EXPECT_TRUE(stream.takeEvent(event(9, 15)));
  EXPECT_TRUE(stream.takeEvent(event(std::nullopt, 16, true))) << "a replay carries no sequence";
  EXPECT_EQ(stream.lastSeq(), 9);
  EXPECT_EQ(stream.baseVersion(), 16);
  EXPECT_EQ(seen.items, (std::vector<std::string>{"snapshot 10", "event 11", "snapshot 14", "event 15", "event 16"}));
}

TEST(MatchStreamSequencer, AnEventBeforeAnySnapshotIsAGap) {
  int requests = 0;
  MatchStreamSequencer stream([&] { ++requests; });
  EXPECT_FALSE(stream.takeEvent(event(1, 2)));
  EXPECT_EQ(requests, 1);
}

TEST(MatchStreamSequencer, TheBufferHoldsTheNewestSnapshotAndTheEventsAfterIt) {
  MatchStreamSequencer stream([] {});
  stream.takeSnapshot(snapshot(1, 3));
  stream.takeEvent(event(2, 4));
  stream.takeSnapshot(snapshot(5, 7));
  stream.takeEvent(event(6, 8));
  RejectedMessage rejected;
  rejected.snapshot.payload.stateVersion = 9;
  stream.takeRejected(rejected);
  EXPECT_EQ(stream.baseVersion(), 9) << "the refusal's version counts";
  Seen seen;
  stream.install(seen.handlers());
  EXPECT_EQ(seen.items, (std::vector<std::string>{"snapshot 7", "event 8"})) << "a refusal is never buffered";
  Seen again;
  stream.install(again.handlers());
  EXPECT_TRUE(again.items.empty()) << "handed over once";
}

TEST(MatchStreamSequencer, AnOldDetachLeavesNewerHandlersAlone) {
  MatchStreamSequencer stream([] {});
  Seen first;
  Seen second;
  const std::uint64_t old = stream.install(first.handlers());
  stream.install(second.handlers());
  stream.detach(old);
  stream.takeSnapshot(snapshot(1, 2));
  EXPECT_TRUE(first.items.empty());
  EXPECT_EQ(second.items, (std::vector<std::string>{"snapshot 2"}));
}

TEST(MatchStreamSequencer, ResetForgetsTheSequenceAndTheBufferButNotTheVersion) {
  int requests = 0;
  MatchStreamSequencer stream([&] { ++requests; });
  stream.takeSnapshot(snapshot(3, 5));
  stream.takeEvent(event(9, 6));
  ASSERT_TRUE(stream.awaitingSnapshot());
  stream.reset();
  EXPECT_FALSE(stream.awaitingSnapshot());
  EXPECT_FALSE(stream.lastSeq());
  EXPECT_EQ(stream.baseVersion(), 5);
  Seen seen;
  stream.install(seen.handlers());
  EXPECT_TRUE(seen.items.empty());
}

// Reordered on the way: the snapshot asked for after a gap is overtaken by
// the event after it, and a swapped pair of events is undone. No event is
// shown before the snapshot, none is lost after it, and nothing is asked
// twice.
TEST(MatchStreamSequencer, EventsThatOvertookTheSnapshotGoOnFromIt) {
  int requests = 0;
  MatchStreamSequencer stream([&] { ++requests; });
  Seen seen;
  stream.install(seen.handlers());
  stream.takeSnapshot(snapshot(1, 3));
  EXPECT_FALSE(stream.takeEvent(event(3, 5))) << "2 is missing";
  EXPECT_FALSE(stream.takeEvent(event(5, 7)));
  EXPECT_FALSE(stream.takeEvent(event(4, 6)));
  EXPECT_EQ(seen.items, (std::vector<std::string>{"snapshot 3"}));
  EXPECT_EQ(stream.takeSnapshot(snapshot(3, 5)), Taken::shown);
  EXPECT_EQ(seen.items, (std::vector<std::string>{"snapshot 3", "snapshot 5", "event 6", "event 7"}));
  EXPECT_EQ(stream.lastSeq(), 5);
  EXPECT_EQ(stream.baseVersion(), 7);
  EXPECT_EQ(requests, 1);
  EXPECT_TRUE(stream.takeEvent(event(6, 8)));
}

// A snapshot or refusal older than the stream shown is a late copy: not
// shown, and the version the next action carries stays. A new link forgets
// that order (its server may count afresh), and after a drop the rejoin's
// snapshot is awaited without a request of its own.
TEST(MatchStreamSequencer, ALateCopyIsNotShownUntilTheLinkChanges) {
  int requests = 0;
  MatchStreamSequencer stream([&] { ++requests; });
  Seen seen;
  stream.install(seen.handlers());
  stream.takeSnapshot(snapshot(4, 10));
  ASSERT_TRUE(stream.takeEvent(event(5, 11)));
  EXPECT_EQ(stream.takeSnapshot(snapshot(3, 9)), Taken::late);
  EXPECT_EQ(stream.takeSnapshot(snapshot(5, 10)), Taken::late) << "the same number, an older state";
  RejectedMessage rejected;
  rejected.snapshot.payload.stateVersion = 9;
  EXPECT_FALSE(stream.takeRejected(rejected));
  EXPECT_EQ(stream.baseVersion(), 11);
  EXPECT_EQ(stream.lastSeq(), 5);
  EXPECT_EQ(seen.items, (std::vector<std::string>{"snapshot 10", "event 11"}));

  stream.forgetOrder();
  stream.awaitSnapshot();
  EXPECT_TRUE(stream.awaitingSnapshot());
  EXPECT_FALSE(stream.takeEvent(event(6, 12)));
  EXPECT_EQ(stream.takeSnapshot(snapshot(2, 3)), Taken::shown);
  EXPECT_FALSE(stream.awaitingSnapshot());
  EXPECT_EQ(requests, 0);
}

// Numbers no real stream could send after what this link has shown: a
// snapshot numbered at the end of the range or 100,000 ahead, a state
// version at the end of the range (in a snapshot, an event or a refusal).
// Each is refused and leaves nothing behind: the real stream goes on, as
// far ahead as a server can get between two messages. A snapshot awaited
// stays awaited. The first snapshot after a new link is taken as it is.
TEST(MatchStreamSequencer, NumbersPastWhatCouldFollowAreRefused) {
  constexpr std::int64_t kLast = std::numeric_limits<std::int64_t>::max();
  const std::int64_t ahead = MatchStreamSequencer::kMaxAhead;
  int requests = 0;
  MatchStreamSequencer stream([&] { ++requests; });
  Seen seen;
  stream.install(seen.handlers());
  ASSERT_EQ(stream.takeSnapshot(snapshot(4, 10)), Taken::shown);
  ASSERT_TRUE(stream.takeEvent(event(5, 11)));
  struct Case {
    const char* name;
    SnapshotMessage message;
  };
  for (const Case& c : {Case{"seq at the end of the range", snapshot(kLast, 11)},
                        Case{"seq 100,000 ahead", snapshot(5 + 100000, 11)},
                        Case{"seq just past the bound", snapshot(5 + ahead + 1, 11)},
                        Case{"state version at the end of the range", snapshot(5, kLast)},
                        Case{"state version past the bound", snapshot(5, 11 + ahead + 1)},
                        Case{"no seq, state version at the end of the range", snapshot(std::nullopt, kLast)}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stream.takeSnapshot(c.message), Taken::refused);
    EXPECT_EQ(stream.lastSeq(), 5);
    EXPECT_EQ(stream.baseVersion(), 11);
  }
  EXPECT_FALSE(stream.takeEvent(event(6, kLast))) << "the next number, a state no step reaches";
  EXPECT_FALSE(stream.takeEvent(event(6, 11 + MatchStreamSequencer::kMaxStepEvents + 1)));
  EXPECT_FALSE(stream.takeEvent(event(std::nullopt, kLast, true))) << "a replay too";
  RejectedMessage rejected;
  rejected.snapshot.payload.stateVersion = kLast;
  EXPECT_FALSE(stream.takeRejected(rejected));
  EXPECT_EQ(stream.lastSeq(), 5);
  EXPECT_EQ(stream.baseVersion(), 11);
  EXPECT_EQ(requests, 0);
  EXPECT_EQ(seen.items, (std::vector<std::string>{"snapshot 10", "event 11"}));

  // The real stream goes on, up to the bounds.
  EXPECT_TRUE(stream.takeEvent(event(6, 11 + MatchStreamSequencer::kMaxStepEvents)));
  const std::int64_t version = 11 + MatchStreamSequencer::kMaxStepEvents;
  EXPECT_EQ(stream.takeSnapshot(snapshot(6 + ahead, version + ahead)), Taken::shown);
  EXPECT_EQ(stream.lastSeq(), 6 + ahead);

  // Asked for: a refused answer is no answer.
  stream.requestState(false);
  EXPECT_EQ(stream.takeSnapshot(snapshot(kLast, version + ahead)), Taken::refused);
  EXPECT_TRUE(stream.awaitingSnapshot());
  EXPECT_EQ(stream.takeSnapshot(snapshot(7 + ahead, version + ahead + 1)), Taken::shown);
  EXPECT_FALSE(stream.awaitingSnapshot());

  // A new link: its first snapshot is taken whatever it says, and bounds
  // what follows.
  stream.forgetOrder();
  EXPECT_EQ(stream.takeSnapshot(snapshot(10 * ahead, 20 * ahead)), Taken::shown);
  EXPECT_EQ(stream.takeSnapshot(snapshot(10 * ahead + 100000, 20 * ahead)), Taken::refused);
  EXPECT_EQ(stream.lastSeq(), 10 * ahead);
}

// Numbers that fall back past what could be: the next event whose state
// version lies behind the one shown (along the sequence the state only moves
// on), down to the start of the range. Each is refused and leaves nothing
// behind, also when it waited for a snapshot: the real stream goes on. Late
// copies are no such fault: an older replay, snapshot or refusal is dropped
// (and still counts as heard), an event already shown is a gap.
TEST(MatchStreamSequencer, NumbersThatFallBackPastWhatCouldBeAreRefused) {
  constexpr std::int64_t kFirst = std::numeric_limits<std::int64_t>::min();
  int requests = 0;
  MatchStreamSequencer stream([&] { ++requests; });
  Seen seen;
  stream.install(seen.handlers());
  const std::int64_t version = 40;
  ASSERT_EQ(stream.takeSnapshot(snapshot(4, version - 1)), Taken::shown);
  ASSERT_TRUE(stream.takeEvent(event(5, version)));
  struct Case {
    const char* name;
    EventMessage message;
  };
  for (const Case& c : {Case{"a state version at the start of the range", event(6, kFirst)},
                        Case{"a state version below zero", event(6, -1)},
                        Case{"a state one behind", event(6, version - 1)}}) {
    SCOPED_TRACE(c.name);
    int applied = 0;
    EXPECT_FALSE(stream.takeEvent(c.message, [&](const EventMessage&) { ++applied; }));
    EXPECT_EQ(applied, 0) << "a refused event answers nothing";
    EXPECT_EQ(stream.lastSeq(), 5);
    EXPECT_EQ(stream.baseVersion(), version);
    EXPECT_FALSE(stream.awaitingSnapshot());
  }
  for (const EventMessage& replay : {event(std::nullopt, kFirst, true), event(3, version - 1, true)}) {
    int applied = 0;
    EXPECT_FALSE(stream.takeEvent(replay, [&](const EventMessage&) { ++applied; }));
    EXPECT_EQ(applied, 0) << "a late replay answers nothing";
    EXPECT_EQ(stream.baseVersion(), version);
  }
  EXPECT_EQ(seen.items, (std::vector<std::string>{"snapshot " + std::to_string(version - 1),
                                                  "event " + std::to_string(version)}));

  // The real stream goes on, and a replay of the state shown is shown.
  EXPECT_TRUE(stream.takeEvent(event(6, version + 1)));
  EXPECT_TRUE(stream.takeEvent(event(std::nullopt, version + 1, true)));
  EXPECT_TRUE(stream.takeEvent(event(7, version + 2)));
  EXPECT_EQ(stream.baseVersion(), version + 2);

  // Late copies of snapshots and refusals are dropped, an event already
  // shown is a gap.
  int accepted = 0;
  EXPECT_EQ(stream.takeSnapshot(snapshot(kFirst, version + 2), [&](bool late) { accepted += late ? 1 : 0; }),
            Taken::late);
  EXPECT_EQ(stream.takeSnapshot(snapshot(7, kFirst), [&](bool late) { accepted += late ? 1 : 0; }), Taken::late);
  RejectedMessage rejected;
  rejected.snapshot.payload.stateVersion = kFirst;
  EXPECT_FALSE(stream.takeRejected(rejected, [&](bool late) { accepted += late ? 1 : 0; }));
  EXPECT_EQ(accepted, 3);
  EXPECT_EQ(requests, 0);
  EXPECT_FALSE(stream.takeEvent(event(6, version + 1)));
  EXPECT_EQ(requests, 1);

  // Kept while the snapshot was awaited, a fallen-back event is refused when
  // it comes to its turn; the real one with its number goes on.
  EXPECT_FALSE(stream.takeEvent(event(9, kFirst)));
  EXPECT_EQ(stream.takeSnapshot(snapshot(8, version + 3)), Taken::shown);
  EXPECT_EQ(stream.lastSeq(), 8);
  EXPECT_EQ(stream.baseVersion(), version + 3);
  EXPECT_TRUE(stream.takeEvent(event(9, version + 4)));
  EXPECT_EQ(stream.baseVersion(), version + 4);
}

// An event that overtook the snapshot is judged when its turn comes, against
// the state shown then: the snapshot may have passed it, and then it is
// refused and answers nothing (the action in flight stays unsettled until
// something shown answers it). One that goes on from the snapshot answers
// as it is shown: after the snapshot, just before itself. Neither answers
// while it waits, nor does one left out by a gap.
TEST(MatchStreamSequencer, AKeptEventAnswersOnlyWhenItIsShown) {
  int requests = 0;
  MatchStreamSequencer stream([&] { ++requests; });
  std::vector<std::string> order;
  Seen seen;
  MatchStreamHandlers handlers = seen.handlers();
  handlers.onStream = [&, show = handlers.onStream](const StreamMessage& message) {
    show(message);
    order.push_back("shown " + seen.items.back());
  };
  stream.install(handlers);
  const auto answer = [&](const EventMessage& message) {
    order.push_back("answered event " + std::to_string(message.event.payload.stateVersion));
  };
  ASSERT_EQ(stream.takeSnapshot(snapshot(4, 10)), Taken::shown);
  order.clear();

  // 5 is missing: 6 is kept, and the snapshot asked for passes it.
  EXPECT_FALSE(stream.takeEvent(event(6, 12), answer));
  EXPECT_EQ(requests, 1);
  EXPECT_TRUE(order.empty()) << "kept, it answers nothing yet";
  EXPECT_EQ(stream.takeSnapshot(snapshot(5, 13), {}, answer), Taken::shown);
  EXPECT_EQ(order, (std::vector<std::string>{"shown snapshot 13"})) << "refused in its turn, it never answers";
  EXPECT_EQ(stream.baseVersion(), 13);

  // Kept while the snapshot is awaited, 8 and 9 go on from it in their turn.
  order.clear();
  stream.requestState(false);
  EXPECT_FALSE(stream.takeEvent(event(9, 16), answer));
  EXPECT_FALSE(stream.takeEvent(event(8, 15), answer));
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(stream.takeSnapshot(snapshot(7, 14), {}, answer), Taken::shown);
  EXPECT_EQ(order, (std::vector<std::string>{"shown snapshot 14", "answered event 15", "shown event 15",
                                             "answered event 16", "shown event 16"}));

  // In its turn, an event answers just before it is shown.
  order.clear();
  EXPECT_TRUE(stream.takeEvent(event(10, 17), answer));
  EXPECT_EQ(order, (std::vector<std::string>{"answered event 17", "shown event 17"}));
}

}  // namespace
}  // namespace zolv::online_stream_sequencer_test
