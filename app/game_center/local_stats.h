#pragma once

// The local game statistics of each lane, kept in the key-value store under
// "kavro:gc:", the lane key, ":" and the statistic's name (for example
// kavro:gc:3v3.offline:wins). Every read and write goes straight to the
// store; a missing integer reads as 0. A failing store throws.

#include "game_center/catalog.h"
#include "platform/key_value_store.h"

#include <QDate>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zolv {

// A lane's statistics right after an update: what is submitted and tested.
struct GcLaneSnapshot {
  GcLane lane;
  std::int64_t wins = 0;
  std::int64_t weekWins = 0;
  std::int64_t bestMatchStreak = 0;
  std::int64_t bestRoundStreak = 0;
  std::int64_t kots = 0;
  std::int64_t gKots = 0;
  std::int64_t comebacks = 0;

  friend bool operator==(const GcLaneSnapshot&, const GcLaneSnapshot&) = default;
};

// The ISO 8601 week of `date` as "2025-W01": week-based year, "-W", the week
// number padded to two digits.
std::string isoWeekKey(const QDate& date);

class GcLocalStats {
 public:
  // Today's local calendar date; tests pass a fixed one.
  using Clock = std::function<QDate()>;

  // `store` is not owned and must outlive this. Without a clock, the
  // device's local date is used.
  explicit GcLocalStats(KeyValueStore& store, Clock today = {});

  std::int64_t wins(const GcLane& lane) const { return getInt(lane, "wins"); }
  std::int64_t weekWins(const GcLane& lane) const { return getInt(lane, "week_wins"); }
  std::int64_t matchStreak(const GcLane& lane) const { return getInt(lane, "match_streak"); }
  std::int64_t bestMatchStreak(const GcLane& lane) const { return getInt(lane, "best_match_streak"); }
  std::int64_t roundStreak(const GcLane& lane) const { return getInt(lane, "round_streak"); }
  std::int64_t bestRoundStreak(const GcLane& lane) const { return getInt(lane, "best_round_streak"); }
  std::int64_t kots(const GcLane& lane) const { return getInt(lane, "kots"); }
  std::int64_t gKots(const GcLane& lane) const { return getInt(lane, "g_kots"); }
  std::int64_t comebacks(const GcLane& lane) const { return getInt(lane, "comebacks"); }
  std::optional<std::string> weekKey(const GcLane& lane) const;

  std::string currentWeekKey() const;

  // Starts a new week's count when the stored week is not the current one;
  // gives the lane's week wins.
  std::int64_t ensureWeekWins(const GcLane& lane);

  GcLaneSnapshot applyRoundWin(const GcLane& lane, bool gKot, bool kot);
  GcLaneSnapshot applyRoundLoss(const GcLane& lane);
  GcLaneSnapshot applyMatchWin(const GcLane& lane, bool comeback);
  GcLaneSnapshot applyMatchLoss(const GcLane& lane);

  GcLaneSnapshot snapshot(const GcLane& lane) const;

  // "kavro:gc:" + lane key + ":" + name.
  static std::string key(const GcLane& lane, const std::string& name);

 private:
  std::int64_t getInt(const GcLane& lane, const std::string& name) const;
  void setInt(const GcLane& lane, const std::string& name, std::int64_t value);
  void setString(const GcLane& lane, const std::string& name, const std::string& value);
  // Raises the stored best to `value` when that is larger.
  void raiseBest(const GcLane& lane, const std::string& name, std::int64_t value);

  KeyValueStore& store_;
  Clock today_;
};

}  // namespace zolv
