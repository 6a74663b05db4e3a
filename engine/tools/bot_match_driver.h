// Bot-only matches of both games driven through the engine's C interface only
// (JSON text in and out), shared by engine_soak and engine_arena.
//
// Every call's result is checked: the cards of the round are all there (52 or
// 48, each once), the phase moved along a transition the rules allow, the
// acting and turn seats are in range and are the ones the rules name, and the
// match ends within a bounded number of calls. A broken check throws
// DriverFault with a description and the last state.
//
// Two ways to drive a match: the pure exports (the driver keeps the state and
// asks the bot exports for every decision, following the engine's own seat
// loop in seat_loop.h, which the registries run too) and the registry (the
// engine keeps the state; the driver repeats *_resolve_next_bot_step_json). The registry
// exports are looked up at run time, so a library without them still serves
// the pure way.
#ifndef ZOLV_TOOLS_BOT_MATCH_DRIVER_H
#define ZOLV_TOOLS_BOT_MATCH_DRIVER_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "../src/seat_loop.h"
#include "engine_library.h"
#include "zolv_engine.h"

namespace zolv_tools {

using Json = nlohmann::json;

// The single error type the driver raises for a broken check; it carries the message that require
// builds.
struct DriverFault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The state is appended only when one is given, since the default Json is null; the whole object
// is dumped, however large.
inline void require(bool ok, const std::string& what, const Json& state = Json()) {
  if (!ok) {
    std::string message = what;
    if (!state.is_null()) message += "\n  state: " + state.dump();
    throw DriverFault(message);
  }
}

// Parses and releases a text result of the engine.
inline Json take(char* text) {
  // A null result fails before any call to free_string.
  require(text != nullptr, "an export returned no text");
  Json parsed;
  try {
    parsed = Json::parse(text);
  } catch (const std::exception& e) {
    // The text is copied before free_string so the message can still quote it; each path that
    // reaches parsing releases the text exactly once.
    std::string copy(text);
    free_string(text);
    throw DriverFault("an export returned text that is not JSON: " + copy);
  }
  free_string(text);
  return parsed;
}

// Copies and releases a text result of the engine.
inline std::string take_text(char* text) {
  require(text != nullptr, "an export returned no text");
  // The copy has to be made before free_string releases the buffer.
  std::string copy(text);
  free_string(text);
  return copy;
}

// The registry exports that the driver uses, when the library has them.
struct Registry {
  using Create = char* (*)(const char*);
  using Step = char* (*)(std::uint64_t, const char*);
  using Destroy = void (*)(std::uint64_t);
  Create create = nullptr;
  Step step = nullptr;
  Destroy destroy = nullptr;
  // The registry way needs all three exports; one null pointer makes the whole set unavailable.
  bool available() const { return create != nullptr && step != nullptr && destroy != nullptr; }

  // Looks up the create, step and destroy exports of one game by name.
  static Registry four() {
    return {export_as<Create>("kavro_create_match_json"), export_as<Step>("kavro_resolve_next_bot_step_json"),
            export_as<Destroy>("kavro_destroy_match")};
  }
  static Registry six() {
    return {export_as<Create>("yorn_create_match_instance_json"), export_as<Step>("yorn_resolve_next_bot_step_json"),
            export_as<Destroy>("yorn_destroy_match")};
  }
};

enum class Game { four, six };
enum class Way { pure, registry };

inline const char* game_name(Game g) { return g == Game::four ? "four-player" : "six-player"; }
inline const char* way_name(Way w) { return w == Way::pure ? "pure" : "registry"; }

// calls counts every pass of a driving loop, including scoring passes and, on the registry way,
// the final step that reports no move.
struct MatchOutcome {
  unsigned winner = 0;  // team 0 or 1
  unsigned rounds = 0;  // rounds (four-player) or hands (six-player) played
  unsigned long calls = 0;
};

// Limits far above anything a real match needs: a match that passes them does
// not end.
constexpr unsigned kMaxRounds = 400;
// Each loop pass counts one call, and reaching this limit is treated as a match that never ends.
constexpr unsigned long kMaxCalls = 200000;

// Gathers every card the round holds: the hands, the undealt deck, the trick in progress and each
// finished trick, which must have exactly trick_size plays. The list is sorted so that it compares
// directly with full_pack, and a missing or duplicated card shows up as a mismatch.
inline std::vector<std::pair<std::string, int>> cards_of(const Json& round, std::size_t trick_size) {
  std::vector<std::pair<std::string, int>> cards;
  auto add = [&](const Json& card) { cards.emplace_back(card.at("suit").get<std::string>(), card.at("rank").get<int>()); };
  for (const auto& hand : round.at("hands")) {
    for (const auto& card : hand) add(card);
  }
  for (const auto& card : round.at("remainingDeck")) add(card);
  for (const auto& play : round.at("currentTrick").at("plays")) add(play.at("card"));
  for (const auto& trick : round.at("trickHistory")) {
    require(trick.at("plays").size() == trick_size, "a finished trick does not hold one card per seat", round);
    for (const auto& play : trick.at("plays")) add(play.at("card"));
  }
  std::sort(cards.begin(), cards.end());
  return cards;
}

// Ranks run from lowest_rank to 14 in each of the four suits: 2 gives 13 × 4 = 52 cards, and 3
// gives 12 × 4 = 48.
inline std::vector<std::pair<std::string, int>> full_pack(int lowest_rank) {
  std::vector<std::pair<std::string, int>> cards;
  for (const char* suit : {"S", "H", "D", "C"}) {
    for (int rank = lowest_rank; rank <= 14; ++rank) cards.emplace_back(suit, rank);
  }
  std::sort(cards.begin(), cards.end());
  return cards;
}

// Event type names in the order the engine gave them, used for exact sequence checks.
inline std::vector<std::string> types_of(const Json& events) {
  std::vector<std::string> types;
  for (const auto& e : events) types.push_back(e.at("type").get<std::string>());
  return types;
}

inline bool has_event(const Json& events, const char* type) {
  for (const auto& e : events) {
    if (e.at("type") == type) return true;
  }
  return false;
}

// A seat must be a non-negative integer below seats; null, negative and fractional values all fail
// the check.
inline unsigned seat_of(const Json& round, const char* key, unsigned seats) {
  const Json& value = round.at(key);
  require(value.is_number_unsigned() && value.get<unsigned>() < seats, std::string("seat \"") + key + "\" out of range",
          round);
  return value.get<unsigned>();
}

// ---------------------------------------------------------------------------
// What the drivers of both games share: the seat levels, the match state as
// the driver last saw it, and the registry way, which only differs by the
// game's checks. `Game` (the game's driver) names its deal ("round" or
// "hand") and the event that ends one, and provides check_new_deal(),
// step_deal(next round, events) and score_deal(envelope).

template <class Game, std::size_t Seats>
class MatchDriver {
 public:
  // levels_ holds one bot level per seat, used both by the card choosers and by every registry
  // step.
  explicit MatchDriver(std::array<std::uint8_t, Seats> levels) : levels_(levels) {}

  // The pure way: the game's create and score exports around its moves
  // (`pure_move`, the seat loop through the exports).
  MatchOutcome play_pure() {
    // kCreate, kScore and every hook called through game() come from the derived game driver.
    Json created = take(Game::kCreate(players().c_str()));
    match_ = created.at("match");
    game().check_new_deal();
    MatchOutcome out;
    // Each pass either scores a finished deal or makes one rule move; only scoring replaces the
    // whole match, so only scoring can end this loop.
    while (match_.at("status") == "in_progress") {
      require(++out.calls < kMaxCalls, "the match does not end", match_);
      if (game().deal_over()) {
        // The score export takes the whole match text and returns the envelope that score_deal
        // checks.
        game().score_deal(take(Game::kScore(match_.dump().c_str())));
        ++out.rounds;
        require(out.rounds < kMaxRounds, "the match does not end", match_);
        continue;
      }
      const Json result = game().pure_move();
      // Every bot move must be accepted, and only its round and events go on to the game's step
      // checks.
      require(result.value("ok", false), "a bot's action was refused: " + result.dump(), match_);
      game().step_deal(result.at("round"), result.at("events"));
    }
    out.winner = match_.at("winner").get<unsigned>();
    return out;
  }

  MatchOutcome play_registry(const Registry& registry) {
    Json created = take(registry.create(players().c_str()));
    // The handle identifies the engine-side match for every later step and for destroy.
    const std::uint64_t handle = created.at("handle").get<std::uint64_t>();
    match_ = created.at("match");
    game().check_new_deal();
    // The levels text is built once and sent with every step.
    const std::string levels = levels_text();
    MatchOutcome out;
    try {
      for (;;) {
        require(++out.calls < kMaxCalls, "the match does not end", match_);
        Json step = take(registry.step(handle, levels.c_str()));
        require(!step.contains("error"), "the registry lost the match: " + step.dump(), match_);
        const Json& events = step.at("events");
        // A step that did nothing is valid only once the match is complete, and it must then
        // report no events and an unchanged match.
        if (!step.at("stepped").get<bool>()) {
          require(match_.at("status") == "complete", "a bot-only match stopped before its end", match_);
          require(events.empty() && step.at("match") == match_, "a complete match changed", match_);
          break;
        }
        // A step was taken, which must never happen to a complete match.
        require(match_.at("status") == "in_progress", "a complete match took a step", match_);
        // When a deal ends, the step's match already includes the scoring, so it is wrapped in the
        // score export's envelope shape and checked by score_deal.
        if (has_event(events, Game::kDealWon)) {
          game().score_deal(Json{{"ok", true}, {"match", step.at("match")}, {"events", events}});
          ++out.rounds;
          require(out.rounds < kMaxRounds, "the match does not end", match_);
        } else {
          // Within a deal only the round may change; everything around it must equal the last
          // state the driver saw.
          Json next = step.at("match");
          Json round = next.at("round");
          next.erase("round");
          Json before = match_;
          before.erase("round");
          require(next == before, std::string("a step within a ") + Game::kDeal + " changed the match around it",
                  match_);
          game().step_deal(round, events);
        }
      }
    } catch (...) {
      // The handle is destroyed before any exception is rethrown, as well as after a normal end,
      // so a failed match does not leave its instance in the registry.
      registry.destroy(handle);
      throw;
    }
    registry.destroy(handle);
    out.winner = match_.at("winner").get<unsigned>();
    return out;
  }

 protected:
  using ViewExport = char* (*)(const char*, std::uint8_t);
  using ChooseExport = char* (*)(const char*);

  // The card the bot of `seat` plays at its level: the seat's match view
  // through `view_of`, then the level's chooser (level 1, 2, else 3).
  Json bot_card(ViewExport view_of, const std::array<ChooseExport, 3>& choosers, unsigned seat) const {
    // The seat's view of the whole match is taken as text and passed straight to the chooser for
    // the seat's level.
    const std::string view = take_text(view_of(match_.dump().c_str(), static_cast<std::uint8_t>(seat)));
    return take(zolv::seat_loop::for_level(levels_.at(seat), choosers)(view.c_str()));
  }

 public:
  // What the game's seat-loop table reads of the current round.
  const Json& deal() const { return match_.at("round"); }
  std::string phase_name() const { return deal().at("phase").template get<std::string>(); }
  // The current round as the text the round exports take.
  std::string round_text() const { return deal().dump(); }
  // The number of cards still undealt in the current round.
  std::uint32_t deck_size() const { return static_cast<std::uint32_t>(deal().at("remainingDeck").size()); }

 protected:
  static std::string players() {
    Json players = Json::array();
    // Every seat is a bot.
    for (std::size_t s = 0; s < Seats; ++s) players.push_back({{"seat", s}, {"isBot", true}});
    return players.dump();
  }

  std::string levels_text() const {
    Json levels = Json::array();
    for (auto l : levels_) levels.push_back(l);
    return levels.dump();
  }

  std::array<std::uint8_t, Seats> levels_;
  Json match_;

 private:
  // Casts to the derived game driver, which must pass itself as the template argument.
  Game& game() { return static_cast<Game&>(*this); }
};

// The seat's number for the exports.
inline std::uint8_t seat_arg(unsigned seat) { return static_cast<std::uint8_t>(seat); }

// ---------------------------------------------------------------------------
// Four-player game.

inline bool four_allowed(const std::string& from, const std::string& to) {
  // The four-player phase graph: the cut leads to trump choice, a deferred trump waits for its
  // reveal, and play repeats until complete, which has no way out.
  if (from == "awaiting_cut") return to == "awaiting_trump";
  if (from == "awaiting_trump") return to == "playing" || to == "awaiting_deferred_reveal";
  if (from == "awaiting_deferred_reveal") return to == "playing";
  if (from == "playing") return to == "playing" || to == "complete";
  return false;
}

class FourDriver : public MatchDriver<FourDriver, 4> {
 public:
  using MatchDriver::MatchDriver;

  // The table of the seat loop (seat_loop.h), through the exports.
  zolv::seat_loop::FourPhase phase() const {
    using zolv::seat_loop::FourPhase;
    // Any phase name other than the four listed must be complete, or the driver faults.
    const std::string name = phase_name();
    if (name == "awaiting_cut") return FourPhase::awaiting_cut;
    if (name == "awaiting_trump") return FourPhase::awaiting_trump;
    if (name == "awaiting_deferred_reveal") return FourPhase::awaiting_deferred_reveal;
    if (name == "playing") return FourPhase::playing;
    require(name == "complete", "unknown phase " + name, match_);
    return FourPhase::complete;
  }
  // Both seats are range-checked against four seats on every read.
  unsigned hakem_seat() const { return seat_of(deal(), "hakemSeat", 4); }
  unsigned turn_seat() const { return seat_of(deal(), "turnSeat", 4); }
  static std::uint32_t choose_cut(std::uint32_t n) { return choose_cut_point_ffi(n); }
  Json cut_deck(unsigned seat, std::uint32_t cut) const {
    return take(cut_deck_json(round_text().c_str(), seat_arg(seat), cut));
  }
  Json trump_by_decision(unsigned seat) const {
    // The decision sees only the seat's own hand; declare sends its suit as JSON text (a quoted
    // string), and any other kind defers at the given position.
    const Json decision = take(choose_trump_decision_json(deal().at("hands").at(seat).dump().c_str()));
    if (decision.at("kind") == "declare") {
      return take(declare_trump_json(round_text().c_str(), seat_arg(seat), decision.at("suit").dump().c_str()));
    }
    return take(
        defer_trump_json(round_text().c_str(), seat_arg(seat), decision.at("position").get<std::uint8_t>()));
  }
  Json bot_card(unsigned seat) const {
    return MatchDriver::bot_card(&get_match_view_json,
                                 {&choose_card_level1_json, &choose_card_level2_json, &choose_card_level3_json}, seat);
  }
  Json play_card(unsigned seat, const Json& card) const {
    return take(play_card_json(round_text().c_str(), seat_arg(seat), card.dump().c_str()));
  }

 private:
  // The base template reaches the private constants and hooks below through this friendship.
  friend MatchDriver;
  static constexpr const char* kDeal = "round";
  static constexpr const char* kDealWon = "round_won";
  static constexpr auto kCreate = &create_match_json;
  static constexpr auto kScore = &apply_round_result_json;

  // A complete round is sent to scoring by the driving loop.
  bool deal_over() const { return phase() == zolv::seat_loop::FourPhase::complete; }
  // A deferred trump is revealed by the engine alone; otherwise the seat the
  // round waits for acts.
  Json pure_move() const {
    if (phase() == zolv::seat_loop::FourPhase::awaiting_deferred_reveal) {
      return take(reveal_deferred_trump_json(round_text().c_str()));
    }
    // In any other phase the shared seat-loop table names the seat and makes the bot's move
    // through the public accessors above.
    const auto turn = zolv::seat_loop::four_player_turn(*this);
    require(turn.has_value(), "no seat to act in phase " + phase_name(), match_);
    return zolv::seat_loop::four_player_bot_move(*this, *turn);
  }

  void check_cards(const Json& round) const {
    // The pack is built once and compared against every round.
    static const auto pack = full_pack(2);
    require(cards_of(round, 4) == pack, "cards are not conserved (52 expected)", round);
  }

  // A new round: awaiting the cut by the seat before the dealer, full deck.
  void check_new_deal() const {
    const Json& round = match_.at("round");
    require(round.at("phase") == "awaiting_cut", "a new round does not await the cut", match_);
    const unsigned dealer = seat_of(match_, "dealerSeat", 4);
    // The hakem is (dealer + 3) & 3: dealer 0 gives seat 3, and dealer 2 gives seat 1.
    require(seat_of(round, "hakemSeat", 4) == ((dealer + 3) & 3u), "the hakem is not the seat before the dealer",
            match_);
    require(seat_of(round, "turnSeat", 4) == round.at("hakemSeat"), "the hakem does not hold the turn", match_);
    // All 52 cards still in the deck means no hand has been dealt yet.
    require(round.at("remainingDeck").size() == 52, "a new round does not hold the whole deck", match_);
    check_cards(round);
  }

  // One rule step within a round: the phase, seats and cards after it.
  void step_deal(const Json& next, const Json& events) {
    const Json& before = match_.at("round");
    const std::string from = before.at("phase");
    const std::string to = next.at("phase");
    // Each step must follow an allowed phase edge and keep all 52 cards.
    require(four_allowed(from, to), "phase " + from + " -> " + to, next);
    check_cards(next);
    require(next.at("hakemSeat") == before.at("hakemSeat"), "the hakem changed within a round", next);
    const unsigned turn = seat_of(next, "turnSeat", 4);
    const auto types = types_of(events);
    if (from == "awaiting_cut") {
      // A cut yields exactly one deck_cut event and deals five cards to each seat.
      require(types == std::vector<std::string>{"deck_cut"}, "a cut gave other events", next);
      for (const auto& hand : next.at("hands")) require(hand.size() == 5, "the first deal is not 5 cards each", next);
    } else if (from == "playing") {
      const unsigned mover = seat_of(before, "turnSeat", 4);
      // The first event must be the card of the seat that held the turn before the step.
      require(!types.empty() && types.front() == "card_played" && events.at(0).at("seat") == mover,
              "the card was not played by the seat on turn", next);
      if (has_event(events, "trick_won")) {
        // The trick's winner is read from the second event, after the card, and must hold the next
        // turn.
        const unsigned winner = events.at(1).at("winnerSeat").get<unsigned>();
        require(winner < 4 && turn == winner, "the trick's winner does not lead the next trick", next);
        // After a trick the two teams' counts must add up to the finished tricks, for example 4
        // and 2 with six tricks in history.
        const unsigned won = next.at("tricksWon").at(0).get<unsigned>() + next.at("tricksWon").at(1).get<unsigned>();
        require(won == next.at("trickHistory").size(), "tricks won do not add up", next);
        if (to == "complete") {
          const unsigned team = next.at("winningTeam").get<unsigned>();
          // A round ends only when the winning team has reached 7 tricks.
          require(next.at("tricksWon").at(team) == 7, "a round ended before a team took 7 tricks", next);
        }
      } else {
        // Without a finished trick the card is the only event, and the turn moves to (mover + 3) &
        // 3, so seat 1 passes to seat 0 and seat 0 to seat 3.
        require(types.size() == 1 && turn == ((mover + 3) & 3u), "the turn did not pass to the next seat", next);
      }
    }
    // On entering play from trump choice or a reveal, every seat holds 13 cards and the hakem
    // leads.
    if (to == "playing" && from != "playing") {
      for (const auto& hand : next.at("hands")) require(hand.size() == 13, "a hand is not 13 cards in play", next);
      require(turn == next.at("hakemSeat"), "the hakem does not lead the first trick", next);
    }
    // Only the round of the tracked match is replaced; the match around it changes only in
    // score_deal.
    match_["round"] = next;
  }

  // The scoring of a finished round: one more point (or 2, 3) to its winners;
  // then a new round or the match's end.
  void score_deal(const Json& env) {
    require(env.value("ok", false), "a finished round was not scored: " + env.dump(), match_);
    const Json& last = match_.at("round");
    const unsigned team = last.at("winningTeam").get<unsigned>();
    // The points come from the finished round: 3 when it has a gKot key, else 2 when it has kot,
    // else 1; only the presence of the key matters.
    const unsigned points = last.contains("gKot") ? 3 : last.contains("kot") ? 2 : 1;
    const Json& next = env.at("match");
    const auto types = types_of(env.at("events"));
    // The winners' roundWins must grow by exactly those points.
    require(next.at("roundWins").at(team).get<unsigned>() ==
                match_.at("roundWins").at(team).get<unsigned>() + points,
            "the round's points were not added", next);
    if (next.at("status") == "complete") {
      require(types == std::vector<std::string>{"round_won", "match_won"}, "a match ended with other events", next);
      // A finished match goes to the round's winners, who must have at least 7 round wins.
      require(next.at("winner") == team && next.at("roundWins").at(team).get<unsigned>() >= 7,
              "the match ended without a winner at 7", next);
      match_ = next;
    } else {
      require(types == std::vector<std::string>{"round_won", "round_started"}, "a round started with other events",
              next);
      require(next.at("roundNumber").get<unsigned>() == match_.at("roundNumber").get<unsigned>() + 1,
              "the round number did not grow by one", next);
      match_ = next;
      // The new round is then checked in the same way as the first.
      check_new_deal();
    }
  }
};

// ---------------------------------------------------------------------------
// Six-player game.

inline bool six_allowed(const std::string& from, const std::string& to) {
  // The six-player phase graph: bidding may repeat and then leads to either play or no_bid; no_bid
  // and complete have no way out.
  if (from == "awaiting_cut") return to == "bidding";
  if (from == "bidding") return to == "bidding" || to == "playing" || to == "no_bid";
  if (from == "playing") return to == "playing" || to == "complete";
  return false;
}

class SixDriver : public MatchDriver<SixDriver, 6> {
 public:
  using MatchDriver::MatchDriver;

  // The table of the seat loop (seat_loop.h), through the exports.
  zolv::seat_loop::SixPhase phase() const {
    using zolv::seat_loop::SixPhase;
    const std::string name = phase_name();
    if (name == "awaiting_cut") return SixPhase::awaiting_cut;
    if (name == "bidding") return SixPhase::bidding;
    if (name == "playing") return SixPhase::playing;
    if (name == "no_bid") return SixPhase::no_bid;
    require(name == "complete", "unknown phase " + name, match_);
    return SixPhase::complete;
  }
  // The cutter is the first seat of the bid order; an empty order gives no cutter.
  std::optional<unsigned> cutter_seat() const {
    const Json& order = deal().at("bidOrder");
    if (order.empty()) return std::nullopt;
    const unsigned cutter = order.at(0).get<unsigned>();
    require(cutter < 6, "the cutter is out of range", deal());
    return cutter;
  }
  unsigned bid_turn_seat() const { return seat_of(deal(), "bidTurnSeat", 6); }
  bool kavro_asked() const { return !deal().at("pendingKavroSeat").is_null(); }
  std::optional<unsigned> bidder_seat() const { return seat_of(deal(), "bidderSeat", 6); }
  unsigned turn_seat() const { return seat_of(deal(), "turnSeat", 6); }
  static std::uint32_t choose_cut(std::uint32_t n) { return yorn_choose_cut_ffi(n); }
  Json cut_deck(unsigned seat, std::uint32_t cut) const {
    return take(yorn_cut_deck_json(round_text().c_str(), seat_arg(seat), cut));
  }
  // The bid is chosen from the seat's match view; a null choice passes, and a number places that
  // bid.
  Json bid_by_choice(unsigned seat) const {
    const std::string view = take_text(yorn_get_match_view_json(match_.dump().c_str(), seat_arg(seat)));
    const Json bid = take(yorn_choose_bid_json(view.c_str()));
    if (bid.is_null()) return take(yorn_pass_bid_json(round_text().c_str(), seat_arg(seat)));
    return take(yorn_place_bid_json(round_text().c_str(), seat_arg(seat), bid.get<std::uint32_t>()));
  }
  Json choose_kavro(unsigned seat) const {
    // The suit is chosen from the seat's own hand alone.
    return take(yorn_choose_kavro_json(deal().at("hands").at(seat).dump().c_str()));
  }
  Json declare_kavro(unsigned seat, const Json& suit) const {
    return take(yorn_declare_kavro_json(round_text().c_str(), seat_arg(seat), suit.dump().c_str()));
  }
  Json bot_card(unsigned seat) const {
    return MatchDriver::bot_card(
        &yorn_get_match_view_json,
        {&yorn_choose_card_level1_json, &yorn_choose_card_level2_json, &yorn_choose_card_level3_json}, seat);
  }
  Json play_card(unsigned seat, const Json& card) const {
    return take(yorn_play_card_json(round_text().c_str(), seat_arg(seat), card.dump().c_str()));
  }

 private:
  friend MatchDriver;
  static constexpr const char* kDeal = "hand";
  static constexpr const char* kDealWon = "hand_won";
  static constexpr auto kCreate = &yorn_create_match_json;
  static constexpr auto kScore = &yorn_apply_hand_result_json;

  // A no-bid hand ends the deal just as a played hand does, and both go to scoring.
  bool deal_over() const {
    const zolv::seat_loop::SixPhase now = phase();
    return now == zolv::seat_loop::SixPhase::complete || now == zolv::seat_loop::SixPhase::no_bid;
  }
  Json pure_move() const {
    const auto turn = zolv::seat_loop::six_player_turn(*this);
    require(turn.has_value(), "no seat to act in phase " + phase_name(), match_);
    return zolv::seat_loop::six_player_bot_move(*this, *turn);
  }

  void check_cards(const Json& round) const {
    static const auto pack = full_pack(3);
    require(cards_of(round, 6) == pack, "cards are not conserved (48 expected)", round);
  }

  // A new hand: awaiting the cut, full deck.
  void check_new_deal() const {
    const Json& round = match_.at("round");
    require(round.at("phase") == "awaiting_cut", "a new hand does not await the cut", match_);
    // The result is discarded; the call only checks that the dealer seat is in range.
    seat_of(match_, "dealerSeat", 6);
    require(round.at("remainingDeck").size() == 48, "a new hand does not hold the whole deck", match_);
    check_cards(round);
  }

  void step_deal(const Json& next, const Json& events) {
    const Json& before = match_.at("round");
    const std::string from = before.at("phase");
    const std::string to = next.at("phase");
    require(six_allowed(from, to), "phase " + from + " -> " + to, next);
    check_cards(next);
    const auto types = types_of(events);
    // Every six-player rule step, a pass included, must report at least one event.
    require(!types.empty(), "a rule step gave no events", next);
    if (to == "bidding") seat_of(next, "bidTurnSeat", 6);
    if (from == "bidding") {
      const unsigned bidder = seat_of(before, "bidTurnSeat", 6);
      // A bidding step's first event is the bid or pass of the seat that held the bid turn.
      require((types.front() == "bid_made" || types.front() == "bid_passed") && events.at(0).at("seat") == bidder,
              "the bid was not made by the seat on turn", next);
    }
    if (to == "playing") {
      const unsigned turn = seat_of(next, "turnSeat", 6);
      // A pending kavro ask must be addressed to the seat on turn.
      if (!next.at("pendingKavroSeat").is_null()) {
        require(next.at("pendingKavroSeat") == turn, "the kavro is asked of a seat not on turn", next);
      }
      // The card checks apply only to steps taken when no ask was pending beforehand.
      if (from == "playing" && before.at("pendingKavroSeat").is_null()) {
        const unsigned mover = seat_of(before, "turnSeat", 6);
        require(types.front() == "card_played" && events.at(0).at("seat") == mover,
                "the card was not played by the seat on turn", next);
        if (!has_event(events, "trick_won")) {
          // The turn passes upward, to (mover + 1) % 6, so seat 5 passes to seat 0; this is the
          // reverse of the four-player direction.
          require(turn == (mover + 1) % 6, "the turn did not pass to the next seat", next);
        }
      }
    }
    // As in the four-player check, the tricks won by both teams must equal the number of finished
    // tricks.
    if (has_event(events, "trick_won")) {
      const unsigned won = next.at("tricksWon").at(0).get<unsigned>() + next.at("tricksWon").at(1).get<unsigned>();
      require(won == next.at("trickHistory").size(), "tricks won do not add up", next);
    }
    match_["round"] = next;
  }

  void score_deal(const Json& env) {
    require(env.value("ok", false), "a finished hand was not scored: " + env.dump(), match_);
    const Json& next = env.at("match");
    const auto types = types_of(env.at("events"));
    if (next.at("status") == "complete") {
      require(types == std::vector<std::string>{"hand_won", "match_won"}, "a match ended with other events", next);
      // A match ends only when the lead is at least 50 and the leading team is named the winner.
      require(next.at("lead").get<unsigned>() >= 50 && next.at("winner") == next.at("leadingTeam"),
              "the match ended without a lead of 50", next);
      match_ = next;
    } else {
      require(types == std::vector<std::string>{"hand_won", "hand_started"}, "a hand started with other events", next);
      // A match that goes on must still have a lead below 50, and its hand number must grow by
      // one.
      require(next.at("lead").get<unsigned>() < 50, "the match went on past a lead of 50", next);
      require(next.at("handNumber").get<unsigned>() == match_.at("handNumber").get<unsigned>() + 1,
              "the hand number did not grow by one", next);
      match_ = next;
      // The new hand is checked in the same way as the first.
      check_new_deal();
    }
  }
};

}  // namespace zolv_tools

#endif
