#include "widgets/paint/blur_effects.h"
#include "widgets/paint/cache_census.h"

#include <QByteArray>
#include <QCache>
#include <QDataStream>
#include <QIODevice>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "widgets/paint/paint_layers.h"

namespace zolv::blur {

namespace {

constexpr qint64 kCacheBytes = 8LL * 1024 * 1024;
// Coloured masks take four bytes a pixel; the few shadow colours of the
// pieces on screen fit well.
constexpr qint64 kColouredCacheBytes = 4LL * 1024 * 1024;
constexpr qint64 kMaxMaskPixels = 16LL * 1024 * 1024;
constexpr double kFarPixels = 1 << 24;
std::uint64_t computations = 0;

QCache<QByteArray, QImage>& maskCache() {
  static cache_census::CountedCache<QByteArray, QImage> cache(
      QStringLiteral("blur masks"), kCacheBytes, cache_census::Unit::bytes);
  return cache;
}

QCache<QByteArray, QImage>& colouredCache() {
  static cache_census::CountedCache<QByteArray, QImage> cache(
      QStringLiteral("coloured shadows"), kColouredCacheBytes, cache_census::Unit::bytes);
  return cache;
}

std::vector<float> gaussianKernel(double sigma) {
  const int radius = std::max(1, static_cast<int>(std::ceil(3.0 * sigma)));
  std::vector<float> kernel(static_cast<std::size_t>(2 * radius + 1));
  double sum = 0;
  for (int i = -radius; i <= radius; ++i) {
    const double w = std::exp(-(i * i) / (2.0 * sigma * sigma));
    kernel[static_cast<std::size_t>(i + radius)] = static_cast<float>(w);
    sum += w;
  }
  for (float& w : kernel) w = static_cast<float>(w / sum);
  return kernel;
}

// acc[i] += source[i] * weight for a row. Where the processor has them, wider
// vector registers do more values at a time: the same multiplications and
// additions (none fused), so the same results.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
__attribute__((target_clones("avx2", "default")))
#endif
void addWeighted(float* acc, const float* source, float weight, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) acc[i] += source[i] * weight;
}

// One-dimensional convolution of `channels` interleaved float planes along
// rows (horizontal) or columns, transparent beyond the edges. Each tap is
// applied to a whole row at once (contiguous, so the compiler uses vector
// instructions), and every value still sums its products from the first tap
// to the last starting at zero, as a value-by-value loop would: a tap beyond
// the edge adds exactly zero, so the result is the same to the bit.
void convolve(std::vector<float>& data, int width, int height, int channels,
              const std::vector<float>& kernel, bool horizontal) {
  const std::size_t radius = kernel.size() / 2;
  const std::size_t stride = static_cast<std::size_t>(channels);
  const std::size_t rowLength = static_cast<std::size_t>(width) * stride;
  const auto addTap = [rowLength](float* acc, const float* source, float weight) {
    addWeighted(acc, source, weight, rowLength);
  };
  if (horizontal) {
    std::vector<float> padded(rowLength + 2 * radius * stride, 0.0f);
    std::vector<float> acc(rowLength);
    for (int y = 0; y < height; ++y) {
      float* row = data.data() + static_cast<std::size_t>(y) * rowLength;
      std::copy(row, row + rowLength, padded.begin() + static_cast<std::ptrdiff_t>(radius * stride));
      std::fill(acc.begin(), acc.end(), 0.0f);
      for (std::size_t k = 0; k < kernel.size(); ++k) addTap(acc.data(), padded.data() + k * stride, kernel[k]);
      std::copy(acc.begin(), acc.end(), row);
    }
    return;
  }
  std::vector<float> out(data.size(), 0.0f);
  for (int y = 0; y < height; ++y) {
    float* acc = out.data() + static_cast<std::size_t>(y) * rowLength;
    for (std::size_t k = 0; k < kernel.size(); ++k) {
      const long long source = static_cast<long long>(y) + static_cast<long long>(k) - static_cast<long long>(radius);
      if (source < 0 || source >= height) continue;
      addTap(acc, data.data() + static_cast<std::size_t>(source) * rowLength, kernel[k]);
    }
  }
  data.swap(out);
}

// The transform from painter units to device pixels, and the scale factor
// that a length undergoes (the square root of the area scale).
double lengthScale(const QTransform& t) {
  return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
}

// What a mask depends on: its style, sigma and size and the shape in it,
// every length to 1/64 device pixel. `placed` sets a shape placed by its own
// corner (see fillBlurredPath) apart from one cut to the device's
// neighbourhood, whose mask belongs to that one position.
QByteArray maskKey(const QPainterPath& local, double sigma, BlurStyle style, QSize size, bool placed) {
  QByteArray key;
  key.reserve(local.elementCount() * 9 + 32);
  QDataStream out(&key, QIODevice::WriteOnly);
  out << static_cast<qint8>(placed) << static_cast<qint32>(style) << static_cast<qint32>(std::lround(sigma * 64))
      << static_cast<qint32>(local.fillRule()) << size.width() << size.height();
  for (int i = 0; i < local.elementCount(); ++i) {
    const QPainterPath::Element e = local.elementAt(i);
    out << static_cast<qint8>(e.type) << static_cast<qint32>(std::lround(e.x * 64))
        << static_cast<qint32>(std::lround(e.y * 64));
  }
  return key;
}

// Steps per device pixel of the grid that a blurred shape's corner snaps to.
// Moving a Gaussian edge by d changes its coverage by at most d / (sigma *
// sqrt(2 pi)); a grid of step sigma / 4 (a move of at most sigma / 8) keeps
// that under 5 % of the colour's alpha. So a soft shadow (sigma >= 4 device
// pixels) snaps to whole pixels and has one mask wherever it lies, while a
// sharp engraving keeps its sub-pixel place (at most 64 steps, the key's own
// resolution).
int snapSteps(double sigma) { return std::clamp(static_cast<int>(std::ceil(4.0 / sigma)), 1, 64); }

// The corner coordinate `v` on the grid of `steps` per pixel: the whole pixel
// and the step within it.
std::pair<int, int> snapToGrid(double v, int steps) {
  const auto n = static_cast<qint64>(std::llround(v * steps));
  const qint64 whole = n >= 0 ? n / steps : -((-n + steps - 1) / steps);
  return {static_cast<int>(whole), static_cast<int>(n - whole * steps)};
}

// A Gaussian this wide leaves no detail finer than a few pixels, so a
// softer shape is blurred at a fraction of its size (the blur stays at least
// this many small pixels wide) and the smooth result scaled up: a felt wash of
// sigma 67 costs a millisecond instead of a few hundred.
constexpr double kSmallSigma = 8;

// Coverage of `local` blurred by `sigma` (device pixels), as an Alpha8 mask.
QImage computeMask(const QPainterPath& local, QSize size, double sigma, BlurStyle style) {
  ++computations;
  const int down = std::max(1, static_cast<int>(std::floor(sigma / kSmallSigma)));
  auto coverageAt = [&local](QSize s, double k) {
    QImage coverage(s, QImage::Format_Alpha8);
    coverage.fill(0);
    QPainter p(&coverage);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(1 / k, 1 / k);
    p.fillPath(local, QColor(0, 0, 0, 255));
    return coverage;
  };
  const QSize small(std::max(1, (size.width() + down - 1) / down), std::max(1, (size.height() + down - 1) / down));
  const QImage coverage = coverageAt(small, down);
  const int w = small.width();
  const int h = small.height();
  std::vector<float> data(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    const uchar* row = coverage.constScanLine(y);
    for (int x = 0; x < w; ++x) {
      data[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = row[x] / 255.0f;
    }
  }
  const std::vector<float> kernel = gaussianKernel(sigma / down);
  convolve(data, w, h, 1, kernel, true);
  convolve(data, w, h, 1, kernel, false);
  QImage blurred(small, QImage::Format_Alpha8);
  for (int y = 0; y < h; ++y) {
    uchar* out = blurred.scanLine(y);
    for (int x = 0; x < w; ++x) {
      const float a = data[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
      out[x] = static_cast<uchar>(std::clamp(std::lround(a * 255.0f), 0L, 255L));
    }
  }
  QImage mask = down == 1 ? blurred : blurred.scaled(small * down, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                          .copy(QRect(QPoint(0, 0), size))
                                          .convertToFormat(QImage::Format_Alpha8);
  if (style == BlurStyle::outer) {
    const QImage full = down == 1 ? coverage : coverageAt(size, 1);
    for (int y = 0; y < size.height(); ++y) {
      uchar* out = mask.scanLine(y);
      const uchar* cov = full.constScanLine(y);
      for (int x = 0; x < size.width(); ++x) out[x] = static_cast<uchar>((out[x] * (255 - cov[x]) + 127) / 255);
    }
  }
  return mask;
}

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

// The coloured image of a mask, from the cache of coloured masks when it is
// there (a repaint then neither blurs nor colours anything).
QImage colouredMask(const QPainterPath& local, QSize size, double sigma, BlurStyle style,
                    const QByteArray& key, const QColor& color) {
  QByteArray colouredKey = key;
  const QRgb rgba = color.rgba();
  for (int shift = 24; shift >= 0; shift -= 8) colouredKey.append(static_cast<char>((rgba >> shift) & 0xFF));
  QCache<QByteArray, QImage>& coloured = colouredCache();
  if (const QImage* hit = coloured.object(colouredKey)) return *hit;
  QCache<QByteArray, QImage>& masks = maskCache();
  QImage mask;
  if (const QImage* hit = masks.object(key)) {
    mask = *hit;
  } else {
    mask = computeMask(local, size, sigma, style);
    // A mask larger than the whole cache is drawn once without being kept.
    const auto cost = static_cast<qint64>(mask.sizeInBytes());
    if (cost <= masks.maxCost()) masks.insert(key, new QImage(mask), cost);
  }
  QImage image = colorize(mask, color);
  const auto cost = static_cast<qint64>(image.sizeInBytes());
  if (cost <= coloured.maxCost()) coloured.insert(colouredKey, new QImage(image), cost);
  return image;
}

// out[j] = the sum over the taps t (in ascending order, from 0) of
// kernel[t] * in[t * stride + j], for j < n. Blocks of 32 sums are kept in
// registers across all taps, so each tap costs one load a value rather than a
// load and a store of the running sum as well.
void weightedSums(const float* in, std::size_t stride, const std::vector<float>& kernel, float* out, std::size_t n) {
  constexpr std::size_t kBlock = 32;
  const std::size_t taps = kernel.size();
  std::size_t j = 0;
  for (; j + kBlock <= n; j += kBlock) {
    float acc[kBlock] = {};
    for (std::size_t t = 0; t < taps; ++t) {
      const float k = kernel[t];
      const float* src = in + t * stride + j;
      for (std::size_t c = 0; c < kBlock; ++c) acc[c] += src[c] * k;
    }
    std::copy(acc, acc + kBlock, out + j);
  }
  for (; j < n; ++j) {
    float acc = 0;
    for (std::size_t t = 0; t < taps; ++t) acc += in[t * stride + j] * kernel[t];
    out[j] = acc;
  }
}

// The Gaussian blur of `source` (premultiplied ARGB32) read as transparent
// beyond its edges, computed only for the pixels of `out` (in the source's
// coordinates, inside it): the same sums as blurring the whole image and
// cutting `out` from it, without the work for pixels nobody shows. Beyond
// the edges the values are zeros, which add nothing to a sum, so each pixel's
// sums are the whole-image blur's to the bit.
QImage blurredPart(const QImage& source, const QRect& out, double sigma) {
  ++computations;
  const std::vector<float> kernel = gaussianKernel(sigma);
  const int radius = static_cast<int>(kernel.size() / 2);
  const int w = source.width();
  const int h = source.height();
  const int ow = out.width();
  const auto rowFloats = static_cast<std::size_t>(ow) * 4;
  // Horizontal pass over the rows the vertical pass reads (those beyond the
  // image stay zero), for the columns of `out` only; four float channels a
  // pixel (a, r, g, b). A source row is read into `line` with `radius`
  // transparent pixels on each side.
  const int rows = out.height() + 2 * radius;
  std::vector<float> line(static_cast<std::size_t>(w + 2 * radius) * 4, 0.0f);
  std::vector<float> across(static_cast<std::size_t>(rows) * rowFloats, 0.0f);
  for (int m = 0; m < rows; ++m) {
    const int y = out.top() - radius + m;
    if (y < 0 || y >= h) continue;
    const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      float* px = &line[static_cast<std::size_t>(x + radius) * 4];
      px[0] = static_cast<float>(qAlpha(row[x]));
      px[1] = static_cast<float>(qRed(row[x]));
      px[2] = static_cast<float>(qGreen(row[x]));
      px[3] = static_cast<float>(qBlue(row[x]));
    }
    // The first tap of output column i is the pixel radius to its left,
    // which is `line`'s pixel out.left() + i.
    weightedSums(&line[static_cast<std::size_t>(out.left()) * 4], 4, kernel,
                 &across[static_cast<std::size_t>(m) * rowFloats], rowFloats);
  }
  // Vertical pass for the rows of `out`.
  QImage result(out.size(), QImage::Format_ARGB32_Premultiplied);
  auto channel = [](float v) { return static_cast<int>(std::clamp(std::lround(v), 0L, 255L)); };
  std::vector<float> acc(rowFloats);
  for (int j = 0; j < out.height(); ++j) {
    weightedSums(&across[static_cast<std::size_t>(j) * rowFloats], rowFloats, kernel, acc.data(), rowFloats);
    auto* row = reinterpret_cast<QRgb*>(result.scanLine(j));
    for (int i = 0; i < ow; ++i) {
      const float* o = &acc[static_cast<std::size_t>(i) * 4];
      const int a = channel(o[0]);
      row[i] = qRgba(std::min(a, channel(o[1])), std::min(a, channel(o[2])), std::min(a, channel(o[3])), a);
    }
  }
  return result;
}

// Whether `region` of `image` holds the pixels of `kept` (a copy of such a
// region), read in place: a still backdrop is checked every frame, so it is
// compared line by line rather than copied first.
bool samePixels(const QImage& image, const QRect& region, const QImage& kept) {
  if (kept.size() != region.size() || kept.format() != image.format() || image.depth() % 8 != 0) return false;
  const int pixelBytes = image.depth() / 8;
  const auto bytes = static_cast<std::size_t>(region.width()) * static_cast<std::size_t>(pixelBytes);
  for (int y = 0; y < region.height(); ++y) {
    const uchar* now = image.constScanLine(region.top() + y) + static_cast<std::ptrdiff_t>(region.left()) * pixelBytes;
    if (std::memcmp(now, kept.constScanLine(y), bytes) != 0) return false;
  }
  return true;
}

}  // namespace

double radiusToSigma(double blurRadius) { return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0.0; }

void fillBlurredPath(QPainter& painter, const QPainterPath& path, const QColor& color, double sigma,
                     BlurStyle style) {
  if (color.alpha() == 0 || path.isEmpty()) return;
  if (sigma <= 0) {
    if (style == BlurStyle::outer) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(path, color);
    painter.restore();
    return;
  }
  const QTransform device = painter.deviceTransform();
  const double scale = lengthScale(device);
  if (scale <= 0) return;
  const double sigmaDevice = sigma * scale;
  const QPainterPath devicePath = device.map(path);
  const int reach = static_cast<int>(std::ceil(3.0 * sigmaDevice)) + 2;
  const QRectF shapeRect = devicePath.controlPointRect();
  const QRectF bounds = shapeRect.adjusted(-reach, -reach, reach, reach);
  auto far = [](double v) { return !(std::abs(v) < kFarPixels); };
  QPoint origin;
  QSize size;
  QPainterPath local;
  bool placed = false;
  if (bounds.width() * bounds.height() > static_cast<double>(kMaxMaskPixels) || far(bounds.left()) ||
      far(bounds.top()) || far(bounds.right()) || far(bounds.bottom())) {
    // A giant shape, or one too far off for whole-pixel arithmetic: only the
    // part near the device counts, so the mask belongs to this very position.
    QPaintDevice* target = painter.device();
    const QRectF near = QRectF(0, 0, target->width() * target->devicePixelRatio(),
                               target->height() * target->devicePixelRatio())
                            .adjusted(-reach, -reach, reach, reach);
    const QRectF cut = bounds.intersected(near);
    if (cut.isEmpty()) return;
    origin = QPoint(static_cast<int>(std::floor(cut.left())), static_cast<int>(std::floor(cut.top())));
    size = QSize(static_cast<int>(std::ceil(cut.right())) - origin.x(),
                 static_cast<int>(std::ceil(cut.bottom())) - origin.y());
    local = devicePath.translated(-origin);
  } else {
    // The mask holds the shape relative to its own corner, snapped to a grid
    // fine enough for the blur (see snapSteps), so that the same shape at
    // another sub-pixel position (a card moving by a fraction of a pixel each
    // frame) finds the mask already made.
    const QPointF corner = shapeRect.topLeft();
    const int steps = snapSteps(sigmaDevice);
    const auto [wholeX, stepX] = snapToGrid(corner.x(), steps);
    const auto [wholeY, stepY] = snapToGrid(corner.y(), steps);
    const QPointF inside(reach + static_cast<double>(stepX) / steps, reach + static_cast<double>(stepY) / steps);
    origin = QPoint(wholeX - reach, wholeY - reach);
    // The extent as the key sees it (1/64 pixel), so that rounding noise of a
    // moved shape cannot change the mask's size.
    auto keyed = [](double length) { return static_cast<double>(std::llround(length * 64)) / 64; };
    size = QSize(static_cast<int>(std::ceil(inside.x() + keyed(shapeRect.width()))) + reach,
                 static_cast<int>(std::ceil(inside.y() + keyed(shapeRect.height()))) + reach);
    local = devicePath.translated(inside - corner);
    placed = true;
  }
  if (size.isEmpty()) return;
  const QByteArray key = maskKey(local, sigmaDevice, style, size, placed);
  drawImageAtDevicePixels(painter, origin, colouredMask(local, size, sigmaDevice, style, key, color));
}

void paintBoxShadow(QPainter& painter, const QRectF& box, double radius, const BoxShadow& shadow) {
  const QRectF shape = box.translated(shadow.offset).adjusted(-shadow.spread, -shadow.spread,
                                                              shadow.spread, shadow.spread);
  if (shape.width() <= 0 || shape.height() <= 0) return;
  // A square box keeps square corners; a rounded one grows its radius with
  // the spread.
  QPainterPath path;
  if (radius > 0) {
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

double shadowReach(const BoxShadow& shadow) {
  return std::max(0.0, shadow.spread) + 3.0 * radiusToSigma(shadow.blurRadius) +
         std::max(std::abs(shadow.offset.x()), std::abs(shadow.offset.y()));
}

QImage blurredImage(const QImage& image, double sigmaPixels) {
  QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (sigmaPixels <= 0 || source.isNull()) return source;
  ++computations;
  const int w = source.width();
  const int h = source.height();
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
  out.setDevicePixelRatio(source.devicePixelRatio());
  auto channel = [](float v) { return static_cast<int>(std::clamp(std::lround(v), 0L, 255L)); };
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 4;
      const int a = channel(data[i]);
      row[x] = qRgba(std::min(a, channel(data[i + 1])), std::min(a, channel(data[i + 2])),
                     std::min(a, channel(data[i + 3])), a);
    }
  }
  return out;
}

bool blurBackdrop(QPainter& painter, const QPainterPath& area, double sigma, BackdropBlurCache* cache) {
  QPaintDevice* target = painter.device();
  if (target != nullptr && target->devType() == QInternal::Widget && painter.paintEngine() != nullptr) {
    // A widget paints into its window's backing store; on the raster engine
    // that is an image holding what lies below the widget.
    target = painter.paintEngine()->paintDevice();
  }
  if (target == nullptr || target->devType() != QInternal::Image || sigma <= 0) return false;
  auto* image = static_cast<QImage*>(target);
  const QTransform device = painter.deviceTransform();
  const double sigmaDevice = sigma * lengthScale(device);
  const int reach = static_cast<int>(std::ceil(3.0 * sigmaDevice)) + 1;
  // Only the piece's own box is shown (the area clips the blur), so only its
  // pixels are blurred; they depend on the pixels within the blur's reach
  // around it, which are read and kept to tell whether anything changed.
  const QRect box = device.map(area).boundingRect().toAlignedRect().intersected(image->rect());
  if (box.isEmpty()) return true;
  const QRect region = box.adjusted(-reach, -reach, reach, reach).intersected(image->rect());
  QImage blurred;
  if (cache != nullptr && cache->region == region && cache->box == box && cache->sigmaDevice == sigmaDevice &&
      samePixels(*image, region, cache->source)) {
    blurred = cache->blurred;
  } else {
    QImage behind = image->copy(region);
    behind.setDevicePixelRatio(1.0);
    blurred = blurredPart(behind.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                          box.translated(-region.topLeft()), sigmaDevice);
    if (cache != nullptr) *cache = BackdropBlurCache{region, box, sigmaDevice, behind, blurred};
  }
  painter.save();
  painter.setClipPath(area, Qt::IntersectClip);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  drawImageAtDevicePixels(painter, box.topLeft(), blurred);
  painter.restore();
  return true;
}

std::uint64_t blurComputations() { return computations; }

void clearCache() {
  maskCache().clear();
  colouredCache().clear();
}

}  // namespace zolv::blur
