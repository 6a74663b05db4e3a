#pragma once

// The six-player game's presentation, built like the four-player one: a
// `YornPlay` per stream event with its beat length and trail, the keyframe
// its beat animates to, and the optimistic plan of a local action. Every
// beat length lives in `YornPresentationBeats` (yorn_durations.h).

#include "engine/json_read.h"
#include "engine/types.h"
#include "multiplayer/protocol/payload.h"
#include "multiplayer/protocol/wire.h"
#include "player/game_play.h"
#include "session/player_action.h"
#include "yorn/yorn_durations.h"

#include <memory>
#include <optional>
#include <string>

namespace zolv {

enum class YornPlayKind {
  cardPlayed,
  trickWon,
  handWon,
  handOverHold,
  noBid,
  deckCut,
  dealtMoreCards,
  bidMade,
  bidPassed,
  biddingWon,
  kavroAsked,
  handStarted,
  kavroDeclared,
  silent,
};

class YornPlay;
using YornPlayPtr = std::shared_ptr<const YornPlay>;

// One step of the six-player table. Immutable once made.
class YornPlay final : public GamePlay {
 public:
  YornPlayKind kind = YornPlayKind::silent;
  std::string type;
  BeatDuration length{};
  std::optional<int> seat;
  std::optional<Card> card;
  std::optional<int> winnerSeat;
  std::optional<int> amount;
  std::optional<Suit> suit;
  std::optional<int> bidderSeat;
  std::optional<int> cutIndex;
  std::optional<int> team;
  std::optional<int> points;
  std::optional<bool> bidderSucceeded;
  YornPlayPtr trail;

  std::string label() const override;
  BeatDuration duration() const override { return length; }
  GamePlayPtr trailPlay() const override { return trail; }
  // Trails animate to the payload presented when they begin.
  std::optional<MatchViewPayload> trailKeyframe() const override { return std::nullopt; }

  static YornPlayPtr describe(const StreamEvent& event, int mySeat);
  static MatchViewPayload keyframeFor(const StreamEvent& event, const std::optional<MatchViewPayload>& presented);
};

MatchViewPayload optimisticYornCardPlayed(const MatchViewPayload& presented, int seat, const Card& card);

std::optional<ActPlan> planYornAct(const PlayerAction& action, const MatchViewPayload& presented, int mySeat);

// The six-player playbook, made once on first use.
const Playbook& yornPlaybook();

}  // namespace zolv
