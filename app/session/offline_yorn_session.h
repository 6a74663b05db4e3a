#pragma once

// A whole six-player bidding match on this machine: the local player at seat
// 0 and five engine bots. The same stream mechanics as the four-player
// offline session (session/offline_session.h); who must act (the cut, the
// bidding, the kavro ask) and what a bot plays are the game's seat rules.

#include "engine/yorn/round.h"
#include "engine/yorn/types.h"
#include "offline/offline_match_store.h"
#include "session/game_session.h"
#include "session/offline_session.h"
#include "session/yorn_seat_rules.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zolv {

// The roster of a new six-player offline match: the local player at seat 0
// (named "Player" when no name is given) and five engine bots.
std::vector<PlayerInfo> defaultOfflineYornPlayers(const std::optional<std::string>& avatarId,
                                                  const std::optional<std::string>& name);

class OfflineYornSession : public OfflineSession<YornGameSession, YornSeatRules, 400> {
  Q_OBJECT

 public:
  // A new match at state version 0. Nothing is emitted and no bot moves until
  // a stream handler is set. Bot levels other than 1, 2 and 3 play as 3.
  OfflineYornSession(int aiLevel, const std::optional<std::string>& avatarId, const std::optional<std::string>& name,
                     QObject* parent = nullptr);

  // A resumed match: version 0, no turn open, nothing emitted until a stream
  // handler is set.
  // A resumed draft: its level and seat, its slots as the roster, its match
  // read and checked, with the roster's names and avatars on the players; then
  // as fromSaved. A draft that is not a valid match of this game, or whose
  // slots do not seat it, throws (InvalidStateError when well-formed) before
  // anything reaches the engine.
  static std::unique_ptr<OfflineYornSession> fromDraft(const OfflineMatchDraft& draft);

  static std::unique_ptr<OfflineYornSession> fromSaved(int aiLevel, yorn::MatchState match, int mySeat,
                                                       std::vector<PlayerInfo> players);

  ~OfflineYornSession() override;

  // The elements of an event list that are JSON objects, in order.
  static std::vector<Json> eventMaps(const Json& events);

 private:
  OfflineYornSession(int aiLevel, yorn::MatchState match, int mySeat, std::vector<PlayerInfo> players);

  void startMatch() override;
  MatchViewPayload matchPayload() const override;
};

}  // namespace zolv
