#include "settings/shell_inset.h"

#include <QEvent>
#include <QWidget>

#include <cmath>

#include "widgets/main_tab_shell_scope.h"

namespace zolv {

namespace {

// The tab shell publishes its insets once the shell lands them on its scope;
// until then a page stands as outside the shell (inset 0).
template <typename Scope>
double bottomInsetOf(const QWidget* page) {
  if constexpr (requires { Scope::scrollBottomInset(page); }) {
    return Scope::scrollBottomInset(page);
  } else {
    return 0;
  }
}

template <typename Scope, typename Slot>
QMetaObject::Connection onInsetsChanged(Scope* scope, QObject* receiver, Slot slot) {
  if constexpr (requires { &Scope::changed; }) {
    return QObject::connect(scope, &Scope::changed, receiver, slot);
  } else {
    return {};
  }
}

}  // namespace

ShellBottomInset::ShellBottomInset(QWidget* page, std::function<void(int)> apply)
    : QObject(page), page_(page), apply_(std::move(apply)) {
  page_->installEventFilter(this);
  follow();
}

bool ShellBottomInset::eventFilter(QObject* watched, QEvent* event) {
  if (watched == page_ && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)) follow();
  return QObject::eventFilter(watched, event);
}

void ShellBottomInset::follow() {
  MainTabShellScope* scope = MainTabShellScope::maybeOf(page_);
  if (scope != scope_) {
    QObject::disconnect(connection_);
    scope_ = scope;
    if (scope != nullptr) connection_ = onInsetsChanged(scope, this, [this] { refresh(); });
  }
  refresh();
}

void ShellBottomInset::refresh() {
  const int inset = static_cast<int>(std::lround(bottomInsetOf<MainTabShellScope>(page_)));
  if (inset == inset_) return;
  inset_ = inset;
  apply_(inset);
}

}  // namespace zolv
