#include "yorn/instance.h"

#include <utility>

#include "fault.h"
#include "yorn/bots/level1.h"
#include "yorn/bots/level2.h"
#include "yorn/bots/level3.h"
#include "yorn/match_engine.h"
#include "yorn/round.h"

namespace zolv::yorn::instance {

namespace {

using Matches = std::unordered_map<Handle, MatchState>;

// Created on first use and kept until the process ends; separate from the
// four-player registry.
zolv::instance::Registry<MatchState>& registry() {
  static zolv::instance::Registry<MatchState> instance;
  return instance;
}

// Runs a hand rule on the stored match's round: a refusal leaves the match as
// it was; a success replaces its round.
template <class Rule>
RegistryResult apply_to_round(Handle handle, Rule&& rule) {
  return registry().with_match(handle, RegistryResult{UnknownHandle{}}, [&](MatchState& match) -> RegistryResult {
    ActionResult result = rule(static_cast<const RoundState&>(match.round));
    if (!result.ok) return RuleError{std::move(result.error)};
    match.round = std::move(result.round);
    return Success{match, std::move(result.events)};
  });
}

// The seat that must act now, or none when nobody can (an empty bidding
// order before the cut). Only called in the phases awaiting cut, bidding and
// playing.
std::optional<Seat> acting_seat(const RoundState& round) {
  switch (round.phase) {
    case RoundPhase::AwaitingCut:
      if (round.bid_order.empty()) return std::nullopt;
      return round.bid_order.front();
    case RoundPhase::Bidding:
      return round.bid_turn_seat;
    case RoundPhase::Playing:
      if (round.pending_kavro_seat.has_value()) {
        check(round.bidder_seat.has_value(), "a pending kavro ask always has a bidder");
        return *round.bidder_seat;
      }
      return round.turn_seat;
    case RoundPhase::Complete:
    case RoundPhase::NoBid:
      break;
  }
  fail("a finished hand has no seat to act");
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

RegistryResult place_bid(Handle handle, Seat seat, std::uint32_t amount) {
  return apply_to_round(handle, [&](const RoundState& round) { return round::place_bid(round, seat, amount); });
}

RegistryResult pass_bid(Handle handle, Seat seat) {
  return apply_to_round(handle, [&](const RoundState& round) { return round::pass_bid(round, seat); });
}

RegistryResult declare_kavro(Handle handle, Seat seat, Suit suit) {
  return apply_to_round(handle, [&](const RoundState& round) { return round::declare_kavro(round, seat, suit); });
}

RegistryResult play_card(Handle handle, Seat seat, const Card& card) {
  return apply_to_round(handle, [&](const RoundState& round) { return round::play_card(round, seat, card); });
}

RegistryResult advance_hand(Handle handle) {
  return registry().with_match(handle, RegistryResult{UnknownHandle{}}, [](MatchState& match) -> RegistryResult {
    MatchResult result = match_engine::apply_hand_result(match);
    if (!result.ok) return RuleError{std::move(result.error)};
    match = std::move(result.match);
    return Success{match, std::move(result.events)};
  });
}

std::optional<ActionResult> default_action_for_seat(const MatchState& match, Seat seat, const BotLevels& levels) {
  const RoundState& round = match.round;
  switch (round.phase) {
    case RoundPhase::AwaitingCut:
      if (round.bid_order.empty() || seat != round.bid_order.front()) return std::nullopt;
      return round::cut_deck(round, seat,
                             bots::level1::choose_cut(static_cast<std::uint32_t>(round.remaining_deck.size())));
    case RoundPhase::Bidding: {
      if (seat != round.bid_turn_seat) return std::nullopt;
      const std::optional<std::uint32_t> bid = bots::level1::choose_bid(view::get_match_view(match, seat));
      if (bid.has_value()) return round::place_bid(round, seat, *bid);
      return round::pass_bid(round, seat);
    }
    case RoundPhase::Playing:
      if (round.pending_kavro_seat.has_value()) {
        if (round.bidder_seat != seat) return std::nullopt;
        return round::declare_kavro(round, seat, bots::level1::choose_kavro(at(round.hands, seat)));
      }
      if (seat != round.turn_seat) return std::nullopt;
      return round::play_card(round, seat, choose_card(view::get_match_view(match, seat), at(levels, seat)));
    case RoundPhase::Complete:
    case RoundPhase::NoBid:
      break;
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

    if (match.round.phase == RoundPhase::Complete || match.round.phase == RoundPhase::NoBid) {
      MatchResult scored = match_engine::apply_hand_result(match);
      check(scored.ok, "phase checked Complete/NoBid above");
      match = std::move(scored.match);
      return StepResult{match, std::move(scored.events), true};
    }

    const std::optional<Seat> seat = acting_seat(match.round);
    if (!seat.has_value() || !at(match.players, *seat).is_bot) return no_step(match);

    std::optional<ActionResult> action = default_action_for_seat(match, *seat, levels);
    check(action.has_value(), "phase/seat matched above so a default action must exist");
    check(action->ok, "engine call built from valid current state must succeed");
    match.round = std::move(action->round);
    return StepResult{match, std::move(action->events), true};
  });
}

}  // namespace zolv::yorn::instance
