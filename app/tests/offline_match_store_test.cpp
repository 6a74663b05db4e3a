// The offline draft: its JSON form and reader (schema versions, defaults,
// wrong kinds, matches the engine would not accept) and the store (load,
// save, clear, notifications, a missing or failing storage service, the
// flush at exit).

#include "engine/match.h"
#include "engine/round.h"
#include "engine/types.h"
#include "engine/yorn/match.h"
#include "engine/yorn/round.h"
#include "engine/yorn/types.h"
#include "engine_test_support.h"
#include "offline/offline_match_store.h"
#include "offline_store_test_support.h"
#include "platform/key_value_store.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPromise>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zolv::offline_match_store_test {
namespace {

using testing_support::drainEvents;
using testing_support::LogCapture;
using testing_support::waitFor;

// Checks the offline draft's JSON form and reader, and the store that holds one draft, against
// real engine states built through the engine's own moves. Helpers build rosters, slots and drafts
// that agree with the match they carry. Parameterized suites change one member of a valid draft
// and expect fromJson to return no value while logging exactly one line with the draft-failure
// prefix. Store tests run OfflineMatchStore over an in-memory key-value store, count `changed`
// only after draining events, and read the raw text under "kavro:offlineMatchDraft". The last
// tests drive the flush-at-exit callback through futures.
constexpr const char* kDraftFailed = "OfflineMatchDraft.fromJson failed: ";
// Load failures are logged under this prefix, apart from the reader's.
// StoredTamperedDraftIsNotOffered expects a draft refused by fromJson to log only the draft
// prefix.
constexpr const char* kLoadFailed = "OfflineMatchStore.load failed: ";
constexpr const char* kFlushFailed = "OfflineMatchStore.flushForExit failed: ";

// Seat 0 is the local player with avatar "fox". Seats 1 to seats-1 are bots named "Bot N" with no
// avatar, so roster(4) gives seats 0–3.
std::vector<PlayerInfo> roster(int seats) {
  std::vector<PlayerInfo> players{{0, "You", false, std::string("fox")}};
  for (int seat = 1; seat < seats; ++seat) {
    players.push_back(PlayerInfo{seat, "Bot " + std::to_string(seat), true, std::nullopt});
  }
  return players;
}

// Fresh matches straight from createMatch, serialized. The four-seat one backs every kavro draft
// here, the six-seat one every yorn draft.
Json kavroMatch() { return createMatch(roster(4)).match.toJson(); }
Json yornMatch() { return yorn::createMatch(roster(6)).toJson(); }

// Slots that seat roster(seats): the local player at 0, bots after it.
std::vector<OfflinePlayerSlot> slots(int seats) {
  std::vector<OfflinePlayerSlot> out;
  // Copies seat, name, bot flag and avatar as they are. The reader compares slots with the match's
  // players, as the bot_flag_differs case shows.
  for (const PlayerInfo& player : roster(seats)) {
    out.push_back(OfflinePlayerSlot{player.seat, player.name, player.isBot, player.avatarId});
  }
  return out;
}

// The same slots in JSON form, for replacing "players" in a raw draft.
Json slotsJson(int seats) {
  Json out = Json::array();
  for (const OfflinePlayerSlot& slot : slots(seats)) {
    out.push_back(slot.toJson());
  }
  return out;
}

// The names differ from roster's "Bot N", yet this draft reads back, so names are not matched
// against the match. aiLevel 2 and a non-zero savedAt differ from the defaults (3 and 0), so a
// round trip proves they are written.
OfflineMatchDraft kavroDraft() {
  OfflineMatchDraft draft;
  draft.gameType = GameType::kavro;
  draft.aiLevel = 2;
  draft.mySeat = 0;
  draft.players = {OfflinePlayerSlot{0, "You", false, std::string("fox")}, OfflinePlayerSlot{1, "Ana", true, {}},
                   OfflinePlayerSlot{2, "Bo", true, {}}, OfflinePlayerSlot{3, "Cy", true, std::string("owl")}};
  draft.savedAt = 1718000000123;
  draft.match = kavroMatch();
  return draft;
}

// A JSON object with the given members replaced (null removes).
Json with(Json base, const Json& changes) {
  for (const auto& [key, value] : changes.items()) {
    // A null in changes means erase, so no member can be set to null through this helper.
    // ExplicitNullVersionIsNoDraft sets its null directly. Example: base {"a":1,"b":2} with
    // changes {"a":null,"c":3} gives {"b":2,"c":3}.
    if (value.is_null()) {
      base.erase(key);
    } else {
      base[key] = value;
    }
  }
  return base;
}

// Base fixture of the draft tests; the store fixture below derives from it.
class OfflineDraftTest : public testing_support::RealEngineTest {};

TEST_F(OfflineDraftTest, RoundTripKeepsEveryField) {
  const OfflineMatchDraft draft = kavroDraft();
  const Json json = draft.toJson();
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) {
    keys.push_back(key);
  }
  // The expected order is the one toJson writes, not alphabetical, so this Json type keeps
  // insertion order.
  EXPECT_EQ(keys, (std::vector<std::string>{"schemaVersion", "gameType", "aiLevel", "mySeat", "players", "savedAt",
                                            "match"}));
  EXPECT_EQ(json["schemaVersion"], 1);
  EXPECT_EQ(json["gameType"], "kavro");
  // A slot without an avatar leaves the avatarId key out rather than writing null.
  EXPECT_EQ(json["players"][1].dump(), R"({"seat":1,"name":"Ana","isBot":true})");
  EXPECT_EQ(json["players"][0].dump(), R"({"seat":0,"name":"You","isBot":false,"avatarId":"fox"})");

  LogCapture log;
  // Reading from parsed text, not from the in-memory Json, makes the reader see values as they
  // come back from storage.
  const auto back = OfflineMatchDraft::fromJson(Json::parse(json.dump()));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, draft);
  // An absent avatar comes back as nullopt, not an empty string.
  EXPECT_FALSE(back->players[1].avatarId);
  EXPECT_TRUE(log.all().empty());
}

// aiLevel, mySeat and savedAt are left at their defaults here, with six slots matching the
// six-seat match.
TEST_F(OfflineDraftTest, SixPlayerRoundTrip) {
  OfflineMatchDraft draft;
  draft.gameType = GameType::yorn;
  draft.players = slots(6);
  draft.match = yornMatch();
  const auto back = OfflineMatchDraft::fromJson(draft.toJson());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, draft);
  // The game type is written as the lower-case word.
  EXPECT_EQ(draft.toJson()["gameType"], "yorn");
}

struct VersionCase {
  const char* name;
  Json version;  // null: the key is left out
  // True when fromJson should return a draft.
  bool offered;
};

// gtest prints this name for a failing case instead of the struct's bytes.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class OfflineDraftVersion : public OfflineDraftTest, public testing::WithParamInterface<VersionCase> {};

// Only version 1, as an integer or as 1.0, is read. Every other value, or a missing key, gives no
// draft and no log line: an unknown version is not an error.
TEST_P(OfflineDraftVersion, OnlyOneIsReadAndNothingIsLogged) {
  Json json = kavroDraft().toJson();
  if (GetParam().version.is_null()) {
    json.erase("schemaVersion");
  } else {
    json["schemaVersion"] = GetParam().version;
  }
  LogCapture log;
  EXPECT_EQ(OfflineMatchDraft::fromJson(json).has_value(), GetParam().offered);
  EXPECT_TRUE(log.all().empty());
}

// The lambda names each case, e.g.
// Cases/OfflineDraftVersion.OnlyOneIsReadAndNothingIsLogged/one_point_zero.
INSTANTIATE_TEST_SUITE_P(Cases, OfflineDraftVersion,
                         testing::Values(VersionCase{"one", Json(1), true}, VersionCase{"one_point_zero", Json(1.0), true},
                                         VersionCase{"two", Json(2), false}, VersionCase{"missing", Json(), false},
                                         VersionCase{"text", Json("1"), false}, VersionCase{"true", Json(true), false},
                                         VersionCase{"zero", Json(0), false}),
                         [](const auto& info) { return std::string(info.param.name); });

// An explicit null version counts like a missing one: no draft, nothing logged.
TEST_F(OfflineDraftTest, ExplicitNullVersionIsNoDraft) {
  Json json = kavroDraft().toJson();
  json["schemaVersion"] = nullptr;
  LogCapture log;
  EXPECT_FALSE(OfflineMatchDraft::fromJson(json));
  EXPECT_TRUE(log.all().empty());
}

// Only schemaVersion, players and match are given. The expected defaults are gameType kavro,
// aiLevel 3, mySeat 0 and savedAt 0. A slot defaults to an empty name, bot flag false and no
// avatar, and that false must match the human at seat 0.
TEST_F(OfflineDraftTest, MinimalDraftTakesTheDefaults) {
  Json json = Json::object();
  json["schemaVersion"] = 1;
  // Slots with the seat and the bot flag only.
  json["players"] =
      Json::parse(R"([{"seat":0},{"seat":1,"isBot":true},{"seat":2,"isBot":true},{"seat":3,"isBot":true}])");
  json["match"] = kavroMatch();
  const auto draft = OfflineMatchDraft::fromJson(json);
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->gameType, GameType::kavro);
  EXPECT_EQ(draft->aiLevel, 3);
  EXPECT_EQ(draft->mySeat, 0);
  EXPECT_EQ(draft->savedAt, 0);
  ASSERT_EQ(draft->players.size(), 4u);
  EXPECT_EQ(draft->players[1], (OfflinePlayerSlot{1, "", true, std::nullopt}));

  // Explicit nulls on these members give the same defaults. Contrast schemaVersion, where null
  // means no draft.
  json["aiLevel"] = nullptr;
  json["mySeat"] = nullptr;
  json["savedAt"] = nullptr;
  json["gameType"] = nullptr;
  const auto nulls = OfflineMatchDraft::fromJson(json);
  ASSERT_TRUE(nulls);
  EXPECT_EQ(nulls->aiLevel, 3);
  EXPECT_EQ(nulls->gameType, GameType::kavro);
}

TEST_F(OfflineDraftTest, OnlyLowerCaseYornIsTheSixPlayerGame) {
  Json json = kavroDraft().toJson();
  // Any text other than exactly "yorn" reads as kavro, the empty string included. A number is an
  // error instead (the game_type_number case).
  for (const char* word : {"YORN", "Yorn", "other", ""}) {
    json["gameType"] = word;
    const auto draft = OfflineMatchDraft::fromJson(json);
    ASSERT_TRUE(draft) << word;
    EXPECT_EQ(draft->gameType, GameType::kavro) << word;
  }
  // The six-seat type needs the six-seat match and six slots. With a four-seat match it is refused
  // (six_player_type_four_player_match).
  json["gameType"] = "yorn";
  json["match"] = yornMatch();
  json["players"] = slotsJson(6);
  const auto draft = OfflineMatchDraft::fromJson(json);
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->gameType, GameType::yorn);
}

TEST_F(OfflineDraftTest, SlotWithOnlySeatTakesTheDefaults) {
  // Unlike the draft reader, the slot reader returns a slot directly. Unknown members such as
  // "extra" are ignored, and nulls take the defaults.
  const OfflinePlayerSlot slot = OfflinePlayerSlot::fromJson(Json::parse(R"({"seat":2})"));
  EXPECT_EQ(slot, (OfflinePlayerSlot{2, "", false, std::nullopt}));
  const OfflinePlayerSlot nulls =
      OfflinePlayerSlot::fromJson(Json::parse(R"({"seat":2,"name":null,"isBot":null,"avatarId":null,"extra":1})"));
  EXPECT_EQ(nulls, (OfflinePlayerSlot{2, "", false, std::nullopt}));
}

struct BadCase {
  const char* name;
  // JSON text merged into a valid kavro draft through with().
  const char* changes;  // members to replace; null removes
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class OfflineDraftBad : public OfflineDraftTest, public testing::WithParamInterface<BadCase> {};

TEST_P(OfflineDraftBad, IsLoggedAndNotOffered) {
  // Each case changes only the listed members of an otherwise valid draft, so its refusal comes
  // from that change alone.
  const Json json = with(kavroDraft().toJson(), Json::parse(GetParam().changes));
  LogCapture log;
  EXPECT_FALSE(OfflineMatchDraft::fromJson(json));
  EXPECT_EQ(log.startingWith(kDraftFailed).size(), 1u);
}

// Cases fall into three groups. Wrong kinds: aiLevel 3.0 is refused although schemaVersion 1.0 is
// read. Rosters that break the seating: one slot per match player, listed in seat order 0..n-1,
// bot flags as in the match. Drafts whose own fields contradict the match: mySeat outside it or on
// a bot, or the yorn type on a four-seat match.
INSTANTIATE_TEST_SUITE_P(
    Cases, OfflineDraftBad,
    testing::Values(BadCase{"players_missing", R"({"players":null})"}, BadCase{"players_object", R"({"players":{}})"},
                    BadCase{"slot_not_object", R"({"players":[1]})"},
                    BadCase{"slot_without_seat", R"({"players":[{"name":"A"}]})"},
                    BadCase{"slot_seat_text", R"({"players":[{"seat":"0"}]})"},
                    BadCase{"slot_name_number", R"({"players":[{"seat":0,"name":5}]})"},
                    BadCase{"slot_bot_text", R"({"players":[{"seat":0,"isBot":"yes"}]})"},
                    BadCase{"ai_level_fraction", R"({"aiLevel":2.5})"}, BadCase{"ai_level_float", R"({"aiLevel":3.0})"},
                    BadCase{"my_seat_text", R"({"mySeat":"0"})"}, BadCase{"saved_at_text", R"({"savedAt":"x"})"},
                    BadCase{"game_type_number", R"({"gameType":5})"}, BadCase{"match_missing", R"({"match":null})"},
                    BadCase{"match_array", R"({"match":[]})"}, BadCase{"match_empty", R"({"match":{}})"},
                    // Rosters that do not seat the match's players one to a seat.
                    BadCase{"players_empty", R"({"players":[]})"},
                    BadCase{"three_slots",
                            R"({"players":[{"seat":0},{"seat":1,"isBot":true},{"seat":2,"isBot":true}]})"},
                    BadCase{"five_slots", R"({"players":[{"seat":0},{"seat":1,"isBot":true},{"seat":2,"isBot":true},
                                                         {"seat":3,"isBot":true},{"seat":4,"isBot":true}]})"},
                    BadCase{"seat_300", R"({"players":[{"seat":0},{"seat":1,"isBot":true},{"seat":2,"isBot":true},
                                                       {"seat":300,"isBot":true}]})"},
                    BadCase{"seat_repeated", R"({"players":[{"seat":0},{"seat":1,"isBot":true},{"seat":1,"isBot":true},
                                                            {"seat":3,"isBot":true}]})"},
                    BadCase{"seats_out_of_order", R"({"players":[{"seat":1,"isBot":true},{"seat":0},
                                                                 {"seat":2,"isBot":true},{"seat":3,"isBot":true}]})"},
                    BadCase{"bot_flag_differs", R"({"players":[{"seat":0,"isBot":true},{"seat":1,"isBot":true},
                                                               {"seat":2,"isBot":true},{"seat":3,"isBot":true}]})"},
                    // Matches the engine could not have produced.
                    BadCase{"my_seat_outside", R"({"mySeat":9})"},
                    // The local player's seat held by a bot and the person's
                    // seat by nobody who can play it: the match would stop.
                    BadCase{"my_seat_is_a_bot", R"({"mySeat":1})"},
                    BadCase{"six_player_type_four_player_match", R"({"gameType":"yorn"})"}),
    [](const auto& info) { return std::string(info.param.name); });

// A well-formed match with seat 7 in a trick: the engine would end the
// process on it, so the draft is refused before it gets near it.
Json tamperedMatch() {
  // Seat 7 does not exist in a four-seat match. The trick's plays are replaced by this single
  // play, so everything else stays as createMatch left it.
  Json match = kavroMatch();
  Json play = Json::object();
  play["seat"] = 7;
  play["card"] = Json::parse(R"({"suit":"S","rank":2})");
  match["round"]["currentTrick"]["plays"] = Json::array({play});
  return match;
}

TEST_F(OfflineDraftTest, SeatSevenInATrickIsRefused) {
  Json json = kavroDraft().toJson();
  json["match"] = tamperedMatch();
  LogCapture log;
  EXPECT_FALSE(OfflineMatchDraft::fromJson(json));
  const auto lines = log.startingWith(kDraftFailed);
  ASSERT_EQ(lines.size(), 1u);
  // The logged reason must name the field.
  EXPECT_NE(lines[0].find("seat"), std::string::npos) << lines[0];
}

// --- card layouts the engine never produces ---

// Real states, as the engine's rules leave them.
enum class Stage { kavroTrump, kavroPlaying, kavroSecondTrick, yornCut, yornBidding, yornPlaying, yornKavroAsk };

// Cuts at 20 by the hakem seat, declares hearts trump, then plays each turn's first legal card, so
// every state is one the rules reach. With four seats, five plays put the first card of the second
// trick down, which kavroSecondTrick relies on.
MatchState kavroPlayed(int plays) {
  MatchState match = createMatch(roster(4)).match;
  RoundState round = *cutDeck(match.round, match.round.hakemSeat, 20).round;
  round = *declareTrump(round, round.hakemSeat, Suit::h).round;
  for (int i = 0; i < plays; ++i) {
    // Hands are indexed by seat; at() throws if turnSeat were out of range.
    const auto& hand = round.hands.at(static_cast<std::size_t>(round.turnSeat));
    // The lead suit is the first card of the current trick; an empty trick has none, so every card
    // in hand may be led.
    const std::optional<Suit> lead = round.currentTrick.plays.empty()
                                         ? std::nullopt
                                         : std::optional<Suit>(round.currentTrick.plays.front().card.suit);
    // Takes the first legal move and dereferences the result, assuming the engine accepted the
    // move.
    round = *playCard(round, round.turnSeat, legalMoves(hand, lead).front()).round;
  }
  match.round = round;
  return match;
}

// A six-player hand played by the rules until a seat that cannot follow
// asks for kavro: the bidder bids eight at once, every seat plays its first
// legal card, and a hand that ends without an ask is followed by the next.
yorn::MatchState yornKavroAsked() {
  // Up to 200 hands. Each is cut at 10 by the first bidder, who bids 8, and the function returns
  // as soon as a seat asks for kavro mid-play.
  yorn::MatchState match = yorn::createMatch(roster(6));
  for (int hand = 0; hand < 200; ++hand) {
    yorn::RoundState round = *yorn::cutDeck(match.round, match.round.bidOrder.front(), 10).round;
    round = *yorn::placeBid(round, round.bidTurnSeat, 8).round;
    // The loop ends when the hand leaves the playing phase; the pendingKavroSeat check comes first
    // so the ask is caught before any further card.
    while (round.phase == yorn::RoundPhase::playing) {
      if (round.pendingKavroSeat) {
        match.round = round;
        return match;
      }
      const auto& held = round.hands.at(static_cast<std::size_t>(round.turnSeat));
      const std::optional<Suit> lead = round.currentTrick.plays.empty()
                                           ? std::nullopt
                                           : std::optional<Suit>(round.currentTrick.plays.front().card.suit);
      round = *yorn::playCard(round, round.turnSeat, yorn::legalMoves(held, lead).front()).round;
    }
    match.round = round;
    // A hand that ended without an ask is scored and the next hand starts from the resulting
    // match.
    match = yorn::applyHandResult(match).match;
  }
  // A non-fatal failure: the last match is still returned so callers can finish, while the test is
  // marked failed.
  ADD_FAILURE() << "no seat asked for kavro in 200 hands";
  return match;
}

Json realMatch(Stage stage) {
  switch (stage) {
    // After the cut, with trump not yet declared.
    case Stage::kavroTrump: {
      MatchState match = createMatch(roster(4)).match;
      match.round = *cutDeck(match.round, match.round.hakemSeat, 20).round;
      return match.toJson();
    }
    case Stage::kavroPlaying: return kavroPlayed(1).toJson();
    case Stage::kavroSecondTrick: return kavroPlayed(5).toJson();
    case Stage::yornCut: return yornMatch();
    case Stage::yornKavroAsk: return yornKavroAsked().toJson();
    // yornBidding is the state right after the cut. yornPlaying adds the bid of 8 and one card
    // from the seat to play, chosen with no lead suit.
    case Stage::yornBidding:
    case Stage::yornPlaying: {
      yorn::MatchState match = yorn::createMatch(roster(6));
      yorn::RoundState round = *yorn::cutDeck(match.round, match.round.bidOrder.front(), 10).round;
      if (stage == Stage::yornPlaying) {
        round = *yorn::placeBid(round, round.bidTurnSeat, 8).round;
        const auto& hand = round.hands.at(static_cast<std::size_t>(round.turnSeat));
        round = *yorn::playCard(round, round.turnSeat, yorn::legalMoves(hand, std::nullopt).front()).round;
      }
      match.round = round;
      return match.toJson();
    }
  }
  // Reached by no listed stage; it only gives the switch a return on every path.
  return Json::object();
}

// Relies on enum order: every yorn stage is declared from yornCut on. A kavro stage added after it
// would be taken for yorn.
bool isYorn(Stage stage) { return stage >= Stage::yornCut; }

struct LayoutCase {
  const char* name;
  Stage stage;
  // Changes the serialized round of the draft's match in place.
  std::function<void(Json& round)> tamper;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// The first seat holding a card other than the seat to play.
std::size_t otherHolder(const Json& round) {
  for (std::size_t seat = 0; seat < round["hands"].size(); ++seat) {
    // Skips empty hands and the seat to play, so taking a card from the returned seat changes that
    // seat's count and not the turn.
    if (!round["hands"][seat].empty() && round["turnSeat"] != seat) return seat;
  }
  // Falls back to seat 0 when no other seat holds a card.
  return 0;
}

class OfflineDraftLayout : public OfflineDraftTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(OfflineDraftLayout, IsLoggedAndNotOffered) {
  const LayoutCase& c = GetParam();
  OfflineMatchDraft draft;
  draft.gameType = isYorn(c.stage) ? GameType::yorn : GameType::kavro;
  draft.players = slots(isYorn(c.stage) ? 6 : 4);
  draft.match = realMatch(c.stage);
  // The untouched real state must be read first, so a refusal below comes from the tamper and not
  // from the base state.
  ASSERT_TRUE(OfflineMatchDraft::fromJson(draft.toJson())) << "the real state itself was refused";

  c.tamper(draft.match["round"]);
  LogCapture log;
  EXPECT_FALSE(OfflineMatchDraft::fromJson(draft.toJson()));
  EXPECT_EQ(log.startingWith(kDraftFailed).size(), 1u);
}

// Each tamper keeps the JSON well-formed but leaves a layout the engine never produces: cards
// missing, moved or duplicated between hands, deck and trick; phases that disagree with the deal;
// turns out of order; trick counts that do not add up. The yorn cases do the same for bid order,
// bidding round and deck size.
INSTANTIATE_TEST_SUITE_P(
    Cases, OfflineDraftLayout,
    testing::Values(
        // Four-player rounds.
        LayoutCase{"trump_without_cards", Stage::kavroTrump,
                   [](Json& r) {
                     // A trump phase with every hand empty and no deck: no cards anywhere.
                     r["hands"] = Json::parse("[[],[],[],[]]");
                     r["remainingDeck"] = Json::array();
                   }},
        LayoutCase{"deferral_with_empty_deck", Stage::kavroTrump, [](Json& r) { r["remainingDeck"] = Json::array(); }},
        LayoutCase{"cut_after_the_deal", Stage::kavroTrump, [](Json& r) { r["phase"] = "awaiting_cut"; }},
        LayoutCase{"reveal_before_the_second_packet", Stage::kavroTrump,
                   [](Json& r) {
                     // Claims the deferred reveal while the state is still right after the first
                     // deal.
                     r["phase"] = "awaiting_deferred_reveal";
                     r["deferredTrumpPosition"] = 11;
                   }},
        LayoutCase{"card_missing_in_play", Stage::kavroPlaying,
                   [](Json& r) { r["hands"][otherHolder(r)].erase(0); }},
        LayoutCase{"card_moved_between_hands", Stage::kavroSecondTrick,
                   [](Json& r) {
                     const std::size_t from = otherHolder(r);
                     // The card is copied to the turn seat before it is erased from its source, so
                     // the total is unchanged and only the hand sizes go wrong.
                     r["hands"][r["turnSeat"].get<std::size_t>()].push_back(r["hands"][from][0]);
                     r["hands"][from].erase(0);
                   }},
        LayoutCase{"card_back_in_the_deck", Stage::kavroPlaying,
                   [](Json& r) {
                     const std::size_t from = otherHolder(r);
                     // The card is added to the deck before it is erased from the hand, so it is
                     // in exactly one place but the counts are wrong.
                     r["remainingDeck"].push_back(r["hands"][from][0]);
                     r["hands"][from].erase(0);
                   }},
        LayoutCase{"turn_back_to_the_lead", Stage::kavroPlaying,
                   [](Json& r) { r["turnSeat"] = r["currentTrick"]["leadSeat"]; }},
        LayoutCase{"tricks_won_uncounted", Stage::kavroSecondTrick,
                   [](Json& r) { r["tricksWon"] = Json::array({0, 0}); }},
        // Six-player hands.
        LayoutCase{"cut_without_bid_order", Stage::yornCut, [](Json& r) { r["bidOrder"] = Json::array(); }},
        LayoutCase{"cut_with_the_dealer_first", Stage::yornCut,
                   [](Json& r) {
                     // Puts the dealer first and drops the last entry, keeping the order's length
                     // so only its start is wrong.
                     Json& order = r["bidOrder"];
                     order.insert(order.begin(), r["dealerSeat"]);
                     order.erase(order.size() - 1);
                   }},
        LayoutCase{"cut_in_the_third_bidding_round", Stage::yornCut, [](Json& r) { r["biddingRound"] = 3; }},
        LayoutCase{"cut_deck_short", Stage::yornCut, [](Json& r) { r["remainingDeck"].erase(0); }},
        LayoutCase{"second_round_before_the_second_deal", Stage::yornBidding,
                   [](Json& r) {
                     // Claims the second bidding round, with its minimum, before any second deal.
                     r["biddingRound"] = 2;
                     r["bidMinimum"] = 7;
                   }},
        LayoutCase{"bidding_with_the_deck_gone", Stage::yornBidding,
                   [](Json& r) { r["remainingDeck"] = Json::array(); }},
        LayoutCase{"no_bid_before_the_second_deal", Stage::yornBidding,
                   [](Json& r) {
                     r["phase"] = "no_bid";
                     // An outcome is supplied with the no_bid phase, so the refusal concerns when
                     // the phase occurs.
                     r["outcome"] = yorn::HandOutcome{0, 1, std::nullopt}.toJson();
                   }},
        LayoutCase{"yorn_card_missing_in_play", Stage::yornPlaying,
                   [](Json& r) { r["hands"][otherHolder(r)].erase(0); }},
        LayoutCase{"yorn_turn_skips_a_seat", Stage::yornPlaying,
                   [](Json& r) { r["turnSeat"] = (r["turnSeat"].get<int>() + 1) % 6; }}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the store ---

class OfflineStoreTest : public OfflineDraftTest {
 protected:
  // The counter is connected for the fixture's lifetime; notifications arrive only through the
  // event queue.
  void SetUp() override {
    OfflineDraftTest::SetUp();
    QObject::connect(&store_, &OfflineMatchStore::changed, [this] { ++notifications_; });
  }
  // Runs pending events first, since `changed` is never emitted inside the operation.
  int notifiedAfterDrain() {
    drainEvents();
    return notifications_;
  }

  // Declared before store_, so it is built first and destroyed after the store that keeps a
  // reference to it.
  MemoryKeyValueStore backing_;
  OfflineMatchStore store_{backing_};
  int notifications_ = 0;
};

// The held draft changes before save returns, the notification and the finished future come after
// the event loop runs, and the stored text is the draft's compact dump under the fixed key.
TEST_F(OfflineStoreTest, SaveHoldsTheDraftAtOnceAndNotifiesLater) {
  const OfflineMatchDraft draft = kavroDraft();
  QFuture<void> saved = store_.save(draft);
  ASSERT_TRUE(store_.draft());
  EXPECT_EQ(*store_.draft(), draft);
  EXPECT_EQ(notifications_, 0);  // not within the operation
  store_.save(draft);
  EXPECT_EQ(notifiedAfterDrain(), 2);  // once per save
  EXPECT_TRUE(saved.isFinished());
  EXPECT_EQ(backing_.values().at("kavro:offlineMatchDraft"), draft.toJson().dump());
}

// A second store on the same backing sees the saved text, and its load notifies once.
TEST_F(OfflineStoreTest, LoadReadsWhatSaveWrote) {
  const OfflineMatchDraft draft = kavroDraft();
  store_.save(draft);
  OfflineMatchStore other(backing_);
  int otherNotified = 0;
  QObject::connect(&other, &OfflineMatchStore::changed, [&] { ++otherNotified; });
  other.load();
  ASSERT_TRUE(other.draft());
  EXPECT_EQ(*other.draft(), draft);
  drainEvents();
  EXPECT_EQ(otherNotified, 1);
}

// A missing key and an empty string both give no draft with no log line. Both loads notify
// although the draft was already empty, hence the count of 2.
TEST_F(OfflineStoreTest, MissingOrEmptyTextGivesNoDraftAndNotifies) {
  LogCapture log;
  store_.load();
  EXPECT_FALSE(store_.draft());
  backing_.setString("kavro:offlineMatchDraft", "");
  store_.load();
  EXPECT_FALSE(store_.draft());
  EXPECT_EQ(notifiedAfterDrain(), 2);
  EXPECT_TRUE(log.all().empty());
}

// An unknown version in storage is as silent as in the reader.
TEST_F(OfflineStoreTest, StoredVersionTwoGivesNoDraftAndNoLog) {
  Json json = kavroDraft().toJson();
  json["schemaVersion"] = 2;
  backing_.setString("kavro:offlineMatchDraft", json.dump());
  LogCapture log;
  store_.load();
  EXPECT_FALSE(store_.draft());
  EXPECT_TRUE(log.all().empty());
}

class OfflineStoreUnreadable : public OfflineStoreTest, public testing::WithParamInterface<const char*> {};

TEST_P(OfflineStoreUnreadable, LogsAndDropsTheDraft) {
  // Saving first gives a held draft for load to drop. The count of 2 is one for the save and one
  // for the load.
  store_.save(kavroDraft());
  backing_.setString("kavro:offlineMatchDraft", GetParam());
  LogCapture log;
  store_.load();
  EXPECT_FALSE(store_.draft());
  ASSERT_EQ(log.startingWith(kLoadFailed).size(), 1u);
  EXPECT_EQ(notifiedAfterDrain(), 2);
  // The unreadable text stays stored until the next save.
  EXPECT_EQ(backing_.values().at("kavro:offlineMatchDraft"), GetParam());
}

// Unparsable text and valid JSON of the wrong kind (array, number, string).
INSTANTIATE_TEST_SUITE_P(Cases, OfflineStoreUnreadable, testing::Values("[]", "not json", "{\"a\":", "42", "\"text\""));

// Over the bounds (a huge name, a huge text in the match, a huge whole) the
// draft is refused with one log line, quickly, and the loss is kept to be
// told once.
TEST_F(OfflineStoreTest, DraftsOverTheBoundsAreRefusedAndToldOnce) {
  Json longName = kavroDraft().toJson();
  // One byte past the text bound in a player name.
  longName["players"][1]["name"] = std::string(OfflineMatchStore::kMaxTextBytes + 1, 'n');
  Json longLog = kavroDraft().toJson();
  longLog["match"]["log"] = Json::array({std::string(OfflineMatchStore::kMaxTextBytes + 1, 'l')});
  Json wide = kavroDraft().toJson();
  wide["extra"] = Json::array();
  // About kMaxStoredBytes/32 entries, each dumped as 63 bytes (60 letters, two quotes, a comma).
  // The array alone is then near twice the whole-text bound.
  for (std::size_t i = 0; i * 32 < OfflineMatchStore::kMaxStoredBytes; ++i) wide["extra"].push_back(std::string(60, 'w'));
  for (const Json& json : {longName, longLog, wide}) {
    store_.save(kavroDraft());
    // A good save leaves no trouble to take.
    EXPECT_EQ(store_.takeTrouble(), OfflineMatchStore::DraftTrouble::none);
    backing_.setString("kavro:offlineMatchDraft", json.dump());
    LogCapture log;
    store_.load();
    EXPECT_FALSE(store_.draft());
    EXPECT_EQ(log.startingWith(kLoadFailed).size(), 1u);
    // takeTrouble reports the loss once and resets it, so the second call gives none.
    EXPECT_EQ(store_.takeTrouble(), OfflineMatchStore::DraftTrouble::unreadable);
    EXPECT_EQ(store_.takeTrouble(), OfflineMatchStore::DraftTrouble::none);
  }
  // Inside the bounds the same draft is read.
  backing_.setString("kavro:offlineMatchDraft", kavroDraft().toJson().dump());
  store_.load();
  EXPECT_TRUE(store_.draft());
  // trouble() reads without resetting.
  EXPECT_EQ(store_.trouble(), OfflineMatchStore::DraftTrouble::none);
}

// A failed write throws through the save's future and sets notSaved. The next good save clears it
// to none, and a tampered stored draft later sets unreadable although it is logged under the
// reader's prefix.
TEST_F(OfflineStoreTest, AFailedSaveIsToldAndATamperedDraftToo) {
  backing_.failWrites = true;
  EXPECT_THROW(store_.save(kavroDraft()).waitForFinished(), KeyValueStoreError);
  EXPECT_EQ(store_.takeTrouble(), OfflineMatchStore::DraftTrouble::notSaved);
  backing_.failWrites = false;
  store_.save(kavroDraft());
  EXPECT_EQ(store_.trouble(), OfflineMatchStore::DraftTrouble::none);
  Json json = kavroDraft().toJson();
  json["match"] = tamperedMatch();
  backing_.setString("kavro:offlineMatchDraft", json.dump());
  LogCapture log;
  store_.load();
  EXPECT_EQ(store_.takeTrouble(), OfflineMatchStore::DraftTrouble::unreadable);
}

TEST_F(OfflineStoreTest, StoredTamperedDraftIsNotOffered) {
  Json json = kavroDraft().toJson();
  json["match"] = tamperedMatch();
  backing_.setString("kavro:offlineMatchDraft", json.dump());
  // The good save between the two writes gives load a held draft to drop; the tampered text is
  // written back after it.
  store_.save(kavroDraft());
  backing_.setString("kavro:offlineMatchDraft", json.dump());
  LogCapture log;
  store_.load();
  EXPECT_FALSE(store_.draft());
  EXPECT_EQ(log.startingWith(kDraftFailed).size(), 1u);
  EXPECT_TRUE(log.startingWith(kLoadFailed).empty());
}

// An unknown key nested tens of thousands deep, in the draft and in its
// match: refused while parsing, so nothing recurses on its depth; the text
// stays stored.
TEST_F(OfflineStoreTest, DeeplyNestedDraftIsLoggedAndDropped) {
  const std::string draft = kavroDraft().toJson().dump();
  // 50,000 nested arrays added as an unknown member at the top level.
  const std::string deepArrays = std::string(50000, '[') + std::string(50000, ']');
  std::string deepObjects;
  // 30,000 nested objects, each with key "x", around a 1.
  for (int i = 0; i < 30000; ++i) deepObjects += "{\"x\":";
  deepObjects += "1" + std::string(30000, '}');
  // Nine is the length of "match":{ (quote, five letters, quote, colon, brace), so the member is
  // inserted as the first one inside the match.
  const std::size_t match = draft.find("\"match\":{") + 9;
  // The first text drops the closing brace of the draft, appends the member, and closes again.
  for (const std::string& text : {draft.substr(0, draft.size() - 1) + ",\"extra\":" + deepArrays + "}",
                                  draft.substr(0, match) + "\"extra\":" + deepObjects + "," + draft.substr(match)}) {
    store_.save(kavroDraft());
    backing_.setString("kavro:offlineMatchDraft", text);
    LogCapture log;
    store_.load();
    EXPECT_FALSE(store_.draft());
    const auto lines = log.startingWith(kLoadFailed);
    ASSERT_EQ(lines.size(), 1u);
    // The logged reason must contain "64".
    EXPECT_NE(lines[0].find("64"), std::string::npos) << lines[0];
    EXPECT_EQ(backing_.values().at("kavro:offlineMatchDraft"), text);
  }
}

// Real drafts with one field changed, each of which the checks once let
// through and the resumed match then broke on: a seat to play that cannot
// follow while no kavro is asked for (the bot loop threw the rules' refusal),
// and counters at the top of a 32-bit int (the engine's next number did not
// read back). The store refuses each with a line that names the field.
struct ResumeBreaker {
  const char* name;
  Stage stage;
  std::function<void(Json& match)> change;
  // Matched against the single logged line.
  const char* named;  // a word of the logged reason
};

void PrintTo(const ResumeBreaker& c, std::ostream* os) { *os << c.name; }

class OfflineStoreResumeBreaker : public OfflineStoreTest, public testing::WithParamInterface<ResumeBreaker> {};

TEST_P(OfflineStoreResumeBreaker, IsRefusedWithTheReason) {
  const ResumeBreaker& c = GetParam();
  OfflineMatchDraft draft;
  draft.gameType = isYorn(c.stage) ? GameType::yorn : GameType::kavro;
  draft.players = slots(isYorn(c.stage) ? 6 : 4);
  // Built from a real state, loaded once to prove it is accepted, then changed in one field.
  draft.match = realMatch(c.stage);
  backing_.setString("kavro:offlineMatchDraft", draft.toJson().dump());
  store_.load();
  ASSERT_TRUE(store_.draft()) << "the real draft itself was refused";

  c.change(draft.match);
  const std::string text = draft.toJson().dump();
  backing_.setString("kavro:offlineMatchDraft", text);
  LogCapture log;
  store_.load();
  EXPECT_FALSE(store_.draft());
  const auto lines = log.startingWith(kDraftFailed);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(c.named), std::string::npos) << lines[0];
  // Refusal leaves the stored text as it was.
  EXPECT_EQ(backing_.values().at("kavro:offlineMatchDraft"), text);
}

constexpr int kIntMax = std::numeric_limits<int>::max();

// The kavro cases use a state where an ask is pending: removing it, giving it to another seat, or
// adding a kavro suit as if it had already been played. The others set counters to the int maximum
// or just past the values the test's match could reach.
INSTANTIATE_TEST_SUITE_P(
    Cases, OfflineStoreResumeBreaker,
    testing::Values(
        ResumeBreaker{"kavro_ask_dropped", Stage::yornKavroAsk,
                      [](Json& m) { m["round"]["pendingKavroSeat"] = nullptr; }, "kavro"},
        ResumeBreaker{"kavro_ask_by_another_seat", Stage::yornKavroAsk,
                      [](Json& m) {
                        // The seat after the one to play, wrapping at six.
                        m["round"]["pendingKavroSeat"] = (m["round"]["turnSeat"].get<int>() + 1) % 6;
                      },
                      "kavro"},
        ResumeBreaker{"kavro_ask_after_the_kavro", Stage::yornKavroAsk,
                      [](Json& m) { m["round"]["kavroSuit"] = "S"; }, "kavro"},
        ResumeBreaker{"round_number_at_int_max", Stage::kavroPlaying,
                      [](Json& m) { m["roundNumber"] = kIntMax; }, "roundNumber"},
        ResumeBreaker{"round_own_number_at_int_max", Stage::kavroPlaying,
                      [](Json& m) { m["round"]["roundNumber"] = kIntMax; }, "roundNumber"},
        ResumeBreaker{"round_number_past_a_real_match", Stage::kavroTrump,
                      [](Json& m) { m["roundNumber"] = 14; }, "roundNumber"},
        ResumeBreaker{"round_wins_past_a_real_match", Stage::kavroTrump,
                      [](Json& m) { m["roundWins"][1] = 10; }, "roundWins"},
        ResumeBreaker{"hand_number_at_int_max", Stage::yornBidding,
                      [](Json& m) { m["handNumber"] = kIntMax; }, "handNumber"},
        ResumeBreaker{"hand_own_number_at_int_max", Stage::yornKavroAsk,
                      [](Json& m) { m["round"]["handNumber"] = kIntMax; }, "handNumber"},
        ResumeBreaker{"lead_at_int_max", Stage::yornCut, [](Json& m) { m["lead"] = kIntMax; }, "lead"},
        ResumeBreaker{"lead_past_a_real_match", Stage::yornCut, [](Json& m) { m["lead"] = 66; }, "lead"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OfflineStoreTest, RefusedDraftIsDroppedWithOneLineAndStaysStored) {
  store_.save(kavroDraft());
  const std::string text = backing_.values().at("kavro:offlineMatchDraft");
  // Drains the save's notification without resetting the counter, so the 2 below counts the save
  // and the refusal.
  notifiedAfterDrain();
  LogCapture log;
  store_.refuse("the rules refused a bot's move");
  EXPECT_FALSE(store_.draft());
  // Exactly one line: the method name, a colon and the reason as given.
  EXPECT_EQ(log.all(), std::vector<std::string>{"OfflineMatchStore.refuse: the rules refused a bot's move"});
  EXPECT_EQ(notifiedAfterDrain(), 2);
  EXPECT_EQ(backing_.values().at("kavro:offlineMatchDraft"), text);
}

// With reads failing, load's future is already finished on return, the held draft is dropped and
// one load line is logged.
TEST_F(OfflineStoreTest, FailingReadLogsAndDropsTheDraft) {
  store_.save(kavroDraft());
  backing_.failReads = true;
  LogCapture log;
  EXPECT_TRUE(store_.load().isFinished());
  EXPECT_FALSE(store_.draft());
  EXPECT_EQ(log.startingWith(kLoadFailed).size(), 1u);
}

// The held draft changes even when the write fails; the error surfaces only on the future. The
// same holds for clear: the draft is gone though the removal fails.
TEST_F(OfflineStoreTest, FailingWriteFailsTheSaveAfterTheDraftChanged) {
  backing_.failWrites = true;
  QFuture<void> saved = store_.save(kavroDraft());
  EXPECT_TRUE(store_.draft());
  EXPECT_THROW(saved.waitForFinished(), KeyValueStoreError);

  backing_.failWrites = false;
  store_.save(kavroDraft());
  backing_.failWrites = true;
  QFuture<void> cleared = store_.clear();
  EXPECT_FALSE(store_.draft());
  EXPECT_THROW(cleared.waitForFinished(), KeyValueStoreError);
}

// With no held draft, clear touches nothing: no removal, no notification, and the stored text
// stays even though it is unreadable.
TEST_F(OfflineStoreTest, ClearWithoutADraftLeavesTheKeyAlone) {
  backing_.setString("kavro:offlineMatchDraft", "[]");
  store_.clear();
  EXPECT_EQ(backing_.removeCount, 0);
  EXPECT_EQ(backing_.values().at("kavro:offlineMatchDraft"), "[]");
  EXPECT_EQ(notifiedAfterDrain(), 0);
}

TEST_F(OfflineStoreTest, ClearRemovesTheKeyAndNotifies) {
  store_.save(kavroDraft());
  drainEvents();
  // Discards the save's notification so only the clear's is counted.
  notifications_ = 0;
  store_.clear();
  EXPECT_FALSE(store_.draft());
  EXPECT_FALSE(backing_.values().contains("kavro:offlineMatchDraft"));
  EXPECT_EQ(notifiedAfterDrain(), 1);
}

// With no storage service, saves finish without error and keep the draft in memory. A load leaves
// it and does not notify, and nothing is logged.
TEST_F(OfflineDraftTest, WithoutAStorageServiceEverythingCarriesOnSilently) {
  MissingKeyValueStore missing;
  OfflineMatchStore store(missing);
  int notified = 0;
  QObject::connect(&store, &OfflineMatchStore::changed, [&] { ++notified; });
  LogCapture log;

  QFuture<void> saved = store.save(kavroDraft());
  EXPECT_NO_THROW(saved.waitForFinished());
  EXPECT_TRUE(store.draft());
  drainEvents();
  EXPECT_EQ(notified, 1);

  store.load();  // the held draft stays, no one is told
  EXPECT_TRUE(store.draft());
  drainEvents();
  EXPECT_EQ(notified, 1);

  EXPECT_NO_THROW(store.clear().waitForFinished());
  EXPECT_FALSE(store.draft());
  EXPECT_TRUE(log.all().empty());
}

TEST_F(OfflineDraftTest, UsesTheInstalledStoreWhenGivenNone) {
  MemoryKeyValueStore installed;
  // The store built without an argument writes through the key-value store installed here.
  ScopedKeyValueStore scope(&installed);
  OfflineMatchStore store;
  store.save(kavroDraft());
  EXPECT_TRUE(installed.values().contains("kavro:offlineMatchDraft"));
}

TEST_F(OfflineDraftTest, DraftSurvivesTheIniFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("preferences.ini");
  const OfflineMatchDraft draft = kavroDraft();
  {
    SettingsKeyValueStore file(path);
    OfflineMatchStore store(file);
    store.save(draft);
  }
  SettingsKeyValueStore file(path);
  OfflineMatchStore store(file);
  store.load();
  ASSERT_TRUE(store.draft());
  EXPECT_EQ(*store.draft(), draft);
}

// The stored match lives in the preferences file: a link there is removed,
// never written through, and the match is stored in a regular file.
TEST_F(OfflineDraftTest, TheDraftIsNeverWrittenThroughALink) {
  QTemporaryDir dir;
  const QString decoy = dir.filePath("decoy");
  const QByteArray decoyContent = "root:x:0:0:root:/root:/bin/bash\n";
  QFile out(decoy);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(decoyContent);
  out.close();
  const QString path = dir.filePath("preferences.ini");
  // preferences.ini is a link to the decoy file; the save must leave the decoy's bytes as they
  // were.
  ASSERT_TRUE(QFile::link(decoy, path));
  const OfflineMatchDraft draft = kavroDraft();
  {
    SettingsKeyValueStore file(path);
    OfflineMatchStore store(file);
    store.save(draft);
  }
  QFile target(decoy);
  ASSERT_TRUE(target.open(QIODevice::ReadOnly));
  EXPECT_EQ(target.readAll(), decoyContent);
  // Reading back through the same path still yields the draft, so it was stored in a file of its
  // own.
  SettingsKeyValueStore file(path);
  OfflineMatchStore store(file);
  store.load();
  ASSERT_TRUE(store.draft());
  EXPECT_EQ(*store.draft(), draft);
}

// A draft that `load` would refuse is refused when saved, like a failed save:
// the stored draft stays, and the player hears that the match was not saved.
TEST_F(OfflineDraftTest, ADraftOverTheBoundsIsRefusedWhenSaved) {
  OfflineMatchDraft longName = kavroDraft();
  // A name twice the whole-text bound.
  longName.players[1].name = std::string(2 * OfflineMatchStore::kMaxStoredBytes, 'n');
  OfflineMatchDraft hugeMatch = kavroDraft();
  hugeMatch.match["padding"] = Json::array();
  // 80,000 entries, each dumped as 15 bytes (twelve letters, two quotes, a comma): about 1.2
  // million bytes of padding.
  for (int i = 0; i < 80000; ++i) hugeMatch.match["padding"].push_back("twelve bytes");
  OfflineMatchDraft longAvatar = kavroDraft();
  longAvatar.players[0].avatarId = std::string(OfflineMatchStore::kMaxTextBytes + 1, 'a');
  for (const OfflineMatchDraft& refused : {longName, hugeMatch, longAvatar}) {
    // A fresh backing per case, so each starts from a single good save.
    MemoryKeyValueStore backing;
    OfflineMatchStore store(backing);
    const OfflineMatchDraft kept = kavroDraft();
    store.save(kept);
    const std::optional<std::string> before = backing.getString(OfflineMatchStore::kStorageKey);
    QFuture<void> saved = store.save(refused);
    EXPECT_THROW(saved.waitForFinished(), KeyValueStoreError);
    EXPECT_EQ(store.trouble(), OfflineMatchStore::DraftTrouble::notSaved);
    // The refused save leaves the earlier text untouched, and a new store reads the kept draft
    // from it.
    EXPECT_EQ(backing.getString(OfflineMatchStore::kStorageKey), before);
    OfflineMatchStore reread(backing);
    reread.load();
    ASSERT_TRUE(reread.draft());
    EXPECT_EQ(*reread.draft(), kept);
  }
}

// --- flush at exit ---

TEST_F(OfflineStoreTest, FlushWithoutACallbackCompletesAtOnce) {
  // With nothing registered, the flush is finished at once.
  EXPECT_TRUE(store_.flushForExit().isFinished());
}

TEST_F(OfflineStoreTest, FlushRunsTheHeldCallback) {
  int first = 0;
  int second = 0;
  // A second registration replaces the first; only the last callback runs.
  store_.registerFlush([&] {
    ++first;
    return QtFuture::makeReadyFuture();
  });
  store_.registerFlush([&] {
    ++second;
    return QtFuture::makeReadyFuture();
  });
  LogCapture log;
  EXPECT_TRUE(waitFor(store_.flushForExit()));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_TRUE(log.all().empty());
}

TEST_F(OfflineStoreTest, UnregisterLeavesAnotherHostsCallback) {
  // Unregistering with an earlier handle leaves the later callback in place; only its own handle
  // removes it.
  const auto mine = store_.registerFlush([] { return QtFuture::makeReadyFuture(); });
  const auto theirs = store_.registerFlush([] { return QtFuture::makeReadyFuture(); });
  store_.unregisterFlush(mine);
  EXPECT_TRUE(store_.hasFlush());
  store_.unregisterFlush(theirs);
  EXPECT_FALSE(store_.hasFlush());
}

TEST_F(OfflineStoreTest, FailingFlushIsLoggedAndCompletes) {
  // A future that fails is logged with the prefix and its message, and the flush still completes
  // without error.
  store_.registerFlush([] { return QtFuture::makeExceptionalFuture(std::make_exception_ptr(std::runtime_error("disk full"))); });
  LogCapture log;
  QFuture<void> flushed = store_.flushForExit();
  ASSERT_TRUE(waitFor(flushed));
  EXPECT_NO_THROW(flushed.waitForFinished());
  EXPECT_EQ(log.startingWith(std::string(kFlushFailed) + "disk full").size(), 1u);

  // A callback that throws before returning a future is handled the same way. The log capture
  // spans both flushes, so this count matches only the new message.
  store_.registerFlush([]() -> QFuture<void> { throw std::runtime_error("no table"); });
  QFuture<void> thrown = store_.flushForExit();
  ASSERT_TRUE(waitFor(thrown));
  EXPECT_EQ(log.startingWith(std::string(kFlushFailed) + "no table").size(), 1u);
}

// The one real wait of the suite: the time-out is the behaviour under test.
TEST_F(OfflineStoreTest, FlushThatNeverCompletesGivesUpAfterTwoSeconds) {
  // Started and never finished, so the callback's future never completes; the shared pointer keeps
  // the promise alive inside the registered lambda.
  auto never = std::make_shared<QPromise<void>>();
  never->start();
  store_.registerFlush([never] { return never->future(); });
  LogCapture log;
  QElapsedTimer clock;
  clock.start();
  QFuture<void> flushed = store_.flushForExit();
  EXPECT_FALSE(flushed.isFinished());
  ASSERT_TRUE(waitFor(flushed));
  // Allows 50 ms of slack on the timer.
  EXPECT_GE(clock.elapsed(), OfflineMatchStore::kFlushTimeoutMs - 50);
  EXPECT_NO_THROW(flushed.waitForFinished());
  EXPECT_EQ(log.startingWith(kFlushFailed).size(), 1u);
  // Finishes the promise once the flush has given up, so it does not stay started after the test.
  never->finish();
}

}  // namespace
}  // namespace zolv::offline_match_store_test
