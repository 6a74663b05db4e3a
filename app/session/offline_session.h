#pragma once

// What the offline sessions of both games share: the local player at one
// seat, the engine's bots at the others, the match kept here and advanced
// only through the engine's pure rule calls by the game's seat rules
// (session/seat_loop.h), and the stream that leaves the session as an online
// table's would. After every accepted local action the bots move
// synchronously, inside the same call, up to the local player's next turn or
// the end of the match; one run of the bot loop takes at most
// `kBotStepLimit` steps.
//
// A game's session adds how a match starts (`startMatch`) and the local
// seat's view (`matchPayload`).

#include "multiplayer/protocol/payload.h"
#include "session/game_session.h"
#include "session/offline_stream.h"
#include "session/seat_loop.h"

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zolv {

template <typename GameSessionBase, typename Rules, int BotStepLimit>
class OfflineSession : public GameSessionBase, protected OfflineStream::Host {
 public:
  using Match = typename Rules::Match;

  // The most bot steps one run of the bot loop takes.
  static constexpr int kBotStepLimit = BotStepLimit;

  const Match& match() const { return match_; }
  int aiLevel() const { return aiLevel_; }
  const std::optional<MatchRejection>& lastRejection() const { return stream_.lastRejection(); }
  std::int64_t stateVersion() const { return stream_.stateVersion(); }

  std::vector<PlayerInfo> players() const override { return roster_; }
  int mySeat() const override { return mySeat_; }
  GameSession::Detach setStreamHandler(StreamHandler handler) override {
    GameSession::Detach detach =
        stream_.attachAndShow(*this, std::move(handler), kBotStepLimit, [this] { return botStep(); });
    this->notifyAdvanced();
    return detach;
  }

  // The local player's action: ignored unless the match asks it of them now;
  // a refusal is recorded and shown, an accepted step applied and the bots
  // move. Nothing comes back (no request ids offline).
  std::optional<std::string> act(const typename Rules::Action& action) override {
    takeLocalAction<Rules>(
        match_, mySeat_, action, stream_, [this] { this->notifyListeners(); },
        [this] {
          runBotLoop();
          this->notifyAdvanced();
        });
    return std::nullopt;
  }

  void restart() override {
    startMatch();
    stream_.showAndRunBots(kBotStepLimit, [this] { return botStep(); });
    this->notifyAdvanced();
    this->notifyListeners();
  }
  void dispose() override {
    stream_.dispose();
    GameSessionBase::dispose();
  }

 protected:
  // A new match's session: the local player at seat 0 of `roster`. The
  // game's constructor starts the match.
  OfflineSession(int aiLevel, std::vector<PlayerInfo> roster, QObject* parent)
      : GameSessionBase(parent), mySeat_(0), aiLevel_(aiLevel), roster_(std::move(roster)), stream_(*this, 0) {}
  // A resumed match: version 0, no turn open, nothing emitted and no bot
  // step until a stream handler is set.
  OfflineSession(int aiLevel, Match match, int mySeat, std::vector<PlayerInfo> players)
      : mySeat_(mySeat), aiLevel_(aiLevel), roster_(std::move(players)), match_(std::move(match)),
        stream_(*this, mySeat) {}

  // Replaces the match with a new one and restarts the stream's counting.
  virtual void startMatch() = 0;

  int mySeat_ = 0;
  int aiLevel_ = 3;
  std::vector<PlayerInfo> roster_;
  Match match_;
  OfflineStream stream_;

 private:
  std::optional<int> awaitingHumanSeat() const override { return awaitedPerson<Rules>(match_); }
  bool matchInProgress() const override { return match_.status == MatchStatus::inProgress; }

  void runBotLoop() {
    stream_.runBots(kBotStepLimit, [this] { return botStep(); });
  }
  // One bot step; false when a human must act (the turn is then announced).
  bool botStep() { return runSeatStep<Rules>(match_, aiLevel_, stream_); }
};

}  // namespace zolv
