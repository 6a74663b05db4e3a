/*
 * Lays out and paints text from glyph outlines built at a 100 px unit size. Metrics and paths come
 * from a unit font, and measure and paint scale them by size / 100. Outlines are cached by weight,
 * italic, spacing and text, so repeated labels reuse their path. The paint function fills the
 * cached path with a brush and no pen, with its baseline at the measured baseline.
 */
#include "widgets/kit_fonts.h"

#include <QCache>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace zolv::fonts {

namespace {

constexpr int kUnitPixels = 100;

QFont unitFont(int weight, bool italic) {
  QFont f;
  f.setFamilies(families());
  f.setPixelSize(kUnitPixels);
  // Out-of-range weights are clamped before the cast, so 1000 becomes 900.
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

UnitMetrics unitMetrics(int weight, bool italic) {
  const QFontMetricsF metrics(unitFont(weight, italic));
  return UnitMetrics{metrics.ascent(), metrics.descent()};
}

QString cacheKey(const QString& text, int weight, bool italic, double spacing) {
  return QString::number(weight) + (italic ? QStringLiteral("i|") : QStringLiteral("n|")) +
         QString::number(spacing, 'g', 8) + QStringLiteral("|") + text;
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

const QPainterPath& unitPath(const QString& text, int weight, bool italic, double letterSpacing100) {
  // Holds up to 2048 paths, which the cache owns and deletes.
  static QCache<QString, QPainterPath> cache(2048);
  const QString key = cacheKey(text, weight, italic, letterSpacing100);
  if (QPainterPath* hit = cache.object(key)) return *hit;
  auto* path = new QPainterPath;
  const QFont f = unitFont(weight, italic);
  // With spacing, each character is added on its own and advanced by its width plus the spacing,
  // so neighbouring characters are not kerned against each other.
  if (letterSpacing100 == 0) {
    path->addText(0, 0, f, text);
  } else {
    const QFontMetricsF metrics(f);
    double x = 0;
    for (const QChar ch : text) {
      path->addText(x, 0, f, QString(ch));
      x += metrics.horizontalAdvance(ch) + letterSpacing100;
    }
  }
  cache.insert(key, path);
  // After insert the cache owns the path, so it is fetched back from the cache.
  return *cache.object(key);
}

TextBox measure(const QString& text, const TextStyle& style) {
  const QFontMetricsF metrics(unitFont(style.weight, style.italic));
  const double k = style.size / kUnitPixels;
  const UnitMetrics m = unitMetrics(style.weight, style.italic);
  TextBox box;
  // Spacing is added once per UTF-16 unit, including the last one, so 5 letters at spacing 2 add
  // 10.
  box.width = metrics.horizontalAdvance(text) * k + style.letterSpacing * static_cast<double>(text.size());
  const double natural = (m.ascent + m.descent) * k;
  if (style.lineHeight > 0) {
    // The line height is a factor of size, so 1.5 at size 20 gives a 30 px box.
    box.height = style.lineHeight * style.size;
    // The line box is shared between ascent and descent in proportion.
    box.baseline = box.height * m.ascent / (m.ascent + m.descent);
  } else {
    box.height = natural;
    box.baseline = m.ascent * k;
  }
  return box;
}

void paint(QPainter& painter, const QString& text, const TextStyle& style, QPointF topLeft,
           const QBrush& brush) {
  // Empty text or a size at or below 0 paints nothing.
  if (text.isEmpty() || style.size <= 0) return;
  const double k = style.size / kUnitPixels;
  const TextBox box = measure(text, style);
  // The spacing is divided by k because the path is built at unit size and scaled by k afterwards.
  // At size 20 (k = 0.2), a spacing of 1 builds the path with 5 units between glyphs.
  const QPainterPath& path = unitPath(text, style.weight, style.italic, style.letterSpacing / k);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.translate(topLeft.x(), topLeft.y() + box.baseline);
  painter.scale(k, k);
  painter.setPen(Qt::NoPen);
  painter.setBrush(brush);
  painter.drawPath(path);
  painter.restore();
}

}  // namespace zolv::fonts

