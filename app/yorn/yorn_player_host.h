/*
 * Bundles the six-player types and constants that the OfflinePlayerHost template needs (session,
 * offline session, port, screen, match state and the game's names), and declares the host as that
 * template over them.
 */
#pragma once

// The six-player host: a given session (online) or an offline
// match resumed from its draft or new, under `YornPlayerGameScreen`.

#include <memory>

#include "yorn/yorn_session_player_port.h"
#include "yorn/yorn_player_game_screen.h"
#include "player/offline_player_host.h"
#include "session/game_session.h"
#include "session/offline_yorn_session.h"

namespace zolv {

struct YornHostGame {
  using Session = YornGameSession;
  using Offline = OfflineYornSession;
  using Port = YornSessionPlayerPort;
  using Screen = YornPlayerGameScreen;
  using ScreenInputs = YornPlayerGameScreenInputs;
  // The game type, the wire type string and the host's name, all used by the template.
  static constexpr GameType kGameType = GameType::yorn;
  static constexpr const char* kWireType = "yorn";
  static constexpr const char* kHostName = "YornPlayerHost";
  using Match = yorn::MatchState;
};

class YornPlayerHost final : public OfflinePlayerHost<YornHostGame> {
  Q_OBJECT

 public:
  explicit YornPlayerHost(PlayerHostInputs inputs, std::unique_ptr<YornGameSession> session = nullptr,
                           QWidget* parent = nullptr)
      : OfflinePlayerHost(std::move(inputs), std::move(session), parent) {}

  // The template's session, typed as a six-player session.
  YornGameSession& yornSession() const { return gameSession(); }
};

}  // namespace zolv
