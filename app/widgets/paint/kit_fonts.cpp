#include "widgets/paint/kit_fonts.h"
#include "widgets/paint/cache_census.h"

#include <QCache>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QHashFunctions>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zolv::fonts {

namespace {

constexpr int kUnitPixels = 100;

QFont unitFont(int weight, bool italic) {
  QFont f;
  f.setFamilies(families());
  f.setPixelSize(kUnitPixels);
  f.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
  f.setItalic(italic);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(true);
  return f;
}

struct UnitMetrics {
  double ascent;
  double descent;
};

// Ascent and descent of the unit font, per weight and slant.
UnitMetrics unitMetrics(int weight, bool italic) {
  static QHash<int, UnitMetrics> known;
  const int key = std::clamp(weight, 100, 900) * 2 + (italic ? 1 : 0);
  const auto hit = known.constFind(key);
  if (hit != known.constEnd()) return *hit;
  const QFontMetricsF metrics(unitFont(weight, italic));
  const UnitMetrics m{metrics.ascent(), metrics.descent()};
  known.insert(key, m);
  return m;
}

struct TextKey {
  QString text;
  int weight;
  bool italic;
  double spacing;
  bool operator==(const TextKey&) const = default;
};

size_t qHash(const TextKey& key, size_t seed = 0) {
  return qHashMulti(seed, key.text, key.weight, key.italic, key.spacing);
}

// A text in the unit font: its outline and its advance width.
struct UnitText {
  QPainterPath path;
  double advance = 0;
};

// The outline and advance of `text` at the unit size, made once and cached:
// painting a label measures it and draws its path, and a card corner is
// painted every frame. `spacing100` is added after each character (grapheme)
// by the font itself, so the text is shaped whole (surrogate pairs stay
// together and joining scripts join).
UnitText unitText(const QString& text, int weight, bool italic, double spacing100) {
  static cache_census::CountedCache<TextKey, UnitText> cache(
      QStringLiteral("text outlines"), 2048, cache_census::Unit::pictures);
  if (!std::isfinite(spacing100)) spacing100 = 0;
  TextKey key{text, weight, italic, spacing100};
  if (const UnitText* hit = cache.object(key)) return *hit;
  QFont f = unitFont(weight, italic);
  if (spacing100 != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, spacing100);
  UnitText made;
  made.path.addText(0, 0, f, text);
  made.advance = QFontMetricsF(f).horizontalAdvance(text);
  cache.insert(std::move(key), new UnitText(made));
  return made;
}

}  // namespace

QStringList families() {
  static const QStringList list = [] {
    QStringList wanted = {QStringLiteral("Inter"), QStringLiteral("DejaVu Sans")};
    QStringList found;
    for (const QString& family : wanted) {
      if (QFontDatabase::hasFamily(family)) found << family;
    }
    // Keep the names even when missing: Qt then falls back to its default
    // sans-serif font, which still renders.
    if (found.isEmpty()) found = wanted;
    return found;
  }();
  return list;
}

QFont font(int pixelSize, int weight, bool italic) {
  QFont f = unitFont(weight, italic);
  f.setPixelSize(std::max(1, pixelSize));
  return f;
}

QPainterPath unitPath(const QString& text, int weight, bool italic, double letterSpacing100) {
  return unitText(text, weight, italic, letterSpacing100).path;
}

namespace {

// The unit size per logical pixel of `style`, and its letter spacing at the
// unit size.
double unitScale(const TextStyle& style) { return style.size / kUnitPixels; }
double unitSpacing(const TextStyle& style) { return style.letterSpacing / unitScale(style); }

TextBox boxOf(const UnitText& unit, const TextStyle& style) {
  const double k = unitScale(style);
  const UnitMetrics m = unitMetrics(style.weight, style.italic);
  TextBox box;
  box.width = unit.advance * k;
  const double natural = (m.ascent + m.descent) * k;
  if (style.lineHeight > 0) {
    box.height = style.lineHeight * style.size;
    // The line box is shared between ascent and descent in proportion.
    box.baseline = box.height * m.ascent / (m.ascent + m.descent);
  } else {
    box.height = natural;
    box.baseline = m.ascent * k;
  }
  return box;
}

}  // namespace

TextBox measure(const QString& text, const TextStyle& style) {
  if (style.size <= 0) {
    // No text to scale the spacing into: it is added per character as is.
    const UnitText unit = unitText(text, style.weight, style.italic, 0);
    TextBox box = boxOf(unit, style);
    box.width = unit.advance * unitScale(style) + style.letterSpacing * static_cast<double>(text.size());
    return box;
  }
  return boxOf(unitText(text, style.weight, style.italic, unitSpacing(style)), style);
}

void paintCentred(QPainter& painter, const QString& text, const TextStyle& style, QPointF center,
                  const QBrush& brush) {
  const TextBox box = measure(text, style);
  paint(painter, text, style, center - QPointF(box.width / 2, box.height / 2), brush);
}

TextStyle fittedToWidth(const QString& text, TextStyle style, double maxWidth) {
  const double width = measure(text, style).width;
  if (width > maxWidth && width > 0 && maxWidth > 0) style.size *= maxWidth / width;
  return style;
}

QString elided(const QString& text, const TextStyle& style, double maxWidth) {
  if (measure(text, style).width <= maxWidth) return text;
  const QString ellipsis = QStringLiteral("\u2026");
  const QString base = text.endsWith(ellipsis) ? text.chopped(1) : text;
  // The longest start that fits with the ellipsis, by halving (the width
  // grows with the length).
  qsizetype lo = 0;
  qsizetype hi = base.size();
  while (lo < hi) {
    const qsizetype mid = (lo + hi + 1) / 2;
    if (measure(base.left(mid) + ellipsis, style).width <= maxWidth) lo = mid;
    else hi = mid - 1;
  }
  if (lo > 0 && base.at(lo - 1).isHighSurrogate()) --lo;
  return base.left(lo) + ellipsis;
}

void paint(QPainter& painter, const QString& text, const TextStyle& style, QPointF topLeft,
           const QBrush& brush) {
  if (text.isEmpty() || style.size <= 0) return;
  const double k = unitScale(style);
  const UnitText unit = unitText(text, style.weight, style.italic, unitSpacing(style));
  const TextBox box = boxOf(unit, style);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.translate(topLeft.x(), topLeft.y() + box.baseline);
  painter.scale(k, k);
  painter.setPen(Qt::NoPen);
  painter.setBrush(brush);
  painter.drawPath(unit.path);
  painter.restore();
}

}  // namespace zolv::fonts

