#include "session/offline_kavro_session.h"

#include "engine/match.h"
#include "engine/view.h"
#include "session/kavro_seat_rules.h"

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

MatchViewPayload OfflineKavroSession::matchPayload() const {
  return offlineMatchPayload(match_, getPlayerView(match_, mySeat_).toJson());
}

bool OfflineKavroSession::matchInProgress() const { return match_.status == MatchStatus::inProgress; }

std::optional<int> OfflineKavroSession::awaitingHumanSeat() const {
  return awaitedPerson<KavroSeatRules>(match_);
}

GameSession::Detach OfflineKavroSession::setStreamHandler(StreamHandler handler) {
  return stream_.attachAndShow(*this, std::move(handler), kBotStepLimit, [this] { return botStep(); });
}

std::optional<std::string> OfflineKavroSession::takeLocal(const KavroAction& action) {
  takeLocalAction<KavroSeatRules>(
      match_, mySeat_, action, stream_, [this] { notifyListeners(); }, [this] { runBotLoop(); });
  return std::nullopt;
}

std::optional<std::string> OfflineKavroSession::playCard(const Card& card) { return takeLocal(PlayCardAction{card}); }

std::optional<std::string> OfflineKavroSession::cutDeck(int cutIndex) { return takeLocal(CutDeckAction{cutIndex}); }

std::optional<std::string> OfflineKavroSession::declareTrump(Suit suit) { return takeLocal(DeclareTrumpAction{suit}); }

std::optional<std::string> OfflineKavroSession::deferTrump(int position) {
  return takeLocal(DeferTrumpAction{position});
}

bool OfflineKavroSession::botStep() { return runSeatStep<KavroSeatRules>(match_, aiLevel_, stream_); }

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
