/*
 * Wraps each four-player rule call. The round and arguments are written as JSON text, the engine
 * function returns reply text, and decodeRoundAction turns that into a RoundActionResult. The
 * result holds either the new round with its events or the engine's rejection message. The two
 * queries, legalMoves and currentTrickLeader, parse the engine's reply directly instead of going
 * through that decoder.
 */
#include "engine/round.h"

#include "engine/engine_bridge.h"
#include "engine/reply.h"

namespace zolv {

RoundActionResult RoundActionResult::ok(RoundState round, std::vector<Json> events) {
  return RoundActionResult{std::move(round), std::move(events), std::nullopt};
}

RoundActionResult RoundActionResult::rejected(std::string error) {
  return RoundActionResult{std::nullopt, {}, std::move(error)};
}

RoundActionResult decodeRoundAction(const std::string& replyText) {
  const Json reply = reply::parseObject(replyText, "a rule reply");
  // On success "round" must be an object, or a TypeError is thrown; only a reply that is not ok
  // becomes a rejected value.
  if (reply::isOk(reply)) {
    return RoundActionResult::ok(RoundState::fromJson(json_read::requiredObject(reply, "round")),
                                 reply::eventList(reply));
  }
  return RoundActionResult::rejected(reply::rejection(reply));
}

std::string suitArgument(std::optional<Suit> suit) { return optionalSuitToJson(suit).dump(); }

std::string cardsArgument(const std::vector<Card>& cards) { return listToJson(cards).dump(); }

RoundActionResult cutDeck(const RoundState& round, int seat, int cutIndex) {
  return decodeRoundAction(engineCutDeckJson(round.toJson().dump(), seat, cutIndex));
}

RoundActionResult declareTrump(const RoundState& round, int seat, Suit suit) {
  return decodeRoundAction(engineDeclareTrumpJson(round.toJson().dump(), seat, suitArgument(suit)));
}

RoundActionResult deferTrump(const RoundState& round, int seat, int position) {
  // This check runs before the engine is called, so a position such as 12 is rejected without the
  // round being serialized.
  if (position != 11 && position != 13) {
    return RoundActionResult::rejected("Deferred trump position must be the 11th or 13th card.");
  }
  return decodeRoundAction(engineDeferTrumpJson(round.toJson().dump(), seat, position));
}

RoundActionResult revealDeferredTrump(const RoundState& round) {
  return decodeRoundAction(engineRevealDeferredTrumpJson(round.toJson().dump()));
}

RoundActionResult playCard(const RoundState& round, int seat, const Card& card) {
  return decodeRoundAction(enginePlayCardJson(round.toJson().dump(), seat, card.toJson().dump()));
}

std::vector<Card> legalMoves(const std::vector<Card>& hand, std::optional<Suit> leadSuit) {
  return cardsFromJson(Json::parse(engineLegalMovesJson(cardsArgument(hand), suitArgument(leadSuit))), "legal moves");
}

std::optional<TrickPlay> currentTrickLeader(const CurrentTrick& trick, std::optional<Suit> trumpSuit) {
  const Json reply = Json::parse(engineCurrentTrickLeaderJson(trick.toJson().dump(), suitArgument(trumpSuit)));
  // A JSON null reply means no play leads yet and becomes an empty optional; any other reply must
  // read as a TrickPlay.
  if (reply.is_null()) {
    return std::nullopt;
  }
  return TrickPlay::fromJson(reply);
}

}  // namespace zolv
