#pragma once

// The six-player game's presentation, built like the four-player one: a
// `YornPlay` per stream event with its beat length and trail, the keyframe
// its beat animates to, and the optimistic plan of a local action. Every
// beat length lives in `YornPresentationBeats`.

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

namespace zolv {

// Beat lengths of the six-player table, in milliseconds.
struct YornPresentationBeats : CutReplayBeats {
  static constexpr int kOwnCardMs = 400;
  static constexpr int kOtherCardMs = 650;
  static constexpr int kTrickWonMs = 1700;
  static constexpr int kHandWonMs = 1550;
  static constexpr int kHandOverHoldMs = 2800;
  static constexpr int kNoBidMs = 400;
  static constexpr int kDealMs = 1180;
  static constexpr int kOwnBidMs = 780;
  static constexpr int kOtherBidMs = 1200;
  static constexpr int kPassMs = 630;
  static constexpr int kKavroAskedMs = 1125;
  static constexpr int kBiddingWonMs = 250;
  static constexpr int kHandStartedMs = 250;
  static constexpr int kOwnKavroDeclaredMs = 250;
  static constexpr int kOtherKavroDeclaredMs = 420;
  // Another seat's cut replays (`CutReplayBeats`) before the six-player deal.
  static constexpr int kDeckSize = 48;

  // The beat length of `type` in `event`, seen from `mySeat`; hand_won gives
  // the total of the play and its hold.
  static int durationMsFor(const Json& event, int mySeat, const std::string& type, double pace = 1.0);
};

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
