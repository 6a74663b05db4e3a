#pragma once

// What the hosts of both games share: a given session (online, tutorial) or
// an offline match resumed from its draft or new, under the game's screen.
// `Game` names the game's session, offline session, port, screen and its
// inputs, its wire type and the host's name for log lines.

#include <QByteArray>
#include <QDateTime>
#include <QDebug>

#include <exception>
#include <memory>

#include "session/match_session_controller.h"
#include "player/player_host.h"
#include "session/game_session.h"

namespace zolv {

// The match less what moves with each card laid within the trick in play
// (the hands, the trick, the seat on turn, the suits seen missing) and its
// text log: a change of it is a new point of the hand (the cut, a bid or
// pass, the trump named, deferred or asked for, the ask answered) or a
// trick ended. Both games' matches have these members.
template <typename Match>
Match handPoint(Match match) {
  match.round.hands.clear();
  match.round.currentTrick = CurrentTrick{};
  match.round.turnSeat = 0;
  match.round.voidSuits.clear();
  match.log.clear();
  return match;
}

template <typename Game>
class OfflinePlayerHost : public PlayerHost {
 public:
  using Session = typename Game::Session;
  using Offline = typename Game::Offline;
  using Screen = typename Game::Screen;

  // A given session wins over a draft; without either a new offline match
  // with the inputs' level, avatar and name.
  OfflinePlayerHost(PlayerHostInputs inputs, std::unique_ptr<Session> session, QWidget* parent)
      : PlayerHost(std::move(inputs), parent), session_(std::move(session)) {
    if (!session_ && this->inputs().offlineDraft) {
      try {
        session_ = Offline::fromDraft(*this->inputs().offlineDraft);
        // The resumed match is in the store as it stands: it is stored again
        // only once it moves on (its computer players may move first).
        if (const Offline* resumed = offline()) notedPoint_ = handPoint(resumed->match());
      } catch (const std::exception& error) {
        qWarning() << (QByteArray(Game::kHostName) + ": the stored match cannot be resumed:").constData()
                   << error.what();
        if (this->inputs().offlineStore != nullptr) this->inputs().offlineStore->refuse(error.what());
      }
    }
    if (!session_) replaceRefusedSession();
    begin();
  }
  ~OfflinePlayerHost() override { teardown(); }

  Screen* gameScreen() const { return screen_; }

 protected:
  Session& gameSession() const { return *session_; }
  GameSession& session() const override { return *session_; }
  QString gameType() const override { return QString::fromLatin1(Game::kWireType); }

  std::optional<OfflineMatchDraft> draftNow() const override {
    const Offline* match = offline();
    if (match == nullptr) return std::nullopt;
    return offlineDraftOf(*match, Game::kGameType, QDateTime::currentMSecsSinceEpoch());
  }

  bool matchComplete() const override {
    const Offline* match = offline();
    return match != nullptr && match->match().status == MatchStatus::complete;
  }

  bool noteHandPoint() override {
    const Offline* match = offline();
    if (match == nullptr) return false;
    typename Game::Match point = handPoint(match->match());
    if (notedPoint_ == point) return false;
    notedPoint_ = std::move(point);
    return true;
  }

  // Offline the session's refusal, online the table controller's; none in
  // the tutorial.
  std::optional<MatchRejection> sessionRejection() const override {
    if (const Offline* match = offline()) return match->lastRejection();
    if (isOnline() && session_->controller() != nullptr) return session_->controller()->lastRejection();
    return std::nullopt;
  }

  std::optional<std::string> buildScreen() override {
    typename Game::ScreenInputs screen;
    screen.port = std::make_unique<typename Game::Port>(*session_);
    screen.onExit = [this] { quit(); };
    if (offline() != nullptr) screen.onRestart = [this] { restart(); };
    screen.tableBackground = inputs().tableBackground;
    screen.userAvatarAsset = inputs().userAvatarAsset;
    screen.seatUserIds = session_->seatUserIds();
    screen.seatUsernames = session_->seatUsernames();
    screen.seatMuted = session_->seatMuted();
    if (inviteCode()) screen.onShareInvite = [this] { shareInvite(); };
    screen.mode = mode();
    if (!isOnline()) screen.aiLevel = offline() != nullptr ? offline()->aiLevel() : inputs().aiLevel;
    screen.gcMatchKey = gcMatchKey();
    screen.onMatchFinished = [this] { return onMatchFinished(); };
    screen.voice = inputs().voice;
    screen.voicePreference = inputs().voicePreference;
    screen.makeVoiceButton = inputs().makeVoiceButton;
    screen.onSeatTap = [this](int seat) { showSeatProfile(seat); };
    screen.scheduler = inputs().scheduler;
    screen_ = new Screen(std::move(screen), this);
    screen_->setGeometry(rect());
    screen_->show();
    screen_->lower();
    return screen_->start();
  }

  QWidget* screen() const override { return screen_; }
  bool closeScreenMenu() override { return screen_ != nullptr && screen_->closeMenu(); }
  void openScreenMenu() override {
    if (screen_ != nullptr) screen_->openMenu();
  }

  // The screen may be in one of its own callbacks (a quit from its menu): it
  // lets go of the session now and goes once control is back in the loop.
  void destroyScreen() override {
    if (screen_ == nullptr) return;
    screen_->shutDown();
    screen_->hide();
    screen_->deleteLater();
    screen_ = nullptr;
  }

  void replaceRefusedSession() override {
    // A new match: not in the store yet, whatever was noted of the refused one.
    notedPoint_.reset();
    session_ = std::make_unique<Offline>(inputs().aiLevel, inputs().userAvatarId, inputs().userDisplayName);
  }

 private:
  Offline* offline() const { return qobject_cast<Offline*>(session_.get()); }

  std::unique_ptr<Session> session_;
  Screen* screen_ = nullptr;
  // The offline match's hand point as last noted (see `handPoint`); none for
  // a new match, which is stored at its first advance.
  std::optional<typename Game::Match> notedPoint_;
};

}  // namespace zolv
