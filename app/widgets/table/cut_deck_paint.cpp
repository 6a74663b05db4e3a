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

namespace {

// Room kept between the panel's pieces and what they keep off.
constexpr double kKeepClearGap = 10;
// The panel is scaled down in these steps, to at least this factor.
constexpr double kPanelScaleStep = 0.02;
constexpr double kMinPanelScale = 0.5;
// Narrower wrappings of the lines are tried in these steps.
constexpr double kRewrapStep = 16;
// To keep the text readable the deck and the gaps shrink first, in these
// steps down to this share of their size (the deck stays a fair target).
constexpr double kSqueezeStep = 0.05;
constexpr double kMinSqueeze = 0.5;
// The least size of the panel's text and of its button.
constexpr double kMinTextSize = 11;
constexpr double kMinButtonHeight = 32;

// The least scale at which every line of `look` and its button stay at
// their least size (or their own, where that is smaller).
double legibleScale(const CutDeckLook& look) {
  double least = 0;
  const auto need = [&least](double size, double floor) { least = std::max(least, std::min(1.0, floor / size)); };
  if (look.headline) need(headlineStyle().size, kMinTextSize);
  if (look.title) {
    need(titleStyle().size, kMinTextSize);
    need(look.directive ? ActionDirective::metrics().textSize : hintStyle().size, kMinTextSize);
  }
  if (look.showClose) {
    need(kCloseHeight, kMinButtonHeight);
    need(CutDeckOverlay::closeOptions().fontSize, kMinTextSize);
  }
  return least;
}

// The panel at its own size with its lines wrapped at `width`, centred in
// an overlay of `size`.
// `squeeze`: the deck and the gaps at that share of their size.
CutDeckOverlay::PanelLayout centredPanel(QSizeF size, const CutDeckLook& look, const GameLayout& layout,
                                         double width, double squeeze = 1) {
  const double s = layout.scale * squeeze;
  const QSizeF deck(kCutDeckArtSize.width() * s, kCutDeckArtSize.height() * s);
  const double lineGap = kLineGap * squeeze;
  const double hintGap = 4 * squeeze;
  const double deckGap = kDeckGap * squeeze;

  // The column's blocks, top to bottom, with their heights and the widths
  // of their widest lines.
  const auto widest = [](const QStringList& lines, const fonts::TextStyle& style) {
    double w = 0;
    for (const QString& line : lines) w = std::max(w, fonts::measure(line, style).width);
    return w;
  };
  double headlineH = 0;
  double titleH = 0;
  double hintH = 0;
  double headlineW = 0;
  double titleW = 0;
  double hintW = 0;
  if (look.headline) {
    const QStringList lines = wrapLines(*look.headline, headlineStyle(), width);
    headlineH = blockHeight(lines, headlineStyle());
    headlineW = widest(lines, headlineStyle());
  }
  if (look.title) {
    const QStringList title = wrapLines(*look.title, titleStyle(), width);
    titleH = blockHeight(title, titleStyle());
    titleW = widest(title, titleStyle());
    if (look.directive) {
      const QSizeF pill = ActionDirective::sizeFor(*look.directive, width);
      hintH = pill.height();
      hintW = pill.width();
    } else {
      const QStringList hint = wrapLines(look.hint.value_or(QString()), hintStyle(), width);
      hintH = blockHeight(hint, hintStyle());
      hintW = widest(hint, hintStyle());
    }
  }
  double contentH = 0;
  auto add = [&](double h, double gap) {
    if (h <= 0) return;
    if (contentH > 0) contentH += gap;
    contentH += h;
  };
  add(headlineH, lineGap);
  add(titleH, lineGap);
  add(hintH, hintGap);
  add(deck.height(), deckGap);
  if (look.showClose) add(kCloseHeight, deckGap);

  const double contentW = std::max(deck.width(), look.headline || look.title ? width : 0.0);
  CutDeckOverlay::PanelLayout out;
  out.squeeze = squeeze;
  const QPointF topLeft(std::round((size.width() - contentW) / 2), std::round((size.height() - contentH) / 2));
  const QMarginsF pad = FeltPromptBackdrop::kPadding;
  out.panel = QRectF(topLeft.x() - pad.left(), topLeft.y() - pad.top(), contentW + pad.left() + pad.right(),
                     contentH + pad.top() + pad.bottom());
  double y = topLeft.y();
  // A row of the column, its box as wide as `w` about the column's middle.
  auto place = [&](double h, double gap, double w) {
    if (h <= 0) return QRectF();
    if (y > topLeft.y()) y += gap;
    const QRectF r(topLeft.x() + (contentW - w) / 2, y, w, h);
    y += h;
    return r;
  };
  out.headline = place(headlineH, lineGap, headlineW);
  out.title = place(titleH, lineGap, titleW);
  out.hint = place(hintH, hintGap, hintW);
  const QRectF deckRow = place(deck.height(), deckGap, contentW);
  out.deck = QRectF(std::round(topLeft.x() + (contentW - deck.width()) / 2), std::round(deckRow.top()),
                    deck.width(), deck.height());
  if (look.showClose) {
    const QRectF row = place(kCloseHeight, deckGap, contentW);
    const QSizeF button = closeSize();
    out.close = QRectF(std::round(row.center().x() - button.width() / 2), std::round(row.top()), button.width(),
                       button.height());
  }
  return out;
}

// What the panel shows that must keep off the table's pieces.
std::vector<QRectF> panelPieces(const CutDeckOverlay::PanelLayout& panel) {
  std::vector<QRectF> out;
  for (const QRectF& r : {panel.headline, panel.title, panel.hint, panel.deck, panel.close}) {
    if (!r.isEmpty()) out.push_back(r);
  }
  return out;
}

// `natural` drawn at `scale` with its panel's top-left corner at `at`.
CutDeckOverlay::PanelLayout movedPanel(const CutDeckOverlay::PanelLayout& natural, QPointF at, double scale) {
  const QPointF from = natural.panel.topLeft();
  const auto map = [&](const QRectF& r) {
    if (r.isNull()) return r;
    return QRectF(at + (r.topLeft() - from) * scale, r.size() * scale);
  };
  CutDeckOverlay::PanelLayout out;
  out.panel = map(natural.panel);
  out.headline = map(natural.headline);
  out.title = map(natural.title);
  out.hint = map(natural.hint);
  out.deck = map(natural.deck);
  out.close = map(natural.close);
  out.scale = scale;
  out.squeeze = natural.squeeze;
  return out;
}

// Where `natural` stands at the largest scale (from 1 down to `least`, in
// steps) at which its pieces keep off `boxes` between `ceiling` and `floor`
// in an overlay of `size`: in the middle of the free band of tops nearest its
// centred place. None when no scale has such a band.
std::optional<CutDeckOverlay::PanelLayout> placeClear(const CutDeckOverlay::PanelLayout& natural, QSizeF size,
                                                      const std::vector<QRectF>& boxes, double ceiling,
                                                      double floor, double least) {
  const std::vector<QRectF> pieces = panelPieces(natural);
  if (pieces.empty()) return natural;
  // The pieces relative to the panel's top-left corner.
  const QPointF origin = natural.panel.topLeft();
  QRectF content;
  for (const QRectF& piece : pieces) content |= piece.translated(-origin);
  const double middleY = natural.panel.top() + content.center().y();
  for (double scale = 1; scale >= least - 1e-9; scale -= kPanelScaleStep) {
    const double x = std::round((size.width() - natural.panel.width() * scale) / 2);
    // The panel's top may lie from `low` to `high` (its pieces inside the
    // overlay); each piece in a box's columns takes away the tops that would
    // bring it onto the box.
    const double low = ceiling - content.top() * scale;
    const double high = floor - content.bottom() * scale;
    if (high < low) continue;
    std::vector<std::pair<double, double>> blocked;
    for (const QRectF& piece : pieces) {
      const QRectF r((piece.topLeft() - origin) * scale, piece.size() * scale);
      for (const QRectF& box : boxes) {
        if (x + r.right() <= box.left() || x + r.left() >= box.right()) continue;
        blocked.emplace_back(box.top() - r.bottom(), box.bottom() - r.top());
      }
    }
    std::sort(blocked.begin(), blocked.end());
    std::optional<std::pair<double, double>> best;
    double bestDistance = 0;
    const auto consider = [&](double from, double to) {
      from = std::max(from, low);
      to = std::min(to, high);
      if (to < from) return;
      const double a = from + content.center().y() * scale;
      const double b = to + content.center().y() * scale;
      const double distance = middleY < a ? a - middleY : middleY > b ? middleY - b : 0;
      if (!best || distance < bestDistance) {
        best = std::make_pair(from, to);
        bestDistance = distance;
      }
    };
    double freeFrom = low;
    for (const auto& [from, to] : blocked) {
      if (from > freeFrom) consider(freeFrom, from);
      freeFrom = std::max(freeFrom, to);
    }
    consider(freeFrom, high);
    if (!best) continue;
    // In the middle of its band, on whole pixels.
    const double first = std::ceil(best->first);
    const double top = std::clamp(std::round((best->first + best->second) / 2), first,
                                  std::max(first, std::floor(best->second)));
    return movedPanel(natural, QPointF(x, top), scale);
  }
  return std::nullopt;
}

}  // namespace

CutDeckOverlay::PlacedPanel CutDeckOverlay::placePanel(QSizeF size, const CutDeckLook& look, const GameLayout& layout,
                                                       const std::vector<QRectF>& keepClear) {
  PlacedPanel out;
  out.textWidth = textWidth(size, layout);
  out.natural = centredPanel(size, look, layout, out.textWidth);
  out.shown = out.natural;
  std::vector<QRectF> boxes;
  for (const QRectF& box : keepClear) {
    if (!box.isEmpty()) boxes.push_back(box.adjusted(-kKeepClearGap, -kKeepClearGap, kKeepClearGap, kKeepClearGap));
  }
  const std::vector<QRectF> pieces = panelPieces(out.natural);
  const auto touches = [&](const QRectF& piece) {
    return std::any_of(boxes.begin(), boxes.end(), [&](const QRectF& box) { return piece.intersects(box); });
  };
  if (std::none_of(pieces.begin(), pieces.end(), touches)) return out;

  // Re-placed between the pieces above and below the table's middle (the
  // top seat and the own seat): at its own wrapping, or its lines wrapped
  // narrower down to the deck's width where that lets the panel stand larger.
  double ceiling = 0;
  double floor = size.height();
  const double middleX = size.width() / 2;
  for (const QRectF& box : boxes) {
    if (box.left() > middleX || box.right() < middleX) continue;
    if (box.center().y() < size.height() / 2) {
      ceiling = std::max(ceiling, box.bottom());
    } else {
      floor = std::min(floor, box.top());
    }
  }
  // The widest wrapping, then narrower ones down to the deck's width, with
  // the deck and the gaps at `squeeze`: the largest scale from 1 down to
  // `least` with a free band wins (the wider wrapping where they tie).
  std::optional<PanelLayout> best;
  const auto tryWrappings = [&](double squeeze, double least) {
    const double narrowest = kCutDeckArtSize.width() * layout.scale * squeeze;
    for (double width = out.textWidth;; width = std::max(narrowest, width - kRewrapStep)) {
      const PanelLayout natural =
          width == out.textWidth && squeeze == 1 ? out.natural : centredPanel(size, look, layout, width, squeeze);
      if (std::optional<PanelLayout> placed = placeClear(natural, size, boxes, ceiling, floor, least);
          placed && (!best || placed->scale > best->scale + 1e-9)) {
        best = placed;
        out.natural = natural;
        out.textWidth = width;
        if (placed->scale >= 1) return;
      }
      if (width <= narrowest) return;
    }
  };
  // First with the text and the button kept readable: the deck and the
  // gaps shrink before the text does. Only where that finds no band, the
  // whole panel alike.
  const double readable = legibleScale(look);
  const int squeezes = static_cast<int>(std::lround((1 - kMinSqueeze) / kSqueezeStep));
  for (int step = 0; step <= squeezes && !(best && best->scale >= 1); ++step) {
    tryWrappings(step == squeezes ? kMinSqueeze : 1 - step * kSqueezeStep, readable);
  }
  if (!best) tryWrappings(1, kMinPanelScale);
  if (best) {
    out.shown = *best;
    return out;
  }
  // No free band at the least scale: the panel at that scale, centred
  // between them.
  out.natural = centredPanel(size, look, layout, textWidth(size, layout));
  out.textWidth = textWidth(size, layout);
  const QRectF panel = out.natural.panel;
  out.shown = movedPanel(out.natural,
                         QPointF(std::round(panel.center().x() - panel.width() * kMinPanelScale / 2),
                                 std::round((ceiling + floor - panel.height() * kMinPanelScale) / 2)),
                         kMinPanelScale);
  return out;
}

CutDeckOverlay::PanelLayout CutDeckOverlay::layoutPanel(QSizeF size, const CutDeckLook& look,
                                                        const GameLayout& layout,
                                                        const std::vector<QRectF>& keepClear) {
  return placePanel(size, look, layout, keepClear).shown;
}

void CutDeckOverlay::paint(QPainter& painter, QSizeF size, const CutDeckLook& look, const GameLayout& layout,
                           bool withCloseButton, const std::vector<QRectF>& keepClear) {
  const PlacedPanel placed =
      look.phase == CutPhase::handingOff ? PlacedPanel{} : placePanel(size, look, layout, keepClear);
  paintPlaced(painter, look, layout, placed, withCloseButton);
}

void CutDeckOverlay::paintPlaced(QPainter& painter, const CutDeckLook& look, const GameLayout& layout,
                                 const PlacedPanel& placed, bool withCloseButton) {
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
  // The panel is painted at its own size and carried to where it stands.
  const PanelLayout& panel = placed.natural;
  painter.translate(placed.shown.panel.topLeft());
  painter.scale(placed.shown.scale, placed.shown.scale);
  painter.translate(-panel.panel.topLeft());
  painter.save();
  painter.translate(panel.panel.topLeft());
  FeltPromptBackdrop::paintAround(painter, panel.panel.size());
  painter.restore();
  const double width = placed.textWidth;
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
  painter.scale(layout.scale * panel.squeeze, layout.scale * panel.squeeze);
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
