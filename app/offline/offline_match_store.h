#pragma once

// The one resumable offline match (the draft) of either game: its record,
// its stored JSON form under "kavro:offlineMatchDraft", and the store that
// keeps it in memory, persists it and tells its listeners when it changes.
//
// A stored draft is outside data: besides the strict reading of its fields,
// its match must pass the client core's checks for its game, since the engine
// ends the process on a state it could not have produced. A draft that fails
// either is logged and not offered.

#include "engine/json_read.h"
#include "engine/types.h"
#include "engine/yorn/types.h"
#include "multiplayer/protocol/wire.h"
#include "platform/key_value_store.h"

#include <QFuture>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zolv {

class BeatScheduler;

// The identity of one seat of the roster, which the engine's player form
// does not carry.
struct OfflinePlayerSlot {
  int seat = 0;
  std::string name;
  bool isBot = false;
  std::optional<std::string> avatarId;

  // "seat" is a required integer; "name" text (missing or null: empty),
  // "isBot" boolean (missing or null: false), "avatarId" text (missing or
  // null: none). A wrong kind throws TypeError.
  static OfflinePlayerSlot fromJson(const Json& json);
  // {"seat", "name", "isBot"} and "avatarId" only when there is one.
  Json toJson() const;

  friend bool operator==(const OfflinePlayerSlot&, const OfflinePlayerSlot&) = default;
};

struct OfflineMatchDraft {
  static constexpr int kSchemaVersion = 1;

  GameType gameType = GameType::kavro;
  int aiLevel = 3;
  int mySeat = 0;
  std::vector<OfflinePlayerSlot> players;
  std::int64_t savedAt = 0;  // milliseconds since the Unix epoch
  Json match = Json::object();  // the game's match form, as the session wrote it

  // None when "schemaVersion" is not 1 (silently), or when a field has a
  // wrong kind, the match is not one the engine accepts for its game and
  // seat, or the slots do not seat the match's players (logged
  // "OfflineMatchDraft.fromJson failed: ..."). Never throws.
  static std::optional<OfflineMatchDraft> fromJson(const Json& json);
  Json toJson() const;

  // The session's roster: one player per slot, in slot order.
  std::vector<PlayerInfo> roster() const;
  // The match of a draft of that game, read strictly and checked as fromJson
  // checks it: one the engine accepts for the draft's seat, with one slot per
  // seat in seat order and the same bots as its players. Anything else
  // throws (InvalidStateError for a well-formed draft that fails the checks).
  MatchState checkedKavroMatch() const;
  yorn::MatchState checkedYornMatch() const;

  friend bool operator==(const OfflineMatchDraft&, const OfflineMatchDraft&) = default;
};

// The draft of an offline session's match as it stands, read whole from the
// session before anything else happens (a session disposed right after still
// yields a complete draft).
template <typename Session>
OfflineMatchDraft offlineDraftOf(const Session& session, GameType type, std::int64_t savedAt) {
  OfflineMatchDraft draft;
  draft.gameType = type;
  draft.aiLevel = session.aiLevel();
  draft.mySeat = session.mySeat();
  for (const PlayerInfo& player : session.players()) {
    draft.players.push_back(OfflinePlayerSlot{player.seat, player.name, player.isBot, player.avatarId});
  }
  draft.savedAt = savedAt;
  draft.match = session.match().toJson();
  return draft;
}

class OfflineMatchStore : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kStorageKey = "kavro:offlineMatchDraft";
  static constexpr int kFlushTimeoutMs = 2000;
  // Bounds on the stored text: a match is some tens of kilobytes and its
  // texts (names, log lines) are short.
  static constexpr std::size_t kMaxStoredBytes = 1024 * 1024;
  static constexpr std::size_t kMaxTextBytes = 1024;

  // A loss the player should hear of once: the stored draft could not be
  // read (or failed when resumed), or a save of the draft failed.
  enum class DraftTrouble { none, unreadable, notSaved };

  // Writes the open table's draft at exit; the future reports when it is done.
  using FlushCallback = std::function<QFuture<void>()>;
  // Names one registration, so that a host removes only its own.
  using FlushToken = std::uint64_t;

  // Uses the app-wide key-value store, looked up at each operation.
  explicit OfflineMatchStore(QObject* parent = nullptr);
  // Uses `store` (not owned; it must outlive this).
  explicit OfflineMatchStore(KeyValueStore& store, QObject* parent = nullptr);
  ~OfflineMatchStore() override;

  const std::optional<OfflineMatchDraft>& draft() const { return draft_; }

  // Reads the stored draft. Without a storage service nothing changes and no
  // one is notified; an unreadable text (also one over the bounds above)
  // logs "OfflineMatchStore.load failed: ..." and gives no draft. Always
  // completes normally.
  QFuture<void> load();
  // Holds `draft` at once (listeners hear of it after the current work), then
  // stores it. A store failure other than a missing service fails the future.
  QFuture<void> save(OfflineMatchDraft draft);
  // Drops the held draft and the stored key; with no draft held, does
  // nothing at all.
  QFuture<void> clear();
  // A held draft that passed the checks but failed when resumed (`reason`):
  // logs "OfflineMatchStore.refuse: " and the reason, drops the held draft
  // and notifies. The stored text stays, as an unreadable one does, until
  // the next save overwrites it.
  void refuse(const std::string& reason);

  // The latest loss not yet shown (the last one wins); `takeTrouble` gives it
  // and forgets it, so it is told once.
  DraftTrouble trouble() const { return trouble_; }
  DraftTrouble takeTrouble();

  // Holds the callback, replacing any earlier one.
  FlushToken registerFlush(FlushCallback callback);
  // Clears the held callback only while it is the registration `token`.
  void unregisterFlush(FlushToken token);
  bool hasFlush() const { return flush_.has_value(); }

  // Runs the held callback and waits for it at most two seconds. Never
  // fails: a failure or the time-out logs "OfflineMatchStore.flushForExit
  // failed: ..." and the future completes normally. `outcome`, when given,
  // hears at that moment how the held callback ended: nothing when it went
  // through, else why not (the time-out included); it is not called when no
  // callback is held.
  // `timers`, when given, measure the two seconds (the exit's own clock);
  // otherwise the exit timers below do.
  using FlushOutcome = std::function<void(const std::optional<std::string>& failure)>;
  QFuture<void> flushForExit(FlushOutcome outcome = {}, BeatScheduler* timers = nullptr);
  // The flush's two seconds run on `timers` (not owned; it must outlive
  // this), real time when none is set.
  void setExitTimers(BeatScheduler* timers);
  // Whether a draft stored here is there at the next start.
  bool keepsBeyondTheRun() const { return store().keepsBeyondTheRun(); }

 Q_SIGNALS:
  void changed();

 private:
  struct Flush {
    FlushToken token = 0;
    FlushCallback callback;
  };

  KeyValueStore& store() const;
  BeatScheduler* exitTimers();
  // Schedules one `changed()` for right after the current synchronous work.
  void notify();

  KeyValueStore* store_ = nullptr;
  std::optional<OfflineMatchDraft> draft_;
  DraftTrouble trouble_ = DraftTrouble::none;
  std::optional<Flush> flush_;
  FlushToken nextToken_ = 0;
  BeatScheduler* timers_ = nullptr;
  std::unique_ptr<BeatScheduler> ownTimers_;
};

}  // namespace zolv
