#pragma once

// The player port of the four-player table over any four-player session: the
// scripted tutorial, an online table (whose moves go to its match session
// controller) or an offline match against computer players. It holds only
// the session, which it does not own, so a new port over the same session
// may stand in for an old one at any time. What a lesson adds (its hints and
// the cards and suits it accepts) comes from the session itself.

#include "player/session_player_port.h"
#include "session/game_session.h"

#include <optional>
#include <string>
#include <vector>

namespace zolv {

class KavroSessionPlayerPort final : public SessionPlayerPort<KavroGameSession> {
 public:
  explicit KavroSessionPlayerPort(KavroGameSession& session) : SessionPlayerPort(session) {}

  // The lesson's hint for the current step, if any.
  std::optional<std::string> tutorialDirective() const { return session_.tutorialDirective(); }
  // While a lesson turn is open: the only card the lesson accepts.
  std::optional<std::vector<Card>> constrainedLegalCards() const { return session_.constrainedLegalCards(); }
  // While a lesson asks for the trump: hearts alone.
  std::optional<std::vector<Suit>> allowedTrumpSuits() const { return session_.allowedTrumpSuits(); }
};

}  // namespace zolv
