#include "session/offline_yorn_session.h"

#include "engine/yorn/match.h"
#include "engine/yorn/view.h"
#include "session/yorn_seat_rules.h"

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

std::vector<Json> OfflineYornSession::eventMaps(const Json& events) { return YornSeatRules::eventMaps(events); }

void OfflineYornSession::startMatch() {
  match_ = yorn::createMatch(roster_);
  // The six-player match starts its stream at version 0.
  stream_.reset(0);
}

MatchViewPayload OfflineYornSession::matchPayload() const {
  return offlineMatchPayload(match_, yorn::getPlayerView(match_, mySeat_).toJson());
}

bool OfflineYornSession::matchInProgress() const { return match_.status == MatchStatus::inProgress; }

std::optional<int> OfflineYornSession::awaitingHumanSeat() const {
  return awaitedPerson<YornSeatRules>(match_);
}

GameSession::Detach OfflineYornSession::setStreamHandler(StreamHandler handler) {
  return stream_.attachAndShow(*this, std::move(handler), kBotStepLimit, [this] { return botStep(); });
}

std::optional<std::string> OfflineYornSession::takeLocal(const YornAction& action) {
  takeLocalAction<YornSeatRules>(
      match_, mySeat_, action, stream_, [this] { notifyListeners(); }, [this] { runBotLoop(); });
  return std::nullopt;
}

std::optional<std::string> OfflineYornSession::cutDeck(int cutIndex) { return takeLocal(CutDeckAction{cutIndex}); }

std::optional<std::string> OfflineYornSession::placeBid(int amount) { return takeLocal(PlaceBidAction{amount}); }

std::optional<std::string> OfflineYornSession::passBid() { return takeLocal(PassBidAction{}); }

std::optional<std::string> OfflineYornSession::declareKavro(Suit suit) { return takeLocal(DeclareKavroAction{suit}); }

std::optional<std::string> OfflineYornSession::playCard(const Card& card) { return takeLocal(PlayCardAction{card}); }

bool OfflineYornSession::botStep() { return runSeatStep<YornSeatRules>(match_, aiLevel_, stream_); }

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
