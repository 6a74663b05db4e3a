#pragma once

// One presentable step of the table (a `GamePlay`), the bundle of a game's
// presentation functions (`Playbook`) and a playbook's answer for a local
// action (`ActPlan`).

#include "multiplayer/protocol/payload.h"
#include "multiplayer/protocol/wire.h"
#include "player/beat_scheduler.h"
#include "session/player_action.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zolv {

class GamePlay;
using GamePlayPtr = std::shared_ptr<const GamePlay>;

class GamePlay {
 public:
  virtual ~GamePlay() = default;

  // One line for the debug log.
  virtual std::string label() const = 0;
  // How long the beat lasts; zero applies the step at once, without a beat.
  virtual BeatDuration duration() const = 0;
  // A step presented right after this one, or none.
  virtual GamePlayPtr trailPlay() const { return nullptr; }
  // The trail's keyframe; none means the payload presented when it begins.
  virtual std::optional<MatchViewPayload> trailKeyframe() const { return std::nullopt; }

 protected:
  GamePlay() = default;
  GamePlay(const GamePlay&) = default;
  GamePlay& operator=(const GamePlay&) = default;
};

// The zero-length step: a label and nothing else.
class SilentPlay final : public GamePlay {
 public:
  explicit SilentPlay(std::string label) : label_(std::move(label)) {}

  std::string label() const override { return label_; }
  BeatDuration duration() const override { return BeatDuration::zero(); }

 private:
  std::string label_;
};

// The same view, status, winner, log and version with no open turn, so that
// the table offers no input until the session answers.
MatchViewPayload closeTurn(const MatchViewPayload& payload);

// The optimistic presentation of a local action.
struct ActPlan {
  GamePlayPtr play;
  MatchViewPayload optimistic;  // shown at once
  // Recognises the session's own report of an optimistically played card, so
  // that it is not animated twice; empty when there is nothing to recognise.
  std::function<bool(const StreamEvent&)> isEcho;
};

// A game's three presentation functions. They may throw on a malformed
// event; the event player then skips that event.
struct Playbook {
  // What to show for one stream event, with its beat length and trail.
  std::function<GamePlayPtr(const StreamEvent& event, int mySeat)> describe;
  // The payload that the beat for this event animates to.
  std::function<MatchViewPayload(const StreamEvent& event, const std::optional<MatchViewPayload>& presented)>
      keyframeFor;
  // The optimistic presentation of a local action; none when the game has no
  // plan for it.
  std::function<std::optional<ActPlan>(const PlayerAction& action, const MatchViewPayload& presented, int mySeat)>
      plan;
};

}  // namespace zolv
