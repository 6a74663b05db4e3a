/*
 * Paints the ZOLV wordmark as an engraving in three passes over a base fill, and lays out the logo
 * row: the wordmark, then the brand spade, scaled and centred in a box 68/200 as tall as it is
 * wide. The wordmark widget keeps its painting under a key built from its height and can run an
 * action on a left tap. The logo widget moves its spade into its own parent when it has one and
 * places it again after each move, resize, show, hide, reparent or z-order event. The static paint
 * draws the same layout onto any painter, with no widgets.
 */
#include "widgets/chrome/zolv_brand_logo.h"

#include <QDataStream>
#include <QGraphicsOpacityEffect>
#include <QIODevice>
#include <QImage>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "widgets/paint/blur_effects.h"
#include "widgets/paint/brand_spade.h"
#include "widgets/paint/paint_layers.h"
#include "widgets/paint/zolv_wordmark_path.h"

namespace zolv {

namespace {

constexpr QRgb kBase = 0xFF15161B;

// Keeps the layer's pixels only where `path` covers them. (Filling the path
// with destination-in would leave the pixels outside the path untouched.)
void keepInside(OffscreenLayer& layer, const QPainterPath& path) {
  QPainter& p = layer.painter();
  // The mask matches the layer image's pixel size and is painted with the layer's world transform,
  // so the path lands where the layer's painter would draw it.
  QImage mask(layer.image().size(), QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  {
    QPainter m(&mask);
    m.setRenderHint(QPainter::Antialiasing, true);
    m.setWorldTransform(p.worldTransform());
    m.fillPath(path, Qt::white);
  }
  p.save();
  p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  drawImageAtDevicePixels(p, QPoint(0, 0), mask);
  p.restore();
}

}  // namespace

// Depth in path units: height 100 gives 1.5, height 50 gives 3 clamped to 2.8, and height 200
// gives 0.75 raised to 1.2. Small wordmarks are cut relatively deeper.
double engravedWordmarkDepth(double height) { return std::clamp(1.5 / (height / 100.0), 1.2, 2.8); }

void paintEngravedZolvWordmark(QPainter& painter, QPointF origin, double height) {
  const double s = height / 100.0;
  // A zero or negative height draws nothing.
  if (s <= 0) return;
  const QPainterPath& path = brandZolvPath();
  const QColor base = QColor::fromRgba(kBase);

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.translate(origin);
  painter.scale(s, s);
  painter.fillPath(path, base);

  const double k = engravedWordmarkDepth(height);
  // The margin covers the shadow's offset and blur; at height 100, k is 1.5 and the margin is 6.5
  // path units on each side.
  const double grow = 3 * k + 2;
  const QRectF working = path.boundingRect().adjusted(-grow, -grow, grow, grow);

  {
    // Inner shadow: the path moved up-left, blurred, kept inside the letters.
    OffscreenLayer layer(painter, working);
    QPainter& p = layer.painter();
    p.save();
    p.translate(-k, -k);
    blur::fillBlurredPath(p, path, QColor::fromRgba(0xB3000000), 0.5 * k);
    p.restore();
    keepInside(layer, path);
    layer.merge();
  }

  // Cover the shadow again except along the upper-left inner edges.
  painter.save();
  painter.setClipPath(path, Qt::IntersectClip);
  // Clipped to the letters, the copy moved down and right by 0.95k leaves a band about 0.95k wide
  // exposed; at height 100 that is about 1.4 path units.
  painter.translate(0.95 * k, 0.95 * k);
  painter.fillPath(path, base);
  painter.restore();

  {
    // Lower highlight: the path minus itself moved up-left.
    OffscreenLayer layer(painter, working);
    QPainter& p = layer.painter();
    p.fillPath(path, QColor::fromRgba(0x24FFFFFF));
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    // What survives is a band about 0.55k wide along the lower-right edges of the letters, about
    // 0.8 path units at height 100.
    p.translate(-0.55 * k, -0.55 * k);
    p.fillPath(path, Qt::black);
    p.restore();
    layer.merge();
  }
  painter.restore();
}

// --- widgets ---------------------------------------------------------------------

EngravedZolvWordmark::EngravedZolvWordmark(double width, double height, std::function<void()> onTap,
                                           QWidget* parent)
    : QWidget(parent), height_(height), onTap_(std::move(onTap)) {
  // Rounded up, so the widget is never smaller than the fractional size.
  setFixedSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
  // Without an action, the mouse passes through and the cursor stays as it is.
  if (!onTap_) setAttribute(Qt::WA_TransparentForMouseEvents);
  else setCursor(Qt::PointingHandCursor);
}

void EngravedZolvWordmark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The engraving (two blurred layers) stands still: painted once for its
  // height and kept (see paintKeptLayer).
  QByteArray key("engraved-wordmark");
  {
    // The height is part of the key, so each height keeps its own painting.
    QDataStream out(&key, QIODevice::Append);
    out << height_;
  }
  const double s = height_ / 100.0;
  // The same margin as the engraving uses, scaled to widget units, so the kept layer also covers
  // the shadow that spills past the widget's rect.
  const double grow = 3 * engravedWordmarkDepth(height_) + 2;
  const QRectF reach = brandZolvPath().boundingRect().adjusted(-grow, -grow, grow, grow);
  const QRectF bounds(reach.left() * s, reach.top() * s, reach.width() * s, reach.height() * s);
  paintKeptLayer(painter, key, bounds.united(QRectF(rect())),
                 [this](QPainter& p) { paintEngravedZolvWordmark(p, QPointF(0, 0), height_); });
}

void EngravedZolvWordmark::mouseReleaseEvent(QMouseEvent* event) {
  // Other buttons, and any release when there is no action, get the default handling.
  if (!onTap_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  event->accept();
  // The action fires only when the button is released inside the widget.
  if (rect().contains(event->position().toPoint())) {
    // Runs a copy, so the action may replace the handler or destroy the widget while it runs.
    const std::function<void()> action = onTap_;
    action();
  }
}

namespace {

struct LogoGeometry {
  double scale;
  QPointF rowOrigin;  // in the box
};

// The row is scaled to fit inside the box on both axes and then centred, so any spare room is
// split evenly between the two sides.
LogoGeometry logoGeometry(double width) {
  const double height = width * 68.0 / 200.0;
  const double scale = std::min(width / ZolvBrandLogo::kRowWidth, height / ZolvBrandLogo::kRowHeight);
  return {scale, QPointF((width - ZolvBrandLogo::kRowWidth * scale) / 2,
                         (height - ZolvBrandLogo::kRowHeight * scale) / 2)};
}

// Item positions within the unscaled row.
QPointF wordmarkAt() { return QPointF(0, (ZolvBrandLogo::kRowHeight - ZolvBrandLogo::kWordmarkHeight) / 2); }
QPointF spadeAt() {
  return QPointF(ZolvBrandLogo::kWordmarkWidth + ZolvBrandLogo::kGap,
                 (ZolvBrandLogo::kRowHeight - ZolvBrandLogo::kSpadeSize) / 2);
}

}  // namespace

ZolvBrandLogo::ZolvBrandLogo(std::optional<LocatorKey> spadeKey, double wordmarkOpacity, double spadeOpacity,
                             std::function<void()> onWordmarkTap, double width, QWidget* parent, FrameClock* clock)
    : QWidget(parent), width_(width > 0 ? width : 200) {
  setFixedSize(static_cast<int>(std::ceil(boxWidth())), static_cast<int>(std::ceil(boxHeight())));
  setAccessibleName(QStringLiteral("ZOLV"));
  const LogoGeometry g = logoGeometry(width_);
  const double wordmarkOpacityClamped = std::clamp(wordmarkOpacity, 0.0, 1.0);
  const double spadeOpacityClamped = std::clamp(spadeOpacity, 0.0, 1.0);

  wordmark_ = new EngravedZolvWordmark(kWordmarkWidth * g.scale, kWordmarkHeight * g.scale,
                                       std::move(onWordmarkTap), this);
  wordmark_->move((g.rowOrigin + wordmarkAt() * g.scale).toPoint());
  wordmark_->setAccessibleName(QString());
  // Only an opacity below 1 gets an effect; full opacity is drawn without one.
  if (wordmarkOpacityClamped < 1) {
    auto* fade = new QGraphicsOpacityEffect(wordmark_);
    fade->setOpacity(wordmarkOpacityClamped);
    wordmark_->setGraphicsEffect(fade);
  }

  spade_ = new BrandSpade(kSpadeSize * g.scale, 1, spadeOpacityClamped >= 1, true, true, true, this, clock);
  // Stored in the logo's own coordinates; placeSpade adds the logo's position when the spade lives
  // in the parent.
  spadeAt_ = g.rowOrigin + spadeAt() * g.scale;
  spade_->placeBox(spadeAt_);
  spade_->setLocatorKey(spadeKey);
  spade_->setAccessibleName(QString());
  if (spadeOpacityClamped < 1) {
    auto* fade = new QGraphicsOpacityEffect(spade_);
    fade->setOpacity(spadeOpacityClamped);
    spade_->setGraphicsEffect(fade);
  }
  // Run now as well, so a logo built with a parent moves its spade there at once.
  placeSpade();
}

ZolvBrandLogo::~ZolvBrandLogo() {
  // A spade moved into the parent is not deleted along with the logo, so it is deleted here; the
  // pointer is null if the parent has already deleted it.
  if (spade_ != nullptr && spade_->parentWidget() != this) delete spade_.data();
}

bool ZolvBrandLogo::event(QEvent* event) {
  // The base class runs first, so pos() and isHidden() already reflect the event.
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange: placeSpade(); break;
    default: break;
  }
  return handled;
}

void ZolvBrandLogo::placeSpade() {
  if (spade_ == nullptr) return;
  QWidget* host = parentWidget() != nullptr ? parentWidget() : this;
  if (spade_->parentWidget() != host) {
    spade_->setParent(host);
    // Reparenting hides a widget, so it is shown again here; in the parent, setVisible below takes
    // care of this.
    if (host == this) spade_->show();
  }
  if (host == this) {
    spade_->placeBox(spadeAt_);
    return;
  }
  spade_->placeBox(spadeAt_ + QPointF(pos()));
  spade_->setVisible(!isHidden());
  // Raised each time, so the spade stays above its siblings, the logo included.
  spade_->raise();
}

BrandSpade* ZolvBrandLogo::spade() const { return spade_.data(); }

double ZolvBrandLogo::rowScale() const { return logoGeometry(width_).scale; }

QRectF ZolvBrandLogo::rowRect() const {
  const LogoGeometry g = logoGeometry(width_);
  // In the logo box's coordinates, at the row's scaled size.
  return QRectF(g.rowOrigin, QSizeF(kRowWidth, kRowHeight) * g.scale);
}

void ZolvBrandLogo::paint(QPainter& painter, double width, double wordmarkOpacity, double spadeOpacity,
                          double breath) {
  const LogoGeometry g = logoGeometry(width);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.translate(g.rowOrigin);
  painter.scale(g.scale, g.scale);
  painter.save();
  // Multiplied into the painter's current opacity, so outer fades still apply.
  painter.setOpacity(painter.opacity() * std::clamp(wordmarkOpacity, 0.0, 1.0));
  paintEngravedZolvWordmark(painter, wordmarkAt(), kWordmarkHeight);
  painter.restore();
  const double spade = std::clamp(spadeOpacity, 0.0, 1.0);
  if (spade > 0) {
    // The breath scale is applied about the spade's centre, so the spade grows and shrinks in
    // place; a breath of 1 leaves it unchanged.
    painter.translate(spadeAt() + QPointF(kSpadeSize / 2, kSpadeSize / 2));
    painter.scale(breath, breath);
    painter.translate(-kSpadeSize / 2, -kSpadeSize / 2);
    BrandSpade::paint(painter, kSpadeSize, spade, true, true);
  }
  painter.restore();
}

}  // namespace zolv
