/*
 * Keeps six-player matches in a process-wide registry and applies the rule operations and bot
 * steps to them. The operations work in three ways. Some read a result through `inspect`. Others
 * replace only the round through `apply_to_round`, and the rest change the whole match through
 * `with_match`. Bot play goes through the shared seat loop: `SixTable` shows the stored match's
 * phase and seats to `seat_loop`, which decides whose turn it is and which move a bot makes.
 * `SixGame` supplies the six-player cut, card play, view and the three card choosers.
 */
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
  // The language makes the first initialization of a function-local static thread-safe, so
  // concurrent first calls still share one registry.
  static zolv::instance::Registry<MatchState, GameEvent> instance;
  return instance;
}

// The six-player game's parts of the seat-loop table.
struct SixGame {
  using Match = MatchState;
  using Levels = BotLevels;
  static constexpr auto choose_cut = &bots::level1::choose_cut;
  static constexpr auto cut_deck = &round::cut_deck;
  static constexpr auto play_card = &round::play_card;
  static constexpr auto match_view = &view::get_match_view;
  // The choosers are ordered level 1, 2, 3, the order in which `BotLevels` values name them.
  static constexpr std::array<Card (*)(const view::MatchView&), 3> kChoosers{
      &bots::level1::choose_card_level1, &bots::level2::choose_card_level2, &bots::level3::choose_card_level3};
};

// The stored match as the seat loop reads it, with the seats' bot levels.
struct SixTable : zolv::instance::SeatTable<SixGame> {
  // Maps the round's phase onto the seat loop's phases. `Complete` falls through to the return
  // after the switch, and so would any value outside the listed cases.
  seat_loop::SixPhase phase() const {
    switch (match.round.phase) {
      case RoundPhase::AwaitingCut:
        return seat_loop::SixPhase::awaiting_cut;
      case RoundPhase::Bidding:
        return seat_loop::SixPhase::bidding;
      case RoundPhase::Playing:
        return seat_loop::SixPhase::playing;
      case RoundPhase::NoBid:
        return seat_loop::SixPhase::no_bid;
      case RoundPhase::Complete:
        break;
    }
    return seat_loop::SixPhase::complete;
  }
  // The cutter is taken as the first seat of the bid order. An empty order means there is no
  // cutter.
  std::optional<unsigned> cutter_seat() const {
    if (match.round.bid_order.empty()) return std::nullopt;
    return match.round.bid_order.front();
  }
  unsigned bid_turn_seat() const { return match.round.bid_turn_seat; }
  // An ask is pending exactly while `pending_kavro_seat` holds a value. `resolve_next_bot_step`
  // checks that a bidder exists whenever it does.
  bool kavro_asked() const { return match.round.pending_kavro_seat.has_value(); }
  std::optional<unsigned> bidder_seat() const {
    if (!match.round.bidder_seat.has_value()) return std::nullopt;
    return *match.round.bidder_seat;
  }
  unsigned turn_seat() const { return match.round.turn_seat; }
  // Bids with the level-1 rule whatever the seat's level. An amount goes to `place_bid` and no
  // amount becomes a pass. The rule's result, error or success, is returned as it is.
  ActionResult bid_by_choice(unsigned seat) const {
    const auto bidder = static_cast<Seat>(seat);
    const std::optional<std::uint32_t> bid = bots::level1::choose_bid(view::get_match_view(match, bidder));
    if (bid.has_value()) return round::place_bid(match.round, bidder, *bid);
    return round::pass_bid(match.round, bidder);
  }
  // Reads the seat's hand through `at`, as the views do, and names the level-1 kavro suit.
  Suit choose_kavro(unsigned seat) const { return bots::level1::choose_kavro(at(match.round.hands, seat)); }
  ActionResult declare_kavro(unsigned seat, Suit suit) const {
    return round::declare_kavro(match.round, static_cast<Seat>(seat), suit);
  }
};

// Returns the unchanged match with no events and stepped false, meaning nothing was done.
StepResult no_step(const MatchState& match) { return StepResult{match, {}, false}; }

}  // namespace

CreatedMatch create_match(const std::array<PlayerInfo, kSeats>& players) {
  // The random deal happens outside the lock.
  MatchWithEvents created = match_engine::create_match(players);
  // The match is stored before it is moved into the result. Reversing these two steps would store
  // a moved-from match.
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
  // The stored match is overwritten only when scoring succeeds, so a failed scoring leaves it as
  // it was. The default result is returned for an unknown handle.
  return registry().with_match(handle, RegistryResult{UnknownHandle{}}, [](MatchState& match) -> RegistryResult {
    MatchResult result = match_engine::apply_hand_result(match);
    if (!result.ok) return RuleError{std::move(result.error)};
    match = std::move(result.match);
    return Success{match, std::move(result.events)};
  });
}

std::optional<ActionResult> default_action_for_seat(const MatchState& match, Seat seat, const BotLevels& levels) {
  // Wraps the read-only match and the levels so the seat loop can ask whose turn it is. Nothing is
  // stored here.
  const SixTable table{{match, levels}};
  const std::optional<seat_loop::Turn> turn = seat_loop::six_player_turn(table);
  // Only the seat whose turn it is gets an action. Asking for any other seat, or when the loop
  // finds no turn at all, yields none.
  if (!turn.has_value() || turn->seat != seat) return std::nullopt;
  return seat_loop::six_player_bot_move(table, *turn);
}

RegistryResult take_default_action(Handle handle, Seat seat, const BotLevels& levels) {
  return registry().apply_to_round(
      handle, [&](const MatchState& match) { return default_action_for_seat(match, seat, levels); });
}

std::optional<StepResult> resolve_next_bot_step(Handle handle, const BotLevels& levels) {
  return registry().with_match(handle, std::optional<StepResult>{}, [&](MatchState& match) -> std::optional<StepResult> {
    // The status is checked first, so a finished match is never scored again, even if its round is
    // still `Complete`.
    if (match.status == MatchStatus::Complete) return no_step(match);

    // A `Complete` or `NoBid` hand is scored before any turn is looked up, human players or not.
    // The check relies on these two phases being the ones scoring accepts.
    if (match.round.phase == RoundPhase::Complete || match.round.phase == RoundPhase::NoBid) {
      MatchResult scored = match_engine::apply_hand_result(match);
      check(scored.ok, "phase checked Complete/NoBid above");
      match = std::move(scored.match);
      return StepResult{match, std::move(scored.events), true};
    }

    // A pending ask without a bidder is a broken state, and it faults here before any bot acts.
    check(!match.round.pending_kavro_seat.has_value() || match.round.bidder_seat.has_value(),
          "a pending kavro ask always has a bidder");
    const std::optional<seat_loop::Turn> turn = seat_loop::six_player_turn(SixTable{{match, levels}});
    // A human's turn, or no turn at all, leaves the match unchanged with stepped false.
    if (!turn.has_value() || !at(match.players, turn->seat).is_bot) return no_step(match);

    const auto seat = static_cast<Seat>(turn->seat);
    // The action is recomputed from the same match and levels, so it belongs to the seat just
    // found. It is then handed to `commit_bot_step` together with the stored match.
    return zolv::instance::commit_bot_step(match, default_action_for_seat(match, seat, levels));
  });
}

}  // namespace zolv::yorn::instance
