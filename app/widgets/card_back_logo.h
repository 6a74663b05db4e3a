#pragma once

// The back of a card: a dark rounded body with a thin border and the brand
// art (the engraved wordmark and the pink brand spade), both running past the
// card's edge and cut by its rounded clip.

#include <QSizeF>

class QPainter;

namespace zolv {

// Paints a back filling `size` at the painter's origin. `logoQuarterTurns`
// turns the brand art by quarter turns about the centre (the cut deck's wide
// top face uses -1).
void paintCardBack(QPainter& painter, QSizeF size, double corner = 6, int logoQuarterTurns = 0);

// The painter object of a back with a given corner radius; it needs a repaint
// only when the corner changes.
class PlayingCardBackPainter {
 public:
  explicit PlayingCardBackPainter(double corner) : corner_(corner) {}
  double corner() const { return corner_; }
  void paint(QPainter& painter, QSizeF size) const { paintCardBack(painter, size, corner_); }
  bool shouldRepaint(const PlayingCardBackPainter& old) const { return old.corner_ != corner_; }

 private:
  double corner_;
};

}  // namespace zolv
