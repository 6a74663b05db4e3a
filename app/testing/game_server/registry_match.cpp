/*
 * Wraps one engine match handle for the loopback tables. The constructor builds the player list
 * from the bot flags, asks the engine library to create a Kavro or Yorn match, and keeps the
 * returned handle. Moves, default moves and bot steps each call the engine with that handle, and
 * `read` parses the reply. `learn` then refreshes the cached status, winner and acting seat from
 * the reply's match object. `destroy` releases the handle and keeps a process-wide count of live
 * matches balanced.
 */
#include "game_server/registry_match.h"

#include "engine/engine_bridge.h"
#include "engine/reply.h"
#include "engine/yorn/types.h"
#include "session/kavro_seat_rules.h"
#include "session/yorn_seat_rules.h"

#include <atomic>

namespace zolv::testing_server {

namespace {

// Computer players of the loopback tables play at the strongest level; a
// person whose time runs out gets the same choice.
constexpr int kBotLevel = 3;

// Counts matches whose handle was obtained and not yet destroyed. The constructor raises it only
// after the handle is read, and `destroy` lowers it, so `liveCount` shows handles that are still
// held.
std::atomic<int> liveMatches{0};

constexpr const char* kOtherGame = "That move does not belong to this game.";

}  // namespace

RegistryMatch::RegistryMatch(GameType game, const std::vector<bool>& bots) : game_(game), bots_(bots) {
  // Yorn tables have six seats and Kavro tables four, and the bot flags must match that count. The
  // check throws before any engine call, so a wrong size leaves nothing to release.
  const int seats = game == GameType::yorn ? 6 : 4;
  if (seatCount() != seats) {
    throw ArgumentError("a table of this game has " + std::to_string(seats) + " seats");
  }
  Json players = Json::array();
  for (int seat = 0; seat < seats; ++seat) {
    // Each player gets its seat index, an empty name, that seat's bot flag and no avatar. The
    // earlier size check keeps `at` in range.
    players.push_back(PlayerInfo{seat, std::string(), bots_.at(static_cast<std::size_t>(seat)), std::nullopt}.toJson());
  }
  EngineLibrary& engine = EngineLibrary::shared();
  const std::string text = game == GameType::yorn ? engine.engineYornCreateMatchInstanceJson(players.dump())
                                                  : engine.engineKavroCreateMatchJson(players.dump());
  const Json reply = reply::parseObject(text, "a registry match");
  // If the reply has no handle, the exception leaves before the counter is raised and nothing is
  // destroyed. Any later failure calls `destroy` first, which both releases the engine match and
  // undoes the increment.
  handle_ = json_read::required(reply, "handle").get<std::uint64_t>();
  ++liveMatches;
  try {
    creationEvents_ = reply::eventList(reply);
    learn(json_read::requiredObject(reply, "match"));
  } catch (...) {
    destroy();
    throw;
  }
}

RegistryMatch::~RegistryMatch() { destroy(); }

// Runs from the destructor and from a failed constructor. Engine errors are swallowed so a
// destructor never throws, and the counter drops whether or not the engine call succeeded.
void RegistryMatch::destroy() {
  try {
    EngineLibrary& engine = EngineLibrary::shared();
    if (game_ == GameType::yorn) {
      engine.engineYornDestroyMatch(handle_);
    } else {
      engine.engineKavroDestroyMatch(handle_);
    }
  } catch (const std::exception&) {
    // The library opened when the match was made; it cannot go away.
  }
  --liveMatches;
}

int RegistryMatch::liveCount() { return liveMatches.load(); }

// One level per seat, all set to kBotLevel, so a four-seat Kavro match sends [3,3,3,3].
std::string RegistryMatch::levelsJson() const {
  Json levels = Json::array();
  for (std::size_t i = 0; i < bots_.size(); ++i) {
    levels.push_back(kBotLevel);
  }
  return levels.dump();
}

void RegistryMatch::learn(const Json& match) {
  if (game_ == GameType::yorn) {
    const yorn::MatchState state = yorn::MatchState::fromJson(match);
    status_ = state.status;
    winner_ = state.winner;
    // A finished match has no acting seat. Otherwise the game's seat rules derive the seat from
    // the current round.
    actingSeat_ = state.status == MatchStatus::complete ? std::nullopt : YornSeatRules::actingSeat(state.round);
  } else {
    const MatchState state = MatchState::fromJson(match);
    status_ = state.status;
    winner_ = state.winner;
    actingSeat_ = state.status == MatchStatus::complete ? std::nullopt : KavroSeatRules::actingSeat(state.round);
  }
}

// Two reply shapes are handled. Step replies (from `botStep`) throw StateError on an error field
// and report whether a step happened. Other replies that are not ok come back with ok=false and
// the rejection text, without touching the cached state. Only successful replies collect events
// and call `learn`.
RegistryOutcome RegistryMatch::read(const std::string& replyText, bool stepReply) {
  const Json reply = reply::parseObject(replyText, "a registry reply");
  RegistryOutcome outcome;
  if (stepReply) {
    if (json_read::optional(reply, "error") != nullptr) {
      throw StateError("registry step: " + reply::rejection(reply));
    }
    outcome.stepped = json_read::requiredBool(reply, "stepped");
  } else if (!reply::isOk(reply)) {
    outcome.ok = false;
    outcome.error = reply::rejection(reply);
    return outcome;
  }
  outcome.events = reply::eventList(reply);
  learn(json_read::requiredObject(reply, "match"));
  return outcome;
}

Json RegistryMatch::view(int seat) const {
  EngineLibrary& engine = EngineLibrary::shared();
  const std::string text = game_ == GameType::yorn ? engine.engineYornGetPlayerViewInstanceJson(handle_, seat)
                                                   : engine.engineKavroGetPlayerViewJson(handle_, seat);
  Json view = reply::parseObject(text, "a player view");
  // A view carrying an error field is turned into a StateError rather than returned to the caller.
  if (json_read::optional(view, "error") != nullptr) {
    throw StateError("player view: " + reply::rejection(view));
  }
  return view;
}

RegistryOutcome RegistryMatch::act(int seat, const PlayerAction& action) {
  EngineLibrary& engine = EngineLibrary::shared();
  const std::uint64_t h = handle_;
  // An action whose variant belongs to the other game is refused here without any engine call, and
  // the cached state stays as it was.
  const auto refused = [] { return RegistryOutcome{false, kOtherGame, {}, false}; };
  if (game_ == GameType::kavro) {
    const auto* move = std::get_if<KavroAction>(&action);
    if (move == nullptr) return refused();
    return read(std::visit(Overloaded{
                               [&](const PlayCardAction& a) {
                                 return engine.engineKavroPlayCardJson(h, seat, a.card.toJson().dump());
                               },
                               [&](const CutDeckAction& a) { return engine.engineKavroCutDeckJson(h, seat, a.cutIndex); },
                               [&](const DeclareTrumpAction& a) {
                                 return engine.engineKavroDeclareTrumpJson(h, seat, Json(suitToJson(a.suit)).dump());
                               },
                               [&](const DeferTrumpAction& a) {
                                 return engine.engineKavroDeferTrumpJson(h, seat, a.position);
                               },
                           },
                           *move),
                false);
  }
  const auto* move = std::get_if<YornAction>(&action);
  if (move == nullptr) return refused();
  return read(std::visit(Overloaded{
                             [&](const PlayCardAction& a) {
                               return engine.engineYornPlayCardInstanceJson(h, seat, a.card.toJson().dump());
                             },
                             [&](const CutDeckAction& a) {
                               return engine.engineYornCutDeckInstanceJson(h, seat, a.cutIndex);
                             },
                             [&](const PlaceBidAction& a) {
                               return engine.engineYornPlaceBidInstanceJson(h, seat, a.amount);
                             },
                             [&](const PassBidAction&) { return engine.engineYornPassBidInstanceJson(h, seat); },
                             [&](const DeclareKavroAction& a) {
                               return engine.engineYornDeclareKavroInstanceJson(h, seat, Json(suitToJson(a.suit)).dump());
                             },
                         },
                         *move),
              false);
}

// The engine chooses the seat's move itself, using the per-seat levels. The reply is read like a
// person's move, so a refusal comes back as ok=false instead of throwing.
RegistryOutcome RegistryMatch::takeDefault(int seat) {
  EngineLibrary& engine = EngineLibrary::shared();
  return read(game_ == GameType::yorn ? engine.engineYornTakeDefaultActionJson(handle_, seat, levelsJson())
                                      : engine.engineKavroTakeDefaultActionJson(handle_, seat, levelsJson()),
              false);
}

// Read as a step reply: an engine error throws, and `stepped` tells the caller whether a computer
// seat actually moved.
RegistryOutcome RegistryMatch::botStep() {
  EngineLibrary& engine = EngineLibrary::shared();
  return read(game_ == GameType::yorn ? engine.engineYornResolveNextBotStepJson(handle_, levelsJson())
                                      : engine.engineKavroResolveNextBotStepJson(handle_, levelsJson()),
              true);
}

}  // namespace zolv::testing_server
