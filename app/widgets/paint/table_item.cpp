/*
 * Implements the box-plus-overflow geometry. The widget is sized to the box plus its margins,
 * paintEvent shifts the painter by the top-left margins so that paintItem sees the box at the
 * origin, and placeBox subtracts the same margins. An optional locator key registers the box rect
 * with the LocatorRegistry. It stays registered until the key changes or the item is destroyed.
 */
#include "widgets/paint/table_item.h"

#include <QPainter>

#include <cmath>

namespace zolv {

TableItem::TableItem(QWidget* parent) : QWidget(parent) {
  // Qt does not fill the widget's background before paintEvent, so margin areas that paintItem
  // leaves untouched receive no fill.
  setAttribute(Qt::WA_NoSystemBackground, true);
}

TableItem::~TableItem() {
  // Detaching here stops the registry from holding a rect callback that captures a destroyed item.
  if (key_) LocatorRegistry::instance().detach(*key_, this);
}

QRectF TableItem::boxRect() const { return QRectF(QPointF(overflow_.left(), overflow_.top()), boxSize_); }

void TableItem::placeBox(QPointF topLeft) {
  // Example: a box at (10.6, 20.4) with a 3-pixel overflow on every side rounds to (11, 20) and
  // moves the widget to (8, 17).
  move(static_cast<int>(std::lround(topLeft.x())) - overflow_.left(),
       static_cast<int>(std::lround(topLeft.y())) - overflow_.top());
}

void TableItem::setLocatorKey(std::optional<LocatorKey> key) {
  // An equal key is a no-op, which avoids a needless detach and reattach.
  if (key_ && key && *key_ == *key) return;
  if (key_) LocatorRegistry::instance().detach(*key_, this);
  key_ = std::move(key);
  // The lambda captures this and reports boxRect in widget coordinates. It remains registered
  // until the next key change or the destructor detaches it.
  if (key_) LocatorRegistry::instance().attach(*key_, this, [this] { return boxRect(); });
}

QSize TableItem::sizeHint() const {
  // Box sides are rounded up before the margins are added. A box 60.2 wide with margins of 4 gives
  // 61 + 8 = 69.
  return QSize(static_cast<int>(std::ceil(boxSize_.width())) + overflow_.left() + overflow_.right(),
               static_cast<int>(std::ceil(boxSize_.height())) + overflow_.top() + overflow_.bottom());
}

void TableItem::setBox(QSizeF boxSize, QMargins overflow) {
  // Unchanged inputs skip the resize, the geometry update and the repaint.
  if (boxSize == boxSize_ && overflow == overflow_) return;
  boxSize_ = boxSize;
  overflow_ = overflow;
  resize(sizeHint());
  updateGeometry();
  update();
}

void TableItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.translate(overflow_.left(), overflow_.top());
  paintItem(painter);
}

// A reach of 2.3 gives 3 pixels on each side. Zero or a negative reach gives no margin.
QMargins uniformOverflow(double reach) {
  const int m = reach > 0 ? static_cast<int>(std::ceil(reach)) : 0;
  return QMargins(m, m, m, m);
}

}  // namespace zolv
