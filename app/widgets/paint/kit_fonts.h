#pragma once

// Fonts and text of the table kit.
//
// The kit writes in Inter (weights up to 900, italics) and falls back per
// glyph to DejaVu Sans, which also carries the suit symbols; both are found by
// family name. Without either, Qt's default sans still renders the text.
//
// Table text is drawn as outlines scaled from a cached 100-pixel path, so a
// label keeps its exact fractional size (20.1875 px on a card corner) on every
// device and under every transform, and painting a label again builds no new
// geometry.

#include <QBrush>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QStringList>

class QPainter;

namespace zolv::fonts {

// "Inter" and "DejaVu Sans", those that are installed first.
QStringList families();
// The kit font at an integral pixel size (for QWidget text such as buttons).
QFont font(int pixelSize, int weight = 400, bool italic = false);

struct TextStyle {
  double size = 14;           // font size in logical pixels
  int weight = 400;           // 100..900
  bool italic = false;
  double lineHeight = 0;      // multiple of `size`; 0 = the font's own ascent + descent
  double letterSpacing = 0;   // extra pixels after each character (a surrogate pair or a
                              // cluster counts once; the text is shaped whole)
};

struct TextBox {
  double width = 0;     // advance width of the text
  double height = 0;    // height of the line box
  double baseline = 0;  // from the top of the line box
};

TextBox measure(const QString& text, const TextStyle& style);

// Paints `text` with the top-left corner of its line box at `topLeft`.
void paint(QPainter& painter, const QString& text, const TextStyle& style, QPointF topLeft,
           const QBrush& brush);

// Paints `text` with its line box centred on `center`.
void paintCentred(QPainter& painter, const QString& text, const TextStyle& style, QPointF center,
                  const QBrush& brush);

// `style` shrunk (never grown) so that `text` is at most `maxWidth` wide.
TextStyle fittedToWidth(const QString& text, TextStyle style, double maxWidth);

// `text` as one line at most `maxWidth` wide: itself when it fits, else its
// longest start (a trailing "…" of its own dropped first, surrogate pairs
// kept whole) followed by "…", or "…" alone.
QString elided(const QString& text, const TextStyle& style, double maxWidth);

// The text's outline at pixel size 100 with its baseline on y = 0 and its
// advance starting at x = 0, with `letterSpacing100` unit pixels after each
// character. Made once and cached with the text's advance (so measuring and
// painting a label again builds nothing); the path is returned by value
// (implicitly shared), so later calls that push it out of the cache leave it
// whole.
QPainterPath unitPath(const QString& text, int weight, bool italic, double letterSpacing100 = 0);

}  // namespace zolv::fonts
