/*
 * Paints the table's background in one of four styles and shows it three ways: as a full-screen
 * backdrop, as a rounded preview and as a tappable swatch. TableBackdropPainter::paintStyle is the
 * one entry point. Felts draw a radial ground, a vignette and fixed-seed fibres, then a sheared
 * grid of suit glyphs; the engraved style draws that grid alone over a plain ground. Each suit
 * grid is recorded as a QPicture per style word and rounded size, kept in a process-wide
 * least-recently-used list that is enrolled with the cache census. TableBackdrop keeps a
 * device-pixel image of the whole paint, and the swatch animates its border and tap ripple on two
 * controllers.
 */
#include "widgets/table/table_backdrop.h"
#include "widgets/paint/cache_census.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <list>
#include <random>
#include <utility>

#include "widgets/paint/theme.h"
#include "widgets/paint/animation_controller.h"
#include "widgets/paint/eased_value.h"
#include "widgets/chrome/menu_backdrop.h"
#include "widgets/paint/suit_paths.h"

namespace zolv {

namespace {

// Side of one grid cell of the engraved suit field; each row is also shifted right by one cell.
constexpr double kCell = 68;
constexpr double kPreviewCorner = 12;
// A constant seed, so the felt's fibres land in the same places on every paint and in every cached
// image.
constexpr unsigned kFibreSeed = 65047;

// The process-wide field pictures, least recently used first.
std::list<std::pair<QString, QPicture>>& engravedFieldCache() {
  // Least recently used at the front, so eviction pops the front and a hit is spliced to the back.
  static std::list<std::pair<QString, QPicture>> cache;
  // Enrols the list with the census exactly once, on first use, with its capacity, a live size
  // count and a way to clear it.
  static const bool enrolled = [] {
    cache_census::enrol(QStringLiteral("engraved fields"), table_backdrop::kEngravedFieldCacheSize, false, [] { return static_cast<std::int64_t>(cache.size()); },
                        [] { cache.clear(); });
    return true;
  }();
  (void)enrolled;
  return cache;
}

void paintEngravedField(QPainter& painter, QSizeF size, const QColor& colour) {
  const double w = size.width();
  const double h = size.height();
  // Rows run from -1 to ceil(h / kCell), so glyphs partly above the top edge and below the bottom
  // edge are drawn too; h = 300 gives rows -1..5.
  const int lastRow = static_cast<int>(std::ceil(h / kCell));
  for (int i = -1; i <= lastRow; ++i) {
    // Row i is shifted right by i cells, so the column range is chosen to cover x from about
    // -kCell to w + kCell. For w = 400 and i = 2 it runs from -3 to 5, putting glyph centres
    // between -34 and 510.
    const int firstColumn = static_cast<int>(std::floor((-kCell - kCell * i) / kCell));
    const int lastColumn = static_cast<int>(std::ceil((w + kCell - kCell * i) / kCell));
    for (int j = firstColumn; j <= lastColumn; ++j) {
      // The suit cycles with the column; the double modulo keeps negative columns in 0..3, so j =
      // -3 picks index 1.
      const Suit suit = kAllSuits[((j % 4) + 4) % 4];
      painter.save();
      painter.translate(kCell * j + kCell / 2 + kCell * i, kCell * i + kCell / 2);
      painter.scale(0.36, 0.36);
      // Together with the scale, this puts the path's point (50, 50) on the cell centre, drawn at
      // 0.36 of its size.
      painter.translate(-50, -50);
      painter.fillPath(suitPath(suit), colour);
      painter.restore();
    }
  }
}

// The returned reference stays valid only until a later miss evicts this entry; the caller draws
// it at once.
const QPicture& lookupOrBuildField(const QString& key, QSizeF size, const QColor& colour) {
  auto& cache = engravedFieldCache();
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->first == key) {
      cache.splice(cache.end(), cache, it);  // now the most recently used
      return cache.back().second;
    }
  }
  QPicture picture;
  {
    QPainter recorder(&picture);
    recorder.setRenderHint(QPainter::Antialiasing, true);
    // Clipped to the exact size, although the key holds the size rounded to whole units.
    recorder.setClipRect(QRectF(QPointF(0, 0), size));
    paintEngravedField(recorder, size, colour);
  }
  if (cache.size() >= table_backdrop::kEngravedFieldCacheSize) cache.pop_front();
  cache.emplace_back(key, std::move(picture));
  return cache.back().second;
}

void paintEngraved(QPainter& painter, QSizeF size, const QColor& colour, const QString& styleWord) {
  // Only the plain field gets an opaque ground; a felt's field is drawn over the felt already
  // painted.
  if (styleWord == QLatin1String("plain")) {
    painter.fillRect(QRectF(QPointF(0, 0), size), QColor::fromRgba(kEngravedGround));
  }
  const QPicture& field = lookupOrBuildField(table_backdrop::engravedFieldKey(styleWord, size), size, colour);
  painter.drawPicture(QPointF(0, 0), field);
}

void paintFelt(QPainter& painter, QSizeF size, const FeltPalette& felt, TableBackgroundStyle style) {
  const double w = size.width();
  const double h = size.height();
  const QRectF canvas(0, 0, w, h);
  const double side = 1.44 * std::max(w, h);
  // The ground's light centre sits 0.04 × side above the middle. For 1000 × 600, side is 1440, the
  // centre is (500, 242.4) and the radius is 1512.
  QRadialGradient ground(QPointF(w / 2, h / 2 - 0.08 * side / 2), 1.05 * side);
  ground.setColorAt(0.0, QColor::fromRgba(felt.light));
  ground.setColorAt(0.48, QColor::fromRgba(felt.mid));
  ground.setColorAt(1.0, QColor::fromRgba(felt.dark));
  painter.fillRect(canvas, ground);

  // Clear out to 55 % of half the shorter side, then darkening to 28 % black; beyond the radius
  // the last stop pads on, so the corners get the full darkening.
  QRadialGradient vignette(QPointF(w / 2, h / 2), std::min(w, h) / 2);
  vignette.setColorAt(0.0, Qt::transparent);
  vignette.setColorAt(0.55, Qt::transparent);
  vignette.setColorAt(1.0, withAlpha(0xFF000000, 0.28));
  painter.fillRect(canvas, vignette);

  // Fixed fibres: the same seed on every paint.
  std::mt19937 random(kFibreSeed);
  // Divides the 32-bit draw by 2^32, giving a value in [0, 1).
  auto uniform = [&random] { return static_cast<double>(random()) / 4294967296.0; };
  QPen fibre(withAlpha(0xFFFFFFFF, 0.018), 1);
  fibre.setCapStyle(Qt::RoundCap);
  painter.setPen(fibre);
  const int count = table_backdrop::feltFibreCount(size);
  for (int k = 0; k < count; ++k) {
    const double x = uniform() * w;
    const double y = uniform() * h;
    const double length = 4 + 7 * uniform();
    // Between -0.55 and -0.30 radians; with screen y pointing down, the fibres slant up to the
    // right.
    const double angle = -0.55 + 0.25 * uniform();
    painter.drawLine(QPointF(x, y), QPointF(x + length * std::cos(angle), y + length * std::sin(angle)));
  }
  painter.setPen(Qt::NoPen);

  // The felt's own suit grid is drawn in its mid colour with the lightness cut, keyed by a style
  // word that carries that colour.
  paintEngraved(painter, size, table_backdrop::darken(QColor::fromRgba(felt.mid)),
                table_backdrop::engravedStyleWord(style));
}

QPainterPath roundedSquare(double side) {
  QPainterPath path;
  path.addRoundedRect(QRectF(0, 0, side, side), kPreviewCorner, kPreviewCorner);
  return path;
}

}  // namespace

namespace table_backdrop {

int feltFibreCount(QSizeF size) {
  // One fibre per 2800 square units, kept within 80..220. A 400 × 300 area gives 43, raised to 80;
  // a 1000 × 600 area gives 214.
  const double n = std::round(size.width() * size.height() / 2800.0);
  return static_cast<int>(std::clamp(n, 80.0, 220.0));
}

// Sizes that round to the same whole numbers share one key, and so one cached picture.
QString engravedFieldKey(const QString& styleWord, QSizeF size) {
  return QStringLiteral("v4:%1:%2x%3")
      .arg(styleWord)
      .arg(static_cast<long long>(std::round(size.width())))
      .arg(static_cast<long long>(std::round(size.height())));
}

QString engravedStyleWord(TableBackgroundStyle style) {
  switch (style) {
    // The felt's word carries its palette's mid colour, so each felt gets its own cached field in
    // its own colour.
    case TableBackgroundStyle::greenFelt: return QStringLiteral("felt:%1").arg(kGreenFelt.mid);
    case TableBackgroundStyle::redFelt: return QStringLiteral("felt:%1").arg(kRedFelt.mid);
    case TableBackgroundStyle::black:
    case TableBackgroundStyle::engravedSuits: break;
  }
  return QStringLiteral("plain");
}

QColor darken(const QColor& colour) {
  const QColor hsl = colour.toHsl();
  // Keeps hue, saturation and alpha and scales lightness by 0.72, so a lightness of 0.5 becomes
  // 0.36.
  return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), std::clamp(hsl.lightnessF() * 0.72, 0.0, 1.0),
                          hsl.alphaF());
}

// Oldest first, in the cache's order.
std::vector<QString> engravedFieldCacheKeys() {
  std::vector<QString> keys;
  for (const auto& entry : engravedFieldCache()) keys.push_back(entry.first);
  return keys;
}

}  // namespace table_backdrop

void TableBackdropPainter::paintStyle(QPainter& painter, QSizeF size, TableBackgroundStyle style) {
  // The negated tests also reject NaN sizes, not only zero or negative ones.
  if (!(size.width() > 0) || !(size.height() > 0)) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Intersecting keeps any clip the caller already set, such as the preview's rounded square.
  painter.setClipRect(QRectF(QPointF(0, 0), size), Qt::IntersectClip);
  switch (style) {
    case TableBackgroundStyle::black:
      MenuBackdropPainter::paintFrame(painter, size, MenuBackdrop::kStillPhase);
      break;
    case TableBackgroundStyle::greenFelt: paintFelt(painter, size, kGreenFelt, style); break;
    case TableBackgroundStyle::redFelt: paintFelt(painter, size, kRedFelt, style); break;
    case TableBackgroundStyle::engravedSuits:
      paintEngraved(painter, size, QColor::fromRgba(0xFF000000), QStringLiteral("plain"));
      break;
  }
  painter.restore();
}

// --- the full-screen backdrop ---------------------------------------------------

TableBackdrop::TableBackdrop(TableBackgroundStyle style, QWidget* parent) : QWidget(parent), style_(style) {
  // Clicks pass through to the widgets beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Lets Qt skip erasing first, since the cached image covers the widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

void TableBackdrop::setStyle(TableBackgroundStyle style) {
  if (style == style_) return;
  style_ = style;
  update();
}

void TableBackdrop::paintCached(QPainter& painter, QSizeF size) {
  const double dpr = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
  // Measured in device pixels: 390 × 844 at a ratio of 3 gives a 1170 × 2532 image.
  const QSize pixels(static_cast<int>(std::ceil(size.width() * dpr)), static_cast<int>(std::ceil(size.height() * dpr)));
  if (pixels.isEmpty()) return;
  // The image is rebuilt on a change of pixel size, style or device ratio and reused otherwise;
  // imagesMade_ counts the rebuilds.
  if (image_.isNull() || image_.size() != pixels || imageStyle_ != style_ || image_.devicePixelRatio() != dpr) {
    image_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    image_.setDevicePixelRatio(dpr);
    image_.fill(Qt::transparent);
    QPainter p(&image_);
    TableBackdropPainter::paintStyle(p, size, style_);
    // The image's painter has to end before the image itself is drawn.
    p.end();
    imageStyle_ = style_;
    ++imagesMade_;
  }
  painter.drawImage(QPointF(0, 0), image_);
}

void TableBackdrop::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintCached(painter, QSizeF(size()));
}

// --- preview --------------------------------------------------------------------

TableBackgroundPreview::TableBackgroundPreview(TableBackgroundStyle style, double size, QWidget* parent)
    : QWidget(parent), style_(style), size_(size) {
  // Rounded up so the fixed widget holds the whole fractional square.
  const int side = static_cast<int>(std::ceil(size));
  setFixedSize(side, side);
}

void TableBackgroundPreview::paint(QPainter& painter, TableBackgroundStyle style, double size) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setClipPath(roundedSquare(size), Qt::IntersectClip);
  TableBackdropPainter::paintStyle(painter, QSizeF(size, size), style);
  painter.restore();
}

void TableBackgroundPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, style_, size_);
}

// --- swatch ----------------------------------------------------------------------

TableBackgroundSwatch::TableBackgroundSwatch(TableBackgroundStyle style, bool selected,
                                             std::function<void()> onTap, QWidget* parent, FrameClock* clock)
    : QWidget(parent),
      style_(style),
      selected_(selected),
      onTap_(std::move(onTap)),
      border_(new AnimationController(kBorderMs, this, clock)),
      ripple_(new AnimationController(300, this, clock)) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Lets layouts ask for a height from the width; paintEvent still draws a square of the smaller
  // side.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setCursor(Qt::PointingHandCursor);
  // Sets the starting selection directly, with no animation.
  border_->setValue(selected ? 1 : 0);
  connect(border_, &AnimationController::valueChanged, this, [this] { update(); });
  connect(ripple_, &AnimationController::valueChanged, this, [this] { update(); });
  connect(ripple_, &AnimationController::statusChanged, this, [this](AnimationStatus status) {
    if (status == AnimationStatus::completed) {
      // Resetting puts the ripple back to 0, which paint skips, so a finished ripple leaves no
      // ring behind.
      ripple_->reset();
      update();
    }
  });
}

void TableBackgroundSwatch::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  // Only the border animates; the check mark in paint follows selected_ at once.
  if (selected) border_->forward();
  else border_->reverse();
  update();
}

double TableBackgroundSwatch::selection() const { return border_->value(); }

double TableBackgroundSwatch::borderWidth() const { return 1.5 + 0.5 * selection(); }

QColor TableBackgroundSwatch::borderColor() const {
  return lerpValue(QColor::fromRgba(palette::hairline), QColor::fromRgba(palette::accent), selection());
}

void TableBackgroundSwatch::paint(QPainter& painter, TableBackgroundStyle style, double side, double selection,
                                  bool selected, double rippleProgress, QPointF rippleAt) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QPainterPath shape = roundedSquare(side);
  painter.save();
  painter.setClipPath(shape, Qt::IntersectClip);
  TableBackdropPainter::paintStyle(painter, QSizeF(side, side), style);
  // The ripple's radius grows to 1.5 × side while its alpha fades from 0.12; at progress 0.5 and
  // side 80 the radius is 60 and the alpha 0.06.
  if (rippleProgress > 0 && rippleProgress < 1) {
    const double radius = side * 1.5 * rippleProgress;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(0xFFFFFFFF, 0.12 * (1 - rippleProgress)));
    painter.drawEllipse(rippleAt, radius, radius);
  }
  // Drops the rounded clip, so the border and the check are drawn unclipped.
  painter.restore();

  // Matches borderWidth() and borderColor(), but from the given selection, so static paints need
  // no widget.
  const double width = 1.5 + 0.5 * selection;
  const QColor colour = lerpValue(QColor::fromRgba(palette::hairline), QColor::fromRgba(palette::accent), selection);
  const double half = width / 2;
  QPainterPath edge;
  // Inset by half the pen width so the whole stroke lies inside the square, with the corner radius
  // reduced to follow the same curve.
  edge.addRoundedRect(QRectF(half, half, side - width, side - width), kPreviewCorner - half, kPreviewCorner - half);
  painter.strokePath(edge, QPen(colour, width));

  if (selected) {
    // A filled check circle of 16 px, 8 px in from the lower right corner.
    const QRectF circle(side - 8 - 16, side - 8 - 16, 16, 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(palette::accent));
    painter.drawEllipse(circle);
    QPen tick(QColor::fromRgba(0xFFFFFFFF), 1.8);
    tick.setCapStyle(Qt::RoundCap);
    tick.setJoinStyle(Qt::RoundJoin);
    painter.setPen(tick);
    painter.setBrush(Qt::NoBrush);
    QPainterPath check;
    check.moveTo(circle.left() + 4.4, circle.top() + 8.4);
    check.lineTo(circle.left() + 7.0, circle.top() + 11.0);
    check.lineTo(circle.left() + 11.8, circle.top() + 5.6);
    painter.drawPath(check);
  }
  painter.restore();
}

void TableBackgroundSwatch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Uses the smaller side, since the layout may not honour height-for-width.
  const double side = std::min(width(), height());
  paint(painter, style_, side, selection(), selected_, ripple_->value(), rippleAt_);
}

void TableBackgroundSwatch::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  rippleAt_ = event->position();
  // Restarts the ripple from 0 at the press point, even if one is still running.
  ripple_->forward(0);
  event->accept();
}

void TableBackgroundSwatch::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  event->accept();
  // Counts as a tap only when the release lands inside the swatch.
  if (rect().contains(event->position().toPoint()) && onTap_) {
    // Calls a local copy, so the call still completes if it replaces onTap_; nothing touches the
    // swatch afterwards.
    const std::function<void()> action = onTap_;
    action();
  }
}

}  // namespace zolv
