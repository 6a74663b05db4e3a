#pragma once

// The app's pages, one above the other: home at the bottom, then the online
// entry, the lobby, a game, the tutorial. Only the top page shows; the pages
// below keep their state until they come back on top or are removed.
//
// A page is any widget. The stack owns it from `push` on and deletes it
// later (through the event loop) when it leaves, so a page may leave from
// inside one of its own callbacks.
//
// The desktop back action (Esc or the back key that no page took, the
// mouse's back button) asks the top page first: a page that refuses handles
// the attempt itself (a game asks to quit), one that agrees is popped. In a
// full-screen window Esc first leaves full screen.
//
// `RouteObserver` tells a subscribed page when another page covers it, when
// it is uncovered and when it leaves the stack; `matchRouteObserver()` is the
// app's one such observer, installed on the root stack, through which the
// lobby and the player hosts learn that another full page went over them.
// `sentryNavigatorKey()` is the one key of the root stack, through which the
// crash reporter, the join-link handler and the hosts reach it.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

namespace zolv {

// Esc in a full-screen window first gives the window back (as desktop
// programs do) and only the next Esc leaves the page. True when the window of
// `anywhere` was in full screen and now is not.
bool leaveFullScreen(QWidget* anywhere);

class PageStack : public QWidget {
  Q_OBJECT

 public:
  // Whether the top page lets the back action pop it; a page that answers
  // false handles the attempt itself.
  using BackHandler = std::function<bool()>;

  explicit PageStack(QWidget* parent = nullptr);
  ~PageStack() override;

  // The nearest stack holding `widget` (the widget inside one of its pages,
  // or a page itself), else nullptr.
  static PageStack* of(const QWidget* widget);

  int count() const { return static_cast<int>(pages_.size()); }
  QWidget* top() const;
  QWidget* pageAt(int index) const;
  bool contains(const QWidget* page) const;
  bool isTop(const QWidget* page) const { return page != nullptr && page == top(); }

  // Puts `page` on top (the stack takes it over).
  void push(QWidget* page, BackHandler onBack = {});
  // Puts `page` in the place of `old` (the top when none); `old` leaves.
  // Without `old` in the stack this is a push.
  void replace(QWidget* page, QWidget* old = nullptr, BackHandler onBack = {});
  // Removes the top page; never the first one. False when nothing popped.
  bool pop();
  // Removes `page` wherever it is (never the first page); false when it is
  // not in the stack.
  bool remove(QWidget* page);
  // Pops until the first page is on top.
  void popToFirst();
  // The back action: the top page's handler decides, then `pop`. False when
  // nothing popped.
  bool maybePop();

  // Installs (or replaces, or clears with an empty one) the back handler of
  // a page in the stack.
  void setBackHandler(QWidget* page, BackHandler onBack);

 Q_SIGNALS:
  // `below` is the page that was on top before (none for the first page).
  void pushed(QWidget* page, QWidget* below);
  // A page left the stack (popped, removed or replaced). It is still alive
  // during the signal and deleted later.
  void removed(QWidget* page);
  // `page` took `old`'s place (then `removed(old)` follows).
  void replaced(QWidget* page, QWidget* old);
  // A page that was covered is on top again (once per pop or pop-to-first).
  void uncovered(QWidget* page);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Entry {
    QPointer<QWidget> page;
    BackHandler onBack;
  };
  int indexOf(const QWidget* page) const;
  void adopt(QWidget* page);
  void showTop();
  void discard(QWidget* page);

  std::vector<Entry> pages_;
};

// Tells subscribed pages what happens around them in the stacks it watches.
class RouteObserver : public QObject {
  Q_OBJECT

 public:
  struct Callbacks {
    std::function<void()> covered;    // another page was pushed over the page
    std::function<void()> uncovered;  // the page is on top again
    std::function<void()> removed;    // the page left its stack
  };

  explicit RouteObserver(QObject* parent = nullptr) : QObject(parent) {}

  // Watches a stack (the root installs the global observer on its stack).
  void observe(PageStack* stack);

  // Subscribes for `page`; the callbacks run until `unsubscribe` or until
  // the page leaves its stack or is destroyed. Returns the token.
  int subscribe(QWidget* page, Callbacks callbacks);
  // Only the subscription of this token; unknown tokens are ignored.
  void unsubscribe(int token);
  int subscriptionCount() const { return static_cast<int>(subscriptions_.size()); }

 private:
  struct Subscription {
    QPointer<QWidget> page;
    Callbacks callbacks;
  };
  // Each callback runs from a copy: a callback may unsubscribe or delete.
  void notify(QWidget* page, std::function<void()> Callbacks::* which, bool dropAfter);

  int nextToken_ = 1;
  std::map<int, Subscription> subscriptions_;
};

// The app's route observer: made on first use, kept for the run.
RouteObserver& matchRouteObserver();

// The key of the root page stack: empty until the root attaches its stack,
// and again once that stack is gone.
class NavigatorKey {
 public:
  PageStack* currentState() const { return stack_.data(); }
  void attach(PageStack* stack) { stack_ = stack; }

 private:
  QPointer<PageStack> stack_;
};

// The one key of the root stack, made on first use.
NavigatorKey& sentryNavigatorKey();

}  // namespace zolv
