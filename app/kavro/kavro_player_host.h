#pragma once

// The four-player host: a given session (online, tutorial) or an offline
// match resumed from its draft or new, under `PlayerGameScreen`.

#include <memory>

#include "kavro/kavro_session_player_port.h"
#include "kavro/player_game_screen.h"
#include "player/offline_player_host.h"
#include "session/game_session.h"
#include "session/offline_kavro_session.h"

namespace zolv {

struct KavroHostGame {
  using Session = KavroGameSession;
  using Offline = OfflineKavroSession;
  using Port = KavroSessionPlayerPort;
  using Screen = PlayerGameScreen;
  using ScreenInputs = PlayerGameScreenInputs;
  static constexpr GameType kGameType = GameType::kavro;
  static constexpr const char* kWireType = "kavro";
  static constexpr const char* kHostName = "KavroPlayerHost";
  using Match = MatchState;
};

class KavroPlayerHost final : public OfflinePlayerHost<KavroHostGame> {
  Q_OBJECT

 public:
  explicit KavroPlayerHost(PlayerHostInputs inputs, std::unique_ptr<KavroGameSession> session = nullptr,
                           QWidget* parent = nullptr)
      : OfflinePlayerHost(std::move(inputs), std::move(session), parent) {}

  KavroGameSession& kavroSession() const { return gameSession(); }
};

}  // namespace zolv
