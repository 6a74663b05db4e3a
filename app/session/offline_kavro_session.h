#pragma once

// A whole four-player match on this machine: the local player at one seat,
// the engine's bots at the others, run as every offline session is
// (session/offline_session.h) by the four-player seat rules.

#include "engine/round.h"
#include "engine/types.h"
#include "offline/offline_match_store.h"
#include "session/game_session.h"
#include "session/kavro_seat_rules.h"
#include "session/offline_session.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zolv {

// The roster of a new offline match: the local player at seat 0 (named
// "Player" when no name is given) and three engine bots with their avatars.
std::vector<PlayerInfo> defaultOfflinePlayers(const std::optional<std::string>& avatarId,
                                              const std::optional<std::string>& name);

class OfflineKavroSession : public OfflineSession<KavroGameSession, KavroSeatRules, 200> {
  Q_OBJECT

 public:
  // A new match. Nothing is emitted and no bot moves until a stream handler
  // is set. Bot levels other than 1, 2 and 3 play as level 3.
  OfflineKavroSession(int aiLevel, const std::optional<std::string>& avatarId,
                      const std::optional<std::string>& name, QObject* parent = nullptr);

  // A resumed match: version 0, no turn open, nothing emitted and no bot step
  // until a stream handler is set.
  // A resumed draft: its level and seat, its slots as the roster, its match
  // read and checked, with the roster's names and avatars on the players; then
  // as fromSaved. A draft that is not a valid match of this game, or whose
  // slots do not seat it, throws (InvalidStateError when well-formed) before
  // anything reaches the engine.
  static std::unique_ptr<OfflineKavroSession> fromDraft(const OfflineMatchDraft& draft);

  static std::unique_ptr<OfflineKavroSession> fromSaved(int aiLevel, MatchState match, int mySeat,
                                                        std::vector<PlayerInfo> players);

  ~OfflineKavroSession() override;

 private:
  OfflineKavroSession(int aiLevel, MatchState match, int mySeat, std::vector<PlayerInfo> players);

  void startMatch() override;
  MatchViewPayload matchPayload() const override;
};

}  // namespace zolv
