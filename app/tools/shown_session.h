#pragma once

// A session that only shows, for either game: it hands its stream handler the
// messages it is given (those given before the handler comes are kept for
// it) and takes no action. Tools, tests and benchmarks put a real game
// screen over it to lay out or picture one payload and one beat. `Play` is
// the game's playbook, which makes the keyframe an event ends on.

#include "multiplayer/protocol/wire.h"
#include "session/game_session.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zolv::tools {

template <class Session, class Play>
class ShownSession : public Session {
 public:
  using Detach = typename Session::Detach;

  ShownSession(int seat, std::vector<PlayerInfo> players) : seat_(seat), players_(std::move(players)) {}

  std::vector<PlayerInfo> players() const override { return players_; }
  int mySeat() const override { return seat_; }

  Detach setStreamHandler(StreamHandler handler) override {
    handler_ = std::move(handler);
    for (const StreamMessage& message : std::exchange(kept_, {})) handler_(message);
    return [this] { handler_ = nullptr; };
  }

  void deliver(const StreamMessage& message) {
    if (handler_) {
      handler_(message);
    } else {
      kept_.push_back(message);
    }
  }

  // The payload, then the event (when one is given) with the keyframe the
  // game's playbook makes for it.
  void show(const MatchViewPayload& payload, const std::optional<Json>& event = std::nullopt) {
    deliver(StreamSnapshot{payload});
    if (!event) return;
    const MatchViewPayload keyframe = Play::keyframeFor(StreamEvent{*event, true, payload, false}, payload);
    deliver(StreamEvent{*event, true, keyframe, false});
  }

  std::optional<std::string> act(const typename Session::Action&) override { return std::nullopt; }

 private:
  int seat_;
  std::vector<PlayerInfo> players_;
  StreamHandler handler_;
  std::vector<StreamMessage> kept_;
};

}  // namespace zolv::tools
