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

using Matches = std::unordered_map<Handle, MatchState>;
using Success = Applied<MatchState, GameEvent>;

// Created on first use and kept until the process ends.
Registry<MatchState>& registry() {
  static Registry<MatchState> instance;
  return instance;
}

// Runs a round rule on the stored match's round: a refusal leaves the match
// as it was; a success replaces its round.
template <class Rule>
RegistryResult apply_to_round(Handle handle, Rule&& rule) {
  return registry().with_match(handle, RegistryResult{UnknownHandle{}}, [&](MatchState& match) -> RegistryResult {
    ActionResult result = rule(static_cast<const RoundState&>(match.round));
    if (!result.ok) return RuleError{std::move(result.error)};
    match.round = std::move(result.round);
    return Success{match, std::move(result.events)};
  });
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
  const Handle handle = registry().take_handle();
  registry().locked([&](Matches& matches) { matches.insert_or_assign(handle, created.match); });
  return CreatedMatch{handle, std::move(created.match), std::move(created.events)};
}

Handle hydrate_match(MatchState state) {
  const Handle handle = registry().take_handle();
  registry().locked([&](Matches& matches) { matches.insert_or_assign(handle, std::move(state)); });
  return handle;
}

void set_match_state(Handle handle, MatchState state) {
  registry().locked([&](Matches& matches) {
    auto found = matches.find(handle);
    if (found != matches.end()) found->second = std::move(state);
  });
}

void destroy_match(Handle handle) {
  registry().locked([&](Matches& matches) { matches.erase(handle); });
}

std::optional<MatchState> get_match_state(Handle handle) {
  return registry().with_match(handle, std::optional<MatchState>{},
                               [](const MatchState& match) -> std::optional<MatchState> { return match; });
}

std::optional<view::PlayerView> get_player_view(Handle handle, Seat seat) {
  return registry().with_match(handle, std::optional<view::PlayerView>{},
                               [&](const MatchState& match) -> std::optional<view::PlayerView> {
                                 return view::get_player_view(match, seat);
                               });
}

RegistryResult cut_deck(Handle handle, Seat seat, std::uint32_t cut_index) {
  return apply_to_round(handle, [&](const RoundState& round) { return round::cut_deck(round, seat, cut_index); });
}

RegistryResult declare_trump(Handle handle, Seat seat, Suit suit) {
  return apply_to_round(handle, [&](const RoundState& round) { return round::declare_trump(round, seat, suit); });
}

RegistryResult defer_trump(Handle handle, Seat seat, std::uint8_t position) {
  return apply_to_round(handle, [&](const RoundState& round) { return round::defer_trump(round, seat, position); });
}

RegistryResult reveal_deferred_trump(Handle handle) {
  return apply_to_round(handle, [](const RoundState& round) { return round::reveal_deferred_trump(round); });
}

RegistryResult play_card(Handle handle, Seat seat, const Card& card) {
  return apply_to_round(handle, [&](const RoundState& round) { return round::play_card(round, seat, card); });
}

RegistryResult advance_round(Handle handle) {
  return registry().with_match(handle, RegistryResult{UnknownHandle{}}, [](MatchState& match) -> RegistryResult {
    match_engine::MatchResult result = match_engine::apply_round_result(match);
    if (!result.ok) return RuleError{std::move(result.error)};
    match = std::move(result.value.match);
    return Success{match, std::move(result.value.events)};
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
  return registry().with_match(handle, RegistryResult{UnknownHandle{}}, [&](MatchState& match) -> RegistryResult {
    std::optional<ActionResult> action = default_action_for_seat(match, seat, levels);
    if (!action.has_value()) return Success{match, {}};
    if (!action->ok) return RuleError{std::move(action->error)};
    match.round = std::move(action->round);
    return Success{match, std::move(action->events)};
  });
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

    std::optional<ActionResult> action = default_action_for_seat(match, *seat, levels);
    check(action.has_value(), "phase/seat matched above so a default action must exist");
    check(action->ok, "engine call built from valid current state must succeed");
    match.round = std::move(action->round);
    return StepResult{match, std::move(action->events), true};
  });
}

}  // namespace zolv::instance
