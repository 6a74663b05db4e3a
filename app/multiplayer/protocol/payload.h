#pragma once

// The state of a match as one viewer sees it, carried by every match-stream
// message. The seat view inside is the game's raw JSON map; each game decodes
// it with its own `PlayerView::fromJson`.

#include "engine/json_read.h"
#include "engine/types.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zolv {

enum class TurnPhase { awaitingReady, awaitingMove };

// "awaiting_ready" or "awaiting_move"; anything else is an ArgumentError
// "unknown TurnPhase: " followed by the text.
TurnPhase turnPhaseFromJson(const std::string& text);
// Diagnostics only: "TurnPhase.awaitingMove".
std::string toString(TurnPhase phase);

// The clock of an open turn. A countdown shows only while the phase is
// `awaitingMove` and both `expiresAt` and `durationMs` are above 0.
struct TurnInfo {
  std::int64_t turnId = 0;
  int seat = 0;
  TurnPhase phase = TurnPhase::awaitingMove;
  std::int64_t expiresAt = 0;  // milliseconds since the Unix epoch
  std::int64_t durationMs = 0;

  static TurnInfo fromJson(const Json& json);

  friend bool operator==(const TurnInfo&, const TurnInfo&) = default;
};

struct MatchViewPayload {
  Json view = Json::object();  // the game's seat view map
  MatchStatus status = MatchStatus::inProgress;
  std::optional<int> winner;   // team
  std::vector<std::string> log;
  std::int64_t stateVersion = 0;
  std::optional<TurnInfo> turn;

  // Unlike `matchStatusFromJson`, an unknown status reads as in progress here:
  // only "complete" ends the match for the viewer.
  static MatchViewPayload fromJson(const Json& json);

  // A payload with the new view; status and winner as given or kept (the
  // winner is dropped when `clearWinner`); log, version and turn kept.
  MatchViewPayload copyWith(Json newView, std::optional<MatchStatus> newStatus = std::nullopt,
                            std::optional<int> newWinner = std::nullopt, bool clearWinner = false) const;

  friend bool operator==(const MatchViewPayload&, const MatchViewPayload&) = default;
};

}  // namespace zolv
