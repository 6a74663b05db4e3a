/*
 * Keeps the offline stream's counters and records. Each accepted engine step raises the version by
 * its event count, closes and reopens the human turn, and sends its events to the single installed
 * handler. `accept` handles a local action's verdict. `runBots` drives bot steps until a human
 * turn opens. `attachAndShow` brings a new handler up to date. `running_` blocks re-entry into the
 * bot loop, and `disposed_` silences all later output.
 */
#include "session/offline_stream.h"

#include "engine/engine_bridge.h"
#include "session/bot_avatar.h"

#include <QPointer>

#include <map>

namespace zolv {

void OfflineStream::reset(std::int64_t stateVersion) {
  // The handler and the disposed and running flags are kept; only turns, rejections and counters
  // start over.
  openTurn_.reset();
  lastRejection_.reset();
  lastEvent_.reset();
  stateVersion_ = stateVersion;
  turnCounter_ = 0;
  rejectionCounter_ = 0;
}

MatchViewPayload OfflineStream::payload() const {
  MatchViewPayload payload = host_.matchPayload();
  payload.stateVersion = stateVersion_;
  if (openTurn_) {
    // Offline turns have no clock and never wait for a ready report.
    payload.turn = TurnInfo{openTurn_->turnId, openTurn_->seat, TurnPhase::awaitingMove, 0, 0};
  } else {
    payload.turn.reset();
  }
  return payload;
}

Json OfflineStream::openHumanTurn(int seat) {
  // After a reset turn ids run 1, 2, ..., and a silently opened turn also uses up an id.
  ++turnCounter_;
  openTurn_ = HumanTurn{turnCounter_, seat};
  Json event = Json::object();
  event["type"] = "turn_started";
  event["seat"] = seat;
  event["turnId"] = turnCounter_;
  event["readyExpiresAt"] = 0;
  return event;
}

std::optional<Json> OfflineStream::maybeOpenHumanTurn() {
  const std::optional<int> seat = host_.awaitingHumanSeat();
  if (!seat) {
    return std::nullopt;
  }
  return openHumanTurn(*seat);
}

void OfflineStream::openAndAnnounceTurn(int seat) {
  Json event = openHumanTurn(seat);
  emit(StreamEvent{std::move(event), true, payload(), false});
}

bool OfflineStream::canHumanAct() const {
  // A turn that is open for some other seat does not let the local player act.
  return openTurn_ && openTurn_->seat == localSeat_ && host_.matchInProgress();
}

void OfflineStream::deliver(const StreamMessage& message) {
  if (!handler_) {
    return;
  }
  // A copy: the handler may replace or clear itself while it runs.
  const StreamHandler handler = handler_;
  handler(message);
}

void OfflineStream::emit(const StreamMessage& message) {
  // After disposal nothing is delivered and `lastEvent_` stays as it was.
  if (disposed_) {
    return;
  }
  if (const auto* event = std::get_if<StreamEvent>(&message)) {
    // Only events are remembered, so a snapshot never replaces the event that a refusal repeats.
    lastEvent_ = event->event;
  }
  deliver(message);
}

void OfflineStream::emitSnapshot() { emit(StreamSnapshot{payload()}); }

void OfflineStream::applyStep(const std::vector<Json>& events) {
  if (events.empty()) {
    return;
  }
  lastRejection_.reset();
  // For example, version 10 with a step of 3 events becomes 13.
  stateVersion_ += static_cast<std::int64_t>(events.size());
  openTurn_.reset();
  // The old turn closes before the check, so the new turn is judged on the match after the step,
  // and `after` already shows it.
  const std::optional<Json> turnEvent = maybeOpenHumanTurn();
  // Every event of the step carries the state after the whole step.
  const MatchViewPayload after = payload();
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (disposed_) {
      break;
    }
    // The loop stops early if a handler disposed the stream during delivery.
    emit(StreamEvent{events[i], i + 1 == events.size(), after, false});
  }
  if (turnEvent) {
    // The payload of the step already shows the new turn; it is read again
    // (an engine call) only when a handler moved the match meanwhile.
    const bool unchanged = stateVersion_ == after.stateVersion && openTurn_ && after.turn &&
                           openTurn_->turnId == after.turn->turnId;
    emit(StreamEvent{*turnEvent, true, unchanged ? after : payload(), false});
  }
}

bool OfflineStream::accept(const std::optional<std::string>& error) {
  if (!error) {
    lastRejection_.reset();
    return true;
  }
  ++rejectionCounter_;
  // Ids come from a counter that only `reset` sets back to zero.
  lastRejection_ = MatchRejection{std::to_string(rejectionCounter_), "illegal", *error};
  // The event is copied because emitting the rejection stream may replace `lastEvent_`.
  const std::optional<Json> repeated = lastEvent_;
  emitRejectionStream([this](const StreamMessage& message) { emit(message); }, payload(), repeated);
  return false;
}

std::uint64_t OfflineStream::installHandler(StreamHandler handler) {
  handler_ = std::move(handler);
  // Tokens start at 1 and never repeat, so 0 means no handler.
  handlerToken_ = ++nextToken_;
  return handlerToken_;
}

void OfflineStream::clearHandlerIf(std::uint64_t token) {
  if (handlerToken_ == token) {
    handler_ = nullptr;
    handlerToken_ = 0;
  }
}

std::function<void()> OfflineStream::attachHandler(QObject& owner, StreamHandler handler) {
  const std::uint64_t token = installHandler(std::move(handler));
  return [alive = QPointer<QObject>(&owner), this, token] {
    // Through the QPointer, a detach called after `owner` is destroyed does nothing instead of
    // touching this stream.
    if (alive) clearHandlerIf(token);
  };
}

void OfflineStream::runBots(int stepLimit, const BotStep& step) {
  // Checked again before every step, so a turn opened by a step, the match's end or a disposal
  // stops the loop.
  const auto mayStep = [this] { return !disposed_ && host_.matchInProgress() && !openTurn_; };
  if (running_ || !mayStep()) {
    return;
  }
  running_ = true;
  // The flag is cleared however the loop ends, also by an exception.
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{running_};
  // For example, with a limit of 200 at most 200 steps run; a step returning false ends the loop
  // at once.
  for (int i = 0; i < stepLimit && mayStep(); ++i) {
    if (!step()) {
      return;
    }
  }
}

void OfflineStream::showAndRunBots(int stepLimit, const BotStep& step) {
  if (!openTurn_ && host_.matchInProgress()) {
    if (const std::optional<int> human = host_.awaitingHumanSeat()) {
      // The turn opens without a "turn_started" event; the snapshot below shows it.
      openHumanTurn(*human);
    } else {
      emitSnapshot();
      runBots(stepLimit, step);
      return;
    }
  }
  emitSnapshot();
}

std::function<void()> OfflineStream::attachAndShow(QObject& owner, StreamHandler handler, int stepLimit,
                                                  const BotStep& step) {
  std::function<void()> detach = attachHandler(owner, std::move(handler));
  try {
    showAndRunBots(stepLimit, step);
  } catch (...) {
    // The caller never receives the detach, so the handler is removed here before the failure
    // propagates.
    detach();
    throw;
  }
  return detach;
}

void OfflineStream::dispose() {
  // Disposal is permanent; `reset` does not clear it.
  disposed_ = true;
  handler_ = nullptr;
  handlerToken_ = 0;
}

std::vector<PlayerInfo> offlineRoster(int botCount, const std::optional<std::string>& avatarId,
                                      const std::optional<std::string>& name) {
  const std::vector<std::string> names = getRandomBots(botCount);
  std::string seed = "offline";
  std::vector<BotToPlace> bots;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The seed joins the bot names, and the bots take seats 1, 2, ... in order.
    seed += "|" + names[i];
    bots.push_back(BotToPlace{names[i], static_cast<int>(i) + 1});
  }
  std::vector<std::string> taken;
  // The local player's avatar is passed as taken to the avatar draw.
  if (avatarId) taken.push_back(*avatarId);
  const std::map<int, std::string> avatars = assignBotAvatarsForMatch(bots, taken, seed);

  std::vector<PlayerInfo> roster;
  roster.push_back(PlayerInfo{0, name.value_or("Player"), false, avatarId});
  for (const BotToPlace& bot : bots) {
    // `at` throws if the draw left a bot's seat without an avatar.
    roster.push_back(PlayerInfo{bot.seat, bot.name, true, avatars.at(bot.seat)});
  }
  return roster;
}

bool isBotSeat(const std::vector<PlayerInfo>& players, int seat) {
  for (const PlayerInfo& player : players) {
    // The first player found at the seat decides.
    if (player.seat == seat) return player.isBot;
  }
  throw StateError("no player at seat " + std::to_string(seat));
}

}  // namespace zolv
