/*
 * Turns one client JSON message into an ActionRequest or an ActionRefusal for the given game.
 * readActionRequest checks the envelope (a known type, a bounded requestId, a baseVersion) and
 * leaves the move fields to readAction, which builds the Kavro or Yorn action and reports range
 * problems through an out-parameter instead of throwing; exceptions from json_read become
 * "Malformed action" refusals. clientText and clientInt read optional fields, giving none instead
 * of throwing.
 */
#include "game_server/client_input.h"

#include <array>
#include <exception>

namespace zolv::testing_server {

namespace {

// readAction relies on this list: any type accepted here but not matched earlier in readAction is
// read as declare_kavro.
constexpr std::array<const char*, 7> kActionTypes = {"play_card", "cut_deck",  "declare_trump", "defer_trump",
                                                     "place_bid", "pass_bid", "declare_kavro"};

// Yorn uses ranks 3 to 14 and 48 cards; the other game uses ranks 2 to 14 and 52 cards.
int lowestRank(GameType game) { return game == GameType::yorn ? 3 : 2; }
int deckSize(GameType game) { return game == GameType::yorn ? 48 : 52; }

// The action member of one message, read strictly; a range failure is
// reported through `outOfRange`.
PlayerAction readAction(const std::string& type, const Json& message, GameType game, std::string& outOfRange) {
  // The range is inclusive. A value outside it records the problem and yields 0, so the action can
  // still be built: cutIndex 53 in a 52-card deck reports "outside the deck", while 52 is
  // accepted.
  const auto number = [&](std::string_view key, std::int64_t high, const char* problem) {
    const std::int64_t value = json_read::toInt64(json_read::required(message, key), key);
    if (value < 0 || value > high) {
      outOfRange = problem;
    }
    return static_cast<int>(value < 0 || value > high ? 0 : value);
  };
  const auto suit = [&] { return suitFromJson(json_read::requiredText(message, "suit")); };
  const auto wrap = [&](auto kavro, auto yornAction) -> PlayerAction {
    if (game == GameType::yorn) return YornAction{yornAction};
    return KavroAction{kavro};
  };
  if (type == "play_card") {
    const Card card = Card::fromJson(json_read::requiredObject(message, "card"));
    if (card.rank < lowestRank(game) || card.rank > 14) {
      outOfRange = "There is no such card.";
    }
    return wrap(PlayCardAction{card}, PlayCardAction{card});
  }
  if (type == "cut_deck") {
    const CutDeckAction cut{number("cutIndex", deckSize(game), "That cut is outside the deck.")};
    return wrap(cut, cut);
  }
  // The moves of one game only: the other game's table refuses them.
  if (type == "declare_trump") return KavroAction{DeclareTrumpAction{suit()}};
  if (type == "defer_trump") return KavroAction{DeferTrumpAction{number("position", 255, "No such card position.")}};
  if (type == "place_bid") return YornAction{PlaceBidAction{number("amount", 255, "No such bid.")}};
  if (type == "pass_bid") return YornAction{PassBidAction{}};
  // Given the isActionType check, only "declare_kavro" reaches this line.
  return YornAction{DeclareKavroAction{suit()}};
}

}  // namespace

bool isActionType(const std::string& type) {
  for (const char* known : kActionTypes) {
    if (type == known) return true;
  }
  return false;
}

std::variant<ActionRequest, ActionRefusal> readActionRequest(const Json& message, GameType game) {
  ActionRefusal refusal;
  try {
    json_read::object(message, "a game action");
    const std::string type = json_read::requiredText(message, "type");
    // Unknown types are refused before requestId is read, so this refusal carries no request id.
    if (!isActionType(type)) {
      refusal.message = "Unknown action";
      return refusal;
    }
    refusal.requestId = json_read::requiredText(message, "requestId");
    // An oversized id is dropped so the refusal does not echo it back.
    if (refusal.requestId.size() > kMaxClientText) {
      refusal.requestId.clear();
      refusal.message = "Malformed requestId";
      return refusal;
    }
    const std::int64_t baseVersion = json_read::toInt64(json_read::required(message, "baseVersion"), "baseVersion");
    std::string outOfRange;
    PlayerAction action = readAction(type, message, game, outOfRange);
    if (!outOfRange.empty()) {
      // A range problem is refused with malformed set to false, unlike the other refusals, which
      // keep ActionRefusal's default.
      refusal.malformed = false;
      refusal.message = outOfRange;
      return refusal;
    }
    return ActionRequest{refusal.requestId, baseVersion, std::move(action)};
  } catch (const std::exception& e) {
    // A refusal thrown after requestId was read still carries that id.
    refusal.message = std::string("Malformed action: ") + e.what();
    return refusal;
  }
}

// Gives none for a non-object message, a missing key, a non-string value or text longer than
// kMaxClientText.
std::optional<std::string> clientText(const Json& message, std::string_view key) {
  const Json* found = message.is_object() ? json_read::optional(message, key) : nullptr;
  if (found == nullptr || !found->is_string()) return std::nullopt;
  std::string text = found->get<std::string>();
  if (text.size() > kMaxClientText) return std::nullopt;
  return text;
}

// Gives none when the key is missing, when toInt64 throws on the value, or when the value lies
// outside low to high, both ends included.
std::optional<std::int64_t> clientInt(const Json& message, std::string_view key, std::int64_t low,
                                      std::int64_t high) {
  const Json* found = message.is_object() ? json_read::optional(message, key) : nullptr;
  if (found == nullptr) return std::nullopt;
  try {
    const std::int64_t value = json_read::toInt64(*found, key);
    if (value < low || value > high) return std::nullopt;
    return value;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace zolv::testing_server
