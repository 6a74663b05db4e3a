/*
 * Passes the match view or the hand to the engine bridge as JSON text and parses the engine's JSON
 * reply into a card or a trump decision.
 */
#include "ai/level1.h"

#include "engine/engine_bridge.h"
#include "engine/json_read.h"

namespace zolv {

Card chooseCardLevel1(const MatchView& view) {
  return Card::fromJson(Json::parse(engineChooseCardLevel1Json(view.toJson().dump())));
}

TrumpDecision chooseTrumpDecision(const std::vector<Card>& hand) {
  const Json reply = Json::parse(engineChooseTrumpDecisionJson(listToJson(hand).dump()));
  json_read::object(reply, "a trump decision");
  const Json* kind = json_read::optional(reply, "kind");
  // A missing, non-string or other kind counts as a declaration, and then "suit" is required.
  if (kind != nullptr && kind->is_string() && kind->get<std::string>() == "defer") {
    return TrumpDefer{json_read::requiredInt(reply, "position")};
  }
  return TrumpDeclare{suitFromJson(json_read::requiredText(reply, "suit"))};
}

}  // namespace zolv
