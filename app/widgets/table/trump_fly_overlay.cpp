/*
 * Paints the two flights into the trump badge. Both ease their progress with ease-in-out cubic and
 * interpolate the centre between `from` and `to`. TrumpFlyOverlay also interpolates the side of a
 * square and draws either a bare glowing number or a suit badge in it. BidOrbFlyOverlay
 * interpolates a white orb's diameter and fades the orb out near the end. Each widget stores its
 * ends (and content); its setters store new values and repaint, and paintOverlay passes the
 * progress to the matching static paint. TrumpFlyOverlay reads its badge size from the layout at
 * every paint.
 */
#include "widgets/table/trump_fly_overlay.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "widgets/paint/blur_effects.h"
#include "widgets/paint/curves.h"
#include "widgets/paint/eased_value.h"
#include "widgets/table/energy_orb.h"
#include "widgets/table/game_layout.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/paint/theme.h"

namespace zolv {

namespace {

constexpr double kAmountEndSize = 28;
constexpr double kMinStartSize = 56;
constexpr int kAmountWeight = 900;

// Clamping before easing holds progress values outside 0..1 at the flight's ends.
double eased(double progress) { return curves::easeInOutCubic().valueForProgress(std::clamp(progress, 0.0, 1.0)); }

// The bid figure: white, weight 900, centred on its ink, over two white glows.
void paintAmount(QPainter& painter, int amount, QPointF center, double textSize) {
  const QString text = QString::number(amount);
  const QPainterPath unit = fonts::unitPath(text, kAmountWeight, false);
  // The unit path is treated as set at size 100, so a text size of 28 scales it by 0.28.
  const double k = textSize / 100.0;
  QTransform place;
  place.translate(center.x(), center.y());
  place.scale(k, k);
  // QTransform steps apply last-first: the path's bounding box is centred on the origin, scaled,
  // and then moved to `center`, so the ink is centred rather than the baseline.
  place.translate(-unit.boundingRect().center().x(), -unit.boundingRect().center().y());
  const QPainterPath glyphs = place.map(unit);
  const QColor white(Qt::white);
  // Both glows are laid under the solid figure, which is filled last on top of them.
  blur::fillBlurredPath(painter, glyphs, withAlpha(white, 0.55), blur::radiusToSigma(8));
  blur::fillBlurredPath(painter, glyphs, withAlpha(white, 0.35), blur::radiusToSigma(14));
  painter.fillPath(glyphs, white);
}

}  // namespace

// --- TrumpFlyOverlay ----------------------------------------------------------

TrumpFlyOverlay::TrumpFlyOverlay(BadgeContent content, QPointF from, QPointF to, QWidget* parent)
    : ProgressOverlay(parent), content_(std::move(content)), from_(from), to_(to) {}

void TrumpFlyOverlay::setContent(const BadgeContent& content) {
  content_ = content;
  update();
}

void TrumpFlyOverlay::setEnds(QPointF from, QPointF to) {
  from_ = from;
  to_ = to;
  update();
}

bool TrumpFlyOverlay::amountMode(const BadgeContent& content) {
  // Content with a suit or a label flies as a badge even when it also carries an amount.
  return !content.suit && !content.label && content.amount.has_value();
}

TrumpFlyOverlay::Frame TrumpFlyOverlay::frameAt(const BadgeContent& content, double progress, QPointF from,
                                                QPointF to, double badgeSize) {
  const double t = eased(progress);
  // A badge size of 32 gives 44.8, which is raised to 56; a badge size of 48 gives a start of
  // 67.2.
  const double startSize = std::max(1.4 * badgeSize, kMinStartSize);
  // A bare number always ends at 28, whatever the badge size.
  const double endSize = amountMode(content) ? kAmountEndSize : badgeSize;
  return Frame{lerpValue(from, to, t), lerpValue(startSize, endSize, t)};
}

// A square of 56 gives text of 40.3, and one of 28 gives 20.2; above a side of about 58.3, the
// text stays at 42.
double TrumpFlyOverlay::amountTextSize(double size) { return std::clamp(0.72 * size, 14.0, 42.0); }

void TrumpFlyOverlay::paint(QPainter& painter, const BadgeContent& content, double progress, QPointF from,
                            QPointF to, double badgeSize) {
  const Frame frame = frameAt(content, progress, from, to, badgeSize);
  // The negated test also skips a NaN size.
  if (!(frame.size > 0)) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  if (amountMode(content)) {
    paintAmount(painter, *content.amount, frame.center, amountTextSize(frame.size));
  } else {
    // The badge is painted in a square that starts at the origin, so the painter is moved to the
    // square's top-left corner.
    painter.translate(frame.center - QPointF(frame.size / 2, frame.size / 2));
    SuitBidBadge::paint(painter, content, frame.size);
  }
  painter.restore();
}

void TrumpFlyOverlay::paintOverlay(QPainter& painter, double progress) {
  // The badge size is read on each paint, so a layout change during the flight is picked up at
  // once.
  paint(painter, content_, progress, from_, to_, GameLayout::of(this).badgeSize);
}

// --- BidOrbFlyOverlay ---------------------------------------------------------

BidOrbFlyOverlay::BidOrbFlyOverlay(QPointF from, QPointF to, double startDiameter, double endDiameter,
                                   QWidget* parent)
    : ProgressOverlay(parent), from_(from), to_(to), startDiameter_(startDiameter), endDiameter_(endDiameter) {}

void BidOrbFlyOverlay::setEnds(QPointF from, QPointF to) {
  from_ = from;
  to_ = to;
  update();
}

BidOrbFlyOverlay::Frame BidOrbFlyOverlay::frameAt(double progress, QPointF from, QPointF to, double startDiameter,
                                                  double endDiameter) {
  const double t = eased(progress);
  // The fade follows the eased value, not the raw progress: t = 0.925 gives an opacity of 0.5.
  const double opacity = t <= 0.85 ? 1.0 : std::clamp(1 - (t - 0.85) / 0.15, 0.0, 1.0);
  return Frame{lerpValue(from, to, t), lerpValue(startDiameter, endDiameter, t), opacity};
}

void BidOrbFlyOverlay::paint(QPainter& painter, double progress, QPointF from, QPointF to, double startDiameter,
                             double endDiameter) {
  const Frame frame = frameAt(progress, from, to, startDiameter, endDiameter);
  // The negated diameter test also skips a NaN diameter.
  if (frame.opacity <= 0 || !(frame.diameter > 0)) return;
  painter.save();
  // The fade is multiplied into the painter's opacity, so an outer fade still applies.
  painter.setOpacity(painter.opacity() * frame.opacity);
  EnergyOrb::paintCentered(painter, frame.center, QColor(Qt::white), frame.diameter, false);
  painter.restore();
}

void BidOrbFlyOverlay::paintOverlay(QPainter& painter, double progress) {
  paint(painter, progress, from_, to_, startDiameter_, endDiameter_);
}

}  // namespace zolv
