/*
 * Builds the four-player offline session on the shared offline session. A new match gets a fresh
 * roster and starts at once, while saved matches and drafts resume as they are. The file supplies
 * match creation and the local seat's payload.
 */
#include "session/offline_kavro_session.h"

#include "engine/match.h"
#include "engine/view.h"

namespace zolv {

std::vector<PlayerInfo> defaultOfflinePlayers(const std::optional<std::string>& avatarId,
                                              const std::optional<std::string>& name) {
  // Three bots plus the local player at seat 0 fill seats 0 to 3.
  return offlineRoster(3, avatarId, name);
}

OfflineKavroSession::OfflineKavroSession(int aiLevel, const std::optional<std::string>& avatarId,
                                         const std::optional<std::string>& name, QObject* parent)
    : OfflineSession(aiLevel, defaultOfflinePlayers(avatarId, name), parent) {
  // The match starts in the body because the base constructor leaves `match_` default-built.
  startMatch();
}

OfflineKavroSession::OfflineKavroSession(int aiLevel, MatchState match, int mySeat,
                                         std::vector<PlayerInfo> players)
    : OfflineSession(aiLevel, std::move(match), mySeat, std::move(players)) {}

std::unique_ptr<OfflineKavroSession> OfflineKavroSession::fromSaved(int aiLevel, MatchState match, int mySeat,
                                                                    std::vector<PlayerInfo> players) {
  // Plain `new` is used because the constructor is private, which `make_unique` could not reach.
  return std::unique_ptr<OfflineKavroSession>(
      new OfflineKavroSession(aiLevel, std::move(match), mySeat, std::move(players)));
}

std::unique_ptr<OfflineKavroSession> OfflineKavroSession::fromDraft(const OfflineMatchDraft& draft) {
  std::vector<PlayerInfo> roster = draft.roster();
  MatchState match = draft.checkedKavroMatch();
  // The roster's names and avatars replace those stored in the match before the session is built.
  match.players = mergeRosterIdentity(match.players, roster);
  return fromSaved(draft.aiLevel, std::move(match), draft.mySeat, std::move(roster));
}

OfflineKavroSession::~OfflineKavroSession() = default;

void OfflineKavroSession::startMatch() {
  MatchWithEvents created = createMatch(roster_);
  match_ = std::move(created.match);
  // Creation events are counted but never shown.
  stream_.reset(static_cast<std::int64_t>(created.events.size()));
}

MatchViewPayload OfflineKavroSession::matchPayload() const {
  // The engine builds the view for `mySeat_`. `offlineMatchPayload` adds status, winner and log,
  // and the stream later adds the version and turn.
  return offlineMatchPayload(match_, getPlayerView(match_, mySeat_).toJson());
}

}  // namespace zolv
