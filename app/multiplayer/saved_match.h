#pragma once

// The online tables the user sat at recently, so that they can be continued:
// one remembered table (SavedMatch) and the store of the five newest
// (LastOnlineMatch), kept under "kavro:savedMatches" in the key-value store.
// An older client kept a single table under "kavro:lastOnlineMatch"; it is
// read once, moved into the list and removed.

#include "engine/json_read.h"
#include "multiplayer/protocol/wire.h"
#include "platform/key_value_store.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zolv {

struct SavedMatch {
  std::string matchId;
  std::string inviteCode;  // always upper case
  GameType gameType = GameType::kavro;
  std::optional<int> seat;
  std::int64_t savedAt = 0;  // milliseconds since the Unix epoch

  // "matchId" and "inviteCode" must be texts (the code is upper-cased);
  // "gameType" defaults to the four-player game; "seat" an optional integer;
  // "savedAt" defaults to 0. A wrong kind throws TypeError.
  static SavedMatch fromJson(const Json& json);
  // {"matchId", "inviteCode", "gameType", "seat" (only when known), "savedAt"}.
  Json toJson() const;

  friend bool operator==(const SavedMatch&, const SavedMatch&) = default;
};

class LastOnlineMatch : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kStorageKey = "kavro:savedMatches";
  static constexpr const char* kLegacyStorageKey = "kavro:lastOnlineMatch";
  static constexpr std::size_t kMaxMatches = 5;

  // The time of a new entry, in milliseconds since the Unix epoch.
  using Clock = std::function<std::int64_t()>;

  // Uses the app-wide key-value store, looked up at each operation.
  explicit LastOnlineMatch(QObject* parent = nullptr);
  // Uses `store` (not owned; it must outlive this) and, when given, `clock`.
  explicit LastOnlineMatch(KeyValueStore& store, Clock clock = {}, QObject* parent = nullptr);

  // A copy of the list, newest first.
  std::vector<SavedMatch> matches() const { return matches_; }
  // The newest entry, or none.
  std::optional<SavedMatch> latest() const;

  // Reads the stored list (or migrates the older single entry) and notifies.
  // Without a storage service nothing changes; any other failure logs
  // "LastOnlineMatch.load failed: ...", empties the list and notifies. Never
  // throws.
  void load();
  // Puts a new entry for the table first, dropping any older one of the same
  // match and cutting the list to five; notifies and writes. Storage errors
  // other than a missing service are thrown after the list has changed.
  void remember(GameType gameType, const std::string& inviteCode, const std::string& matchId,
                std::optional<int> seat);
  // Drops the entries of that match; when there were any, notifies and
  // writes. Errors as for remember().
  void forget(const std::string& matchId);

 Q_SIGNALS:
  void changed();

 private:
  KeyValueStore& store() const;
  void write(bool removeLegacy);

  KeyValueStore* store_ = nullptr;
  Clock clock_;
  std::vector<SavedMatch> matches_;
};

// The short age text of a stored time: "just now", "5 min ago", "1 hr ago",
// "3 days ago". A time in the future counts as now.
std::string formatSavedAtRelative(std::int64_t savedAt);
std::string formatSavedAtRelative(std::int64_t savedAt, std::int64_t now);

}  // namespace zolv
