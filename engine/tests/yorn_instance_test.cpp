// The six-player match registry: matches under handles, the rule exports on
// stored matches, default actions and automatic bot steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "export_test_support.h"
#include "ffi.h"
#include "json.h"
#include "rng.h"
#include "yorn/bots/level1.h"
#include "yorn/bots/level2.h"
#include "yorn/bots/level3.h"
#include "yorn/instance.h"
#include "yorn/match_engine.h"
#include "yorn/round.h"
#include "yorn/types.h"
#include "yorn/view.h"
#include "zolv_engine.h"

namespace zolv::yorn {
namespace {

using Generic = json::Generic;
using Players = std::array<PlayerInfo, kSeats>;

using zolv::test_support::take;

// The three unknown-handle replies, one per export family: rule and action envelopes, the player
// view, and the bot step.
const char* const kUnknownEnv = R"({"error":"unknown match handle","ok":false})";
const char* const kUnknownView = R"({"error":"unknown match handle"})";
const char* const kUnknownStep = R"({"error":"unknown match handle","stepped":false})";
// The same six levels as text and as a value. Levels 0, 7 and 255 are outside 1..3;
// `TheCardFollowsTheSeatLevel` shows they play as level 3.
const char* const kLevels = "[1,2,3,0,7,255]";
const instance::BotLevels kLevelSet{1, 2, 3, 0, 7, 255};

// Every seat gets the same `is_bot` flag.
Players roster(bool bots) {
  Players players{};
  for (Seat seat = 0; seat < kSeats; ++seat) players[seat] = PlayerInfo{seat, bots};
  return players;
}

// A new match, the same for every run of the test.
MatchState new_match(const Players& players, std::uint64_t seed = 5) {
  // Seeding first makes `create_match` give the same dealer and deck each time, so tests that
  // build the match twice get equal states.
  rng::seed_for_tests(seed);
  return match_engine::create_match(players).match;
}

// The seat that must act, as the rules have it (none once the hand is over).
std::optional<Seat> acting_seat(const RoundState& round) {
  // When cutting, the first seat in `bid_order` acts, and nobody acts if that list is empty.
  // During play, a pending kavro suit hands the turn to the bidder instead of `turn_seat`.
  // `Complete`, `NoBid` and any other phase have no actor.
  switch (round.phase) {
    case RoundPhase::AwaitingCut:
      return round.bid_order.empty() ? std::nullopt : std::optional<Seat>(round.bid_order.front());
    case RoundPhase::Bidding:
      return round.bid_turn_seat;
    case RoundPhase::Playing:
      return round.pending_kavro_seat.has_value() ? round.bidder_seat : std::optional<Seat>(round.turn_seat);
    default:
      return std::nullopt;
  }
}

// Plays default actions (hand results included) until `done` holds.
MatchState advance_until(MatchState match, const std::function<bool(const MatchState&)>& done) {
  // The loop is capped at 2000 actions. When nobody is to act, the finished hand is scored, which
  // starts the next one, so `done` can be a state in a later hand.
  for (int i = 0; i < 2000 && !done(match); ++i) {
    const std::optional<Seat> seat = acting_seat(match.round);
    if (!seat.has_value()) {
      MatchResult scored = match_engine::apply_hand_result(match);
      EXPECT_TRUE(scored.ok) << scored.error;
      match = scored.match;
      continue;
    }
    // Level 3 at every seat. A failed or missing action breaks the loop so it cannot spin, and the
    // final `EXPECT_TRUE(done(match))` then reports the failure.
    std::optional<ActionResult> action = instance::default_action_for_seat(match, *seat, {3, 3, 3, 3, 3, 3});
    EXPECT_TRUE(action.has_value() && action->ok);
    if (!action.has_value() || !action->ok) break;
    // Only the round changes between hands. Scores and dealer change only through
    // `apply_hand_result` above.
    match.round = action->round;
  }
  EXPECT_TRUE(done(match));
  return match;
}

bool is_bidding(const MatchState& m) { return m.round.phase == RoundPhase::Bidding; }
// Set while the bidder still owes a kavro suit, during which no card can be played. `is_playing`
// excludes exactly this state.
bool kavro_asked(const MatchState& m) { return m.round.pending_kavro_seat.has_value(); }
bool is_playing(const MatchState& m) {
  return m.round.phase == RoundPhase::Playing && !m.round.pending_kavro_seat.has_value();
}
// `NoBid` counts as over, because it also leaves nobody to act and is followed by the hand result.
bool hand_over(const MatchState& m) {
  return m.round.phase == RoundPhase::Complete || m.round.phase == RoundPhase::NoBid;
}

// The match is stored under a new handle, taken from its direct JSON.
std::uint64_t hydrate(const MatchState& match) { return yorn_hydrate_match_json(json::to_direct(match).c_str()); }

// A missing match yields a default `MatchState` after the failed expectation, so the caller's
// comparison fails instead of the test crashing.
MatchState stored(std::uint64_t handle) {
  std::optional<MatchState> match = instance::get_match_state(handle);
  EXPECT_TRUE(match.has_value());
  return match.value_or(MatchState{});
}

// The envelope text a rule export should produce for `match` and `events`, built by
// `zolv::ffi::match_envelope` and `json::dump`.
std::string expected_env(const MatchState& match, const std::vector<GameEvent>& events) {
  return json::dump(zolv::ffi::match_envelope(match, events));
}

// The reply when no bot step is taken: no events, the unchanged match and `stepped` false, written
// through a `Generic` as the export writes it.
std::string no_step_text(const MatchState& match) {
  return json::dump(Generic{{"events", Generic::array()}, {"match", json::to_generic(match)}, {"stepped", false}});
}

std::vector<std::string> event_types(const Generic& events) {
  std::vector<std::string> types;
  for (const Generic& event : events) types.push_back(event.at("type").get<std::string>());
  return types;
}

// The envelope has exactly `events`, `handle` and `match`, and starting with `events` shows its
// keys are sorted. A new match waits for the cut with the full deck, and destroying its handle
// removes it from the registry.
TEST(YornInstance, CreateWritesASortedEnvelopeAndStoresTheMatch) {
  const std::string text = take(yorn_create_match_instance_json(json::to_direct(roster(false)).c_str()));
  const Generic envelope = Generic::parse(text);
  ASSERT_EQ(envelope.size(), 3u);
  EXPECT_TRUE(text.starts_with(R"({"events":[{)")) << text;
  EXPECT_EQ(event_types(envelope.at("events")), std::vector<std::string>{"hand_started"});
  const auto handle = envelope.at("handle").get<std::uint64_t>();
  EXPECT_GT(handle, 0u);
  const MatchState match = json::decode<MatchState>(envelope.at("match").dump());
  EXPECT_EQ(stored(handle), match);
  EXPECT_EQ(match.round.phase, RoundPhase::AwaitingCut);
  EXPECT_EQ(match.round.remaining_deck.size(), kDeckSize);
  yorn_destroy_match(handle);
  EXPECT_FALSE(instance::get_match_state(handle).has_value());
}

// A destroyed handle is never reissued: hydrating the same match again yields a larger handle.
TEST(YornInstance, HandlesAreNeverReissued) {
  const MatchState match = new_match(roster(false));
  const std::uint64_t first = hydrate(match);
  yorn_destroy_match(first);
  const std::uint64_t second = hydrate(match);
  EXPECT_GT(second, first);
  EXPECT_EQ(stored(second), match);
  yorn_destroy_match(second);
}

// Three unknown handles: 0, one that was issued and destroyed, and the largest 64-bit value. Every
// export must answer with its unknown-handle reply. Destroying or setting state on them must not
// create a match.
TEST(YornInstance, UnknownHandles) {
  const MatchState match = new_match(roster(false));
  const std::uint64_t destroyed = hydrate(match);
  yorn_destroy_match(destroyed);
  for (std::uint64_t handle : {std::uint64_t{0}, destroyed, ~std::uint64_t{0}}) {
    SCOPED_TRACE(handle);
    EXPECT_EQ(take(yorn_cut_deck_instance_json(handle, 1, 3)), kUnknownEnv);
    EXPECT_EQ(take(yorn_place_bid_instance_json(handle, 1, 6)), kUnknownEnv);
    EXPECT_EQ(take(yorn_pass_bid_instance_json(handle, 1)), kUnknownEnv);
    EXPECT_EQ(take(yorn_declare_kavro_instance_json(handle, 1, R"("S")")), kUnknownEnv);
    EXPECT_EQ(take(yorn_play_card_instance_json(handle, 1, R"({"suit":"S","rank":3})")), kUnknownEnv);
    EXPECT_EQ(take(yorn_advance_hand_json(handle)), kUnknownEnv);
    EXPECT_EQ(take(yorn_take_default_action_json(handle, 1, kLevels)), kUnknownEnv);
    EXPECT_EQ(take(yorn_get_player_view_instance_json(handle, 1)), kUnknownView);
    EXPECT_EQ(take(yorn_resolve_next_bot_step_json(handle, kLevels)), kUnknownStep);
    yorn_destroy_match(handle);
    // Setting the state of an unknown handle stores nothing.
    yorn_set_match_state_json(handle, json::to_direct(match).c_str());
    EXPECT_FALSE(instance::get_match_state(handle).has_value());
    EXPECT_EQ(take(yorn_advance_hand_json(handle)), kUnknownEnv);
  }
}

// After `set_match_state`, the handle holds the given match exactly, here one already in bidding.
TEST(YornInstance, SetMatchStateReplacesTheStoredMatch) {
  const MatchState match = new_match(roster(false));
  const std::uint64_t handle = hydrate(match);
  const MatchState later = advance_until(match, is_bidding);
  yorn_set_match_state_json(handle, json::to_direct(later).c_str());
  EXPECT_EQ(stored(handle), later);
  yorn_destroy_match(handle);
}

// `other` is the seat after the one to bid. Its bid, pass and cut are all refused with the rule's
// message, and advancing an unfinished hand is refused too. Neither the player view nor the stored
// match may change.
TEST(YornInstance, RuleErrorLeavesTheMatchUnchanged) {
  const MatchState match = advance_until(new_match(roster(false)), is_bidding);
  const std::uint64_t handle = hydrate(match);
  const auto other = static_cast<Seat>((match.round.bid_turn_seat + 1) % kSeats);
  const std::string view_before = take(yorn_get_player_view_instance_json(handle, other));
  EXPECT_EQ(take(yorn_place_bid_instance_json(handle, other, 6)), R"({"error":"It is not your turn to bid.","ok":false})");
  EXPECT_EQ(take(yorn_pass_bid_instance_json(handle, other)), R"({"error":"It is not your turn to bid.","ok":false})");
  EXPECT_EQ(take(yorn_cut_deck_instance_json(handle, other, 0)), R"({"error":"The deck cannot be cut right now.","ok":false})");
  EXPECT_EQ(take(yorn_advance_hand_json(handle)),
            R"({"error":"applyHandResult called before the hand finished.","ok":false})");
  EXPECT_EQ(take(yorn_get_player_view_instance_json(handle, other)), view_before);
  EXPECT_EQ(stored(handle), match);
  yorn_destroy_match(handle);
}

// Each rule export through a handle gives the pure rule's round, placed in the
// stored match, and the rule's events, in a sorted envelope.
TEST(YornInstance, RuleExportsApplyThePureRulesToTheStoredMatch) {
  MatchState expected = new_match(roster(false));
  const std::uint64_t handle = hydrate(expected);
  // `expected` follows the pure rules step by step. After each export call, both its text and the
  // stored match must equal what the pure rule gives when applied to the same round.
  auto check_step = [&](const std::string& text, const ActionResult& pure) {
    ASSERT_TRUE(pure.ok) << pure.error;
    expected.round = pure.round;
    EXPECT_EQ(text, expected_env(expected, pure.events));
    EXPECT_EQ(stored(handle), expected);
  };
  // The cut index 20 is fixed, and the first seat in `bid_order` makes the cut.
  const Seat cutter = expected.round.bid_order.front();
  check_step(take(yorn_cut_deck_instance_json(handle, cutter, 20)), round::cut_deck(expected.round, cutter, 20));
  // The first seat opens at the minimum, everyone else passes.
  while (expected.round.phase == RoundPhase::Bidding) {
    const Seat seat = expected.round.bid_turn_seat;
    // The first seat to bid opens at the minimum and every later seat passes, so the opener wins
    // the bid and is then asked for a kavro suit.
    if (!expected.round.highest_bid.has_value()) {
      const std::uint32_t amount = expected.round.bid_minimum;
      check_step(take(yorn_place_bid_instance_json(handle, seat, amount)), round::place_bid(expected.round, seat, amount));
    } else {
      check_step(take(yorn_pass_bid_instance_json(handle, seat)), round::pass_bid(expected.round, seat));
    }
  }
  ASSERT_EQ(expected.round.phase, RoundPhase::Playing);
  // At most 18 plays are driven, enough to cover several tricks. Each play is the first legal card
  // for the suit led, or for no led suit on an empty trick.
  for (int plays = 0; plays < 18 && expected.round.phase == RoundPhase::Playing; ++plays) {
    if (expected.round.pending_kavro_seat.has_value()) {
      const Seat bidder = *expected.round.bidder_seat;
      check_step(take(yorn_declare_kavro_instance_json(handle, bidder, R"("D")")),
                 round::declare_kavro(expected.round, bidder, Suit::D));
      continue;
    }
    const Seat seat = expected.round.turn_seat;
    const std::optional<Suit> led = expected.round.current_trick.plays.empty()
                                        ? std::nullopt
                                        : std::optional<Suit>(expected.round.current_trick.plays.front().card.suit);
    const Card card = round::legal_moves(expected.round.hands[seat], led).front();
    check_step(take(yorn_play_card_instance_json(handle, seat, json::to_direct(card).c_str())),
               round::play_card(expected.round, seat, card));
  }
  // The bidder must have named a kavro suit within these steps.
  EXPECT_TRUE(expected.round.kavro_suit.has_value());
  yorn_destroy_match(handle);
}

TEST(YornInstance, AdvanceHandAppliesTheHandResult) {
  const MatchState match = advance_until(new_match(roster(false)), hand_over);
  const std::uint64_t handle = hydrate(match);
  // Applying the result shuffles the next deck, so both the pure call and the export run from seed
  // 8.
  rng::seed_for_tests(8);  // the next deck's shuffle
  const MatchResult pure = match_engine::apply_hand_result(match);
  ASSERT_TRUE(pure.ok);
  rng::seed_for_tests(8);
  EXPECT_EQ(take(yorn_advance_hand_json(handle)), expected_env(pure.match, pure.events));
  EXPECT_EQ(stored(handle), pure.match);
  yorn_destroy_match(handle);
}

// Reading the view by handle must give the same text as the stateless view export does from the
// match text. It starts with `seat` and then `dealerSeat`, in declaration order rather than sorted
// order.
TEST(YornInstance, PlayerViewIsWrittenInDeclarationOrder) {
  const MatchState match = advance_until(new_match(roster(false)), is_playing);
  const std::uint64_t handle = hydrate(match);
  const std::string text = json::to_direct(match);
  for (Seat seat = 0; seat < kSeats; ++seat) {
    EXPECT_EQ(take(yorn_get_player_view_instance_json(handle, seat)), take(yorn_get_player_view_json(text.c_str(), seat)));
  }
  EXPECT_TRUE(take(yorn_get_player_view_instance_json(handle, 2)).starts_with(R"({"seat":2,"dealerSeat":)"));
  yorn_destroy_match(handle);
}

// Each case is a seat with nothing to do at that moment: the wrong cutter, an empty `bid_order`,
// bidding or playing out of turn, a non-bidder while kavro is pending, and a finished hand. There
// must be no default action, the export must return the match unchanged with no events, and the
// stored match must stay the same.
TEST(YornInstance, DefaultActionForASeatWithNothingToDo) {
  const MatchState fresh = new_match(roster(false));
  MatchState no_order = fresh;
  no_order.round.bid_order.clear();
  const MatchState bidding = advance_until(fresh, is_bidding);
  const MatchState asked = advance_until(fresh, kavro_asked);
  const MatchState playing = advance_until(fresh, is_playing);
  const MatchState over = advance_until(fresh, hand_over);
  struct Case {
    const char* name;
    const MatchState& match;
    Seat seat;
  };
  const Case cases[] = {
      {"cut by a seat that is not the cutter", fresh, static_cast<Seat>((fresh.round.bid_order.front() + 1) % kSeats)},
      {"cut with nobody to cut", no_order, 0},
      {"bid out of turn", bidding, static_cast<Seat>((bidding.round.bid_turn_seat + 1) % kSeats)},
      {"kavro asked, not the bidder", asked, static_cast<Seat>((*asked.round.bidder_seat + 1) % kSeats)},
      {"kavro asked, the seat that asked", asked, *asked.round.pending_kavro_seat},
      {"a card out of turn", playing, static_cast<Seat>((playing.round.turn_seat + 1) % kSeats)},
      {"the hand is over", over, over.round.turn_seat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // If the seat that asked for kavro is itself the bidder, it does have an action, so that case
    // is skipped.
    if (c.match.round.pending_kavro_seat.has_value() && c.seat == c.match.round.bidder_seat) continue;
    EXPECT_FALSE(instance::default_action_for_seat(c.match, c.seat, kLevelSet).has_value());
    const std::uint64_t handle = hydrate(c.match);
    EXPECT_EQ(take(yorn_take_default_action_json(handle, c.seat, kLevels)), expected_env(c.match, {}));
    EXPECT_EQ(stored(handle), c.match);
    yorn_destroy_match(handle);
  }
}

TEST(YornInstance, DefaultCutBidAndKavro) {
  // The cut: a random index within the deck.
  const MatchState fresh = new_match(roster(false));
  const Seat cutter = fresh.round.bid_order.front();
  for (int i = 0; i < 20; ++i) {
    std::optional<ActionResult> action = instance::default_action_for_seat(fresh, cutter, kLevelSet);
    ASSERT_TRUE(action.has_value() && action->ok);
    const auto* deck_cut = std::get_if<event::DeckCut>(&action->events.front());
    ASSERT_NE(deck_cut, nullptr);
    EXPECT_LE(deck_cut->cut_index, kDeckSize);
  }
  // The bid and the kavro suit are the level-1 decisions at every level.
  const MatchState bidding = advance_until(fresh, is_bidding);
  const MatchState asked = advance_until(fresh, kavro_asked);
  const Seat bidder_turn = bidding.round.bid_turn_seat;
  const std::optional<std::uint32_t> bid = bots::level1::choose_bid(view::get_match_view(bidding, bidder_turn));
  const ActionResult pure_bid = bid.has_value() ? round::place_bid(bidding.round, bidder_turn, *bid)
                                                : round::pass_bid(bidding.round, bidder_turn);
  const Seat bidder = *asked.round.bidder_seat;
  const ActionResult pure_kavro =
      round::declare_kavro(asked.round, bidder, bots::level1::choose_kavro(asked.round.hands[bidder]));
  // Every level, including the out-of-range 0 and 7, gives exactly the same round as level 1's bid
  // and kavro choice.
  for (std::uint8_t level : {1, 2, 3, 0, 7}) {
    SCOPED_TRACE(static_cast<int>(level));
    instance::BotLevels levels{};
    levels.fill(level);
    std::optional<ActionResult> action = instance::default_action_for_seat(bidding, bidder_turn, levels);
    ASSERT_TRUE(action.has_value() && action->ok);
    EXPECT_EQ(action->round, pure_bid.round);
    action = instance::default_action_for_seat(asked, bidder, levels);
    ASSERT_TRUE(action.has_value() && action->ok);
    EXPECT_EQ(action->round, pure_kavro.round);
  }
  // A human bidder's kavro is taken too when asked for.
  MatchState human = asked;
  human.players = roster(false);
  const std::uint64_t handle = hydrate(human);
  const Generic envelope = Generic::parse(take(yorn_take_default_action_json(handle, bidder, kLevels)));
  EXPECT_EQ(event_types(envelope.at("events")), std::vector<std::string>{"kavro_declared"});
  EXPECT_EQ(stored(handle).round, pure_kavro.round);
  yorn_destroy_match(handle);
}

// Levels 1 and 2 select those card choices; 0, 3, 7 and 255 play level 3.
TEST(YornInstance, TheCardFollowsTheSeatLevel) {
  // A turn at which levels 2 and 3 choose different cards.
  const MatchState match = advance_until(new_match(roster(false)), [](const MatchState& m) {
    // The match is advanced to a turn where levels 2 and 3 disagree, so a card taken from the
    // wrong level would show up as a failure.
    if (!is_playing(m)) return false;
    const view::MatchView v = view::get_match_view(m, m.round.turn_seat);
    return !(bots::level2::choose_card_level2(v) == bots::level3::choose_card_level3(v));
  });
  const Seat seat = match.round.turn_seat;
  const view::MatchView seat_view = view::get_match_view(match, seat);
  struct Case {
    std::uint8_t level;
    Card (*choose)(const view::MatchView&);
  };
  const Case cases[] = {
      {1, bots::level1::choose_card_level1}, {2, bots::level2::choose_card_level2},
      {3, bots::level3::choose_card_level3}, {0, bots::level3::choose_card_level3},
      {7, bots::level3::choose_card_level3}, {255, bots::level3::choose_card_level3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.level));
    instance::BotLevels levels{};
    // The other seats are set to a level different from the one under test, so the choice can only
    // come from this seat's own level.
    levels.fill(c.level == 1 ? 2 : 1);  // every other seat at another level
    levels[seat] = c.level;
    // The same seed is used before both the direct choice and the default action, so any random
    // draw inside a card choice matches on both sides.
    rng::seed_for_tests(13);
    const Card expected = c.choose(seat_view);
    rng::seed_for_tests(13);
    std::optional<ActionResult> action = instance::default_action_for_seat(match, seat, levels);
    ASSERT_TRUE(action.has_value() && action->ok) << (action ? action->error : "none");
    const auto* played = std::get_if<event::CardPlayed>(&action->events.front());
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->seat, seat);
    EXPECT_EQ(played->card, expected);
  }
}

// On a new match, a step cuts only if the cutter is a bot. The cut is then the only event, and the
// round moves to bidding.
TEST(YornInstance, StepOnANewMatchCutsForABotCutterOnly) {
  MatchState match = new_match(roster(false));
  const Seat cutter = match.round.bid_order.front();
  match.players[cutter].is_bot = true;
  std::uint64_t handle = hydrate(match);
  Generic envelope = Generic::parse(take(yorn_resolve_next_bot_step_json(handle, kLevels)));
  EXPECT_TRUE(envelope.at("stepped").get<bool>());
  EXPECT_EQ(event_types(envelope.at("events")), std::vector<std::string>{"deck_cut"});
  EXPECT_EQ(stored(handle).round.phase, RoundPhase::Bidding);
  yorn_destroy_match(handle);

  // The cutter human (everyone else a bot): nothing happens.
  MatchState human = new_match(roster(true));
  // Every seat is a bot except the cutter.
  human.players[human.round.bid_order.front()].is_bot = false;
  handle = hydrate(human);
  EXPECT_EQ(take(yorn_resolve_next_bot_step_json(handle, kLevels)), no_step_text(human));
  EXPECT_EQ(stored(handle), human);
  yorn_destroy_match(handle);

  // Nobody to cut: no step either.
  MatchState no_order = new_match(roster(true));
  // With an empty `bid_order` nobody can cut, so no step is taken even with all bots.
  no_order.round.bid_order.clear();
  handle = hydrate(no_order);
  EXPECT_EQ(take(yorn_resolve_next_bot_step_json(handle, kLevels)), no_step_text(no_order));
  yorn_destroy_match(handle);
}

// Each case makes the acting seat human, while the other seats stay bots. The step must then do
// nothing and store nothing.
TEST(YornInstance, StepWithAHumanToActChangesNothing) {
  const MatchState fresh = new_match(roster(true));
  struct Case {
    const char* name;
    MatchState match;
  };
  std::vector<Case> cases = {
      {"a human to bid", advance_until(fresh, is_bidding)},
      {"a human bidder asked for kavro", advance_until(fresh, kavro_asked)},
      {"a human to play", advance_until(fresh, is_playing)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Seat> seat = acting_seat(c.match.round);
    ASSERT_TRUE(seat.has_value());
    c.match.players[*seat].is_bot = false;
    const std::uint64_t handle = hydrate(c.match);
    EXPECT_EQ(take(yorn_resolve_next_bot_step_json(handle, kLevels)), no_step_text(c.match));
    EXPECT_EQ(stored(handle), c.match);
    yorn_destroy_match(handle);
  }
}

// All six seats are human, yet a finished hand is still scored by a step. It gives `hand_won` and
// then either the next `hand_started` or `match_won`.
TEST(YornInstance, StepAppliesAFinishedHandWhoeverActsNext) {
  const MatchState match = advance_until(new_match(roster(false)), hand_over);
  const std::uint64_t handle = hydrate(match);
  const Generic envelope = Generic::parse(take(yorn_resolve_next_bot_step_json(handle, kLevels)));
  EXPECT_TRUE(envelope.at("stepped").get<bool>());
  const std::vector<std::string> types = event_types(envelope.at("events"));
  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(types[0], "hand_won");
  EXPECT_TRUE(types[1] == "hand_started" || types[1] == "match_won") << types[1];
  // The next hand waits for its human cutter.
  EXPECT_FALSE(Generic::parse(take(yorn_resolve_next_bot_step_json(handle, kLevels))).at("stepped").get<bool>());
  yorn_destroy_match(handle);
}

// Six bots at six levels: the steps alone play the match to a lead of 50.
TEST(YornInstance, BotsPlayAWholeMatchByStepping) {
  // With six bots at levels 1, 2, 3, 0, 7 and 255, every step must act. The match it returns must
  // equal the stored one. The loop ends at the `match_won` that follows a `hand_won`, or fails
  // after 20000 steps.
  const std::string created = take(yorn_create_match_instance_json(json::to_direct(roster(true)).c_str()));
  const auto handle = Generic::parse(created).at("handle").get<std::uint64_t>();
  int steps = 0;
  bool match_won = false;
  while (!match_won) {
    ASSERT_LT(++steps, 20000) << "the match does not end";
    const Generic envelope = Generic::parse(take(yorn_resolve_next_bot_step_json(handle, kLevels)));
    ASSERT_TRUE(envelope.at("stepped").get<bool>());
    const std::vector<std::string> types = event_types(envelope.at("events"));
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(json::decode<MatchState>(envelope.at("match").dump()), stored(handle));
    if (types.front() == "hand_won") {
      ASSERT_EQ(types.size(), 2u);
      match_won = types[1] == "match_won";
      if (!match_won) {
        EXPECT_EQ(types[1], "hand_started");
      }
    }
  }
  // A completed match has a lead of at least `kWinningLead`. Further steps leave it unchanged,
  // with no step taken.
  const MatchState final_match = stored(handle);
  EXPECT_EQ(final_match.status, MatchStatus::Complete);
  EXPECT_GE(final_match.lead, kWinningLead);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(take(yorn_resolve_next_bot_step_json(handle, kLevels)), no_step_text(final_match));
    EXPECT_EQ(stored(handle), final_match);
  }
  yorn_destroy_match(handle);
}

TEST(YornInstanceDeathTest, BadArgumentsEndTheProcess) {
  const std::uint64_t handle = hydrate(new_match(roster(false)));
  // A level list of four entries, a level of -1, and a roster of four players do not decode, and
  // seat 6 is out of range. Each ends the process with the message shown.
  EXPECT_DEATH(yorn_resolve_next_bot_step_json(handle, "[1,2,3,0]"), "FFI input must decode to the expected shape: ");
  EXPECT_DEATH(yorn_take_default_action_json(handle, 0, "[1,2,3,0,1,-1]"), "FFI input must decode to the expected shape: ");
  EXPECT_DEATH(yorn_create_match_instance_json(
                   R"([{"seat":0,"isBot":true},{"seat":1,"isBot":true},{"seat":2,"isBot":true},{"seat":3,"isBot":true}])"),
               "FFI input must decode to the expected shape: ");
  EXPECT_DEATH(yorn_get_player_view_instance_json(handle, 6), "out of range");
  yorn_destroy_match(handle);
}

}  // namespace
}  // namespace zolv::yorn
