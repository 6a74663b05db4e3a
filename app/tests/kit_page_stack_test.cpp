// The root page stack: push, replace, pop, pop to the first page, the back
// action asking the top page, the route observer's notices and the root key.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <string>
#include <vector>

#include "widgets/chrome/modal_overlay.h"
#include "widgets/chrome/page_stack.h"

namespace zolv::kit_page_stack_test {
namespace {

// Delivers only posted DeferredDelete events, carrying out pending deleteLater deletions without
// running the rest of the event loop. Pages leaving the stack are deleted this way, so a test can
// see them alive before this call and gone after it.
void drainDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// A 400×300 stack with an observer attached. log gathers notices as "<name>
// covered/uncovered/removed".
struct StackFixture {
  PageStack stack;
  RouteObserver observer;
  std::vector<std::string> log;

  StackFixture() {
    stack.resize(400, 300);
    observer.observe(&stack);
  }
  // The page is parentless. The stack takes it on push and later deletes it once it leaves.
  QWidget* page(const char* name) {
    auto* widget = new QWidget;
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
  }
  // The lambdas capture the name by value and never touch the page, so notices can still be logged
  // while a page is going away. Callback order is covered, uncovered, removed.
  void watch(QWidget* page) {
    const std::string name = page->objectName().toStdString();
    observer.subscribe(page, {[this, name] { log.push_back(name + " covered"); },
                              [this, name] { log.push_back(name + " uncovered"); },
                              [this, name] { log.push_back(name + " removed"); }});
  }
};

// Only the top page is visible, and it is resized to the stack's 400×300. PageStack::of walks up
// the parents, so a child of a page finds the stack and an unrelated widget gets nullptr.
TEST(KitPageStack, PushShowsOnlyTheTopPageAtFullSize) {
  StackFixture f;
  QWidget* home = f.page("home");
  QWidget* lobby = f.page("lobby");
  f.stack.push(home);
  f.stack.push(lobby);
  EXPECT_EQ(f.stack.count(), 2);
  EXPECT_EQ(f.stack.top(), lobby);
  EXPECT_EQ(f.stack.pageAt(0), home);
  EXPECT_EQ(lobby->size(), QSize(400, 300));
  EXPECT_TRUE(home->isHidden());
  EXPECT_FALSE(lobby->isHidden());
  EXPECT_EQ(PageStack::of(lobby), &f.stack);
  auto* inner = new QWidget(lobby);
  EXPECT_EQ(PageStack::of(inner), &f.stack);
  QWidget outside;
  EXPECT_EQ(PageStack::of(&outside), nullptr);
}

// The watch starts after both pushes. Pushing entry covers only host, the top; home, already
// covered, hears nothing. The pop reverses only host's state.
TEST(KitPageStack, APagePushedOverASubscribedPageReportsItCovered) {
  StackFixture f;
  QWidget* home = f.page("home");
  QWidget* host = f.page("host");
  f.stack.push(home);
  f.stack.push(host);
  f.watch(home);
  f.watch(host);
  f.stack.push(f.page("entry"));
  EXPECT_EQ(f.log, (std::vector<std::string>{"host covered"}));
  f.log.clear();
  ASSERT_TRUE(f.stack.pop());
  EXPECT_EQ(f.log, (std::vector<std::string>{"host uncovered"}));
}

// Each case starts from home, a, b with all three watched. Pop sends b removed, then a uncovered.
// Removing the middle page changes no cover state. Replace keeps the count at 3 and uncovers
// nobody. popToFirst removes top-down before uncovering home.
TEST(KitPageStack, LeavingPagesReportRemovalOnceAndAreDeletedLater) {
  struct Case {
    const char* name;
    void (*act)(PageStack&, QWidget* a, QWidget* b);
    std::vector<std::string> log;
    int countAfter;
  };
  const std::vector<Case> cases = {
      {"pop", [](PageStack& s, QWidget*, QWidget*) { s.pop(); }, {"b removed", "a uncovered"}, 2},
      {"remove middle", [](PageStack& s, QWidget* a, QWidget*) { s.remove(a); }, {"a removed"}, 2},
      {"replace top", [](PageStack& s, QWidget*, QWidget*) { s.replace(new QWidget); }, {"b removed"}, 3},
      {"pop to first",
       [](PageStack& s, QWidget*, QWidget*) { s.popToFirst(); },
       {"b removed", "a removed", "home uncovered"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StackFixture f;
    QWidget* home = f.page("home");
    QWidget* a = f.page("a");
    QWidget* b = f.page("b");
    f.stack.push(home);
    f.stack.push(a);
    f.stack.push(b);
    f.watch(home);
    f.watch(a);
    f.watch(b);
    QPointer<QWidget> watchedA(a);
    QPointer<QWidget> watchedB(b);
    c.act(f.stack, a, b);
    EXPECT_EQ(f.log, c.log);
    EXPECT_EQ(f.stack.count(), c.countAfter);
    // A page must be gone after the drain exactly when it is no longer in the stack.
    const bool aLeft = !f.stack.contains(a);
    const bool bLeft = !f.stack.contains(b);
    // Alive until the event loop runs, then gone.
    EXPECT_FALSE(watchedA.isNull());
    EXPECT_FALSE(watchedB.isNull());
    drainDeletes();
    EXPECT_EQ(watchedA.isNull(), aLeft);
    EXPECT_EQ(watchedB.isNull(), bLeft);
    // A second round of the same stack changes notifies nobody twice.
    f.log.clear();
    // The page "more" is unwatched, so any "removed" line here would be a repeated notice for an
    // earlier page.
    f.stack.push(f.page("more"));
    f.stack.pop();
    for (const std::string& line : f.log) EXPECT_EQ(line.find("removed"), std::string::npos) << line;
  }
}

// The bottom page survives every way out: pop, remove and maybePop report false, and popToFirst
// leaves it on top.
TEST(KitPageStack, TheFirstPageNeverLeaves) {
  StackFixture f;
  QWidget* home = f.page("home");
  f.stack.push(home);
  EXPECT_FALSE(f.stack.pop());
  EXPECT_FALSE(f.stack.remove(home));
  EXPECT_FALSE(f.stack.maybePop());
  f.stack.popToFirst();
  EXPECT_EQ(f.stack.top(), home);
  EXPECT_FALSE(f.stack.pop());
}

// Replacing a widget that is not in the stack acts as a push: the count grows to 2 and the new
// page is on top.
TEST(KitPageStack, ReplaceOfAPageNotInTheStackPushes) {
  StackFixture f;
  f.stack.push(f.page("home"));
  QWidget stranger;
  QWidget* page = f.page("game");
  f.stack.replace(page, &stranger);
  EXPECT_EQ(f.stack.count(), 2);
  EXPECT_EQ(f.stack.top(), page);
}

// maybePop asks the top page's handler, and false keeps the page. Esc sent to the stack goes
// through the same handler, so asked reaches 2 and nothing pops.
TEST(KitPageStack, TheBackActionAsksTheTopPageFirst) {
  StackFixture f;
  f.stack.push(f.page("home"));
  int asked = 0;
  bool allow = false;
  QWidget* game = f.page("game");
  f.stack.push(game, [&] {
    ++asked;
    return allow;
  });
  EXPECT_FALSE(f.stack.maybePop());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(f.stack.top(), game);

  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(&f.stack, &escape);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(f.stack.count(), 2);

  allow = true;
  EXPECT_TRUE(f.stack.maybePop());
  EXPECT_EQ(f.stack.count(), 1);

  // Without a handler the page is simply popped; a handler set later counts.
  QWidget* plain = f.page("plain");
  f.stack.push(plain);
  // A handler can be set after the push, and passing {} removes it, restoring a plain pop.
  f.stack.setBackHandler(plain, [] { return false; });
  EXPECT_FALSE(f.stack.maybePop());
  f.stack.setBackHandler(plain, {});
  EXPECT_TRUE(f.stack.maybePop());
}

// Esc as the window delivers it (to its focus widget), in a full-screen
// window: a dialog closes first and gives the keys back to the page under it;
// then full screen ends; only then is the page left.
TEST(KitPageStack, EscClosesADialogThenLeavesFullScreenThenThePage) {
  // The stack is a child of the window and the button holds focus, so Esc reaches the stack only
  // through normal key routing.
  QWidget window;
  window.resize(400, 300);
  auto* stack = new PageStack(&window);
  stack->resize(window.size());
  stack->push(new QWidget);
  auto* page = new QWidget;
  auto* control = new QPushButton(QStringLiteral("Open"), page);
  stack->push(page);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.setWindowState(window.windowState() | Qt::WindowFullScreen);
  ASSERT_TRUE(window.isFullScreen());
  control->setFocus();
  ASSERT_EQ(window.focusWidget(), control);
  // keyClick on the QWindow delivers the key as real input to the focus widget, not straight to
  // the stack.
  const auto escape = [&window] { QTest::keyClick(window.windowHandle(), Qt::Key_Escape); };

  auto* content = new QPushButton(QStringLiteral("OK"));
  ModalOverlay* dialog = ModalOverlay::open(page, content);
  ASSERT_NE(dialog, nullptr);
  // Opening the overlay moves focus inside it, so the first Esc goes to the dialog.
  EXPECT_TRUE(dialog->isAncestorOf(window.focusWidget()));
  escape();
  EXPECT_TRUE(dialog->isFinished());
  // Focus is checked only after the overlay's deferred deletion has run.
  drainDeletes();
  EXPECT_EQ(window.focusWidget(), control);  // the keys are back where they were
  EXPECT_TRUE(window.isFullScreen());
  EXPECT_EQ(stack->count(), 2);

  escape();
  EXPECT_FALSE(window.isFullScreen());
  EXPECT_EQ(stack->count(), 2);
  escape();
  EXPECT_EQ(stack->count(), 1);
}

// The handler removes its own page and returns true. maybePop then reports false and does not pop
// again, so entry, not home, is left on top.
TEST(KitPageStack, AHandlerThatLeavesByItselfIsNotPoppedTwice) {
  StackFixture f;
  f.stack.push(f.page("home"));
  QWidget* entry = f.page("entry");
  f.stack.push(entry);
  QWidget* game = f.page("game");
  f.stack.push(game, [&] {
    f.stack.remove(game);
    return true;
  });
  EXPECT_FALSE(f.stack.maybePop());
  EXPECT_EQ(f.stack.top(), entry);
}

TEST(KitPageStack, UnsubscribedAndDestroyedPagesHearNothing) {
  StackFixture f;
  QWidget* home = f.page("home");
  f.stack.push(home);
  // The token returned by subscribe is what unsubscribe takes. The unknown token 12345 is ignored.
  const int token = f.observer.subscribe(home, {[&] { f.log.push_back("covered"); }, {}, {}});
  f.observer.unsubscribe(token);
  f.observer.unsubscribe(12345);
  f.stack.push(f.page("x"));
  EXPECT_TRUE(f.log.empty());

  QWidget* gone = f.page("gone");
  f.stack.push(gone);
  f.watch(gone);
  // Deleting a pushed page drops it from the stack (3 pages become 2) and drops its subscription,
  // so the count of subscriptions reaches 0.
  delete gone;
  EXPECT_EQ(f.stack.count(), 2);
  f.stack.push(f.page("y"));
  EXPECT_TRUE(f.log.empty());
  EXPECT_EQ(f.observer.subscriptionCount(), 0);
}

// Both accessors return the same object on every call. The key reports the attached stack only
// while that stack lives, and nullptr after it is destroyed.
TEST(KitPageStack, TheRootKeyFollowsItsStack) {
  EXPECT_EQ(&sentryNavigatorKey(), &sentryNavigatorKey());
  EXPECT_EQ(&matchRouteObserver(), &matchRouteObserver());
  {
    PageStack root;
    sentryNavigatorKey().attach(&root);
    EXPECT_EQ(sentryNavigatorKey().currentState(), &root);
  }
  EXPECT_EQ(sentryNavigatorKey().currentState(), nullptr);
}

}  // namespace
}  // namespace zolv::kit_page_stack_test
