#pragma once

// The frame of the main tab shell, as the pieces inside it see it.
//
// The shell places its own backdrop and floating tab bar; screens inside it
// stand on a transparent page. A piece finds out whether it is inside the
// shell by looking for the nearest enclosing scope among its ancestors (the
// one scope lookup of widgets/widget_scope.h). The shell itself (home and
// tabs) derives from this widget.

#include <QWidget>

namespace zolv {

class MainTabShellScope : public QWidget {
  Q_OBJECT

 public:
  explicit MainTabShellScope(QWidget* parent = nullptr);

  // The nearest enclosing scope of `widget` (the widget itself excluded), or
  // none outside a main tab shell. Never fails; a null widget has none.
  static MainTabShellScope* maybeOf(const QWidget* widget);
};

}  // namespace zolv
