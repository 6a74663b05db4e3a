#pragma once

// Paint that reaches past a widget's edge, under the widget.
//
// A glow under a pill button or the soft wash behind a prompt spreads well
// beyond the widget that layouts place. The widget cannot paint outside its
// rectangle, so it keeps a sibling of this class: stacked just under it,
// larger by `reach` on every side, transparent to the mouse, painting with
// the owner's coordinates (the owner's top-left corner at the origin). The
// owner calls `sync()` when it moves, resizes, shows, hides or changes parent
// (OverhangUnderlay::followsGeometry tells which events those are).

#include <QPointer>
#include <QWidget>

#include <functional>

class QEvent;
class QPainter;

namespace zolv {

class OverhangUnderlay : public QWidget {
  Q_OBJECT

 public:
  using Painter = std::function<void(QPainter&)>;

  // Created in the owner's parent (none while the owner has no parent).
  static OverhangUnderlay* create(QWidget* owner, double reach, Painter paint);

  // Follows the owner's geometry, visibility, parent and stacking.
  void sync();
  static bool followsGeometry(const QEvent* event);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  OverhangUnderlay(QWidget* owner, double reach, Painter paint);

  QPointer<QWidget> owner_;
  double reach_;
  Painter paint_;
};

// Keeps an owner's underlay in step; the owner forwards its events here.
class OverhangUnderlayHolder {
 public:
  OverhangUnderlayHolder(QWidget* owner, double reach, OverhangUnderlay::Painter paint);
  ~OverhangUnderlayHolder();
  OverhangUnderlayHolder(const OverhangUnderlayHolder&) = delete;
  OverhangUnderlayHolder& operator=(const OverhangUnderlayHolder&) = delete;

  void onOwnerEvent(const QEvent* event);
  void update();
  OverhangUnderlay* underlay() const { return underlay_.data(); }

 private:
  void sync();

  QWidget* owner_;
  double reach_;
  OverhangUnderlay::Painter paint_;
  QPointer<OverhangUnderlay> underlay_;
};

}  // namespace zolv
