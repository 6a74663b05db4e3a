#pragma once

// The stream mechanics shared by the offline sessions of both games: state
// version, human turns with their ids, the "turn_started" announcement,
// rejections numbered "1", "2", ..., the last event (repeated after a
// refusal), the stream handler and the bot loop with its guards.
//
// The session supplies what depends on its game through `Host`: the payload of
// its match and the seat whose human must act now; and its bot move to the
// loop.

#include "engine/json_read.h"
#include "engine/types.h"
#include "multiplayer/protocol/payload.h"
#include "multiplayer/protocol/wire.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zolv {

class OfflineStream {
 public:
  class Host {
   public:
    // View, status, winner and log of the current match for the local seat;
    // the stream adds the version and the open turn.
    virtual MatchViewPayload matchPayload() const = 0;
    // The seat whose human must act now, if any.
    virtual std::optional<int> awaitingHumanSeat() const = 0;
    virtual bool matchInProgress() const = 0;

   protected:
    ~Host() = default;
  };

  struct HumanTurn {
    std::int64_t turnId = 0;
    int seat = 0;
  };

  OfflineStream(Host& host, int localSeat) : host_(host), localSeat_(localSeat) {}
  OfflineStream(const OfflineStream&) = delete;
  OfflineStream& operator=(const OfflineStream&) = delete;

  // Forgets turns, rejections and the last event and starts counting again
  // from `stateVersion`.
  void reset(std::int64_t stateVersion);

  std::int64_t stateVersion() const { return stateVersion_; }
  const std::optional<HumanTurn>& openTurn() const { return openTurn_; }
  const std::optional<MatchRejection>& lastRejection() const { return lastRejection_; }
  const std::optional<Json>& lastEvent() const { return lastEvent_; }
  bool disposed() const { return disposed_; }

  // The payload for the local seat, built fresh.
  MatchViewPayload payload() const;

  // Opens the next human turn and returns its "turn_started" event.
  Json openHumanTurn(int seat);
  // Opens a turn when a human must act; the event of the turn, if one opened.
  std::optional<Json> maybeOpenHumanTurn();
  // Opens the human turn of `seat` and announces it as a step of its own.
  void openAndAnnounceTurn(int seat);
  // A turn is open for the local seat and the match goes on.
  bool canHumanAct() const;

  void emit(const StreamMessage& message);
  void emitSnapshot();
  // Applies one engine step: the version grows by the event count, the open
  // turn closes, the next human turn opens, then every event goes out with
  // the after-step payload (the last one marked) and the turn's announcement
  // follows. An empty step changes nothing.
  void applyStep(const std::vector<Json>& events);

  // A refused local action: records the rejection, repeats the snapshot and
  // the last event, and returns false (the caller notifies its listeners).
  // Clears the last rejection and returns true when `error` is none.
  bool accept(const std::optional<std::string>& error);

  // Installs the handler (replacing any other) and returns its token;
  // `clearHandlerIf` removes it only while it is still the installed one.
  std::uint64_t installHandler(StreamHandler handler);
  void clearHandlerIf(std::uint64_t token);
  // Installs the handler and returns the function that removes it again
  // while it is still the installed one and `owner` (which holds this
  // stream) is alive.
  std::function<void()> attachHandler(QObject& owner, StreamHandler handler);

  void dispose();

  // One bot move of the session: false when a human must act (the session
  // has then opened and announced the turn).
  using BotStep = std::function<bool()>;
  // The bot loop: runs `step` until a turn opens, the match ends, the stream
  // is disposed or `stepLimit` steps ran. Does nothing while it already runs,
  // so a handler that acts while it receives a message cannot enter it again.
  void runBots(int stepLimit, const BotStep& step);
  // What a newly installed handler and a restarted match see: when no turn
  // is open and the match goes on, the human turn opens silently, or, with
  // no human to act, the snapshot goes out and the bots move; otherwise just
  // the snapshot (which shows any open turn).
  void showAndRunBots(int stepLimit, const BotStep& step);
  // A session's `setStreamHandler`: `attachHandler`, then `showAndRunBots`.
  // When the bots fail, the handler is removed again before the failure
  // goes on: the caller gets no detach to remove it with.
  std::function<void()> attachAndShow(QObject& owner, StreamHandler handler, int stepLimit, const BotStep& step);

 private:
  void deliver(const StreamMessage& message);

  Host& host_;
  int localSeat_;
  std::int64_t stateVersion_ = 0;
  std::int64_t turnCounter_ = 0;
  std::int64_t rejectionCounter_ = 0;
  std::optional<HumanTurn> openTurn_;
  std::optional<MatchRejection> lastRejection_;
  std::optional<Json> lastEvent_;
  bool running_ = false;
  bool disposed_ = false;
  StreamHandler handler_;
  std::uint64_t handlerToken_ = 0;
  std::uint64_t nextToken_ = 0;
};

// The roster of a new offline match: the local player at seat 0 (named
// "Player" when no name is given) and `botCount` engine bots at the seats
// after it, with avatars drawn for them.
std::vector<PlayerInfo> offlineRoster(int botCount, const std::optional<std::string>& avatarId,
                                      const std::optional<std::string>& name);

// Whether the match's player at `seat` is a bot; a state error when no
// player sits there.
bool isBotSeat(const std::vector<PlayerInfo>& players, int seat);

// The part of an offline payload that comes from the match: `view` (the
// local seat's view) with the match's status, winner and log.
template <typename Match>
MatchViewPayload offlineMatchPayload(const Match& match, Json view) {
  MatchViewPayload payload;
  payload.view = std::move(view);
  payload.status = match.status;
  payload.winner = match.winner;
  payload.log = match.log;
  return payload;
}

}  // namespace zolv
