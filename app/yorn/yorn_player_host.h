#pragma once

// The six-player host: a given (online) session or an offline
// match resumed from its draft or new, under `YornPlayerGameScreen`.

#include <memory>

#include "player/player_host.h"
#include "session/game_session.h"

namespace zolv {

class OfflineYornSession;
class YornPlayerGameScreen;

class YornPlayerHost final : public PlayerHost {
  Q_OBJECT

 public:
  // A given session wins over a draft; without either a new offline match
  // with the inputs' level, avatar and name.
  explicit YornPlayerHost(PlayerHostInputs inputs, std::unique_ptr<YornGameSession> session = nullptr,
                           QWidget* parent = nullptr);
  ~YornPlayerHost() override;

  YornGameSession& yornSession() const { return *session_; }
  YornPlayerGameScreen* gameScreen() const { return screen_; }

 protected:
  GameSession& session() const override { return *session_; }
  QString gameType() const override { return QStringLiteral("yorn"); }
  std::optional<OfflineMatchDraft> draftNow() const override;
  bool matchComplete() const override;
  std::optional<MatchRejection> sessionRejection() const override;
  std::optional<std::string> buildScreen() override;
  QWidget* screen() const override;
  void destroyScreen() override;
  void replaceRefusedSession() override;

 private:
  OfflineYornSession* offline() const;

  std::unique_ptr<YornGameSession> session_;
  YornPlayerGameScreen* screen_ = nullptr;
};

}  // namespace zolv
