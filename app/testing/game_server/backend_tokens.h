#pragma once

// The game server's token source for the accounts fake backend: a live access
// token that the backend issued stands for its user. Header only, for the
// places that link the backend fake as well (the fixture tool, the tests);
// the server library itself knows only LoopbackGameServer::TokenSource.

#include "fake_backend/fake_backend.h"
#include "game_server/loopback_game_server.h"

#include <QPointer>

namespace zolv::testing_server {

inline LoopbackGameServer::TokenSource backendTokenSource(const FakeBackend& backend) {
  QPointer<const FakeBackend> issuer = &backend;
  return [issuer](const std::string& token) -> std::optional<std::string> {
    if (issuer == nullptr) {
      return std::nullopt;
    }
    const std::optional<QString> user = issuer->userOfAccessToken(QString::fromStdString(token));
    return user ? std::optional<std::string>(user->toStdString()) : std::nullopt;
  };
}

}  // namespace zolv::testing_server
