// The online entry and the lobby over a stand-in session controller: which
// page the entry shows, what the lobby creates and joins, its views, titles
// and start labels, resumes, kicks, copies, retries and teardown.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QTest>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "event_loop_support.h"
#include "testing/doubles/fake_match_session_controller.h"
#include "testing/doubles/fake_voice_room.h"
#include "multiplayer/kicked_dialog.h"
#include "multiplayer/lobby_screen.h"
#include "multiplayer/lobby_table.h"
#include "multiplayer/match_controller.h"
#include "multiplayer/multiplayer_entry.h"
#include "multiplayer/online_match_session_controller.h"
#include "platform/analytics.h"
#include "player/player_host.h"
#include "platform/app_lifecycle.h"
#include "platform/beat_scheduler.h"
#include "platform/key_value_store.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/modal_overlay.h"
#include "widgets/chrome/page_stack.h"
#include "widgets/paint/preferences.h"
#include "widgets/table/table_background.h"

namespace zolv::online_lobby_screen_test {
namespace {

using testing_support::FakeMatchSessionController;

// Stands in for the signed-in account: the test sets its sign-in, profile and onboarding flags
// directly, and each set() emits changed so the entry decides its step again. It starts signed in
// and onboarded with the profile not loaded; the first test shows that an unloaded profile does
// not hold the player at sign-in.
class FakeAccount final : public OnlineAccount {
 public:
  bool signedIn() const override { return signedIn_; }
  bool profileLoaded() const override { return loaded_; }
  bool onboarded() const override { return onboarded_; }
  std::optional<std::string> displayName() const override { return name_; }
  // Only counts calls; the sign-in test expects exactly one refetch after onboarding is finished.
  void refetchProfile() override { ++refetches; }
  // The callback is dropped, so this page can never finish sign-in; tests find the page by its
  // object name "signIn".
  QWidget* makeSignInPage(std::function<void()>) override {
    auto* page = new QLabel(QStringLiteral("sign in"));
    page->setObjectName(QStringLiteral("signIn"));
    return page;
  }
  // Keeps onDone so a test can finish onboarding by calling onboardingDone() without any page
  // interaction.
  QWidget* makeOnboardingPage(std::function<void()> onDone) override {
    onboardingDone = std::move(onDone);
    auto* page = new QLabel(QStringLiteral("onboarding"));
    page->setObjectName(QStringLiteral("onboarding"));
    return page;
  }

  // Sets all four values before the single changed signal, so listeners never see a half-updated
  // account; the name defaults to none, which create and join then carry as no name.
  void set(bool signedIn, bool loaded, bool onboarded, std::optional<std::string> name = std::nullopt) {
    signedIn_ = signedIn;
    loaded_ = loaded;
    onboarded_ = onboarded;
    name_ = std::move(name);
    Q_EMIT changed();
  }

  int refetches = 0;
  std::function<void()> onboardingDone;

 private:
  // Defaults: signed in and onboarded, profile not loaded, no name.
  bool signedIn_ = true;
  bool loaded_ = false;
  bool onboarded_ = true;
  std::optional<std::string> name_;
};

// Records the display name that create and join carry.
class NamingFake final : public FakeMatchSessionController {
 public:
  // Records the name and logs the create, applies a queued server answer to the table, then either
  // hands back the held promise's future (exchange clears heldCreate, so only this one create is
  // held) or the base fake's reply.
  QFuture<Json> create(GameType type, const std::optional<std::string>& avatar,
                       const std::optional<std::string>& name) override {
    names.push_back(name);
    // The log holds only the game, e.g. "create kavro", while the base's lobbyCalls also carry the
    // avatar, e.g. "create kavro male_1".
    if (log != nullptr) log->push_back("create " + gameTypeToJson(type));
    // The answer lands before the reply is returned, so the lobby sees the table already changed
    // even when the create itself is held.
    answer();
    if (heldCreate) return std::exchange(heldCreate, nullptr)->future();
    return FakeMatchSessionController::create(type, avatar, name);
  }
  QFuture<Json> join(const std::string& code, const std::optional<std::string>& avatar,
                     const std::optional<std::string>& name) override {
    names.push_back(name);
    if (log != nullptr) log->push_back("join " + code);
    answer();
    // refused is read from failNext before the base join runs; with kickWithRefusal set, that
    // refused join also marks the table kicked, as the server's removal code would.
    const bool refused = failNext.has_value();
    QFuture<Json> reply = FakeMatchSessionController::join(code, avatar, name);
    // The server's removal code: the refusal is the kick.
    if (refused && kickWithRefusal) changeTable([](MatchTableState& t) { t.kicked = true; });
    return reply;
  }
  // Logged before the held check, so a held quit still shows as "quit" in the log while its future
  // stays open.
  QFuture<void> quit() override {
    if (log != nullptr) log->push_back("quit");
    if (heldQuit) return std::exchange(heldQuit, nullptr)->future();
    return FakeMatchSessionController::quit();
  }
  // Logs "dispose leaving" when the seat is given up and plain "dispose" when it is kept, which is
  // how tests tell the two ways out apart.
  void disposeSession(SeatOnDisposal seat) override {
    if (log != nullptr) log->push_back(seat == SeatOnDisposal::leave ? "dispose leaving" : "dispose");
    FakeMatchSessionController::disposeSession(seat);
  }
  std::vector<std::optional<std::string>> names;
  // Points at Rig::calls; null leaves the fake unlogged.
  std::vector<std::string>* log = nullptr;  // outlives the fake
  // The server's answer to the next create or join, as the table it leaves.
  std::function<void(MatchTableState&)> answerWith;
  // Set from the Rig; only a join refused through failNext turns into a kick.
  bool kickWithRefusal = false;
  // The next create or quit ends only when the test ends these (the table
  // the create answer leaves is there at once).
  std::shared_ptr<QPromise<Json>> heldCreate;
  std::shared_ptr<QPromise<void>> heldQuit;

 private:
  // Skipped when nothing is queued or a failure is pending, so a failing request leaves the table
  // as it was and the answer waits for a later request. The answer is moved out and cleared before
  // changeTable runs, so it applies at most once even if the table change leads to another create
  // or join.
  void answer() {
    if (!answerWith || failNext) return;
    const auto change = std::move(answerWith);
    answerWith = nullptr;
    changeTable(change);
  }
};

// A human seat whose ids follow the seat: seat 2 gives user "u2" named "P2".
LobbySeat human(int seat) {
  LobbySeat out;
  out.seat = seat;
  out.userId = "u" + std::to_string(seat);
  out.displayName = "P" + std::to_string(seat);
  return out;
}

// The server's answer that seats the player at `seat` of a table with the
// humans at `humans`.
std::function<void(MatchTableState&)> tableAnswer(MatchPhase phase, std::string matchId, std::string inviteCode,
                                                  GameType game, int seat, std::vector<int> humans) {
  // Captures by value because the table change runs later, when the arguments are gone. Seats are
  // replaced, not added: tableAnswer(lobby, "match-1", "K7PQ2M", yorn, 3, {0, 3}) seats the player
  // at 3 of a table whose humans sit at 0 and 3.
  return [=](MatchTableState& t) {
    t.phase = phase;
    t.matchId = matchId;
    t.inviteCode = inviteCode;
    t.gameType = game;
    t.seat = seat;
    t.seats.clear();
    for (const int h : humans) t.seats.push_back(human(h));
  };
}

// A window-sized page stack with a home page, plus the fake account, recent tables, voice doubles,
// manual clock and recorded analytics; the one-shot fields below are moved into the next
// controller it makes and then cleared.
struct Rig {
  // The recent tables read a clock that always returns 1,000,000, so their timestamps do not vary
  // between runs.
  Rig() : recent(store, [] { return std::int64_t{1'000'000}; }) {
    stack.resize(420, 760);
    home = new QWidget;
    stack.push(home);
    // Both global observers watch this stack; the navigator key is detached again in the
    // destructor so it holds no pointer to a stack that is about to go.
    matchRouteObserver().observe(&stack);
    sentryNavigatorKey().attach(&stack);
    stack.show();
  }
  ~Rig() {
    sentryNavigatorKey().attach(nullptr);
    // Runs pending deleteLater calls while the stack and the fakes still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The voice preference is not used. failNext, kick flag, answer and held promises are taken from
  // the Rig and cleared, so they reach only this controller: a second lobby's requests succeed
  // unless the test primes them again.
  MatchController* makeController(const VoiceChatPreference&) {
    auto fake = std::make_unique<NamingFake>();
    fake->failNext = failFirstRequest;
    fake->kickWithRefusal = kickWithRefusal;
    failFirstRequest.reset();
    fake->log = &calls;
    fake->answerWith = std::move(answerWith);
    answerWith = nullptr;
    fake->heldCreate = std::exchange(heldCreate, nullptr);
    fake->heldQuit = std::exchange(heldQuit, nullptr);
    // sessions keeps a QPointer, so the entry goes null once the controller deletes its fake.
    sessions.push_back(fake.get());
    auto voice = std::make_unique<VoiceChatController>(true, [](bool) {},
                                                       VoiceChatController::Services{&rooms, &tokens, &clock, {}});
    // The controller takes ownership of the fake and the voice controller; the caller gets only
    // the raw pointer.
    return new MatchController(std::move(fake), std::move(voice), &lifecycle);
  }

  // Routes the entry's controller factory back to makeController, so every controller the entry
  // makes is primed and recorded in sessions; onExit only counts.
  OnlineEntryInputs entryInputs() {
    OnlineEntryInputs inputs;
    inputs.account = &account;
    inputs.tableBackground = &background;
    inputs.avatar = &avatar;
    inputs.voicePreference = &voicePreference;
    inputs.recentTables = &recent;
    inputs.onExit = [this] { ++entryExits; };
    inputs.makeMatchController = [this](const VoiceChatPreference& voice) { return makeController(voice); };
    inputs.scheduler = &clock;
    return inputs;
  }

  MultiplayerEntry* pushEntry(OnlineEntryInputs inputs) {
    auto* entry = new MultiplayerEntry(std::move(inputs));
    stack.push(entry);
    // Lets the entry settle on its first page (and any lobby or host it opens) before the test
    // checks it.
    settle();
    return entry;
  }

  // A lobby page alone over home, as the chooser opens it.
  LobbyScreen* pushLobby(std::optional<GameType> type, bool autoCreate, std::optional<QString> code = std::nullopt,
                         std::optional<SavedMatch> saved = std::nullopt) {
    // Makes a fresh primed controller and opens a lobby over it.
    return pushLobbyOver(makeController(voicePreference), type, autoCreate, std::move(code), std::move(saved));
  }
  LobbyScreen* pushLobbyOver(MatchController* controller, std::optional<GameType> type, bool autoCreate,
                             std::optional<QString> code = std::nullopt,
                             std::optional<SavedMatch> saved = std::nullopt) {
    LobbyScreenInputs inputs;
    inputs.matchController = controller;
    inputs.voicePreference = &voicePreference;
    inputs.account = &account;
    inputs.gameType = type;
    inputs.tableBackground = &background;
    inputs.avatar = &avatar;
    inputs.recentTables = &recent;
    inputs.autoCreate = autoCreate;
    inputs.inviteCode = std::move(code);
    inputs.savedMatch = std::move(saved);
    inputs.scheduler = &clock;
    // The exit callback is built before the lobby exists, so it shares a pointer filled in after
    // construction; as a QPointer it goes null if the lobby is deleted first, and the callback
    // then removes nothing.
    auto page = std::make_shared<QPointer<QWidget>>();
    inputs.onExit = [this, page] {
      ++lobbyExits;
      if (*page) stack.remove(*page);
    };
    auto* lobby = new LobbyScreen(std::move(inputs));
    *page = lobby;
    stack.push(lobby);
    settle();
    return lobby;
  }

  // Five rounds of event processing and deferred deletion let chains of queued work, where each
  // step posts the next, run to their end; five is a fixed bound, not a wait on a condition.
  void settle() {
    for (int i = 0; i < 5; ++i) {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }

  // The fake behind the most recently made controller; must not be called before a controller is
  // made or after its fake is gone.
  NamingFake& session() { return *sessions.back(); }

  // The server puts the table in the lobby.
  void enterLobby(NamingFake& s, GameType type, std::vector<LobbySeat> seats, std::optional<int> seat = 0) {
    // A fixed match id and code; the copy test expects that code on the clipboard. The player's
    // seat defaults to 0.
    s.changeTable([&](MatchTableState& table) {
      table.phase = MatchPhase::lobby;
      table.matchId = "match-1";
      table.inviteCode = "K7PQ2M";
      table.gameType = type;
      table.seat = seat;
      table.seats = std::move(seats);
    });
  }

  MemoryKeyValueStore store;
  LastOnlineMatch recent;
  FakeAccount account;
  TableBackgroundPreference background;
  UserAvatarPreference avatar;
  VoiceChatPreference voicePreference;
  FakeVoiceRooms rooms;
  FakeVoiceTokens tokens;
  ManualBeatScheduler clock;
  AppLifecycle lifecycle;
  std::vector<QPointer<NamingFake>> sessions;
  // The ordered log that every fake writes to; outlives each fake.
  std::vector<std::string> calls;
  PageStack stack;
  QWidget* home = nullptr;
  int entryExits = 0;
  int lobbyExits = 0;
  // Handed to the next fake as failNext and then cleared.
  std::optional<std::string> failFirstRequest;
  bool kickWithRefusal = false;  // the first refusal is the server's removal code
  std::function<void(MatchTableState&)> answerWith;
  std::shared_ptr<QPromise<Json>> heldCreate;
  std::shared_ptr<QPromise<void>> heldQuit;
  RecordingAnalytics analytics;
  // Installs the recording analytics for as long as the Rig lives, so events from entry and lobby
  // land in analytics.events.
  ScopedAnalytics useAnalytics{&analytics};
};

// Sign-in, onboarding and choosing all happen inside the one entry page: the stack's page count
// stays the same and the entry stays on top while its step changes.
TEST(MultiplayerEntry, SignedOutMovesOnAfterSignInWithoutAPush) {
  Rig rig;
  rig.account.set(false, false, false);
  MultiplayerEntry* entry = rig.pushEntry(rig.entryInputs());
  EXPECT_EQ(entry->step(), MultiplayerEntry::Step::signIn);
  EXPECT_EQ(entry->current()->objectName(), "signIn");
  const int pages = rig.stack.count();
  rig.account.set(true, false, false);  // a profile not loaded yet does not hold the player
  EXPECT_EQ(entry->step(), MultiplayerEntry::Step::choose);
  EXPECT_EQ(rig.stack.count(), pages);
  EXPECT_TRUE(rig.stack.isTop(entry));

  rig.account.set(true, true, false);
  EXPECT_EQ(entry->step(), MultiplayerEntry::Step::onboarding);
  // Calls the callback the onboarding page was given, as finishing that page would; the entry
  // answers with one profile refetch.
  rig.account.onboardingDone();
  EXPECT_EQ(rig.account.refetches, 1);
  rig.account.set(true, true, true, "Ana");
  EXPECT_EQ(entry->step(), MultiplayerEntry::Step::choose);
}

// The second flag alone gives resume, the third alone gives join, neither gives choose; an account
// not onboarded, or not signed in, overrides both flags.
TEST(MultiplayerEntry, TheFirstRuleThatHoldsWins) {
  FakeAccount account;
  account.set(true, true, true);
  EXPECT_EQ(MultiplayerEntry::decide(account, true, true), MultiplayerEntry::Step::resume);
  EXPECT_EQ(MultiplayerEntry::decide(account, false, true), MultiplayerEntry::Step::join);
  EXPECT_EQ(MultiplayerEntry::decide(account, false, false), MultiplayerEntry::Step::choose);
  account.set(true, true, false);
  EXPECT_EQ(MultiplayerEntry::decide(account, true, true), MultiplayerEntry::Step::onboarding);
  account.set(false, true, false);
  EXPECT_EQ(MultiplayerEntry::decide(account, true, true), MultiplayerEntry::Step::signIn);
}

// startFour creates a kavro table; until the server's table arrives the lobby waits under the bare
// "2v2" title.
TEST(LobbyScreen, StartTwoVersusTwoCreatesAndShowsTheLobby) {
  Rig rig;
  MultiplayerEntry* entry = rig.pushEntry(rig.entryInputs());
  auto* chooser = qobject_cast<ChooseGame*>(entry->current());
  ASSERT_NE(chooser, nullptr);
  chooser->startFour();
  rig.settle();
  LobbyScreen* lobby = chooser->openLobbyPage();
  ASSERT_NE(lobby, nullptr);
  EXPECT_TRUE(rig.stack.isTop(lobby));
  EXPECT_EQ(rig.session().lobbyCalls, std::vector<std::string>{"create kavro male_1"});
  EXPECT_EQ(rig.session().names, std::vector<std::optional<std::string>>{std::nullopt});  // no profile: no name
  EXPECT_EQ(lobby->view(), LobbyScreen::View::waiting);
  EXPECT_EQ(lobby->waitingText(), QString::fromUtf8("Creating table\u2026"));
  EXPECT_EQ(lobby->title(), "2v2");

  rig.enterLobby(rig.session(), GameType::kavro, {human(0)});
  rig.settle();
  EXPECT_EQ(lobby->view(), LobbyScreen::View::lobby);
  EXPECT_EQ(lobby->title(), QString::fromUtf8("2v2 \u00B7 Lobby"));
  // One human at four seats leaves three bots, and the bots note shows; with two humans it does
  // not.
  EXPECT_EQ(lobby->startLabel(), QString::fromUtf8("Start \u00B7 1 human, 3 bots"));
  EXPECT_TRUE(lobby->botsNoteShown());
  rig.enterLobby(rig.session(), GameType::kavro, {human(0), human(1)});
  EXPECT_EQ(lobby->startLabel(), QString::fromUtf8("Start \u00B7 2 humans, 2 bots"));
  EXPECT_FALSE(lobby->botsNoteShown());
  // A busy table replaces the counts with "Starting…".
  rig.session().changeTable([](MatchTableState& t) { t.busy = true; });
  EXPECT_EQ(lobby->startLabel(), QString::fromUtf8("Starting\u2026"));

  // Leaving returns to the chooser.
  rig.session().changeTable([](MatchTableState& t) { t.busy = false; });
  // Leaving quits the table and then disposes the session giving up the seat, and the entry is on
  // top again.
  lobby->leave();
  rig.settle();
  EXPECT_TRUE(rig.stack.isTop(entry));
  EXPECT_EQ(rig.calls, (std::vector<std::string>{"create kavro", "quit", "dispose leaving"}));
}

// Bots are the seats not held by humans: six for yorn, four for kavro; three kavro humans give the
// singular "1 bot", and busy overrides both counts.
TEST(LobbyScreen, StartLabels) {
  EXPECT_EQ(lobbyStartLabel(false, 6, GameType::yorn), QString::fromUtf8("Start \u00B7 6 humans, 0 bots"));
  EXPECT_EQ(lobbyStartLabel(false, 1, GameType::kavro), QString::fromUtf8("Start \u00B7 1 human, 3 bots"));
  EXPECT_EQ(lobbyStartLabel(false, 3, GameType::kavro), QString::fromUtf8("Start \u00B7 3 humans, 1 bot"));
  EXPECT_EQ(lobbyStartLabel(true, 3, GameType::kavro), QString::fromUtf8("Starting\u2026"));
}

TEST(LobbyScreen, ATypedCodeJoinsTrimmedUpperCasedAsADeepLink) {
  Rig rig;
  rig.account.set(true, true, true, "Ana");
  MultiplayerEntry* entry = rig.pushEntry(rig.entryInputs());
  auto* chooser = qobject_cast<ChooseGame*>(entry->current());
  ASSERT_NE(chooser, nullptr);
  // A blank code opens no lobby and makes no controller, as the empty sessions show.
  chooser->joinWithCode(QStringLiteral("   "));
  EXPECT_EQ(chooser->openLobbyPage(), nullptr);
  EXPECT_TRUE(rig.sessions.empty());

  // Queued for the controller the join makes: the player is seated at 3 of a yorn table with
  // humans at 0 and 3.
  rig.answerWith = tableAnswer(MatchPhase::lobby, "match-1", "K7PQ2M", GameType::yorn, 3, {0, 3});
  chooser->joinWithCode(QStringLiteral("  k7pq2m "));
  rig.settle();
  LobbyScreen* lobby = chooser->openLobbyPage();
  ASSERT_NE(lobby, nullptr);
  // The typed "  k7pq2m " reaches the server trimmed and upper-cased as "K7PQ2M".
  EXPECT_EQ(rig.session().lobbyCalls, std::vector<std::string>{"join K7PQ2M male_1"});
  EXPECT_EQ(rig.session().names.front(), std::optional<std::string>("Ana"));
  EXPECT_EQ(lobby->title(), QString::fromUtf8("3v3 \u00B7 Lobby"));
  ASSERT_FALSE(rig.analytics.events.empty());
  const TrackedEvent& joined = rig.analytics.events.back();
  EXPECT_EQ(joined.event, "invite_joined");
  EXPECT_EQ(joined.properties.at("source").toString(), "deeplink");
  EXPECT_EQ(joined.properties.at("game_type").toString(), "yorn");
  ASSERT_EQ(rig.recent.matches().size(), 1u);
  EXPECT_EQ(rig.recent.matches().front().inviteCode, "K7PQ2M");
  // A yorn table shows six seat chips.
  EXPECT_EQ(lobby->lobbyTable()->chips().size(), 6u);
}

// A failed resume closes the lobby either way; only the ended-table error removes the table from
// the recent list, while a timeout keeps it.
TEST(LobbyScreen, AResumeThatFailsForgetsOnlyEndedTablesAndCloses) {
  struct Case {
    std::string error;
    bool forgotten;
  };
  for (const Case& c : {Case{"The match is COMPLETE", true}, Case{"Timed out waiting for the game server", false}}) {
    Rig rig;
    rig.recent.remember(GameType::kavro, "K7PQ2M", "match-9", 1);
    rig.failFirstRequest = c.error;
    OnlineEntryInputs inputs = rig.entryInputs();
    inputs.savedMatch = rig.recent.matches().front();
    rig.pushEntry(std::move(inputs));  // the resume host puts the lobby in the entry's place
    rig.settle();
    ASSERT_EQ(rig.sessions.size(), 1u) << c.error;
    // The failed resume disposes without leaving, so the seat is kept.
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"join K7PQ2M", "dispose"}));
    EXPECT_EQ(rig.recent.matches().empty(), c.forgotten) << c.error;
    EXPECT_EQ(rig.stack.count(), 1) << c.error;  // the lobby closed; home is on top
  }
}

// With no game type the title is generic until the server's table names the game.
TEST(LobbyScreen, JoinTableUntilTheServerTellsTheGame) {
  Rig rig;
  LobbyScreen* lobby = rig.pushLobby(std::nullopt, false, QStringLiteral("k7pq2m"));
  EXPECT_EQ(rig.calls, std::vector<std::string>{"join K7PQ2M"});
  EXPECT_EQ(lobby->title(), "Join table");
  rig.enterLobby(rig.session(), GameType::kavro, {human(0)});
  EXPECT_EQ(lobby->title(), QString::fromUtf8("2v2 \u00B7 Lobby"));
}

TEST(LobbyScreen, JoiningARunningTableOpensTheGameAndStillRemembersAndTracks) {
  Rig rig;
  // The join reply makes the phase playing at once.
  rig.answerWith = tableAnswer(MatchPhase::playing, "match-2", "K7PQ2M", GameType::kavro, 1, {0, 1});
  // The joined table is already playing, so the lobby is replaced by the game page before
  // pushLobby returns.
  rig.pushLobby(std::nullopt, false, QStringLiteral("k7pq2m"));  // gone by the time it returns
  rig.settle();
  // Home plus the game page.
  EXPECT_EQ(rig.stack.count(), 2);  // the game page took the lobby's place
  EXPECT_NE(qobject_cast<PlayerHost*>(rig.stack.top()), nullptr);
  ASSERT_EQ(rig.recent.matches().size(), 1u);
  EXPECT_EQ(rig.recent.matches().front().matchId, "match-2");
  const auto joined = std::find_if(rig.analytics.events.begin(), rig.analytics.events.end(),
                                   [](const TrackedEvent& e) { return e.event == "invite_joined"; });
  EXPECT_NE(joined, rig.analytics.events.end());
  // No quit and no dispose: the game page took over the table from the lobby.
  EXPECT_EQ(rig.calls, std::vector<std::string>{"join K7PQ2M"});  // the host owns the table now
}

// A kick closes the lobby and disposes without a quit, then shows the kicked dialog inside the
// stack's window.
TEST(LobbyScreen, AKickClosesTheLobbySendsNoQuitThenShowsTheDialog) {
  Rig rig;
  LobbyScreen* lobby = rig.pushLobby(GameType::kavro, true);
  rig.enterLobby(rig.session(), GameType::kavro, {human(0)});
  NamingFake* session = &rig.session();
  QPointer<NamingFake> alive = session;
  QPointer<LobbyScreen> page = lobby;
  // The kick reason is worked into the dialog's title below.
  session->changeTable([](MatchTableState& t) {
    t.kicked = true;
    t.kickReason = "inactivity";
  });
  rig.settle();
  EXPECT_FALSE(page);
  EXPECT_EQ(rig.lobbyExits, 1);
  EXPECT_EQ(rig.stack.count(), 1);
  EXPECT_EQ(rig.calls, (std::vector<std::string>{"create kavro", "dispose"}));
  // In the window, over the dimmed page, not a window of its own.
  ModalOverlay* dialog = ModalOverlay::find(&rig.stack, QString::fromLatin1(kKickedDialogName));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("kickedTitle"))->text(), "You've been kicked for inactivity.");
  // Closing the dialog lets it go before the Rig does.
  dialog->finish(true);
  rig.settle();
}

// A kick the app missed (it was closed): resuming the table is refused with
// the removal code, whatever its words; the table leaves the recent tables
// at once and the kicked text is shown.
TEST(LobbyScreen, AResumeRefusedAsAKickForgetsTheTableAndTellsTheKick) {
  // The refusal's text does not matter: with kickWithRefusal the refused resume marks the table
  // kicked, and with no reason the title is the general kicked text.
  Rig rig;
  rig.recent.remember(GameType::kavro, "K7PQ2M", "match-9", 1);
  rig.failFirstRequest = "Not at this table any more";
  rig.kickWithRefusal = true;
  OnlineEntryInputs inputs = rig.entryInputs();
  inputs.savedMatch = rig.recent.matches().front();
  rig.pushEntry(std::move(inputs));
  rig.settle();
  EXPECT_TRUE(rig.recent.matches().empty());
  EXPECT_EQ(rig.stack.count(), 1);  // the lobby closed once; home is on top
  ModalOverlay* dialog = ModalOverlay::find(&rig.stack, QString::fromLatin1(kKickedDialogName));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("kickedTitle"))->text(), "You have been kicked from the match.");
  dialog->finish(true);
  rig.settle();
}

// The lobby tears down as soon as another page is pushed over it, before any settle, and gives its
// seat up.
TEST(LobbyScreen, APagePushedOverTheLobbyEndsItsTable) {
  Rig rig;
  QPointer<LobbyScreen> lobby = rig.pushLobby(GameType::kavro, true);
  rig.enterLobby(rig.session(), GameType::kavro, {human(0)});
  QPointer<NamingFake> session = &rig.session();
  auto* over = new QWidget;
  rig.stack.push(over);
  EXPECT_TRUE(lobby->tornDown());
  EXPECT_EQ(lobby->view(), LobbyScreen::View::nothing);
  rig.settle();
  // The player went to another table: this one's seat is given up.
  EXPECT_EQ(rig.calls, (std::vector<std::string>{"create kavro", "dispose leaving"}));
  // The ended lobby's page goes too: below the new page is home, never a
  // lobby that has left its table.
  EXPECT_TRUE(lobby.isNull());
  // Home plus the pushed page; removing that page shows home.
  EXPECT_EQ(rig.lobbyExits, 1);
  EXPECT_EQ(rig.stack.count(), 2);
  rig.stack.remove(over);
  rig.settle();
  EXPECT_EQ(rig.stack.top(), rig.home);
}

// Esc, the mouse's back button, a page that takes the lobby's place or its
// removal leave the table as the back arrow does: the seat is given up and
// home no longer offers the table. Only the window closing keeps the seat.
TEST(LobbyScreen, EveryWayOutButClosingTheWindowLeavesTheTable) {
  // Each case opens a fresh Rig whose create is answered at once, takes one way out, and checks
  // the dispose kind and the recent tables.
  struct Case {
    const char* name;
    std::function<void(Rig&, LobbyScreen*)> out;
    bool leaves;
  };
  const Case cases[] = {
      {"Esc", [](Rig& rig, LobbyScreen*) { QTest::keyClick(&rig.stack, Qt::Key_Escape); }, true},
      {"the mouse's back button", [](Rig& rig, LobbyScreen*) { QTest::mouseClick(&rig.stack, Qt::BackButton); },
       true},
      {"a page in its place", [](Rig& rig, LobbyScreen* lobby) { rig.stack.replace(new QWidget, lobby); }, true},
      {"its removal", [](Rig& rig, LobbyScreen* lobby) { rig.stack.remove(lobby); }, true},
      {"the window closing", [](Rig&, LobbyScreen* lobby) { delete lobby; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    // The queued answer puts the lobby in its lobby view at once and has the table remembered.
    rig.answerWith = tableAnswer(MatchPhase::lobby, "match-1", "K7PQ2M", GameType::kavro, 0, {0});
    QPointer<LobbyScreen> lobby = rig.pushLobby(GameType::kavro, true);
    ASSERT_EQ(lobby->view(), LobbyScreen::View::lobby);
    ASSERT_EQ(rig.recent.matches().size(), 1u);
    c.out(rig, lobby);
    rig.settle();
    EXPECT_TRUE(lobby.isNull());
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"create kavro", c.leaves ? "dispose leaving" : "dispose"}));
    EXPECT_EQ(rig.recent.matches().empty(), c.leaves);
  }
}

// The server has answered the create (the lobby shows the table), but the
// create's own end comes after the player left the lobby: the table stays
// out of the recent tables, as the leaving made it.
TEST(LobbyScreen, ATableLeftBeforeItsCreateEndedIsNotRemembered) {
  // The create's answer arrives at once but its future is held, as is the quit's, so the leaving
  // happens while both are open.
  for (const bool byButton : {true, false}) {
    SCOPED_TRACE(byButton ? "Leave lobby" : "the back arrow");
    Rig rig;
    rig.answerWith = tableAnswer(MatchPhase::lobby, "match-1", "K7PQ2M", GameType::kavro, 0, {0});
    auto created = std::make_shared<QPromise<Json>>();
    auto quitted = std::make_shared<QPromise<void>>();
    // Started but unfinished promises give futures that stay running until the test finishes them.
    created->start();
    quitted->start();
    rig.heldCreate = created;
    rig.heldQuit = quitted;
    QPointer<LobbyScreen> lobby = rig.pushLobby(GameType::kavro, true);
    ASSERT_EQ(lobby->view(), LobbyScreen::View::lobby);
    ASSERT_TRUE(rig.recent.matches().empty());
    if (byButton) {
      lobby->quitLobby();
    } else {
      lobby->leave();
    }
    rig.settle();
    ASSERT_FALSE(lobby.isNull()) << "the quit is still under way";
    // The create ends only now, after the leave; the table must still stay out of the recent
    // tables.
    created->addResult(Json::object());
    created->finish();
    rig.settle();
    EXPECT_TRUE(rig.recent.matches().empty());
    // The lobby page goes only once its quit has ended.
    quitted->finish();
    rig.settle();
    EXPECT_TRUE(lobby.isNull());
    EXPECT_TRUE(rig.recent.matches().empty());
  }
}

// A join link while a lobby is open: the link's table is tried, and when it
// cannot be joined, leaving its page shows home, not a blank page.
TEST(LobbyScreen, AJoinLinkOverAnOpenLobbyNeverLeavesABlankPage) {
  // The first lobby is ended by the entry that the join link opens; failFirstRequest then fails
  // that entry's join.
  Rig rig;
  QPointer<LobbyScreen> first = rig.pushLobby(GameType::kavro, true);
  rig.enterLobby(rig.session(), GameType::kavro, {human(0)});
  rig.failFirstRequest = "No match with that invite code";
  OnlineEntryInputs inputs = rig.entryInputs();
  inputs.inviteCode = QStringLiteral("abcdef");
  rig.pushEntry(std::move(inputs));
  rig.settle();
  EXPECT_TRUE(first.isNull());
  auto* second = qobject_cast<LobbyScreen*>(rig.stack.top());
  ASSERT_NE(second, nullptr);
  // The new lobby is on top and visible in its failure view rather than a blank page.
  EXPECT_EQ(second->view(), LobbyScreen::View::joinFailure);
  EXPECT_TRUE(second->isVisible());
  second->leave();
  rig.settle();
  EXPECT_EQ(rig.stack.top(), rig.home);
  EXPECT_TRUE(rig.home->isVisible());
}

// The copied mark lasts 1500 ms from the first copy, and a second copy does not extend it: copy at
// 0, copy again at 1000, still copied at 1499, gone at 1500.
TEST(LobbyScreen, CopiedGoesFifteenHundredMillisecondsAfterTheFirstCopy) {
  Rig rig;
  LobbyScreen* lobby = rig.pushLobby(GameType::kavro, true);
  rig.enterLobby(rig.session(), GameType::kavro, {human(0)});
  lobby->copyCode();
  EXPECT_EQ(QApplication::clipboard()->text(), "K7PQ2M");
  EXPECT_TRUE(lobby->copied());
  rig.clock.advance(BeatDuration(1000));
  lobby->copyCode();
  rig.clock.advance(BeatDuration(499));
  EXPECT_TRUE(lobby->copied());
  rig.clock.advance(BeatDuration(1));
  EXPECT_FALSE(lobby->copied());
}

// The create fails and the socket is marked failed; retry revives the socket once, sends the
// create again and clears the error.
TEST(LobbyScreen, AfterTheSocketGaveUpRetryReconnectsAndCreates) {
  Rig rig;
  rig.failFirstRequest = "Could not connect to the game server";
  LobbyScreen* lobby = rig.pushLobby(GameType::kavro, true);
  rig.session().changeTable([](MatchTableState& t) { t.socketStatus = SocketConnectionStatus::failed; });
  EXPECT_EQ(lobby->view(), LobbyScreen::View::createFailure);
  EXPECT_EQ(lobby->errorShown(), QStringLiteral("Could not connect to the game server"));
  lobby->retry();
  EXPECT_EQ(rig.session().retries, 1);
  EXPECT_EQ(rig.session().lobbyCalls, (std::vector<std::string>{"create kavro male_1", "create kavro male_1"}));
  EXPECT_FALSE(rig.session().error().has_value());
}

// A link that fails before the first frame (no server address, or plain
// ws:// to another host, which the token may not travel to) still ends
// "Creating table…" and "Joining table…" in the failure view with Retry.
TEST(LobbyScreen, ALinkThatFailsAtOnceEndsWaitingInTheFailureView) {
  // A real online session controller with no usable address; the short connect wait and poll make
  // the failure arrive within a fraction of a second.
  struct Case {
    QString url;
    bool create;
  };
  const Case cases[] = {{QString(), true},
                        {QString(), false},
                        {QStringLiteral("ws://example.com:8080/ws"), true},
                        {QStringLiteral("ws://example.com:8080/ws"), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE((c.url.isEmpty() ? QStringLiteral("no address") : c.url).toStdString() +
                 (c.create ? " create" : " join"));
    Rig rig;
    OnlineMatchSessionConfig config;
    config.socket.url = c.url;
    config.connectWaitMs = 100;
    config.connectPollMs = 10;
    auto voice = std::make_unique<VoiceChatController>(
        true, [](bool) {}, VoiceChatController::Services{&rig.rooms, &rig.tokens, &rig.clock, {}});
    auto* controller = new MatchController(std::make_unique<OnlineMatchSessionController>(config), std::move(voice),
                                           &rig.lifecycle);
    LobbyScreen* lobby =
        c.create ? rig.pushLobbyOver(controller, GameType::kavro, true)
                 : rig.pushLobbyOver(controller, std::nullopt, false, QStringLiteral("ABCDEF"));
    const LobbyScreen::View failure = c.create ? LobbyScreen::View::createFailure : LobbyScreen::View::joinFailure;
    spinUntil([&] { return lobby->view() == failure; });
    EXPECT_EQ(lobby->view(), failure);
    EXPECT_EQ(lobby->errorShown(), QStringLiteral("Could not connect to the game server"));
    // The failure box carries the secondary button that Retry uses.
    const QWidget* box = lobby->findChild<QWidget*>(QStringLiteral("failureBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->findChild<ChromeSecondaryButton*>(), nullptr);
  }
}

// A failed join shows its error; its Retry repeats the same join and still counts as a deep-link
// join in analytics.
TEST(LobbyScreen, AFailedJoinShowsItsViewAndRetriesAsADeepLink) {
  Rig rig;
  rig.failFirstRequest = "No match with that invite code";
  LobbyScreen* lobby = rig.pushLobby(std::nullopt, false, QStringLiteral("abcdef"));
  EXPECT_EQ(lobby->view(), LobbyScreen::View::joinFailure);
  EXPECT_EQ(lobby->errorShown(), QStringLiteral("No match with that invite code"));
  // The failure card is 360 wide on a wider page, centred, Retry in its middle.
  rig.settle();
  const QWidget* box = lobby->findChild<QWidget*>(QStringLiteral("failureBox"));
  ASSERT_NE(box, nullptr);
  // The failure card keeps a width of 360 and its centre sits within 2 pixels of the page's
  // centre; Retry is centred within it and narrower than it.
  EXPECT_EQ(box->width(), 360);
  EXPECT_NEAR(box->mapTo(lobby, box->rect().center()).x(), lobby->rect().center().x(), 2);
  const auto* retry = box->findChild<ChromeSecondaryButton*>();
  ASSERT_NE(retry, nullptr);
  EXPECT_NEAR(retry->geometry().center().x(), box->rect().center().x(), 2);
  EXPECT_LT(retry->width(), box->width());
  // The retry reuses the same session, so the answer is queued on its fake, not on the Rig, which
  // primes only new controllers.
  rig.answerWith = nullptr;
  rig.session().answerWith = tableAnswer(MatchPhase::lobby, "match-3", "ABCDEF", GameType::kavro, 1, {0, 1});
  lobby->retry();
  rig.settle();
  // Both joins used the same upper-cased code.
  EXPECT_EQ(rig.calls, (std::vector<std::string>{"join ABCDEF", "join ABCDEF"}));
  EXPECT_EQ(lobby->view(), LobbyScreen::View::lobby);
  ASSERT_FALSE(rig.analytics.events.empty());
  EXPECT_EQ(rig.analytics.events.back().properties.at("source").toString(), "deeplink");
}

// Starting with a failed socket revives it once before sending start, and the old error is
// cleared.
TEST(LobbyScreen, StartFailureShowsTheErrorAndAStartRevivesAFailedSocket) {
  Rig rig;
  LobbyScreen* lobby = rig.pushLobby(GameType::kavro, true);
  rig.enterLobby(rig.session(), GameType::kavro, {human(0)});
  rig.session().changeTable([](MatchTableState& t) {
    t.socketStatus = SocketConnectionStatus::failed;
    t.error = "old";
  });
  lobby->start();
  EXPECT_EQ(rig.session().retries, 1);
  EXPECT_EQ(rig.session().lobbyCalls.back(), "start");
  EXPECT_FALSE(rig.session().error().has_value());
}

}  // namespace
}  // namespace zolv::online_lobby_screen_test
