/*
 * Holds at most one pending lobby request and settles it once. open() waits for authentication
 * through the link and fails any request still pending. It then stores a Pending with the expected
 * reply types, a one-shot settle wrapper and a timeout timer, and sends the message. take(),
 * fail() and the timer all funnel into settle(), which clears the pending request before it calls
 * back.
 */
#include "multiplayer/match_lobby_requests.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace zolv {

MatchLobbyRequests::MatchLobbyRequests(Link link, int timeoutMs) : link_(std::move(link)), timeoutMs_(timeoutMs) {}

void MatchLobbyRequests::open(Json message, std::vector<std::string> expected, Settle settle) {
  link_.ensureAuthed([this, message = std::move(message), expected = std::move(expected),
                      settle = std::move(settle)](const Failure& failure) {
    if (failure) {
      settle(nullptr, failure);
      return;
    }
    // The older request fails before pending_ is replaced, so its callback still runs.
    if (pending_) fail("Replaced by a newer request");
    auto pending = std::make_shared<Pending>();
    pending->expected = expected;
    // The shared cell lets the callback run at most once, because it is moved out and emptied
    // before the call.
    auto cell = std::make_shared<Settle>(settle);
    pending->settle = [cell](const Json* reply, const Failure& result) {
      if (!*cell) return;
      auto call = std::move(*cell);
      *cell = nullptr;
      call(reply, result);
    };
    std::weak_ptr<Pending> weak = pending;
    // The weak pointer stops a late timer from failing a newer request or one that has already
    // settled.
    pending->timer = link_.startTimer(timeoutMs_, [this, weak] {
      const auto open = weak.lock();
      if (open && pending_ == open) fail(kTimedOut);
    });
    pending_ = pending;
    link_.send(message);
  });
}

bool MatchLobbyRequests::take(const std::string& type, const Json& raw, const ServerMessage& message) {
  if (!pending_) return false;
  if (const auto* error = std::get_if<ErrorMessage>(&message)) {
    fail(error->message);
    return true;
  }
  if (std::find(pending_->expected.begin(), pending_->expected.end(), type) != pending_->expected.end()) {
    settle(&raw, std::nullopt);
  }
  // An expected answer is not consumed: false lets the table handle it as well.
  return false;
}

bool MatchLobbyRequests::expects(const std::string& type) const {
  return pending_ && std::find(pending_->expected.begin(), pending_->expected.end(), type) != pending_->expected.end();
}

void MatchLobbyRequests::settle(const Json* reply, const Failure& failure) {
  if (!pending_) return;
  // pending_ is cleared before the callback, so the callback may open a new request.
  const std::shared_ptr<Pending> pending = std::move(pending_);
  pending_.reset();
  if (pending->timer) {
    pending->timer->stop();
    pending->timer->deleteLater();
  }
  pending->settle(reply, failure);
}

}  // namespace zolv
