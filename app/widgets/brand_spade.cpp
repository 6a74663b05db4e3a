/*
 * Paints a shape drawn in a 100-unit box in the pink brand finish. The painter is moved to the
 * centre, optionally turned with perspective, and scaled so the box spans `size` pixels. The
 * layers then go down in order: an optional blurred accent glow shifted down, the radial pink
 * body, a white highlight kept to the body's pixels, and an optional dark rim. paintBrandSpade and
 * the watermark feed it the brand spade path.
 */
#include "widgets/brand_spade.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QRadialGradient>

#include <algorithm>

#include "theme.h"
#include "widgets/blur_effects.h"
#include "widgets/paint_layers.h"
#include "widgets/suit_paths.h"

namespace zolv {

namespace {

QColor scaled(QRgb color, double opacity) { return withAlpha(color, qAlpha(color) / 255.0 * opacity); }

}  // namespace

void paintBrandSuitPath(QPainter& painter, QPointF center, const QPainterPath& path, double opacity,
                        double size, const BrandFinish& finish) {
  if (opacity <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.translate(center);
  // The turn is applied at the centre, before the move to the box's corner, so the shape turns
  // about its own vertical centre line.
  if (finish.flipY != 0) {
    painter.setWorldTransform(toPaintTransform(perspectiveRotationY(finish.flipY)), true);
  }
  painter.translate(-size / 2, -size / 2);
  // With size 220 the scale is 2.2, so box coordinates 0 to 100 land centred on `center`.
  painter.scale(size / 100.0, size / 100.0);

  if (finish.drawGlow) {
    painter.save();
    painter.translate(0, 3);
    // Sigma 8 is in box units; fillBlurredPath scales it by the device transform, giving 17.6
    // pixels at size 220.
    blur::fillBlurredPath(painter, path, scaled(palette::accent, 0.38 * opacity), 8.0);
    painter.restore();
  }

  QRadialGradient body(QPointF(32.5, 22.725), 115);
  body.setColorAt(0.0, scaled(0xFFFF9AC8, opacity));
  body.setColorAt(0.38, scaled(0xFFFF5A9E, opacity));
  body.setColorAt(0.72, scaled(0xFFFF3B7A, opacity));
  body.setColorAt(1.0, scaled(0xFFD81B7A, opacity));
  body.setSpread(QGradient::PadSpread);
  painter.fillPath(path, body);

  QLinearGradient highlight(QPointF(10, 0), QPointF(60, 68.175));
  highlight.setColorAt(0.0, withAlpha(0xFFFFFFFF, opacity / 3.0));
  highlight.setColorAt(1.0, withAlpha(0xFFFFFFFF, 0.0));
  painter.save();
  // SourceAtop keeps the body's alpha, so at the watermark's opacity of 0.022 the highlight does
  // not make the shape more opaque.
  painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
  painter.fillPath(path, highlight);
  painter.restore();

  if (finish.drawRim) {
    QPen rim(scaled(0xFF8E1050, 0.35 * opacity), 1.2);
    rim.setJoinStyle(Qt::MiterJoin);
    painter.strokePath(path, rim);
  }
  painter.restore();
}

void paintBrandSpade(QPainter& painter, QPointF center, double size, double opacity, bool drawRim,
                     bool drawGlow) {
  paintBrandSuitPath(painter, center, brandSpadePath(), opacity, size, BrandFinish{drawRim, drawGlow, 0});
}

BrandSpadeWatermark::BrandSpadeWatermark(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(static_cast<int>(kSize), static_cast<int>(kSize));
}

void BrandSpadeWatermark::paint(QPainter& painter, const QRectF& box) {
  paintBrandSpade(painter, box.center(), std::min(box.width(), box.height()), kOpacity, true, true);
}

void BrandSpadeWatermark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, QRectF(rect()));
}

}  // namespace zolv
