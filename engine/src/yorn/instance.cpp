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

// Created on first use and kept until the process ends; separate from the
// four-player registry.
zolv::instance::Registry<MatchState, GameEvent>& registry() {
  static zolv::instance::Registry<MatchState, GameEvent> instance;
  return instance;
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

RegistryResult place_bid(Handle handle, Seat seat, std::uint32_t amount) {
  return registry().apply_to_round(
      handle, [&](const MatchState& match) { return round::place_bid(match.round, seat, amount); });
}

RegistryResult pass_bid(Handle handle, Seat seat) {
  return registry().apply_to_round(handle, [&](const MatchState& match) { return round::pass_bid(match.round, seat); });
}

RegistryResult declare_kavro(Handle handle, Seat seat, Suit suit) {
  return registry().apply_to_round(
      handle, [&](const MatchState& match) { return round::declare_kavro(match.round, seat, suit); });
}

RegistryResult play_card(Handle handle, Seat seat, const Card& card) {
  return registry().apply_to_round(
      handle, [&](const MatchState& match) { return round::play_card(match.round, seat, card); });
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
  return registry().apply_to_round(
      handle, [&](const MatchState& match) { return default_action_for_seat(match, seat, levels); });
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

    return zolv::instance::commit_bot_step(match, default_action_for_seat(match, *seat, levels));
  });
}

}  // namespace zolv::yorn::instance
