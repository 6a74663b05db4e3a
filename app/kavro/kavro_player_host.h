#pragma once

// The four-player host: a given session (online, tutorial) or an offline
// match resumed from its draft or new, under `PlayerGameScreen`.

#include <memory>

#include "player/player_host.h"
#include "session/game_session.h"

namespace zolv {

class OfflineKavroSession;
class PlayerGameScreen;

class KavroPlayerHost final : public PlayerHost {
  Q_OBJECT

 public:
  // A given session wins over a draft; without either a new offline match
  // with the inputs' level, avatar and name.
  explicit KavroPlayerHost(PlayerHostInputs inputs, std::unique_ptr<KavroGameSession> session = nullptr,
                           QWidget* parent = nullptr);
  ~KavroPlayerHost() override;

  KavroGameSession& kavroSession() const { return *session_; }
  PlayerGameScreen* gameScreen() const { return screen_; }

 protected:
  GameSession& session() const override { return *session_; }
  QString gameType() const override { return QStringLiteral("kavro"); }
  std::optional<OfflineMatchDraft> draftNow() const override;
  bool matchComplete() const override;
  std::optional<MatchRejection> sessionRejection() const override;
  std::optional<std::string> buildScreen() override;
  QWidget* screen() const override;
  void destroyScreen() override;
  void replaceRefusedSession() override;

 private:
  OfflineKavroSession* offline() const;

  std::unique_ptr<KavroGameSession> session_;
  PlayerGameScreen* screen_ = nullptr;
};

}  // namespace zolv
