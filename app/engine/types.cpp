#include "engine/types.h"

namespace zolv {

using namespace json_read;

std::string suitToJson(Suit suit) {
  switch (suit) {
    case Suit::s: return "S";
    case Suit::h: return "H";
    case Suit::d: return "D";
    case Suit::c: return "C";
  }
  throw ArgumentError("unknown suit");
}

Suit suitFromJson(const std::string& text) {
  for (Suit suit : kAllSuits) {
    if (suitToJson(suit) == text) {
      return suit;
    }
  }
  throw StateError("No element");
}

std::string toString(Suit suit) {
  switch (suit) {
    case Suit::s: return "Suit.s";
    case Suit::h: return "Suit.h";
    case Suit::d: return "Suit.d";
    case Suit::c: return "Suit.c";
  }
  return "Suit.?";
}

Card Card::fromJson(const Json& json) {
  object(json, "Card");
  return Card{suitFromJson(requiredText(json, "suit")), requiredInt(json, "rank")};
}

Json Card::toJson() const {
  Json out = Json::object();
  out["suit"] = suitToJson(suit);
  out["rank"] = rank;
  return out;
}

std::string matchStatusToJson(MatchStatus status) {
  return status == MatchStatus::inProgress ? "in_progress" : "complete";
}

MatchStatus matchStatusFromJson(const std::string& text) {
  return text == "in_progress" ? MatchStatus::inProgress : MatchStatus::complete;
}

std::string toString(MatchStatus status) {
  return status == MatchStatus::inProgress ? "MatchStatus.inProgress" : "MatchStatus.complete";
}

}  // namespace zolv
