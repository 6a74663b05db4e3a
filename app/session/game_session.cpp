/*
 * Default session bodies: reaction handlers are dropped behind a detach that does nothing, leaving
 * completes at once, and both signals stop after dispose() sets the flag.
 */
#include "session/game_session.h"

#include <QFuture>

namespace zolv {

GameSession::Detach GameSession::setReactionHandler(ReactionHandlers handlers) {
  (void)handlers;
  return [] {};
}

QFuture<void> GameSession::leaveMatch() { return QtFuture::makeReadyFuture(); }

void GameSession::notifyListeners() {
  if (!listenersDisposed_) {
    Q_EMIT changed();
  }
}

void GameSession::notifyAdvanced() {
  if (!listenersDisposed_) {
    Q_EMIT advanced();
  }
}

}  // namespace zolv
