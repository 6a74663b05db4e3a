// The stateful form of the four-player rules: matches kept under numeric
// handles, the rule operations applied to a stored match, and the automatic
// steps (a bot's move, the deferred-trump reveal, the scoring of a finished
// round) that let a caller host a table without keeping the state itself.
//
// Each game has its own registry: a map from handle to match behind one lock
// that every operation holds from the lookup to the replacement of the stored
// state (rules and bot decisions included), and a handle counter that starts
// at 1 and never gives a value out twice. Handles are taken with an atomic
// increment before the lock, so concurrent creations never share a handle.
// The registry template below serves both games; each game's module owns one
// instance of it, so the two maps, locks and counters never meet.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "fault.h"
#include "seat_loop.h"
#include "types.h"
#include "view.h"

namespace zolv::instance {

using Handle = std::uint64_t;

inline constexpr std::string_view kUnknownHandle = "unknown match handle";

// ---------------------------------------------------------------------------
// Results, shared by both games

// The stored match after a successful operation (a copy) and its events.
template <class Match, class Event>
struct Applied {
  Match match;
  std::vector<Event> events;
};

// The player-facing message of the rule that refused; the stored match is
// unchanged.
struct RuleError {
  std::string message;
};

// No match is stored under the handle.
struct UnknownHandle {};

template <class Match, class Event>
using Result = std::variant<Applied<Match, Event>, RuleError, UnknownHandle>;

// One automatic step: the stored match after it (a copy), its events, and
// whether anything happened.
template <class Match, class Event>
struct Step {
  Match match;
  std::vector<Event> events;
  bool stepped = false;
};

// A new match with its handle and the events that created it.
template <class Match, class Event>
struct Created {
  Handle handle = 0;
  Match match;
  std::vector<Event> events;
};

// ---------------------------------------------------------------------------
// Putting a round rule's outcome into a match

// A refusal leaves the match as it was; a success replaces its round.
template <class Match, class Round, class Event>
Result<Match, Event> commit_round(Match& match, BasicActionResult<Round, Event> result) {
  if (!result.ok) return RuleError{std::move(result.error)};
  match.round = std::move(result.round);
  return Applied<Match, Event>{match, std::move(result.events)};
}

// A bot's move chosen from the current state, which must exist and succeed:
// its round replaces the match's round.
template <class Match, class Round, class Event>
Step<Match, Event> commit_bot_step(Match& match, std::optional<BasicActionResult<Round, Event>> action) {
  check(action.has_value(), "phase/seat matched above so a default action must exist");
  check(action->ok, "engine call built from valid current state must succeed");
  match.round = std::move(action->round);
  return Step<Match, Event>{match, std::move(action->events), true};
}

// What both games' seat-loop tables (seat_loop.h) read the same way of a
// stored match: the deck, the cut, the card of a seat's bot level and its
// play. `Game` names the game's match, level array, round operations, match
// view and level choosers.
template <class Game>
struct SeatTable {
  const typename Game::Match& match;
  const typename Game::Levels& levels;

  std::uint32_t deck_size() const { return static_cast<std::uint32_t>(match.round.remaining_deck.size()); }
  static std::uint32_t choose_cut(std::uint32_t n) { return Game::choose_cut(n); }
  auto cut_deck(unsigned seat, std::uint32_t cut_index) const {
    return Game::cut_deck(match.round, static_cast<Seat>(seat), cut_index);
  }
  Card bot_card(unsigned seat) const {
    const auto seat_view = Game::match_view(match, static_cast<Seat>(seat));
    return seat_loop::for_level(at(levels, seat), Game::kChoosers)(seat_view);
  }
  auto play_card(unsigned seat, const Card& card) const {
    return Game::play_card(match.round, static_cast<Seat>(seat), card);
  }
};

// ---------------------------------------------------------------------------
// The registry

template <class Match, class Event>
class Registry {
 public:
  using Outcome = Result<Match, Event>;
  using Success = Applied<Match, Event>;

  // Stores the match under a new handle (1 for the first call of a process,
  // then 2, 3 ...) and returns the handle.
  Handle store(Match match) {
    const Handle handle = next_handle_.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> guard(mutex_);
    matches_.insert_or_assign(handle, std::move(match));
    return handle;
  }

  // Replaces the stored match; an unknown handle is ignored (nothing is stored).
  void replace(Handle handle, Match match) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = matches_.find(handle);
    if (found != matches_.end()) found->second = std::move(match);
  }

  // Removes the entry; an unknown handle is ignored.
  void erase(Handle handle) {
    std::lock_guard<std::mutex> guard(mutex_);
    matches_.erase(handle);
  }

  // Runs `body(stored match)` with the lock held. For an unknown handle it
  // returns `unknown` instead, without calling the body.
  template <class R, class F>
  R with_match(Handle handle, R unknown, F&& body) {
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = matches_.find(handle);
    if (found == matches_.end()) return unknown;
    return std::forward<F>(body)(found->second);
  }

  // What `read(stored match)` gives, or none for an unknown handle.
  template <class F>
  auto inspect(Handle handle, F&& read) {
    using Value = std::invoke_result_t<F&, const Match&>;
    return with_match(handle, std::optional<Value>{},
                      [&](const Match& match) -> std::optional<Value> { return read(match); });
  }

  // Runs a round rule, `rule(stored match)`, with the lock held: a refusal
  // leaves the match as it was, a success replaces its round. A rule that
  // gives none had nothing to do: success with no events.
  template <class F>
  Outcome apply_to_round(Handle handle, F&& rule) {
    return with_match(handle, Outcome{UnknownHandle{}}, [&](Match& match) -> Outcome {
      auto result = rule(std::as_const(match));
      if constexpr (requires { result.has_value(); }) {
        if (!result.has_value()) return Success{match, {}};
        return commit_round(match, std::move(*result));
      } else {
        return commit_round(match, std::move(result));
      }
    });
  }

 private:
  std::mutex mutex_;
  std::unordered_map<Handle, Match> matches_;
  std::atomic<Handle> next_handle_{1};
};

// ---------------------------------------------------------------------------
// The four-player registry

// One level per seat, indexed by seat: 1 plays the level-1 card, 2 the
// level-2 card, any other value the level-3 card. Levels affect the card play
// only.
using BotLevels = std::array<std::uint8_t, kSeats>;

using RegistryResult = Result<MatchState, GameEvent>;
using StepResult = Step<MatchState, GameEvent>;
using CreatedMatch = Created<MatchState, GameEvent>;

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

// The seat's player view of the stored match, or none. A seat above 3 is a
// fault.
std::optional<view::PlayerView> get_player_view(Handle handle, Seat seat);

// The round rules on the stored match's round; on success the round is
// replaced and the rest of the match kept.
RegistryResult cut_deck(Handle handle, Seat seat, std::uint32_t cut_index);
RegistryResult declare_trump(Handle handle, Seat seat, Suit suit);
RegistryResult defer_trump(Handle handle, Seat seat, std::uint8_t position);
RegistryResult reveal_deferred_trump(Handle handle);
RegistryResult play_card(Handle handle, Seat seat, const Card& card);

// Scores the finished round of the stored match; on success the whole match
// is replaced.
RegistryResult advance_round(Handle handle);

// The seat's automatic action on the stored match, bot or human: success with
// no events when the seat has nothing to do.
RegistryResult take_default_action(Handle handle, Seat seat, const BotLevels& levels);

// The automatic action of `seat` in `match`: the hakem's random cut, the
// level-1 trump decision, or the card of the seat's level; none when the seat
// is not the one to act. Takes no lock.
std::optional<ActionResult> default_action_for_seat(const MatchState& match, Seat seat, const BotLevels& levels);

// One automatic step: reveal a deferred trump (whoever the hakem is), score a
// finished round, or let the bot on turn act. Nothing happens (stepped false)
// when the match is over or a human is to act. None for an unknown handle.
std::optional<StepResult> resolve_next_bot_step(Handle handle, const BotLevels& levels);

}  // namespace zolv::instance
