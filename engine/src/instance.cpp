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
  static Registry<MatchState, GameEvent> instance;
  return instance;
}

// The seat that must act now: the hakem before the trump is set, the turn
// seat in play, nobody while a deferred trump waits or the round is over.
std::optional<Seat> acting_seat(const RoundState& round) {
  switch (round.phase) {
    case RoundPhase::AwaitingCut:
    case RoundPhase::AwaitingTrump:
      return round.hakem_seat;
    case RoundPhase::Playing:
      return round.turn_seat;
    case RoundPhase::AwaitingDeferredReveal:
    case RoundPhase::Complete:
      return std::nullopt;
  }
  return std::nullopt;
}

Card choose_card(const view::MatchView& view, std::uint8_t level) {
  switch (level) {
    case 1:
      return bots::level1::choose_card_level1(view);
    case 2:
      return bots::level2::choose_card_level2(view);
    default:
      return bots::level3::choose_card_level3(view);
  }
}

StepResult no_step(const MatchState& match) { return StepResult{match, {}, false}; }

}  // namespace

CreatedMatch create_match(const std::array<PlayerInfo, kSeats>& players) {
  // The random deal happens outside the lock.
  MatchWithEvents created = match_engine::create_match(players);
  const Handle handle = registry().store(created.match);
  return CreatedMatch{handle, std::move(created.match), std::move(created.events)};
}

Handle hydrate_match(MatchState state) { return registry().store(std::move(state)); }

void set_match_state(Handle handle, MatchState state) { registry().replace(handle, std::move(state)); }

void destroy_match(Handle handle) { registry().erase(handle); }

std::optional<MatchState> get_match_state(Handle handle) {
  return registry().inspect(handle, [](const MatchState& match) { return match; });
}

std::optional<view::PlayerView> get_player_view(Handle handle, Seat seat) {
  return registry().inspect(handle, [&](const MatchState& match) { return view::get_player_view(match, seat); });
}

RegistryResult cut_deck(Handle handle, Seat seat, std::uint32_t cut_index) {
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
  return registry().with_match(handle, RegistryResult{UnknownHandle{}}, [](MatchState& match) -> RegistryResult {
    match_engine::MatchResult result = match_engine::apply_round_result(match);
    if (!result.ok) return RuleError{std::move(result.error)};
    match = std::move(result.value.match);
    return Applied<MatchState, GameEvent>{match, std::move(result.value.events)};
  });
}

std::optional<ActionResult> default_action_for_seat(const MatchState& match, Seat seat, const BotLevels& levels) {
  const RoundState& round = match.round;
  if (round.phase == RoundPhase::AwaitingCut && seat == round.hakem_seat) {
    const auto deck_size = static_cast<std::uint32_t>(round.remaining_deck.size());
    return round::cut_deck(round, seat, bots::level1::choose_cut_point(deck_size));
  }
  if (round.phase == RoundPhase::AwaitingTrump && seat == round.hakem_seat) {
    const bots::level1::TrumpDecision decision = bots::level1::choose_trump_decision(at(round.hands, seat));
    if (const auto* defer = std::get_if<bots::level1::Defer>(&decision)) {
      return round::defer_trump(round, seat, defer->position);
    }
    return round::declare_trump(round, seat, std::get<bots::level1::Declare>(decision).suit);
  }
  if (round.phase == RoundPhase::Playing && seat == round.turn_seat) {
    const view::MatchView seat_view = view::get_match_view(match, seat);
    return round::play_card(round, seat, choose_card(seat_view, at(levels, seat)));
  }
  return std::nullopt;
}

RegistryResult take_default_action(Handle handle, Seat seat, const BotLevels& levels) {
  return registry().apply_to_round(
      handle, [&](const MatchState& match) { return default_action_for_seat(match, seat, levels); });
}

std::optional<StepResult> resolve_next_bot_step(Handle handle, const BotLevels& levels) {
  return registry().with_match(handle, std::optional<StepResult>{}, [&](MatchState& match) -> std::optional<StepResult> {
    if (match.status == MatchStatus::Complete) return no_step(match);

    if (match.round.phase == RoundPhase::AwaitingDeferredReveal) {
      ActionResult revealed = round::reveal_deferred_trump(match.round);
      check(revealed.ok, "reveal_deferred_trump must succeed once AwaitingDeferredReveal");
      match.round = std::move(revealed.round);
      return StepResult{match, std::move(revealed.events), true};
    }

    if (match.round.phase == RoundPhase::Complete) {
      match_engine::MatchResult scored = match_engine::apply_round_result(match);
      check(scored.ok, "phase checked Complete above");
      match = std::move(scored.value.match);
      return StepResult{match, std::move(scored.value.events), true};
    }

    const std::optional<Seat> seat = acting_seat(match.round);
    check(seat.has_value(), "every other phase has a seat to act");
    if (!at(match.players, *seat).is_bot) return no_step(match);

    return zolv::instance::commit_bot_step(match, default_action_for_seat(match, *seat, levels));
  });
}

}  // namespace zolv::instance
