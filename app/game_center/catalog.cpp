/*
 * Builds the string ids of leaderboards and achievements by joining fixed prefixes, lane keys,
 * metric ids and thresholds with dots, so the same arguments always give the same id. all() lists
 * every achievement id by calling those same builders with the thresholds from the header, in a
 * fixed order.
 */
#include "game_center/catalog.h"

namespace zolv {

// Only bidding2v2 gives "2v2"; any other value, including one outside the enumeration, gives
// "3v3".
std::string gcModeText(GcMode mode) { return mode == GcMode::bidding2v2 ? "2v2" : "3v3"; }

std::string gcConnectivityName(GcConnectivity connectivity) {
  return connectivity == GcConnectivity::online ? "online" : "offline";
}

std::string GcLane::key() const { return gcModeText(mode) + "." + gcConnectivityName(connectivity); }

std::string metricId(GcLeaderboardMetric metric) {
  switch (metric) {
    case GcLeaderboardMetric::wins: return "wins";
    case GcLeaderboardMetric::winsWeekly: return "wins_weekly";
    case GcLeaderboardMetric::matchStreak: return "match_streak";
    case GcLeaderboardMetric::roundStreak: return "round_streak";
    case GcLeaderboardMetric::kots: return "kots";
    case GcLeaderboardMetric::gKots: return "g_kots";
    case GcLeaderboardMetric::comebacks: return "comebacks";
  }
  // Reached only by a value outside the listed enumerators; because the switch has no default, the
  // compiler can warn when a metric has no case.
  return "unknown";
}

std::string leaderboardId(const GcLane& lane, GcLeaderboardMetric metric) {
  // For the lane {bidding3v3, offline} and the wins metric this gives "lb.3v3.offline.wins".
  return "lb." + lane.key() + "." + metricId(metric);
}

std::string GcAchievements::firstWin(const GcLane& lane) { return "ach.first_win." + lane.key(); }

std::string GcAchievements::firstComeback(GcMode mode) { return "ach.first_comeback." + gcModeText(mode); }

std::string GcAchievements::wins(int threshold, GcMode mode) {
  // wins(50, bidding2v2) gives "ach.wins.50.2v2"; the threshold is written in decimal with no
  // padding.
  return "ach.wins." + std::to_string(threshold) + "." + gcModeText(mode);
}

std::string GcAchievements::matchStreak(int threshold) { return "ach.match_streak." + std::to_string(threshold); }

std::string GcAchievements::kots(int threshold) { return "ach.kots." + std::to_string(threshold); }

std::string GcAchievements::gKots(int threshold) { return "ach.g_kots." + std::to_string(threshold); }

std::string GcAchievements::roundStreak(int threshold) { return "ach.round_streak." + std::to_string(threshold); }

// The order is four first wins, four win counts, two match streaks, two comebacks, first kot,
// kots, first g-kot, g-kots and two round streaks: eighteen ids in all.
std::vector<std::string> GcAchievements::all() {
  std::vector<std::string> out;
  for (const GcMode mode : {GcMode::bidding2v2, GcMode::bidding3v3}) {
    for (const GcConnectivity connectivity : {GcConnectivity::online, GcConnectivity::offline}) {
      // Mode is the outer loop and connectivity the inner one, so the first-win ids come out as
      // 2v2.online, 2v2.offline, 3v3.online, 3v3.offline.
      out.push_back(firstWin(GcLane{mode, connectivity}));
    }
  }
  for (const GcMode mode : {GcMode::bidding2v2, GcMode::bidding3v3}) {
    for (const int threshold : kWinsThresholds) {
      out.push_back(wins(threshold, mode));
    }
  }
  for (const int threshold : kMatchStreakThresholds) {
    out.push_back(matchStreak(threshold));
  }
  out.push_back(firstComeback(GcMode::bidding2v2));
  out.push_back(firstComeback(GcMode::bidding3v3));
  out.push_back(firstKot);
  out.push_back(kots(kKotsThreshold));
  out.push_back(firstGKot);
  out.push_back(gKots(kGKotsThreshold));
  for (const int threshold : kRoundStreakThresholds) {
    out.push_back(roundStreak(threshold));
  }
  return out;
}

}  // namespace zolv
