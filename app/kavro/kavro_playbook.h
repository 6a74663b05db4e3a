#pragma once

// The four-player game's presentation: what each stream event looks like on
// the table (a `KavroPlay` with its beat length and trail), which payload its
// beat animates to, and how the local player's own actions show before the
// session answers. Every beat length lives in `KavroPresentationBeats`
// (kavro_durations.h).

#include "engine/json_read.h"
#include "engine/types.h"
#include "multiplayer/protocol/payload.h"
#include "multiplayer/protocol/wire.h"
#include "player/game_play.h"
#include "session/player_action.h"
#include "kavro/kavro_durations.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zolv {

enum class PlayKind {
  cardPlayed,
  trickWon,
  roundWon,
  roundOverHold,
  deckCut,
  trumpDeclared,
  trumpDeferred,
  trumpRevealed,
  dealBurst,
  roundStarted,
  matchWon,
  silent,
};

class KavroPlay;
using KavroPlayPtr = std::shared_ptr<const KavroPlay>;

// One step of the four-player table. Immutable once made.
class KavroPlay final : public GamePlay {
 public:
  PlayKind kind = PlayKind::silent;
  std::string type;
  BeatDuration length{};
  std::optional<int> seat;
  std::optional<Card> card;
  std::optional<int> winnerSeat;
  std::optional<int> team;
  bool kot = false;
  bool gKot = false;
  std::optional<std::vector<int>> tricks;
  std::optional<Suit> suit;
  std::optional<int> position;
  std::optional<int> cutIndex;
  std::optional<int> hakemSeat;
  KavroPlayPtr trail;
  std::optional<MatchViewPayload> trailPayload;

  std::string label() const override;
  BeatDuration duration() const override { return length; }
  GamePlayPtr trailPlay() const override { return trail; }
  std::optional<MatchViewPayload> trailKeyframe() const override { return trailPayload; }

  // What to show for `event`, seen from `mySeat`.
  static KavroPlayPtr describe(const StreamEvent& event, int mySeat);
  // The payload the beat for `event` animates to.
  static MatchViewPayload keyframeFor(const StreamEvent& event, const std::optional<MatchViewPayload>& presented);
};

// The optimistic presentation of the local player's card.
MatchViewPayload optimisticCardPlayed(const MatchViewPayload& presented, int seat, const Card& card);

// The optimistic plan of a local action; none for actions of the other game.
std::optional<ActPlan> planKavroAct(const PlayerAction& action, const MatchViewPayload& presented, int mySeat);

// The four-player playbook, made once on first use.
const Playbook& kavroPlaybook();

}  // namespace zolv
