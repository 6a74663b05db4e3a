#include "session/offline_kavro_session.h"

#include "ai/level1.h"
#include "ai/levels.h"
#include "engine/engine_bridge.h"
#include "engine/match.h"
#include "engine/view.h"

#include <algorithm>

namespace zolv {

std::vector<PlayerInfo> defaultOfflinePlayers(const std::optional<std::string>& avatarId,
                                              const std::optional<std::string>& name) {
  return offlineRoster(3, avatarId, name);
}

OfflineKavroSession::OfflineKavroSession(int aiLevel, const std::optional<std::string>& avatarId,
                                         const std::optional<std::string>& name, QObject* parent)
    : KavroGameSession(parent),
      mySeat_(0),
      aiLevel_(aiLevel),
      roster_(defaultOfflinePlayers(avatarId, name)),
      stream_(*this, 0) {
  startMatch();
}

OfflineKavroSession::OfflineKavroSession(Resumed, int aiLevel, MatchState match, int mySeat,
                                         std::vector<PlayerInfo> players)
    : mySeat_(mySeat), aiLevel_(aiLevel), roster_(std::move(players)), match_(std::move(match)),
      stream_(*this, mySeat) {}

std::unique_ptr<OfflineKavroSession> OfflineKavroSession::fromSaved(int aiLevel, MatchState match, int mySeat,
                                                                    std::vector<PlayerInfo> players) {
  return std::unique_ptr<OfflineKavroSession>(
      new OfflineKavroSession(Resumed{}, aiLevel, std::move(match), mySeat, std::move(players)));
}

std::unique_ptr<OfflineKavroSession> OfflineKavroSession::fromDraft(const OfflineMatchDraft& draft) {
  std::vector<PlayerInfo> roster = draft.roster();
  MatchState match = draft.checkedKavroMatch();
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

bool OfflineKavroSession::isBot(int seat) const { return isBotSeat(match_.players, seat); }

MatchViewPayload OfflineKavroSession::matchPayload() const {
  return offlineMatchPayload(match_, getPlayerView(match_, mySeat_).toJson());
}

bool OfflineKavroSession::matchInProgress() const { return match_.status == MatchStatus::inProgress; }

std::optional<int> OfflineKavroSession::awaitingHumanSeat() const {
  if (!matchInProgress()) return std::nullopt;
  const RoundState& round = match_.round;
  switch (round.phase) {
    case RoundPhase::awaitingCut:
    case RoundPhase::awaitingTrump:
      if (!isBot(round.hakemSeat)) return round.hakemSeat;
      return std::nullopt;
    case RoundPhase::playing:
      if (!isBot(round.turnSeat)) return round.turnSeat;
      return std::nullopt;
    case RoundPhase::awaitingDeferredReveal:
    case RoundPhase::complete:
      break;
  }
  return std::nullopt;
}

GameSession::Detach OfflineKavroSession::setStreamHandler(StreamHandler handler) {
  return stream_.attachAndShow(*this, std::move(handler), kBotStepLimit, [this] { return botStep(); });
}

void OfflineKavroSession::applyLocal(const RoundActionResult& result) {
  if (!stream_.accept(result.error)) {
    notifyListeners();
    return;
  }
  applyRoundStep(result);
  runBotLoop();
}

std::optional<std::string> OfflineKavroSession::playCard(const Card& card) {
  const RoundState& round = match_.round;
  if (!stream_.canHumanAct() || round.phase != RoundPhase::playing || round.turnSeat != mySeat_) {
    return std::nullopt;
  }
  applyLocal(zolv::playCard(round, round.turnSeat, card));
  return std::nullopt;
}

std::optional<std::string> OfflineKavroSession::cutDeck(int cutIndex) {
  const RoundState& round = match_.round;
  if (!stream_.canHumanAct() || round.phase != RoundPhase::awaitingCut || round.hakemSeat != mySeat_) {
    return std::nullopt;
  }
  applyLocal(zolv::cutDeck(round, round.hakemSeat, cutIndex));
  return std::nullopt;
}

std::optional<std::string> OfflineKavroSession::declareTrump(Suit suit) {
  const RoundState& round = match_.round;
  if (!stream_.canHumanAct() || round.phase != RoundPhase::awaitingTrump || round.hakemSeat != mySeat_) {
    return std::nullopt;
  }
  applyLocal(zolv::declareTrump(round, round.hakemSeat, suit));
  return std::nullopt;
}

std::optional<std::string> OfflineKavroSession::deferTrump(int position) {
  const RoundState& round = match_.round;
  if (!stream_.canHumanAct() || round.phase != RoundPhase::awaitingTrump || round.hakemSeat != mySeat_ ||
      (position != 11 && position != 13)) {
    return std::nullopt;
  }
  applyLocal(zolv::deferTrump(round, round.hakemSeat, position));
  return std::nullopt;
}

void OfflineKavroSession::applyRoundStep(const RoundActionResult& result) {
  if (!result.isOk()) {
    throw StateError(*result.error);
  }
  match_.round = *result.round;
  stream_.applyStep(result.events);
}

bool OfflineKavroSession::botStep() {
  const RoundState& round = match_.round;
  switch (round.phase) {
    case RoundPhase::complete: {
      MatchWithEvents next = applyRoundResult(match_);
      match_ = std::move(next.match);
      stream_.applyStep(next.events);
      return true;
    }
    case RoundPhase::awaitingCut: {
      if (!isBot(round.hakemSeat)) {
        stream_.openAndAnnounceTurn(round.hakemSeat);
        return false;
      }
      const auto cutIndex = engineChooseCutPoint(static_cast<std::int64_t>(round.remainingDeck.size()));
      applyRoundStep(zolv::cutDeck(round, round.hakemSeat, static_cast<int>(cutIndex)));
      return true;
    }
    case RoundPhase::awaitingTrump: {
      if (!isBot(round.hakemSeat)) {
        stream_.openAndAnnounceTurn(round.hakemSeat);
        return false;
      }
      const std::vector<Card> hand = round.hands.at(static_cast<std::size_t>(round.hakemSeat));
      const TrumpDecision decision = chooseTrumpDecision(hand);
      if (const auto* defer = std::get_if<TrumpDefer>(&decision)) {
        applyRoundStep(zolv::deferTrump(round, round.hakemSeat, defer->position));
      } else {
        applyRoundStep(zolv::declareTrump(round, round.hakemSeat, std::get<TrumpDeclare>(decision).suit));
      }
      return true;
    }
    case RoundPhase::awaitingDeferredReveal:
      applyRoundStep(revealDeferredTrump(round));
      return true;
    case RoundPhase::playing: {
      const int seat = round.turnSeat;
      if (!isBot(seat)) {
        stream_.openAndAnnounceTurn(seat);
        return false;
      }
      const Card card = cardChooserForLevel(aiLevel_)(getMatchView(match_, seat));
      applyRoundStep(zolv::playCard(round, seat, card));
      return true;
    }
  }
  return false;
}

void OfflineKavroSession::runBotLoop() {
  stream_.runBots(kBotStepLimit, [this] { return botStep(); });
}

void OfflineKavroSession::restart() {
  startMatch();
  stream_.showAndRunBots(kBotStepLimit, [this] { return botStep(); });
  notifyListeners();
}

void OfflineKavroSession::dispose() {
  stream_.dispose();
  KavroGameSession::dispose();
}

}  // namespace zolv
