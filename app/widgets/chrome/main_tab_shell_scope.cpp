/*
 * Each shell registers itself under one scope name when built, and lookups start from a widget's
 * parent and return the nearest registered shell. The static readers give 0 outside any shell, and
 * setInsets emits changed only when a value differs.
 */
#include "widgets/chrome/main_tab_shell_scope.h"

#include "widgets/paint/widget_scope.h"

namespace zolv {

namespace {

constexpr const char* kScopeName = "zolv.mainTabShellScope";

}  // namespace

MainTabShellScope::MainTabShellScope(QWidget* parent) : QWidget(parent) { provideScope(this, kScopeName, this); }

MainTabShellScope* MainTabShellScope::maybeOf(const QWidget* widget) {
  if (widget == nullptr) return nullptr;
  // Starting at the parent means a shell asking about itself finds an enclosing shell, never
  // itself.
  return qobject_cast<MainTabShellScope*>(nearestScope(widget->parentWidget(), kScopeName));
}

double MainTabShellScope::scrollBottomInset(const QWidget* widget) {
  const MainTabShellScope* scope = maybeOf(widget);
  return scope != nullptr ? scope->scrollBottomInset() : 0;
}

double MainTabShellScope::tabBarTop(const QWidget* widget) {
  const MainTabShellScope* scope = maybeOf(widget);
  return scope != nullptr ? scope->tabBarTop() : 0;
}

void MainTabShellScope::setInsets(double scrollBottomInset, double tabBarTop) {
  if (scrollBottomInset == scrollBottomInset_ && tabBarTop == tabBarTop_) return;
  scrollBottomInset_ = scrollBottomInset;
  tabBarTop_ = tabBarTop;
  Q_EMIT changed();
}

}  // namespace zolv
