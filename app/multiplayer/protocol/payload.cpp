/*
 * Decodes a match-view payload and its turn clock from JSON already parsed, using the json_read
 * helpers, and builds copies of a payload with a new view. MatchViewPayload::fromJson checks that
 * it has an object, takes the required "view", then reads each optional member. It passes "turn"
 * to TurnInfo::fromJson, which in turn uses turnPhaseFromJson for "phase".
 */
#include "multiplayer/protocol/payload.h"

namespace zolv {

using namespace json_read;

TurnPhase turnPhaseFromJson(const std::string& text) {
  if (text == "awaiting_ready") {
    return TurnPhase::awaitingReady;
  }
  if (text == "awaiting_move") {
    return TurnPhase::awaitingMove;
  }
  // Every other text, the empty one included, is refused here instead of getting a default phase.
  throw ArgumentError("unknown TurnPhase: " + text);
}

std::string toString(TurnPhase phase) {
  // The enum has only two values, so anything that is not awaitingReady prints as awaitingMove.
  return phase == TurnPhase::awaitingReady ? "TurnPhase.awaitingReady" : "TurnPhase.awaitingMove";
}

TurnInfo TurnInfo::fromJson(const Json& json) {
  object(json, "TurnInfo");
  TurnInfo turn;
  // The two timestamps and the id are read as 64-bit values; "seat" is read as an int.
  turn.turnId = toInt64(required(json, "turnId"), "turnId");
  turn.seat = requiredInt(json, "seat");
  turn.phase = turnPhaseFromJson(requiredText(json, "phase"));
  turn.expiresAt = toInt64(required(json, "expiresAt"), "expiresAt");
  turn.durationMs = toInt64(required(json, "durationMs"), "durationMs");
  return turn;
}

MatchViewPayload MatchViewPayload::fromJson(const Json& json) {
  object(json, "MatchViewPayload");
  MatchViewPayload payload;
  payload.view = requiredObject(json, "view");
  if (const Json* status = optional(json, "status")) {
    // Any text other than "complete" reads as in progress. A missing status keeps the default,
    // which is also in progress.
    payload.status = toText(*status, "status") == "complete" ? MatchStatus::complete : MatchStatus::inProgress;
  }
  payload.winner = optionalInt(json, "winner");
  payload.log = logFromJson(json);
  // A missing "stateVersion" leaves the version at 0.
  if (const Json* version = optional(json, "stateVersion")) {
    payload.stateVersion = toInt64(*version, "stateVersion");
  }
  if (const Json* turn = optionalObject(json, "turn")) {
    payload.turn = TurnInfo::fromJson(*turn);
  }
  return payload;
}

MatchViewPayload MatchViewPayload::copyWith(Json newView, std::optional<MatchStatus> newStatus,
                                            std::optional<int> newWinner, bool clearWinner) const {
  MatchViewPayload copy = *this;
  copy.view = std::move(newView);
  if (newStatus) {
    copy.status = *newStatus;
  }
  // clearWinner wins over newWinner: newWinner 1 with clearWinner true gives no winner. With
  // neither, the old winner stays.
  if (clearWinner) {
    copy.winner = std::nullopt;
  } else if (newWinner) {
    copy.winner = newWinner;
  }
  return copy;
}

}  // namespace zolv
