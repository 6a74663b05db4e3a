/*
 * Holds the one page list and the shared context the tool works through. pageShotEntries builds
 * the list once, findPageShotEntry picks an entry by name, and showPageShotPage builds that
 * entry's page into the context's window, shows it and runs its settle step. PageShotContext makes
 * its account services and fake backend only when first asked for them. Its helpers drive the
 * event loop, the frame clock and synthetic input, so a settle step can bring a page to the asked
 * state before the window is grabbed.
 */
#include "page_shot_pages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QUrl>
#include <QVBoxLayout>

#include "auth/account_services.h"
#include "auth/auth_controller.h"
#include "auth/auth_scope.h"
#include "fake_backend/fake_backend.h"
#include "auth/session_store.h"
#include "auth/supabase_bootstrap.h"
#include "profile/profile_controller.h"
#include "widgets/chrome/chrome_scaffold.h"
#include "widgets/paint/frame_clock.h"

namespace zolv {

// Returns the text after "key=" in the first matching token; "key=" alone gives an empty string.
// Because the prefix includes the "=", "error" never matches a token such as "errorx=…".
std::optional<QString> PageShotRequest::value(const QString& key) const {
  const QString prefix = key + QLatin1Char('=');
  for (const QString& token : state) {
    if (token.startsWith(prefix)) return token.mid(prefix.size());
  }
  return std::nullopt;
}

const std::vector<PageShotEntry>& pageShotEntries() {
  // Built once on the first call and never changed afterwards, so pointers from findPageShotEntry
  // stay valid. Entries keep this order, and a name search finds the first match.
  static const std::vector<PageShotEntry> entries = [] {
    std::vector<PageShotEntry> list;
    list.push_back({QStringLiteral("scaffold"), QStringLiteral("an empty page on the menu scaffold"), {},
                    [](PageShotContext& context, const PageShotRequest&) -> QWidget* {
                      return new ChromeScaffold(new QWidget, nullptr, false, nullptr, context.clock());
                    },
                    {}});
    addAuthPages(list);
    addSettingsPages(list);
    addOnlinePages(list);
    return list;
  }();
  return entries;
}

const PageShotEntry* findPageShotEntry(const QString& name) {
  // A linear search that returns nullptr when no entry has the name.
  for (const PageShotEntry& entry : pageShotEntries()) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

QWidget* showPageShotPage(PageShotContext& context, const PageShotEntry& entry, const PageShotRequest& request) {
  QWidget* page = entry.build(context, request);
  if (page == nullptr) throw PageShotError("the page was not built");
  // Adding the page to the window's layout reparents it to the window, so it fills the window.
  context.window()->layout()->addWidget(page);
  context.window()->show();
  // Lets events queued by showing the window run before the settle step acts on the page.
  context.advance(0);
  if (entry.settle) entry.settle(context, page, request);
  return page;
}

// --- the context --------------------------------------------------------------

struct PageShotContext::Services {
  // Made only on the first backend() call, so a run that never signs in makes no fake.
  std::unique_ptr<FakeBackend> backend;
  LinkSource links;
  // URLs the app asked to open, recorded instead of opening a browser; signIn follows the last
  // one.
  std::vector<QUrl> opened;
  std::unique_ptr<AccountServices> accounts;
};

PageShotContext::PageShotContext(QSize size, FrameClock* clock)
    : services_(std::make_unique<Services>()), window_(std::make_unique<QWidget>()), clock_(clock) {
  window_->setFixedSize(size);
  // Zero margins so the page fills the window edge to edge.
  auto* layout = new QVBoxLayout(window_.get());
  layout->setContentsMargins(0, 0, 0, 0);
}

PageShotContext::~PageShotContext() {
  // The window goes first, so the page is gone before the services it may still use.
  window_.reset();
  // The controllers hold the client; both go before the fake they talk to.
  services_->accounts.reset();
  resetSupabaseForTests();
}

void PageShotContext::withoutBackend() {
  // The choice only counts while the services are unmade, because accounts() decides on the
  // bootstrap when it makes them.
  if (services_->accounts) throw PageShotError("withoutBackend() after the account services were made");
  withoutBackend_ = true;
}

FakeBackend& PageShotContext::backend() {
  if (!services_->backend) services_->backend = std::make_unique<FakeBackend>();
  return *services_->backend;
}

AccountServices& PageShotContext::accounts() {
  // Made once. Without a backend the bootstrap is skipped, so the services start with no backend
  // keys.
  if (!services_->accounts) {
    // The run's account objects, as the app makes them, with the session in
    // memory and the fake as the backend.
    services_->accounts = std::make_unique<AccountServices>(services_->links, QString());
    if (!withoutBackend_) {
      BackendSetup setup;
      setup.url = backend().url().toString();
      setup.anonKey = backend().anonKey();
      // Only requests to the loopback host may carry the session token.
      setup.mayCarryToken = [](const QString& url) { return QUrl(url).host() == QLatin1String("127.0.0.1"); };
      setup.openUrl = [this](const QUrl& url) { services_->opened.push_back(url); };
      services_->accounts->bootstrap(setup);
    }
    services_->accounts->auth().start();
    services_->accounts->profiles().start();
    // Auth and profiles are started before the window receives the services.
    services_->accounts->provideTo(window_.get());
  }
  return *services_->accounts;
}

AuthController& PageShotContext::auth() { return accounts().auth(); }

ProfileController& PageShotContext::profiles() { return accounts().profiles(); }

void PageShotContext::signIn(const QString& userId, const nlohmann::json& profileRow) {
  // auth() runs first so the services exist before the readiness check, which throws after
  // withoutBackend().
  AuthController& controller = auth();
  if (!isSupabaseReady()) throw PageShotError("signIn() without a backend");
  // The row goes in before sign-in, so the profile load finds it.
  if (!profileRow.is_null()) backend().putProfile(profileRow);
  backend().setNextUser(userId, userId + QStringLiteral("@example.test"));
  ProfileController& profile = profiles();
  bool started = false;
  // `started` is set when the sign-in call resolves; the wait also needs the browser URL recorded
  // by openUrl.
  controller.signInWithGoogle().then([&started] { started = true; });
  waitUntil([&] { return started && !services_->opened.empty(); }, QStringLiteral("the browser sign-in"));
  // The fake's browser step turns the opened URL into the redirect link, which is delivered as the
  // app's incoming link.
  services_->links.deliver(followInFakeBrowser(services_->opened.back()).toString(QUrl::FullyEncoded));
  waitUntil([&] { return controller.userId() == userId; }, QStringLiteral("the signed-in session"));
  // Without a row only the end of loading is awaited, since no profile will arrive.
  waitUntil([&] { return !profile.loading() && (profileRow.is_null() || profile.profile().has_value()); },
            QStringLiteral("the profile"));
}

void PageShotContext::waitUntil(const std::function<bool()>& done, const QString& what, int limitMs) {
  QElapsedTimer waited;
  waited.start();
  // The condition is checked first, so one that already holds returns without running the loop.
  // Each turn processes events for at most 20 ms, and the limit is tested only between turns.
  while (!done()) {
    if (waited.elapsed() > limitMs) throw PageShotError("timed out waiting for " + what.toStdString());
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

void PageShotContext::tap(QWidget* widget) {
  if (widget == nullptr) throw PageShotError("tap() on no widget");
  const QPointF local(widget->width() / 2.0, widget->height() / 2.0);
  const QPointF global = widget->mapToGlobal(local);
  // Sent with sendEvent, so the widget handles both at once without going through the event queue;
  // the release carries no held buttons.
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

void PageShotContext::type(QWidget* widget, const QString& text) {
  if (widget == nullptr) throw PageShotError("type() into no widget");
  widget->setFocus(Qt::OtherFocusReason);
  for (const QChar c : text) {
    // Key code 0 with the character as text, so the widget receives text input rather than a named
    // key.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(widget, &release);
  }
}

void PageShotContext::grabNow() { grabbed_ = window_->grab().toImage(); }

void PageShotContext::advance(int ms) {
  // Processing events before the clock moves lets pending work settle; processing them after lets
  // frame-driven painting catch up. With no clock, only the events run.
  QCoreApplication::processEvents();
  if (clock_ != nullptr) clock_->advance(ms);
  QCoreApplication::processEvents();
}

}  // namespace zolv
