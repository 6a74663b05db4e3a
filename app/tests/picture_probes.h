#pragma once

// Pixel probes for the pictures the gallery tools render: a colour within a
// tolerance, and how many pixels of a picture are near a colour.

#include <QImage>
#include <QRect>

#include <cstdlib>

namespace zolv {

inline bool near(QRgb a, QRgb b, int tolerance = 2) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

// Within `area` (the whole picture when empty).
inline int pixelsNear(const QImage& image, QRgb color, int tolerance = 24, QRect area = {}) {
  if (area.isEmpty()) area = image.rect();
  area &= image.rect();
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) count += near(image.pixel(x, y), color, tolerance) ? 1 : 0;
  }
  return count;
}

}  // namespace zolv
