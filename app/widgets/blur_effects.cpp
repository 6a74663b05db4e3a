/*
 * Gaussian blur for painted shapes and images. fillBlurredPath maps a path into device pixels and
 * draws its antialiased coverage into an Alpha8 mask. It blurs the mask with a horizontal pass and
 * then a vertical pass, and colours it for the call. Masks are cached by geometry, sigma, style
 * and size, so one mask can serve any colour. The box-shadow helpers build rectangles that go
 * through that same path. blurredImage blurs the four channels of a premultiplied image, and
 * blurBackdrop uses it on the pixels already in a QImage target, clipped to an area. The mask
 * cache and the computation counter are file-level state shared by every caller.
 */
#include "widgets/blur_effects.h"

#include <QByteArray>
#include <QCache>
#include <QDataStream>
#include <QIODevice>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

#include "widgets/paint_layers.h"

namespace zolv::blur {

namespace {

// The cache's total cost limit, where each mask costs its size in bytes.
constexpr qint64 kCacheBytes = 48LL * 1024 * 1024;
// Above this mask area the bounds are cut down to the region near the device; smaller shapes keep
// their full bounds even when partly off the device.
constexpr qint64 kMaxMaskPixels = 16LL * 1024 * 1024;
// Counts blur computations, both fresh masks and image blurs, and is read through
// blurComputations.
std::uint64_t computations = 0;

// Created on first use and shared by every call; clearCache empties it.
QCache<QByteArray, QImage>& maskCache() {
  static QCache<QByteArray, QImage> cache(kCacheBytes);
  return cache;
}

// Samples the Gaussian out to radius ceil(3σ), at least 1, and then normalises the weights. For σ
// = 1 that gives radius 3 and 7 taps; for σ = 0.2 it gives ceil(0.6) = 1 and 3 taps.
std::vector<float> gaussianKernel(double sigma) {
  const int radius = std::max(1, static_cast<int>(std::ceil(3.0 * sigma)));
  std::vector<float> kernel(static_cast<std::size_t>(2 * radius + 1));
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    const double w = std::exp(-(i * i) / (2.0 * sigma * sigma));
    kernel[static_cast<std::size_t>(i + radius)] = static_cast<float>(w);
    sum += w;
  }
  // Weights that sum to 1 leave a uniform area, away from the edges, at its own value.
  for (float& w : kernel) w = static_cast<float>(w / sum);
  return kernel;
}

// One-dimensional convolution of `channels` interleaved float planes along
// rows (horizontal) or columns, transparent beyond the edges.
void convolve(std::vector<float>& data, int width, int height, int channels,
              const std::vector<float>& kernel, bool horizontal) {
  // The kernel always has 2r + 1 taps, so half its size rounds down to r.
  const int radius = static_cast<int>(kernel.size() / 2);
  const int length = horizontal ? width : height;
  const int lines = horizontal ? height : width;
  // Each line is copied first because results are written back into `data` in place; reading
  // `data` directly would feed already-blurred values into later taps.
  std::vector<float> line(static_cast<std::size_t>(length * channels));
  for (int l = 0; l < lines; ++l) {
    auto index = [&](int p) {
      const int x = horizontal ? p : l;
      const int y = horizontal ? l : p;
      return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
             static_cast<std::size_t>(channels);
    };
    for (int p = 0; p < length; ++p) {
      for (int c = 0; c < channels; ++c) {
        line[static_cast<std::size_t>(p * channels + c)] = data[index(p) + static_cast<std::size_t>(c)];
      }
    }
    // Taps outside the line are skipped and the sum is not renormalised. A solid region touching
    // the edge therefore falls to about half its value there.
    for (int p = 0; p < length; ++p) {
      const int lo = std::max(0, p - radius);
      const int hi = std::min(length - 1, p + radius);
      for (int c = 0; c < channels; ++c) {
        float acc = 0;
        // The tap index q − p + radius runs from 0 to 2r.
        for (int q = lo; q <= hi; ++q) {
          acc += line[static_cast<std::size_t>(q * channels + c)] *
                 kernel[static_cast<std::size_t>(q - p + radius)];
        }
        data[index(p) + static_cast<std::size_t>(c)] = acc;
      }
    }
  }
}

// The transform from painter units to device pixels, and the scale factor
// that a length undergoes (the square root of the area scale).
double lengthScale(const QTransform& t) {
  // Uses the absolute determinant, so a mirrored transform still counts. A scale of 2 in x and 0.5
  // in y has determinant 1, giving a length scale of 1.
  return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
}

// The key holds style, sigma, fill rule, size and every path element, with coordinates rounded to
// 1/64 pixel. Paths that differ by less than about 1/128 pixel share a mask. The reserve is 9
// bytes per element (one byte plus two 32-bit ints) plus the header.
QByteArray maskKey(const QPainterPath& local, double sigma, BlurStyle style, QSize size) {
  QByteArray key;
  key.reserve(local.elementCount() * 9 + 32);
  QDataStream out(&key, QIODevice::WriteOnly);
  // Sigma is stored in 1/64-pixel steps, so sigmas closer than that share a mask.
  out << static_cast<qint32>(style) << static_cast<qint32>(std::lround(sigma * 64))
      << static_cast<qint32>(local.fillRule()) << size.width() << size.height();
  for (int i = 0; i < local.elementCount(); ++i) {
    const QPainterPath::Element e = local.elementAt(i);
    out << static_cast<qint8>(e.type) << static_cast<qint32>(std::lround(e.x * 64))
        << static_cast<qint32>(std::lround(e.y * 64));
  }
  return key;
}

// Coverage of `local` blurred by `sigma` (device pixels), as an Alpha8 mask.
QImage computeMask(const QPainterPath& local, QSize size, double sigma, BlurStyle style) {
  ++computations;
  QImage coverage(size, QImage::Format_Alpha8);
  coverage.fill(0);
  {
    QPainter p(&coverage);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.fillPath(local, QColor(0, 0, 0, 255));
  }
  const int w = size.width();
  const int h = size.height();
  // Coverage becomes a float plane from 0 to 1 so the blur passes do not lose precision.
  std::vector<float> data(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    const uchar* row = coverage.constScanLine(y);
    for (int x = 0; x < w; ++x) {
      data[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = row[x] / 255.0f;
    }
  }
  const std::vector<float> kernel = gaussianKernel(sigma);
  // Two one-dimensional passes give the same result as a 2D Gaussian, at 2r + 1 taps per pixel per
  // pass instead of (2r + 1)².
  convolve(data, w, h, 1, kernel, true);
  convolve(data, w, h, 1, kernel, false);
  // No fill is needed here, because every pixel is written below.
  QImage mask(size, QImage::Format_Alpha8);
  for (int y = 0; y < h; ++y) {
    uchar* out = mask.scanLine(y);
    const uchar* cov = coverage.constScanLine(y);
    for (int x = 0; x < w; ++x) {
      float a = data[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
      // The outer style multiplies by the uncovered fraction. A fully covered pixel becomes 0, so
      // only the halo outside the shape remains.
      if (style == BlurStyle::outer) a *= 1.0f - cov[x] / 255.0f;
      out[x] = static_cast<uchar>(std::clamp(std::lround(a * 255.0f), 0L, 255L));
    }
  }
  return mask;
}

// The colour's alpha is scaled by the mask byte and the RGB is premultiplied by the result, with
// rounding. For example, alpha 128 and mask 255 give (128·255 + 127)/255 = 128, and red 255 then
// gives (255·128 + 127)/255 = 128.
QImage colorize(const QImage& mask, const QColor& color) {
  QImage out(mask.size(), QImage::Format_ARGB32_Premultiplied);
  const QRgb rgba = color.rgba();
  const int r = qRed(rgba), g = qGreen(rgba), b = qBlue(rgba), a = qAlpha(rgba);
  for (int y = 0; y < mask.height(); ++y) {
    const uchar* in = mask.constScanLine(y);
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < mask.width(); ++x) {
      const int alpha = (a * in[x] + 127) / 255;
      row[x] = qRgba((r * alpha + 127) / 255, (g * alpha + 127) / 255, (b * alpha + 127) / 255, alpha);
    }
  }
  return out;
}

}  // namespace

// A radius of 10 gives 10·0.57735 + 0.5 ≈ 6.27. A radius of 0 or below gives 0, which
// fillBlurredPath paints as a sharp fill.
double radiusToSigma(double blurRadius) { return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0.0; }

void fillBlurredPath(QPainter& painter, const QPainterPath& path, const QColor& color, double sigma,
                     BlurStyle style) {
  if (color.alpha() == 0 || path.isEmpty()) return;
  // With no blur the shape is filled sharply. The outer style has no halo outside the shape, so it
  // paints nothing.
  if (sigma <= 0) {
    if (style == BlurStyle::outer) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(path, color);
    painter.restore();
    return;
  }
  // The work happens in device pixels so the mask matches the target's pixel grid and sigma grows
  // with the painter's scale.
  const QTransform device = painter.deviceTransform();
  const double scale = lengthScale(device);
  // A degenerate transform with determinant 0 has no area, so nothing is painted.
  if (scale <= 0) return;
  const double sigmaDevice = sigma * scale;
  const QPainterPath devicePath = device.map(path);
  // The kernel reaches ceil(3σ) pixels, plus 2 pixels of margin. For example, σ = 4 device pixels
  // gives a reach of 12 + 2 = 14.
  const int reach = static_cast<int>(std::ceil(3.0 * sigmaDevice)) + 2;
  QRectF bounds = devicePath.controlPointRect().adjusted(-reach, -reach, reach, reach);
  if (bounds.width() * bounds.height() > static_cast<double>(kMaxMaskPixels)) {
    // A giant shape (far off the device): only the part near the device counts.
    QPaintDevice* target = painter.device();
    // The device's size in device pixels is its logical size times its pixel ratio.
    const QRectF deviceRect(0, 0, target->width() * target->devicePixelRatio(),
                            target->height() * target->devicePixelRatio());
    bounds = bounds.intersected(deviceRect.adjusted(-reach, -reach, reach, reach));
    if (bounds.isEmpty()) return;
  }
  // The origin is floored and the size ceiled so the mask covers the bounds on whole pixels.
  const QPoint origin(static_cast<int>(std::floor(bounds.left())), static_cast<int>(std::floor(bounds.top())));
  const QSize size(static_cast<int>(std::ceil(bounds.right())) - origin.x(),
                   static_cast<int>(std::ceil(bounds.bottom())) - origin.y());
  if (size.isEmpty()) return;
  // A shape moved by whole device pixels produces the same local path and so finds the same cached
  // mask; a fractional move produces a new key.
  const QPainterPath local = devicePath.translated(-origin);
  const QByteArray key = maskKey(local, sigmaDevice, style, size);
  QCache<QByteArray, QImage>& cache = maskCache();
  const QImage* mask = cache.object(key);
  if (mask == nullptr) {
    // On a successful insert the cache takes ownership of the mask.
    auto* fresh = new QImage(computeMask(local, size, sigmaDevice, style));
    const qint64 cost = static_cast<qint64>(fresh->sizeInBytes());
    // QCache refuses, and deletes, an object whose cost exceeds its maximum, so the mask is
    // computed a second time for this one draw.
    if (!cache.insert(key, fresh, cost)) {
      // Larger than the whole cache: draw it once without keeping it.
      const QImage once = computeMask(local, size, sigmaDevice, style);
      drawImageAtDevicePixels(painter, origin, colorize(once, color));
      return;
    }
    mask = cache.object(key);
  }
  // The mask is coloured on every call, which is why the key carries no colour.
  drawImageAtDevicePixels(painter, origin, colorize(*mask, color));
}

void paintBoxShadow(QPainter& painter, const QRectF& box, double radius, const BoxShadow& shadow) {
  // The shape is the box moved by the offset and grown by the spread on every side. A negative
  // spread shrinks it, and if no area is left nothing is drawn: a 100×40 box with spread −25
  // becomes 150×−10 and is skipped.
  const QRectF shape = box.translated(shadow.offset).adjusted(-shadow.spread, -shadow.spread,
                                                              shadow.spread, shadow.spread);
  if (shape.width() <= 0 || shape.height() <= 0) return;
  // A square box keeps square corners; a rounded one grows its radius with
  // the spread.
  QPainterPath path;
  if (radius > 0) {
    // The radius is clamped to half the shorter side. Radius 8 with spread 4 gives 12, but on a
    // shape 20 high the result is capped at 10.
    const double r = std::clamp(radius + shadow.spread, 0.0, std::min(shape.width(), shape.height()) / 2);
    path.addRoundedRect(shape, r, r);
  } else {
    path.addRect(shape);
  }
  fillBlurredPath(painter, path, shadow.color, radiusToSigma(shadow.blurRadius));
}

void paintBoxShadows(QPainter& painter, const QRectF& box, double radius,
                     std::initializer_list<BoxShadow> shadows) {
  for (const BoxShadow& shadow : shadows) paintBoxShadow(painter, box, radius, shadow);
}

// How far outside the box a shadow can paint: a positive spread, plus 3σ of blur, plus the larger
// offset component. Spread 2, blur radius 10 and offset (0, 4) give 2 + 18.8 + 4 ≈ 24.8.
double shadowReach(const BoxShadow& shadow) {
  return std::max(0.0, shadow.spread) + 3.0 * radiusToSigma(shadow.blurRadius) +
         std::max(std::abs(shadow.offset.x()), std::abs(shadow.offset.y()));
}

QImage blurredImage(const QImage& image, double sigmaPixels) {
  QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // With no blur, or a null image, the converted copy is returned as it is.
  if (sigmaPixels <= 0 || source.isNull()) return source;
  ++computations;
  const int w = source.width();
  const int h = source.height();
  // Alpha and the premultiplied colours are blurred as four interleaved channels with the same
  // weights, so the colours stay premultiplied by the blurred alpha.
  std::vector<float> data(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
      data[i] = static_cast<float>(qAlpha(row[x]));
      data[i + 1] = static_cast<float>(qRed(row[x]));
      data[i + 2] = static_cast<float>(qGreen(row[x]));
      data[i + 3] = static_cast<float>(qBlue(row[x]));
    }
  }
  const std::vector<float> kernel = gaussianKernel(sigmaPixels);
  convolve(data, w, h, 4, kernel, true);
  convolve(data, w, h, 4, kernel, false);
  QImage out(source.size(), QImage::Format_ARGB32_Premultiplied);
  // Keeping the source's pixel ratio keeps the result's logical size unchanged.
  out.setDevicePixelRatio(source.devicePixelRatio());
  auto channel = [](float v) { return static_cast<int>(std::clamp(std::lround(v), 0L, 255L)); };
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
      const int a = channel(data[i]);
      // Each colour is capped at the alpha so rounding cannot break the premultiplied rule that
      // colour ≤ alpha.
      row[x] = qRgba(std::min(a, channel(data[i + 1])), std::min(a, channel(data[i + 2])),
                     std::min(a, channel(data[i + 3])), a);
    }
  }
  return out;
}

// Returns false without painting unless the target is a QImage and sigma is positive. Otherwise it
// returns true, even when the area lies off the image.
bool blurBackdrop(QPainter& painter, const QPainterPath& area, double sigma) {
  QPaintDevice* target = painter.device();
  if (target == nullptr || target->devType() != QInternal::Image || sigma <= 0) return false;
  auto* image = static_cast<QImage*>(target);
  const QTransform device = painter.deviceTransform();
  const double sigmaDevice = sigma * lengthScale(device);
  const int reach = static_cast<int>(std::ceil(3.0 * sigmaDevice)) + 1;
  const QRect region = device.map(area).boundingRect().toAlignedRect().adjusted(-reach, -reach, reach, reach)
                           .intersected(image->rect());
  if (region.isEmpty()) return true;
  // The blur works on a copy because the result is written back into the same image it reads from.
  QImage behind = image->copy(region);
  // The region is in device pixels, so the copy is marked 1:1 and its pixel size matches the
  // region.
  behind.setDevicePixelRatio(1.0);
  const QImage blurred = blurredImage(behind, sigmaDevice);
  painter.save();
  // Only pixels inside `area` are replaced; the reach margin only feeds the blur.
  painter.setClipPath(area, Qt::IntersectClip);
  // Source replaces the pixels rather than blending the blurred copy over the sharp original.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  drawImageAtDevicePixels(painter, region.topLeft(), blurred);
  painter.restore();
  return true;
}

std::uint64_t blurComputations() { return computations; }

// After this call, every mask is computed again on its next use.
void clearCache() { maskCache().clear(); }

}  // namespace zolv::blur
