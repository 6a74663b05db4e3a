// The display name and username form and the onboarding page against the
// loopback fake backend: the username input rules, the debounced check with
// a hand-stepped timer, and the save of only what changed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QClipboard>
#include <QTest>

#include <chrono>

#include "auth_test_support.h"
#include "platform/analytics.h"
#include "profile/onboarding_screen.h"
#include "profile/username.h"
#include "profile/username_display_name_fields.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/chrome_controls.h"

namespace zolv::profile_fields_test {
namespace {

using Availability = UsernameDisplayNameFields::Availability;
using testing_support::AuthRig;
using testing_support::waitUntil;

// The same row builder as in the API tests, but onboarded is always a bool.
nlohmann::json row(const char* id, const char* username, const char* display, bool onboarded) {
  return {{"id", id}, {"username", username}, {"display_name", display}, {"avatar_url", nullptr}, {"onboarded", onboarded}};
}

// Signs u1 in with the name ada_1, onboarded only when the page is the account view. The form is
// built on hand-stepped timers, so the debounced check fires only when a test advances them.
// analytics collects tracked events for the rig's lifetime. saved counts calls to the done
// callback.
struct FormRig {
  AuthRig auth;
  ManualBeatScheduler timers;
  RecordingAnalytics analytics;
  ScopedAnalytics scopedAnalytics{&analytics};
  QWidget root;
  int saved = 0;
  UsernameDisplayNameFields* form = nullptr;
  OnboardingScreen* onboarding = nullptr;

  // The default builds the onboarding page and takes its form. false builds the bare form as the
  // account view uses it.
  explicit FormRig(bool onboardingPage = true) {
    auth.backend.setNextUser(QStringLiteral("u1"), QStringLiteral("ada@example.test"));
    auth.backend.putProfile(row("u1", "ada_1", "Ada", !onboardingPage));
    auth.backend.putProfile(row("u2", "bob", "Bob", true));
    EXPECT_TRUE(auth.signIn());
    root.resize(360, 640);
    const Profile profile{QStringLiteral("u1"), QStringLiteral("ada_1"), QStringLiteral("Ada"), false};
    if (onboardingPage) {
      onboarding = new OnboardingScreen(profile, [this] { ++saved; }, &root, nullptr,
                                        [this] { return auth.client.get(); }, &timers);
      onboarding->resize(root.size());
      form = onboarding->fields();
    } else {
      UsernameDisplayNameFields::Options options;
      options.userId = profile.id;
      options.currentUsername = profile.username;
      options.currentDisplayName = profile.displayName;
      options.saveLabel = QStringLiteral("Save");
      options.onSaved = [this] { ++saved; };
      // Turning off username editing disables the username field and makes the status read "Can't
      // be changed after setup".
      options.usernameEditable = false;
      options.backend = [this] { return auth.client.get(); };
      options.timers = &timers;
      form = new UsernameDisplayNameFields(options, &root);
      form->resize(320, 400);
    }
    root.show();
    // Lets the show and resize events queued above be handled before a test touches the form.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  // Types through the field one key at a time, so each character passes the field's input
  // filtering. replace clears the field first.
  void typeUsername(const QString& text, bool replace = true) {
    if (replace) form->usernameField()->clear();
    QTest::keyClicks(form->usernameField(), text);
  }
  // The availability lookups that reached the backend (selects by username).
  std::size_t lookups() const {
    std::size_t count = 0;
    for (const auto& request : auth.backend.requestsTo(QStringLiteral("/rest/v1/profiles"))) {
      if (request.method == "GET" && request.query.contains(QLatin1String("username="))) ++count;
    }
    return count;
  }
  void tapSave() { QTest::mouseClick(form->saveButton(), Qt::LeftButton); }
  // Waits until the save is no longer in flight, whether it succeeded or failed.
  bool waitSaved() { return waitUntil([&] { return !form->saving(); }); }
  // The bodies of the row updates, as sent.
  std::vector<std::string> patches() const {
    std::vector<std::string> bodies;
    for (const auto& request : auth.backend.requestsTo(QStringLiteral("/rest/v1/profiles"))) {
      if (request.method == "PATCH") bodies.push_back(request.body.toStdString());
    }
    return bodies;
  }
  // Counts the user-metadata writes, which only a username change should cause.
  std::size_t metadataUpdates() const {
    std::size_t count = 0;
    for (const auto& request : auth.backend.requestsTo(QStringLiteral("/auth/v1/user"))) {
      if (request.method == "PUT") ++count;
    }
    return count;
  }
  // Sign-up counts only as the sign_up_completed event with no properties.
  bool signedUp() const {
    for (const TrackedEvent& event : analytics.events) {
      if (event.event == QLatin1String("sign_up_completed") && event.properties.empty()) return true;
    }
    return false;
  }
};

// "Ab-C d" becomes "abcd" with the cursor after its fourth character. Once the field holds twenty
// characters, a further key is refused.
TEST(UsernameDisplayNameFields, TheUsernameFieldKeepsOnlyLowerCaseLettersDigitsAndUnderscoreUpToTwenty) {
  FormRig rig;
  rig.typeUsername(QStringLiteral("Ab-C d"));
  EXPECT_EQ(rig.form->usernameField()->text(), QStringLiteral("abcd"));
  EXPECT_EQ(rig.form->usernameField()->cursorPosition(), 4);
  rig.typeUsername(QStringLiteral("abcdefghijklmnopqrst"));
  QTest::keyClicks(rig.form->usernameField(), QStringLiteral("u"));
  EXPECT_EQ(rig.form->usernameField()->text(), QStringLiteral("abcdefghijklmnopqrst"));
}

// A paste is filtered first and only then limited: its other characters never
// take the room of its letters, and what the field held stays.
TEST(UsernameDisplayNameFields, APasteIsFilteredBeforeItIsLimitedToTwenty) {
  // Worked case: "Hello, World! This is 2 long_names" filters to "helloworldthisis2long_names",
  // which is then cut to the first twenty, "helloworldthisis2lon". With 18 characters held and
  // "X-Y-Z" pasted at position 2, only "xy" fits. After each paste, the test expects the cursor at
  // the end of the text.
  const struct {
    QString before;
    int selectFrom;
    int selectLength;
    QString pasted;
    QString after;
  } cases[] = {
      {QString(), 0, 0, QStringLiteral("A-b-c-d-e-f-g-h-i-j-k-l-m-n-o-p"), QStringLiteral("abcdefghijklmnop")},
      {QString(), 0, 0, QStringLiteral("Hello, World! This is 2 long_names"), QStringLiteral("helloworldthisis2lon")},
      {QStringLiteral("abc"), 3, 0, QStringLiteral("-D-E-F-"), QStringLiteral("abcdef")},
      {QStringLiteral("abcdefghijklmnopqr"), 2, 0, QStringLiteral("X-Y-Z"), QStringLiteral("abxycdefghijklmnopqr")},
      {QStringLiteral("abcdefghijklmnopqrst"), 0, 20, QStringLiteral("New-Name"), QStringLiteral("newname")},
      {QStringLiteral("abcdefghijklmnopqrst"), 4, 0, QStringLiteral("xyz"), QStringLiteral("abcdefghijklmnopqrst")},
  };
  for (const auto& c : cases) {
    FormRig rig;
    QLineEdit* field = rig.form->usernameField();
    field->setText(c.before);
    field->setSelection(c.selectFrom, c.selectLength);
    // setSelection with length 0 selects nothing, so the cursor is placed at selectFrom explicitly
    // for the paste to land there.
    if (c.selectLength == 0) field->setCursorPosition(c.selectFrom);
    QApplication::clipboard()->setText(c.pasted);
    // The paste below relies on the clipboard actually holding the text.
    ASSERT_EQ(QApplication::clipboard()->text(), c.pasted);
    QTest::keySequence(field, QKeySequence::Paste);
    EXPECT_EQ(field->text(), c.after) << c.pasted.toStdString();
    EXPECT_EQ(field->cursorPosition(), c.after.size()) << c.pasted.toStdString();
  }
}

// With one place left, "X" is lowercased into the twentieth place and "Y" is refused. The dotted
// capital I, the Kelvin sign and the long s each have a case mapping that reaches a plain ASCII
// letter, yet each is dropped rather than turned into one.
TEST(UsernameDisplayNameFields, AFullFieldRefusesAnInsertionAndACharacterItCannotHoldIsDropped) {
  // Each case: the field's content, where the cursor stands, what is typed, what the field then holds.
  const struct {
    const char* name;
    QString before;
    int cursor;
    QString typed;
    QString after;
  } cases[] = {
      {"a full field, typing in the middle", QStringLiteral("abcdefghijklmnopqrst"), 5, QStringLiteral("x"),
       QStringLiteral("abcdefghijklmnopqrst")},
      {"a full field, typing at the start", QStringLiteral("abcdefghijklmnopqrst"), 0, QStringLiteral("Z"),
       QStringLiteral("abcdefghijklmnopqrst")},
      {"one place left", QStringLiteral("abcdefghijklmnopqrs"), 3, QStringLiteral("XY"),
       QStringLiteral("abcxdefghijklmnopqrs")},
      {"dotted capital I", QStringLiteral("abc"), 3, QStringLiteral("\u0130"), QStringLiteral("abc")},
      {"Kelvin sign", QStringLiteral("abc"), 3, QStringLiteral("\u212A"), QStringLiteral("abc")},
      {"long s", QStringLiteral("abc"), 3, QStringLiteral("\u017F"), QStringLiteral("abc")},
      {"letters around them", QStringLiteral(""), 0, QStringLiteral("\u0130stanbul\u212Aa"),
       QStringLiteral("stanbula")},
  };
  for (const auto& c : cases) {
    FormRig rig;
    rig.form->usernameField()->setText(c.before);
    rig.form->usernameField()->setCursorPosition(c.cursor);
    // One key press per character, with its text (QTest's own clicks carry Latin-1 only).
    for (const QChar ch : c.typed) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(rig.form->usernameField(), &press);
      QApplication::sendEvent(rig.form->usernameField(), &release);
    }
    EXPECT_EQ(rig.form->usernameField()->text(), c.after) << c.name;
  }
  // normalizeUsername drops the same two characters: "İK_Ab9" becomes "_ab9".
  EXPECT_EQ(normalizeUsername(QStringLiteral("\u0130\u212A_Ab9")), QStringLiteral("_ab9"));
}

// "ab" is too short and "botman" fails the format, so both show the rule text. "a_b_c" is a new
// valid name: it goes to checking with the ring shown and the status hidden. "ada_1" is the
// current name, so it reads unchanged. A hidden status compares as empty.
TEST(UsernameDisplayNameFields, AvailabilityFollowsTheTypedText) {
  FormRig rig;
  const struct {
    const char* typed;
    Availability expected;
    const char* status;
  } cases[] = {
      {"ab", Availability::invalid, "3-20 lowercase letters, numbers, underscores"},
      {"botman", Availability::invalid, "3-20 lowercase letters, numbers, underscores"},
      {"a_b_c", Availability::checking, ""},
      {"ada_1", Availability::unchanged, ""},
  };
  for (const auto& c : cases) {
    rig.typeUsername(QString::fromLatin1(c.typed));
    EXPECT_EQ(rig.form->availability(), c.expected) << c.typed;
    EXPECT_EQ(rig.form->statusLabel()->isHidden() ? QString() : rig.form->statusLabel()->text(),
              QString::fromUtf8(c.status))
        << c.typed;
    EXPECT_EQ(rig.form->checkingRing()->isHidden(), c.expected != Availability::checking) << c.typed;
  }
  // Back at the current name: no lookup ever ran, and saving is allowed.
  rig.timers.advance(std::chrono::seconds(2));
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.lookups(), 0u);
  EXPECT_TRUE(rig.form->canSave());
}

// The lookup fires only after 400 quiet milliseconds: typing at 399 restarts the wait, another 399
// sends nothing, and 1 more sends it. The answer for "new_name" then arrives after "2" was typed,
// so it is ignored. "new_name2" gets its own lookup and is available.
TEST(UsernameDisplayNameFields, OneLookupAfterFourHundredQuietMillisecondsAndAStaleAnswerIsDropped) {
  FormRig rig;
  rig.typeUsername(QStringLiteral("new_na"));
  rig.timers.advance(std::chrono::milliseconds(399));
  QTest::keyClicks(rig.form->usernameField(), QStringLiteral("me"));
  EXPECT_EQ(rig.form->availability(), Availability::checking);
  EXPECT_FALSE(rig.form->canSave());
  rig.timers.advance(std::chrono::milliseconds(399));
  EXPECT_EQ(rig.lookups(), 0u);
  rig.timers.advance(std::chrono::milliseconds(1));
  ASSERT_TRUE(waitUntil([&] { return rig.lookups() == 1; }));
  // The text changes before the answer for "new_name" arrives.
  QTest::keyClicks(rig.form->usernameField(), QStringLiteral("2"));
  QTest::qWait(200);
  EXPECT_EQ(rig.form->availability(), Availability::checking);

  rig.timers.advance(std::chrono::milliseconds(400));
  ASSERT_TRUE(waitUntil([&] { return rig.form->availability() != Availability::checking; }));
  EXPECT_EQ(rig.lookups(), 2u);
  EXPECT_EQ(rig.form->availability(), Availability::available);
  EXPECT_EQ(rig.form->statusLabel()->text(), QStringLiteral("Available"));

  // "bob" is u2's name, so it reads as taken, and saving is blocked.
  rig.typeUsername(QStringLiteral("bob"));
  rig.timers.advance(std::chrono::milliseconds(400));
  ASSERT_TRUE(waitUntil([&] { return rig.form->availability() == Availability::taken; }));
  EXPECT_EQ(rig.form->statusLabel()->text(), QStringLiteral("That username is taken"));
  EXPECT_FALSE(rig.form->canSave());
}

// Stopping the backend makes the lookup fail. The failure is logged, and the form stays in
// checking with saving blocked rather than guessing an answer.
TEST(UsernameDisplayNameFields, AFailedLookupLeavesTheCheckPending) {
  FormRig rig;
  testing_support::LogCapture capture;
  rig.typeUsername(QStringLiteral("new_name"));
  rig.auth.backend.stop();
  rig.timers.advance(std::chrono::milliseconds(400));
  ASSERT_TRUE(waitUntil([&] { return !capture.startingWith("UsernameDisplayNameFields: username check failed").empty(); }));
  EXPECT_EQ(rig.form->availability(), Availability::checking);
  EXPECT_FALSE(rig.form->canSave());
}

// Saving an unchanged onboarding form disables the button while it runs. It patches only
// onboarded, writes no metadata, records sign-up once and calls done once.
TEST(OnboardingScreen, SavingUnchangedWritesOnlyOnboardedTracksSignUpAndCallsDone) {
  FormRig rig;
  rig.tapSave();
  EXPECT_TRUE(rig.form->saving());
  EXPECT_FALSE(rig.form->saveButton()->enabledAction());
  ASSERT_TRUE(rig.waitSaved());
  EXPECT_EQ(rig.saved, 1);
  EXPECT_EQ(rig.patches(), std::vector<std::string>{R"({"onboarded":true})"});
  EXPECT_EQ(rig.metadataUpdates(), 0u);
  EXPECT_TRUE(rig.signedUp());
  EXPECT_FALSE(rig.form->errorText().has_value());
}

// u3 takes the name after it read as available, so the save hits the duplicate error. The form
// shows the error, flips the status to taken and keeps the typed text. It does not call done or
// record sign-up.
TEST(OnboardingScreen, ANameTakenMeanwhileShowsJustTakenAndTaken) {
  FormRig rig;
  rig.typeUsername(QStringLiteral("new_name"));
  rig.timers.advance(std::chrono::milliseconds(400));
  ASSERT_TRUE(waitUntil([&] { return rig.form->availability() == Availability::available; }));
  // Another player saves the same name first.
  rig.auth.backend.putProfile(row("u3", "new_name", "Cy", true));
  rig.tapSave();
  ASSERT_TRUE(rig.waitSaved());
  EXPECT_EQ(rig.saved, 0);
  EXPECT_EQ(rig.form->errorText(), std::optional<QString>(QStringLiteral("That username was just taken — try another.")));
  EXPECT_EQ(rig.form->errorLabel()->text(), QStringLiteral("That username was just taken — try another."));
  EXPECT_EQ(rig.form->availability(), Availability::taken);
  EXPECT_EQ(rig.form->statusLabel()->text(), QStringLiteral("That username is taken"));
  EXPECT_FALSE(rig.signedUp());
  EXPECT_EQ(rig.form->usernameField()->text(), QStringLiteral("new_name"));
}

// The display name is trimmed but otherwise sent as typed. The one patch carries all three fields,
// and the new username also goes to the metadata.
TEST(OnboardingScreen, ANewNameAndDisplayNameAreSavedWithTheMetadata) {
  FormRig rig;
  rig.form->displayNameField()->setText(QStringLiteral("  <b>x</b>  "));
  rig.typeUsername(QStringLiteral("new_name"));
  rig.timers.advance(std::chrono::milliseconds(400));
  ASSERT_TRUE(waitUntil([&] { return rig.form->availability() == Availability::available; }));
  rig.tapSave();
  ASSERT_TRUE(rig.waitSaved());
  EXPECT_EQ(rig.saved, 1);
  ASSERT_EQ(rig.patches().size(), 1u);
  EXPECT_EQ(rig.patches()[0], R"({"username":"new_name","display_name":"<b>x</b>","onboarded":true})");
  EXPECT_EQ(rig.metadataUpdates(), 1u);
  EXPECT_EQ(rig.auth.backend.userMetadata(QStringLiteral("u1")).value("username", ""), "new_name");
}

// A display name of only spaces counts as blank and disables the save button until real text is
// entered.
TEST(UsernameDisplayNameFields, BlankDisplayNameDisablesSaving) {
  FormRig rig;
  rig.form->displayNameField()->setText(QStringLiteral("   "));
  EXPECT_FALSE(rig.form->canSave());
  EXPECT_FALSE(rig.form->saveButton()->enabledAction());
  rig.form->displayNameField()->setText(QStringLiteral("Ada L"));
  EXPECT_TRUE(rig.form->saveButton()->enabledAction());
}

// The account view's save sends only the display name: no onboarded key, no metadata write and no
// sign-up event.
TEST(UsernameDisplayNameFields, TheAccountViewSavesOnlyTheDisplayName) {
  FormRig rig(false);
  EXPECT_FALSE(rig.form->usernameField()->isEnabled());
  EXPECT_EQ(rig.form->statusLabel()->text(), QStringLiteral("Can't be changed after setup"));
  rig.form->displayNameField()->setText(QStringLiteral("Ada Lovelace"));
  rig.tapSave();
  ASSERT_TRUE(rig.waitSaved());
  EXPECT_EQ(rig.saved, 1);
  EXPECT_EQ(rig.patches(), std::vector<std::string>{R"({"display_name":"Ada Lovelace"})"});
  EXPECT_EQ(rig.metadataUpdates(), 0u);
  EXPECT_FALSE(rig.signedUp());
}

// A duplicate is recognised by the code or by the words "unique" or "duplicate" in any case.
// Unrelated errors are not.
TEST(UsernameDisplayNameFields, DuplicateErrorsAreRecognisedByCodeOrWords) {
  EXPECT_TRUE(UsernameDisplayNameFields::isDuplicateUsernameError(QStringLiteral("23505: dup")));
  EXPECT_TRUE(UsernameDisplayNameFields::isDuplicateUsernameError(QStringLiteral("violates UNIQUE constraint")));
  EXPECT_TRUE(UsernameDisplayNameFields::isDuplicateUsernameError(QStringLiteral("Duplicate key")));
  EXPECT_FALSE(UsernameDisplayNameFields::isDuplicateUsernameError(QStringLiteral("network down")));
}

}  // namespace
}  // namespace zolv::profile_fields_test
