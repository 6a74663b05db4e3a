#include "widgets/main_tab_shell_scope.h"

namespace zolv {

MainTabShellScope::MainTabShellScope(QWidget* parent) : QWidget(parent) {}

MainTabShellScope* MainTabShellScope::maybeOf(const QWidget* widget) {
  if (widget == nullptr) return nullptr;
  for (QWidget* w = widget->parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto* scope = qobject_cast<MainTabShellScope*>(w)) return scope;
  }
  return nullptr;
}

}  // namespace zolv
