#include "session/offline_yorn_session.h"

#include "ai/yorn/level1.h"
#include "ai/yorn/levels.h"
#include "engine/engine_bridge.h"
#include "engine/yorn/match.h"
#include "engine/yorn/view.h"
#include "widgets/bot_avatar.h"

#include <QPointer>

namespace zolv {

namespace {

constexpr int kBotCount = 5;

}  // namespace

std::vector<PlayerInfo> defaultOfflineYornPlayers(const std::optional<std::string>& avatarId,
                                                  const std::optional<std::string>& name) {
  const std::vector<std::string> names = getRandomBots(kBotCount);
  std::string seed = "offline";
  std::vector<BotToPlace> bots;
  for (std::size_t i = 0; i < names.size(); ++i) {
    seed += "|" + names[i];
    bots.push_back(BotToPlace{names[i], static_cast<int>(i) + 1});
  }
  std::vector<std::string> taken;
  if (avatarId) taken.push_back(*avatarId);
  const std::map<int, std::string> avatars = assignBotAvatarsForMatch(bots, taken, seed);

  std::vector<PlayerInfo> roster;
  roster.push_back(PlayerInfo{0, name.value_or("Player"), false, avatarId});
  for (const BotToPlace& bot : bots) {
    roster.push_back(PlayerInfo{bot.seat, bot.name, true, avatars.at(bot.seat)});
  }
  return roster;
}

OfflineYornSession::OfflineYornSession(int aiLevel, const std::optional<std::string>& avatarId,
                                       const std::optional<std::string>& name, QObject* parent)
    : YornGameSession(parent),
      mySeat_(0),
      aiLevel_(aiLevel),
      roster_(defaultOfflineYornPlayers(avatarId, name)),
      stream_(*this, 0) {
  startMatch();
}

OfflineYornSession::OfflineYornSession(Resumed, int aiLevel, yorn::MatchState match, int mySeat,
                                       std::vector<PlayerInfo> players)
    : mySeat_(mySeat), aiLevel_(aiLevel), roster_(std::move(players)), match_(std::move(match)),
      stream_(*this, mySeat) {}

std::unique_ptr<OfflineYornSession> OfflineYornSession::fromSaved(int aiLevel, yorn::MatchState match, int mySeat,
                                                                  std::vector<PlayerInfo> players) {
  return std::unique_ptr<OfflineYornSession>(
      new OfflineYornSession(Resumed{}, aiLevel, std::move(match), mySeat, std::move(players)));
}

OfflineYornSession::~OfflineYornSession() = default;

std::vector<Json> OfflineYornSession::eventMaps(const Json& events) {
  std::vector<Json> maps;
  if (!events.is_array()) return maps;
  for (const Json& event : events) {
    if (event.is_object()) maps.push_back(event);
  }
  return maps;
}

void OfflineYornSession::startMatch() {
  match_ = yorn::createMatch(roster_);
  // The six-player match starts its stream at version 0.
  stream_.reset(0);
}

bool OfflineYornSession::isBot(int seat) const {
  for (const PlayerInfo& player : match_.players) {
    if (player.seat == seat) return player.isBot;
  }
  throw StateError("no player at seat " + std::to_string(seat));
}

int OfflineYornSession::cutterSeat() const {
  const yorn::RoundState& round = match_.round;
  return round.bidOrder.empty() ? round.dealerSeat : round.bidOrder.front();
}

bool OfflineYornSession::kavroAskPending() const {
  return match_.round.pendingKavroSeat.has_value() && match_.round.bidderSeat.has_value();
}

MatchViewPayload OfflineYornSession::matchPayload() const {
  MatchViewPayload payload;
  payload.view = yorn::getPlayerView(match_, mySeat_).toJson();
  payload.status = match_.status;
  payload.winner = match_.winner;
  payload.log = match_.log;
  return payload;
}

bool OfflineYornSession::matchInProgress() const { return match_.status == MatchStatus::inProgress; }

std::optional<int> OfflineYornSession::awaitingHumanSeat() const {
  if (!matchInProgress()) return std::nullopt;
  const yorn::RoundState& round = match_.round;
  switch (round.phase) {
    case yorn::RoundPhase::awaitingCut: {
      const int cutter = cutterSeat();
      if (!isBot(cutter)) return cutter;
      return std::nullopt;
    }
    case yorn::RoundPhase::bidding:
      if (!isBot(round.bidTurnSeat)) return round.bidTurnSeat;
      return std::nullopt;
    case yorn::RoundPhase::playing:
      if (kavroAskPending()) {
        // While the engine waits for the kavro suit, the turn is the bidder's.
        if (!isBot(*round.bidderSeat)) return *round.bidderSeat;
        return std::nullopt;
      }
      if (!isBot(round.turnSeat)) return round.turnSeat;
      return std::nullopt;
    case yorn::RoundPhase::complete:
    case yorn::RoundPhase::noBid:
      break;
  }
  return std::nullopt;
}

GameSession::Detach OfflineYornSession::setStreamHandler(StreamHandler handler) {
  const std::uint64_t token = stream_.installHandler(std::move(handler));
  QPointer<OfflineYornSession> self(this);
  Detach detach = [self, token] {
    if (self) self->stream_.clearHandlerIf(token);
  };
  if (!stream_.openTurn() && matchInProgress()) {
    const std::optional<int> human = awaitingHumanSeat();
    if (!human) {
      stream_.emitSnapshot();
      runBotLoop();
      return detach;
    }
    stream_.openHumanTurn(*human);
  }
  stream_.emitSnapshot();
  return detach;
}

void OfflineYornSession::applyLocal(const yorn::RoundActionResult& result) {
  if (!stream_.accept(result.error)) {
    notifyListeners();
    return;
  }
  match_.round = *result.round;
  stream_.applyStep(eventMaps(result.events));
  runBotLoop();
}

std::optional<std::string> OfflineYornSession::cutDeck(int cutIndex) {
  const yorn::RoundState& round = match_.round;
  if (!stream_.canHumanAct() || round.phase != yorn::RoundPhase::awaitingCut || cutterSeat() != mySeat_) {
    return std::nullopt;
  }
  applyLocal(yorn::cutDeck(round, cutterSeat(), cutIndex));
  return std::nullopt;
}

std::optional<std::string> OfflineYornSession::placeBid(int amount) {
  const yorn::RoundState& round = match_.round;
  if (!stream_.canHumanAct() || round.phase != yorn::RoundPhase::bidding || round.bidTurnSeat != mySeat_) {
    return std::nullopt;
  }
  // The amount is the engine's to check; a bad one comes back as a rejection.
  applyLocal(yorn::placeBid(round, round.bidTurnSeat, amount));
  return std::nullopt;
}

std::optional<std::string> OfflineYornSession::passBid() {
  const yorn::RoundState& round = match_.round;
  if (!stream_.canHumanAct() || round.phase != yorn::RoundPhase::bidding || round.bidTurnSeat != mySeat_) {
    return std::nullopt;
  }
  applyLocal(yorn::passBid(round, round.bidTurnSeat));
  return std::nullopt;
}

std::optional<std::string> OfflineYornSession::declareKavro(Suit suit) {
  const yorn::RoundState& round = match_.round;
  if (!stream_.canHumanAct() || round.phase != yorn::RoundPhase::playing || !kavroAskPending() ||
      *round.bidderSeat != mySeat_) {
    return std::nullopt;
  }
  applyLocal(yorn::declareKavro(round, *round.bidderSeat, suit));
  return std::nullopt;
}

std::optional<std::string> OfflineYornSession::playCard(const Card& card) {
  const yorn::RoundState& round = match_.round;
  if (!stream_.canHumanAct() || round.phase != yorn::RoundPhase::playing || round.pendingKavroSeat.has_value() ||
      round.turnSeat != mySeat_) {
    return std::nullopt;
  }
  applyLocal(yorn::playCard(round, round.turnSeat, card));
  return std::nullopt;
}

void OfflineYornSession::applyRoundStep(const yorn::RoundActionResult& result) {
  if (!result.isOk()) {
    throw StateError(*result.error);
  }
  match_.round = *result.round;
  stream_.applyStep(eventMaps(result.events));
}

bool OfflineYornSession::botStep() {
  const yorn::RoundState& round = match_.round;
  switch (round.phase) {
    case yorn::RoundPhase::complete:
    case yorn::RoundPhase::noBid: {
      yorn::MatchWithEvents next = yorn::applyHandResult(match_);
      match_ = std::move(next.match);
      stream_.applyStep(eventMaps(next.events));
      return true;
    }
    case yorn::RoundPhase::awaitingCut: {
      const int cutter = cutterSeat();
      if (!isBot(cutter)) {
        stream_.openAndAnnounceTurn(cutter);
        return false;
      }
      const auto cutIndex = engineYornChooseCut(static_cast<std::int64_t>(round.remainingDeck.size()));
      applyRoundStep(yorn::cutDeck(round, cutter, static_cast<int>(cutIndex)));
      return true;
    }
    case yorn::RoundPhase::bidding: {
      const int seat = round.bidTurnSeat;
      if (!isBot(seat)) {
        stream_.openAndAnnounceTurn(seat);
        return false;
      }
      const std::optional<int> amount = yorn::chooseBid(yorn::getMatchView(match_, seat));
      applyRoundStep(amount ? yorn::placeBid(round, seat, *amount) : yorn::passBid(round, seat));
      return true;
    }
    case yorn::RoundPhase::playing: {
      if (kavroAskPending()) {
        const int bidder = *round.bidderSeat;
        if (!isBot(bidder)) {
          stream_.openAndAnnounceTurn(bidder);
          return false;
        }
        const Suit suit = yorn::chooseKavro(round.hands.at(static_cast<std::size_t>(bidder)));
        applyRoundStep(yorn::declareKavro(round, bidder, suit));
        return true;
      }
      const int seat = round.turnSeat;
      if (!isBot(seat)) {
        stream_.openAndAnnounceTurn(seat);
        return false;
      }
      const Card card = yorn::cardChooserForLevel(aiLevel_)(yorn::getMatchView(match_, seat));
      applyRoundStep(yorn::playCard(round, seat, card));
      return true;
    }
  }
  return false;
}

void OfflineYornSession::runBotLoop() {
  if (stream_.running() || stream_.disposed() || !matchInProgress() || stream_.openTurn()) {
    return;
  }
  OfflineStream::LoopGuard guard(stream_);
  for (int step = 0; step < kBotStepLimit; ++step) {
    if (stream_.disposed() || !matchInProgress() || stream_.openTurn()) {
      return;
    }
    if (!botStep()) {
      return;
    }
  }
}

void OfflineYornSession::restart() {
  startMatch();
  if (const std::optional<int> human = awaitingHumanSeat()) {
    stream_.openHumanTurn(*human);
    stream_.emitSnapshot();
  } else {
    stream_.emitSnapshot();
    runBotLoop();
  }
  notifyListeners();
}

void OfflineYornSession::dispose() {
  stream_.dispose();
  YornGameSession::dispose();
}

}  // namespace zolv
