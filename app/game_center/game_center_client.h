#pragma once

// The platform game centre (achievements and leaderboards). This desktop
// build has none: every operation completes at once and does nothing. Tests
// and tools install a recording client to see what would have been sent.

#include <QFuture>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zolv {

class GameCenterClient {
 public:
  virtual ~GameCenterClient() = default;

  virtual QFuture<void> signInSilently();
  virtual QFuture<void> unlock(const std::string& achievementId);
  virtual QFuture<void> submitScore(const std::string& leaderboardId, std::int64_t score);
};

// The one client of the run, created on first use.
GameCenterClient& gameCenterClient();

// Remembers every call, in order.
class RecordingGameCenterClient final : public GameCenterClient {
 public:
  QFuture<void> signInSilently() override;
  QFuture<void> unlock(const std::string& achievementId) override;
  QFuture<void> submitScore(const std::string& leaderboardId, std::int64_t score) override;

  int signIns = 0;
  std::vector<std::string> unlocked;
  std::vector<std::pair<std::string, std::int64_t>> scores;
};

}  // namespace zolv
