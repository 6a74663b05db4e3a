#include "session/online_sessions.h"

#include <QFuture>

namespace zolv {

namespace {

// Calls `send` on the controller while it exists; the request id, or none
// once the controller is gone.
template <typename Send>
std::optional<std::string> forward(MatchSessionController* controller, Send send) {
  if (controller == nullptr) return std::nullopt;
  return send(*controller);
}

QFuture<void> quitThrough(MatchSessionController* controller) {
  return controller == nullptr ? QtFuture::makeReadyFuture() : controller->quit();
}

}  // namespace

OnlineKavroSession::OnlineKavroSession(MatchSessionController& controller, std::optional<std::string> inviteCode,
                                       std::string matchId, int seat, QObject* parent)
    : KavroGameSession(parent), link_(controller, std::move(inviteCode), std::move(matchId), seat) {
  link_.listen(this, [this] { notifyListeners(); });
}

OnlineKavroSession::~OnlineKavroSession() { link_.dispose(); }

std::optional<std::string> OnlineKavroSession::playCard(const Card& card) {
  return forward(controller(), [&](MatchSessionController& c) { return c.sendPlayCard(card); });
}

std::optional<std::string> OnlineKavroSession::cutDeck(int cutIndex) {
  return forward(controller(), [&](MatchSessionController& c) { return c.sendCutDeck(cutIndex); });
}

std::optional<std::string> OnlineKavroSession::declareTrump(Suit suit) {
  return forward(controller(), [&](MatchSessionController& c) { return c.sendDeclareTrump(suit); });
}

std::optional<std::string> OnlineKavroSession::deferTrump(int position) {
  // Unchecked: the server answers a bad position with a rejection.
  return forward(controller(), [&](MatchSessionController& c) { return c.sendDeferTrump(position); });
}

void OnlineKavroSession::retryConnection() {
  if (controller() != nullptr) controller()->retry();
}

QFuture<void> OnlineKavroSession::leaveMatch() { return quitThrough(controller()); }

void OnlineKavroSession::dispose() {
  link_.dispose();
  KavroGameSession::dispose();
}

OnlineYornSession::OnlineYornSession(MatchSessionController& controller, std::optional<std::string> inviteCode,
                                     std::string matchId, int seat, QObject* parent)
    : YornGameSession(parent), link_(controller, std::move(inviteCode), std::move(matchId), seat) {
  link_.listen(this, [this] { notifyListeners(); });
}

OnlineYornSession::~OnlineYornSession() { link_.dispose(); }

std::optional<std::string> OnlineYornSession::playCard(const Card& card) {
  return forward(controller(), [&](MatchSessionController& c) { return c.sendPlayCard(card); });
}

std::optional<std::string> OnlineYornSession::cutDeck(int cutIndex) {
  return forward(controller(), [&](MatchSessionController& c) { return c.sendCutDeck(cutIndex); });
}

std::optional<std::string> OnlineYornSession::placeBid(int amount) {
  return forward(controller(), [&](MatchSessionController& c) { return c.sendPlaceBid(amount); });
}

std::optional<std::string> OnlineYornSession::passBid() {
  return forward(controller(), [&](MatchSessionController& c) { return c.sendPassBid(); });
}

std::optional<std::string> OnlineYornSession::declareKavro(Suit suit) {
  return forward(controller(), [&](MatchSessionController& c) { return c.sendDeclareKavro(suit); });
}

void OnlineYornSession::retryConnection() {
  if (controller() != nullptr) controller()->retry();
}

QFuture<void> OnlineYornSession::leaveMatch() { return quitThrough(controller()); }

void OnlineYornSession::dispose() {
  link_.dispose();
  YornGameSession::dispose();
}

}  // namespace zolv
