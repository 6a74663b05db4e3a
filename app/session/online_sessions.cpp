#include "session/online_sessions.h"

namespace zolv {

OnlineKavroSession::OnlineKavroSession(MatchSessionController& controller, std::optional<std::string> inviteCode,
                                       std::string matchId, int seat, QObject* parent)
    : OnlineSession(controller, std::move(inviteCode), std::move(matchId), seat, parent) {}

std::optional<std::string> OnlineKavroSession::playCard(const Card& card) {
  return forward([&](MatchSessionController& c) { return c.sendPlayCard(card); });
}

std::optional<std::string> OnlineKavroSession::cutDeck(int cutIndex) {
  return forward([&](MatchSessionController& c) { return c.sendCutDeck(cutIndex); });
}

std::optional<std::string> OnlineKavroSession::declareTrump(Suit suit) {
  return forward([&](MatchSessionController& c) { return c.sendDeclareTrump(suit); });
}

std::optional<std::string> OnlineKavroSession::deferTrump(int position) {
  // Unchecked: the server answers a bad position with a rejection.
  return forward([&](MatchSessionController& c) { return c.sendDeferTrump(position); });
}

OnlineYornSession::OnlineYornSession(MatchSessionController& controller, std::optional<std::string> inviteCode,
                                     std::string matchId, int seat, QObject* parent)
    : OnlineSession(controller, std::move(inviteCode), std::move(matchId), seat, parent) {}

std::optional<std::string> OnlineYornSession::playCard(const Card& card) {
  return forward([&](MatchSessionController& c) { return c.sendPlayCard(card); });
}

std::optional<std::string> OnlineYornSession::cutDeck(int cutIndex) {
  return forward([&](MatchSessionController& c) { return c.sendCutDeck(cutIndex); });
}

std::optional<std::string> OnlineYornSession::placeBid(int amount) {
  return forward([&](MatchSessionController& c) { return c.sendPlaceBid(amount); });
}

std::optional<std::string> OnlineYornSession::passBid() {
  return forward([&](MatchSessionController& c) { return c.sendPassBid(); });
}

std::optional<std::string> OnlineYornSession::declareKavro(Suit suit) {
  return forward([&](MatchSessionController& c) { return c.sendDeclareKavro(suit); });
}

}  // namespace zolv
