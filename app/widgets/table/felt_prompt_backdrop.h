#pragma once

// A soft dark wash behind a prompt or a banner on the table.
//
// The content is inset 24 px left and right and 16 px top and bottom; the
// widget is that padded content's size. The wash, an ellipse of 0xFF0B0D10 at
// 82 % blurred with sigma 67.2, reaches 96 px beyond it on every side and is
// painted under the widget (not clipped to it).

#include <QMarginsF>
#include <QSizeF>
#include <QWidget>

#include <memory>

class QPainter;

namespace zolv {

class OverhangUnderlayHolder;

class FeltPromptBackdrop : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kSpread = 96;
  static constexpr QMarginsF kPadding{24, 16, 24, 16};

  // Takes `child` (may be null and set later).
  explicit FeltPromptBackdrop(QWidget* child, QWidget* parent = nullptr);
  ~FeltPromptBackdrop() override;

  QWidget* child() const { return child_; }
  void setChild(QWidget* child);

  // The wash's radii for a box (the padded content grown by 96 on each side).
  static QSizeF washRadii(QSizeF box);
  // The wash filling `box` at the painter's origin.
  static void paintWash(QPainter& painter, QSizeF box);
  // The wash of padded content `content` drawn around it (content at the origin).
  static void paintAround(QPainter& painter, QSizeF content);

 protected:
  bool event(QEvent* event) override;

 private:
  QWidget* child_ = nullptr;
  std::unique_ptr<OverhangUnderlayHolder> wash_;
};

}  // namespace zolv
