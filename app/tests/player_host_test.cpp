// The four-player host and game screen over real offline sessions, with
// beats on a hand-stepped clock: a whole match through the screen, saving
// and clearing the stored match, the refusal toast, the kick toast, sharing
// and the tutorial host.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "engine/round.h"
#include "engine/yorn/round.h"
#include "testing/doubles/fake_match_session_controller.h"
#include "kavro/kavro_player_host.h"
#include "yorn/yorn_player_host.h"
#include "offline/offline_match_store.h"
#include "platform/analytics.h"
#include "platform/key_value_store.h"
#include "platform/share_service.h"
#include "player/beat_scheduler.h"
#include "player/event_player.h"
#include "kavro/player_game_screen.h"
#include "player/presented_state.h"
#include "player/table_match_controller.h"
#include "session/online_sessions.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/page_stack.h"
#include "session/kavro_seat_rules.h"
#include "session/offline_kavro_session.h"
#include "session/offline_yorn_session.h"
#include "session/yorn_seat_rules.h"
#include "tutorial/tutorial_kavro_session.h"
#include "widgets/chrome/modal_overlay.h"
#include "widgets/table/options_menu.h"
#include "widgets/table/player_profile_sheet.h"
#include "widgets/chrome/share_result.h"

namespace zolv::player_host_test {
namespace {

int countOf(const RecordingAnalytics& recorder, const QString& name) {
  return static_cast<int>(std::count_if(recorder.events.begin(), recorder.events.end(),
                                        [&](const TrackedEvent& e) { return e.event == name; }));
}

// The own seat 0 at a running online table "K7PQ2M" (match "m-1").
void seatAtRunningTable(testing_support::FakeMatchSessionController& controller) {
  controller.changeTable([](MatchTableState& t) {
    t.phase = MatchPhase::playing;
    t.matchId = "m-1";
    t.inviteCode = "K7PQ2M";
    t.seat = 0;
    t.socketStatus = SocketConnectionStatus::connected;
  });
}

// An offline session whose match the test moves on one engine step at a
// time, whoever's step it is, telling the host after each step as the
// session tells it after a move of the match.
template <typename Offline>
class SteppedSession final : public Offline {
 public:
  using Offline::Offline;
  using Match = typename Offline::Match;

  void moveTo(Match match) {
    this->match_ = std::move(match);
    this->notifyAdvanced();
  }
};

std::optional<Suit> ledSuit(const CurrentTrick& trick) {
  if (trick.plays.empty()) return std::nullopt;
  return trick.plays.front().card.suit;
}

// The next step of a four-player match with every seat played by script:
// cut at 26, in odd rounds the first suit of the hand named and in even ones
// the trump deferred to the 11th card, the first legal card; or the engine's
// own step (a deferred trump revealed, a round scored).
SeatStep<MatchState> scriptedStep(const MatchState& match) {
  const RoundState& round = match.round;
  const std::optional<int> seat = KavroSeatRules::actingSeat(round);
  if (!seat) return KavroSeatRules::automaticStep(match);
  const std::vector<Card>& hand = round.hands.at(static_cast<std::size_t>(*seat));
  KavroAction action = CutDeckAction{26};
  switch (*KavroSeatRules::ask(round)) {
    case KavroAsk::cut: break;
    case KavroAsk::trump:
      action = match.roundNumber % 2 == 1 ? KavroAction{DeclareTrumpAction{hand.front().suit}}
                                          : KavroAction{DeferTrumpAction{11}};
      break;
    case KavroAsk::card: action = PlayCardAction{legalMoves(hand, ledSuit(round.currentTrick)).front()}; break;
  }
  return KavroSeatRules::applied(match, *seat, action);
}

// The same for a six-player match: cut at 24, the first bid of a hand at the
// minimum and every other call a pass, spades as the kavro, the first legal
// card; or the engine's own step (a hand scored).
SeatStep<yorn::MatchState> scriptedStep(const yorn::MatchState& match) {
  const yorn::RoundState& round = match.round;
  const std::optional<int> seat = YornSeatRules::actingSeat(round);
  if (!seat) return YornSeatRules::automaticStep(match);
  const std::vector<Card>& hand = round.hands.at(static_cast<std::size_t>(*seat));
  YornAction action = CutDeckAction{24};
  switch (*YornSeatRules::ask(round)) {
    case YornAsk::cut: break;
    case YornAsk::bid:
      action = round.highestBid ? YornAction{PassBidAction{}} : YornAction{PlaceBidAction{round.bidMinimum}};
      break;
    case YornAsk::kavro: action = DeclareKavroAction{Suit::s}; break;
    case YornAsk::card: action = PlayCardAction{yorn::legalMoves(hand, ledSuit(round.currentTrick)).front()}; break;
  }
  return YornSeatRules::applied(match, *seat, action);
}

// A step that only lays a card in the trick in play: it ends nothing and
// asks for nothing.
bool onlyACardLaid(const std::vector<Json>& events) {
  return events.size() == 1 && events.front().value("type", "") == "card_played";
}

class PlayerHostTest : public ::testing::Test {
 protected:
  PlayerHostInputs inputs() {
    PlayerHostInputs in;
    in.offlineStore = &store;
    in.aiLevel = 1;
    in.scheduler = &scheduler;
    in.onExit = [this] { ++exits; };
    return in;
  }

  // Cuts at 26 and names hearts when the seat is asked, else fires the next
  // beat, until the own hand is open to play or nothing is due.
  void untilOwnHand(PlayerGameScreen& screen) {
    for (int i = 0; i < 400 && !screen.decisions().handEnabled; ++i) {
      const KavroScreenDecisions& d = screen.decisions();
      if (d.ownCut) {
        screen.eventPlayer().act(PlayerAction{KavroAction{CutDeckAction{26}}});
      } else if (d.trumpChoice) {
        screen.eventPlayer().act(PlayerAction{KavroAction{DeclareTrumpAction{Suit::h}}});
      } else if (!scheduler.fireNext()) {
        break;
      }
    }
  }

  // Plays the local seat as the match tools do (cut at 26, the first suit,
  // the first legal card) until the match is over at rest or nothing is due.
  void playToEnd(PlayerGameScreen& screen) {
    for (int steps = 0; steps < 200000; ++steps) {
      const KavroScreenDecisions& d = screen.decisions();
      if (d.matchOverAtRest) return;
      if (d.hasPayload) {
        const PlayerView view = PlayerView::fromJson(screen.presentedState().payload()->view);
        if (d.ownCut) {
          EXPECT_NE(screen.cutOverlay(), nullptr);
          screen.eventPlayer().act(PlayerAction{KavroAction{CutDeckAction{26}}});
          continue;
        }
        if (d.trumpChoice) {
          EXPECT_NE(screen.trumpPrompt(), nullptr);
          screen.eventPlayer().act(PlayerAction{KavroAction{DeclareTrumpAction{Suit::s}}});
          continue;
        }
        if (d.handEnabled && !d.legalCards.empty()) {
          screen.eventPlayer().act(PlayerAction{KavroAction{PlayCardAction{d.legalCards.front()}}});
          continue;
        }
        if (d.play) {
          // No own prompt or overlay of the own seat while a beat runs.
          EXPECT_FALSE(d.ownCut || d.trumpChoice || d.handEnabled);
          EXPECT_EQ(screen.trumpPrompt(), nullptr);
        }
      }
      if (!scheduler.fireNext()) return;
    }
  }

  MemoryKeyValueStore memory;
  OfflineMatchStore store{memory};
  ManualBeatScheduler scheduler;
  RecordingAnalytics recorder;
  ScopedAnalytics scopedAnalytics{&recorder};
  int exits = 0;
};

TEST_F(PlayerHostTest, AWholeMatchThroughTheScreenReportsEachRoundAndTheEndOnce) {
  auto host = std::make_unique<KavroPlayerHost>(inputs());
  PlayerGameScreen& screen = *host->gameScreen();
  ASSERT_TRUE(screen.decisions().hasPayload);
  playToEnd(screen);
  ASSERT_TRUE(screen.decisions().matchOverAtRest);
  EXPECT_TRUE(host->isFinished());
  ASSERT_NE(screen.matchOverBanner(), nullptr);
  const int rounds = countOf(recorder, "round_completed");
  // Points are not rounds (a sweep scores more than one): count rounds by their number.
  EXPECT_EQ(rounds, PlayerView::fromJson(screen.presentedState().payload()->view).roundNumber);
  EXPECT_EQ(countOf(recorder, "game_completed"), 1);
  EXPECT_EQ(countOf(recorder, "game_started"), 1);
  EXPECT_EQ(recorder.events.front().properties.at("ai_level").toInt(), 1);
  EXPECT_EQ(recorder.events.front().properties.at("mode").toString(), "offline");

  // Quitting a finished match is no abandonment; closing clears the store.
  store.save(offlineDraftOf(static_cast<OfflineKavroSession&>(host->kavroSession()), GameType::kavro, 1));
  host->quit();
  QTest::qWait(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(countOf(recorder, "match_abandoned"), 0);
  host.reset();
  EXPECT_FALSE(store.draft().has_value());
}

TEST_F(PlayerHostTest, ClosingSavesAnUnfinishedMatchThatResumesAtTheSameHand) {
  std::vector<Card> hand;
  {
    KavroPlayerHost host(inputs());
    PlayerGameScreen& screen = *host.gameScreen();
    untilOwnHand(screen);
    ASSERT_TRUE(screen.decisions().handEnabled);
    hand = screen.decisions().hand;
    host.quit();
    QCoreApplication::processEvents();
    EXPECT_EQ(countOf(recorder, "match_abandoned"), 1);
  }
  ASSERT_TRUE(store.draft().has_value());
  PlayerHostInputs resumed = inputs();
  resumed.offlineDraft = store.draft();
  KavroPlayerHost host(resumed);
  for (int i = 0; i < 50 && !host.gameScreen()->decisions().handEnabled; ++i) {
    if (!scheduler.fireNext()) break;
  }
  EXPECT_EQ(host.gameScreen()->decisions().hand, hand);
}

// The open match is stored again when a trick ends (a crash then costs at
// most the trick in play), not after every card: cards laid one at a time
// within a trick store nothing, however often the host hears of them, and
// the card that ends the trick stores the match as it then stands.
TEST_F(PlayerHostTest, AnOfflineMatchIsStoredWhenATrickEndsNotAfterEachCard) {
  auto owned = std::make_unique<SteppedSession<OfflineKavroSession>>(1, std::nullopt, std::string("Me"));
  SteppedSession<OfflineKavroSession>& session = *owned;
  KavroPlayerHost host(inputs(), std::move(owned));
  // On to the lead of a trick.
  for (int i = 0; i < 200 && !(session.match().round.phase == RoundPhase::playing &&
                               session.match().round.currentTrick.plays.empty());
       ++i) {
    session.moveTo(scriptedStep(session.match()).match);
  }
  ASSERT_EQ(session.match().round.phase, RoundPhase::playing);
  ASSERT_TRUE(session.match().round.currentTrick.plays.empty());
  const std::size_t tricksDone = session.match().round.trickHistory.size();
  const int writesBefore = memory.writeCount;
  for (int card = 1; card <= 3; ++card) {
    SeatStep<MatchState> step = scriptedStep(session.match());
    ASSERT_TRUE(onlyACardLaid(step.events)) << card;
    session.moveTo(std::move(step.match));
    EXPECT_EQ(memory.writeCount, writesBefore) << "stored after card " << card << " of the trick";
  }
  session.moveTo(scriptedStep(session.match()).match);
  ASSERT_EQ(session.match().round.trickHistory.size(), tricksDone + 1);
  EXPECT_EQ(memory.writeCount, writesBefore + 1);
  OfflineMatchStore reread(memory);
  reread.load().waitForFinished();
  ASSERT_TRUE(reread.draft().has_value());
  EXPECT_EQ(reread.draft()->match, session.match().toJson());
  EXPECT_EQ(reread.draft()->mySeat, session.mySeat());
}

// Plays the offline match of `host` step by step, every seat by script (see
// scriptedStep), until each event type of `wanted` has been seen, the match
// is over or the step bound is spent. Each step that does more than lay a
// card within the trick must be stored at once, as the match then stands;
// a step that only lays a card must store nothing. Returns the event types
// seen, each with the number of steps it came in.
template <typename Session>
std::map<std::string, int> playEachPhaseChange(Session& session, MemoryKeyValueStore& memory,
                                               const std::set<std::string>& wanted) {
  std::map<std::string, int> seen;
  const auto allSeen = [&] {
    return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& type) { return seen.contains(type); });
  };
  for (int i = 0; i < 5000 && !allSeen() && session.match().status == MatchStatus::inProgress; ++i) {
    auto step = scriptedStep(session.match());
    const bool cardOnly = onlyACardLaid(step.events);
    std::set<std::string> types;
    for (const Json& event : step.events) types.insert(event.value("type", "?"));
    std::string described;
    for (const std::string& type : types) described += type + " ";
    const int writes = memory.writeCount;
    session.moveTo(std::move(step.match));
    if (session.match().status != MatchStatus::inProgress) break;
    if (cardOnly) {
      EXPECT_EQ(memory.writeCount, writes) << "stored after a card within a trick";
      ++seen["card within a trick"];
      continue;
    }
    for (const std::string& type : types) ++seen[type];
    EXPECT_EQ(memory.writeCount, writes + 1) << "not stored after " << described;
    const std::optional<std::string> stored = memory.read(OfflineMatchStore::kStorageKey);
    if (!stored) {
      ADD_FAILURE() << "nothing stored after " << described;
      continue;
    }
    EXPECT_EQ(Json::parse(*stored).at("match"), session.match().toJson()) << described;
  }
  return seen;
}

// Every point a hand of either game moves to is stored when it is reached,
// so that a crash costs at most the trick in play: the cut, each bid and
// pass, the trump named, deferred, revealed or asked for, the ask answered,
// each trick and each hand ended. A card laid within a trick is no such
// point.
TEST_F(PlayerHostTest, EachPhaseChangeOfAHandIsStoredInBothGames) {
  struct Case {
    const char* game;
    std::set<std::string> stored;  // event types whose steps are stored
  };
  const std::vector<Case> cases = {
      {"kavro",
       {"deck_cut", "trump_declared", "trump_deferred", "trump_revealed", "trick_won", "round_won",
        "card within a trick"}},
      {"yorn",
       {"deck_cut", "bid_made", "bid_passed", "dealt_more_cards", "bidding_won", "kavro_asked", "kavro_declared",
        "trick_won", "hand_won", "card within a trick"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game);
    std::map<std::string, int> seen;
    if (std::string(c.game) == "kavro") {
      auto owned = std::make_unique<SteppedSession<OfflineKavroSession>>(1, std::nullopt, std::string("Me"));
      auto& session = *owned;
      KavroPlayerHost host(inputs(), std::move(owned));
      seen = playEachPhaseChange(session, memory, c.stored);
    } else {
      auto owned = std::make_unique<SteppedSession<OfflineYornSession>>(1, std::nullopt, std::string("Me"));
      auto& session = *owned;
      YornPlayerHost host(inputs(), std::move(owned));
      seen = playEachPhaseChange(session, memory, c.stored);
    }
    for (const std::string& type : c.stored) EXPECT_TRUE(seen.contains(type)) << type << " never came";
  }
}

// An offline table of either game as it opened: its match, whether the
// match waits for the local player, whether the first hand's cut was done
// before it (the bots moved first), and what the store held then.
struct OpenedTable {
  Json match;
  bool atOwnDecision = false;
  bool botsMovedFirst = false;
  std::optional<std::string> stored;
  int writes = 0;
};

template <typename Rules, typename Offline>
OpenedTable openedTable(const Offline& session, MemoryKeyValueStore& kept) {
  OpenedTable opened;
  opened.match = session.match().toJson();
  opened.atOwnDecision = awaitedPerson<Rules>(session.match()) == std::optional<int>(session.mySeat());
  opened.botsMovedFirst = session.match().round.phase != decltype(session.match().round.phase)::awaitingCut;
  opened.stored = kept.read(OfflineMatchStore::kStorageKey);
  opened.writes = kept.writeCount;
  return opened;
}

// Opens a table of `game` with `in` (a new match, or the draft it names)
// and reports it as it stands once open, before any beat was shown.
OpenedTable openTable(const std::string& game, PlayerHostInputs in, MemoryKeyValueStore& kept) {
  if (game == "kavro") {
    KavroPlayerHost host(std::move(in));
    return openedTable<KavroSeatRules>(static_cast<OfflineKavroSession&>(host.kavroSession()), kept);
  }
  YornPlayerHost host(std::move(in));
  return openedTable<YornSeatRules>(static_cast<OfflineYornSession&>(host.yornSession()), kept);
}

// A new offline match is stored from its first state on: the computer
// players' moves before the local player's first decision (the cut, in 3v3
// the bids, in 2v2 the trump) are stored as soon as the table opens, before
// any beat has been shown and before the player acts, in one write for the
// whole run of the bots; a match that opens at the player's own cut is
// stored as it starts. A killed app then loses nothing of them.
TEST_F(PlayerHostTest, ANewMatchIsStoredAtItsOpeningBeforeThePlayersFirstMove) {
  for (const std::string game : {"kavro", "yorn"}) {
    SCOPED_TRACE(game);
    bool botsFirst = false;
    bool playerFirst = false;
    for (int tables = 0; tables < 200 && !(botsFirst && playerFirst); ++tables) {
      MemoryKeyValueStore kept;
      OfflineMatchStore drafts(kept);
      PlayerHostInputs in = inputs();
      in.offlineStore = &drafts;
      const OpenedTable opened = openTable(game, in, kept);
      ASSERT_TRUE(opened.atOwnDecision);
      ASSERT_TRUE(opened.stored.has_value()) << "nothing stored before the player's first move";
      EXPECT_EQ(opened.writes, 1);
      EXPECT_EQ(Json::parse(*opened.stored).at("match"), opened.match);
      (opened.botsMovedFirst ? botsFirst : playerFirst) = true;
    }
    EXPECT_TRUE(botsFirst) << "no new match where the bots moved first";
    EXPECT_TRUE(playerFirst) << "no new match that opened at the player's own cut";
  }
}

// A resumed match is in the store as it stands: opening it at the player's
// decision writes nothing; one stored before its computer players moved (a
// new match's first state, the bots to cut) stores their moves as it opens,
// once, and the table then waits for the player.
TEST_F(PlayerHostTest, AResumedMatchIsStoredAgainAtItsOpeningOnlyWhenItsBotsMove) {
  // A new match's draft: at its first state with a bot to move (`botsDue`),
  // else once its bots have moved up to the player's first decision.
  const auto draftOfANewMatch = [](const std::string& game, bool botsDue) -> std::optional<OfflineMatchDraft> {
    for (int tries = 0; tries < 100; ++tries) {
      if (game == "kavro") {
        OfflineKavroSession session(1, std::nullopt, std::string("Me"));
        if (!botsDue) session.setStreamHandler([](const StreamMessage&) {});
        if (!botsDue || !awaitedPerson<KavroSeatRules>(session.match())) {
          return offlineDraftOf(session, GameType::kavro, 7);
        }
      } else {
        OfflineYornSession session(1, std::nullopt, std::string("Me"));
        if (!botsDue) session.setStreamHandler([](const StreamMessage&) {});
        if (!botsDue || !awaitedPerson<YornSeatRules>(session.match())) {
          return offlineDraftOf(session, GameType::yorn, 7);
        }
      }
    }
    return std::nullopt;
  };
  for (const std::string game : {"kavro", "yorn"}) {
    for (const bool botsDue : {false, true}) {
      SCOPED_TRACE(game + (botsDue ? " with the bots' moves due" : " at the player's decision"));
      const std::optional<OfflineMatchDraft> draft = draftOfANewMatch(game, botsDue);
      ASSERT_TRUE(draft.has_value());
      MemoryKeyValueStore kept;
      OfflineMatchStore drafts(kept);
      PlayerHostInputs in = inputs();
      in.offlineStore = &drafts;
      in.offlineDraft = draft;
      const OpenedTable opened = openTable(game, in, kept);
      EXPECT_TRUE(opened.atOwnDecision);
      EXPECT_EQ(opened.writes, botsDue ? 1 : 0);
      if (botsDue) {
        EXPECT_NE(opened.match, draft->match);
        ASSERT_TRUE(opened.stored.has_value());
        EXPECT_EQ(Json::parse(*opened.stored).at("match"), opened.match);
      }
    }
  }
}

TEST_F(PlayerHostTest, AGivenSessionWinsOverAStoredMatch) {
  auto given = std::make_unique<OfflineKavroSession>(2, std::nullopt, std::string("Given"));
  KavroGameSession* raw = given.get();
  PlayerHostInputs in = inputs();
  {
    OfflineKavroSession other(1, std::nullopt, std::string("Stored"));
    in.offlineDraft = offlineDraftOf(other, GameType::kavro, 5);
  }
  KavroPlayerHost host(in, std::move(given));
  EXPECT_EQ(&host.kavroSession(), raw);
}

TEST(PlayerHostRejectionText, TrimmedTextElseTheReasonsWords) {
  struct Case {
    std::optional<std::string> error;
    std::string reason;
    QString shown;
  };
  const std::vector<Case> cases = {
      {std::string("  Not your turn \n"), "illegal", "Not your turn"},
      {std::nullopt, "stale", "Action was out of date."},
      {std::string("   "), "stale", "Action was out of date."},
      {std::nullopt, "illegal", "Illegal move."},
      {std::string(""), "other", "Illegal move."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlayerHost::rejectionText(MatchRejection{"1", c.reason, c.error}), c.shown);
  }
}

TEST_F(PlayerHostTest, ARefusalShowsOneToastPerRequestAndAgainAfterARestart) {
  KavroPlayerHost host(inputs());
  const auto refuseOnce = [&] {
    auto& session = static_cast<OfflineKavroSession&>(host.kavroSession());
    PlayerGameScreen& screen = *host.gameScreen();
    untilOwnHand(screen);
    ASSERT_TRUE(screen.decisions().handEnabled);
    // A card the player does not hold is refused by the rules.
    const std::vector<Card> hand = screen.decisions().hand;
    for (Suit suit : kAllSuits) {
      for (int rank = 2; rank <= 14; ++rank) {
        const Card card{suit, rank};
        if (std::find(hand.begin(), hand.end(), card) == hand.end()) {
          session.act(PlayCardAction{card});
          return;
        }
      }
    }
  };
  refuseOnce();
  QCoreApplication::processEvents();
  const auto& session = static_cast<OfflineKavroSession&>(host.kavroSession());
  ASSERT_TRUE(session.lastRejection().has_value());
  EXPECT_EQ(host.toastsShown(), 1);
  ASSERT_TRUE(host.toastText().has_value());
  // The same refusal notified again shows nothing new.
  Q_EMIT host.kavroSession().changed();
  EXPECT_EQ(host.toastsShown(), 1);

  host.restart();
  QCoreApplication::processEvents();
  EXPECT_EQ(countOf(recorder, "game_started"), 2);
  refuseOnce();
  QCoreApplication::processEvents();
  EXPECT_EQ(host.toastsShown(), 2);
}

TEST_F(PlayerHostTest, TheTutorialHostIsOfflineAtLevelThreeAndNeverSaves) {
  PlayerHostInputs in = inputs();
  in.aiLevel = 3;
  {
    KavroPlayerHost host(in, std::make_unique<TutorialKavroSession>());
    EXPECT_EQ(host.mode(), "offline");
    ASSERT_NE(host.gameScreen(), nullptr);
    // No restart offline in a lesson: the menu's leave reads "Quit to Home".
    host.gameScreen()->openMenu();
    ASSERT_NE(host.gameScreen()->optionsMenu(), nullptr);
    EXPECT_EQ(host.gameScreen()->optionsMenu()->buttonLabels(), QStringList{"Quit to Home"});
  }
  ASSERT_FALSE(recorder.events.empty());
  EXPECT_EQ(recorder.events.front().event, "game_started");
  EXPECT_EQ(recorder.events.front().properties.at("mode").toString(), "offline");
  EXPECT_EQ(recorder.events.front().properties.at("ai_level").toInt(), 3);
  EXPECT_FALSE(store.draft().has_value());
}

TEST_F(PlayerHostTest, TheOfflineMenuOffersRestartAndQuit) {
  KavroPlayerHost host(inputs());
  host.gameScreen()->openMenu();
  ASSERT_NE(host.gameScreen()->optionsMenu(), nullptr);
  EXPECT_EQ(host.gameScreen()->optionsMenu()->buttonLabels(), (QStringList{"Restart Match", "Quit"}));
}

TEST_F(PlayerHostTest, ASecondKickReplacesTheToastAndRestartsItsTime) {
  KavroPlayerHost host(inputs());
  PlayerGameScreen& screen = *host.gameScreen();
  const std::string second = host.kavroSession().players().at(2).name;
  screen.showKickedToast(9, "other");
  EXPECT_EQ(screen.toastText(), QString("A player got kicked"));
  EXPECT_GT(screen.toastRemainingMs(), 3000);
  screen.showKickedToast(2, "inactivity");
  EXPECT_EQ(screen.toastText(), QString::fromStdString(second) + " got kicked (inactivity)");
  EXPECT_GT(screen.toastRemainingMs(), 3000);
}

TEST_F(PlayerHostTest, TwoSharePressesPauseOnceAndResumeOnceAndThePictureIsThreeTimesTheWidget) {
  RecordingShareService shares;
  ScopedShareService scoped(&shares);
  KavroPlayerHost host(inputs());
  host.resize(400, 300);
  host.show();
  PlayerGameScreen& screen = *host.gameScreen();
  screen.shareMatchResult({3, 7}, 1);
  screen.shareMatchResult({3, 7}, 1);
  EXPECT_TRUE(screen.isSharing());
  QTest::qWait(1);
  QCoreApplication::processEvents();
  EXPECT_FALSE(screen.isSharing());
  EXPECT_FALSE(screen.eventPlayer().isPaused());
  ASSERT_EQ(shares.requests.size(), 1u);
  EXPECT_EQ(shares.requests[0].title, "Zolv");
  EXPECT_EQ(shares.requests[0].text, kavroMatchShareMessage(false, {3, 7}));
  const QImage picture = QImage::fromData(shares.files[0]);
  EXPECT_EQ(picture.size(), screen.captureWidget()->size() * 3);
  // The picture goes once the share has finished.
  EXPECT_FALSE(QFile::exists(shares.requests[0].filePath));

  // A failing share cleans up and resumes too.
  shares.failure = "no sheet";
  screen.shareMatchResult({7, 3}, 0);
  QTest::qWait(1);
  QCoreApplication::processEvents();
  EXPECT_FALSE(screen.isSharing());
  if (!shares.requests.empty()) QFile::remove(shares.requests.back().filePath);
}

TEST(ShareTexts, MatchAndRoundTexts) {
  const QString site = QString("\n") + kProductSiteUrl;
  EXPECT_EQ(kavroMatchShareMessage(false, {3, 7}), QString::fromUtf8("Full-time in 2v2 3\u20137") + site);
  EXPECT_EQ(kavroMatchShareMessage(true, {7, 3}), QString::fromUtf8("I just won a match of 2v2 7\u20133!") + site);
  EXPECT_EQ(kavroRoundShareMessage(true, true, true, {7, 0}),
            QString::fromUtf8("I just won 7\u20130 in 2v2 \u2014 G-Kot!") + site);
  EXPECT_EQ(kavroRoundShareMessage(false, true, true, {7, 0}), QString::fromUtf8("I just won 7\u20130 in 2v2!") + site);
  EXPECT_EQ(kavroRoundShareMessage(false, true, false, {7, 4}),
            QString::fromUtf8("I won this round of 2v2 7\u20134!") + site);
  EXPECT_EQ(kavroRoundShareMessage(true, false, true, {2, 7}),
            QString::fromUtf8("What a round \u2014 2\u20137 in 2v2") + site);
}

class RecordingTableController final : public TableMatchController {
 public:
  void end(SeatOnDisposal seat) override {
    ++ends;
    seats.push_back(seat);
  }
  int ends = 0;
  std::vector<SeatOnDisposal> seats;
};

// An online table's seat outlives the host when the host goes with the
// window (the app exits); a page pushed over the table (another table)
// gives it up.
TEST_F(PlayerHostTest, AnOnlineHostKeepsTheSeatWhenRemovedAndLeavesItWhenCovered) {
  for (const bool covered : {false, true}) {
    SCOPED_TRACE(covered ? "covered" : "removed");
    testing_support::FakeMatchSessionController controller;
    seatAtRunningTable(controller);
    RecordingTableController table;
    PlayerHostInputs in = inputs();
    in.offlineStore = nullptr;
    in.matchController = &table;
    PageStack stack;
    matchRouteObserver().observe(&stack);
    stack.push(new QWidget);
    QPointer<KavroPlayerHost> host = new KavroPlayerHost(
        std::move(in), std::make_unique<OnlineKavroSession>(controller, std::string("K7PQ2M"), "m-1", 0));
    stack.push(host);
    if (covered) {
      stack.push(new QWidget);
    } else {
      stack.pop();
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(table.seats, std::vector<SeatOnDisposal>{covered ? SeatOnDisposal::leave : SeatOnDisposal::keep});
  }
}

// An online host over the fake table controller: the link's banner and the
// connection-lost overlay with its retry, the controller's refusals, the
// invite, and a kick that closes the table and opens the dialog once.
TEST_F(PlayerHostTest, AnOnlineHostFollowsTheLinkTheRefusalsAndTheKick) {
  testing_support::FakeMatchSessionController controller;
  seatAtRunningTable(controller);
  RecordingTableController table;
  PlayerHostInputs in = inputs();
  in.offlineStore = nullptr;
  in.matchController = &table;
  std::vector<SocketConnectionStatus> banners;
  std::function<void()> bannerRetry;
  in.connectionBanner = [&](SocketConnectionStatus status, std::function<void()> onRetry, QWidget* parent) {
    banners.push_back(status);
    bannerRetry = std::move(onRetry);
    return new QLabel(QStringLiteral("link"), parent);
  };
  std::vector<std::string> dialogs;
  in.showKickedDialog = [&](const std::string& reason) { dialogs.push_back(reason); };
  PageStack root;
  sentryNavigatorKey().attach(&root);
  auto host = std::make_unique<KavroPlayerHost>(
      std::move(in), std::make_unique<OnlineKavroSession>(controller, std::string("K7PQ2M"), "m-1", 0));
  host->resize(800, 600);
  host->show();
  EXPECT_EQ(host->mode(), "online");
  EXPECT_EQ(host->gcMatchKey(), "m-1");  // a reconnect counts the same match
  EXPECT_EQ(host->connectionBanner(), nullptr);

  // The banner follows the status; a lost link adds the overlay.
  controller.changeTable([](MatchTableState& t) { t.socketStatus = SocketConnectionStatus::reconnecting; });
  controller.changeTable([](MatchTableState& t) { t.socketStatus = SocketConnectionStatus::reconnecting; });
  EXPECT_NE(host->connectionBanner(), nullptr);
  EXPECT_FALSE(host->connectionLostShown());
  controller.changeTable([](MatchTableState& t) { t.socketStatus = SocketConnectionStatus::failed; });
  EXPECT_EQ(banners, (std::vector<SocketConnectionStatus>{SocketConnectionStatus::reconnecting,
                                                          SocketConnectionStatus::failed}));
  ASSERT_TRUE(host->connectionLostShown());
  // The banner stands above the connection-lost overlay: its Retry is in reach.
  QWidget* banner = host->connectionBanner();
  ASSERT_NE(banner, nullptr);
  QWidget* atBanner = host->childAt(banner->geometry().center());
  EXPECT_TRUE(atBanner == banner || (atBanner != nullptr && banner->isAncestorOf(atBanner)));
  const auto buttons = host->connectionLostOverlay()->findChildren<ChromePrimaryButton*>();
  ASSERT_EQ(buttons.size(), 1);
  QTest::mouseClick(buttons.front(), Qt::LeftButton);
  EXPECT_EQ(controller.retries, 1);
  bannerRetry();
  EXPECT_EQ(controller.retries, 2);
  controller.changeTable([](MatchTableState& t) { t.socketStatus = SocketConnectionStatus::connected; });
  EXPECT_FALSE(host->connectionLostShown());
  EXPECT_EQ(host->connectionBanner(), nullptr);

  // The controller's refusal is the toast; the menu shares the invite.
  controller.changeTable([](MatchTableState& t) {
    t.lastRejection = MatchRejection{"7", "stale", std::nullopt};
  });
  EXPECT_EQ(host->toastText(), QString("Action was out of date."));
  host->gameScreen()->openMenu();
  ASSERT_NE(host->gameScreen()->optionsMenu(), nullptr);
  EXPECT_EQ(host->gameScreen()->optionsMenu()->buttonLabels(), (QStringList{"Share Invite", "Quit to Home"}));

  // A kick, noticed twice: the table closes once, then the dialog opens once.
  controller.changeTable([](MatchTableState& t) {
    t.kicked = true;
    t.kickReason = "inactivity";
  });
  controller.changeTable([](MatchTableState& t) { t.kicked = true; });
  EXPECT_TRUE(host->kickHandled());
  EXPECT_FALSE(host->isTornDown());  // not inside the notification
  QTest::qWait(1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(host->isTornDown());
  EXPECT_EQ(table.ends, 1);
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(dialogs, std::vector<std::string>{"inactivity"});
  host.reset();
  EXPECT_EQ(table.ends, 1);
  sentryNavigatorKey().attach(nullptr);
}

// The texts of the connection-lost card, top to bottom.
QStringList lostCardTexts(const PlayerHost& host) {
  QStringList texts;
  if (host.connectionLostOverlay() == nullptr) return texts;
  for (const QLabel* label : host.connectionLostOverlay()->findChildren<QLabel*>()) texts << label->text();
  return texts;
}

// A server that refuses this client's version says why: its words stand on
// the connection-lost card in place of the network hint, as plain text.
TEST_F(PlayerHostTest, ARefusedVersionShowsTheServersWordsOnTheLostLink) {
  testing_support::FakeMatchSessionController controller;
  controller.changeTable([](MatchTableState& t) {
    t.phase = MatchPhase::playing;
    t.matchId = "m-1";
    t.seat = 0;
    t.socketStatus = SocketConnectionStatus::connected;
  });
  RecordingTableController table;
  PlayerHostInputs in = inputs();
  in.offlineStore = nullptr;
  in.matchController = &table;
  KavroPlayerHost host(std::move(in), std::make_unique<OnlineKavroSession>(controller, std::nullopt, "m-1", 0));
  host.resize(800, 600);
  host.show();
  controller.changeTable([](MatchTableState& t) { t.socketStatus = SocketConnectionStatus::failed; });
  ASSERT_TRUE(host.connectionLostShown());
  EXPECT_EQ(lostCardTexts(host), (QStringList{"Connection lost", "Check your network and try again."}));
  const std::string words = "<b>Update Zolv</b> to keep playing online.";
  controller.changeTable([&](MatchTableState& t) {
    t.socketStatus = SocketConnectionStatus::reconnecting;
    t.phase = MatchPhase::failed;
    t.error = words;
    t.upgradeMessage = words;
  });
  controller.changeTable([](MatchTableState& t) {
    t.socketStatus = SocketConnectionStatus::failed;
    t.error.reset();  // the lobby's error may be cleared; the words stay
  });
  ASSERT_TRUE(host.connectionLostShown());
  EXPECT_EQ(lostCardTexts(host), (QStringList{"Connection lost", QString::fromStdString(words)}));
  for (const QLabel* label : host.connectionLostOverlay()->findChildren<QLabel*>()) {
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
  }
}

// --- the back action (Esc) -------------------------------------------------------------

// Esc at a table of either game: the open menu closes first; with nothing open
// an offline table is left at once and an online one opens its menu, whose
// "Quit to Home" leaves.
template <typename Host, typename Online>
void checkEscAtTheTable(PlayerHostInputs offlineInputs, int& exits, RecordingAnalytics& recorder) {
  SCOPED_TRACE(Host::staticMetaObject.className());
  {
    Host host(offlineInputs);
    host.resize(900, 700);
    host.show();
    auto& screen = *host.gameScreen();
    screen.openMenu();
    ASSERT_NE(screen.optionsMenu(), nullptr);
    QTest::keyClick(screen.optionsMenu(), Qt::Key_Escape);  // pressed inside the menu
    EXPECT_EQ(screen.optionsMenu(), nullptr);
    QTest::qWait(1);
    EXPECT_EQ(exits, 0);
    EXPECT_FALSE(host.isTornDown());
    EXPECT_EQ(countOf(recorder, "match_abandoned"), 0);
    QTest::keyClick(&host, Qt::Key_Escape);  // nothing open: the offline table is left
    QTest::qWait(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(countOf(recorder, "match_abandoned"), 1);
  }
  exits = 0;
  recorder.events.clear();
  {
    testing_support::FakeMatchSessionController controller;
    seatAtRunningTable(controller);
    RecordingTableController table;
    PlayerHostInputs in = offlineInputs;
    in.offlineStore = nullptr;
    in.matchController = &table;
    Host host(std::move(in), std::make_unique<Online>(controller, std::string("K7PQ2M"), "m-1", 0));
    host.resize(900, 700);
    host.show();
    auto& screen = *host.gameScreen();
    QTest::keyClick(&host, Qt::Key_Escape);  // nothing open: the menu opens, the table stays
    ASSERT_NE(screen.optionsMenu(), nullptr);
    EXPECT_TRUE(screen.optionsMenu()->buttonLabels().contains("Quit to Home"));
    QTest::qWait(1);
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(controller.quits, 0);
    EXPECT_EQ(countOf(recorder, "match_abandoned"), 0);
    QTest::keyClick(screen.optionsMenu(), Qt::Key_Escape);  // the menu closes first
    EXPECT_EQ(screen.optionsMenu(), nullptr);
    QTest::keyClick(&host, Qt::Key_Escape);
    ASSERT_NE(screen.optionsMenu(), nullptr);
    EXPECT_EQ(exits, 0);
    // "Quit to Home" leaves.
    PhysicalButton* quitToHome = screen.optionsMenu()->button("Quit to Home");
    ASSERT_NE(quitToHome, nullptr);
    QTest::mouseClick(quitToHome, Qt::LeftButton);
    QTest::qWait(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(controller.quits, 1);
  }
}

TEST_F(PlayerHostTest, EscClosesTheMenuFirstLeavesAnOfflineTableAndOpensAnOnlineTablesMenu) {
  checkEscAtTheTable<KavroPlayerHost, OnlineKavroSession>(inputs(), exits, recorder);
  exits = 0;
  recorder.events.clear();
  checkEscAtTheTable<YornPlayerHost, OnlineYornSession>(inputs(), exits, recorder);
}

// Esc as the window delivers it (to its focus widget), at a table in a
// full-screen window: a player card closes and the keys come back to the
// table; the open menu closes; then full screen ends; only the Esc after that
// reaches the table (an online one opens its menu, an offline one is left).
TEST_F(PlayerHostTest, EscClosesTheCardThenTheMenuThenLeavesFullScreenBeforeTheTable) {
  testing_support::FakeMatchSessionController controller;
  seatAtRunningTable(controller);
  RecordingTableController table;
  PlayerHostInputs in = inputs();
  in.offlineStore = nullptr;
  in.matchController = &table;
  QWidget window;
  window.resize(900, 700);
  auto* host = new KavroPlayerHost(std::move(in),
                                   std::make_unique<OnlineKavroSession>(controller, std::string("K7PQ2M"), "m-1", 0),
                                   &window);
  host->resize(window.size());
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.setWindowState(window.windowState() | Qt::WindowFullScreen);
  host->setFocus();  // as a click on the table gives it
  const auto escape = [&window] { QTest::keyClick(window.windowHandle(), Qt::Key_Escape); };
  PlayerGameScreen& screen = *host->gameScreen();

  host->showSeatProfile(1);
  ModalOverlay* card = ModalOverlay::find(host, QString::fromLatin1(kPlayerProfileSheetName));
  ASSERT_NE(card, nullptr);
  escape();
  EXPECT_EQ(ModalOverlay::find(host, QString::fromLatin1(kPlayerProfileSheetName)), nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_NE(window.focusWidget(), nullptr);
  EXPECT_TRUE(window.focusWidget() == host || host->isAncestorOf(window.focusWidget()));
  EXPECT_TRUE(window.isFullScreen());  // the card took that Esc
  EXPECT_EQ(screen.optionsMenu(), nullptr);

  screen.openMenu();
  ASSERT_NE(screen.optionsMenu(), nullptr);
  escape();
  EXPECT_EQ(screen.optionsMenu(), nullptr);
  EXPECT_TRUE(window.isFullScreen());

  escape();
  EXPECT_FALSE(window.isFullScreen());
  EXPECT_EQ(screen.optionsMenu(), nullptr);
  escape();
  EXPECT_NE(screen.optionsMenu(), nullptr);  // the online table asks through its menu
  EXPECT_EQ(controller.quits, 0);
  EXPECT_EQ(exits, 0);

  // Offline, the Esc after full screen leaves the table.
  QWidget offlineWindow;
  offlineWindow.resize(900, 700);
  auto* offline = new KavroPlayerHost(inputs(), nullptr, &offlineWindow);
  offline->resize(offlineWindow.size());
  offlineWindow.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&offlineWindow));
  offlineWindow.setWindowState(offlineWindow.windowState() | Qt::WindowFullScreen);
  offline->setFocus();
  QTest::keyClick(offlineWindow.windowHandle(), Qt::Key_Escape);
  EXPECT_FALSE(offlineWindow.isFullScreen());
  EXPECT_FALSE(offline->isTornDown());
  QTest::keyClick(offlineWindow.windowHandle(), Qt::Key_Escape);
  QTest::qWait(1);
  QCoreApplication::processEvents();
  EXPECT_EQ(exits, 1);
}

TEST_F(PlayerHostTest, TheMenuButtonOpensTheMenuOverTheTrumpPrompt) {
  KavroPlayerHost host(inputs());
  host.resize(900, 700);
  host.show();
  PlayerGameScreen& screen = *host.gameScreen();
  // Up to the own trump choice, playing on (through rounds, and new matches)
  // while other seats name it.
  int matches = 1;
  for (int steps = 0; steps < 1000000 && !screen.decisions().trumpChoice; ++steps) {
    const KavroScreenDecisions& d = screen.decisions();
    if (d.matchOverAtRest) {
      if (++matches > 20) break;
      host.restart();
      continue;
    }
    if (d.ownCut) {
      screen.eventPlayer().act(PlayerAction{KavroAction{CutDeckAction{26}}});
      continue;
    }
    if (d.handEnabled && !d.legalCards.empty()) {
      screen.eventPlayer().act(PlayerAction{KavroAction{PlayCardAction{d.legalCards.front()}}});
      continue;
    }
    if (!scheduler.fireNext()) break;
  }
  ASSERT_TRUE(screen.decisions().trumpChoice);
  ASSERT_NE(screen.trumpPrompt(), nullptr);
  // A click on the menu button, where the prompt lies over the table, reaches the button.
  QWidget* button = screen.optionsCorner()->findChild<GameOptionsButton*>();
  if (button == nullptr) button = screen.optionsCorner();
  const QPoint at = button->mapTo(&screen, button->rect().center());
  QWidget* hit = screen.childAt(at);
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit == button || button->isAncestorOf(hit)) << hit->metaObject()->className();
  QTest::mouseClick(hit, Qt::LeftButton, Qt::NoModifier, hit->mapFrom(&screen, at));
  ASSERT_NE(screen.optionsMenu(), nullptr);
  EXPECT_NE(screen.trumpPrompt(), nullptr);  // the prompt waits under the menu
}

}  // namespace
}  // namespace zolv::player_host_test
