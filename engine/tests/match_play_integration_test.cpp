// Whole four-player matches played through the C interface only: JSON text in,
// JSON text out, as a client drives the engine. A seeded driver picks cuts,
// trump decisions and cards; the invariants are checked after every call.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "rng.h"
#include "zolv_engine.h"

namespace {

using Json = nlohmann::ordered_json;

// Copies the export's text, then frees it with `free_string` before parsing, so each result is
// freed exactly once. Because ordered_json keeps keys in text order, re-dumping the parse and
// comparing it with the input checks both that the output is compact and that the key order
// survives.
Json take_json(char* text) {
  EXPECT_NE(text, nullptr);
  std::string copy(text);
  free_string(text);
  Json parsed = Json::parse(copy);
  EXPECT_EQ(parsed.dump(), copy) << "not compact";
  return parsed;
}

// Equality regardless of key order (an envelope sorts the keys that a rule
// result writes in declaration order).
bool same(const Json& a, const Json& b) { return nlohmann::json::parse(a.dump()) == nlohmann::json::parse(b.dump()); }

// With ordered_json the keys come back in the order the text had them, which lets tests pin the
// envelope's key order.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

std::vector<std::string> event_types(const Json& events) {
  std::vector<std::string> types;
  for (const auto& event : events) types.push_back(event.at("type").get<std::string>());
  return types;
}

using CardKey = std::pair<std::string, int>;

// Appends each card as a (suit, rank) pair; rank is read as a plain integer.
void add_cards(std::vector<CardKey>& out, const Json& cards) {
  for (const auto& card : cards) out.emplace_back(card.at("suit").get<std::string>(), card.at("rank").get<int>());
}

// Every card of a round: hands, current trick, finished tricks and the deck.
std::vector<CardKey> cards_of(const Json& round) {
  // Collects the cards from hands, deck, current trick and finished tricks. Sorting the result
  // lets it be compared against the driver's sorted 52-card list as a multiset.
  std::vector<CardKey> cards;
  for (const auto& hand : round.at("hands")) add_cards(cards, hand);
  add_cards(cards, round.at("remainingDeck"));
  for (const auto& play : round.at("currentTrick").at("plays")) add_cards(cards, Json::array({play.at("card")}));
  for (const auto& trick : round.at("trickHistory")) {
    for (const auto& play : trick.at("plays")) add_cards(cards, Json::array({play.at("card")}));
  }
  std::sort(cards.begin(), cards.end());
  return cards;
}

// Returns a uniform index in [0, count - 1] from the seeded engine generator; every call site
// passes a count of at least 1.
std::size_t pick(std::size_t count) { return static_cast<std::size_t>(zolv::rng::uniform_int(0, count - 1)); }

// Holds the whole match as JSON and replaces its round after each accepted rule call. Every rule
// call and every refusal is followed by `check_state`.
class MatchDriver {
 public:
  // Records the deck sorted for later card checks and creates the match with seat 0 human and
  // seats 1 to 3 bots. The envelope's keys must come in the order events, match, ok, and the
  // starting deck must equal the given one, ignoring key order.
  MatchDriver(const Json& deck, std::uint8_t dealer) {
    add_cards(all_cards_, deck);
    std::sort(all_cards_.begin(), all_cards_.end());
    const std::string players = R"([{"seat":0,"isBot":false},{"seat":1,"isBot":true},)"
                                R"({"seat":2,"isBot":true},{"seat":3,"isBot":true}])";
    Json env = take_json(create_match_with_deck_json(players.c_str(), dealer, deck.dump().c_str()));
    EXPECT_EQ(keys_of(env), (std::vector<std::string>{"events", "match", "ok"}));
    EXPECT_TRUE(env.at("ok").get<bool>());
    EXPECT_EQ(event_types(env.at("events")), (std::vector<std::string>{"round_started"}));
    match_ = env.at("match");
    EXPECT_TRUE(same(round().at("remainingDeck"), deck));
  }

  // Plays the match to its end; returns the number of rounds played.
  int play_to_end() {
    int rounds = 0;
    while (match_.at("status") == "in_progress") {
      play_round();
      ++rounds;
      // Stops after a fatal assertion, or after more than 40 rounds, so a match that never ends
      // cannot loop forever.
      if (::testing::Test::HasFatalFailure() || rounds > 40) break;
    }
    return rounds;
  }

  const Json& match() const { return match_; }

 private:
  Json& round() { return match_.at("round"); }
  std::uint8_t seat(const char* key) { return round().at(key).get<std::uint8_t>(); }
  std::string phase() { return round().at("phase").get<std::string>(); }

  // Each round runs cut, trump (declared, or deferred then revealed), card play until the phase is
  // complete, then scoring. A cut from (hakem + 1) & 3, which is never the hakem, must be refused
  // first.
  void play_round() {
    const std::uint8_t hakem = seat("hakemSeat");
    ASSERT_EQ(phase(), "awaiting_cut");

    // A wrong seat is turned away and changes nothing.
    reject(cut_deck_json(round_text().c_str(), static_cast<std::uint8_t>((hakem + 1) & 3), 0),
           "Only the hakem may cut the deck.");
    // The cut point is drawn from 0 to the deck size inclusive, so both end points are exercised.
    // After the cut each hand holds 5 cards.
    const std::size_t deck_size = round().at("remainingDeck").size();
    apply(cut_deck_json(round_text().c_str(), hakem, static_cast<std::uint32_t>(pick(deck_size + 1))), {"deck_cut"},
          "awaiting_trump");
    for (const auto& hand : round().at("hands")) ASSERT_EQ(hand.size(), 5u);

    // Choice 0 declares a random suit; choices 1 and 2 defer to the 11th or 13th card, after
    // position 12 has been refused.
    const std::uint8_t choice = static_cast<std::uint8_t>(pick(3));
    if (choice == 0) {
      static const char* const suits[] = {R"("S")", R"("H")", R"("D")", R"("C")"};
      apply(declare_trump_json(round_text().c_str(), hakem, suits[pick(4)]), {"trump_declared"}, "playing");
    } else {
      const std::uint8_t position = choice == 1 ? 11 : 13;
      reject(defer_trump_json(round_text().c_str(), hakem, 12),
             "Deferred trump position must be the 11th or 13th card.");
      apply(defer_trump_json(round_text().c_str(), hakem, position), {"trump_deferred"}, "awaiting_deferred_reveal");
      ASSERT_TRUE(round().at("trumpSuit").is_null());
      ASSERT_EQ(round().at("deferredTrumpPosition"), position);
      // The hakem's hand is copied before the reveal. The revealed card is found by its 1-based
      // position, so position 11 is index 10.
      const Json hand = round().at("hands").at(hakem);
      const Json events = apply(reveal_deferred_trump_json(round_text().c_str()), {"trump_revealed"}, "playing");
      const Json& revealed = events.at(0);
      EXPECT_EQ(revealed.at("position"), position);
      EXPECT_EQ(revealed.at("hakemSeat"), hakem);
      EXPECT_EQ(revealed.at("revealedCard"), hand.at(position - 1u));
      EXPECT_EQ(revealed.at("suit"), revealed.at("revealedCard").at("suit"));
      EXPECT_EQ(round().at("trumpSuit"), revealed.at("suit"));
      EXPECT_FALSE(round().contains("deferredTrumpPosition"));
      EXPECT_EQ(round().at("hands").at(hakem), hand);  // the revealed card stays in the hand
    }
    // Once trump is set, the deck is empty, every hand holds 13 cards and the hakem has the turn.
    EXPECT_TRUE(round().at("remainingDeck").empty());
    for (const auto& hand : round().at("hands")) ASSERT_EQ(hand.size(), 13u);
    EXPECT_EQ(seat("turnSeat"), hakem);

    while (phase() == "playing") {
      play_one_card();
      if (::testing::Test::HasFatalFailure()) return;
    }
    ASSERT_EQ(phase(), "complete");
    finish_round();
  }

  // The lead suit is the first play's suit, or null for an empty trick. Every legal card must be
  // in the hand, and an off-suit card may be legal only when the hand holds no card of the lead
  // suit.
  void play_one_card() {
    const std::uint8_t turn = seat("turnSeat");
    const Json& plays = round().at("currentTrick").at("plays");
    const Json lead = plays.empty() ? Json(nullptr) : plays.at(0).at("card").at("suit");
    const Json hand = round().at("hands").at(turn);
    const Json legal = take_json(legal_moves_json(hand.dump().c_str(), lead.dump().c_str()));
    ASSERT_FALSE(legal.empty());
    for (const auto& card : legal) {
      EXPECT_NE(std::find(hand.begin(), hand.end(), card), hand.end());
      if (!lead.is_null() && card.at("suit") != lead) {
        // Off-suit cards are legal only when the hand has none of the lead.
        for (const auto& held : hand) EXPECT_NE(held.at("suit"), lead);
      }
    }
    // One time in eight, when some card is illegal, the first illegal card in the hand is played
    // and must be refused with a message naming the lead suit.
    if (legal.size() < hand.size() && pick(8) == 0) {
      for (const auto& card : hand) {
        if (std::find(legal.begin(), legal.end(), card) == legal.end()) {
          reject(play_card_json(round_text().c_str(), turn, card.dump().c_str()),
                 "You must follow suit (" + lead.get<std::string>() + ").");
          break;
        }
      }
    }
    // One time in sixteen, the partner seat (turn + 2) & 3 tries to play out of turn and must be
    // refused.
    if (pick(16) == 0) {
      reject(play_card_json(round_text().c_str(), static_cast<std::uint8_t>((turn + 2) & 3),
                            legal.at(0).dump().c_str()),
             "It is not your turn.");
    }

    // Plays a random legal card, after saving the trick, trump and trick counts from before the
    // play so the result can be checked against them.
    const Json card = legal.at(pick(legal.size()));
    const Json trick_before = round().at("currentTrick");
    const Json trump = round().at("trumpSuit");
    const auto tricks_before = round().at("tricksWon");
    const Json events = apply(play_card_json(round_text().c_str(), turn, card.dump().c_str()), {}, nullptr);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.at(0), (Json{{"type", "card_played"}, {"seat", turn}, {"card", card}}));
    // With fewer than 3 earlier plays the trick is still open, and the turn passes
    // counter-clockwise to (turn + 3) & 3; from seat 0 it goes to seat 3.
    if (trick_before.at("plays").size() < 3) {
      ASSERT_EQ(event_types(events), (std::vector<std::string>{"card_played"}));
      EXPECT_EQ(phase(), "playing");
      EXPECT_EQ(seat("turnSeat"), (turn + 3) & 3);
      return;
    }
    // The fourth card closes the trick. Its winner must agree with `current_trick_leader_json` on
    // the full trick, and that winner takes the turn and leads an empty new trick.
    ASSERT_EQ(event_types(events), (std::vector<std::string>{"card_played", "trick_won"}));
    Json full = trick_before;
    full.at("plays").push_back(Json{{"seat", turn}, {"card", card}});
    const Json leader = take_json(current_trick_leader_json(full.dump().c_str(), trump.dump().c_str()));
    const std::uint8_t winner = leader.at("seat").get<std::uint8_t>();
    EXPECT_EQ(events.at(1).at("winnerSeat"), winner);
    EXPECT_EQ(events.at(1).at("leadSeat"), trick_before.at("leadSeat"));
    EXPECT_EQ(seat("turnSeat"), winner);
    EXPECT_EQ(round().at("currentTrick"), (Json{{"leadSeat", winner}, {"plays", Json::array()}}));
    const Json& history = round().at("trickHistory");
    EXPECT_EQ(history.back().at("winnerSeat"), winner);
    // A seat's team is its low bit. Reaching 7 tricks ends the round and records that team as the
    // winner.
    const unsigned team = winner & 1u;
    const unsigned won = round().at("tricksWon").at(team).get<unsigned>();
    EXPECT_EQ(won, tricks_before.at(team).get<unsigned>() + 1);
    if (won >= 7) {
      EXPECT_EQ(phase(), "complete");
      EXPECT_EQ(round().at("winningTeam"), team);
    } else {
      EXPECT_EQ(phase(), "playing");
    }
  }

  // Kot is expected when the hakem's team wins and the other team took no tricks; gKot when the
  // other team wins with the same shutout. Points are 3 for gKot, 2 for kot and 1 otherwise.
  void finish_round() {
    const Json last = round();
    const unsigned team = last.at("winningTeam").get<unsigned>();
    const unsigned lost = last.at("tricksWon").at(team ^ 1u).get<unsigned>();
    const bool hakem_team = team == (last.at("hakemSeat").get<unsigned>() & 1u);
    EXPECT_EQ(last.at("tricksWon").at(team), 7);
    EXPECT_EQ(last.contains("kot"), lost == 0 && hakem_team);
    EXPECT_EQ(last.contains("gKot"), lost == 0 && !hakem_team);
    const std::uint32_t number = match_.at("roundNumber").get<std::uint32_t>();
    const auto wins = match_.at("roundWins");

    // The client cannot score a round before it ends; here it can.
    Json env = take_json(apply_round_result_json(match_.dump().c_str()));
    ASSERT_TRUE(env.at("ok").get<bool>()) << env.dump();
    EXPECT_EQ(keys_of(env), (std::vector<std::string>{"events", "match", "ok"}));
    const Json& events = env.at("events");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events.at(0).at("type"), "round_won");
    EXPECT_EQ(events.at(0).at("team"), team);
    EXPECT_EQ(events.at(0).at("tricks"), last.at("tricksWon"));
    match_ = env.at("match");
    const unsigned points = last.contains("gKot") ? 3 : last.contains("kot") ? 2 : 1;
    EXPECT_EQ(match_.at("roundWins").at(team), wins.at(team).get<unsigned>() + points);
    // On match_won the round and round number stay as they were. Otherwise round number + 1 starts
    // at awaiting_cut with 52 cards, and the hakem is (dealer + 3) & 3.
    if (events.at(1).at("type") == "match_won") {
      EXPECT_EQ(events.at(1).at("team"), team);
      EXPECT_EQ(match_.at("status"), "complete");
      EXPECT_EQ(match_.at("winner"), team);
      EXPECT_GE(match_.at("roundWins").at(team).get<unsigned>(), 7u);
      EXPECT_EQ(match_.at("roundNumber"), number);
      EXPECT_TRUE(same(round(), last));
    } else {
      ASSERT_EQ(events.at(1).at("type"), "round_started");
      EXPECT_EQ(match_.at("status"), "in_progress");
      EXPECT_LT(match_.at("roundWins").at(team).get<unsigned>(), 7u);
      EXPECT_EQ(match_.at("roundNumber"), number + 1);
      EXPECT_EQ(events.at(1).at("roundNumber"), number + 1);
      EXPECT_EQ(events.at(1).at("dealerSeat"), match_.at("dealerSeat"));
      EXPECT_EQ(phase(), "awaiting_cut");
      EXPECT_EQ(round().at("hakemSeat"), (match_.at("dealerSeat").get<unsigned>() + 3) & 3u);
      EXPECT_EQ(round().at("remainingDeck").size(), 52u);
    }
    check_state();
  }

  // Serialized round text that is passed to each rule export.
  std::string round_text() { return round().dump(); }

  // A rule error: the error form, and the caller keeps its state.
  void reject(char* text, const std::string& message) {
    const Json result = take_json(text);
    EXPECT_EQ(result, (Json{{"ok", false}, {"error", message}}));
    check_state();
  }

  // A successful rule call: the new round replaces the match's round. Returns
  // the events after checking their types (when given) and the new phase.
  Json apply(char* text, const std::vector<std::string>& types, const char* next_phase) {
    Json result = take_json(text);
    EXPECT_EQ(keys_of(result), (std::vector<std::string>{"ok", "round", "events"})) << result.dump();
    EXPECT_TRUE(result.value("ok", false)) << result.dump();
    if (!result.contains("round")) return Json::array();
    round() = result.at("round");
    if (!types.empty()) {
      EXPECT_EQ(event_types(result.at("events")), types);
    }
    if (next_phase != nullptr) {
      EXPECT_EQ(phase(), next_phase);
    }
    check_state();
    return result.at("events");
  }

  // After every call: the 52 cards are all there. After every third call, one
  // seat's views (each seat in turn) agree with the state and with each other.
  void check_state() {
    ASSERT_EQ(cards_of(round()), all_cards_);
    if (checks_++ % 3 != 0) return;
    const std::string text = match_.dump();
    const std::uint8_t s = static_cast<std::uint8_t>((checks_ / 3) & 3u);
    {
      Json full = take_json(get_match_view_json(text.c_str(), s));
      const Json player = take_json(get_player_view_json(text.c_str(), s));
      EXPECT_TRUE(same(full.at("ownHand"), round().at("hands").at(s)));
      for (std::size_t other = 0; other < 4; ++other) {
        EXPECT_EQ(full.at("handSizes").at(other), round().at("hands").at(other).size());
      }
      for (const char* key : {"teammateSeat", "handSizes", "trickHistory", "voidSuits"}) full.erase(key);
      EXPECT_EQ(full, player);
    }
  }

  // Counts `check_state` calls and sets how often the views are checked and which seat's.
  unsigned checks_ = 0;
  // The sorted cards of the starting deck; every state must hold exactly these.
  std::vector<CardKey> all_cards_;
  Json match_;
};

Json fresh_deck() { return take_json(fresh_deck_json()); }

// Four fixed deck orders. By-rank index suit*13 + rank takes each rank across all suits. Stepping
// by 7 gives a permutation because 7 and 52 share no factor: 0, 7, 14, and so on.
std::vector<std::pair<const char*, Json>> fixed_decks() {
  Json fresh = fresh_deck();
  Json reversed = Json::array();
  for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) reversed.push_back(*it);
  Json by_rank = Json::array();  // all twos, then all threes, ...
  for (int rank = 0; rank < 13; ++rank) {
    for (int suit = 0; suit < 4; ++suit) by_rank.push_back(fresh.at(static_cast<std::size_t>(suit * 13 + rank)));
  }
  Json stepped = Json::array();  // every 7th card, wrapping round the pack
  for (std::size_t i = 0; i < 52; ++i) stepped.push_back(fresh.at((i * 7) % 52));
  return {{"fresh", fresh}, {"reversed", reversed}, {"by rank", by_rank}, {"stepped", stepped}};
}

// The generator is seeded, and the dealer goes 0 to 3 across the four decks. At least 3 rounds are
// needed because a round scores at most 3 points and 7 are needed to win.
TEST(MatchPlayIntegration, WholeMatchesThroughTheExports) {
  zolv::rng::seed_for_tests(7);
  int matches = 0;
  std::uint8_t dealer = 0;
  for (const auto& [name, deck] : fixed_decks()) {
    {
      SCOPED_TRACE(std::string(name) + ", dealer " + std::to_string(dealer));
      MatchDriver driver(deck, dealer);
      const int rounds = driver.play_to_end();
      ASSERT_FALSE(::testing::Test::HasFatalFailure());
      EXPECT_GE(rounds, 3);  // at most 3 points a round
      const Json& match = driver.match();
      EXPECT_EQ(match.at("status"), "complete");
      EXPECT_EQ(match.at("round").at("phase"), "complete");
      ++matches;
    }
    ++dealer;
  }
  EXPECT_EQ(matches, 4);
}

TEST(MatchPlayIntegration, ScoringAnUnfinishedRoundIsRefused) {
  const std::string players = R"([{"seat":0,"isBot":false},{"seat":1,"isBot":true},)"
                              R"({"seat":2,"isBot":true},{"seat":3,"isBot":true}])";
  // A new match's round is still awaiting_cut, so scoring it must return the error envelope.
  Json env = take_json(create_match_with_deck_json(players.c_str(), 0, fresh_deck().dump().c_str()));
  Json result = take_json(apply_round_result_json(env.at("match").dump().c_str()));
  EXPECT_EQ(result, (Json{{"error", "applyRoundResult called before the round finished."}, {"ok", false}}));
}

TEST(MatchPlayIntegration, ExportsOfTheQuestions) {
  // An empty trick has no leader (null). With hearts as trump, the 2 of hearts from seat 2 beats
  // the ace of spades.
  EXPECT_EQ(take_json(current_trick_leader_json(R"({"leadSeat":1,"plays":[]})", "null")), Json(nullptr));
  EXPECT_EQ(take_json(current_trick_leader_json(
                R"({"leadSeat":0,"plays":[{"seat":0,"card":{"suit":"S","rank":9}},)"
                R"({"seat":3,"card":{"suit":"S","rank":13}},{"seat":2,"card":{"suit":"H","rank":2}},)"
                R"({"seat":1,"card":{"suit":"S","rank":14}}]})",
                R"("H")")),
            Json::parse(R"({"seat":2,"card":{"suit":"H","rank":2}})"));
  // With hearts led, only the two hearts are legal, in hand order. A null lead, or a lead suit the
  // hand lacks (clubs), leaves all 3 cards legal.
  const char* hand = R"([{"suit":"S","rank":3},{"suit":"H","rank":9},{"suit":"H","rank":4}])";
  EXPECT_EQ(take_json(legal_moves_json(hand, R"("H")")).dump(), R"([{"suit":"H","rank":9},{"suit":"H","rank":4}])");
  EXPECT_EQ(take_json(legal_moves_json(hand, "null")).size(), 3u);
  EXPECT_EQ(take_json(legal_moves_json(hand, R"("C")")).size(), 3u);
}

TEST(MatchPlayIntegrationDeathTest, BadTextEndsTheProcess) {
  // Bad input ends the process rather than returning an error envelope: a lowercase suit fails the
  // shape check, a 0xff byte fails UTF-8, and an empty round object fails the shape check.
  EXPECT_DEATH(free_string(legal_moves_json("[]", R"("s")")), "FFI input must decode to the expected shape");
  EXPECT_DEATH(free_string(reveal_deferred_trump_json("{\xff}")), "FFI input must be valid UTF-8");
  EXPECT_DEATH(free_string(play_card_json("{}", 0, "{}")), "FFI input must decode to the expected shape");
}

}  // namespace
