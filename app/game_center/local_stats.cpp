/*
 * Keeps each lane's counters in the key-value store and updates them for won or lost rounds and
 * matches. Every getter and setter rebuilds the key and goes to the store, so nothing is cached.
 * Each apply method writes its changes first and then reads the whole snapshot back. The weekly
 * win count is reset whenever the lane's stored ISO week key differs from today's.
 */
#include "game_center/local_stats.h"

#include <cstdio>
#include <utility>

namespace zolv {

std::string isoWeekKey(const QDate& date) {
  // The ISO week belongs to the year of its Thursday; week 1 is the week
  // that holds 4 January.
  const QDate thursday = date.addDays(4 - date.dayOfWeek());
  const int year = thursday.year();
  const QDate january4(year, 1, 4);
  const QDate firstMonday = january4.addDays(1 - january4.dayOfWeek());
  // The Thursday always lies 3 days plus whole weeks after that Monday, so the Thursday of the
  // week holding 4 January gives 3 / 7 + 1 = 1.
  const auto week = firstMonday.daysTo(thursday) / 7 + 1;
  char number[8];
  // Week 1 becomes "01"; two digits always fit the buffer.
  std::snprintf(number, sizeof number, "%02d", static_cast<int>(week));
  return std::to_string(year) + "-W" + number;
}

GcLocalStats::GcLocalStats(KeyValueStore& store, Clock today) : store_(store), today_(std::move(today)) {}

std::string GcLocalStats::key(const GcLane& lane, const std::string& name) {
  return "kavro:gc:" + lane.key() + ":" + name;
}

std::int64_t GcLocalStats::getInt(const GcLane& lane, const std::string& name) const {
  // A key that was never written reads as 0, so a new lane starts from zero without being
  // initialised.
  return store_.getInt(key(lane, name)).value_or(0);
}

void GcLocalStats::setInt(const GcLane& lane, const std::string& name, std::int64_t value) {
  store_.setInt(key(lane, name), value);
}

void GcLocalStats::setString(const GcLane& lane, const std::string& name, const std::string& value) {
  store_.setString(key(lane, name), value);
}

void GcLocalStats::raiseBest(const GcLane& lane, const std::string& name, std::int64_t value) {
  if (getInt(lane, name) < value) {
    setInt(lane, name, value);
  }
}

std::optional<std::string> GcLocalStats::weekKey(const GcLane& lane) const {
  return store_.getString(key(lane, "week_key"));
}

std::string GcLocalStats::currentWeekKey() const {
  // An empty clock tests false, and the device's date is used instead.
  return isoWeekKey(today_ ? today_() : QDate::currentDate());
}

std::int64_t GcLocalStats::ensureWeekWins(const GcLane& lane) {
  const std::string current = currentWeekKey();
  // An absent stored key also differs from the current one, so a lane's first match win starts the
  // week count at 0.
  if (weekKey(lane) != current) {
    setString(lane, "week_key", current);
    setInt(lane, "week_wins", 0);
  }
  return weekWins(lane);
}

GcLaneSnapshot GcLocalStats::applyRoundWin(const GcLane& lane, bool gKot, bool kot) {
  // With 4 stored, the streak becomes 5, and the best is raised to 5 only if it was lower.
  const std::int64_t streak = roundStreak(lane) + 1;
  setInt(lane, "round_streak", streak);
  raiseBest(lane, "best_round_streak", streak);
  // Only the four-player game has kots; a gKot is not also counted as a kot.
  if (lane.mode == GcMode::bidding2v2) {
    if (gKot) {
      setInt(lane, "g_kots", gKots(lane) + 1);
    } else if (kot) {
      setInt(lane, "kots", kots(lane) + 1);
    }
  }
  return snapshot(lane);
}

GcLaneSnapshot GcLocalStats::applyRoundLoss(const GcLane& lane) {
  setInt(lane, "round_streak", 0);
  return snapshot(lane);
}

GcLaneSnapshot GcLocalStats::applyMatchWin(const GcLane& lane, bool comeback) {
  setInt(lane, "wins", wins(lane) + 1);
  const std::int64_t streak = matchStreak(lane) + 1;
  setInt(lane, "match_streak", streak);
  raiseBest(lane, "best_match_streak", streak);
  // The week check comes before the increment. With a stale week key and 7 stored week wins, the
  // count resets to 0 and this win makes it 1.
  ensureWeekWins(lane);
  setInt(lane, "week_wins", weekWins(lane) + 1);
  if (comeback) {
    setInt(lane, "comebacks", comebacks(lane) + 1);
  }
  return snapshot(lane);
}

GcLaneSnapshot GcLocalStats::applyMatchLoss(const GcLane& lane) {
  // Both current streaks go to 0; the best streaks and all counts stay.
  setInt(lane, "match_streak", 0);
  setInt(lane, "round_streak", 0);
  return snapshot(lane);
}

GcLaneSnapshot GcLocalStats::snapshot(const GcLane& lane) const {
  return GcLaneSnapshot{lane,           wins(lane), weekWins(lane),  bestMatchStreak(lane), bestRoundStreak(lane),
                        kots(lane),     gKots(lane), comebacks(lane)};
}

}  // namespace zolv
