#pragma once

// A six-player session that only shows: it hands its stream handler the
// messages it is given (those given before the handler comes are kept for
// it) and takes no action. table_shot and app_bench put the real six-player
// screen over it to picture one payload and one beat. Given a match session
// controller it stands for an online table: reactions go to the controller,
// and the handlers the screen installs are kept for the caller to call.

#include "multiplayer/protocol/wire.h"
#include "yorn/yorn_playbook.h"
#include "session/game_session.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zolv::tools {

class ShownYornSession final : public YornGameSession {
 public:
  ShownYornSession(int seat, std::vector<PlayerInfo> players, MatchSessionController* online = nullptr)
      : seat_(seat), players_(std::move(players)), online_(online) {}

  std::vector<PlayerInfo> players() const override { return players_; }
  int mySeat() const override { return seat_; }

  Detach setStreamHandler(StreamHandler handler) override {
    handler_ = std::move(handler);
    for (const StreamMessage& message : std::exchange(kept_, {})) handler_(message);
    return [this] { handler_ = nullptr; };
  }

  MatchSessionController* controller() const override { return online_; }
  Detach setReactionHandler(ReactionHandlers handlers) override {
    reactions = std::move(handlers);
    return [this] { reactions = ReactionHandlers{}; };
  }
  ReactionHandlers reactions;

  void deliver(const StreamMessage& message) {
    if (handler_) {
      handler_(message);
    } else {
      kept_.push_back(message);
    }
  }

  // The payload, then the event (when one is given) with the keyframe the
  // six-player playbook makes for it.
  void show(const MatchViewPayload& payload, const std::optional<Json>& event = std::nullopt) {
    deliver(StreamSnapshot{payload});
    if (!event) return;
    const MatchViewPayload keyframe = YornPlay::keyframeFor(StreamEvent{*event, true, payload, false}, payload);
    deliver(StreamEvent{*event, true, keyframe, false});
  }

  std::optional<std::string> act(const YornAction&) override { return std::nullopt; }

 private:
  int seat_;
  std::vector<PlayerInfo> players_;
  MatchSessionController* online_;
  StreamHandler handler_;
  std::vector<StreamMessage> kept_;
};

}  // namespace zolv::tools
