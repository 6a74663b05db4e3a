/*
 * Follows the bottom inset that the page's enclosing main tab shell scope asks for, and passes it
 * to `apply` only when the rounded value changes. The constructor watches the page's events, so a
 * reparent or a show looks for the scope again. `follow` moves the single signal connection to the
 * new scope, and `refresh` rounds the inset and compares it with the last value sent.
 */
#include "settings/shell_inset.h"

#include <QEvent>
#include <QWidget>

#include <cmath>

#include "widgets/chrome/main_tab_shell_scope.h"

namespace zolv {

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
    // Drops the link to the old scope, so its `changed` signals stop reaching this object.
    QObject::disconnect(connection_);
    scope_ = scope;
    if (scope != nullptr) connection_ = connect(scope, &MainTabShellScope::changed, this, [this] { refresh(); });
  }
  refresh();
}

void ShellBottomInset::refresh() {
  const int inset = static_cast<int>(std::lround(MainTabShellScope::scrollBottomInset(page_)));
  // `inset_` starts at -1, so the first refresh always calls `apply`, even with 0.
  if (inset == inset_) return;
  inset_ = inset;
  apply_(inset);
}

}  // namespace zolv
