#pragma once

// A whole six-player bidding match on this machine: the local player at seat
// 0 and five engine bots. The same stream mechanics as the four-player
// offline session; the game's own parts are who must act (the cut, the
// bidding, the kavro ask), the actions and the bot loop.

#include "engine/yorn/round.h"
#include "engine/yorn/types.h"
#include "offline/offline_match_store.h"
#include "session/game_session.h"
#include "session/offline_stream.h"
#include "session/player_action.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zolv {

// The roster of a new six-player offline match: the local player at seat 0
// (named "Player" when no name is given) and five engine bots.
std::vector<PlayerInfo> defaultOfflineYornPlayers(const std::optional<std::string>& avatarId,
                                                  const std::optional<std::string>& name);

class OfflineYornSession : public YornGameSession, private OfflineStream::Host {
  Q_OBJECT

 public:
  static constexpr int kBotStepLimit = 400;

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

  const yorn::MatchState& match() const { return match_; }
  int aiLevel() const { return aiLevel_; }
  const std::optional<MatchRejection>& lastRejection() const { return stream_.lastRejection(); }
  std::int64_t stateVersion() const { return stream_.stateVersion(); }

  std::vector<PlayerInfo> players() const override { return roster_; }
  int mySeat() const override { return mySeat_; }
  Detach setStreamHandler(StreamHandler handler) override;

  std::optional<std::string> playCard(const Card& card) override;
  std::optional<std::string> cutDeck(int cutIndex) override;
  std::optional<std::string> placeBid(int amount) override;
  std::optional<std::string> passBid() override;
  std::optional<std::string> declareKavro(Suit suit) override;

  void restart() override;
  void dispose() override;

  // The elements of an event list that are JSON objects, in order.
  static std::vector<Json> eventMaps(const Json& events);

 private:
  struct Resumed {};
  OfflineYornSession(Resumed, int aiLevel, yorn::MatchState match, int mySeat, std::vector<PlayerInfo> players);

  MatchViewPayload matchPayload() const override;
  std::optional<int> awaitingHumanSeat() const override;
  bool matchInProgress() const override;

  void startMatch();
  // The local player's action, as at the four-player table.
  std::optional<std::string> takeLocal(const YornAction& action);
  void runBotLoop();
  bool botStep();

  int mySeat_ = 0;
  int aiLevel_ = 3;
  std::vector<PlayerInfo> roster_;
  yorn::MatchState match_;
  OfflineStream stream_;
};

}  // namespace zolv
