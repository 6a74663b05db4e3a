/*
 * Runs the four-player operations against one process-wide Registry of MatchState. Each operation
 * finds its match by handle, runs a round rule, the scorer or a bot decision while the registry
 * lock is held, and returns copies. FourGame plugs the level-1 cut, the round rules, the match
 * view and the three card choosers into the shared SeatTable. FourTable adds the phase mapping and
 * the trump decision that seat_loop reads to find whose turn it is and what a bot would do.
 * default_action_for_seat is the lock-free core; take_default_action and resolve_next_bot_step
 * call it with the lock held.
 */
#include "instance.h"

#include <variant>

#include "bots/level1.h"
#include "bots/level2.h"
#include "bots/level3.h"
#include "fault.h"
#include "match_engine.h"
#include "round.h"

namespace zolv::instance {

namespace {

// Created on first use and kept until the process ends.
Registry<MatchState, GameEvent>& registry() {
  // A function-local static is initialised once, on first use, and C++ makes that initialisation
  // thread-safe. Every operation in this file shares this one map, lock and counter.
  static Registry<MatchState, GameEvent> instance;
  return instance;
}

// The four-player game's parts of the seat-loop table.
struct FourGame {
  using Match = MatchState;
  using Levels = BotLevels;
  // The cut always uses the level-1 choice, whatever the seat's level, because levels affect only
  // card play.
  static constexpr auto choose_cut = &bots::level1::choose_cut_point;
  static constexpr auto cut_deck = &round::cut_deck;
  static constexpr auto play_card = &round::play_card;
  static constexpr auto match_view = &view::get_match_view;
  // Ordered level 1, 2, 3, matching the BotLevels rule: 1 and 2 pick the first two choosers, and
  // any other value picks the third.
  static constexpr std::array<Card (*)(const view::MatchView&), 3> kChoosers{
      &bots::level1::choose_card_level1, &bots::level2::choose_card_level2, &bots::level3::choose_card_level3};
};

// The stored match as the seat loop reads it, with the seats' bot levels.
struct FourTable : SeatTable<FourGame> {
  seat_loop::FourPhase phase() const {
    // Complete breaks out of the switch into the fallback return. A value outside the listed
    // phases therefore also reads as complete.
    switch (match.round.phase) {
      case RoundPhase::AwaitingCut:
        return seat_loop::FourPhase::awaiting_cut;
      case RoundPhase::AwaitingTrump:
        return seat_loop::FourPhase::awaiting_trump;
      case RoundPhase::AwaitingDeferredReveal:
        return seat_loop::FourPhase::awaiting_deferred_reveal;
      case RoundPhase::Playing:
        return seat_loop::FourPhase::playing;
      case RoundPhase::Complete:
        break;
    }
    return seat_loop::FourPhase::complete;
  }
  unsigned hakem_seat() const { return match.round.hakem_seat; }
  unsigned turn_seat() const { return match.round.turn_seat; }
  // The hakem's trump always follows the level-1 decision, regardless of the seat's level. A Defer
  // carries the position to defer to; otherwise the variant must hold a Declare, and std::get
  // throws if it does not.
  ActionResult trump_by_decision(unsigned seat) const {
    const auto hakem = static_cast<Seat>(seat);
    const bots::level1::TrumpDecision decision = bots::level1::choose_trump_decision(at(match.round.hands, hakem));
    if (const auto* defer = std::get_if<bots::level1::Defer>(&decision)) {
      return round::defer_trump(match.round, hakem, defer->position);
    }
    return round::declare_trump(match.round, hakem, std::get<bots::level1::Declare>(decision).suit);
  }
};

// Returns the match unchanged, with no events and stepped false.
StepResult no_step(const MatchState& match) { return StepResult{match, {}, false}; }

}  // namespace

CreatedMatch create_match(const std::array<PlayerInfo, kSeats>& players) {
  // The random deal happens outside the lock.
  MatchWithEvents created = match_engine::create_match(players);
  // store takes its argument by value, so this line copies created.match into the registry. Only
  // afterwards is it moved into the result; moving first would store an emptied match.
  const Handle handle = registry().store(created.match);
  return CreatedMatch{handle, std::move(created.match), std::move(created.events)};
}

Handle hydrate_match(MatchState state) { return registry().store(std::move(state)); }

void set_match_state(Handle handle, MatchState state) { registry().replace(handle, std::move(state)); }

void destroy_match(Handle handle) { registry().erase(handle); }

std::optional<MatchState> get_match_state(Handle handle) {
  // The identity read returns a copy made while the lock is held, so the caller never holds a
  // reference into the map.
  return registry().inspect(handle, [](const MatchState& match) { return match; });
}

std::optional<view::PlayerView> get_player_view(Handle handle, Seat seat) {
  return registry().inspect(handle, [&](const MatchState& match) { return view::get_player_view(match, seat); });
}

RegistryResult cut_deck(Handle handle, Seat seat, std::uint32_t cut_index) {
  // The rule gets a const view of the match. Only when the rule succeeds does apply_to_round swap
  // in the new round.
  return registry().apply_to_round(
      handle, [&](const MatchState& match) { return round::cut_deck(match.round, seat, cut_index); });
}

RegistryResult declare_trump(Handle handle, Seat seat, Suit suit) {
  return registry().apply_to_round(
      handle, [&](const MatchState& match) { return round::declare_trump(match.round, seat, suit); });
}

RegistryResult defer_trump(Handle handle, Seat seat, std::uint8_t position) {
  return registry().apply_to_round(
      handle, [&](const MatchState& match) { return round::defer_trump(match.round, seat, position); });
}

RegistryResult reveal_deferred_trump(Handle handle) {
  return registry().apply_to_round(
      handle, [](const MatchState& match) { return round::reveal_deferred_trump(match.round); });
}

RegistryResult play_card(Handle handle, Seat seat, const Card& card) {
  return registry().apply_to_round(
      handle, [&](const MatchState& match) { return round::play_card(match.round, seat, card); });
}

RegistryResult advance_round(Handle handle) {
  // The stored match is assigned only when scoring succeeds, so a refusal leaves it untouched.
  // Applied then copies the updated match for the caller.
  return registry().with_match(handle, RegistryResult{UnknownHandle{}}, [](MatchState& match) -> RegistryResult {
    match_engine::MatchResult result = match_engine::apply_round_result(match);
    if (!result.ok) return RuleError{std::move(result.error)};
    match = std::move(result.value.match);
    return Applied<MatchState, GameEvent>{match, std::move(result.value.events)};
  });
}

std::optional<ActionResult> default_action_for_seat(const MatchState& match, Seat seat, const BotLevels& levels) {
  // The table holds references to match and levels. It is valid only for the length of this call.
  const FourTable table{{match, levels}};
  const std::optional<seat_loop::Turn> turn = seat_loop::four_player_turn(table);
  // A seat that is not on turn gets none. apply_to_round turns that into success with no events.
  if (!turn.has_value() || turn->seat != seat) return std::nullopt;
  return seat_loop::four_player_bot_move(table, *turn);
}

RegistryResult take_default_action(Handle handle, Seat seat, const BotLevels& levels) {
  return registry().apply_to_round(
      handle, [&](const MatchState& match) { return default_action_for_seat(match, seat, levels); });
}

std::optional<StepResult> resolve_next_bot_step(Handle handle, const BotLevels& levels) {
  return registry().with_match(handle, std::optional<StepResult>{}, [&](MatchState& match) -> std::optional<StepResult> {
    // A finished match never steps, so repeated calls keep returning stepped false.
    if (match.status == MatchStatus::Complete) return no_step(match);

    // The reveal happens whether or not the hakem is a bot, because no seat has a choice to make
    // here.
    if (match.round.phase == RoundPhase::AwaitingDeferredReveal) {
      ActionResult revealed = round::reveal_deferred_trump(match.round);
      check(revealed.ok, "reveal_deferred_trump must succeed once AwaitingDeferredReveal");
      match.round = std::move(revealed.round);
      return StepResult{match, std::move(revealed.events), true};
    }

    // Scoring replaces the whole match, not just the round.
    if (match.round.phase == RoundPhase::Complete) {
      match_engine::MatchResult scored = match_engine::apply_round_result(match);
      check(scored.ok, "phase checked Complete above");
      match = std::move(scored.value.match);
      return StepResult{match, std::move(scored.value.events), true};
    }

    // Every remaining phase has a seat to act; check treats a missing turn as a fault.
    const std::optional<seat_loop::Turn> turn = seat_loop::four_player_turn(FourTable{{match, levels}});
    check(turn.has_value(), "every other phase has a seat to act");
    const auto seat = static_cast<Seat>(turn->seat);
    // A human on turn stops the loop, leaving the match for that player's own move.
    if (!at(match.players, seat).is_bot) return no_step(match);

    // The action is computed for the seat that is on turn, so it exists. commit_bot_step checks
    // that and swaps in the new round.
    return zolv::instance::commit_bot_step(match, default_action_for_seat(match, seat, levels));
  });
}

}  // namespace zolv::instance
