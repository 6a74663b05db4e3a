/*
 * Marks each shell widget as a named scope, and finds the nearest shell scope that encloses a
 * given widget.
 */
#include "widgets/main_tab_shell_scope.h"

#include "widgets/widget_scope.h"

namespace zolv {

namespace {

constexpr const char* kScopeName = "zolv.mainTabShellScope";

}  // namespace

MainTabShellScope::MainTabShellScope(QWidget* parent) : QWidget(parent) { provideScope(this, kScopeName, this); }

MainTabShellScope* MainTabShellScope::maybeOf(const QWidget* widget) {
  if (widget == nullptr) return nullptr;
  // Searching from the parent leaves the widget itself out, so a shell never finds itself.
  return qobject_cast<MainTabShellScope*>(nearestScope(widget->parentWidget(), kScopeName));
}

}  // namespace zolv
