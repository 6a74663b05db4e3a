// The account pages: sign-in and onboarding.

#include <QLabel>

#include <QLineEdit>
#include <QVBoxLayout>

#include "fake_backend/fake_backend.h"
#include "auth/sign_in_screen.h"
#include "page_shot_pages.h"
#include "profile/onboarding_screen.h"
#include "profile/profile_controller.h"
#include "profile/username_display_name_fields.h"
#include "widgets/chrome/centered_column.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/chrome_scaffold.h"
#include "widgets/paint/frame_clock.h"

namespace zolv {

namespace {

// With "not-configured", withoutBackend runs before auth(), so the auth layer is set up without
// the fake backend. The two empty callbacks are never needed because the picture never leaves the
// page.
QWidget* buildSignIn(PageShotContext& context, const PageShotRequest& request) {
  if (request.has(QStringLiteral("not-configured"))) context.withoutBackend();
  context.auth();
  return new SignInScreen([] {}, [] {}, nullptr, context.clock());
}

// The idle default does nothing here; main then advances the clock 1000 ms and grabs the window as
// built.
void settleSignIn(PageShotContext& context, QWidget* page, const PageShotRequest& request) {
  auto* screen = static_cast<SignInScreen*>(page);
  if (request.has(QStringLiteral("not-configured"))) {
    context.tap(screen->googleButton());
    // The tap with no backend should end in an error message, and the wait holds the grab until
    // the screen has its error text.
    context.waitUntil([&] { return screen->errorText().has_value(); }, QStringLiteral("the not-configured message"));
  } else if (request.has(QStringLiteral("running"))) {
    // A sign-in runs only until the browser was asked to open: grabbed
    // before the event loop hears that it did.
    context.tap(screen->googleButton());
    // An empty runningProvider right after the tap means the sign-in already ended, so the running
    // state cannot be shown; the throw makes page_shot exit with 2.
    if (!screen->runningProvider()) throw PageShotError("the sign-in was over before the grab");
    // The clock is manual, so advancing a fixed 700 ms gives the same animation frame on every run
    // before grabNow.
    context.clock()->advance(700);
    context.grabNow();
  }
}

// The signed-in player of the onboarding pages, and a second player whose
// username is taken.
nlohmann::json ownRow(const PageShotRequest& request, bool onboarded) {
  // The id matches the "user-1" that buildProfileForm signs in. The username and display name come
  // from the "username=" and "display=" states, with fixed defaults.
  return {{"id", "user-1"},
          {"username", request.value(QStringLiteral("username")).value_or(QStringLiteral("player_7f3a")).toStdString()},
          {"display_name", request.value(QStringLiteral("display")).value_or(QStringLiteral("Player")).toStdString()},
          {"avatar_url", nullptr},
          {"onboarded", onboarded}};
}

QWidget* buildProfileForm(PageShotContext& context, const PageShotRequest& request, bool onboarding) {
  // "taken_name" is stored under another id before sign-in, so typing that name shows the taken
  // result.
  context.backend().putProfile(
      {{"id", "user-2"}, {"username", "taken_name"}, {"display_name", "Someone"}, {"onboarded", true}});
  // The account form's player is already onboarded; only the onboarding page gets a row with
  // onboarded false.
  context.signIn(QStringLiteral("user-1"), ownRow(request, !onboarding));
  const std::optional<Profile>& profile = context.profiles().profile();
  // The profile row must have loaded during signIn, since both screens are built from it.
  if (!profile) throw PageShotError("the profile did not load");
  if (onboarding) return new OnboardingScreen(*profile, [] {}, nullptr, context.clock());
  UsernameDisplayNameFields::Options options;
  options.userId = profile->id;
  options.currentUsername = profile->username;
  options.currentDisplayName = profile->displayName;
  options.saveLabel = QStringLiteral("Save");
  options.usernameEditable = false;
  auto* column = new CenteredColumn(320, 24);
  column->column()->addWidget(new UsernameDisplayNameFields(options, nullptr, context.clock()));
  return new ChromeScaffold(column, nullptr, false, nullptr, context.clock());
}

void settleProfileForm(PageShotContext& context, QWidget* page, const PageShotRequest& request) {
  // findChild searches the whole page, so this finds the fields inside the onboarding screen and
  // inside the scaffold alike.
  auto* fields = page->findChild<UsernameDisplayNameFields*>();
  if (fields == nullptr) throw PageShotError("no form on the page");
  using Availability = UsernameDisplayNameFields::Availability;
  if (const std::optional<QString> typed = request.value(QStringLiteral("type"))) {
    // Selecting all first makes the typed name replace the current username instead of adding to
    // it.
    fields->usernameField()->selectAll();
    context.type(fields->usernameField(), *typed);
  }
  if (request.has(QStringLiteral("checking"))) {
    // "checking" grabs 300 ms after typing and returns before the wait below, so the answer and
    // any save never come.
    context.clock()->advance(300);
    context.grabNow();
    return;
  }
  // A check runs only when something started one; without one there is nothing to wait for.
  if (fields->availability() == Availability::checking) {
    context.waitUntil([&] { return fields->availability() != Availability::checking; },
                      QStringLiteral("the username check"));
  }
  // This row is added after the check has answered for the typed name, so the check saw the name
  // as free but the save finds it taken.
  if (request.has(QStringLiteral("taken-meanwhile"))) {
    // Another player saves the same name before this one does.
    context.backend().putProfile({{"id", "user-3"},
                                  {"username", fields->usernameField()->text().toStdString()},
                                  {"display_name", "Quick"},
                                  {"onboarded", true}});
  }
  // "taken-meanwhile" only shows something once the save runs, so it taps save too.
  if (request.has(QStringLiteral("save")) || request.has(QStringLiteral("taken-meanwhile"))) {
    context.tap(fields->saveButton());
    context.waitUntil([&] { return !fields->saving(); }, QStringLiteral("the save"));
  }
}

}  // namespace

void addAuthPages(std::vector<PageShotEntry>& entries) {
  entries.push_back({QStringLiteral("sign-in"), QStringLiteral("the sign-in page (idle by default)"),
                     {QStringLiteral("running"), QStringLiteral("not-configured")}, buildSignIn, settleSignIn});
  // These strings are help text that --list prints, not only state names; the last one is a note
  // about the stored profile.
  const QStringList formStates = {QStringLiteral("type=NAME (typed into the username)"),
                                  QStringLiteral("checking (grabbed before the check answers)"),
                                  QStringLiteral("save (taps the button)"),
                                  QStringLiteral("taken-meanwhile (another player saves the typed name first)"), QStringLiteral("username=U"),
                                  QStringLiteral("display=D (the row's values)"),
                                  QStringLiteral("\"taken_name\" is another player's")};
  entries.push_back({QStringLiteral("onboarding"), QStringLiteral("the first-time profile page of a signed-in player"),
                     formStates,
                     [](PageShotContext& context, const PageShotRequest& request) {
                       // true builds the onboarding screen; the account entry below passes false
                       // for the form with a fixed username.
                       return buildProfileForm(context, request, true);
                     },
                     settleProfileForm});
  entries.push_back({QStringLiteral("profile-form-account"),
                     QStringLiteral("the profile form as the account view has it (username fixed)"), formStates,
                     [](PageShotContext& context, const PageShotRequest& request) {
                       return buildProfileForm(context, request, false);
                     },
                     settleProfileForm});
}

}  // namespace zolv
