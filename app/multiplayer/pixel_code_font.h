#pragma once

// The lobby's invite code in a blocky pixel face of our own: A-Z and 0-9
// from an 8 x 8 glyph table, every other character in DejaVu Sans Mono Bold.

#include <QColor>
#include <QPointF>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class QPainter;

namespace zolv {

// The eight rows of a glyph, bit 7 the leftmost pixel; none for a character
// outside A-Z and 0-9.
std::optional<std::array<std::uint8_t, 8>> pixelCodeGlyph(QChar character);

struct PixelCodeStyle {
  double size = 24;          // the height of a glyph (8 pixels)
  double letterSpacing = 6;  // after each character
  QColor color = Qt::white;
};

double pixelCodeWidth(const QString& text, const PixelCodeStyle& style);
// Paints `text` with its top-left corner at `topLeft`.
void paintPixelCode(QPainter& painter, const QString& text, const PixelCodeStyle& style, QPointF topLeft);

}  // namespace zolv
