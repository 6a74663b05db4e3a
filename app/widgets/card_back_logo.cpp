#include "widgets/card_back_logo.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <numbers>

#include "widgets/brand_spade.h"
#include "widgets/zolv_brand_logo.h"

namespace zolv {

namespace {

// Placement of the brand art, as fractions of the painted area: the wordmark
// and spade sizes of its shorter side, x positions of its width, y positions
// of its height.
struct BrandTune {
  double wordmarkHeight;
  double wordmarkLeft;
  double wordmarkTop;
  double spadeSize;
  double spadeCenterX;
  double spadeCenterY;
};

constexpr BrandTune kUpright{0.28, 0.07, 0.1, 0.6, 0.78, 0.78};
constexpr BrandTune kTurned{0.26, 0.08, 0.1, 0.9, 0.68, 0.82};

}  // namespace

void paintCardBack(QPainter& painter, QSizeF size, double corner, int logoQuarterTurns) {
  const double w = size.width();
  const double h = size.height();
  if (w <= 1 || h <= 1) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);

  QPainterPath body;
  body.addRoundedRect(QRectF(QPointF(0.5, 0.5), QPointF(w - 0.5, h - 0.5)), corner, corner);
  painter.fillPath(body, QColor::fromRgba(0xFF1A1B20));
  painter.strokePath(body, QPen(QColor::fromRgba(0xFF2A2F38), 1.0));

  painter.setClipPath(body, Qt::IntersectClip);
  double a = w;
  double b = h;
  BrandTune tune = kUpright;
  if (logoQuarterTurns != 0) {
    painter.translate(w / 2, h / 2);
    painter.rotate(logoQuarterTurns * 90.0);
    painter.translate(-h / 2, -w / 2);
    a = h;
    b = w;
    tune = kTurned;
  }
  const double shorter = std::min(a, b);
  paintEngravedZolvWordmark(painter, QPointF(a * tune.wordmarkLeft, b * tune.wordmarkTop),
                            shorter * tune.wordmarkHeight);
  paintBrandSpade(painter, QPointF(a * tune.spadeCenterX, b * tune.spadeCenterY), shorter * tune.spadeSize);
  painter.restore();
}

}  // namespace zolv
