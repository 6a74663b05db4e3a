/*
 * Every call on the default client returns an already finished future and sends nothing. The
 * recording client also returns finished futures, but it keeps each call's arguments in its public
 * fields, in call order, for callers to read.
 */
#include "game_center/game_center_client.h"

namespace zolv {

QFuture<void> GameCenterClient::signInSilently() { return QtFuture::makeReadyFuture(); }

QFuture<void> GameCenterClient::unlock(const std::string&) { return QtFuture::makeReadyFuture(); }

QFuture<void> GameCenterClient::submitScore(const std::string&, std::int64_t) { return QtFuture::makeReadyFuture(); }

GameCenterClient& gameCenterClient() {
  // Built on the first call and kept for the rest of the process.
  static GameCenterClient client;
  return client;
}

QFuture<void> RecordingGameCenterClient::signInSilently() {
  ++signIns;
  return QtFuture::makeReadyFuture();
}

QFuture<void> RecordingGameCenterClient::unlock(const std::string& achievementId) {
  unlocked.push_back(achievementId);
  return QtFuture::makeReadyFuture();
}

QFuture<void> RecordingGameCenterClient::submitScore(const std::string& leaderboardId, std::int64_t score) {
  scores.emplace_back(leaderboardId, score);
  return QtFuture::makeReadyFuture();
}

}  // namespace zolv
