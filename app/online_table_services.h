#pragma once

// What every online table of the run is built over, installed once at
// start-up (after the configuration is loaded) for as long as this object
// lives: the game server's address from the configuration (with the client's
// kind and version added), the signed-in account's token for "auth" and the
// voice token call, the voice rooms this version has, real time for voice
// idling, and the app's lifecycle. `MatchController::create` reads them.

#include <memory>

#include "multiplayer/match_controller.h"
#include "multiplayer/voice_token_client.h"
#include "platform/beat_scheduler.h"
#include "platform/voice_room.h"

namespace zolv {

class AccessTokenProvider;

class OnlineTableServices {
 public:
  explicit OnlineTableServices(const AccessTokenProvider& account);
  ~OnlineTableServices();
  OnlineTableServices(const OnlineTableServices&) = delete;
  OnlineTableServices& operator=(const OnlineTableServices&) = delete;

  const MatchControllerServices& services() const { return services_; }

 private:
  MatchControllerServices services_;
  std::unique_ptr<HttpVoiceTokenSource> voiceTokens_;
  UnavailableVoiceRooms rooms_;
  QtBeatScheduler scheduler_;
  MatchControllerServices* previous_ = nullptr;
};

}  // namespace zolv
