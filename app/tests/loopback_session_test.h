#pragma once

// The base of the tests that run match session controllers against the
// loopback game server's real tables: the engine the tables play on, a
// listening server that knows the tokens "token-a" and "token-b", and a
// controller configuration for it.

#include "engine_test_support.h"
#include "game_server/loopback_game_server.h"
#include "multiplayer/online_match_session_controller.h"

#include <gtest/gtest.h>

namespace zolv::testing_support {

class LoopbackSessionTest : public RealEngineTest {
 protected:
  void SetUp() override {
    RealEngineTest::SetUp();
    ASSERT_TRUE(server_.listen());
    server_.addToken("token-a", "user-a");
    server_.addToken("token-b", "user-b");
  }
  void TearDown() override { server_.close(); }

  OnlineMatchSessionConfig sessionConfig(const AccessTokenProvider& tokens) {
    OnlineMatchSessionConfig config;
    config.socket.url = server_.wsUrl();
    config.socket.httpBase = server_.httpBase();
    config.socket.heartbeatMs = 60000;  // no pongs among the messages a test counts
    config.tokens = &tokens;
    return config;
  }

  testing_server::LoopbackGameServer server_{60000};
};

}  // namespace zolv::testing_support
