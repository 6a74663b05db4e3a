/*
 * Maps parsed game-server messages onto match-stream items and a refusal record, reads lobby and
 * roster seats, and converts game types to and from their wire words. The event, snapshot and
 * rejection readers all decode their "payload" with MatchViewPayload::fromJson.
 * emitRejectionStream turns a refusal back into stream items for the table.
 */
#include "multiplayer/protocol/wire.h"

namespace zolv {

using namespace json_read;

void emitRejectionStream(const StreamHandler& emit, const MatchViewPayload& payload,
                         const std::optional<Json>& lastEvent) {
  // The snapshot goes first, so the viewer's state is restored before the last event is shown
  // again.
  emit(StreamMessage{StreamSnapshot{payload}});
  if (!lastEvent) {
    return;
  }
  // The replayed event carries the rejection's payload rather than the one it first came with, and
  // has stepEnd true and autoPlayed false.
  emit(StreamMessage{StreamEvent{*lastEvent, true, payload, false}});
}

// Only the exact word "yorn" gives yorn.
GameType gameTypeFromJson(const std::string& text) { return text == "yorn" ? GameType::yorn : GameType::kavro; }

std::string gameTypeToJson(GameType type) { return type == GameType::yorn ? "yorn" : "kavro"; }

std::string toString(GameType type) { return type == GameType::yorn ? "GameType.yorn" : "GameType.kavro"; }

namespace {

// With readBot false, isBot stays false whatever the message says. A missing displayName reads as
// "Player", and a missing "muted" reads as muted.
LobbySeat readSeat(const Json& json, bool readBot) {
  object(json, "LobbySeat");
  LobbySeat seat;
  seat.seat = requiredInt(json, "seat");
  seat.userId = textOr(json, "userId", "");
  seat.username = textOr(json, "username", "");
  seat.displayName = textOr(json, "displayName", "Player");
  seat.isBot = readBot && boolOr(json, "isBot", false);
  seat.avatarId = optionalText(json, "avatarId");
  seat.muted = boolOr(json, "muted", true);
  return seat;
}

}  // namespace

LobbySeat LobbySeat::fromRosterJson(const Json& json) { return readSeat(json, true); }

LobbySeat LobbySeat::fromLobbyJson(const Json& json) { return readSeat(json, false); }

StreamEvent streamEventFromServer(const Json& message) {
  object(message, "event message");
  StreamEvent event;
  event.event = requiredObject(message, "event");
  event.stepEnd = boolOr(message, "stepEnd", true);
  event.payload = MatchViewPayload::fromJson(requiredObject(message, "payload"));
  const auto autoPlayed = message.find("autoPlayed");
  // Only a JSON boolean true counts, so the string "true" or the number 1 reads as false.
  event.autoPlayed = autoPlayed != message.end() && autoPlayed->is_boolean() && autoPlayed->get<bool>();
  return event;
}

StreamSnapshot streamSnapshotFromServer(const Json& message) {
  object(message, "snapshot message");
  return StreamSnapshot{MatchViewPayload::fromJson(requiredObject(message, "payload"))};
}

ServerRejection rejectionFromServer(const Json& message) {
  object(message, "rejection message");
  ServerRejection out;
  out.snapshot = StreamSnapshot{MatchViewPayload::fromJson(requiredObject(message, "payload"))};
  out.rejection.requestId = textOr(message, "requestId", "");
  // The refusal's reason defaults to "illegal" and its requestId to "".
  out.rejection.reason = textOr(message, "reason", "illegal");
  out.rejection.error = optionalText(message, "error");
  return out;
}

}  // namespace zolv
