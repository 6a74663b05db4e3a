#pragma once

// The frame of the main tab shell, as the pieces inside it see it.
//
// The shell places its own backdrop and floating tab bar; screens inside it
// stand on a transparent page. A piece finds out whether it is inside the
// shell by looking for the nearest enclosing scope among its ancestors (the
// one scope lookup of widgets/paint/widget_scope.h). The shell itself (home and
// tabs) derives from this widget.
//
// The scope also tells its pages how much room the floating tab bar takes at
// the bottom of the window, in logical pixels up from the bottom edge:
// `scrollBottomInset` (scrolling content stays above it) and `tabBarTop` (the
// bar's top). A reader connects to `changed()`, which fires only when one of
// the two values really changes.

#include <QWidget>

namespace zolv {

class MainTabShellScope : public QWidget {
  Q_OBJECT

 public:
  explicit MainTabShellScope(QWidget* parent = nullptr);

  // The nearest enclosing scope of `widget` (the widget itself excluded), or
  // none outside a main tab shell. Never fails; a null widget has none.
  static MainTabShellScope* maybeOf(const QWidget* widget);
  // The nearest scope's values, or 0 when there is no shell above `widget`.
  static double scrollBottomInset(const QWidget* widget);
  static double tabBarTop(const QWidget* widget);

  double scrollBottomInset() const { return scrollBottomInset_; }
  double tabBarTop() const { return tabBarTop_; }
  // Notifies only when a value differs from the one held.
  void setInsets(double scrollBottomInset, double tabBarTop);

 Q_SIGNALS:
  void changed();

 private:
  double scrollBottomInset_ = 0;
  double tabBarTop_ = 0;
};

}  // namespace zolv
