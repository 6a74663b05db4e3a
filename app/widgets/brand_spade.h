#pragma once

// The brand finish: any shape of the 100-unit box painted in the pink of the
// brand, with a soft glow below, a highlight and a dark rim.

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace zolv {

struct BrandFinish {
  bool drawRim = true;
  bool drawGlow = true;
  // Turns the shape about its vertical axis, with perspective (radians).
  double flipY = 0;
};

// Paints `path` (a 100-unit-box shape) centred on `center`, `size` pixels
// wide, in the brand finish; `opacity` scales every colour's alpha and at 0
// or below nothing is painted.
void paintBrandSuitPath(QPainter& painter, QPointF center, const QPainterPath& path, double opacity,
                        double size, const BrandFinish& finish = {});

// The brand spade in the brand finish.
void paintBrandSpade(QPainter& painter, QPointF center, double size, double opacity = 1.0,
                     bool drawRim = true, bool drawGlow = true);

// The faint brand spade behind the menus: 220 across at opacity 0.022, with
// rim and glow, still. Its widget lets every pointer event through.
class BrandSpadeWatermark : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kSize = 220;
  static constexpr double kOpacity = 0.022;

  explicit BrandSpadeWatermark(QWidget* parent = nullptr);
  // Paints the watermark filling the square `box`.
  static void paint(QPainter& painter, const QRectF& box);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zolv
