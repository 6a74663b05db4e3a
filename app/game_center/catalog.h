#pragma once

// Lanes, leaderboard ids and achievement ids of the local game statistics.
// A lane is one game ("2v2" or "3v3") played online or offline.

#include <array>
#include <string>
#include <vector>

namespace zolv {

enum class GcMode { bidding2v2, bidding3v3 };
enum class GcConnectivity { online, offline };

// "2v2" or "3v3".
std::string gcModeText(GcMode mode);
// "online" or "offline".
std::string gcConnectivityName(GcConnectivity connectivity);

struct GcLane {
  GcMode mode = GcMode::bidding2v2;
  GcConnectivity connectivity = GcConnectivity::online;

  // "2v2.online", "2v2.offline", "3v3.online" or "3v3.offline".
  std::string key() const;

  friend bool operator==(const GcLane&, const GcLane&) = default;
};

enum class GcLeaderboardMetric { wins, winsWeekly, matchStreak, roundStreak, kots, gKots, comebacks };

// "wins", "wins_weekly", "match_streak", "round_streak", "kots", "g_kots",
// "comebacks".
std::string metricId(GcLeaderboardMetric metric);

// "lb.", the lane key, "." and the metric id: lb.2v2.online.g_kots.
std::string leaderboardId(const GcLane& lane, GcLeaderboardMetric metric);

struct GcAchievements {
  static constexpr const char* firstKot = "ach.first_kot";
  static constexpr const char* firstGKot = "ach.first_g_kot";

  // The counts that the counting achievements ask for (the first win, kot
  // and g-kot have achievements of their own).
  static constexpr int kKotsThreshold = 10;
  static constexpr int kGKotsThreshold = 5;
  static constexpr std::array<int, 2> kWinsThresholds{10, 50};
  static constexpr std::array<int, 2> kMatchStreakThresholds{3, 5};
  static constexpr std::array<int, 2> kRoundStreakThresholds{5, 10};

  // "ach.first_win." and the lane key.
  static std::string firstWin(const GcLane& lane);
  // "ach.first_comeback." and "2v2" or "3v3".
  static std::string firstComeback(GcMode mode);
  // "ach.wins.", the threshold, "." and "2v2" or "3v3".
  static std::string wins(int threshold, GcMode mode);
  static std::string matchStreak(int threshold);
  static std::string kots(int threshold);
  static std::string gKots(int threshold);
  static std::string roundStreak(int threshold);

  // Every achievement id there is (eighteen).
  static std::vector<std::string> all();
};

}  // namespace zolv
