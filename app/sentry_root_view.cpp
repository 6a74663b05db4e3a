/*
 * Records what the player does inside the wrapped root view as breadcrumbs on the given
 * CrashReporter. An app-wide event filter turns each mouse release on a widget inside the view
 * into a "ui.click" crumb with tappedLabel's text. Connections to the PageStack that
 * sentryNavigatorKey holds turn each push and removal into a "navigation" crumb named by pageName.
 * The stack is looked up again each time the view is shown, so a stack attached after construction
 * is still followed.
 */
#include "sentry_root_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QVBoxLayout>

#include "widgets/chrome/page_stack.h"

namespace zolv {

SentryRootView::SentryRootView(QWidget* root, CrashReporter& reporter) : root_(root), reporter_(reporter) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // addWidget reparents root into this view, and the zero margins and spacing let it fill the view
  // exactly.
  layout->addWidget(root);
  // Taps land on the deepest widget under the pointer, which the app-wide
  // filter sees; only those inside this view count.
  qApp->installEventFilter(this);
  watchNavigation();
}

QString SentryRootView::pageName(const QWidget* page) {
  if (page == nullptr) return {};
  if (!page->objectName().isEmpty()) return page->objectName();
  QString name = QString::fromLatin1(page->metaObject()->className());
  // Example: an unnamed page of class zolv::LobbyPage gives "LobbyPage".
  if (name.startsWith(QLatin1String("zolv::"))) name.remove(0, 6);
  return name;
}

void SentryRootView::showEvent(QShowEvent* event) {
  watchNavigation();
  QWidget::showEvent(event);
}

void SentryRootView::watchNavigation() {
  PageStack* stack = sentryNavigatorKey().currentState();
  // The key may hold no stack yet at construction, so this runs again from showEvent. The same
  // stack is never connected twice, and switching stacks drops every connection from the old one.
  if (stack == nullptr || stack == watchedStack_) return;
  if (watchedStack_ != nullptr) disconnect(watchedStack_, nullptr, this, nullptr);
  watchedStack_ = stack;
  const auto crumb = [this](const QString& message) { reporter_.addBreadcrumb(QStringLiteral("navigation"), message); };
  connect(stack, &PageStack::pushed, this,
          [crumb](QWidget* page) { crumb(QStringLiteral("push ") + pageName(page)); });
  connect(stack, &PageStack::removed, this,
          [crumb](QWidget* page) { crumb(QStringLiteral("remove ") + pageName(page)); });
}

QString SentryRootView::tappedLabel(const QWidget* widget) {
  // Walks from the widget up through its parents and stops after reaching the window. At each
  // level the accessible name is checked before a button's text, and the first non-empty one found
  // wins.
  for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
    if (!at->accessibleName().isEmpty()) return at->accessibleName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(at); button != nullptr && !button->text().isEmpty()) {
      return button->text();
    }
    if (at->isWindow()) break;
  }
  return {};
}

bool SentryRootView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonRelease || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  if (widget != this && !isAncestorOf(widget)) return false;
  const QString label = tappedLabel(widget);
  if (!label.isEmpty()) reporter_.addBreadcrumb(QStringLiteral("ui.click"), label);
  // The event is never consumed, so the tap still reaches its target.
  return false;
}

SentryRootView* wrapWithSentry(QWidget* root, CrashReporter& reporter) { return new SentryRootView(root, reporter); }

}  // namespace zolv
