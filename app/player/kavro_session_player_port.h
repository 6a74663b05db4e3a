#pragma once

// The player port of the four-player table over any four-player session: the
// scripted tutorial, an online table (whose moves go to its match session
// controller) or an offline match against computer players. It holds only
// the session, which it does not own, so a new port over the same session
// may stand in for an old one at any time.

#include "player/session_player_port.h"
#include "session/game_session.h"

#include <optional>
#include <string>
#include <vector>

namespace zolv {

class KavroSessionPlayerPort final : public SessionPlayerPort<KavroGameSession, OnlineKavroSession> {
 public:
  explicit KavroSessionPlayerPort(KavroGameSession& session) : SessionPlayerPort(session) {}

  int mySeat() const override;
  Detach attach(StreamHandler handler) override;
  void send(const PlayerAction& action) override;
  // The tutorial shows the coach step it held back for the presentation.
  void onPresentationIdle() override;

  std::vector<PlayerInfo> players() const;

  // The tutorial's hint for the current lesson step, if any.
  std::optional<std::string> tutorialDirective() const;
  // While a tutorial turn is open: the only card the lesson accepts.
  std::optional<std::vector<Card>> constrainedLegalCards() const;
  // While the tutorial asks for the trump: hearts alone.
  std::optional<std::vector<Suit>> allowedTrumpSuits() const;

};

}  // namespace zolv
