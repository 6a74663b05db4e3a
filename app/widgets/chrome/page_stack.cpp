/*
 * Holds a stack of page widgets that fill it, with only the top one shown. Each page carries an
 * optional back handler, consulted by Escape, the Back key and the mouse back button. push,
 * replace, pop, remove and popToFirst keep the list in order, call showTop, and then emit pushed,
 * replaced, removed or uncovered. Removed pages are deleted later through discard. A page deleted
 * from outside leaves the list through its destroyed connection. RouteObserver turns those signals
 * into per-page callbacks registered with subscribe.
 */
#include "widgets/chrome/page_stack.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <utility>

namespace zolv {

// Returns true only when the window was full screen and has been asked to leave it.
bool leaveFullScreen(QWidget* anywhere) {
  if (anywhere == nullptr) return false;
  QWidget* window = anywhere->window();
  if (!window->isFullScreen()) return false;
  // Back to the window as it was before (maximised or not).
  window->setWindowState(window->windowState() & ~Qt::WindowFullScreen);
  return true;
}

PageStack::PageStack(QWidget* parent) : QWidget(parent) {}

PageStack::~PageStack() {
  // The pages go with the widget after this body: their end must not reach
  // the list any more.
  for (const Entry& entry : pages_) {
    if (entry.page) disconnect(entry.page, &QObject::destroyed, this, nullptr);
  }
}

// Climbs the ancestors until one is a listed page of its parent stack. A plain child of a stack
// that is not a page is passed over, and the nearest stack that lists an ancestor wins.
PageStack* PageStack::of(const QWidget* widget) {
  for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
    if (auto* stack = qobject_cast<PageStack*>(at->parentWidget())) {
      if (stack->contains(at)) return stack;
    }
  }
  return nullptr;
}

QWidget* PageStack::top() const { return pages_.empty() ? nullptr : pages_.back().page.data(); }

QWidget* PageStack::pageAt(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  return pages_[static_cast<std::size_t>(index)].page.data();
}

bool PageStack::contains(const QWidget* page) const { return indexOf(page) >= 0; }

int PageStack::indexOf(const QWidget* page) const {
  if (page == nullptr) return -1;
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    if (pages_[i].page == page) return static_cast<int>(i);
  }
  return -1;
}

void PageStack::adopt(QWidget* page) {
  if (page->parentWidget() != this) page->setParent(this);
  page->setGeometry(rect());
  // A page deleted from outside simply leaves the stack.
  connect(page, &QObject::destroyed, this, [this](QObject* gone) {
    // Drops both the destroyed page and any entries whose pointer is already null, then shows
    // whatever is now on top.
    std::erase_if(pages_, [gone](const Entry& entry) { return entry.page.isNull() || entry.page == gone; });
    showTop();
  });
}

void PageStack::showTop() {
  QWidget* shown = top();
  for (const Entry& entry : pages_) {
    if (entry.page && entry.page != shown) entry.page->hide();
  }
  if (shown == nullptr) return;
  shown->setGeometry(rect());
  shown->show();
  shown->raise();
  // Focus moves to the shown page only when it is not already inside it, so a focused control on
  // that page keeps its focus.
  QWidget* focused = QApplication::focusWidget();
  if (focused == nullptr || !shown->isAncestorOf(focused)) shown->setFocus(Qt::OtherFocusReason);
}

void PageStack::discard(QWidget* page) {
  if (page == nullptr) return;
  // Disconnecting first stops the deferred deletion from running the destroyed handler's erase and
  // showTop again.
  disconnect(page, &QObject::destroyed, this, nullptr);
  page->hide();
  page->deleteLater();
}

void PageStack::push(QWidget* page, BackHandler onBack) {
  if (page == nullptr || contains(page)) return;
  // Taken before the push, because the pushed signal reports the page that is now covered.
  QWidget* below = top();
  adopt(page);
  pages_.push_back({page, std::move(onBack)});
  showTop();
  Q_EMIT pushed(page, below);
}

void PageStack::replace(QWidget* page, QWidget* old, BackHandler onBack) {
  if (page == nullptr || contains(page)) return;
  // A null old means the top entry, and an old not in the stack turns the call into a push. The
  // new page takes the same index, so the order of the pages below is unchanged.
  const int at = old == nullptr ? count() - 1 : indexOf(old);
  if (at < 0) {
    push(page, std::move(onBack));
    return;
  }
  QPointer<QWidget> leaving = pages_[static_cast<std::size_t>(at)].page;
  adopt(page);
  pages_[static_cast<std::size_t>(at)] = {page, std::move(onBack)};
  showTop();
  Q_EMIT replaced(page, leaving);
  if (leaving) Q_EMIT removed(leaving);
  discard(leaving);
}

bool PageStack::pop() {
  // The first page is never popped, so the stack never empties through pop.
  if (count() <= 1) return false;
  QPointer<QWidget> leaving = pages_.back().page;
  pages_.pop_back();
  // showTop runs before removed and uncovered, so listeners already see the new top.
  showTop();
  if (leaving) Q_EMIT removed(leaving);
  discard(leaving);
  if (QWidget* nowTop = top()) Q_EMIT uncovered(nowTop);
  return true;
}

bool PageStack::remove(QWidget* page) {
  const int at = indexOf(page);
  // An index of at most 0 rejects both a page not in the stack (−1) and the first page (0). The
  // top page goes through pop so that uncovered fires; a middle page leaves without changing what
  // is shown.
  if (at <= 0) return false;
  if (at == count() - 1) return pop();
  pages_.erase(pages_.begin() + at);
  Q_EMIT removed(page);
  discard(page);
  return true;
}

void PageStack::popToFirst() {
  if (count() <= 1) return;
  std::vector<QPointer<QWidget>> leaving;
  while (count() > 1) {
    // Collected from the top down, so removed fires for the topmost page first, and uncovered
    // fires once at the end.
    leaving.push_back(pages_.back().page);
    pages_.pop_back();
  }
  showTop();
  for (const QPointer<QWidget>& page : leaving) {
    if (page) Q_EMIT removed(page);
    discard(page);
  }
  if (QWidget* nowTop = top()) Q_EMIT uncovered(nowTop);
}

bool PageStack::maybePop() {
  if (count() <= 1) return false;
  // The handler may change the stack (a page that quits pops itself later).
  BackHandler onBack = pages_.back().onBack;
  QPointer<QWidget> asked = pages_.back().page;
  if (onBack && !onBack()) return false;
  // If the handler changed the top itself, the stack is not popped a second time.
  if (top() != asked) return false;
  return pop();
}

void PageStack::setBackHandler(QWidget* page, BackHandler onBack) {
  const int at = indexOf(page);
  if (at >= 0) pages_[static_cast<std::size_t>(at)].onBack = std::move(onBack);
}

void PageStack::resizeEvent(QResizeEvent*) {
  // Only the top page is resized here; a hidden page gets the current size from showTop when it
  // comes back.
  if (QWidget* shown = top()) shown->setGeometry(rect());
}

void PageStack::keyPressEvent(QKeyEvent* event) {
  // Escape in full screen only leaves full screen, and the stack is popped on a later press.
  if (event->key() == Qt::Key_Escape && leaveFullScreen(this)) return;
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
    maybePop();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PageStack::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::BackButton) {
    maybePop();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void RouteObserver::observe(PageStack* stack) {
  if (stack == nullptr) return;
  connect(stack, &PageStack::pushed, this, [this](QWidget*, QWidget* below) {
    if (below != nullptr) notify(below, &Callbacks::covered, false);
  });
  connect(stack, &PageStack::uncovered, this,
          [this](QWidget* page) { notify(page, &Callbacks::uncovered, false); });
  // removed passes true, so each subscription for the page is dropped after its callback.
  connect(stack, &PageStack::removed, this, [this](QWidget* page) { notify(page, &Callbacks::removed, true); });
}

int RouteObserver::subscribe(QWidget* page, Callbacks callbacks) {
  if (page == nullptr) return 0;
  const int token = nextToken_++;
  subscriptions_[token] = {page, std::move(callbacks)};
  return token;
}

void RouteObserver::unsubscribe(int token) { subscriptions_.erase(token); }

// Copies the matching callbacks first and calls them after the loop, so a callback can subscribe
// or unsubscribe without breaking the iteration. Entries whose page is gone are pruned on the way.
void RouteObserver::notify(QWidget* page, std::function<void()> Callbacks::* which, bool dropAfter) {
  std::vector<std::function<void()>> calls;
  for (auto it = subscriptions_.begin(); it != subscriptions_.end();) {
    if (it->second.page.isNull()) {
      it = subscriptions_.erase(it);
      continue;
    }
    if (it->second.page == page) {
      if (it->second.callbacks.*which) calls.push_back(it->second.callbacks.*which);
      if (dropAfter) {
        it = subscriptions_.erase(it);
        continue;
      }
    }
    ++it;
  }
  for (const auto& call : calls) call();
}

RouteObserver& matchRouteObserver() {
  // Created on first call and never deleted; every caller shares this one instance.
  static RouteObserver* observer = new RouteObserver;
  return *observer;
}

NavigatorKey& sentryNavigatorKey() {
  static NavigatorKey key;
  return key;
}

}  // namespace zolv
