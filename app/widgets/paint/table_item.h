#pragma once

// The base of the table kit's painted items.
//
// An item paints itself from explicit inputs in its own box: the size the
// layout gives it (a card's 60 x 84, a glyph's side). Shadows, glows and
// overhanging shapes may reach beyond that box, so the widget is larger than
// the box by its overflow margins and paints the box inset by them. Parents
// place an item by its box (`placeBox`), not by its widget geometry.
//
// The same painting is available without a widget through each item's static
// `paint` function, which draws the box at the painter's origin; screens that
// draw many items on one canvas (hands, tricks, flights) use that.

#include <QMargins>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <optional>

#include "widgets/table/locator_keys.h"

class QPainter;

namespace zolv {

class TableItem : public QWidget {
  Q_OBJECT

 public:
  explicit TableItem(QWidget* parent = nullptr);
  ~TableItem() override;

  // The box that the item paints (logical pixels).
  QSizeF boxSize() const { return boxSize_; }
  // The box within the widget.
  QRectF boxRect() const;
  QMargins overflow() const { return overflow_; }

  // Moves and sizes the widget so that its box starts at `topLeft` (in the
  // parent's coordinates, rounded to whole pixels).
  void placeBox(QPointF topLeft);

  // Puts `key` on the item's box (none removes it).
  void setLocatorKey(std::optional<LocatorKey> key);
  const std::optional<LocatorKey>& locatorKey() const { return key_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  // Sets the box size and the overflow and resizes the widget to fit both.
  void setBox(QSizeF boxSize, QMargins overflow);
  // Paints the item with the box's top-left corner at the origin.
  virtual void paintItem(QPainter& painter) = 0;
  void paintEvent(QPaintEvent* event) final;

 private:
  QSizeF boxSize_;
  QMargins overflow_;
  std::optional<LocatorKey> key_;
};

// Overflow margins (whole pixels, the same on every side) for `reach` logical
// pixels of overhang.
QMargins uniformOverflow(double reach);

}  // namespace zolv
