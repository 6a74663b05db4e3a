// The stateful form of the six-player rules: matches kept under numeric
// handles, the rule operations applied to a stored match, and the automatic
// steps (a bot's cut, bid, kavro or card, and the scoring of a finished hand).
//
// Its registry is the twin of the four-player one (instance.h) and entirely
// separate from it: its own map, lock and handle counter, never held together
// with the other game's lock.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "../instance.h"  // the registry and result types both games share
#include "yorn/types.h"
#include "yorn/view.h"

namespace zolv::yorn::instance {

using Handle = zolv::instance::Handle;
using zolv::instance::kUnknownHandle;
using zolv::instance::RuleError;
using zolv::instance::UnknownHandle;

// One level per seat, indexed by seat: 1 plays the level-1 card, 2 the
// level-2 card, any other value the level-3 card. The cut, the bid and the
// kavro suit are the same at every level.
using BotLevels = std::array<std::uint8_t, kSeats>;

using Success = zolv::instance::Applied<MatchState, GameEvent>;
using RegistryResult = zolv::instance::Result<MatchState, GameEvent>;
using StepResult = zolv::instance::Step<MatchState, GameEvent>;
using CreatedMatch = zolv::instance::Created<MatchState, GameEvent>;

// A new match (random dealer and shuffle) stored under a new handle.
CreatedMatch create_match(const std::array<PlayerInfo, kSeats>& players);

// Stores the state as it is, unchecked, under a new handle.
Handle hydrate_match(MatchState state);

// Replaces the stored match; an unknown handle is ignored (nothing is stored).
void set_match_state(Handle handle, MatchState state);

// Removes the entry; an unknown handle is ignored.
void destroy_match(Handle handle);

// A copy of the stored match, or none.
std::optional<MatchState> get_match_state(Handle handle);

// The seat's player view of the stored match, or none. A seat above 5 is a
// fault.
std::optional<view::PlayerView> get_player_view(Handle handle, Seat seat);

// The hand rules on the stored match's round; on success the round is
// replaced and the rest of the match kept.
RegistryResult cut_deck(Handle handle, Seat seat, std::uint32_t cut_index);
RegistryResult place_bid(Handle handle, Seat seat, std::uint32_t amount);
RegistryResult pass_bid(Handle handle, Seat seat);
RegistryResult declare_kavro(Handle handle, Seat seat, Suit suit);
RegistryResult play_card(Handle handle, Seat seat, const Card& card);

// Applies the finished hand's outcome; on success the whole match is replaced.
RegistryResult advance_hand(Handle handle);

// The seat's automatic action on the stored match, bot or human: success with
// no events when the seat has nothing to do.
RegistryResult take_default_action(Handle handle, Seat seat, const BotLevels& levels);

// The automatic action of `seat` in `match`: the cutter's random cut, the
// level-1 bid or pass, the bidder's level-1 kavro suit once asked, or the card
// of the seat's level; none when the seat has nothing to do. Takes no lock.
std::optional<ActionResult> default_action_for_seat(const MatchState& match, Seat seat, const BotLevels& levels);

// One automatic step: score a finished hand (whoever the players are), or let
// the bot that must act do so. Nothing happens (stepped false) when the match
// is over or a human must act. None for an unknown handle.
std::optional<StepResult> resolve_next_bot_step(Handle handle, const BotLevels& levels);

}  // namespace zolv::yorn::instance
