/*
 * Wraps the six-player rule calls. Each action serializes the round and its arguments to JSON
 * text, calls the engine, and hands the reply text to decodeRoundAction. That yields a
 * RoundActionResult holding either the new round with its events or only the engine's rejection
 * text. legalMoves and currentTrickLeader are plain queries whose replies are parsed directly,
 * with no ok or rejection wrapper.
 */
#include "engine/yorn/round.h"

#include "engine/engine_bridge.h"
#include "engine/reply.h"
#include "engine/round.h"

namespace zolv::yorn {

RoundActionResult RoundActionResult::ok(RoundState round, Json events) {
  return RoundActionResult{std::move(round), std::move(events), std::nullopt};
}

// A rejection carries no round and an empty event array, so isOk() can rest on the error alone.
RoundActionResult RoundActionResult::rejected(std::string error) {
  return RoundActionResult{std::nullopt, Json::array(), std::move(error)};
}

// An ok reply must carry a "round" object and yields it with the reply's events. Any other reply
// yields only the text that reply::rejection extracts.
RoundActionResult decodeRoundAction(const std::string& replyText) {
  const Json reply = reply::parseObject(replyText, "a rule reply");
  if (reply::isOk(reply)) {
    Json events = reply::eventArray(reply);
    return RoundActionResult::ok(RoundState::fromJson(json_read::requiredObject(reply, "round")), std::move(events));
  }
  return RoundActionResult::rejected(reply::rejection(reply));
}

RoundActionResult cutDeck(const RoundState& round, int seat, int cutIndex) {
  return decodeRoundAction(engineYornCutDeckJson(round.toJson().dump(), seat, cutIndex));
}

RoundActionResult placeBid(const RoundState& round, int seat, int amount) {
  return decodeRoundAction(engineYornPlaceBidJson(round.toJson().dump(), seat, amount));
}

RoundActionResult passBid(const RoundState& round, int seat) {
  return decodeRoundAction(engineYornPassBidJson(round.toJson().dump(), seat));
}

RoundActionResult declareKavro(const RoundState& round, int seat, Suit suit) {
  return decodeRoundAction(engineYornDeclareKavroJson(round.toJson().dump(), seat, zolv::suitArgument(suit)));
}

RoundActionResult playCard(const RoundState& round, int seat, const Card& card) {
  return decodeRoundAction(engineYornPlayCardJson(round.toJson().dump(), seat, card.toJson().dump()));
}

std::vector<Card> legalMoves(const std::vector<Card>& hand, std::optional<Suit> leadSuit) {
  return cardsFromJson(
      Json::parse(engineYornLegalMovesJson(zolv::cardsArgument(hand), zolv::suitArgument(leadSuit))), "legal moves");
}

std::optional<TrickPlay> currentTrickLeader(const CurrentTrick& trick, std::optional<Suit> kavroSuit) {
  const Json reply =
      Json::parse(engineYornCurrentTrickLeaderJson(trick.toJson().dump(), zolv::suitArgument(kavroSuit)));
  // A null reply means the engine names no leader, which maps to an empty optional rather than a
  // parse.
  if (reply.is_null()) {
    return std::nullopt;
  }
  return TrickPlay::fromJson(reply);
}

}  // namespace zolv::yorn
