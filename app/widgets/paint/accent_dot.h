#pragma once

// The accent dot: a small pink dot with a soft glow, the brand's punctuation
// beside titles and labels.

#include "widgets/paint/table_item.h"

namespace zolv {

// A small pink dot with a soft glow; its box is `size` x `size`.
class AccentDot : public TableItem {
  Q_OBJECT

 public:
  explicit AccentDot(double size, QWidget* parent = nullptr);
  double dotSize() const { return size_; }

  // Paints the dot in a `size` box at the painter's origin.
  static void paint(QPainter& painter, double size);

 protected:
  void paintItem(QPainter& painter) override;

 private:
  double size_;
};

}  // namespace zolv
