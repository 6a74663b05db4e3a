#pragma once

// The pages that the `page_shot` tool can show in a real window and grab.
//
// Each topic keeps its pages in its own file, page_shot_<topic>.cpp, with one
// function `add<Topic>Pages(std::vector<PageShotEntry>&)` declared below and
// called from the one list in page_shot_pages.cpp. An entry builds its page
// as a child of the shot's window (which fills the window), may act on it
// once it is shown (type, press, wait for the fake backend), and the tool
// then grabs the window.

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

namespace zolv {

class AccountServices;
class AuthController;
class BackendClient;
class FakeBackend;
class FrameClock;
class ProfileController;

// A request the tool cannot serve (unknown page or state, a page that did
// not come to the asked state); the tool prints it and exits 2.
class PageShotError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PageShotRequest {
  QStringList state;  // --state tokens (split on commas)
  QSize size;         // the window's size

  bool has(const QString& token) const { return state.contains(token); }
  // The value of a "key=value" token, if present.
  std::optional<QString> value(const QString& key) const;
};

// What a page may need around it, made on first use and kept for the shot.
// The account services run over a loopback fake backend; the AuthController
// is provided to the window as its AuthScope.
class PageShotContext {
 public:
  // Makes the shot's window (owned; it goes before the services its page
  // may still hold).
  PageShotContext(QSize size, FrameClock* clock);
  ~PageShotContext();
  PageShotContext(const PageShotContext&) = delete;
  PageShotContext& operator=(const PageShotContext&) = delete;

  QWidget* window() const { return window_.get(); }
  FrameClock* clock() const { return clock_; }

  // Call before anything else asks for `auth()`: the backend keys are then
  // missing, as in a run without them.
  void withoutBackend();
  FakeBackend& backend();
  // The run's account objects (AuthController, ProfileController) over the
  // fake, the AuthController provided as the window's AuthScope.
  AccountServices& accounts();
  AuthController& auth();
  ProfileController& profiles();
  // Signs in through the fake's browser road as `userId`; with a row, that
  // row is put into `profiles` first. Waits for the profile to load.
  void signIn(const QString& userId = QStringLiteral("user-1"), const nlohmann::json& profileRow = nullptr);

  // Runs the event loop until `done()` holds; throws PageShotError naming
  // `what` after `limitMs`.
  void waitUntil(const std::function<bool()>& done, const QString& what, int limitMs = 5000);
  // Moves the manual frame clock on and lets the page catch up.
  void advance(int ms);
  // A left click in the middle of `widget`, delivered at once.
  void tap(QWidget* widget);
  // Types `text` into `widget` key by key (it takes the focus first).
  void type(QWidget* widget, const QString& text);
  // Grabs the window now, before any queued work runs (for a state that
  // lasts only until the event loop turns); the tool then saves this image.
  void grabNow();
  const std::optional<QImage>& grabbed() const { return grabbed_; }

 private:
  struct Services;
  std::unique_ptr<Services> services_;
  std::unique_ptr<QWidget> window_;
  FrameClock* clock_;
  bool withoutBackend_ = false;
  std::optional<QImage> grabbed_;
};

struct PageShotEntry {
  QString name;
  QString about;
  QStringList states;  // help: the state tokens the page understands
  // Builds the page as a child of `context.window()`.
  std::function<QWidget*(PageShotContext& context, const PageShotRequest& request)> build;
  // Optional: acts on the shown page before the grab.
  std::function<void(PageShotContext& context, QWidget* page, const PageShotRequest& request)> settle;
};

const std::vector<PageShotEntry>& pageShotEntries();
const PageShotEntry* findPageShotEntry(const QString& name);

// Builds `entry`'s page in the context's window, shows it and lets the entry
// settle it: what comes before a picture or a check of the page. Throws
// PageShotError when the page is not built.
QWidget* showPageShotPage(PageShotContext& context, const PageShotEntry& entry, const PageShotRequest& request);

// Pages kept beside their topic, one function per topic.
void addAuthPages(std::vector<PageShotEntry>& entries);
void addSettingsPages(std::vector<PageShotEntry>& entries);
void addOnlinePages(std::vector<PageShotEntry>& entries);

}  // namespace zolv
