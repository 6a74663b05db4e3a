#pragma once

// Blurred shapes for shadows, glows and blur mask filters, and Gaussian blur
// of layers and of what lies behind a piece.
//
// Radius and sigma: a shadow's "blur radius" r becomes a Gaussian of standard
// deviation sigma = 0.57735 * r + 0.5 (r > 0; no blur at r = 0). This is the
// one conversion the kit uses everywhere. A sigma given to `fillBlurredPath`
// is in the painter's current coordinates, so it scales with the painter's
// transform (a glow drawn in a 100-unit box shrinks with the box).
//
// Cost: a blurred shape is rasterised and blurred once per distinct shape in
// device pixels (geometry relative to its own corner, sigma and style) and the
// blurred coverage is kept in a process-wide cache, beside a smaller cache of
// the coverage in each colour drawn. The corner snaps to a grid of sigma / 4
// device pixels (whole pixels for sigma >= 4), a move of at most sigma / 8
// that changes no blurred edge by more than 5 % of its alpha. So repainting a
// still piece, or the same piece moved (a card gliding by fractions of a
// pixel each frame) or drawn in another colour, finds the blurred shape made;
// a soft shape has one mask wherever it lies, a sharper one at most one per
// grid step within a pixel. `blurComputations()` counts the real blurs for
// tests.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <cstdint>
#include <initializer_list>

class QPainter;

namespace zolv::blur {

// sigma = 0.57735 * radius + 0.5 for radius > 0, else 0.
double radiusToSigma(double blurRadius);

enum class BlurStyle {
  normal,  // the blurred shape, inside and outside
  outer,   // only the part of the blur that lies outside the shape
};

// Fills `path` with `color` through a Gaussian of `sigma` (painter units).
// With sigma <= 0 this is a plain anti-aliased fill (normal style) or nothing
// (outer style). Honours the painter's transform (perspective included),
// clip and opacity.
void fillBlurredPath(QPainter& painter, const QPainterPath& path, const QColor& color, double sigma,
                     BlurStyle style = BlurStyle::normal);

// A box shadow: colour, offset, blur radius and spread. The shadow of a
// rounded box is that box moved by `offset`, grown by `spread` on every side
// (a rounded corner radius grown alike, a square corner kept square), filled with `color` through the blur of
// `radiusToSigma(blurRadius)`. It is painted whole, also under the box.
struct BoxShadow {
  QColor color;
  QPointF offset;
  double blurRadius = 0;
  double spread = 0;
};

// Paints shadows of the rounded rectangle `box` (corner radius `radius`) in
// order. A circle is a square box with radius = half its side.
void paintBoxShadow(QPainter& painter, const QRectF& box, double radius, const BoxShadow& shadow);
void paintBoxShadows(QPainter& painter, const QRectF& box, double radius,
                     std::initializer_list<BoxShadow> shadows);

// How far (in the box's units) a shadow reaches beyond its box, for widgets
// that must leave room for it.
double shadowReach(const BoxShadow& shadow);

// Gaussian blur of a whole image (any format; the result is premultiplied
// ARGB32), sigma in the image's pixels. Edges fade into transparency.
QImage blurredImage(const QImage& image, double sigmaPixels);

// What one piece blurred last time: the pixels it found behind it and their
// blur. A piece that keeps one and finds the same pixels again (a still
// button over a still backdrop) draws the kept blur without blurring anew.
struct BackdropBlurCache {
  QRect region;  // what was read (the box and the blur's reach around it)
  QRect box;     // what was blurred and shown
  double sigmaDevice = 0;
  QImage source;
  QImage blurred;
};

// Replaces what lies behind `area` (painter units) with its blur. It reads the
// pixels that are already painted under the piece on the device the painter
// ends up drawing into: a QImage (pieces rendered into a layer, the render
// tool) or, for a widget, the window's raster backing store, where Qt paints
// the parents and the siblings below a widget before the widget itself. So
// nothing is painted twice or recursively. On other devices (a GL surface, a
// printer) it does nothing and returns false. With a cache, equal pixels
// behind reuse the kept blur.
bool blurBackdrop(QPainter& painter, const QPainterPath& area, double sigma,
                  BackdropBlurCache* cache = nullptr);

// Real blurs computed since start (cache misses), for tests.
std::uint64_t blurComputations();
// Empties the blur cache (tests).
void clearCache();

}  // namespace zolv::blur
