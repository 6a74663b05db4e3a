#include "session/offline_yorn_session.h"

#include "ai/yorn/level1.h"
#include "ai/yorn/levels.h"
#include "engine/engine_bridge.h"
#include "engine/yorn/match.h"
#include "engine/yorn/view.h"

namespace zolv {

std::vector<PlayerInfo> defaultOfflineYornPlayers(const std::optional<std::string>& avatarId,
                                                  const std::optional<std::string>& name) {
  return offlineRoster(5, avatarId, name);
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

std::unique_ptr<OfflineYornSession> OfflineYornSession::fromDraft(const OfflineMatchDraft& draft) {
  std::vector<PlayerInfo> roster = draft.roster();
  yorn::MatchState match = draft.checkedYornMatch();
  match.players = mergeRosterIdentity(match.players, roster);
  return fromSaved(draft.aiLevel, std::move(match), draft.mySeat, std::move(roster));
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

bool OfflineYornSession::isBot(int seat) const { return isBotSeat(match_.players, seat); }

int OfflineYornSession::cutterSeat() const {
  const yorn::RoundState& round = match_.round;
  return round.bidOrder.empty() ? round.dealerSeat : round.bidOrder.front();
}

bool OfflineYornSession::kavroAskPending() const {
  return match_.round.pendingKavroSeat.has_value() && match_.round.bidderSeat.has_value();
}

MatchViewPayload OfflineYornSession::matchPayload() const {
  return offlineMatchPayload(match_, yorn::getPlayerView(match_, mySeat_).toJson());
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
  return stream_.attachAndShow(*this, std::move(handler), kBotStepLimit, [this] { return botStep(); });
}

void OfflineYornSession::applyLocal(const yorn::RoundActionResult& result) {
  if (!stream_.accept(result.error)) {
    notifyListeners();
    return;
  }
  applyRoundStep(result);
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
  stream_.runBots(kBotStepLimit, [this] { return botStep(); });
}

void OfflineYornSession::restart() {
  startMatch();
  stream_.showAndRunBots(kBotStepLimit, [this] { return botStep(); });
  notifyListeners();
}

void OfflineYornSession::dispose() {
  stream_.dispose();
  YornGameSession::dispose();
}

}  // namespace zolv
