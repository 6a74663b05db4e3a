#include "widgets/paint/zolv_wordmark_path.h"

#include "widgets/paint/suit_paths.h"

namespace zolv {

// Geometric capitals with rounded outer corners: a Z of two bars and a
// diagonal, an O as a rounded slab around a rounded counter, an L, and a V
// whose arms meet on a flat foot.
const char* const zolvWordmarkPathData =
    "M 7 0 L 71 0 C 74.87 0 78 3.13 78 7 L 78 20 L 29 78 L 74 78 C 76.21 78 78 79.79 78 82 L 78 "
    "93 C 78 96.87 74.87 100 71 100 L 7 100 C 3.13 100 0 96.87 0 93 L 0 80 L 49 22 L 4 22 C "
    "1.79 22 0 20.21 0 18 L 0 7 C 0 3.13 3.13 0 7 0 Z "
    "M 124.02 0 L 140.02 0 C 150.1 0 159.76 4 166.89 11.13 C 174.02 18.26 178.02 27.92 178.02 "
    "38 L 178.02 62 C 178.02 72.08 174.02 81.74 166.89 88.87 C 159.76 96 150.1 100 140.02 100 L "
    "124.02 100 C 113.94 100 104.28 96 97.15 88.87 C 90.02 81.74 86.02 72.08 86.02 62 L 86.02 "
    "38 C 86.02 27.92 90.02 18.26 97.15 11.13 C 104.28 4 113.94 0 124.02 0 Z "
    "M 109.02 38 L 109.02 62 C 109.02 70.84 116.18 78 125.02 78 L 139.02 78 C 147.86 78 155.02 "
    "70.84 155.02 62 L 155.02 38 C 155.02 29.16 147.86 22 139.02 22 L 125.02 22 C 116.18 22 "
    "109.02 29.16 109.02 38 Z "
    "M 193.05 0 L 203.05 0 C 206.92 0 210.05 3.13 210.05 7 L 210.05 74 C 210.05 76.21 211.84 78 "
    "214.05 78 L 247.05 78 C 249.81 78 252.05 80.24 252.05 83 L 252.05 93 C 252.05 96.87 248.92 "
    "100 245.05 100 L 193.05 100 C 189.18 100 186.05 96.87 186.05 93 L 186.05 7 C 186.05 3.13 "
    "189.18 0 193.05 0 Z "
    "M 266.07 0 L 284.07 0 L 304.07 66.67 L 324.07 0 L 342.07 0 C 348.07 0 348.07 0 346.35 5.75 "
    "L 320.08 93.3 C 318.97 97 314.94 100 311.07 100 L 297.07 100 C 293.2 100 289.17 97 288.06 "
    "93.3 L 261.79 5.75 C 260.07 0 260.07 0 266.07 0 Z";

QPainterPath parseWordmarkData(const QString& data) {
  return parsePathData(data, QStringLiteral("in ZOLV wordmark"));
}

const QPainterPath& brandZolvPath() {
  static const QPainterPath path = [] {
    QPainterPath p = parseWordmarkData(QString::fromLatin1(zolvWordmarkPathData));
    p.setFillRule(Qt::OddEvenFill);
    return p;
  }();
  return path;
}

}  // namespace zolv
