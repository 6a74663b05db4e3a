#include "widgets/table/cut_deck.h"

// How the cut deck looks: one packet, the deck of two, the hand-off flight and
// the overlay's panel (its lines, the deck and the "Close" pill), each painted
// from explicit inputs.

#include <QEvent>
#include <QHideEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStringList>
#include <QTouchEvent>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/haptic_feedback.h"
#include "platform/table_sounds.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/paint/animation_controller.h"
#include "widgets/paint/cache_census.h"
#include "widgets/paint/curves.h"
#include "widgets/paint/eased_value.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/paint/paint_layers.h"
#include "widgets/paint/theme.h"
#include "widgets/table/action_directive.h"
#include "widgets/table/card_back_logo.h"
#include "widgets/table/felt_prompt_backdrop.h"
#include "widgets/table/table_durations.h"

namespace zolv {

namespace {

// The deck's geometry in art units.
constexpr double kDeckThickness = 66;
constexpr double kFaceHeight = 54;
constexpr double kPacketGap = 3.5;
constexpr double kSwingX = 14;
constexpr double kSwingAngle = -0.10471975511965977;  // 6 degrees, counter-clockwise
constexpr double kTopFaceShare = kFaceHeight / 177.5;

// The top face: a 226 x 92 card back tilted back by 58 degrees with depth.
constexpr double kFaceTilt = 1.0122909661567112;
constexpr double kFacePerspective = -0.002;
constexpr QSizeF kFaceBackSize{226, 92};

constexpr QRgb kEdgeBand = palette::cardIvory;  // 0xFFF7F3EA
constexpr QRgb kStripeDark = palette::hairline;  // 0xFF2A2F38
constexpr QRgb kStripeLight = 0xFFA39E93;
constexpr double kStripeAlpha = 0.35;

// Panel.
constexpr double kLineGap = 8;
constexpr double kDeckGap = 16;
constexpr double kCloseHeight = 36;
constexpr double kMaxTextWidth = 440;

// Zero at both ends of the swap and `m` half-way.
double tri(double w, double m) { return w <= 0.5 ? lerpValue(0, m, 2 * w) : lerpValue(m, 0, 2 * (w - 0.5)); }

fonts::TextStyle headlineStyle() {
  fonts::TextStyle style;
  style.size = 22;
  style.weight = 800;
  return style;
}

fonts::TextStyle titleStyle() {
  fonts::TextStyle style;
  style.size = 18;
  style.weight = 700;
  return style;
}

fonts::TextStyle hintStyle() {
  fonts::TextStyle style;
  style.size = 13;
  return style;
}

// Greedy word wrap to `width` (a word longer than the line stands alone).
QStringList wrapLines(const QString& text, const fonts::TextStyle& style, double width) {
  QStringList lines;
  QString line;
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    if (!line.isEmpty() && fonts::measure(candidate, style).width > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = candidate;
    }
  }
  lines.push_back(line);  // an empty text keeps its one (empty) line
  return lines;
}

double blockHeight(const QStringList& lines, const fonts::TextStyle& style) {
  return static_cast<double>(lines.size()) * fonts::measure(QStringLiteral("Ag"), style).height;
}

void paintCentredLines(QPainter& painter, const QStringList& lines, const fonts::TextStyle& style,
                       const QRectF& box, QRgb colour) {
  const double lineHeight = fonts::measure(QStringLiteral("Ag"), style).height;
  double y = box.top();
  for (const QString& line : lines) {
    const double w = fonts::measure(line, style).width;
    fonts::paint(painter, line, style, QPointF(box.center().x() - w / 2, y), QColor::fromRgba(colour));
    y += lineHeight;
  }
}

double textWidth(QSizeF size, const GameLayout& layout) {
  const double room = size.width() - 2 * FeltPromptBackdrop::kPadding.left() - 16;
  return std::max(kCutDeckArtSize.width() * layout.scale, std::min(room, kMaxTextWidth));
}

QSizeF closeSize() {
  const ChromeButtonOptions options = CutDeckOverlay::closeOptions();
  fonts::TextStyle style;
  style.size = options.fontSize;
  style.weight = options.fontWeight;
  const double label = fonts::measure(options.label, style).width;
  return QSizeF(std::ceil(label + options.padding.left() + options.padding.right()), kCloseHeight);
}

// The headline, title and hint lines of a panel, in the panel's coordinates.
void paintLines(QPainter& painter, const CutDeckOverlay::PanelLayout& panel, const CutDeckLook& look, double width) {
  if (look.headline) {
    paintCentredLines(painter, wrapLines(*look.headline, headlineStyle(), width), headlineStyle(), panel.headline,
                      palette::textPrimary);
  }
  if (look.title) {
    paintCentredLines(painter, wrapLines(*look.title, titleStyle(), width), titleStyle(), panel.title,
                      palette::textPrimary);
    if (!look.directive && look.hint) {
      paintCentredLines(painter, wrapLines(*look.hint, hintStyle(), width), hintStyle(), panel.hint,
                        palette::textSecondary);
    }
  }
}

// The lines stay the same through a whole cut while the deck moves under
// them, so they are drawn once into a picture and copied afterwards, as long
// as the panel lies on whole device pixels (else they are painted directly).
void paintLinesCached(QPainter& painter, const CutDeckOverlay::PanelLayout& panel, const CutDeckLook& look,
                      double width) {
  const QTransform device = painter.deviceTransform();
  const QRectF area = panel.panel;
  const QPointF origin = device.map(area.topLeft());
  const bool whole = device.type() <= QTransform::TxScale && device.m11() == device.m22() &&
                     origin == QPointF(std::round(origin.x()), std::round(origin.y()));
  if (!whole || !(device.m11() > 0)) return paintLines(painter, panel, look, width);

  const double scale = device.m11();
  const QString key = look.headline.value_or(QString()) + QChar(0x1F) + look.title.value_or(QString()) +
                      QChar(0x1F) + (look.directive ? QString() : look.hint.value_or(QString())) + QChar(0x1F) +
                      QString::number(width) + QChar(0x1F) + QString::number(scale) + QChar(0x1F) +
                      QString::number(area.width()) + QLatin1Char('x') + QString::number(area.height());
  static QString cachedKey;
  static QImage cached;
  if (key != cachedKey) {
    QImage image(QSize(static_cast<int>(std::ceil(area.width() * scale)),
                       static_cast<int>(std::ceil(area.height() * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(scale, scale);
    p.translate(-area.topLeft());
    paintLines(p, panel, look, width);
    p.end();
    cached = image;
    cachedKey = key;
  }
  drawImageAtDevicePixels(painter, origin.toPoint(), cached);
}

// --- the top face, made once per face height and resolution ---------------

std::uint64_t gFaceRenders = 0;

QImage renderFace(double faceHeight, double resolution) {
  const QSize pixels(static_cast<int>(std::ceil(CutPile::kArtWidth * resolution)),
                     static_cast<int>(std::ceil(faceHeight * resolution)));
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setRenderHint(QPainter::SmoothPixmapTransform, true);
  p.scale(resolution, resolution);
  p.setClipRect(QRectF(0, 0, CutPile::kArtWidth, faceHeight));
  QMatrix4x4 m;
  m.translate(static_cast<float>(CutPile::kArtWidth / 2), static_cast<float>(faceHeight));
  m *= perspectiveRotationX(kFaceTilt, kFacePerspective);
  m.translate(static_cast<float>(-CutPile::kArtWidth / 2), static_cast<float>(-kFaceBackSize.height()));
  p.setTransform(toPaintTransform(m), true);
  paintCardBack(p, kFaceBackSize, 6, -1);
  p.end();
  ++gFaceRenders;
  return image;
}

// A picture is reused for any need up to twice finer than it, so a deck that
// shrinks in flight makes a handful of pictures once and then none.
const QImage& faceImage(double faceHeight, double pixelScale) {
  struct Key {
    int height;
    int eighths;
    bool operator<(const Key& o) const { return std::tie(height, eighths) < std::tie(o.height, o.eighths); }
  };
  static std::map<Key, QImage> cache;
  static const bool enrolled = [] {
    cache_census::enrol(QStringLiteral("deck faces"), 24, false, [] { return static_cast<std::int64_t>(cache.size()); },
                        [] { cache.clear(); });
    return true;
  }();
  (void)enrolled;
  const int height = static_cast<int>(std::lround(faceHeight * 16));
  const int need = std::clamp(static_cast<int>(std::ceil(pixelScale * 8 - 1e-9)), 1, 64);
  auto it = cache.lower_bound(Key{height, need});
  if (it != cache.end() && it->first.height == height && it->first.eighths <= 2 * need) return it->second;
  if (cache.size() >= 24) cache.clear();
  return cache.emplace(Key{height, need}, renderFace(faceHeight, need / 8.0)).first->second;
}

double pixelScaleOf(const QPainter& painter) {
  const QTransform t = painter.deviceTransform();
  return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
}

}  // namespace

ChromeButtonOptions CutDeckOverlay::closeOptions() {
  ChromeButtonOptions options;
  options.label = QStringLiteral("Close");
  options.height = kCloseHeight;
  options.padding = QMarginsF(18, 8, 18, 8);
  options.labelColor = QColor::fromRgba(palette::textSecondary);
  options.fontSize = 14;
  options.fontWeight = 600;
  return options;
}

// --- one packet ---------------------------------------------------------------

void CutPile::paint(QPainter& painter) const {
  const double a = faceHeight;
  const double b = thickness;
  painter.save();
  const QPointF centre(kArtWidth / 2, (a + b) / 2);
  painter.translate(centre);
  painter.rotate(rotation * 180.0 / std::numbers::pi);
  painter.scale(scale, scale);
  painter.translate(-centre);

  if (a > 0.5 && faceOpacity > 0) {
    const QImage& face = faceImage(a, pixelScaleOf(painter));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setOpacity(painter.opacity() * std::clamp(faceOpacity, 0.0, 1.0));
    painter.drawImage(QRectF(0, 0, kArtWidth, a), face);
    painter.restore();
  }

  if (b > 0.5) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(2, a);
    painter.setPen(QPen(QColor::fromRgba(kEdgeBand), 1.5));
    painter.setBrush(QColor::fromRgba(kEdgeBand));
    painter.drawRect(QRectF(0.75, 0, 220.5, b));
    const int k = static_cast<int>(std::ceil(b / 4));
    const QPen dark(withAlpha(kStripeDark, kStripeAlpha), 1.5);
    const QPen light(withAlpha(kStripeLight, kStripeAlpha), 1.5);
    for (int i = 0; i < k; ++i) {
      const double y = stripesFromBottom ? b - 4.0 * i : 4.0 * i;
      painter.setPen(i % 4 == 0 ? dark : light);
      painter.drawLine(QPointF(0.75, y), QPointF(221.25, y));
    }
    painter.restore();
  }
  painter.restore();
}

bool CutPile::shouldRepaint(const CutPile& old) const {
  return old.faceHeight != faceHeight || old.thickness != thickness || old.faceOpacity != faceOpacity ||
         old.rotation != rotation || old.scale != scale;
}

std::uint64_t CutPile::faceRenders() { return gFaceRenders; }

// --- the deck -----------------------------------------------------------------

IsometricDeck::Placed IsometricDeck::upper() const {
  const double f = fraction;
  const double w = swapT;
  const double lowerThickness = std::max(0.0, kDeckThickness - kDeckThickness * f);
  CutPile pile;
  pile.thickness = std::max(0.0, kDeckThickness * f);
  pile.faceHeight = kFaceHeight;
  pile.faceOpacity = 1;
  pile.rotation = tri(w, kSwingAngle);
  pile.scale = scale;
  pile.stripesFromBottom = false;
  return {pile, QPointF(kSwingX + tri(w, -kSwingX), (lowerThickness + kFaceHeight + kPacketGap) * w)};
}

IsometricDeck::Placed IsometricDeck::lower() const {
  const double f = fraction;
  const double w = swapT;
  const double upperThickness = std::max(0.0, kDeckThickness * f);
  const double q = std::min(w / 0.25, 1.0);
  CutPile pile;
  pile.thickness = std::max(0.0, kDeckThickness - kDeckThickness * f);
  pile.faceHeight = q > 0 ? kFaceHeight : 0;
  pile.faceOpacity = q;
  pile.scale = scale;
  pile.stripesFromBottom = true;
  return {pile, QPointF(kSwingX, (upperThickness + kFaceHeight + kPacketGap) * (1 - w))};
}

void IsometricDeck::paint(QPainter& painter) const {
  const Placed first = upperInFront ? lower() : upper();
  const Placed second = upperInFront ? upper() : lower();
  for (const Placed* placed : {&first, &second}) {
    painter.save();
    painter.translate(placed->topLeft);
    placed->pile.paint(painter);
    painter.restore();
  }
}

// --- the hand-off flight ------------------------------------------------------

void HandoffFlight::paint(QPainter& painter, const GameLayout& layout) const {
  const double s = layout.scale;
  const double t = curves::easeInOutCubic().valueForProgress(std::clamp(progress, 0.0, 1.0));
  const QPointF centre = lerpValue(start, end, t);
  const QSizeF box(kCutDeckArtSize.width() * s, kCutDeckArtSize.height() * s);

  const double deckOpacity = std::clamp(1 - t / 0.72, 0.0, 1.0);
  if (deckOpacity > 0.01) {
    const double shrink = lerpValue(1, (layout.tableCard().width + 6 * s) / box.width(), t);
    painter.save();
    painter.translate(centre);
    painter.scale(shrink, shrink);
    painter.translate(-box.width() / 2, -box.height() / 2);
    painter.scale(s, s);
    // The packets overlap, so they fade as one picture.
    const QRectF reach(-CutPile::kPadding, -CutPile::kPadding, kCutDeckArtSize.width() + 2 * CutPile::kPadding,
                       kCutDeckArtSize.height() + 2 * CutPile::kPadding);
    OffscreenLayer layer(painter, reach);
    IsometricDeck{fraction, swapT, 1, upperInFront}.paint(layer.painter());
    layer.merge(deckOpacity);
    painter.restore();
  }

  const double packetOpacity = std::clamp((t - 0.35) / 0.55, 0.0, 1.0);
  if (packetOpacity > 0.01) {
    const double grow = lerpValue(1.35, 1, curves::easeOut().valueForProgress(std::clamp((t - 0.35) / 0.65, 0.0, 1.0)));
    const QSizeF packet = DealPacketVisual::boxSizeFor(layout);
    painter.save();
    painter.translate(centre);
    painter.scale(grow, grow);
    painter.translate(-packet.width() / 2, -packet.height() / 2);
    const double reach = 12;
    OffscreenLayer layer(painter, QRectF(-reach, -reach, packet.width() + 2 * reach, packet.height() + 2 * reach));
    DealPacketVisual::paint(layer.painter(), layout);
    layer.merge(packetOpacity);
    painter.restore();
  }
}

// --- the panel ----------------------------------------------------------------------

double CutDeckOverlay::hitHeight(double boxHeight) { return boxHeight > 0 ? boxHeight : kCutDeckArtSize.height(); }

bool CutDeckOverlay::isOnTopFace(double y, double boxHeight) { return y / hitHeight(boxHeight) < kTopFaceShare; }

QString CutDeckOverlay::titleText(bool interactive, const QString& cutterName) {
  if (interactive) return QStringLiteral("Cut the deck");
  return QStringLiteral("Waiting for ") + cutterName + QStringLiteral(" to cut");
}

QString CutDeckOverlay::hintText() {
  return QStringLiteral("Slide over the deck to choose where to cut \u2014 or tap the top to skip");
}

QString CutDeckOverlay::accessibleHint() {
  return QStringLiteral("Slide vertically to choose a cut point, or tap the top of the deck to skip");
}

CutDeckOverlay::PanelLayout CutDeckOverlay::layoutPanel(QSizeF size, const CutDeckLook& look,
                                                        const GameLayout& layout) {
  const double s = layout.scale;
  const double width = textWidth(size, layout);
  const QSizeF deck(kCutDeckArtSize.width() * s, kCutDeckArtSize.height() * s);

  // The column's blocks, top to bottom, with their heights.
  double headlineH = 0;
  double titleH = 0;
  double hintH = 0;
  if (look.headline) headlineH = blockHeight(wrapLines(*look.headline, headlineStyle(), width), headlineStyle());
  if (look.title) {
    titleH = blockHeight(wrapLines(*look.title, titleStyle(), width), titleStyle());
    hintH = look.directive ? ActionDirective::sizeFor(*look.directive, width).height()
                           : blockHeight(wrapLines(look.hint.value_or(QString()), hintStyle(), width), hintStyle());
  }
  double contentH = 0;
  auto add = [&](double h, double gap) {
    if (h <= 0) return;
    if (contentH > 0) contentH += gap;
    contentH += h;
  };
  add(headlineH, kLineGap);
  add(titleH, kLineGap);
  add(hintH, 4);
  add(deck.height(), kDeckGap);
  if (look.showClose) add(kCloseHeight, kDeckGap);

  const double contentW = std::max(deck.width(), look.headline || look.title ? width : 0.0);
  PanelLayout out;
  const QPointF topLeft(std::round((size.width() - contentW) / 2), std::round((size.height() - contentH) / 2));
  const QMarginsF pad = FeltPromptBackdrop::kPadding;
  out.panel = QRectF(topLeft.x() - pad.left(), topLeft.y() - pad.top(), contentW + pad.left() + pad.right(),
                     contentH + pad.top() + pad.bottom());
  double y = topLeft.y();
  auto place = [&](double h, double gap) {
    if (h <= 0) return QRectF();
    if (y > topLeft.y()) y += gap;
    const QRectF r(topLeft.x(), y, contentW, h);
    y += h;
    return r;
  };
  out.headline = place(headlineH, kLineGap);
  out.title = place(titleH, kLineGap);
  out.hint = place(hintH, 4);
  const QRectF deckRow = place(deck.height(), kDeckGap);
  out.deck = QRectF(std::round(topLeft.x() + (contentW - deck.width()) / 2), std::round(deckRow.top()),
                    deck.width(), deck.height());
  if (look.showClose) {
    const QRectF row = place(kCloseHeight, kDeckGap);
    const QSizeF button = closeSize();
    out.close = QRectF(std::round(row.center().x() - button.width() / 2), std::round(row.top()), button.width(),
                       button.height());
  }
  return out;
}

void CutDeckOverlay::paint(QPainter& painter, QSizeF size, const CutDeckLook& look, const GameLayout& layout,
                           bool withCloseButton) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  if (look.phase == CutPhase::handingOff) {
    if (look.handoffFrom && look.handoffTo) {
      HandoffFlight{look.handoffT, *look.handoffFrom, *look.handoffTo, look.fraction, look.swapT, look.upperInFront}
          .paint(painter, layout);
    }
    painter.restore();
    return;
  }
  const PanelLayout panel = layoutPanel(size, look, layout);
  painter.save();
  painter.translate(panel.panel.topLeft());
  FeltPromptBackdrop::paintAround(painter, panel.panel.size());
  painter.restore();
  const double width = textWidth(size, layout);
  paintLinesCached(painter, panel, look, width);
  if (look.title && look.directive) {
    const QSizeF pill = ActionDirective::sizeFor(*look.directive, width);
    painter.save();
    painter.translate(panel.hint.center().x() - pill.width() / 2, panel.hint.top());
    ActionDirective::paint(painter, *look.directive, width);
    painter.restore();
  }
  painter.save();
  painter.translate(panel.deck.topLeft());
  painter.scale(layout.scale, layout.scale);
  IsometricDeck{look.fraction, look.swapT, look.deckScale, look.upperInFront}.paint(painter);
  painter.restore();
  if (look.showClose && withCloseButton) {
    ChromeButtonLook button;
    button.enabled = look.closeEnabled;
    painter.save();
    painter.translate(panel.close.topLeft());
    PhysicalButton::paint(painter, panel.close.size(), closeOptions(), button);
    painter.restore();
  }
  painter.restore();
}

}  // namespace zolv
