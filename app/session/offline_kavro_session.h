#pragma once

// A whole four-player match on this machine: the local player at one seat,
// the engine's bots at the others. The match advances only through the
// engine's pure rule calls and leaves the session as the same stream that an
// online table produces. After every accepted local action the bots move
// synchronously, inside the same call, up to the local player's next turn or
// the end of the match.

#include "engine/round.h"
#include "engine/types.h"
#include "offline/offline_match_store.h"
#include "session/game_session.h"
#include "session/offline_stream.h"
#include "session/player_action.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zolv {

// The roster of a new offline match: the local player at seat 0 (named
// "Player" when no name is given) and three engine bots with their avatars.
std::vector<PlayerInfo> defaultOfflinePlayers(const std::optional<std::string>& avatarId,
                                              const std::optional<std::string>& name);

class OfflineKavroSession : public KavroGameSession, private OfflineStream::Host {
  Q_OBJECT

 public:
  // The most bot steps one run of the bot loop takes.
  static constexpr int kBotStepLimit = 200;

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

  const MatchState& match() const { return match_; }
  int aiLevel() const { return aiLevel_; }
  const std::optional<MatchRejection>& lastRejection() const { return stream_.lastRejection(); }
  std::int64_t stateVersion() const { return stream_.stateVersion(); }

  std::vector<PlayerInfo> players() const override { return roster_; }
  int mySeat() const override { return mySeat_; }
  Detach setStreamHandler(StreamHandler handler) override;

  std::optional<std::string> playCard(const Card& card) override;
  std::optional<std::string> cutDeck(int cutIndex) override;
  std::optional<std::string> declareTrump(Suit suit) override;
  std::optional<std::string> deferTrump(int position) override;

  void restart() override;
  void dispose() override;

 private:
  struct Resumed {};
  OfflineKavroSession(Resumed, int aiLevel, MatchState match, int mySeat, std::vector<PlayerInfo> players);

  MatchViewPayload matchPayload() const override;
  std::optional<int> awaitingHumanSeat() const override;
  bool matchInProgress() const override;

  void startMatch();
  // The local player's action: ignored unless the match asks it of them now;
  // a refusal is recorded and shown, an accepted step applied and the bots
  // move. Nothing comes back (no request ids offline).
  std::optional<std::string> takeLocal(const KavroAction& action);
  void runBotLoop();
  // One bot step; false when a human must act (the turn is then announced).
  bool botStep();

  int mySeat_ = 0;
  int aiLevel_ = 3;
  std::vector<PlayerInfo> roster_;
  MatchState match_;
  OfflineStream stream_;
};

}  // namespace zolv
