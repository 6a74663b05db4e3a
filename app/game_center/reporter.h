#pragma once

// Turns finished rounds (four-player) and hands (six-player) into local
// statistics, leaderboard scores and achievements. Only games that count are
// reported: every online game, and offline games against level-3 bots; any
// other report changes nothing at all.
//
// The screens do not wait for a report. A failing store fails the returned
// future; what was written before the failure stays written.

#include "game_center/catalog.h"
#include "game_center/game_center_client.h"
#include "game_center/local_stats.h"
#include "platform/key_value_store.h"

#include <QFuture>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zolv {

// One finished four-player round.
struct KavroRoundReport {
  GcConnectivity connectivity = GcConnectivity::online;
  bool gKot = false;
  bool kot = false;
  bool matchComplete = false;
  std::string matchKey;
  int ownTeam = 0;
  std::optional<int> botLevel;
  std::array<int, 2> roundWins{0, 0};  // after the round, indexed by team
  int winningTeam = 0;                 // of the round
};

// One finished six-player hand.
struct YornHandReport {
  int awardedTeam = 0;
  GcConnectivity connectivity = GcConnectivity::online;
  int lead = 0;  // the ledger lead after the hand
  int previousLead = 0;
  int leadingTeam = 0;  // after the hand
  int previousLeadingTeam = 0;
  bool matchComplete = false;
  std::string matchKey;
  std::optional<int> matchWinner;  // team
  int ownTeam = 0;
  std::optional<int> botLevel;
};

class GameCenterReporter {
 public:
  // `client` is not owned. With a store, statistics go there (not owned);
  // without one, to the app-wide store at the first report that counts.
  explicit GameCenterReporter(GameCenterClient& client = gameCenterClient(), KeyValueStore* store = nullptr,
                              GcLocalStats::Clock today = {});
  ~GameCenterReporter();

  QFuture<void> reportKavroRound(const KavroRoundReport& report);
  QFuture<void> reportYornHand(const YornHandReport& report);

  // Forgets the match's comeback flag.
  void resetMatch(const std::string& matchKey);
  // Flags a comeback when the other team has more than 5 round wins while
  // the own team has at most 1.
  void observeKavroScores(const std::string& matchKey, int ownTeam, const std::array<int, 2>& roundWins);
  // Flags a comeback when the other team leads the ledger by more than 45.
  void observeYornLedger(int lead, int leadingTeam, const std::string& matchKey, int ownTeam);

  bool comebackFlag(const std::string& matchKey) const;
  // None until the first report that counts.
  const GcLocalStats* stats() const { return stats_.get(); }

 private:
  static bool eligible(GcConnectivity connectivity, const std::optional<int>& botLevel);
  GcLocalStats& statsObject();
  void runKavroRound(const KavroRoundReport& report);
  void runYornHand(const YornHandReport& report);
  void finishMatch(bool comeback, bool won, const GcLane& lane);
  void submitLaneScores(const GcLaneSnapshot& snapshot, bool withKots);
  void unlockRoundAchievements(const GcLaneSnapshot& snapshot, bool gKot, bool kot);
  void unlockMatchAchievements(const GcLaneSnapshot& snapshot, bool comeback);

  GameCenterClient& client_;
  KeyValueStore* store_;
  GcLocalStats::Clock today_;
  std::unique_ptr<GcLocalStats> stats_;
  std::map<std::string, bool> comebackFlags_;
};

// The one reporter of the run, created on first use.
GameCenterReporter& gameCenterReporter();

}  // namespace zolv
