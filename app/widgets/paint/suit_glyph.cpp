#include "widgets/paint/suit_glyph.h"

#include <QPainter>

#include "widgets/paint/suit_paths.h"

namespace zolv {

SuitGlyph::SuitGlyph(Suit suit, double size, QColor color, QWidget* parent)
    : TableItem(parent), suit_(suit), size_(size), color_(color) {
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  resizeBox();
}

void SuitGlyph::setSuit(Suit suit) {
  // Suits with the same cached path would not need a repaint; each suit has its own.
  if (suit == suit_) return;
  suit_ = suit;
  update();
}

void SuitGlyph::setGlyphSize(double size) {
  if (size == size_) return;
  size_ = size;
  resizeBox();
  update();
}

void SuitGlyph::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
}

void SuitGlyph::resizeBox() {
  // 2 % overhang, plus a pixel for anti-aliasing.
  setBox(QSizeF(size_, size_), uniformOverflow(size_ * 0.02 + 1));
}

void SuitGlyph::paint(QPainter& painter, Suit suit, double size, const QColor& color) {
  if (size <= 0) return;
  const double scale = size / 100.0;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.scale(scale, scale);
  painter.fillPath(suitPath(suit), color);
  painter.restore();
}

void SuitGlyph::paintItem(QPainter& painter) { paint(painter, suit_, size_, color_); }

}  // namespace zolv
