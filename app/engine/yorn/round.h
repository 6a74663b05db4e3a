#pragma once

// Six-player rule calls, the twins of the four-player ones. Call them
// qualified (`yorn::legalMoves`): the four-player functions share the names.

#include "engine/json_read.h"
#include "engine/yorn/types.h"

#include <optional>
#include <string>
#include <vector>

namespace zolv::yorn {

struct RoundActionResult {
  std::optional<RoundState> round;  // absent when rejected
  Json events = Json::array();      // the reply's event array as it stood
  std::optional<std::string> error; // absent on success

  static RoundActionResult ok(RoundState round, Json events);
  static RoundActionResult rejected(std::string error);

  bool isOk() const { return !error.has_value(); }
};

RoundActionResult decodeRoundAction(const std::string& replyText);

RoundActionResult cutDeck(const RoundState& round, int seat, int cutIndex);
RoundActionResult placeBid(const RoundState& round, int seat, int amount);
RoundActionResult passBid(const RoundState& round, int seat);
RoundActionResult declareKavro(const RoundState& round, int seat, Suit suit);
RoundActionResult playCard(const RoundState& round, int seat, const Card& card);

std::vector<Card> legalMoves(const std::vector<Card>& hand, std::optional<Suit> leadSuit);
std::optional<TrickPlay> currentTrickLeader(const CurrentTrick& trick, std::optional<Suit> kavroSuit);

}  // namespace zolv::yorn
