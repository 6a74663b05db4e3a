#pragma once

// The lobby requests of one online table (create, join, start, switch seat,
// quit), one at a time: each is sent once the link is authenticated and is
// settled exactly once, by one of the answers it expects, by the server's
// error, by its time-out, by a newer request, or by the failure to
// authenticate.

#include "multiplayer/protocol/messages.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;

namespace zolv {

class MatchLobbyRequests {
 public:
  using Failure = std::optional<std::string>;
  // The answer, or none with the failure's text.
  using Settle = std::function<void(const Json* reply, const Failure& failure)>;
  using AuthDone = std::function<void(const Failure& failure)>;

  // What the requests need of the table's link.
  struct Link {
    // Calls `done` once: authenticated, or the failure's text.
    std::function<void(AuthDone done)> ensureAuthed;
    std::function<void(const Json& message)> send;
    // A single-shot timer the link stops when it is disposed.
    std::function<QTimer*(int ms, std::function<void()> fire)> startTimer;
  };

  // The failure of a request sent whose answer did not come in time: the
  // server may still have acted on it.
  static constexpr const char* kTimedOut = "Timed out waiting for the game server";

  MatchLobbyRequests(Link link, int timeoutMs);

  // Sends `message` once authenticated, in place of the request still open
  // (which fails with "Replaced by a newer request").
  void open(Json message, std::vector<std::string> expected, Settle settle);
  // An incoming message of this type: the server's error fails the open
  // request with its text and is consumed (true); an expected answer
  // settles it and goes on to the table.
  bool take(const std::string& type, const Json& raw, const ServerMessage& message);
  // Whether a message of this type would answer the open request.
  bool expects(const std::string& type) const;
  // Fails the open request, if any.
  void fail(const std::string& failure) { settle(nullptr, failure); }

 private:
  struct Pending {
    std::vector<std::string> expected;
    Settle settle;
    QPointer<QTimer> timer;
  };

  void settle(const Json* reply, const Failure& failure);

  Link link_;
  int timeoutMs_;
  std::shared_ptr<Pending> pending_;
};

}  // namespace zolv
