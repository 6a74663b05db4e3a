#pragma once

// A six-player session that only shows (see ShownSession). table_shot and
// app_bench put the real six-player screen over it to picture one payload and
// one beat. Given a match session controller it stands for an online table:
// reactions go to the controller, and the handlers the screen installs are
// kept for the caller to call.

#include "yorn/yorn_playbook.h"
#include "shown_session.h"

#include <utility>
#include <vector>

namespace zolv::tools {

class ShownYornSession final : public ShownSession<YornGameSession, YornPlay> {
 public:
  ShownYornSession(int seat, std::vector<PlayerInfo> players, MatchSessionController* online = nullptr)
      : ShownSession(seat, std::move(players)), online_(online) {}

  MatchSessionController* controller() const override { return online_; }
  Detach setReactionHandler(ReactionHandlers handlers) override {
    reactions = std::move(handlers);
    return [this] { reactions = ReactionHandlers{}; };
  }
  ReactionHandlers reactions;

 private:
  MatchSessionController* online_;
};

}  // namespace zolv::tools
