// The Settings tab against the loopback fake backend and the loopback game
// server: what each sign-in and profile state shows, the switches, the level
// chips and their dialog, the account view and the guarded deletion.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTemporaryDir>
#include <QScrollArea>
#include <QTest>
#include <QWindow>

#include <memory>

#include "auth/account_services.h"
#include "auth/auth_controller.h"
#include "auth/supabase_bootstrap.h"
#include "auth_test_support.h"
#include "config/env.h"
#include "platform/key_value_store.h"
#include "platform/link_source.h"
#include "profile/profile_controller.h"
#include "settings/settings_screen.h"
#include "settings/shell_inset.h"
#include "widgets/chrome/main_tab_shell_scope.h"
#include "testing/game_server/loopback_game_server.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/chrome_controls.h"
#include "widgets/chrome/modal_overlay.h"
#include "widgets/paint/preferences.h"
#include "widgets/table/table_background.h"

namespace zolv::settings_screen_test {
namespace {

using testing_support::loopbackOnly;
using testing_support::waitFor;
using testing_support::waitUntil;

// A profile row in the shape the fake backend stores. avatar_url is null. Passing onboarded false
// sends a signed-in player to the onboarding page.
nlohmann::json row(const char* id, const char* username, const char* name, bool onboarded = true) {
  return {{"id", id}, {"username", username}, {"display_name", name}, {"avatar_url", nullptr}, {"onboarded", onboarded}};
}

// A page standing in for the accounts pages, with its actions to call.
struct Pages {
  // The actions the screen handed to the most recent page of each kind. Tests call them to act out
  // that page's outcome.
  std::function<void()> back, signedIn, onboarded, saved;
  // How many pages of each kind the screen asked for.
  int signInPages = 0, onboardingPages = 0, forms = 0;
  SettingsPages make() {
    SettingsPages pages;
    // Keeps the screen's back and signed-in actions and returns a fresh widget whose object name
    // makes the page easy to spot.
    pages.signIn = [this](std::function<void()> b, std::function<void()> s) {
      ++signInPages;
      back = std::move(b);
      signedIn = std::move(s);
      auto* page = new QWidget;
      page->setObjectName(QStringLiteral("signInPage"));
      return page;
    };
    // The profile argument is ignored. Only the done action is kept.
    pages.onboarding = [this](const Profile&, std::function<void()> done) {
      ++onboardingPages;
      onboarded = std::move(done);
      auto* page = new QWidget;
      page->setObjectName(QStringLiteral("onboardingPage"));
      return page;
    };
    // The account form's only kept action is `saved`. The widget is an unnamed plain QWidget.
    pages.accountForm = [this](const Profile&, std::function<void()> s) {
      ++forms;
      saved = std::move(s);
      return new QWidget;
    };
    return pages;
  }
};

// Wires a SettingsScreen to a fake auth backend and a loopback game server. Account services store
// their files in a temporary folder. All preferences live in the in-memory store, and callbacks
// for tutorials and feedback are counted rather than run.
struct SettingsRig {
  MemoryKeyValueStore store;
  // Declared after `store`, so it is built after the store and destroyed before it, leaving no
  // moment when the installed store is already gone.
  ScopedKeyValueStore useStore{&store};
  QTemporaryDir folder;
  LinkSource links;
  FakeBackend backend;
  testing_server::LoopbackGameServer server;
  // Every URL the services ask to open lands here instead of in a browser. signIn() follows the
  // last one.
  std::vector<QUrl> opened;
  std::unique_ptr<AccountServices> accounts;
  OfflineAiDifficulty difficulty;
  TableBackgroundPreference background;
  UserAvatarPreference avatar;
  SoundPreference sound;
  VoiceChatPreference voice;
  Pages pages;
  int tutorials = 0;
  int feedbackForms = 0;
  std::unique_ptr<QWidget> root;
  SettingsScreen* screen = nullptr;

  // The server must be listening before Env::install, because its HTTP base goes into the
  // environment as GAME_HTTP_URL before the account services are built.
  SettingsRig() {
    EXPECT_TRUE(server.listen());
    Env::install({}, {{QStringLiteral("GAME_HTTP_URL"), server.httpBase()}}, true);
    accounts = std::make_unique<AccountServices>(links, folder.path());
    BackendSetup setup;
    setup.url = backend.url().toString();
    setup.anonKey = backend.anonKey();
    // loopbackOnly decides whether the backend may carry the access token.
    setup.mayCarryToken = loopbackOnly;
    setup.openUrl = [this](const QUrl& url) { opened.push_back(url); };
    EXPECT_TRUE(accounts->bootstrap(setup));
    root = std::make_unique<QWidget>();
    // Makes the account services available to the widget tree under root, before the screen is
    // created under it.
    accounts->provideTo(root.get());
    root->resize(800, 900);
    SettingsServices services;
    // Deletion goes through the real account services, so it reaches the loopback server. Opening
    // feedback is only counted.
    services.deleteAccount = [this] { return accounts->deleteAccount(); };
    services.openFeedback = [this](QWidget*) { ++feedbackForms; };
    // The screen is parented to root, which owns it. Its reference to accounts->profiles() is why
    // the destructor drops root before accounts.
    screen = new SettingsScreen(difficulty, background, avatar, sound, voice, accounts->profiles(),
                                [this] { ++tutorials; }, pages.make(), services, root.get());
    screen->resize(root->size());
    root->show();
    // Blocks until auth has started. Rows that depend on sign-in state, such as "Sign In", appear
    // only after that.
    waitFor(accounts->auth().start());
  }

  ~SettingsRig() {
    // Order matters: the widgets go before the services they were built over. Supabase and Env are
    // then reset so the next rig starts clean.
    root.reset();
    accounts.reset();
    resetSupabaseForTests();
    Env::install({}, {}, false);
  }

  // The row titled `title` once the screen shows it (a row that a change
  // brings is shown with the next turn of the event loop); none when it
  // does not come within the bound.
  SettingsRow* shownRow(const QString& title) {
    // Waits within the waitUntil bound and then reads the row again. The result is null if it
    // never appeared.
    waitUntil([&] { return screen->row(title) != nullptr; });
    return screen->row(title);
  }
  // Taps that row; one that never shows fails the test.
  void tap(const QString& title) {
    if (SettingsRow* found = shownRow(title)) {
      found->tap();
    } else {
      // ADD_FAILURE is non-fatal, so the test runs on after a missing row.
      ADD_FAILURE() << "no row " << title.toStdString();
    }
  }

  AuthController& auth() { return accounts->auth(); }
  ProfileController& profiles() { return accounts->profiles(); }

  // Signs in as `id` (with `email`) through the browser road and waits for
  // the profile fetch; the game server then knows the session's token.
  void signIn(const QString& id, const QString& email) {
    // Sign-in runs through the browser road. The fake backend gets the next user, signInWithGoogle
    // opens a URL captured in `opened`, and the fake browser's answer is delivered back as an
    // incoming link.
    backend.setNextUser(id, email);
    ASSERT_TRUE(waitFor(auth().signInWithGoogle()));
    links.deliver(followInFakeBrowser(opened.back()).toString(QUrl::FullyEncoded));
    // Done only when a session exists and the profile fetch has finished.
    ASSERT_TRUE(waitUntil([this] { return auth().hasSession() && !profiles().loading(); }));
    // Registers the session's token with the game server as this user, so account deletion on that
    // server accepts it.
    server.addToken(auth().accessToken().toStdString(), id.toStdString());
  }
};

void click(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

TEST(ShellBottomInset, FollowsTheShellAboveThePageAndIsZeroOutsideIt) {
  // Records each inset the watcher applies. Values are appended only when the inset changes.
  std::vector<int> applied;
  QWidget outside;
  auto* page = new QWidget(&outside);
  new ShellBottomInset(page, [&applied](int inset) { applied.push_back(inset); });
  // A page outside any shell gets 0 at once.
  EXPECT_EQ(applied, std::vector<int>{0});
  MainTabShellScope shell;
  shell.setInsets(88, 64);
  // Reparenting into the shell applies its first inset value, 88.
  page->setParent(&shell);
  EXPECT_EQ(applied, (std::vector<int>{0, 88}));
  shell.setInsets(88, 64);  // the same values: no change
  shell.setInsets(16, 16);  // the first run: no tab bar
  // Repeating 88, 64 adds nothing. Changing to 16, 16 adds 16, so the list ends 0, 88, 16.
  EXPECT_EQ(applied, (std::vector<int>{0, 88, 16}));
}

TEST(SettingsScreen, LabelTablesAndTheConfirmationWord) {
  EXPECT_EQ(tableBackgroundLabel(TableBackgroundStyle::black).label, QStringLiteral("Matte"));
  EXPECT_EQ(tableBackgroundLabel(TableBackgroundStyle::engravedSuits).description, QStringLiteral("Suit pattern"));
  EXPECT_EQ(offlineLevelLabel(2).name, QStringLiteral("Sharp"));
  EXPECT_EQ(practiceDifficultyText(1),
            QString::fromUtf8("Offline Game Center leaderboards and achievements only count on Level 3 \u00B7 Expert."
                              "\n\nLevel 1 \u00B7 Friendly is for practice \u2014 wins will not be submitted."));
  // The confirmation word ignores case and surrounding spaces: " delete " and "DELETE" pass. A
  // prefix, an extra word or an empty text fails.
  const std::vector<std::pair<QString, bool>> words = {
      {" delete ", true}, {"DELETE", true}, {"DELET", false}, {"DELETE ME", false}, {"", false}};
  for (const auto& [text, confirmed] : words) EXPECT_EQ(deletionConfirmed(text), confirmed) << text.toStdString();
}

// A fresh rig is signed out, with default preferences: Matte with ghost suits, level 3 selected,
// and no leaderboard note, since that note appears only below level 3.
TEST(SettingsScreen, SignedOutTheMainListShowsSignInAndTheCurrentValues) {
  SettingsRig rig;
  EXPECT_EQ(rig.screen->shown(), SettingsScreen::Shown::mainList);
  const QStringList texts = rig.screen->texts();
  EXPECT_TRUE(texts.contains(QStringLiteral("Sign In")));
  EXPECT_TRUE(texts.contains(QString::fromUtf8("Matte \u00B7 Ghost suits")));
  EXPECT_TRUE(texts.contains(QString::fromUtf8("Level 3 \u00B7 Expert")));
  EXPECT_FALSE(texts.contains(QStringLiteral("Leaderboards & achievements: Level 3 only")));
  EXPECT_TRUE(rig.screen->chip(3)->selected());
  EXPECT_FALSE(rig.screen->chip(1)->selected());

  // The sound switch starts unmuted and the voice switch starts enabled. One click flips each, and
  // the subtitle text follows.
  click(rig.screen->soundSwitch());
  EXPECT_TRUE(rig.sound.muted());
  EXPECT_TRUE(rig.screen->texts().contains(QStringLiteral("Table and sticker sounds off")));
  click(rig.screen->voiceSwitch());
  EXPECT_FALSE(rig.voice.enabled());
  EXPECT_TRUE(rig.screen->texts().contains(QString::fromUtf8("Off \u2014 never connects to voice")));

  rig.tap(QStringLiteral("Replay Tutorial"));
  rig.tap(QStringLiteral("Send Feedback"));
  EXPECT_EQ(rig.tutorials, 1);
  EXPECT_EQ(rig.feedbackForms, 1);

  rig.tap(QStringLiteral("Sign In"));
  EXPECT_EQ(rig.screen->shown(), SettingsScreen::Shown::signIn);
  rig.pages.back();
  EXPECT_EQ(rig.screen->shown(), SettingsScreen::Shown::mainList);
}

TEST(SettingsScreen, LevelChipsAndThePracticeDialog) {
  SettingsRig rig;
  // Tapping the level already chosen opens no dialog.
  click(rig.screen->chip(3));  // the current level: nothing
  EXPECT_EQ(ModalOverlay::find(rig.screen, QStringLiteral("practiceDifficultyDialog")), nullptr);

  // Looked up afresh on each call, because each chip press that needs confirmation opens its own
  // overlay.
  const auto dialog = [&rig] { return ModalOverlay::find(rig.screen, QStringLiteral("practiceDifficultyDialog")); };
  // Finds a button by its label among the overlay's PhysicalButtons. Returns null if none matches,
  // which click() then reports as a failure.
  const auto button = [](ModalOverlay* overlay, const QString& label) -> PhysicalButton* {
    for (PhysicalButton* b : overlay->findChildren<PhysicalButton*>()) {
      if (b->options().label == label) return b;
    }
    return nullptr;
  };
  click(rig.screen->chip(1));
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->findChild<QLabel*>(QStringLiteral("practiceText"))->text(), practiceDifficultyText(1));
  click(button(dialog(), QStringLiteral("Cancel")));
  // Lets the cancellation finish before the level is checked. Cancel and Escape both leave it at
  // 3.
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.difficulty.level(), 3);

  click(rig.screen->chip(2));
  ASSERT_NE(dialog(), nullptr);
  QTest::keyClick(dialog(), Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.difficulty.level(), 3);

  click(rig.screen->chip(1));
  ASSERT_NE(dialog(), nullptr);
  click(button(dialog(), QStringLiteral("Use Level 1")));
  // Choosing "Use Level 1" sets the level asynchronously, hence the wait. The chip and the
  // leaderboard note follow the new level.
  ASSERT_TRUE(waitUntil([&rig] { return rig.difficulty.level() == 1; }));
  EXPECT_TRUE(rig.screen->chip(1)->selected());
  EXPECT_TRUE(rig.screen->texts().contains(QStringLiteral("Leaderboards & achievements: Level 3 only")));

  // Moving back up to level 3 applies at once, with no dialog, and the note disappears.
  click(rig.screen->chip(3));  // raising needs no confirmation
  EXPECT_EQ(rig.difficulty.level(), 3);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_FALSE(rig.screen->texts().contains(QStringLiteral("Leaderboards & achievements: Level 3 only")));
}

TEST(SettingsScreen, SignedInStatesOnboardingNoProfileSignOutAndSave) {
  SettingsRig rig;
  // An un-onboarded profile sends the signed-in screen to the onboarding page.
  rig.backend.putProfile(row("u1", "ada", "Ada", false));
  rig.signIn(QStringLiteral("u1"), QStringLiteral("ada@example.test"));
  EXPECT_EQ(rig.screen->shown(), SettingsScreen::Shown::onboarding);
  // The backend's row is marked onboarded before the done action runs, so a profile read after it
  // finds the player onboarded.
  rig.backend.putProfile(row("u1", "ada", "Ada", true));
  rig.pages.onboarded();
  ASSERT_TRUE(waitUntil([&rig] { return rig.screen->shown() == SettingsScreen::Shown::mainList; }));
  ASSERT_NE(rig.shownRow(QStringLiteral("Ada")), nullptr);
  // The account row is titled with the display name and subtitled with the username after an @.
  EXPECT_EQ(rig.shownRow(QStringLiteral("Ada"))->subtitle(), QStringLiteral("@ada"));

  rig.tap(QStringLiteral("Ada"));
  EXPECT_EQ(rig.screen->shown(), SettingsScreen::Shown::account);
  // The account form's save action returns to the main list and shows a non-danger "Profile saved"
  // snack bar.
  rig.pages.saved();
  ASSERT_TRUE(waitUntil([&rig] { return !rig.screen->snackText().isEmpty(); }));
  EXPECT_EQ(rig.screen->snackText(), QStringLiteral("Profile saved"));
  EXPECT_FALSE(rig.screen->snackIsDanger());
  EXPECT_EQ(rig.screen->shown(), SettingsScreen::Shown::mainList);

  rig.tap(QStringLiteral("Ada"));
  // Sign Out lives in the account view. After the session ends, the main list shows "Sign In"
  // again.
  rig.tap(QStringLiteral("Sign Out"));
  ASSERT_TRUE(waitUntil([&rig] { return !rig.auth().hasSession(); }));
  ASSERT_TRUE(waitUntil([&rig] { return rig.screen->row(QStringLiteral("Sign In")) != nullptr; }));
  EXPECT_EQ(rig.screen->shown(), SettingsScreen::Shown::mainList);
}

// The share of the snack bar's box that is painted in `colour`, as drawn over
// the page (the rows under it included).
double shareOfColour(SettingsScreen& screen, QRgb colour) {
  // Grabs the screen's pixels over the rectangle of the bar's geometry and counts exact matches.
  // For example, a 300 by 50 bar with 9,001 matching pixels gives 0.60002.
  QWidget* bar = screen.snackBar();
  const QImage drawn = screen.grab(bar->geometry()).toImage();
  int matching = 0;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) matching += drawn.pixel(x, y) == colour ? 1 : 0;
  }
  // A null grab returns 0 instead of dividing by a zero area.
  return drawn.isNull() ? 0.0 : static_cast<double>(matching) / (drawn.width() * drawn.height());
}

// The snack bar has a surface of its own under its text (the rows below do not
// show through it), in the danger colour for a failure.
TEST(SettingsScreen, SnackBarsAreDrawnOnTheirOwnSurfaceAndFailuresInTheDangerColour) {
  SettingsRig rig;
  rig.backend.putProfile(row("u1", "ada", "Ada"));
  rig.signIn(QStringLiteral("u1"), QStringLiteral("ada@example.test"));
  rig.tap(QStringLiteral("Ada"));
  ASSERT_EQ(rig.screen->shown(), SettingsScreen::Shown::account);
  rig.pages.saved();
  ASSERT_TRUE(waitUntil([&rig] { return rig.screen->snackText() == QStringLiteral("Profile saved"); }));
  // Most of the bar is the snack surface colour, and none of it is the danger colour.
  EXPECT_GT(shareOfColour(*rig.screen, SettingsScreen::kSnackSurface), 0.6);
  EXPECT_EQ(shareOfColour(*rig.screen, SettingsScreen::kDanger), 0.0);

  rig.tap(QStringLiteral("Ada"));
  // The loopback server refuses the deletion with 500. The screen shows the body's error as "Bad
  // state: unauthorized".
  rig.server.setAccountDeleteAnswer({500, R"({"error":"unauthorized"})"});
  rig.tap(QStringLiteral("Delete Account"));
  rig.screen->confirmationField()->setText(QStringLiteral("DELETE"));
  click(rig.screen->confirmDeleteButton());
  ASSERT_TRUE(waitUntil([&rig] { return !rig.screen->deleting(); }));
  ASSERT_EQ(rig.screen->snackText(), QStringLiteral("Bad state: unauthorized"));
  EXPECT_GT(shareOfColour(*rig.screen, SettingsScreen::kDanger), 0.6);
  // The text stands out on it: light pixels inside the bar.
  const QImage bar = rig.screen->grab(rig.screen->snackBar()->geometry()).toImage();
  int light = 0;
  for (int y = 0; y < bar.height(); ++y) {
    // Counts pixels whose grey level is above 200. More than 20 of them shows light text over the
    // bar's surface.
    for (int x = 0; x < bar.width(); ++x) light += qGray(bar.pixel(x, y)) > 200 ? 1 : 0;
  }
  EXPECT_GT(light, 20);
}

// Esc as the window delivers it: the deletion panel closes first, then the
// account view goes back to the list; the sign-in page goes back too.
TEST(SettingsScreen, EscClosesThePanelThenLeavesTheAccountViewAndTheSignInPage) {
  SettingsRig rig;
  // Escape is sent to the native window, so it travels the way a real key press would rather than
  // to a chosen widget.
  const auto escape = [&rig] { QTest::keyClick(rig.root->windowHandle(), Qt::Key_Escape); };
  // The account card shows "Sign In" once the sign-in controller has started.
  ASSERT_TRUE(waitUntil([&rig] { return rig.screen->row(QStringLiteral("Sign In")) != nullptr; }));
  rig.tap(QStringLiteral("Sign In"));
  ASSERT_EQ(rig.screen->shown(), SettingsScreen::Shown::signIn);
  EXPECT_EQ(rig.pages.signInPages, 1);
  // The stand-in page does not take Esc itself: the real one does (its own test).
  rig.pages.back();
  ASSERT_EQ(rig.screen->shown(), SettingsScreen::Shown::mainList);

  rig.backend.putProfile(row("u1", "ada", "Ada"));
  rig.signIn(QStringLiteral("u1"), QStringLiteral("ada@example.test"));
  ASSERT_TRUE(waitUntil([&rig] { return rig.screen->row(QStringLiteral("Ada")) != nullptr; }));
  rig.tap(QStringLiteral("Ada"));
  ASSERT_EQ(rig.screen->shown(), SettingsScreen::Shown::account);
  ASSERT_NE(rig.shownRow(QStringLiteral("Delete Account")), nullptr);
  rig.tap(QStringLiteral("Delete Account"));
  ASSERT_TRUE(rig.screen->confirmationOpen());
  escape();
  // The first Esc closes only the deletion panel and stays in the account view. The second leaves
  // for the main list, and the session is kept throughout.
  EXPECT_FALSE(rig.screen->confirmationOpen());
  EXPECT_EQ(rig.screen->shown(), SettingsScreen::Shown::account);
  escape();
  EXPECT_EQ(rig.screen->shown(), SettingsScreen::Shown::mainList);
  EXPECT_TRUE(rig.auth().hasSession());
}

TEST(SettingsScreen, NoEmailAndNoProfileShowsSignedInProfileUnavailable) {
  SettingsRig rig;
  // Signs in with no email and with no profile row in the backend, so the profile stays empty.
  rig.signIn(QStringLiteral("u9"), QString());
  ASSERT_FALSE(rig.profiles().profile().has_value());
  SettingsRow* account = rig.shownRow(QStringLiteral("Signed in"));
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(account->subtitle(), QStringLiteral("Profile unavailable"));
  // The row reads "Signed in" with "Profile unavailable" and has no chevron.
  EXPECT_FALSE(account->chevron());
}

// At the narrowest window (360 wide) with a display name of 40 characters the
// rows wrap their texts: the list is no wider than its window, and every
// switch, chip and row lies inside it, so each can be reached by scrolling
// up and down alone (the list has no sideways scroll bar).
TEST(SettingsScreen, ANarrowWindowWithALongNameKeepsEveryControlInReach) {
  SettingsRig rig;
  const QString longName = QStringLiteral("Maximilian Alexander von Habsburg-Lothr");
  rig.backend.putProfile(row("u1", "ada", longName.toUtf8().constData()));
  rig.signIn(QStringLiteral("u1"), QStringLiteral("ada@example.test"));
  ASSERT_NE(rig.shownRow(longName), nullptr);
  // Both root and screen are narrowed. processEvents lets the layouts settle before anything is
  // measured.
  rig.root->resize(360, 640);
  rig.screen->resize(360, 640);
  QCoreApplication::processEvents();
  QScrollArea* scroll = nullptr;
  // The last scroll area visible within the screen is taken as the list.
  for (QScrollArea* area : rig.screen->findChildren<QScrollArea*>()) {
    if (area->isVisibleTo(rig.screen)) scroll = area;
  }
  ASSERT_NE(scroll, nullptr);
  const int viewportWidth = scroll->viewport()->width();
  // The list's content may not be wider than the viewport, since there is no sideways scrolling.
  EXPECT_LE(scroll->widget()->width(), viewportWidth);
  std::vector<QWidget*> controls{rig.screen->soundSwitch(), rig.screen->voiceSwitch(), rig.screen->chip(1),
                                 rig.screen->chip(2), rig.screen->chip(3), rig.shownRow(longName)};
  for (QWidget* control : controls) {
    ASSERT_NE(control, nullptr);
    // Each control's box is mapped into viewport coordinates. Its left edge must be at 0 or more
    // and its right edge at viewportWidth - 1 or less.
    const QRect box(control->mapTo(scroll->viewport(), QPoint(0, 0)), control->size());
    EXPECT_GE(box.left(), 0) << control->metaObject()->className();
    EXPECT_LE(box.right(), viewportWidth - 1) << control->metaObject()->className();
  }
}

TEST(SettingsScreen, ARefusedDeletionKeepsEverythingAndAnAcceptedOneClearsAndSignsOut) {
  SettingsRig rig;
  // A display name with markup checks that titles render as plain text. The store holds two kavro:
  // keys and one key outside that prefix, to see what deletion clears.
  rig.backend.putProfile(row("u1", "ada", "<b>x</b>"));
  rig.signIn(QStringLiteral("u1"), QStringLiteral("ada@example.test"));
  rig.store.write("kavro:soundMuted", "true");
  rig.store.write("kavro:savedMatches", "[]");
  rig.store.write("other:key", "kept");
  ASSERT_NE(rig.shownRow(QStringLiteral("<b>x</b>")), nullptr);
  // Plain text format shows the name exactly as typed instead of interpreting the tags.
  EXPECT_EQ(rig.shownRow(QStringLiteral("<b>x</b>"))->titleLabel()->textFormat(), Qt::PlainText);
  rig.tap(QStringLiteral("<b>x</b>"));
  ASSERT_EQ(rig.screen->shown(), SettingsScreen::Shown::account);
  SettingsRow* remove = rig.shownRow(QStringLiteral("Delete Account"));
  ASSERT_NE(remove, nullptr);
  EXPECT_TRUE(remove->destructive());
  // Probe: the destructive title is drawn in the danger colour.
  const QImage title = remove->titleLabel()->grab().toImage();
  bool danger = false;
  for (int y = 0; y < title.height() && !danger; ++y) {
    // The scan stops at the first pixel of the exact danger colour.
    for (int x = 0; x < title.width() && !danger; ++x) danger = title.pixel(x, y) == 0xFFE2574C;
  }
  EXPECT_TRUE(danger);

  remove->tap();
  ASSERT_TRUE(rig.screen->confirmationOpen());
  // A prefix and an extra word leave the confirm button disabled. " delete " enables it.
  for (const char* text : {"DELET", "DELETE ME"}) {
    rig.screen->confirmationField()->setText(QString::fromLatin1(text));
    EXPECT_FALSE(rig.screen->confirmDeleteButton()->enabledAction()) << text;
  }
  rig.screen->confirmationField()->setText(QStringLiteral(" delete "));
  EXPECT_TRUE(rig.screen->confirmDeleteButton()->enabledAction());

  rig.server.setAccountDeleteAnswer({500, R"({"error":"nope"})"});
  click(rig.screen->confirmDeleteButton());
  // Confirming closes the panel at once. While the request runs, the screen reports deleting and
  // the row cannot be tapped.
  EXPECT_FALSE(rig.screen->confirmationOpen());
  EXPECT_TRUE(rig.screen->deleting());
  EXPECT_FALSE(remove->tappable());
  ASSERT_TRUE(waitUntil([&rig] { return !rig.screen->deleting(); }));
  EXPECT_EQ(rig.screen->snackText(), QStringLiteral("Bad state: nope"));
  EXPECT_TRUE(rig.screen->snackIsDanger());
  // After the refusal: a danger snack bar, both kavro: keys and the session kept, still in the
  // account view, and the confirmation field emptied.
  EXPECT_EQ(rig.store.values().count("kavro:soundMuted"), 1u);
  EXPECT_EQ(rig.store.values().count("kavro:savedMatches"), 1u);
  EXPECT_TRUE(rig.auth().hasSession());
  EXPECT_EQ(rig.screen->shown(), SettingsScreen::Shown::account);
  EXPECT_TRUE(rig.screen->confirmationField()->text().isEmpty());

  // An empty 204 answer counts as accepted deletion.
  rig.server.setAccountDeleteAnswer({204, ""});
  rig.tap(QStringLiteral("Delete Account"));
  rig.screen->confirmationField()->setText(QStringLiteral("DELETE"));
  click(rig.screen->confirmDeleteButton());
  ASSERT_TRUE(waitUntil([&rig] { return !rig.screen->deleting(); }));
  EXPECT_EQ(rig.screen->snackText(), QStringLiteral("Account deleted"));
  EXPECT_FALSE(rig.screen->snackIsDanger());
  // Only the kavro: keys are removed and other:key stays. The player is signed out and back on the
  // main list, where "Sign In" shows again.
  EXPECT_EQ(rig.store.values().count("kavro:soundMuted"), 0u);
  EXPECT_EQ(rig.store.values().count("kavro:savedMatches"), 0u);
  EXPECT_EQ(rig.store.values().at("other:key"), "kept");
  EXPECT_FALSE(rig.auth().hasSession());
  EXPECT_EQ(rig.screen->shown(), SettingsScreen::Shown::mainList);
  EXPECT_NE(rig.shownRow(QStringLiteral("Sign In")), nullptr);
}

}  // namespace
}  // namespace zolv::settings_screen_test
