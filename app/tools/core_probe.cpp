// core_probe: drives the client's readers, writers and rule calls from a
// shell. Prints compact JSON on success; on error prints the error to stderr
// and exits with status 1 (2 for a usage error).
//
//   core_probe [--engine FILE] COMMAND ARGS...
//
// A JSON argument is given inline (starting with '{', '[' or '"') or as the
// path of a file holding it.

#include "ai/level1.h"
#include "ai/levels.h"
#include "engine/engine_bridge.h"
#include "engine/format.h"
#include "engine/match.h"
#include "engine/round.h"
#include "engine/seats.h"
#include "engine/types.h"
#include "engine/validation.h"
#include "engine/view.h"
#include "engine/yorn/match.h"
#include "engine/yorn/round.h"
#include "engine/yorn/seats.h"
#include "engine/yorn/types.h"
#include "engine/yorn/validation.h"
#include "engine/yorn/view.h"
#include "multiplayer/protocol/payload.h"
#include "platform/stored_files.h"
#include "store_probe_commands.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using zolv::Json;

// Command-line mistakes are thrown as UsageError so main can tell them apart from other failures.
// Because it derives from std::runtime_error, main must catch it before std::exception. Only this
// branch prints the usage text and exits with 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Lists only the commands handled directly in run. The store commands' lines come from
// kStoreUsage, which main prints right after this text.
const char* kUsage =
    "usage: core_probe [--engine FILE] COMMAND ARGS...\n"
    "  card JSON                 read and write a card\n"
    "  round4 JSON | match4 JSON | player-view4 JSON | match-view4 JSON\n"
    "  round6 JSON | match6 JSON | player-view6 JSON | match-view6 JSON\n"
    "  payload JSON              read a match-stream payload\n"
    "  check4 JSON [SEAT] | check6 JSON [SEAT]   validate an outside match\n"
    "  label RANK SUIT           card label, e.g. label Q D\n"
    "  order HAND                hand in display order\n"
    "  deal4 DEALER | deal6 DEALER\n"
    "  bots N                    N computer player names\n"
    "  create4 | create6         a new match (local player at seat 0)\n"
    "  cut4 ROUND SEAT INDEX | trump4 ROUND SEAT SUIT | defer4 ROUND SEAT POS\n"
    "  reveal4 ROUND | play4 ROUND SEAT CARD | legal4 HAND [SUIT] | leader4 TRICK [SUIT]\n"
    "  view4 MATCH SEAT | bot4 MATCH LEVEL | trump-decision HAND | apply4 MATCH\n";

// The first character decides the source. '{', '[' or '"' means the argument itself is parsed as
// JSON. Anything else, including an empty string or a bare number such as 5, is opened as a file
// path. An unreadable file throws runtime_error, which ends with status 1.
Json jsonArg(const std::string& arg) {
  if (!arg.empty() && (arg[0] == '{' || arg[0] == '[' || arg[0] == '"')) {
    return Json::parse(arg);
  }
  QFile file(QString::fromStdString(arg));
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("cannot read " + arg);
  }
  return Json::parse(file.readAll().toStdString());
}

// std::stoi stops at the first character that is not part of the number. Comparing the count it
// used with the length rejects trailing text: "3x" uses 1 of 2 characters and is a usage error.
// Text with no digits, or a value out of int range, makes stoi itself throw, which ends with
// status 1, not 2.
int intArg(const std::string& arg) {
  std::size_t used = 0;
  const int value = std::stoi(arg, &used);
  if (used != arg.size()) {
    throw UsageError("not an integer: " + arg);
  }
  return value;
}

// Face letters map to 11..14, so "Q" gives 12 as in "label Q D". Anything else goes through
// intArg, so "10" gives 10, while a lowercase "q" is not in the map and is rejected there.
int rankArg(const std::string& arg) {
  static const std::map<std::string, int> names{{"J", 11}, {"Q", 12}, {"K", 13}, {"A", 14}};
  const auto found = names.find(arg);
  return found != names.end() ? found->second : intArg(arg);
}

// A missing argument or the literal text null both mean no suit; legal4 and leader4 use this for
// their optional SUIT. Any other text goes to suitFromJson, which decides what counts as a suit.
std::optional<zolv::Suit> optionalSuitArg(const std::vector<std::string>& args, std::size_t index) {
  if (index >= args.size() || args[index] == "null") {
    return std::nullopt;
  }
  return zolv::suitFromJson(args[index]);
}

// round and error are each dereferenced only on the branch that matches isOk. A refused move
// therefore comes back as JSON with ok false and the error text, not as a nonzero exit status.
Json actionJson(const zolv::RoundActionResult& result) {
  Json out = Json::object();
  out["ok"] = result.isOk();
  if (result.isOk()) {
    out["round"] = result.round->toJson();
    out["events"] = Json(result.events);
  } else {
    out["error"] = *result.error;
  }
  return out;
}

// Seat 0 is always the local player "You" and is not a bot. Seats 1..seats-1 take names from
// getRandomBots(seats - 1) by index through at(), so a shorter name list throws instead of reading
// past the end. For 4 seats that is You plus three bot names.
std::vector<zolv::PlayerInfo> roster(int seats) {
  std::vector<zolv::PlayerInfo> players{{0, "You", false, std::nullopt}};
  const auto names = zolv::getRandomBots(seats - 1);
  for (int seat = 1; seat < seats; ++seat) {
    players.push_back(zolv::PlayerInfo{seat, names.at(static_cast<std::size_t>(seat - 1)), true, std::nullopt});
  }
  return players;
}

Json rosterNames(const std::vector<zolv::PlayerInfo>& players) {
  Json out = Json::array();
  for (const auto& p : players) {
    out.push_back(p.name);
  }
  return out;
}

// Reads a value strictly and writes it back.
template <typename T>
Json roundTrip(const Json& json) {
  return T::fromJson(json).toJson();
}

// run checks this table before any other branch, so a command named here would shadow a later
// branch of the same name. The 4 entries use the four-seat types and the 6 entries the yorn
// namespace's types.
const std::map<std::string, Json (*)(const Json&)> kRoundTrips{
    {"card", roundTrip<zolv::Card>},
    {"round4", roundTrip<zolv::RoundState>},
    {"match4", roundTrip<zolv::MatchState>},
    {"player-view4", roundTrip<zolv::PlayerView>},
    {"match-view4", roundTrip<zolv::MatchView>},
    {"round6", roundTrip<zolv::yorn::RoundState>},
    {"match6", roundTrip<zolv::yorn::MatchState>},
    {"player-view6", roundTrip<zolv::yorn::PlayerView>},
    {"match-view6", roundTrip<zolv::yorn::MatchView>},
};

// Each branch checks its argument count with need, reads its inputs, calls one client or engine
// function and returns the result as Json for main to print. A command that no branch matches is
// offered to the store commands. Only if they return nothing is it reported as unknown.
Json run(const std::vector<std::string>& args) {
  if (args.empty()) {
    throw UsageError("no command");
  }
  const std::string& command = args[0];
  // count is the number of arguments after the command, so need(3) requires args.size() >= 4.
  // Extra arguments are ignored without a warning.
  auto need = [&](std::size_t count) {
    if (args.size() < count + 1) {
      throw UsageError(command + " needs " + std::to_string(count) + " argument(s)");
    }
  };

  if (const auto found = kRoundTrips.find(command); found != kRoundTrips.end()) {
    need(1);
    return found->second(jsonArg(args[1]));
  }
  if (command == "payload") {
    need(1);
    const auto payload = zolv::MatchViewPayload::fromJson(jsonArg(args[1]));
    // Absent winner and turn become JSON null rather than missing keys. Every turn phase other
    // than awaitingReady is written as "awaiting_move".
    Json out = Json::object();
    out["view"] = payload.view;
    out["status"] = zolv::matchStatusToJson(payload.status);
    out["winner"] = payload.winner ? Json(*payload.winner) : Json(nullptr);
    out["log"] = zolv::listToJson(payload.log);
    out["stateVersion"] = payload.stateVersion;
    out["turn"] = payload.turn ? Json{{"turnId", payload.turn->turnId},
                                      {"seat", payload.turn->seat},
                                      {"phase", payload.turn->phase == zolv::TurnPhase::awaitingReady
                                                    ? "awaiting_ready"
                                                    : "awaiting_move"},
                                      {"expiresAt", payload.turn->expiresAt},
                                      {"durationMs", payload.turn->durationMs}}
                               : Json(nullptr);
    return out;
  }
  if (command == "check4" || command == "check6") {
    need(1);
    // The optional third argument is the seat handed to the check; without it the check runs with
    // no seat.
    const std::optional<int> seat = args.size() > 2 ? std::optional<int>(intArg(args[2])) : std::nullopt;
    return command == "check4" ? zolv::readCheckedMatch(jsonArg(args[1]), seat).toJson()
                               : zolv::yorn::readCheckedMatch(jsonArg(args[1]), seat).toJson();
  }
  if (command == "label") {
    need(2);
    // The arguments come as RANK SUIT but the Card is built suit first. In "label Q D", args[2]
    // ("D") is therefore the suit and args[1] ("Q") the rank.
    return zolv::cardLabel(zolv::Card{zolv::suitFromJson(args[2]), rankArg(args[1])});
  }
  if (command == "order") {
    need(1);
    zolv::HandSuitOrder order;
    return zolv::listToJson(order.sort(zolv::cardsFromJson(jsonArg(args[1]), "hand")));
  }
  if (command == "deal4") {
    need(1);
    return zolv::listToJson(zolv::dealOrderFrom(intArg(args[1])));
  }
  if (command == "deal6") {
    need(1);
    return zolv::listToJson(zolv::yorn::dealOrderFor(intArg(args[1])));
  }
  if (command == "bots") {
    need(1);
    return Json(zolv::getRandomBots(intArg(args[1])));
  }
  if (command == "create4") {
    const auto players = roster(4);
    const auto created = zolv::createMatch(players);
    return Json{{"names", rosterNames(created.match.players)},
                {"match", created.match.toJson()},
                {"events", Json(created.events)}};
  }
  // The yorn createMatch returns only the match, so unlike create4 this output has no events key.
  if (command == "create6") {
    const auto players = roster(6);
    const auto match = zolv::yorn::createMatch(players);
    return Json{{"names", rosterNames(match.players)}, {"match", match.toJson()}};
  }
  if (command == "cut4") {
    need(3);
    // Each round action reads the round strictly from JSON, applies one move for the given seat
    // and reports the outcome through actionJson.
    return actionJson(zolv::cutDeck(zolv::RoundState::fromJson(jsonArg(args[1])), intArg(args[2]), intArg(args[3])));
  }
  if (command == "trump4") {
    need(3);
    return actionJson(
        zolv::declareTrump(zolv::RoundState::fromJson(jsonArg(args[1])), intArg(args[2]), zolv::suitFromJson(args[3])));
  }
  if (command == "defer4") {
    need(3);
    return actionJson(zolv::deferTrump(zolv::RoundState::fromJson(jsonArg(args[1])), intArg(args[2]), intArg(args[3])));
  }
  if (command == "reveal4") {
    need(1);
    return actionJson(zolv::revealDeferredTrump(zolv::RoundState::fromJson(jsonArg(args[1]))));
  }
  if (command == "play4") {
    need(3);
    return actionJson(zolv::playCard(zolv::RoundState::fromJson(jsonArg(args[1])), intArg(args[2]),
                                     zolv::Card::fromJson(jsonArg(args[3]))));
  }
  if (command == "legal4") {
    need(1);
    return zolv::listToJson(zolv::legalMoves(zolv::cardsFromJson(jsonArg(args[1]), "hand"), optionalSuitArg(args, 2)));
  }
  if (command == "leader4") {
    need(1);
    const auto leader =
        zolv::currentTrickLeader(zolv::CurrentTrick::fromJson(jsonArg(args[1])), optionalSuitArg(args, 2));
    // Prints null when currentTrickLeader returns no leader.
    return leader ? leader->toJson() : Json(nullptr);
  }
  if (command == "view4") {
    need(2);
    // Outside input: checked before it reaches the engine.
    const int seat = intArg(args[2]);
    // The same seat is passed to the check and to getPlayerView, so the view is built for the seat
    // that was validated.
    return zolv::getPlayerView(zolv::readCheckedMatch(jsonArg(args[1]), seat), seat).toJson();
  }
  if (command == "bot4") {
    need(2);
    // The match is checked without a seat and viewed from round.turnSeat, so the bot always
    // chooses for the player whose turn it is. LEVEL selects the chooser, and the card it returns
    // is printed.
    const auto match = zolv::readCheckedMatch(jsonArg(args[1]));
    const auto view = zolv::getMatchView(match, match.round.turnSeat);
    return zolv::cardChooserForLevel(intArg(args[2]))(view).toJson();
  }
  if (command == "trump-decision") {
    need(1);
    const auto decision = zolv::chooseTrumpDecision(zolv::cardsFromJson(jsonArg(args[1]), "hand"));
    // The decision is a variant: a declare carries a suit, and otherwise it is read as a defer
    // with std::get to output its position.
    if (const auto* declare = std::get_if<zolv::TrumpDeclare>(&decision)) {
      return Json{{"kind", "declare"}, {"suit", zolv::suitToJson(declare->suit)}};
    }
    return Json{{"kind", "defer"}, {"position", std::get<zolv::TrumpDefer>(decision).position}};
  }
  if (command == "apply4") {
    need(1);
    const auto next = zolv::applyRoundResult(zolv::readCheckedMatch(jsonArg(args[1])));
    return Json{{"match", next.match.toJson()}, {"events", Json(next.events)}};
  }
  // Store commands report argument problems through this callback, which rethrows them as
  // UsageError so that main prints the usage and exits with 2. An empty result means the command
  // is not a store command.
  if (auto result = zolv::probe::runStoreCommand(args, [](const std::string& why) { throw UsageError(why); })) {
    return *result;
  }
  throw UsageError("unknown command " + command);
}

}  // namespace

int main(int argc, char** argv) {
  zolv::ignoreFileSizeSignal();
  QCoreApplication application(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  // --engine is recognised only as the very first argument and only with a file after it. Both
  // entries are erased so that args[0] becomes the command. Given anywhere else, "--engine"
  // reaches run as an unknown command.
  if (args.size() >= 2 && args[0] == "--engine") {
    zolv::EngineLibrary::useSharedLibraryFile(QString::fromStdString(args[1]));
    args.erase(args.begin(), args.begin() + 2);
  }
  try {
    // dump() without an indent gives the one-line JSON. Since run throws before anything is
    // written, a failure prints nothing on stdout.
    std::cout << run(args).dump() << '\n';
    return 0;
  } catch (const UsageError& e) {
    std::cerr << "error: " << e.what() << '\n' << kUsage << zolv::probe::kStoreUsage;
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << '\n';
    return 1;
  }
}
