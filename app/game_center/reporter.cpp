/*
 * Each report first goes through the eligibility rule, and only a report that counts is passed to
 * runNow, whose future is returned. A counted report records any comeback condition in an
 * in-memory flag keyed by the match key. It then updates the lane's statistics, submits the lane's
 * scores and unlocks round achievements from the fresh snapshot. When the report completes the
 * match, it also applies the match result, unlocks match achievements and erases the flag. The
 * statistics object is created at the first counted report.
 */
#include "game_center/reporter.h"

#include "platform/ready_future.h"

#include <utility>

namespace zolv {

namespace {

constexpr int kComebackOpponentRounds = 5;  // more than this
constexpr int kComebackOwnRounds = 1;       // at most this
constexpr int kComebackLedgerLead = 45;     // more than this
// A match counts as won when the own team has at least 7 round wins after the last round.
constexpr int kRoundsToWinMatch = 6;        // more than this

}  // namespace

GameCenterReporter::GameCenterReporter(GameCenterClient& client, KeyValueStore* store, GcLocalStats::Clock today)
    : client_(client), store_(store), today_(std::move(today)) {}

GameCenterReporter::~GameCenterReporter() = default;

bool GameCenterReporter::eligible(GcConnectivity connectivity, const std::optional<int>& botLevel) {
  // Online reports always count. Offline reports count only with a bot level that is present and
  // equal to 3, so an offline report without a level does not count.
  return connectivity == GcConnectivity::online || (botLevel && *botLevel == 3);
}

GcLocalStats& GameCenterReporter::statsObject() {
  if (!stats_) {
    // The app-wide store is looked up here, at first use, not in the constructor.
    stats_ = std::make_unique<GcLocalStats>(store_ != nullptr ? *store_ : keyValueStore(), today_);
  }
  return *stats_;
}

bool GameCenterReporter::comebackFlag(const std::string& matchKey) const {
  const auto found = comebackFlags_.find(matchKey);
  // Uses find rather than operator[], so asking about an unknown match inserts nothing and reads
  // false.
  return found != comebackFlags_.end() && found->second;
}

void GameCenterReporter::resetMatch(const std::string& matchKey) { comebackFlags_.erase(matchKey); }

void GameCenterReporter::observeKavroScores(const std::string& matchKey, int ownTeam,
                                            const std::array<int, 2>& roundWins) {
  const auto own = static_cast<std::size_t>(ownTeam);
  // ownTeam must be 0 or 1; any other value makes at() throw std::out_of_range. With roundWins {6,
  // 1} and ownTeam 1, the opponent's 6 exceeds 5 and the own 1 is at most 1, so the flag is set.
  if (roundWins.at(1 - own) > kComebackOpponentRounds && roundWins.at(own) <= kComebackOwnRounds) {
    comebackFlags_[matchKey] = true;
  }
}

void GameCenterReporter::observeYornLedger(int lead, int leadingTeam, const std::string& matchKey, int ownTeam) {
  // A lead of exactly 45 does not flag; a lead of 46 held by the other team does. Flags are only
  // ever set here, never cleared.
  if (leadingTeam != ownTeam && lead > kComebackLedgerLead) {
    comebackFlags_[matchKey] = true;
  }
}

QFuture<void> GameCenterReporter::reportKavroRound(const KavroRoundReport& report) {
  if (!eligible(report.connectivity, report.botLevel)) {
    return QtFuture::makeReadyFuture();
  }
  return runNow([&] { runKavroRound(report); });
}

QFuture<void> GameCenterReporter::reportYornHand(const YornHandReport& report) {
  if (!eligible(report.connectivity, report.botLevel)) {
    return QtFuture::makeReadyFuture();
  }
  return runNow([&] { runYornHand(report); });
}

void GameCenterReporter::runKavroRound(const KavroRoundReport& report) {
  const GcLane lane{GcMode::bidding2v2, report.connectivity};
  // Observed before any store call, so the flag is recorded even when the store then throws.
  observeKavroScores(report.matchKey, report.ownTeam, report.roundWins);
  GcLocalStats& stats = statsObject();
  const bool won = report.winningTeam == report.ownTeam;
  const GcLaneSnapshot snapshot = won ? stats.applyRoundWin(lane, report.gKot, report.kot) : stats.applyRoundLoss(lane);
  submitLaneScores(snapshot, true);
  // The kot achievements need a won round. Round-streak achievements are checked on lost rounds
  // too, from the best streak, so ones already reached are sent again.
  unlockRoundAchievements(snapshot, report.gKot && won, report.kot && won);
  if (report.matchComplete) {
    // Decided from the own team's round wins, not from winningTeam: 6 wins is treated as a lost
    // match.
    const bool matchWon = report.roundWins.at(static_cast<std::size_t>(report.ownTeam)) > kRoundsToWinMatch;
    const bool comeback = matchWon && comebackFlag(report.matchKey);
    finishMatch(comeback, matchWon, lane);
    resetMatch(report.matchKey);
  }
}

void GameCenterReporter::runYornHand(const YornHandReport& report) {
  const GcLane lane{GcMode::bidding3v3, report.connectivity};
  observeYornLedger(report.previousLead, report.previousLeadingTeam, report.matchKey, report.ownTeam);
  if (!report.matchComplete) {
    // The final hand's lead is left out, but the previous lead always counts, so a deficit that
    // this hand closed still flags.
    observeYornLedger(report.lead, report.leadingTeam, report.matchKey, report.ownTeam);
  }
  GcLocalStats& stats = statsObject();
  const bool won = report.awardedTeam == report.ownTeam;
  const GcLaneSnapshot snapshot = won ? stats.applyRoundWin(lane, false, false) : stats.applyRoundLoss(lane);
  submitLaneScores(snapshot, false);
  unlockRoundAchievements(snapshot, false, false);
  // A complete match without a winner finishes nothing and keeps the flag.
  if (report.matchComplete && report.matchWinner) {
    const bool matchWon = *report.matchWinner == report.ownTeam;
    const bool comeback = matchWon && comebackFlag(report.matchKey);
    finishMatch(comeback, matchWon, lane);
    resetMatch(report.matchKey);
  }
}

void GameCenterReporter::finishMatch(bool comeback, bool won, const GcLane& lane) {
  GcLocalStats& stats = statsObject();
  const GcLaneSnapshot snapshot = won ? stats.applyMatchWin(lane, comeback) : stats.applyMatchLoss(lane);
  submitLaneScores(snapshot, lane.mode == GcMode::bidding2v2);
  // A lost match unlocks nothing, but its scores have still been submitted.
  if (won) {
    unlockMatchAchievements(snapshot, comeback);
  }
}

void GameCenterReporter::submitLaneScores(const GcLaneSnapshot& snapshot, bool withKots) {
  const GcLane& lane = snapshot.lane;
  // The futures the client returns are dropped, so a report does not wait for its submissions.
  client_.submitScore(leaderboardId(lane, GcLeaderboardMetric::wins), snapshot.wins);
  client_.submitScore(leaderboardId(lane, GcLeaderboardMetric::winsWeekly), snapshot.weekWins);
  client_.submitScore(leaderboardId(lane, GcLeaderboardMetric::matchStreak), snapshot.bestMatchStreak);
  client_.submitScore(leaderboardId(lane, GcLeaderboardMetric::roundStreak), snapshot.bestRoundStreak);
  client_.submitScore(leaderboardId(lane, GcLeaderboardMetric::comebacks), snapshot.comebacks);
  if (withKots) {
    client_.submitScore(leaderboardId(lane, GcLeaderboardMetric::kots), snapshot.kots);
    client_.submitScore(leaderboardId(lane, GcLeaderboardMetric::gKots), snapshot.gKots);
  }
}

void GameCenterReporter::unlockRoundAchievements(const GcLaneSnapshot& snapshot, bool gKot, bool kot) {
  if (kot) {
    client_.unlock(GcAchievements::firstKot);
    // The first-kot id is sent on every won kot round; the count achievement is sent once the
    // stored kots reach 10.
    if (snapshot.kots >= GcAchievements::kKotsThreshold) {
      client_.unlock(GcAchievements::kots(GcAchievements::kKotsThreshold));
    }
  }
  if (gKot) {
    client_.unlock(GcAchievements::firstGKot);
    if (snapshot.gKots >= GcAchievements::kGKotsThreshold) {
      client_.unlock(GcAchievements::gKots(GcAchievements::kGKotsThreshold));
    }
  }
  for (const int threshold : GcAchievements::kRoundStreakThresholds) {
    // With a best round streak of 7, only the threshold of 5 unlocks.
    if (snapshot.bestRoundStreak >= threshold) {
      client_.unlock(GcAchievements::roundStreak(threshold));
    }
  }
}

void GameCenterReporter::unlockMatchAchievements(const GcLaneSnapshot& snapshot, bool comeback) {
  const GcLane& lane = snapshot.lane;
  // Sent on every won match, not only the first; with 12 wins, the 10-win id is sent as well.
  client_.unlock(GcAchievements::firstWin(lane));
  for (const int threshold : GcAchievements::kWinsThresholds) {
    if (snapshot.wins >= threshold) {
      client_.unlock(GcAchievements::wins(threshold, lane.mode));
    }
  }
  for (const int threshold : GcAchievements::kMatchStreakThresholds) {
    if (snapshot.bestMatchStreak >= threshold) {
      client_.unlock(GcAchievements::matchStreak(threshold));
    }
  }
  if (comeback) {
    client_.unlock(GcAchievements::firstComeback(lane.mode));
  }
}

GameCenterReporter& gameCenterReporter() {
  static GameCenterReporter reporter;
  return reporter;
}

}  // namespace zolv
