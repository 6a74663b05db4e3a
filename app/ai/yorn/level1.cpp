/*
 * Asks the engine bridge, with JSON text both ways, for the six-player level-1 card, the bid and
 * the kavro suit.
 */
#include "ai/yorn/level1.h"

#include "engine/engine_bridge.h"

namespace zolv::yorn {

Card chooseCardLevel1(const MatchView& view) {
  return Card::fromJson(Json::parse(engineYornChooseCardLevel1Json(view.toJson().dump())));
}

std::optional<int> chooseBid(const MatchView& view) {
  const Json reply = Json::parse(engineYornChooseBidJson(view.toJson().dump()));
  // A JSON null reply means pass.
  if (reply.is_null()) {
    return std::nullopt;
  }
  return json_read::toInt(reply, "bid");
}

Suit chooseKavro(const std::vector<Card>& hand) {
  const Json reply = Json::parse(engineYornChooseKavroJson(listToJson(hand).dump()));
  return suitFromJson(json_read::toText(reply, "kavro suit"));
}

}  // namespace zolv::yorn
