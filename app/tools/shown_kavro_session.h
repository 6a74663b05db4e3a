#pragma once

// A four-player session that only shows: it hands its stream handler the
// messages it is given (those given before the handler comes are kept for
// it) and takes no action. The layout check puts the real four-player game
// screen over it to lay out one payload and one beat.

#include "multiplayer/protocol/wire.h"
#include "kavro/kavro_playbook.h"
#include "session/game_session.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zolv::tools {

class ShownKavroSession final : public KavroGameSession {
 public:
  ShownKavroSession(int seat, std::vector<PlayerInfo> players) : seat_(seat), players_(std::move(players)) {}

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
  // four-player playbook makes for it.
  void show(const MatchViewPayload& payload, const std::optional<Json>& event = std::nullopt) {
    deliver(StreamSnapshot{payload});
    if (!event) return;
    const MatchViewPayload keyframe = KavroPlay::keyframeFor(StreamEvent{*event, true, payload, false}, payload);
    deliver(StreamEvent{*event, true, keyframe, false});
  }

  std::optional<std::string> act(const KavroAction&) override { return std::nullopt; }

  // What a lesson narrows the table to (none: any card, any suit).
  std::optional<std::string> directive;
  std::optional<std::string> tutorialDirective() const override { return directive; }

 private:
  int seat_;
  std::vector<PlayerInfo> players_;
  StreamHandler handler_;
  std::vector<StreamMessage> kept_;
};

}  // namespace zolv::tools
