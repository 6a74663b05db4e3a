/*
 * Runs a six-player offline match on the yorn engine through the shared OfflineSession base. It
 * can build the session from a name and avatar, from a saved match, or from a draft. A new match
 * goes through startMatch, which creates the match from roster_ and restarts the stream at version
 * 0. A resumed match is handed ready-made to the base. matchPayload pairs the match with the view
 * from the local seat.
 */
#include "session/offline_yorn_session.h"

#include "engine/yorn/match.h"
#include "engine/yorn/view.h"

namespace zolv {

std::vector<PlayerInfo> defaultOfflineYornPlayers(const std::optional<std::string>& avatarId,
                                                  const std::optional<std::string>& name) {
  return offlineRoster(5, avatarId, name);
}

OfflineYornSession::OfflineYornSession(int aiLevel, const std::optional<std::string>& avatarId,
                                       const std::optional<std::string>& name, QObject* parent)
    : OfflineSession(aiLevel, defaultOfflineYornPlayers(avatarId, name), parent) {
  // This is in the body, after the base is fully built, so this class's own startMatch runs.
  startMatch();
}

OfflineYornSession::OfflineYornSession(int aiLevel, yorn::MatchState match, int mySeat,
                                       std::vector<PlayerInfo> players)
    : OfflineSession(aiLevel, std::move(match), mySeat, std::move(players)) {}

std::unique_ptr<OfflineYornSession> OfflineYornSession::fromSaved(int aiLevel, yorn::MatchState match, int mySeat,
                                                                  std::vector<PlayerInfo> players) {
  // The constructor is private, so std::make_unique cannot reach it, and the pointer is built with
  // new here.
  return std::unique_ptr<OfflineYornSession>(
      new OfflineYornSession(aiLevel, std::move(match), mySeat, std::move(players)));
}

std::unique_ptr<OfflineYornSession> OfflineYornSession::fromDraft(const OfflineMatchDraft& draft) {
  std::vector<PlayerInfo> roster = draft.roster();
  yorn::MatchState match = draft.checkedYornMatch();
  // The roster's names and avatars go onto the match's players, so the engine's views and the
  // session's player list agree. The roster itself becomes the session's players.
  match.players = mergeRosterIdentity(match.players, roster);
  return fromSaved(draft.aiLevel, std::move(match), draft.mySeat, std::move(roster));
}

OfflineYornSession::~OfflineYornSession() = default;

// Delegates to the seat rules, so the session and the rules read an event list the same way.
std::vector<Json> OfflineYornSession::eventMaps(const Json& events) { return YornSeatRules::eventMaps(events); }

void OfflineYornSession::startMatch() {
  match_ = yorn::createMatch(roster_);
  // The six-player match starts its stream at version 0.
  stream_.reset(0);
}

MatchViewPayload OfflineYornSession::matchPayload() const {
  // The view is taken for mySeat_, the local player's seat.
  return offlineMatchPayload(match_, yorn::getPlayerView(match_, mySeat_).toJson());
}

}  // namespace zolv
