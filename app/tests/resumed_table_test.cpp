// A stored offline match continued from the home screen, at every phase of
// both games: the match is played to the phase by a script, stored as the
// host stores it, and the real app opens it through "Continue your match"
// in a small window (360x640) and a laptop one (1280x720). The prompt that
// the phase asks of the player (the cut, the trump, a bid, the kavro, a card,
// the match-over banner) must then stand where it stands when the phase is
// reached in play, inside the window, uncovered, and take a click that moves
// the match on.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "auth/auth_controller.h"
#include "engine/round.h"
#include "engine/yorn/round.h"
#include "engine_test_support.h"
#include "event_loop_support.h"
#include "home/home_screen.h"
#include "home/kavro_app.h"
#include "home/main_tab_shell.h"
#include "kavro/kavro_player_host.h"
#include "kavro/player_game_screen.h"
#include "offline/offline_match_store.h"
#include "platform/app_lifecycle.h"
#include "platform/beat_scheduler.h"
#include "platform/key_value_store.h"
#include "player/event_player.h"
#include "player/presented_state.h"
#include "multiplayer/protocol/payload.h"
#include "multiplayer/saved_match.h"
#include "profile/profile_controller.h"
#include "session/kavro_seat_rules.h"
#include "session/offline_kavro_session.h"
#include "session/offline_yorn_session.h"
#include "session/yorn_seat_rules.h"
#include "tutorial/persistence.h"
#include "widgets/chrome/active_session_card.h"
#include "widgets/chrome/page_stack.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/paint/preferences.h"
#include "widgets/table/cut_deck.h"
#include "widgets/table/locator_keys.h"
#include "widgets/table/result_banners.h"
#include "widgets/table/table_background.h"
#include "widgets/table/trump_prompt.h"
#include "yorn/widgets/bid_panel.h"
#include "yorn/widgets/kavro_prompt.h"
#include "yorn/widgets/yorn_result_banners.h"
#include "yorn/yorn_player_game_screen.h"
#include "yorn/yorn_player_host.h"

namespace zolv::resumed_table_test {
namespace {

// Checks that a stored offline match, continued from the home screen, brings back the prompt its
// phase asks for. draftAt plays fresh matches with moveKavro or moveYorn for the own seat until a
// phase predicate holds at the own seat's turn or at match end, then stores that match as a draft.
// The ResumedTable fixture builds the app over an in-memory store holding the draft, clicks the
// continue card, and runs beats and bots until the own seat may act. kavroAsk or yornAsk then
// locates the prompt, which must lie inside the window, be uncovered, keep its place after a
// relayout, and change the payload when clicked.
constexpr std::int64_t kSavedAt = 1718000000000;

// --- the stored matches ---------------------------------------------------------------

std::optional<Suit> leadOf(const CurrentTrick& trick) {
  // With no card on the trick there is no lead suit, and legalMoves is given nullopt.
  if (trick.plays.empty()) return std::nullopt;
  return trick.plays.front().card.suit;
}

// How the script plays the own seat on its way to a phase.
struct Script {
  bool deferTrump = false;  // the four-player trump deferred to the 11th card
  bool bid = false;         // the six-player bids: the least allowed, else a pass
};

// Acts only in the cut, trump and playing phases; in any other phase the own seat does nothing.
void moveKavro(OfflineKavroSession& session, const Script& script) {
  const RoundState& round = session.match().round;
  const auto& hand = round.hands.at(static_cast<std::size_t>(session.mySeat()));
  switch (round.phase) {
    case RoundPhase::awaitingCut: session.act(CutDeckAction{0}); return;
    case RoundPhase::awaitingTrump:
      if (script.deferTrump) {
        session.act(DeferTrumpAction{11});
      } else {
        // Declares the suit of the first card in hand, so no choice has to be searched for.
        session.act(DeclareTrumpAction{hand.front().suit});
      }
      return;
    // Plays the first card legalMoves allows for the current lead.
    case RoundPhase::playing: session.act(PlayCardAction{legalMoves(hand, leadOf(round.currentTrick)).front()}); return;
    default: return;
  }
}

void moveYorn(OfflineYornSession& session, const Script& script) {
  const yorn::RoundState& round = session.match().round;
  const auto& hand = round.hands.at(static_cast<std::size_t>(session.mySeat()));
  switch (round.phase) {
    case yorn::RoundPhase::awaitingCut: session.act(CutDeckAction{0}); return;
    case yorn::RoundPhase::bidding: {
      // The least allowed bid is one over the highest bid, or bidMinimum when nobody has bid: a
      // highest bid of 6 gives 7, while 8 gives 9, which is over 8 and so becomes a pass.
      const int least = round.highestBid ? round.highestBid->amount + 1 : round.bidMinimum;
      if (script.bid && least <= 8) {
        session.act(PlaceBidAction{least});
      } else {
        session.act(PassBidAction{});
      }
      return;
    }
    case yorn::RoundPhase::playing:
      // A pending kavro is answered with the first card's suit in place of playing a card.
      if (round.pendingKavroSeat) {
        session.act(DeclareKavroAction{hand.front().suit});
      } else {
        session.act(PlayCardAction{yorn::legalMoves(hand, leadOf(round.currentTrick)).front()});
      }
      return;
    default: return;
  }
}

// Plays new matches of the game by the script until the own seat is asked
// for a move where `stop` holds (or the match is over and `stop` holds), and
// stores that match as the host does; none when no match reached it.
template <typename Session, typename Match>
std::optional<OfflineMatchDraft> draftAt(GameType game, const Script& script,
                                         const std::function<bool(const Match&, int me)>& stop,
                                         const std::function<void(Session&, const Script&)>& move,
                                         const std::function<std::optional<int>(const Match&)>& acting) {
  // Up to 30 fresh matches, each run for at most 4000 steps; a match that ends or runs out of
  // steps without meeting `stop` moves on to the next attempt.
  for (int attempt = 0; attempt < 30; ++attempt) {
    Session session(1, std::nullopt, std::string("Me"));
    const int me = session.mySeat();
    std::vector<StreamMessage> sink;
    const auto handler = [&sink](const StreamMessage& message) { sink.push_back(message); };
    auto detach = session.setStreamHandler(handler);
    for (int step = 0; step < 4000; ++step) {
      const Match& match = session.match();
      const bool over = match.status == MatchStatus::complete;
      // `stop` is looked at only when it is the own seat's turn or the match is over, so a draft
      // is always stored at one of those two points.
      const bool mine = !over && acting(match) == me;
      // Every draft carries the same kSavedAt stamp.
      if ((mine || over) && stop(match, me)) return offlineDraftOf(session, game, kSavedAt);
      // A finished match that failed `stop` cannot reach the phase any more.
      if (over) break;
      // The bots stop at their step limit: attaching again runs them on.
      if (!mine) {
        detach = session.setStreamHandler(handler);
        continue;
      }
      move(session, script);
      // Messages are dropped after each own move so the sink does not grow across the run.
      sink.clear();
    }
  }
  // None of the 30 matches reached the phase.
  return std::nullopt;
}

std::optional<OfflineMatchDraft> kavroDraft(const Script& script,
                                            const std::function<bool(const MatchState&, int)>& stop) {
  return draftAt<OfflineKavroSession, MatchState>(
      GameType::kavro, script, stop, moveKavro, [](const MatchState& m) { return KavroSeatRules::actingSeat(m.round); });
}

std::optional<OfflineMatchDraft> yornDraft(const Script& script,
                                           const std::function<bool(const yorn::MatchState&, int)>& stop) {
  return draftAt<OfflineYornSession, yorn::MatchState>(
      GameType::yorn, script, stop, moveYorn,
      [](const yorn::MatchState& m) { return YornSeatRules::actingSeat(m.round); });
}

// What the phase asks of the own seat once the match is continued.
enum class Ask { cut, trump, bid, kavro, card, matchOver };

// Names the prompt in failure messages.
const char* askName(Ask ask) {
  switch (ask) {
    case Ask::cut: return "the cut";
    case Ask::trump: return "the trump prompt";
    case Ask::bid: return "the bid panel";
    case Ask::kavro: return "the kavro prompt";
    case Ask::card: return "the hand";
    case Ask::matchOver: return "the match-over banner";
  }
  // Reached only by a value outside the enum.
  return "?";
}

struct Phase {
  std::string name;
  Ask ask;
  std::function<std::optional<OfflineMatchDraft>()> draft;
};

// Adds the tricks of all teams: {2, 7} gives 9, so a result above 0 means at least one trick is
// finished.
int tricksOf(const std::vector<int>& perTeam) {
  int sum = 0;
  for (int tricks : perTeam) sum += tricks;
  return sum;
}

std::vector<Phase> kavroPhases() {
  using M = MatchState;
  return {
      {"cut", Ask::cut,
       [] { return kavroDraft({}, [](const M& m, int me) { return m.round.phase == RoundPhase::awaitingCut && m.round.hakemSeat == me; }); }},
      {"trump choice", Ask::trump,
       [] { return kavroDraft({}, [](const M& m, int) { return m.round.phase == RoundPhase::awaitingTrump; }); }},
      {"trump deferred", Ask::card,
       [] {
         // The reveal follows the deferral at once: the own hakem's first
         // card after it.
         return kavroDraft({true}, [](const M& m, int me) {
           // The own seat is the hakem, play has begun and no trick is finished yet, so this is
           // its first card after the deferral.
           return m.round.phase == RoundPhase::playing && m.round.hakemSeat == me && m.round.trickHistory.empty();
         });
       }},
      {"mid-trick", Ask::card,
       [] {
         return kavroDraft({}, [](const M& m, int) {
           // At least one card already lies on the current trick.
           return m.round.phase == RoundPhase::playing && !m.round.currentTrick.plays.empty();
         });
       }},
      {"full trick", Ask::card,
       [] {
         return kavroDraft({}, [](const M& m, int) {
           // The trick area is empty but tricks have been taken, which is the moment between two
           // tricks.
           return m.round.phase == RoundPhase::playing && m.round.currentTrick.plays.empty() &&
                  tricksOf(m.round.tricksWon) > 0;
         });
       }},
      {"round end", Ask::cut,
       [] {
         return kavroDraft({}, [](const M& m, int me) {
           // roundNumber above 1 keeps the first round's cut out, so this is a cut after a
           // finished round.
           return m.roundNumber > 1 && m.round.phase == RoundPhase::awaitingCut && m.round.hakemSeat == me;
         });
       }},
      {"match end", Ask::matchOver,
       [] { return kavroDraft({}, [](const M& m, int) { return m.status == MatchStatus::complete; }); }},
  };
}

std::vector<Phase> yornPhases() {
  using M = yorn::MatchState;
  using P = yorn::RoundPhase;
  // Builds one draft maker per bidding round; the script places the least allowed bid up to 8
  // instead of always passing.
  const auto bidding = [](int round) {
    return [round] {
      return yornDraft({false, true}, [round](const M& m, int) {
        return m.round.phase == P::bidding && m.round.biddingRound == round;
      });
    };
  };
  return {
      {"cut", Ask::cut, [] { return yornDraft({}, [](const M& m, int) { return m.round.phase == P::awaitingCut; }); }},
      {"bidding round 1", Ask::bid, bidding(1)},
      {"bidding round 2", Ask::bid, bidding(2)},
      {"bidding round 3", Ask::bid, bidding(3)},
      {"kavro ask", Ask::kavro,
       [] {
         // The script bids here as well, and the draft waits for any pending kavro during play.
         return yornDraft({false, true}, [](const M& m, int) {
           return m.round.phase == P::playing && m.round.pendingKavroSeat.has_value();
         });
       }},
      {"mid-trick", Ask::card,
       [] {
         return yornDraft({}, [](const M& m, int) {
           // A pending kavro is left out so that the hand, not the kavro prompt, is what is asked
           // for.
           return m.round.phase == P::playing && !m.round.pendingKavroSeat && !m.round.currentTrick.plays.empty();
         });
       }},
      {"full trick", Ask::card,
       [] {
         return yornDraft({}, [](const M& m, int) {
           return m.round.phase == P::playing && m.round.currentTrick.plays.empty() && tricksOf(m.round.tricksWon) > 0;
         });
       }},
      {"hand end", Ask::cut,
       [] { return yornDraft({}, [](const M& m, int) { return m.handNumber > 1 && m.round.phase == P::awaitingCut; }); }},
      {"match end", Ask::matchOver,
       [] { return yornDraft({}, [](const M& m, int) { return m.status == MatchStatus::complete; }); }},
  };
}

// --- the app ------------------------------------------------------------------------------

// Whether a click at `point` (window coordinates) reaches `target`.
::testing::AssertionResult reaches(QWidget& window, QPoint point, const QWidget* target) {
  // Points outside the window fail before any hit test.
  if (!window.rect().contains(point)) {
    return ::testing::AssertionFailure() << "(" << point.x() << "," << point.y() << ") is outside the window";
  }
  const QWidget* hit = window.childAt(point);
  // Walks up from the hit widget, so a hit on any child of `target` counts as reaching it.
  for (const QWidget* w = hit; w != nullptr; w = w->parentWidget()) {
    if (w == target) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << point.x() << "," << point.y() << ") lands on "
                                       << (hit ? hit->metaObject()->className() : "nothing") << " instead of "
                                       << target->metaObject()->className();
}

void click(QWidget& window, QPoint point) {
  QWidget* target = window.childAt(point);
  // With no child under the point the window itself takes the click, and the point is mapped into
  // the target's coordinates.
  if (target == nullptr) target = &window;
  QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(&window, point));
}

// A short slide down the deck: the overlay cuts where a slide ends.
void slide(QWidget* deck) {
  // The press lands at 30% of the deck's height and the release at 50%: on a 200 px deck that is y
  // = 60 to y = 100.
  const QPointF from(deck->width() / 2.0, deck->height() * 0.3);
  const QPointF to(deck->width() / 2.0, deck->height() * 0.5);
  QMouseEvent press(QEvent::MouseButtonPress, from, deck->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(deck, &press);
  QMouseEvent drag(QEvent::MouseMove, to, deck->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(deck, &drag);
  QMouseEvent release(QEvent::MouseButtonRelease, to, deck->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(deck, &release);
}

std::string boxText(const QRectF& r) {
  std::ostringstream out;
  out << "(" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
  return out.str();
}

// The prompt found on the screen: the widget that takes the click, the box
// the player reads (window coordinates) and where the click goes.
struct Shown {
  QWidget* widget = nullptr;  // takes the click
  QWidget* owner = nullptr;   // the prompt the box belongs to
  QRectF box;
  // Window coordinates of the click, which can differ from the box's middle.
  QPoint at;
  // Marks a prompt answered by a slide instead of a click.
  bool isCut = false;
};

struct WindowCase {
  QSize size;
  std::string name;
};

// Lets gtest print the window case by its name.
void PrintTo(const WindowCase& window, std::ostream* out) { *out << window.name; }

class ResumedTable : public testing_support::RealEngineTest,
                     public ::testing::WithParamInterface<WindowCase> {
 protected:
  void SetUp() override {
    RealEngineTest::SetUp();
    // The frame clock is shared, so its mode is saved here and put back in TearDown.
    frames_ = FrameClock::shared();
    mode_ = frames_->mode();
    // In manual mode frames pass only when the test advances the clock.
    frames_->setMode(FrameClock::Mode::manual);
    difficulty_.setLevel(1);
  }
  void TearDown() override { frames_->setMode(mode_); }

  // The app over a store that holds `draft`, at the window size, on the home
  // screen with its entrance done.
  std::unique_ptr<KavroApp> appWith(const OfflineMatchDraft& draft) {
    // The stores of the phase before go first, the ones that use them first.
    drafts_.reset();
    tables_.reset();
    scopedStore_.reset();
    // A new empty store for each phase, so nothing from the phase before carries over.
    store_ = std::make_unique<MemoryKeyValueStore>();
    scopedStore_ = std::make_unique<ScopedKeyValueStore>(store_.get());
    setTutorialCompleted(*store_);
    tables_ = std::make_unique<LastOnlineMatch>(*store_);
    drafts_ = std::make_unique<OfflineMatchStore>(*store_);
    // The save is waited on so the draft is in the store before the app starts.
    drafts_->save(draft).waitForFinished();
    KavroAppOptions options;
    options.clock = frames_;
    options.scheduler = &scheduler_;
    options.store = store_.get();
    options.lifecycle = &lifecycle_;
    auto app = std::make_unique<KavroApp>(AppObjects{&difficulty_, &background_, &avatar_, &sound_, &voice_,
                                                     tables_.get(), drafts_.get(), &auth_, &profile_},
                                          KavroAppPages{}, options);
    app->resize(GetParam().size);
    app->show();
    // Waits until needsOnboarding has a value before driving frames.
    spinUntil([&] { return app->needsOnboarding().has_value(); });
    // The splash hand-off and the menu's entrance (painted only now and then).
    for (int frame = 0; frame < 240; ++frame) {
      frames_->advance(16);
      if (frame % 24 == 0) QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    return app;
  }

  // Runs the beats and the bots until the own seat may move or the match is
  // over at rest; false when the table stalls.
  bool untilOwnMove(EventPlayer& player, const PresentedState& state) {
    // At most 3000 steps before the table counts as stalled.
    for (int step = 0; step < 3000; ++step) {
      const std::optional<MatchViewPayload>& payload = state.payload();
      // A complete match counts only once no tween is still running.
      if (payload && payload->status == MatchStatus::complete && !state.active()) return true;
      if (player.canAct()) return true;
      if (const std::optional<ActiveTween>& beat = state.active()) {
        // Moves the beat scheduler on by half of the running tween's duration.
        scheduler_.advance(std::chrono::duration_cast<BeatDuration>(beat->duration / 2));
      }
      frames_->advance(16);
      // Nothing fired, nothing animating and no move allowed: the table cannot move on.
      if (!scheduler_.fireNext() && !state.active() && !player.canAct()) return false;
    }
    return false;
  }

  void settleFrames(int ms) {
    frames_->advanceInFrames(ms);
    QCoreApplication::processEvents();
  }

  // Clicks the home screen's continue card and returns the table's screen.
  template <typename Host, typename Screen>
  Screen* continueMatch(KavroApp& app) {
    HomeScreen* home = app.shell()->home();
    ActiveSessionCard* card = home->continueCard();
    if (card == nullptr) {
      ADD_FAILURE() << "the home screen shows no continue card";
      return nullptr;
    }
    // Clicks the middle of the card, first checking that the middle is not covered.
    const QPoint at = card->mapTo(&app, card->rect().center());
    EXPECT_TRUE(reaches(app, at, card));
    click(app, at);
    // The opened table is expected on top of the page stack.
    auto* host = qobject_cast<Host*>(app.stack()->top());
    if (host == nullptr) {
      ADD_FAILURE() << "the continue card opened no table";
      return nullptr;
    }
    auto* screen = host->template findChild<Screen*>();
    if (screen == nullptr) ADD_FAILURE() << "the table shows no game screen";
    return screen;
  }

  // The prompt at its own place: where a layout of the whole frame, with every
  // piece of the table laid out (as when the phase comes up in play), puts it.
  void expectPlacedAsInPlay(KavroApp& app, const std::function<std::optional<Shown>()>& find, const Shown& shown,
                            const std::string& what) {
    // Growing by one pixel and shrinking back forces a full layout at the same size.
    app.resize(app.size() + QSize(0, 1));
    app.resize(app.size() - QSize(0, 1));
    QCoreApplication::processEvents();
    const std::optional<Shown> again = find();
    ASSERT_TRUE(again.has_value()) << what << " went away after a layout";
    const QRectF a = shown.box;
    const QRectF b = again->box;
    // Each edge and size may differ by one pixel at most.
    const bool same = std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1 &&
                      std::abs(a.width() - b.width()) <= 1 && std::abs(a.height() - b.height()) <= 1;
    EXPECT_TRUE(same) << what << " stands at " << boxText(a) << ", in play at " << boxText(b);
  }

  // The whole check for one phase: continue, find the prompt, check it and
  // click it.
  template <typename Host, typename Screen>
  void checkPhase(const Phase& phase,
                  const std::function<std::optional<Shown>(Screen&, KavroApp&, Ask)>& findOn) {
    SCOPED_TRACE(phase.name + " at " + GetParam().name);
    const std::optional<OfflineMatchDraft> draft = phase.draft();
    ASSERT_TRUE(draft.has_value()) << "no match reached " << phase.name;
    std::unique_ptr<KavroApp> app = appWith(*draft);
    Screen* screen = continueMatch<Host, Screen>(*app);
    ASSERT_NE(screen, nullptr);
    // The prompt is looked for only once the own seat may move or the match has ended at rest.
    ASSERT_TRUE(untilOwnMove(screen->eventPlayer(), screen->presentedState())) << "the table stalled";
    settleFrames(600);  // the prompts' entrances
    const auto find = [&]() { return findOn(*screen, *app, phase.ask); };
    const std::optional<Shown> shown = find();
    ASSERT_TRUE(shown.has_value()) << askName(phase.ask) << " is not shown";
    const std::string what = askName(phase.ask);
    ASSERT_TRUE(shown->widget->isVisibleTo(app.get())) << what << " is hidden";
    const QRectF window(QPointF(0, 0), QSizeF(app->size()));
    // The window is widened by one pixel on each side to allow for rounding.
    EXPECT_TRUE(window.adjusted(-1, -1, 1, 1).contains(shown->box))
        << what << " at " << boxText(shown->box) << " leaves the window " << boxText(window);
    // The box's middle must reach the prompt itself, and the click point must reach the widget
    // that takes the click.
    EXPECT_TRUE(reaches(*app, shown->box.center().toPoint(), shown->owner)) << what << ": its middle is covered";
    ASSERT_TRUE(reaches(*app, shown->at, shown->widget)) << what << ": its control is covered";
    expectPlacedAsInPlay(*app, find, *shown, what);
    saveShot(*app, std::string(Host::staticMetaObject.className()) + "-" + phase.name);

    // The click moves the match on.
    const std::optional<Shown> now = find();
    ASSERT_TRUE(now.has_value());
    // Snapshot of the payload, compared after the click to prove the match moved on.
    const MatchViewPayload before = *screen->presentedState().payload();
    if (now->isCut) {
      slide(now->widget);
    } else if (phase.ask == Ask::card) {
      // A card lifts on the first click and goes on the second.
      click(*app, now->at);
      settleFrames(200);
      // The lifted card is found again because lifting can move its centre.
      if (const std::optional<Shown> lifted = find()) click(*app, lifted->at);
    } else {
      click(*app, now->at);
    }
    settleFrames(800);
    // Up to 50 tries, firing a beat or, when none is due, advancing a 16 ms frame, until the
    // payload differs.
    for (int i = 0; i < 50 && *screen->presentedState().payload() == before; ++i) {
      if (!scheduler_.fireNext()) frames_->advance(16);
    }
    EXPECT_FALSE(*screen->presentedState().payload() == before) << "a click on " << what << " did nothing";
  }

  // With ZOLV_RESUMED_SHOTS naming a folder, each resumed table is kept there
  // as a picture to look at.
  void saveShot(QWidget& window, const std::string& phase) {
    const QByteArray dir = qgetenv("ZOLV_RESUMED_SHOTS");
    // Without the variable no picture is saved.
    if (dir.isEmpty()) return;
    std::string name = phase + "-" + GetParam().name + ".png";
    for (char& c : name) {
      // Spaces and colons become underscores in the file name.
      if (c == ' ' || c == ':') c = '_';
    }
    window.grab().save(QString::fromUtf8(dir) + "/" + QString::fromStdString(name));
  }

  FrameClock* frames_ = nullptr;
  FrameClock::Mode mode_ = FrameClock::Mode::realTime;
  ManualBeatScheduler scheduler_;
  AppLifecycle lifecycle_;
  std::unique_ptr<MemoryKeyValueStore> store_;
  std::unique_ptr<ScopedKeyValueStore> scopedStore_;
  std::unique_ptr<LastOnlineMatch> tables_;
  std::unique_ptr<OfflineMatchStore> drafts_;
  OfflineAiDifficulty difficulty_;
  TableBackgroundPreference background_;
  UserAvatarPreference avatar_;
  SoundPreference sound_;
  VoiceChatPreference voice_;
  AuthController auth_{[] { return nullptr; }, AuthIdentityHooks{}};
  ProfileController profile_{auth_, [] { return nullptr; }};
};

QRectF inWindow(const QWidget* widget, const QRectF& local) {
  // Shifts a widget-local rectangle by the widget's origin in its top-level window.
  return local.translated(widget->mapTo(widget->window(), QPointF(0, 0)));
}

std::optional<Shown> suitPrompt(SuitSelectPrompt* prompt, Suit suit) {
  if (prompt == nullptr) return std::nullopt;
  const QRectF panel = inWindow(prompt, prompt->currentLayout().panel);
  // The suit slot's centre comes from LocatorRegistry in global coordinates and is mapped into the
  // window.
  const std::optional<QPointF> slot = LocatorRegistry::instance().globalCenter(prompt->slotKey(suit));
  if (!slot) return std::nullopt;
  // The box is the prompt's panel; the click goes to the slot of the given suit.
  return Shown{prompt, prompt, panel, prompt->window()->mapFromGlobal(slot->toPoint()), false};
}

std::optional<Shown> cutOn(CutDeckOverlay* overlay) {
  if (overlay == nullptr) return std::nullopt;
  QWidget* deck = overlay->deckBox();
  if (deck == nullptr) return std::nullopt;
  const QRectF box = inWindow(deck, QRectF(deck->rect()));
  // The deck is both box and target, and isCut makes checkPhase slide on it instead of clicking.
  return Shown{deck, deck, box, box.center().toPoint(), true};
}

template <typename Screen>
std::optional<Shown> cardOn(Screen& screen, const std::vector<Card>& legal) {
  if (legal.empty()) return std::nullopt;
  // Uses the first legal card; handCardCenter is in screen coordinates and is then mapped into the
  // window.
  const std::optional<QPoint> at = screen.handCardCenter(legal.front());
  if (!at) return std::nullopt;
  const QPoint inApp = screen.mapTo(screen.window(), *at);
  // A 1x1 box at the card's centre makes the window and covering checks test that point alone.
  return Shown{screen.handWidget(), screen.handWidget(), QRectF(inApp, QSizeF(1, 1)), inApp, false};
}

std::optional<Shown> bannerButton(ResultBanner* banner) {
  if (banner == nullptr) return std::nullopt;
  // The primary button is the one clicked to move on from the banner.
  QWidget* button = banner->button(BannerLine::ButtonRole::primary);
  if (button == nullptr) return std::nullopt;
  const QRectF box = inWindow(button, QRectF(button->rect()));
  return Shown{button, button, box, box.center().toPoint(), false};
}

std::optional<Shown> kavroAsk(PlayerGameScreen& screen, KavroApp&, Ask ask) {
  const KavroScreenDecisions& d = screen.decisions();
  switch (ask) {
    case Ask::cut: return d.ownCut ? cutOn(screen.cutOverlay()) : std::nullopt;
    case Ask::trump: {
      if (!d.trumpChoice || screen.trumpPrompt() == nullptr) return std::nullopt;
      const PlayerView view = PlayerView::fromJson(screen.presentedState().payload()->view);
      // Picks the suit of the first own card, as moveKavro does when it declares trump.
      return suitPrompt(screen.trumpPrompt(), view.ownHand.front().suit);
    }
    case Ask::card: return d.handEnabled ? cardOn(screen, d.legalCards) : std::nullopt;
    case Ask::matchOver: return d.matchOverAtRest ? bannerButton(screen.matchOverBanner()) : std::nullopt;
    case Ask::bid:
    // Bids and the kavro do not occur in the four-player game.
    case Ask::kavro: break;
  }
  return std::nullopt;
}

std::optional<Shown> yornAsk(YornPlayerGameScreen& screen, KavroApp&, Ask ask) {
  const YornScreenDecisions& d = screen.decisions();
  switch (ask) {
    case Ask::cut: return d.ownCut ? cutOn(screen.cutOverlay()) : std::nullopt;
    case Ask::bid: {
      BidPanel* panel = screen.bidPanel();
      if (!d.ownBid || panel == nullptr) return std::nullopt;
      // The bid button when a bid is allowed, otherwise the pass button.
      QWidget* button = panel->values().canBid ? static_cast<QWidget*>(panel->bidButton())
                                               : static_cast<QWidget*>(panel->passButton());
      // The box is the whole panel while the click goes to the chosen button.
      const QRectF box = inWindow(panel, panel->currentLayout().panel);
      return Shown{button, panel, box, button->mapTo(button->window(), button->rect().center()), false};
    }
    case Ask::kavro: {
      if (!d.ownTrumpPick || screen.kavroPrompt() == nullptr) return std::nullopt;
      const yorn::PlayerView view = yorn::PlayerView::fromJson(screen.presentedState().payload()->view);
      return suitPrompt(screen.kavroPrompt(), view.ownHand.front().suit);
    }
    case Ask::card: return d.handEnabled ? cardOn(screen, d.legalCards) : std::nullopt;
    case Ask::matchOver: return d.matchOverAtRest ? bannerButton(screen.matchOverBanner()) : std::nullopt;
    // No trump prompt in the six-player game.
    case Ask::trump: break;
  }
  return std::nullopt;
}

TEST_P(ResumedTable, FourPlayerPhasesComeBackWithTheirPrompts) {
  // Every phase builds its own draft and its own app, so each check starts from an empty store.
  for (const Phase& phase : kavroPhases()) {
    checkPhase<KavroPlayerHost, PlayerGameScreen>(phase, kavroAsk);
  }
}

TEST_P(ResumedTable, SixPlayerPhasesComeBackWithTheirPrompts) {
  for (const Phase& phase : yornPhases()) {
    checkPhase<YornPlayerHost, YornPlayerGameScreen>(phase, yornAsk);
  }
}

// Each test runs at both window sizes, named by size.
INSTANTIATE_TEST_SUITE_P(Windows, ResumedTable,
                         ::testing::Values(WindowCase{QSize(1280, 720), "1280x720"},
                                           WindowCase{QSize(360, 640), "360x640"}),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

}  // namespace
}  // namespace zolv::resumed_table_test
