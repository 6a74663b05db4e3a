#pragma once

// Pages of the main tab shell keep their content clear of the floating tab
// bar: this follows the room the shell asks for under scrolling content
// (`MainTabShellScope::scrollBottomInset`, 0 outside the shell) and hands it
// to the page whenever the page moves under another shell or the value changes.

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace zolv {

class MainTabShellScope;

class ShellBottomInset : public QObject {
  Q_OBJECT

 public:
  // Calls `apply` with the inset now and after every change.
  ShellBottomInset(QWidget* page, std::function<void(int inset)> apply);

  int inset() const { return inset_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void follow();
  void refresh();

  QWidget* page_;
  std::function<void(int)> apply_;
  QPointer<MainTabShellScope> scope_;
  QMetaObject::Connection connection_;
  int inset_ = -1;
};

}  // namespace zolv
