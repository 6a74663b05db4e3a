#pragma once

// The back of a card: a dark rounded body with a thin border and the brand
// art (the engraved wordmark and the pink brand spade), both running past the
// card's edge and cut by its rounded clip.

#include <QSizeF>

#include <cstdint>

class QPainter;

namespace zolv {

// Paints a back filling `size` at the painter's origin. `logoQuarterTurns`
// turns the brand art by quarter turns about the centre (the cut deck's wide
// top face uses -1).
void paintCardBack(QPainter& painter, QSizeF size, double corner = 6, int logoQuarterTurns = 0);

// Paints what `paintCardBack(painter, size, corner)` paints (upright art) from
// a picture of the back kept per size, corner and device scale, since every
// back of one size looks the same and its art (layers, blurs, gradients) is
// costly. The picture is made for the painter's position within a device
// pixel to 1/16 pixel (a sharp edge moves by at most 1/32 pixel), so a back
// gliding across the table reuses at most 256 pictures. Under a rotation,
// shear or perspective, an opacity or another composition mode it paints the
// back directly.
void paintCardBackCached(QPainter& painter, QSizeF size, double corner);

// Pictures of backs made since start (cache misses), and emptying the cache,
// for tests.
std::uint64_t cardBackPictureRenders();
void clearCardBackPictures();

// The painter object of a back with a given corner radius; it needs a repaint
// only when the corner changes.
class PlayingCardBackPainter {
 public:
  explicit PlayingCardBackPainter(double corner) : corner_(corner) {}
  double corner() const { return corner_; }
  void paint(QPainter& painter, QSizeF size) const { paintCardBackCached(painter, size, corner_); }
  bool shouldRepaint(const PlayingCardBackPainter& old) const { return old.corner_ != corner_; }

 private:
  double corner_;
};

}  // namespace zolv
