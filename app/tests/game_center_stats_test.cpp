// Local statistics: ISO week keys, lane keys and ids, the statistic updates,
// the reporter's eligibility, kot counting, streaks, comebacks, weekly wins,
// the submitted scores and the unlocked achievements.

#include "game_center/catalog.h"
#include "game_center/game_center_client.h"
#include "game_center/local_stats.h"
#include "game_center/reporter.h"
#include "platform/key_value_store.h"

#include <QDate>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <ostream>
#include <string>
#include <vector>

namespace zolv::game_center_stats_test {
namespace {

// The four lanes used below: each mode, online and offline.
const GcLane k2v2Online{GcMode::bidding2v2, GcConnectivity::online};
const GcLane k2v2Offline{GcMode::bidding2v2, GcConnectivity::offline};
const GcLane k3v3Online{GcMode::bidding3v3, GcConnectivity::online};
const GcLane k3v3Offline{GcMode::bidding3v3, GcConnectivity::offline};

// One date paired with the week key expected for it.
struct WeekCase {
  QDate date;
  const char* key;
};

// Names each parameter case by its ISO date in test output instead of a raw byte dump.
void PrintTo(const WeekCase& c, std::ostream* os) { *os << c.date.toString(Qt::ISODate).toStdString(); }

class GcWeekKey : public testing::TestWithParam<WeekCase> {};

// Each date is checked both against its literal key and against Qt's own ISO week, formatted as
// year, "-W" and a two-digit week. For example, 2024-12-30 is a Monday in ISO week 1 of 2025, so
// its key is 2025-W01 although the calendar year is 2024.
TEST_P(GcWeekKey, IsTheIsoWeek) {
  EXPECT_EQ(isoWeekKey(GetParam().date), GetParam().key);
  // The ISO week that Qt computes agrees.
  int year = 0;
  const int week = GetParam().date.weekNumber(&year);
  // Sixteen bytes hold a four-digit year, "-W", two digits and the terminator with room to spare.
  char expected[16];
  std::snprintf(expected, sizeof expected, "%d-W%02d", year, week);
  EXPECT_EQ(isoWeekKey(GetParam().date), expected);
}

// The dates cross year ends in both directions: late December in the next year's week 1, and early
// January in the last year's week 52 or 53. They also include a Sunday and the Monday after it,
// and a leap day.
INSTANTIATE_TEST_SUITE_P(Dates, GcWeekKey,
                         testing::Values(WeekCase{QDate(2024, 12, 30), "2025-W01"}, WeekCase{QDate(2021, 1, 3), "2020-W53"},
                                         WeekCase{QDate(2025, 6, 15), "2025-W24"}, WeekCase{QDate(2025, 6, 16), "2025-W25"},
                                         WeekCase{QDate(2026, 1, 1), "2026-W01"}, WeekCase{QDate(2020, 12, 31), "2020-W53"},
                                         WeekCase{QDate(2027, 1, 3), "2026-W53"}, WeekCase{QDate(2023, 1, 1), "2022-W52"},
                                         WeekCase{QDate(2024, 2, 29), "2024-W09"}));

// A lane key is mode then connectivity. Leaderboard ids, achievement ids and store keys are all
// built on it, and the catalog must list 18 achievement ids with no duplicates.
TEST(GcCatalog, KeysAndIds) {
  EXPECT_EQ(k2v2Online.key(), "2v2.online");
  EXPECT_EQ(k2v2Offline.key(), "2v2.offline");
  EXPECT_EQ(k3v3Online.key(), "3v3.online");
  EXPECT_EQ(k3v3Offline.key(), "3v3.offline");
  EXPECT_EQ(leaderboardId(k2v2Online, GcLeaderboardMetric::gKots), "lb.2v2.online.g_kots");
  EXPECT_EQ(leaderboardId(k3v3Offline, GcLeaderboardMetric::winsWeekly), "lb.3v3.offline.wins_weekly");
  EXPECT_EQ(GcAchievements::firstWin(k3v3Online), "ach.first_win.3v3.online");
  EXPECT_EQ(GcAchievements::firstComeback(GcMode::bidding2v2), "ach.first_comeback.2v2");
  EXPECT_EQ(GcLocalStats::key(k3v3Offline, "wins"), "kavro:gc:3v3.offline:wins");
  const auto all = GcAchievements::all();
  EXPECT_EQ(all.size(), 18u);
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 18u);
  EXPECT_NE(std::find(all.begin(), all.end(), "ach.wins.50.3v3"), all.end());
}

// Every operation of the client returned by gameCenterClient must already be finished when it
// returns.
TEST(GcClient, EveryOperationCompletesAtOnce) {
  GameCenterClient& client = gameCenterClient();
  EXPECT_TRUE(client.signInSilently().isFinished());
  EXPECT_TRUE(client.unlock("ach.first_kot").isFinished());
  EXPECT_TRUE(client.submitScore("lb.2v2.online.wins", 3).isFinished());
}

// --- the statistics ---

class GcStatsTest : public testing::Test {
 protected:
  MemoryKeyValueStore store_;
  // Read through the lambda at each call, so a test moves the date just by assigning this field.
  QDate today_{2025, 6, 15};
  // Declared after store_ and today_ so that both exist when this is built.
  GcLocalStats stats_{store_, [this] { return today_; }};
};

// An empty store reads as an all-zero snapshot with no week key, while the current week key still
// comes from today's date.
TEST_F(GcStatsTest, MissingValuesReadAsZero) {
  EXPECT_EQ(stats_.snapshot(k2v2Online), (GcLaneSnapshot{k2v2Online, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(stats_.weekKey(k2v2Online));
  EXPECT_EQ(stats_.currentWeekKey(), "2025-W24");
}

// The first win writes the count, the streak, the best streak, the week count and the week key,
// all as decimal strings. No comeback count is written for a win that is not a comeback.
TEST_F(GcStatsTest, FirstMatchWinWritesTheWeek) {
  stats_.applyMatchWin(k3v3Offline, false);
  const auto& v = store_.values();
  EXPECT_EQ(v.at("kavro:gc:3v3.offline:wins"), "1");
  EXPECT_EQ(v.at("kavro:gc:3v3.offline:match_streak"), "1");
  EXPECT_EQ(v.at("kavro:gc:3v3.offline:best_match_streak"), "1");
  EXPECT_EQ(v.at("kavro:gc:3v3.offline:week_wins"), "1");
  EXPECT_EQ(v.at("kavro:gc:3v3.offline:week_key"), "2025-W24");
  EXPECT_FALSE(v.contains("kavro:gc:3v3.offline:comebacks"));
}

// Two wins in week 24, then the date moves to Monday 2025-06-16 in week 25. The week count
// restarts at 1 while total wins reaches 3, and the stored key becomes the new week.
TEST_F(GcStatsTest, AnEarlierWeekStartsAgainAtOne) {
  stats_.applyMatchWin(k2v2Online, false);
  stats_.applyMatchWin(k2v2Online, false);
  EXPECT_EQ(stats_.weekWins(k2v2Online), 2);
  today_ = QDate(2025, 6, 16);
  const GcLaneSnapshot snapshot = stats_.applyMatchWin(k2v2Online, false);
  EXPECT_EQ(snapshot.weekWins, 1);
  EXPECT_EQ(snapshot.wins, 3);
  EXPECT_EQ(stats_.weekKey(k2v2Online), "2025-W25");
}

// Three round wins and two match wins, then a match loss: both current streaks drop to 0, the
// bests stay at 2 and 3, and wins stays at 2. A later round win followed by a round loss leaves
// the best round streak at 3.
TEST_F(GcStatsTest, LossResetsStreaksButNotBests) {
  for (int i = 0; i < 3; ++i) {
    stats_.applyRoundWin(k2v2Offline, false, false);
  }
  stats_.applyMatchWin(k2v2Offline, false);
  stats_.applyMatchWin(k2v2Offline, false);
  const GcLaneSnapshot lost = stats_.applyMatchLoss(k2v2Offline);
  EXPECT_EQ(stats_.matchStreak(k2v2Offline), 0);
  EXPECT_EQ(stats_.roundStreak(k2v2Offline), 0);
  EXPECT_EQ(lost.bestMatchStreak, 2);
  EXPECT_EQ(lost.bestRoundStreak, 3);
  EXPECT_EQ(lost.wins, 2);

  stats_.applyRoundWin(k2v2Offline, false, false);
  const GcLaneSnapshot roundLost = stats_.applyRoundLoss(k2v2Offline);
  EXPECT_EQ(stats_.roundStreak(k2v2Offline), 0);
  EXPECT_EQ(roundLost.bestRoundStreak, 3);
}

// The three 2v2 round wins give one kot and two gKots, so a round with both flags set counts only
// once. The same flags in a 3v3 lane count neither.
TEST_F(GcStatsTest, KotsCountOnlyInTheFourPlayerGameAndGKotWins) {
  stats_.applyRoundWin(k2v2Online, false, true);
  stats_.applyRoundWin(k2v2Online, true, true);
  stats_.applyRoundWin(k2v2Online, true, false);
  EXPECT_EQ(stats_.kots(k2v2Online), 1);
  EXPECT_EQ(stats_.gKots(k2v2Online), 2);
  stats_.applyRoundWin(k3v3Online, true, true);
  EXPECT_EQ(stats_.kots(k3v3Online), 0);
  EXPECT_EQ(stats_.gKots(k3v3Online), 0);
}

// A store that refuses writes makes the update throw KeyValueStoreError instead of dropping it
// silently.
TEST_F(GcStatsTest, FailingStoreThrows) {
  store_.failWrites = true;
  EXPECT_THROW(stats_.applyRoundLoss(k2v2Online), KeyValueStoreError);
}

// --- the reporter ---

class GcReporterTest : public testing::Test {
 protected:
  // Builds a four-player round report for match m1 with own team 0. roundWins holds each team's
  // round count, and winner is the team that took this round.
  KavroRoundReport kavro(GcConnectivity connectivity, std::optional<int> level, int winner,
                         std::array<int, 2> roundWins, bool kot = false, bool gKot = false, bool complete = false) {
    KavroRoundReport report;
    report.connectivity = connectivity;
    report.botLevel = level;
    report.winningTeam = winner;
    report.roundWins = roundWins;
    report.kot = kot;
    report.gKot = gKot;
    report.matchComplete = complete;
    report.matchKey = "m1";
    report.ownTeam = 0;
    return report;
  }
  // Builds an online six-player hand report for match y1 with own team 0. lead and leadingTeam
  // give the ledger after the hand, and the previous pair gives it before.
  YornHandReport yorn(int awarded, int lead, int leadingTeam, int previousLead, int previousLeadingTeam,
                      bool complete = false, std::optional<int> winner = std::nullopt) {
    YornHandReport report;
    report.awardedTeam = awarded;
    report.connectivity = GcConnectivity::online;
    report.lead = lead;
    report.leadingTeam = leadingTeam;
    report.previousLead = previousLead;
    report.previousLeadingTeam = previousLeadingTeam;
    report.matchComplete = complete;
    report.matchWinner = winner;
    report.matchKey = "y1";
    report.ownTeam = 0;
    return report;
  }
  bool unlocked(const std::string& id) const {
    return std::find(client_.unlocked.begin(), client_.unlocked.end(), id) != client_.unlocked.end();
  }
  // Leaderboard ids in the order they were submitted, so a test can check both which ones were
  // sent and in what order.
  std::vector<std::string> submittedIds() const {
    std::vector<std::string> out;
    for (const auto& [id, score] : client_.scores) out.push_back(id);
    return out;
  }

  MemoryKeyValueStore store_;
  RecordingGameCenterClient client_;
  // The reporter's date is fixed at 2025-06-15, which falls in week 2025-W24.
  GameCenterReporter reporter_{client_, &store_, [] { return QDate(2025, 6, 15); }};
};

// Offline play at level 1, 2 or with no level counts for nothing, not even an offline six-player
// hand that completes the match. No store write is made, nothing is unlocked or submitted, no
// comeback flag is set, and no stats object exists.
TEST_F(GcReporterTest, OfflineBelowLevelThreeChangesNothing) {
  for (const std::optional<int> level : {std::optional<int>(1), std::optional<int>(2), std::optional<int>()}) {
    auto report = kavro(GcConnectivity::offline, level, 0, {1, 6}, true, false, false);
    EXPECT_TRUE(reporter_.reportKavroRound(report).isFinished());
    YornHandReport hand = yorn(0, 50, 1, 46, 1, true, 1);
    hand.connectivity = GcConnectivity::offline;
    hand.botLevel = level;
    reporter_.reportYornHand(hand);
  }
  EXPECT_TRUE(store_.values().empty());
  EXPECT_EQ(store_.writeCount, 0);
  EXPECT_TRUE(client_.unlocked.empty());
  EXPECT_TRUE(client_.scores.empty());
  EXPECT_FALSE(reporter_.comebackFlag("m1"));
  EXPECT_FALSE(reporter_.stats());
}

// Online play counts even at level 1, and offline play counts at level 3.
TEST_F(GcReporterTest, OnlineCountsWhateverTheLevelAndOfflineLevelThreeCounts) {
  reporter_.reportKavroRound(kavro(GcConnectivity::online, 1, 0, {1, 0}));
  reporter_.reportKavroRound(kavro(GcConnectivity::offline, 3, 0, {1, 0}));
  EXPECT_EQ(store_.values().at("kavro:gc:2v2.online:round_streak"), "1");
  EXPECT_EQ(store_.values().at("kavro:gc:2v2.offline:round_streak"), "1");
}

// A won kot round stores one kot and unlocks only first_kot. It submits all seven 2v2 online
// leaderboards in this order, and the sixth, at index 5, is kots with a score of 1.
TEST_F(GcReporterTest, WonKotRound) {
  reporter_.reportKavroRound(kavro(GcConnectivity::online, std::nullopt, 0, {1, 0}, true));
  EXPECT_EQ(store_.values().at("kavro:gc:2v2.online:kots"), "1");
  EXPECT_EQ(client_.unlocked, std::vector<std::string>{"ach.first_kot"});
  EXPECT_EQ(submittedIds(),
            (std::vector<std::string>{"lb.2v2.online.wins", "lb.2v2.online.wins_weekly", "lb.2v2.online.match_streak",
                                      "lb.2v2.online.round_streak", "lb.2v2.online.comebacks", "lb.2v2.online.kots",
                                      "lb.2v2.online.g_kots"}));
  EXPECT_EQ(client_.scores.at(5).second, 1);
}

// A round with both flags set is stored as a gKot only, yet it unlocks both first achievements.
TEST_F(GcReporterTest, WonKotAndGKotRoundCountsTheGKotOnly) {
  reporter_.reportKavroRound(kavro(GcConnectivity::online, std::nullopt, 0, {1, 0}, true, true));
  EXPECT_EQ(store_.values().at("kavro:gc:2v2.online:g_kots"), "1");
  EXPECT_FALSE(store_.values().contains("kavro:gc:2v2.online:kots"));
  EXPECT_TRUE(unlocked("ach.first_kot"));
  EXPECT_TRUE(unlocked("ach.first_g_kot"));
}

// The second round goes to team 1 with both flags set, so own team 0 lost it and no kot is
// counted. The round streak drops to 0, the best stays at 1, and nothing unlocks.
TEST_F(GcReporterTest, LostKotRoundCountsNoKot) {
  reporter_.reportKavroRound(kavro(GcConnectivity::online, std::nullopt, 0, {1, 0}));
  reporter_.reportKavroRound(kavro(GcConnectivity::online, std::nullopt, 1, {1, 1}, true, true));
  EXPECT_FALSE(store_.values().contains("kavro:gc:2v2.online:kots"));
  EXPECT_FALSE(store_.values().contains("kavro:gc:2v2.online:g_kots"));
  EXPECT_EQ(store_.values().at("kavro:gc:2v2.online:round_streak"), "0");
  EXPECT_EQ(store_.values().at("kavro:gc:2v2.online:best_round_streak"), "1");
  EXPECT_TRUE(client_.unlocked.empty());
}

// The counts are preset one short. The kot round takes kots to 10 and the round streak to 10,
// unlocking kots.10 and both round-streak milestones, since 5 is passed on the way. The next gKot
// round takes g_kots from 4 to 5.
TEST_F(GcReporterTest, ThresholdAchievements) {
  store_.setInt("kavro:gc:2v2.online:kots", 9);
  store_.setInt("kavro:gc:2v2.online:g_kots", 4);
  store_.setInt("kavro:gc:2v2.online:round_streak", 9);
  reporter_.reportKavroRound(kavro(GcConnectivity::online, std::nullopt, 0, {1, 0}, true));
  EXPECT_TRUE(unlocked("ach.kots.10"));
  EXPECT_TRUE(unlocked("ach.round_streak.5"));
  EXPECT_TRUE(unlocked("ach.round_streak.10"));
  reporter_.reportKavroRound(kavro(GcConnectivity::online, std::nullopt, 0, {2, 0}, false, true));
  EXPECT_TRUE(unlocked("ach.g_kots.5"));
}

// Trailing 1 to 6 after the other team wins a round sets the flag for m1. Winning the match 7 to 6
// then counts one comeback and unlocks the mode's first comeback and the lane's first win, but not
// wins.1, and the flag is dropped.
TEST_F(GcReporterTest, ComebackInTheFourPlayerGame) {
  reporter_.reportKavroRound(kavro(GcConnectivity::online, std::nullopt, 1, {1, 6}));
  EXPECT_TRUE(reporter_.comebackFlag("m1"));
  reporter_.reportKavroRound(kavro(GcConnectivity::online, std::nullopt, 0, {7, 6}, false, false, true));
  EXPECT_EQ(store_.values().at("kavro:gc:2v2.online:comebacks"), "1");
  EXPECT_EQ(store_.values().at("kavro:gc:2v2.online:wins"), "1");
  EXPECT_TRUE(unlocked("ach.first_comeback.2v2"));
  EXPECT_TRUE(unlocked("ach.first_win.2v2.online"));
  EXPECT_FALSE(unlocked("ach.wins.1.2v2"));
  EXPECT_FALSE(reporter_.comebackFlag("m1"));  // forgotten at the match's end
}

// Trailing 2 to 6 does not set the flag, unlike 1 to 6, so the later match win counts no comeback.
TEST_F(GcReporterTest, TwoOwnRoundsIsNoComeback) {
  reporter_.reportKavroRound(kavro(GcConnectivity::online, std::nullopt, 1, {2, 6}));
  EXPECT_FALSE(reporter_.comebackFlag("m1"));
  reporter_.reportKavroRound(kavro(GcConnectivity::online, std::nullopt, 0, {7, 6}, false, false, true));
  EXPECT_FALSE(store_.values().contains("kavro:gc:2v2.online:comebacks"));
  EXPECT_FALSE(unlocked("ach.first_comeback.2v2"));
}

// Trace: a round win gives a streak of 1, and the match-winning round gives 2 with a match streak
// of 1. Then two lost rounds end in a lost match, resetting both streaks while the bests stay at 1
// and 2, and the flag set at 1 to 6 is cleared.
TEST_F(GcReporterTest, LostMatchResetsStreaksAndFinishesTheMatch) {
  reporter_.reportKavroRound(kavro(GcConnectivity::online, std::nullopt, 0, {1, 0}));
  reporter_.reportKavroRound(kavro(GcConnectivity::online, std::nullopt, 0, {7, 0}, false, false, true));
  reporter_.reportKavroRound(kavro(GcConnectivity::online, std::nullopt, 1, {1, 6}));
  EXPECT_TRUE(reporter_.comebackFlag("m1"));
  reporter_.reportKavroRound(kavro(GcConnectivity::online, std::nullopt, 1, {1, 7}, false, false, true));
  const auto& v = store_.values();
  EXPECT_EQ(v.at("kavro:gc:2v2.online:match_streak"), "0");
  EXPECT_EQ(v.at("kavro:gc:2v2.online:round_streak"), "0");
  EXPECT_EQ(v.at("kavro:gc:2v2.online:best_match_streak"), "1");
  EXPECT_EQ(v.at("kavro:gc:2v2.online:best_round_streak"), "2");
  EXPECT_FALSE(reporter_.comebackFlag("m1"));
}

// Observing these scores for m2 sets its flag without any report, and resetMatch clears it.
TEST_F(GcReporterTest, ResetMatchForgetsTheFlag) {
  reporter_.observeKavroScores("m2", 1, {6, 1});
  EXPECT_TRUE(reporter_.comebackFlag("m2"));
  reporter_.resetMatch("m2");
  EXPECT_FALSE(reporter_.comebackFlag("m2"));
}

// Team 1 leading on 45 raises no flag, and leading on 46 raises it. Own team 0 then wins the
// match, which counts one comeback in the 3v3 online lane, while no kot is stored or submitted.
TEST_F(GcReporterTest, SixPlayerLedgerComeback) {
  reporter_.reportYornHand(yorn(1, 45, 1, 30, 1));
  EXPECT_FALSE(reporter_.comebackFlag("y1"));
  reporter_.reportYornHand(yorn(1, 46, 1, 45, 1));
  EXPECT_TRUE(reporter_.comebackFlag("y1"));
  reporter_.reportYornHand(yorn(0, 50, 0, 20, 0, true, 0));
  EXPECT_EQ(store_.values().at("kavro:gc:3v3.online:comebacks"), "1");
  EXPECT_TRUE(unlocked("ach.first_comeback.3v3"));
  EXPECT_TRUE(unlocked("ach.first_win.3v3.online"));
  EXPECT_FALSE(store_.values().contains("kavro:gc:3v3.online:kots"));
  // Six-player lanes submit no kot scores.
  for (const auto& id : submittedIds()) {
    EXPECT_EQ(id.find("kots"), std::string::npos) << id;
  }
}

// A completed hand with no winner neither counts a win nor starts a match streak, and the comeback
// flag is kept.
TEST_F(GcReporterTest, CompleteSixPlayerMatchWithoutWinnerKeepsTheFlag) {
  reporter_.reportYornHand(yorn(1, 46, 1, 40, 1));
  reporter_.reportYornHand(yorn(1, 50, 1, 46, 1, true, std::nullopt));
  EXPECT_TRUE(reporter_.comebackFlag("y1"));
  EXPECT_FALSE(store_.values().contains("kavro:gc:3v3.online:wins"));
  EXPECT_FALSE(store_.values().contains("kavro:gc:3v3.online:match_streak"));
}

// Wins going from 49 to 50 unlock both the 10 and 50 milestones, and a match streak going from 4
// to 5 unlocks both 3 and 5.
TEST_F(GcReporterTest, WinsAndStreakThresholds) {
  store_.setInt("kavro:gc:3v3.online:wins", 49);
  store_.setInt("kavro:gc:3v3.online:match_streak", 4);
  reporter_.reportYornHand(yorn(0, 50, 0, 40, 0, true, 0));
  EXPECT_TRUE(unlocked("ach.wins.10.3v3"));
  EXPECT_TRUE(unlocked("ach.wins.50.3v3"));
  EXPECT_TRUE(unlocked("ach.match_streak.3"));
  EXPECT_TRUE(unlocked("ach.match_streak.5"));
}

// The store's failure surfaces when waiting on the returned future, not at the call itself.
TEST_F(GcReporterTest, FailingStoreFailsTheReport) {
  store_.failWrites = true;
  QFuture<void> report = reporter_.reportKavroRound(kavro(GcConnectivity::online, std::nullopt, 0, {1, 0}));
  EXPECT_THROW(report.waitForFinished(), KeyValueStoreError);
}

}  // namespace
}  // namespace zolv::game_center_stats_test
