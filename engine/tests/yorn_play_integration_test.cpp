// Whole six-player matches played through the C interface only, JSON text in
// and out, as a client drives the engine. A seeded driver reads the acting
// seat's view and picks random legal actions (cut, bid or pass, kavro, card)
// until the lead reaches 50; invariants are checked after every call.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "rng.h"
#include "zolv_engine.h"

namespace {

using Json = nlohmann::ordered_json;

// Copies the engine's string before handing it back to free_string, then parses the copy. Because
// ordered_json keeps keys in the order they were read, re-dumping must reproduce the text exactly.
// Any whitespace or key reordering in the engine's output therefore fails the compactness check.
Json take_json(char* text) {
  EXPECT_NE(text, nullptr);
  std::string copy(text);
  free_string(text);
  Json parsed = Json::parse(copy);
  EXPECT_EQ(parsed.dump(), copy) << "not compact";
  return parsed;
}

// Keys come back in document order, so every EXPECT_EQ on a key list checks both which top-level
// fields exist and their order.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

std::vector<std::string> types_of(const Json& events) {
  std::vector<std::string> types;
  // Every event must carry a string "type"; at() throws if it is missing.
  for (const auto& e : events) types.push_back(e.at("type").get<std::string>());
  return types;
}

// All 48 cards of the hand must be somewhere, each exactly once: in a hand,
// the undealt deck, the trick in progress or a finished trick.
void expect_cards_conserved(const Json& round) {
  // A multiset rather than a set, so a duplicated card raises its count to 2 and fails the
  // per-card check below instead of collapsing into one entry.
  std::multiset<std::pair<std::string, int>> cards;
  auto add = [&](const Json& card) { cards.emplace(card.at("suit").get<std::string>(), card.at("rank").get<int>()); };
  for (const auto& hand : round.at("hands")) {
    for (const auto& card : hand) add(card);
  }
  for (const auto& card : round.at("remainingDeck")) add(card);
  for (const auto& play : round.at("currentTrick").at("plays")) add(play.at("card"));
  for (const auto& trick : round.at("trickHistory")) {
    // A finished trick holds exactly one play per seat.
    ASSERT_EQ(trick.at("plays").size(), 6u);
    for (const auto& play : trick.at("plays")) add(play.at("card"));
  }
  // 4 suits times ranks 3 to 14 (12 ranks) gives 48. The total size, together with each card
  // counted once, rules out both extra and duplicate cards.
  ASSERT_EQ(cards.size(), 48u);
  for (const char* suit : {"S", "H", "D", "C"}) {
    for (int rank = 3; rank <= 14; ++rank) ASSERT_EQ(cards.count({suit, rank}), 1u) << suit << rank;
  }
  const auto& won = round.at("tricksWon");
  // Each finished trick is credited to exactly one of the two teams.
  EXPECT_EQ(won.at(0).get<unsigned>() + won.at(1).get<unsigned>(), round.at("trickHistory").size());
  // A sixth play must move the trick into the history, so the open trick never holds six plays.
  EXPECT_LT(round.at("currentTrick").at("plays").size(), 6u);
}

// The phases a call may lead to from each phase.
bool allowed(const std::string& from, const std::string& to) {
  // complete and no_bid lead nowhere by a rule call. The driver leaves those phases only through
  // finish_hand, which applies the hand result.
  if (from == "awaiting_cut") return to == "bidding";
  if (from == "bidding") return to == "bidding" || to == "playing" || to == "no_bid";
  if (from == "playing") return to == "playing" || to == "complete";
  return false;
}

// What the matches went through, to show the driver reaches every branch.
struct YornTally {
  // Shared by all three matches. asks counts kavro_asked events. refusals counts ok:false results,
  // which in a healthy run come only from the deliberate wrong-seat probes.
  int hands = 0, no_bid = 0, made = 0, set = 0, asks = 0, refusals = 0;
};

class Driver {
 public:
  // The same seed also seeds the engine's rng in the test, so each match replays identically.
  Driver(std::uint64_t seed, YornTally& tally) : pick_(seed), tally_(tally) {}

  template <class T>
  T uniform(T low, T high) {
    // Both bounds are inclusive. T follows the argument types, so uniform(0, 3) draws an int and
    // uniform(0u, n) draws an unsigned.
    return std::uniform_int_distribution<T>(low, high)(pick_);
  }

  // Plays one match to its end; returns the number of hands played.
  int play_match() {
    Json players = Json::array();
    // Seat 0 is marked as the human seat; seats 1 to 5 are bots.
    for (int s = 0; s < 6; ++s) players.push_back({{"seat", s}, {"isBot", s != 0}});
    Json created = take_json(yorn_create_match_json(players.dump().c_str()));
    EXPECT_EQ(keys_of(created), (std::vector<std::string>{"match", "events"}));
    match_ = created.at("match");
    // Creating a match emits exactly one event, hand_started for hand 1, carrying the match's own
    // dealer seat.
    EXPECT_EQ(created.at("events"),
              Json::array({{{"type", "hand_started"}, {"handNumber", 1}, {"dealerSeat", match_.at("dealerSeat")}}}));
    EXPECT_EQ(match_.at("round").at("phase"), "awaiting_cut");
    expect_cards_conserved(match_.at("round"));

    int hands = 0;
    // Loops until finish_hand sets the status to complete. Each iteration either settles a
    // finished hand or makes one rule call. The 200000-call cap turns a match that never ends into
    // a failure instead of a hang.
    for (int calls = 0; match_.at("status") == "in_progress"; ++calls) {
      if (calls > 200000) {
        ADD_FAILURE() << "the match does not end";
        break;
      }
      const std::string phase = match_.at("round").at("phase");
      if (phase == "complete" || phase == "no_bid") {
        finish_hand();
        ++hands;
        ++tally_.hands;
      } else {
        Json result = act(phase);
        // An ASSERT failing inside a helper only returns from that helper, so fatal failures are
        // checked here to stop the loop. A refused move is also a failure, because act only
        // chooses legal moves.
        if (testing::Test::HasFatalFailure() || !result.value("ok", false)) {
          ADD_FAILURE() << "refused: " << result.dump();
          break;
        }
        const std::string next = result.at("round").at("phase");
        EXPECT_TRUE(allowed(phase, next)) << phase << " -> " << next;
        // Only the round is replaced; match-level fields such as the scores change only in
        // finish_hand.
        match_["round"] = result.at("round");
      }
      expect_cards_conserved(match_.at("round"));
      // Stops at the first failure so one bad state does not cascade into thousands of follow-on
      // errors.
      if (testing::Test::HasFailure()) break;
    }
    return hands;
  }

 private:
  std::string match_text() const { return match_.dump(); }
  const Json& round() const { return match_.at("round"); }

  // One call in four also fetches the player view. That view must equal the match view with four
  // keys removed, so it is a strict subset of it. In every case the view's own hand must match the
  // full round's hand for that seat.
  Json view_of(int seat) {
    const std::string text = match_text();
    Json full = take_json(yorn_get_match_view_json(text.c_str(), static_cast<uint8_t>(seat)));
    if (uniform(0, 3) == 0) {
      Json player = take_json(yorn_get_player_view_json(text.c_str(), static_cast<uint8_t>(seat)));
      Json reduced = full;
      for (const char* key : {"teammateSeats", "handSizes", "trickHistory", "voidSuits"}) reduced.erase(key);
      EXPECT_EQ(reduced, player);
    }
    EXPECT_EQ(full.at("ownHand"), round().at("hands").at(seat));
    return full;
  }

  Json rule_call(char* text) {
    Json result = take_json(text);
    // A refusal is counted here whichever probe or move produced it. Each envelope's keys are then
    // checked in order.
    if (!result.at("ok").get<bool>()) ++tally_.refusals;
    if (result.at("ok").get<bool>()) {
      EXPECT_EQ(keys_of(result), (std::vector<std::string>{"ok", "round", "events"}));
    } else {
      EXPECT_EQ(keys_of(result), (std::vector<std::string>{"ok", "error"}));
    }
    return result;
  }

  // A wrong seat is refused and nothing changes (the caller keeps its state).
  void try_wrong_seat(const std::string& phase) {
    // Only the round, not the whole match, is sent. An offset of 1 to 5 modulo 6 never lands on
    // the turn seat: for example bidTurnSeat 4 plus 3 gives 7 % 6 = 1. The result is discarded, so
    // the driver's state stays as it was.
    const std::string text = round().dump();
    if (phase == "bidding") {
      const int other = (round().at("bidTurnSeat").get<int>() + uniform(1, 5)) % 6;
      Json refused = rule_call(yorn_pass_bid_json(text.c_str(), static_cast<uint8_t>(other)));
      EXPECT_EQ(refused.at("error"), "It is not your turn to bid.");
    } else if (phase == "playing" && round().at("pendingKavroSeat").is_null()) {
      const int other = (round().at("turnSeat").get<int>() + uniform(1, 5)) % 6;
      const Json& hand = round().at("hands").at(other);
      // A seat with no cards left has nothing to offer, so the probe is skipped.
      if (hand.empty()) return;
      Json refused = rule_call(yorn_play_card_json(text.c_str(), static_cast<uint8_t>(other), hand.at(0).dump().c_str()));
      EXPECT_EQ(refused.at("error"), "It is not your turn.");
    } else if (phase == "playing") {
      const int turn = round().at("turnSeat");
      const Json& hand = round().at("hands").at(turn);
      Json refused = rule_call(yorn_play_card_json(text.c_str(), static_cast<uint8_t>(turn), hand.at(0).dump().c_str()));
      EXPECT_EQ(refused.at("error"), "Waiting for kavro to be declared.");
    }
  }

  Json act(const std::string& phase) {
    // One call in seven first sends a wrong-seat probe; this is what makes the refusals tally
    // nonzero.
    if (uniform(0, 6) == 0) try_wrong_seat(phase);
    const std::string text = round().dump();
    if (phase == "awaiting_cut") {
      // The first seat in bidOrder cuts. The cut point is drawn from 0 to the deck size inclusive.
      const int seat = round().at("bidOrder").at(0);
      const auto cut = uniform<unsigned>(0, static_cast<unsigned>(round().at("remainingDeck").size()));
      Json result = rule_call(yorn_cut_deck_json(text.c_str(), static_cast<uint8_t>(seat), cut));
      EXPECT_EQ(types_of(result.at("events")), (std::vector<std::string>{"deck_cut"}));
      return result;
    }
    if (phase == "bidding") {
      const int seat = round().at("bidTurnSeat");
      const Json view = view_of(seat);
      // The lowest acceptable bid is bidMinimum when nobody has bid yet, otherwise the highest bid
      // plus one.
      const unsigned minimum = view.at("highestBid").is_null()
                                   ? view.at("bidMinimum").get<unsigned>()
                                   : view.at("highestBid").at("amount").get<unsigned>() + 1;
      // Higher bids are rarer, so that hands without a bid, made bids and
      // failed bids all occur.
      if (minimum <= 8 && uniform(0u, 3 * (minimum - 4)) == 0) {
        // One bid in four goes one above the minimum, capped at 8. For example, minimum 7 may bid
        // 8, while minimum 8 stays at 8.
        const unsigned amount = uniform(0, 3) == 0 ? std::min(8u, minimum + 1) : minimum;
        Json result = rule_call(yorn_place_bid_json(text.c_str(), static_cast<uint8_t>(seat), amount));
        // Only the first event is checked, because a bid may be followed by further events.
        EXPECT_EQ(types_of(result.at("events")).front(), "bid_made");
        return result;
      }
      Json result = rule_call(yorn_pass_bid_json(text.c_str(), static_cast<uint8_t>(seat)));
      EXPECT_EQ(types_of(result.at("events")).front(), "bid_passed");
      return result;
    }
    // Playing.
    if (!round().at("pendingKavroSeat").is_null()) {
      const int bidder = round().at("bidderSeat");
      const char* suits[] = {"\"S\"", "\"H\"", "\"D\"", "\"C\""};
      Json result = rule_call(yorn_declare_kavro_json(text.c_str(), static_cast<uint8_t>(bidder), suits[uniform(0, 3)]));
      EXPECT_EQ(types_of(result.at("events")), (std::vector<std::string>{"kavro_declared"}));
      return result;
    }
    const int seat = round().at("turnSeat");
    const Json view = view_of(seat);
    const Json& plays = view.at("currentTrick").at("plays");
    // The led suit goes to the export as JSON text: the literal null on an empty trick, otherwise
    // the quoted suit of the first play.
    const std::string led = plays.empty() ? "null" : plays.at(0).at("card").at("suit").dump();
    Json legal = take_json(yorn_legal_moves_json(view.at("ownHand").dump().c_str(), led.c_str()));
    EXPECT_FALSE(legal.empty());
    const Json card = legal.at(uniform<std::size_t>(0, legal.size() - 1));
    // Captured before the play, so an ask arriving after the kavro was already named can be
    // detected.
    const bool kavro_named = !round().at("kavroSuit").is_null();
    Json result = rule_call(yorn_play_card_json(text.c_str(), static_cast<uint8_t>(seat), card.dump().c_str()));
    // A refusal goes back to play_match, which reports it and stops.
    if (!result.value("ok", false)) return result;
    const auto types = types_of(result.at("events"));
    EXPECT_EQ(types.front(), "card_played");
    const Json& next = result.at("round");
    const bool asked = std::find(types.begin(), types.end(), "kavro_asked") != types.end();
    // The kavro_asked event must appear exactly when the new round has a pending seat, and that
    // pending seat must be the seat to play.
    EXPECT_EQ(asked, !next.at("pendingKavroSeat").is_null());
    if (asked) {
      ++tally_.asks;
      EXPECT_FALSE(kavro_named) << "the kavro is asked for once per hand";
      EXPECT_EQ(next.at("pendingKavroSeat"), next.at("turnSeat"));
    }
    if (std::find(types.begin(), types.end(), "trick_won") != types.end()) {
      // The winner shown by the trick-leader export is the one that took the trick.
      Json trick = {{"leadSeat", 0}, {"plays", next.at("trickHistory").back().at("plays")}};
      Json leader = take_json(yorn_current_trick_leader_json(trick.dump().c_str(), next.at("kavroSuit").dump().c_str()));
      EXPECT_EQ(leader.at("seat"), next.at("trickHistory").back().at("winnerSeat"));
    }
    return result;
  }

  void finish_hand() {
    // Copied by value because round() refers into match_, which is replaced below.
    const Json finished = round();
    const Json& outcome = finished.at("outcome");
    const unsigned before_hand = match_.at("handNumber");
    Json env = take_json(yorn_apply_hand_result_json(match_text().c_str()));
    // This envelope's keys come out in alphabetical order, unlike the ok/round/events order of
    // rule calls.
    ASSERT_EQ(keys_of(env), (std::vector<std::string>{"events", "match", "ok"}));
    const auto types = types_of(env.at("events"));
    // The first event is hand_won, and it must mirror the stored outcome field by field.
    const Json& won = env.at("events").at(0);
    EXPECT_EQ(won.at("team"), outcome.at("awardedTeam"));
    EXPECT_EQ(won.at("points"), outcome.at("points"));
    EXPECT_EQ(won.at("bidderSucceeded"), outcome.at("bidderSucceeded"));
    if (finished.at("phase") == "no_bid") {
      ++tally_.no_bid;
      EXPECT_EQ(outcome.at("points"), 1);
      // A hand without a bid gives 1 point to the dealer's team, which is the dealer seat's
      // parity: dealer 3 gives team 1.
      EXPECT_EQ(outcome.at("awardedTeam"), finished.at("dealerSeat").get<int>() & 1);
    } else {
      const unsigned bid = finished.at("highestBid").at("amount");
      const bool made = outcome.at("bidderSucceeded");
      ++(made ? tally_.made : tally_.set);
      // A made bid scores its amount for the bidder's side; a failed bid scores double against it.
      // For example, bid 6 failed gives 12.
      EXPECT_EQ(outcome.at("points").get<unsigned>(), made ? bid : 2 * bid);
    }
    match_ = env.at("match");
    if (match_.at("status") == "complete") {
      EXPECT_EQ(types, (std::vector<std::string>{"hand_won", "match_won"}));
      // The match ends once the lead reaches 50.
      EXPECT_GE(match_.at("lead").get<unsigned>(), 50u);
      EXPECT_EQ(match_.at("winner"), match_.at("leadingTeam"));
    } else {
      EXPECT_EQ(types, (std::vector<std::string>{"hand_won", "hand_started"}));
      EXPECT_LT(match_.at("lead").get<unsigned>(), 50u);
      EXPECT_EQ(match_.at("handNumber").get<unsigned>(), before_hand + 1);
      EXPECT_EQ(round().at("phase"), "awaiting_cut");
      // The next hand starts with all 48 cards undealt, waiting for a cut.
      EXPECT_EQ(round().at("remainingDeck").size(), 48u);
    }
  }

  // Drives every random choice, so a seed fixes the whole match.
  std::mt19937_64 pick_;
  YornTally& tally_;
  // Holds the latest full match JSON; every export call is built from it.
  Json match_;
};

TEST(YornPlayIntegration, WholeMatchesThroughTheExports) {
  YornTally tally;
  for (std::uint64_t seed : {11u, 12u, 13u}) {
    SCOPED_TRACE(seed);
    // The engine's own randomness, such as the shuffle, is seeded with the same value as the
    // driver.
    zolv::rng::seed_for_tests(seed);
    Driver driver(seed, tally);
    const int hands = driver.play_match();
    EXPECT_GT(hands, 0);
    if (testing::Test::HasFailure()) break;
  }
  // These totals are summed over the three seeded matches; each branch must occur at least once.
  EXPECT_GT(tally.no_bid, 0);
  EXPECT_GT(tally.made, 0);
  EXPECT_GT(tally.set, 0);
  EXPECT_GT(tally.asks, 0);
  EXPECT_GT(tally.refusals, 0);
  std::printf("%d hands: %d without a bid, %d made, %d set; %d kavro asks, %d refusals\n", tally.hands,
              tally.no_bid, tally.made, tally.set, tally.asks, tally.refusals);
}

}  // namespace
