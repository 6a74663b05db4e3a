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

std::optional<std::string> KavroGameSession::act(const KavroAction& action) {
  return std::visit(Overloaded{
                        [this](const PlayCardAction& a) { return playCard(a.card); },
                        [this](const CutDeckAction& a) { return cutDeck(a.cutIndex); },
                        [this](const DeclareTrumpAction& a) { return declareTrump(a.suit); },
                        [this](const DeferTrumpAction& a) { return deferTrump(a.position); },
                    },
                    action);
}

std::optional<std::string> YornGameSession::act(const YornAction& action) {
  return std::visit(Overloaded{
                        [this](const PlayCardAction& a) { return playCard(a.card); },
                        [this](const CutDeckAction& a) { return cutDeck(a.cutIndex); },
                        [this](const PlaceBidAction& a) { return placeBid(a.amount); },
                        [this](const PassBidAction&) { return passBid(); },
                        [this](const DeclareKavroAction& a) { return declareKavro(a.suit); },
                    },
                    action);
}

}  // namespace zolv
