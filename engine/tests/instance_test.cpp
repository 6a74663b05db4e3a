// The four-player match registry: matches under handles, the rule exports on
// stored matches, default actions and automatic bot steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "bots/level1.h"
#include "bots/level2.h"
#include "bots/level3.h"
#include "export_test_support.h"
#include "ffi.h"
#include "instance.h"
#include "json.h"
#include "match_engine.h"
#include "rng.h"
#include "round.h"
#include "sample_states.h"
#include "types.h"
#include "view.h"
#include "zolv_engine.h"

namespace zolv {
namespace {

using Generic = json::Generic;

using zolv::test_support::take;

// For an unknown handle every export gives an error value. Rule exports add ok:false, the view
// gives only the error, and the step adds stepped:false. None of them ends the process.
const char* const kUnknownEnv = R"({"error":"unknown match handle","ok":false})";
const char* const kUnknownView = R"({"error":"unknown match handle"})";
const char* const kUnknownStep = R"({"error":"unknown match handle","stepped":false})";
// One level per seat, in seat order. Seat 3's 0 acts as level 3 (see TheCardFollowsTheSeatLevel).
const char* const kLevels = "[1,2,3,0]";

std::array<PlayerInfo, kSeats> roster(bool bot0, bool bot1, bool bot2, bool bot3) {
  return {PlayerInfo{0, bot0}, PlayerInfo{1, bot1}, PlayerInfo{2, bot2}, PlayerInfo{3, bot3}};
}

// A match with a fixed deck: dealer 1, so seat 0 is the hakem.
MatchState fixed_match(const std::array<PlayerInfo, kSeats>& players) {
  // Dealer 1 and the fixed sample deck give the same starting match on every call, so two calls
  // compare equal.
  return match_engine::create_match_with_deck(players, 1, samples::mixed_deck()).value.match;
}

// Takes the match by value and returns the copy with the hakem's cut at index 17. EXPECT flags a
// rejected cut, and the round is replaced either way.
MatchState cut(MatchState match) {
  ActionResult result = round::cut_deck(match.round, match.round.hakem_seat, 17);
  EXPECT_TRUE(result.ok) << result.error;
  match.round = result.round;
  return match;
}

// A cut match whose hakem then defers the trump to round::kDeferLate. This leaves a round waiting
// for the deferred reveal.
MatchState deferred(MatchState match) {
  match = cut(std::move(match));
  ActionResult result = round::defer_trump(match.round, match.round.hakem_seat, round::kDeferLate);
  EXPECT_TRUE(result.ok) << result.error;
  match.round = result.round;
  return match;
}

// Stores a copy of the match under a new handle, sent as direct-order text through the hydrate
// export.
std::uint64_t hydrate(const MatchState& match) { return kavro_hydrate_match_json(json::to_direct(match).c_str()); }

MatchState stored(std::uint64_t handle) {
  std::optional<MatchState> match = instance::get_match_state(handle);
  EXPECT_TRUE(match.has_value());
  // A missing handle is flagged, and an empty default match is returned, so the caller's
  // comparison fails instead of reading a missing value.
  return match.value_or(MatchState{});
}

std::string expected_env(const MatchState& match, const std::vector<GameEvent>& events) {
  // The sorted envelope a successful rule export should write for this match and these events.
  return json::dump(ffi::match_envelope(match, events));
}

std::vector<std::string> event_types(const Generic& events) {
  std::vector<std::string> types;
  for (const Generic& event : events) types.push_back(event.at("type").get<std::string>());
  return types;
}

TEST(KavroInstance, CreateWritesASortedEnvelopeAndStoresTheMatch) {
  // Creation both writes the envelope and stores the match. The stored copy must equal the one in
  // the envelope.
  const std::string text = take(kavro_create_match_json(json::to_direct(samples::players()).c_str()));
  EXPECT_TRUE(text.starts_with(R"({"events":[{"dealerSeat":)")) << text;
  const Generic envelope = Generic::parse(text);
  // Exactly three keys: events, handle and match. Unlike the rule exports there is no ok key.
  ASSERT_EQ(envelope.size(), 3u);
  EXPECT_EQ(event_types(envelope.at("events")), std::vector<std::string>{"round_started"});
  const auto handle = envelope.at("handle").get<std::uint64_t>();
  EXPECT_GT(handle, 0u);
  const MatchState match = json::decode<MatchState>(envelope.at("match").dump());
  EXPECT_EQ(stored(handle), match);
  EXPECT_EQ(match.players, samples::players());
  EXPECT_EQ(match.round.phase, RoundPhase::AwaitingCut);
  EXPECT_EQ(match.round.remaining_deck.size(), 52u);
  // Destroying the handle removes the stored match.
  kavro_destroy_match(handle);
  EXPECT_FALSE(instance::get_match_state(handle).has_value());
}

// Handle numbers keep rising after destroys, so a destroyed handle's number is not handed out
// again and a stale handle cannot reach a newer match.
TEST(KavroInstance, HandlesAreNeverReissued) {
  const MatchState match = fixed_match(samples::players());
  const std::uint64_t first = hydrate(match);
  const std::uint64_t second = hydrate(match);
  EXPECT_GT(second, first);
  kavro_destroy_match(second);
  kavro_destroy_match(first);
  const std::uint64_t third = hydrate(match);
  EXPECT_GT(third, second);
  EXPECT_EQ(stored(third), match);
  kavro_destroy_match(third);
}

TEST(KavroInstance, UnknownHandles) {
  const std::uint64_t destroyed = hydrate(fixed_match(samples::players()));
  kavro_destroy_match(destroyed);
  // Zero, a destroyed handle and the largest 64-bit value all act as unknown.
  for (std::uint64_t handle : {std::uint64_t{0}, destroyed, ~std::uint64_t{0}}) {
    SCOPED_TRACE(handle);
    EXPECT_EQ(take(kavro_cut_deck_json(handle, 0, 3)), kUnknownEnv);
    EXPECT_EQ(take(kavro_declare_trump_json(handle, 0, R"("S")")), kUnknownEnv);
    EXPECT_EQ(take(kavro_defer_trump_json(handle, 0, 11)), kUnknownEnv);
    EXPECT_EQ(take(kavro_reveal_deferred_trump_json(handle)), kUnknownEnv);
    EXPECT_EQ(take(kavro_play_card_json(handle, 0, R"({"suit":"S","rank":2})")), kUnknownEnv);
    EXPECT_EQ(take(kavro_advance_round_json(handle)), kUnknownEnv);
    EXPECT_EQ(take(kavro_take_default_action_json(handle, 0, kLevels)), kUnknownEnv);
    EXPECT_EQ(take(kavro_get_player_view_json(handle, 0)), kUnknownView);
    EXPECT_EQ(take(kavro_resolve_next_bot_step_json(handle, kLevels)), kUnknownStep);
    // Destroying an unknown handle is allowed and changes nothing that the following checks can
    // see.
    kavro_destroy_match(handle);
    // Setting the state of an unknown handle stores nothing.
    kavro_set_match_state_json(handle, json::to_direct(fixed_match(samples::players())).c_str());
    EXPECT_FALSE(instance::get_match_state(handle).has_value());
    EXPECT_EQ(take(kavro_get_player_view_json(handle, 0)), kUnknownView);
  }
}

TEST(KavroInstance, SetMatchStateReplacesTheStoredMatch) {
  const std::uint64_t handle = hydrate(fixed_match(samples::players()));
  const MatchState later = cut(fixed_match(samples::players()));
  // Setting the state swaps the whole stored match for the decoded one.
  kavro_set_match_state_json(handle, json::to_direct(later).c_str());
  EXPECT_EQ(stored(handle), later);
  kavro_destroy_match(handle);
}

TEST(KavroInstance, RuleErrorLeavesTheMatchUnchanged) {
  const MatchState match = fixed_match(samples::players());
  const std::uint64_t handle = hydrate(match);
  ASSERT_EQ(match.round.hakem_seat, 0);
  // Seat 2 is not the hakem. Each rejected action returns the rule's own message, and none of them
  // touches the store.
  EXPECT_EQ(take(kavro_cut_deck_json(handle, 2, 10)), R"({"error":"Only the hakem may cut the deck.","ok":false})");
  EXPECT_EQ(take(kavro_advance_round_json(handle)),
            R"({"error":"applyRoundResult called before the round finished.","ok":false})");
  EXPECT_EQ(take(kavro_reveal_deferred_trump_json(handle)),
            R"({"error":"There is no deferred trump to reveal right now.","ok":false})");
  EXPECT_EQ(take(kavro_play_card_json(handle, 0, R"({"suit":"S","rank":2})")),
            R"({"error":"No card can be played right now.","ok":false})");
  EXPECT_EQ(stored(handle), match);
  kavro_destroy_match(handle);
}

// Each rule export through a handle gives the pure rule's round, placed in the
// stored match, and the rule's events, in a sorted envelope.
TEST(KavroInstance, RuleExportsApplyThePureRulesToTheStoredMatch) {
  // expected follows what the store should hold. check_step applies each pure result to it and
  // compares both the export text and the stored match.
  MatchState expected = fixed_match(samples::players());
  std::uint64_t handle = hydrate(expected);
  // Captures by reference, so expected and handle stay current across calls and over the second
  // scenario below.
  auto check_step = [&](const std::string& text, const ActionResult& pure) {
    ASSERT_TRUE(pure.ok) << pure.error;
    expected.round = pure.round;
    EXPECT_EQ(text, expected_env(expected, pure.events));
    EXPECT_EQ(stored(handle), expected);
    EXPECT_TRUE(text.starts_with(R"({"events":[)")) << text;
    EXPECT_TRUE(text.ends_with(R"(,"ok":true})")) << text;
  };
  // expected.round changes only inside check_step. The pure call still sees the round from before
  // the step, whichever argument C++ evaluates first.
  check_step(take(kavro_cut_deck_json(handle, 0, 17)), round::cut_deck(expected.round, 0, 17));
  check_step(take(kavro_declare_trump_json(handle, 0, R"("H")")), round::declare_trump(expected.round, 0, Suit::H));
  // Each turn plays the first legal card of the seat on turn. With four seats, six plays finish
  // one trick and start the next.
  for (int i = 0; i < 6; ++i) {
    const Seat seat = expected.round.turn_seat;
    const Card card = round::legal_moves(expected.round.hands[seat], round::lead_suit(expected.round.current_trick)).front();
    check_step(take(kavro_play_card_json(handle, seat, json::to_direct(card).c_str())),
               round::play_card(expected.round, seat, card));
  }
  kavro_destroy_match(handle);

  // A new match, cut but not declared, so the defer and reveal exports can be followed from their
  // start.
  expected = cut(fixed_match(samples::players()));
  handle = hydrate(expected);
  check_step(take(kavro_defer_trump_json(handle, 0, 11)), round::defer_trump(expected.round, 0, 11));
  check_step(take(kavro_reveal_deferred_trump_json(handle)), round::reveal_deferred_trump(expected.round));
  // The reveal moves the round into play.
  EXPECT_EQ(stored(handle).round.phase, RoundPhase::Playing);
  kavro_destroy_match(handle);
}

TEST(KavroInstance, AdvanceRoundScoresAFinishedRound) {
  MatchState match = samples::mid_round_match();
  // Finish the round by default actions, then score it through the handle.
  const instance::BotLevels levels{2, 2, 2, 2};
  // Plays the round out by default actions at level 2 so that it can be scored.
  while (match.round.phase != RoundPhase::Complete) {
    std::optional<ActionResult> action = instance::default_action_for_seat(match, match.round.turn_seat, levels);
    ASSERT_TRUE(action.has_value() && action->ok);
    match.round = action->round;
  }
  const std::uint64_t handle = hydrate(match);
  // A kot reshuffles the next deck: the same seed makes both draws alike.
  rng::seed_for_tests(21);
  const match_engine::MatchResult pure = match_engine::apply_round_result(match);
  ASSERT_TRUE(pure.ok);
  rng::seed_for_tests(21);
  EXPECT_EQ(take(kavro_advance_round_json(handle)), expected_env(pure.value.match, pure.value.events));
  EXPECT_EQ(stored(handle), pure.value.match);
  // The round just started is not complete, so a second advance fails.
  EXPECT_EQ(take(kavro_advance_round_json(handle)),
            R"({"error":"applyRoundResult called before the round finished.","ok":false})");
  kavro_destroy_match(handle);
}

TEST(KavroInstance, PlayerViewIsWrittenInDeclarationOrder) {
  const MatchState match = samples::mid_round_match();
  const std::uint64_t handle = hydrate(match);
  const std::string text = json::to_direct(match);
  for (Seat seat = 0; seat < kSeats; ++seat) {
    // The view through a handle must equal the stateless view export on the same match text, for
    // every seat.
    EXPECT_EQ(take(kavro_get_player_view_json(handle, seat)), take(get_player_view_json(text.c_str(), seat)));
  }
  // The view is written in declaration order and begins with the viewing seat.
  EXPECT_TRUE(take(kavro_get_player_view_json(handle, 1)).starts_with(R"({"seat":1,"dealerSeat":)"));
  kavro_destroy_match(handle);
}

// When the seat has nothing to do, the default action is none. The export then returns an ok
// envelope with no events and leaves the match untouched; this is not an error.
TEST(KavroInstance, DefaultActionForASeatWithNothingToDo) {
  struct Case {
    const char* name;
    MatchState match;
    Seat seat;
  };
  MatchState playing = samples::mid_round_match();
  MatchState complete = playing;
  complete.round.phase = RoundPhase::Complete;
  const Case cases[] = {
      {"cut by a seat that is not the hakem", fixed_match(samples::players()), 1},
      {"trump by a seat that is not the hakem", cut(fixed_match(samples::players())), 3},
      {"awaiting the deferred reveal", deferred(fixed_match(samples::players())), 0},
      {"a card out of turn", playing, counter_clockwise_of(playing.round.turn_seat)},
      {"a complete round", complete, complete.round.turn_seat},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(instance::default_action_for_seat(c.match, c.seat, {1, 2, 3, 0}).has_value());
    const std::uint64_t handle = hydrate(c.match);
    EXPECT_EQ(take(kavro_take_default_action_json(handle, c.seat, kLevels)), expected_env(c.match, {}));
    EXPECT_EQ(stored(handle), c.match);
    kavro_destroy_match(handle);
  }
  // The no-event envelope still has the sorted layout: an empty events array, then the match.
  EXPECT_TRUE(expected_env(playing, {}).starts_with(R"({"events":[],"match":{"dealerSeat":)"));
}

TEST(KavroInstance, DefaultActionsOfTheHakem) {
  // The cut: a random index within the deck, at every level.
  const MatchState awaiting_cut = fixed_match(samples::players());
  // The cut index is random, so twenty draws check that each one stays within 0 to 52 and always
  // gives one DeckCut event.
  for (int i = 0; i < 20; ++i) {
    std::optional<ActionResult> action = instance::default_action_for_seat(awaiting_cut, 0, {1, 2, 3, 0});
    ASSERT_TRUE(action.has_value() && action->ok);
    ASSERT_EQ(action->events.size(), 1u);
    const auto* deck_cut = std::get_if<event::DeckCut>(&action->events.front());
    ASSERT_NE(deck_cut, nullptr);
    EXPECT_LE(deck_cut->cut_index, 52u);
    EXPECT_EQ(action->round.phase, RoundPhase::AwaitingTrump);
  }
  // The trump decision: the level-1 decision on the hakem's hand, whatever
  // the hakem's level.
  const MatchState awaiting_trump = cut(fixed_match(samples::players()));
  for (std::uint8_t level : {1, 2, 3, 0}) {
    // Each level gets its own seed, used before both the reference decision and the default
    // action, so any random choice agrees between them.
    rng::seed_for_tests(40 + level);
    const bots::level1::TrumpDecision decision = bots::level1::choose_trump_decision(awaiting_trump.round.hands[0]);
    rng::seed_for_tests(40 + level);
    std::optional<ActionResult> action = instance::default_action_for_seat(awaiting_trump, 0, {level, level, level, level});
    ASSERT_TRUE(action.has_value() && action->ok);
    // The decision holds either a Defer with a position or a Declare with a suit. The matching
    // pure rule builds the round that the default action must equal.
    const ActionResult pure =
        std::holds_alternative<bots::level1::Defer>(decision)
            ? round::defer_trump(awaiting_trump.round, 0, std::get<bots::level1::Defer>(decision).position)
            : round::declare_trump(awaiting_trump.round, 0, std::get<bots::level1::Declare>(decision).suit);
    EXPECT_EQ(action->round, pure.round);
  }
}

// Levels [1, 2, 3, 0] put seat 0 at level 1, seat 1 at level 2 and seats 2
// and 3 at level 3; any value but 1 and 2 is level 3.
TEST(KavroInstance, TheCardFollowsTheSeatLevel) {
  // A turn at which levels 2 and 3 choose different cards.
  MatchState match = samples::mid_round_match(1, 0);
  // True when the level-2 and level-3 card choices differ for the seat on turn, as seen from that
  // seat.
  auto levels_differ = [](const MatchState& m) {
    const view::MatchView v = view::get_match_view(m, m.round.turn_seat);
    return !(bots::level2::choose_card_level2(v) == bots::level3::choose_card_level3(v));
  };
  // Advances by level-3 defaults until such a turn appears. The assert below fails if the round
  // ends first.
  while (match.round.phase == RoundPhase::Playing && !levels_differ(match)) {
    std::optional<ActionResult> action = instance::default_action_for_seat(match, match.round.turn_seat, {3, 3, 3, 3});
    ASSERT_TRUE(action.has_value() && action->ok);
    match.round = action->round;
  }
  ASSERT_EQ(match.round.phase, RoundPhase::Playing);
  const Seat seat = match.round.turn_seat;
  const view::MatchView seat_view = view::get_match_view(match, seat);
  struct Case {
    std::uint8_t level;
    Card (*choose)(const view::MatchView&);
  };
  // Level 0 and level 255 both map to the level-3 chooser, so any value other than 1 and 2 means
  // level 3.
  const Case cases[] = {
      {1, [](const view::MatchView& v) { return bots::level1::choose_card_level1(v); }},
      {2, [](const view::MatchView& v) { return bots::level2::choose_card_level2(v); }},
      {3, bots::level3::choose_card_level3},
      {0, bots::level3::choose_card_level3},
      {255, bots::level3::choose_card_level3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.level));
    instance::BotLevels levels{};
    // The other seats get 2 when the tested level is 1, and 1 otherwise. They never share the
    // tested level, so a matching card proves the seat's own level was used.
    levels.fill(c.level == 1 ? 2 : 1);  // every other seat at another level
    levels[seat] = c.level;
    // The same seed before the reference choice and the default action keeps any random pick
    // alike.
    rng::seed_for_tests(7);
    const Card expected = c.choose(seat_view);
    rng::seed_for_tests(7);
    std::optional<ActionResult> action = instance::default_action_for_seat(match, seat, levels);
    ASSERT_TRUE(action.has_value() && action->ok) << (action ? action->error : "none");
    ASSERT_FALSE(action->events.empty());
    const auto* played = std::get_if<event::CardPlayed>(&action->events.front());
    ASSERT_NE(played, nullptr);
    EXPECT_EQ(played->seat, seat);
    EXPECT_EQ(played->card, expected);
  }
}

TEST(KavroInstance, TakeDefaultActionActsForAHumanSeatToo) {
  const MatchState match = fixed_match(samples::players());  // seat 0, the hakem, is human
  const std::uint64_t handle = hydrate(match);
  // The default action ignores the bot flag. The human hakem still gets a cut.
  const Generic envelope = Generic::parse(take(kavro_take_default_action_json(handle, 0, kLevels)));
  EXPECT_TRUE(envelope.at("ok").get<bool>());
  EXPECT_EQ(event_types(envelope.at("events")), std::vector<std::string>{"deck_cut"});
  EXPECT_EQ(stored(handle).round.phase, RoundPhase::AwaitingTrump);
  EXPECT_EQ(json::decode<MatchState>(envelope.at("match").dump()), stored(handle));
  kavro_destroy_match(handle);
}

TEST(KavroInstance, StepWithAHumanOnTurnChangesNothing) {
  const MatchState cases[] = {
      fixed_match(samples::players()),                    // the human hakem is to cut
      cut(fixed_match(samples::players())),               // the human hakem is to name the trump
  };
  for (const MatchState& match : cases) {
    const std::uint64_t handle = hydrate(match);
    // With a human on turn the step writes stepped:false, no events and the full match in sorted
    // keys, and leaves the store unchanged.
    const std::string text = take(kavro_resolve_next_bot_step_json(handle, kLevels));
    EXPECT_EQ(text, json::dump(Generic{{"events", Generic::array()}, {"match", json::to_generic(match)}, {"stepped", false}}));
    EXPECT_EQ(stored(handle), match);
    kavro_destroy_match(handle);
  }
  MatchState playing = samples::mid_round_match();
  // Every seat is a bot except the one on turn, so only that seat's flag can hold the step.
  playing.players = roster(true, true, true, true);
  at(playing.players, playing.round.turn_seat).is_bot = false;
  const std::uint64_t handle = hydrate(playing);
  std::optional<instance::StepResult> step = instance::resolve_next_bot_step(handle, {1, 2, 3, 0});
  ASSERT_TRUE(step.has_value());
  EXPECT_FALSE(step->stepped);
  EXPECT_TRUE(step->events.empty());
  EXPECT_EQ(stored(handle), playing);
  kavro_destroy_match(handle);
}

TEST(KavroInstance, StepRevealsADeferredTrumpForAHumanHakem) {
  const MatchState match = deferred(fixed_match(roster(false, false, false, false)));
  const std::uint64_t handle = hydrate(match);
  // Every seat is human, yet the step still performs the pending reveal.
  const Generic envelope = Generic::parse(take(kavro_resolve_next_bot_step_json(handle, kLevels)));
  EXPECT_TRUE(envelope.at("stepped").get<bool>());
  EXPECT_EQ(event_types(envelope.at("events")), std::vector<std::string>{"trump_revealed"});
  const ActionResult pure = round::reveal_deferred_trump(match.round);
  ASSERT_TRUE(pure.ok);
  EXPECT_EQ(stored(handle).round, pure.round);
  EXPECT_EQ(stored(handle).round.phase, RoundPhase::Playing);
  // Then the human on turn holds the match.
  EXPECT_FALSE(Generic::parse(take(kavro_resolve_next_bot_step_json(handle, kLevels))).at("stepped").get<bool>());
  kavro_destroy_match(handle);
}

// A finished round is scored by the step whatever the seats are. It writes round_won, then
// round_started, or match_won when the match ends.
TEST(KavroInstance, StepScoresAFinishedRoundWhoeverActsNext) {
  MatchState match = samples::mid_round_match();
  match.players = roster(false, false, false, false);
  // Level-3 default actions finish the round before it is stored.
  while (match.round.phase != RoundPhase::Complete) {
    std::optional<ActionResult> action = instance::default_action_for_seat(match, match.round.turn_seat, {3, 3, 3, 3});
    ASSERT_TRUE(action.has_value() && action->ok);
    match.round = action->round;
  }
  const std::uint64_t handle = hydrate(match);
  const Generic envelope = Generic::parse(take(kavro_resolve_next_bot_step_json(handle, kLevels)));
  EXPECT_TRUE(envelope.at("stepped").get<bool>());
  const std::vector<std::string> types = event_types(envelope.at("events"));
  ASSERT_EQ(types.size(), 2u);
  EXPECT_EQ(types[0], "round_won");
  EXPECT_TRUE(types[1] == "round_started" || types[1] == "match_won") << types[1];
  kavro_destroy_match(handle);
}

// Four bots, levels [1, 2, 3, 0]: the steps alone play the match to its end.
TEST(KavroInstance, BotsPlayAWholeMatchByStepping) {
  const std::string created = take(kavro_create_match_json(json::to_direct(roster(true, true, true, true)).c_str()));
  const auto handle = Generic::parse(created).at("handle").get<std::uint64_t>();
  int steps = 0;
  int rounds_scored = 0;
  bool match_won = false;
  while (!match_won) {
    // The 5000-step bound turns a match that never ends into a test failure instead of a hang.
    ASSERT_LT(++steps, 5000) << "the match does not end";
    const Generic envelope = Generic::parse(take(kavro_resolve_next_bot_step_json(handle, kLevels)));
    // Bots hold every seat, so each step must act and must report events until the match is won.
    ASSERT_TRUE(envelope.at("stepped").get<bool>());
    const std::vector<std::string> types = event_types(envelope.at("events"));
    ASSERT_FALSE(types.empty());
    const MatchState match = json::decode<MatchState>(envelope.at("match").dump());
    EXPECT_EQ(match, stored(handle));
    // A scoring step writes exactly two events, and the second tells whether the match ended.
    if (types.front() == "round_won") {
      ++rounds_scored;
      ASSERT_EQ(types.size(), 2u);
      match_won = types[1] == "match_won";
      if (!match_won) {
        EXPECT_EQ(types[1], "round_started");
      }
    }
  }
  const MatchState final_match = stored(handle);
  EXPECT_EQ(final_match.status, MatchStatus::Complete);
  EXPECT_TRUE(final_match.winner.has_value());
  EXPECT_GE(rounds_scored, 1);
  // After the match ends, repeated steps do nothing and leave the final match as it was.
  for (int i = 0; i < 2; ++i) {
    const Generic after = Generic::parse(take(kavro_resolve_next_bot_step_json(handle, kLevels)));
    EXPECT_FALSE(after.at("stepped").get<bool>());
    EXPECT_TRUE(after.at("events").empty());
    EXPECT_EQ(stored(handle), final_match);
  }
  kavro_destroy_match(handle);
}

TEST(KavroInstanceDeathTest, BadArgumentsEndTheProcess) {
  const std::uint64_t handle = hydrate(fixed_match(samples::players()));
  // Three levels where four are needed, 256 as a byte, a one-seat roster and an empty match all
  // fail decoding. Seat 4 is past the four seats of the view.
  EXPECT_DEATH(kavro_resolve_next_bot_step_json(handle, "[1,2,3]"), "FFI input must decode to the expected shape: ");
  EXPECT_DEATH(kavro_take_default_action_json(handle, 0, "[1,2,3,256]"), "FFI input must decode to the expected shape: ");
  EXPECT_DEATH(kavro_create_match_json(R"([{"seat":0,"isBot":false}])"), "FFI input must decode to the expected shape: ");
  EXPECT_DEATH(kavro_hydrate_match_json("{}"), "FFI input must decode to the expected shape: ");
  EXPECT_DEATH(kavro_get_player_view_json(handle, 4), "out of range");
  kavro_destroy_match(handle);
}

}  // namespace
}  // namespace zolv
