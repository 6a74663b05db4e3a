#pragma once

// A filled suit symbol in a square box.

#include <QColor>

#include "engine/types.h"
#include "widgets/paint/table_item.h"

namespace zolv {

class SuitGlyph : public TableItem {
  Q_OBJECT

 public:
  SuitGlyph(Suit suit, double size, QColor color, QWidget* parent = nullptr);

  Suit suit() const { return suit_; }
  double glyphSize() const { return size_; }
  QColor color() const { return color_; }

  // Each setter repaints only when the value changes.
  void setSuit(Suit suit);
  void setGlyphSize(double size);
  void setColor(const QColor& color);

  // Paints the suit's shape scaled into a `size` box at the painter's origin.
  // Nothing is clipped: the heart's top and the spade's base overhang the box
  // by up to 2 % of `size`.
  static void paint(QPainter& painter, Suit suit, double size, const QColor& color);

 protected:
  void paintItem(QPainter& painter) override;

 private:
  void resizeBox();

  Suit suit_;
  double size_;
  QColor color_;
};

}  // namespace zolv
