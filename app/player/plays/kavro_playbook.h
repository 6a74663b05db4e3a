#pragma once

// The four-player game's presentation: what each stream event looks like on
// the table (a `KavroPlay` with its beat length and trail), which payload its
// beat animates to, and how the local player's own actions show before the
// session answers. Every beat length lives in `KavroPresentationBeats`.

#include "engine/json_read.h"
#include "engine/types.h"
#include "multiplayer/protocol/payload.h"
#include "multiplayer/protocol/wire.h"
#include "player/game_play.h"
#include "player/player_action.h"
#include "player/plays/cut_replay_beats.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zolv {

// Beat lengths of the four-player table, in milliseconds.
struct KavroPresentationBeats : CutReplayBeats {
  static constexpr int kOwnCardMs = 400;
  static constexpr int kOtherCardMs = 650;
  static constexpr int kTrickWonMs = 1700;
  static constexpr int kRoundWonMs = 1550;
  static constexpr int kRoundOverHoldMs = 2800;
  static constexpr int kDealBurstMs = 920;
  static constexpr int kTrumpAnnounceMs = 420;
  static constexpr int kTrumpRevealedMs = 2150;
  static constexpr int kRoundStartedMs = 250;
  // Another seat's cut replays (`CutReplayBeats`) before the deal.
  static constexpr int kDeckSize = 52;

  // The beat length of `type` (the event's "type") in `event`, seen from
  // `mySeat`; trump events and round_won give the total of play and trail.
  static int durationMsFor(const Json& event, int mySeat, const std::string& type, double pace = 1.0);
};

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
