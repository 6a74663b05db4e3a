/*
 * Draws the sweep celebration: a burst of suit glyphs and confetti flying up from the card's
 * middle, a teal metallic emblem that slams down from over three times its size and shakes, a
 * pulsing glow, and the caller's content fading in below it on a felt backdrop. SweepCelebration
 * runs three controllers (slam, particles, pulse) and hands their values as a frame to the static
 * `paint`, so any moment can be drawn from explicit inputs. The slam's first tick at or past the
 * impact plays the haptic and the sound, once. The costly parts (glyph sprites, the emblem's glow
 * per pulse step, the plate fill, the lettering, the score digits) are drawn once into images kept
 * by content and device scale.
 */
#include "widgets/table/sweep_celebration.h"
#include "widgets/paint/cache_census.h"

#include <QCache>
#include <QDataStream>
#include <QHashFunctions>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>

#include "platform/haptic_feedback.h"
#include "platform/table_sounds.h"
#include "widgets/paint/theme.h"
#include "widgets/paint/blur_effects.h"
#include "widgets/paint/curves.h"
#include "widgets/table/felt_prompt_backdrop.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/paint/paint_layers.h"

namespace zolv {

namespace {

// Byte budgets of the two image caches below; each picture's cost is its size in bytes.
constexpr qsizetype kGlyphSpriteBytes = 4LL * 1024 * 1024;
constexpr qsizetype kEmblemGlowBytes = 8LL * 1024 * 1024;

constexpr double kPi = std::numbers::pi;

// The painter's device pixels per logical pixel (its transform's scale).
double deviceScale(const QPainter& painter) {
  const QTransform& t = painter.deviceTransform();
  // The square root of the determinant gives the transform's uniform scale: a 2× scale on both
  // axes has determinant 4, hence 2. The floor keeps sprite sizes and blur sigmas positive under a
  // degenerate transform.
  return std::max(0.01, std::sqrt(std::abs(t.determinant())));
}

// Interpolates every channel, alpha included, in floating point: k 0 gives `from`, k 1 gives `to`,
// k 0.5 the halfway colour; k is not clamped.
QColor mix(QRgb from, QRgb to, double k) {
  const QColor a = QColor::fromRgba(from);
  const QColor b = QColor::fromRgba(to);
  auto lerp = [k](double x, double y) { return x + (y - x) * k; };
  return QColor::fromRgbF(static_cast<float>(lerp(a.redF(), b.redF())), static_cast<float>(lerp(a.greenF(), b.greenF())),
                          static_cast<float>(lerp(a.blueF(), b.blueF())), static_cast<float>(lerp(a.alphaF(), b.alphaF())));
}

// A text's outline at its style's size with the top-left corner of its line
// box at the origin (the kit's cached outline, scaled).
QPainterPath textPath(const QString& text, const fonts::TextStyle& style) {
  const fonts::TextBox box = fonts::measure(text, style);
  // The outline is scaled by size/100 and then moved down by the baseline, so the line box's
  // top-left lands on the origin. Letter spacing is passed divided by k so it comes out at the
  // style's spacing once scaled (size 50: k 0.5, spacing 4 passed as 8); a size of zero or less
  // passes 0 and avoids dividing by zero.
  const double k = style.size / 100.0;
  QTransform t;
  t.translate(0, box.baseline);
  t.scale(k, k);
  return t.map(fonts::unitPath(text, style.weight, style.italic, style.size > 0 ? style.letterSpacing / k : 0));
}

// --- burst -----------------------------------------------------------------

const QString kGlyphs[4] = {QStringLiteral("\u2660"), QStringLiteral("\u2665"), QStringLiteral("\u2663"),
                            QStringLiteral("\u2666")};

fonts::TextStyle glyphStyle(double size) { return fonts::TextStyle{size, 800, false, 0, 0}; }

// In logical pixels; turned into a sigma and multiplied by the device scale when a sprite is made.
constexpr double kGlyphShadowBlur = 8;

// The glyph sprite cache's key, compared field by field.
struct GlyphShadowKey {
  QString glyph;
  int devicePixels;  // the glyph's size in device pixels, rounded
  QRgb color;
  bool operator==(const GlyphShadowKey&) const = default;
};

// Hashes all three fields, so keys that compare equal hash equal, as the cache needs.
size_t qHash(const GlyphShadowKey& key, size_t seed = 0) {
  return qHashMulti(seed, key.glyph, key.devicePixels, key.color);
}

// A glyph particle's picture: its blurred shadow at half strength under the
// glyph itself, both in the glyph's colour, made once per glyph, device size
// and colour. A flying glyph then costs one rotated image draw at its alpha
// instead of a text fill and a blur per frame. The device pixel ratio is set,
// so it is drawn at its logical size.
std::shared_ptr<const QImage> glyphSprite(const QString& glyph, double size, const QColor& color, double scale) {
  // Bounded by the pictures' bytes: the glyphs of a celebration at its sizes.
  static cache_census::CountedCache<GlyphShadowKey, std::shared_ptr<const QImage>> cache(
      QStringLiteral("glyph sprites"), kGlyphSpriteBytes, cache_census::Unit::bytes);
  // The size is rounded to whole device pixels: an 18.4 px glyph at scale 2 keys as 37.
  const GlyphShadowKey key{glyph, static_cast<int>(std::lround(size * scale)), color.rgba()};
  if (auto* hit = cache.object(key)) return *hit;
  // At least one pixel, so a glyph that rounds to zero still has a style to measure.
  const double deviceSize = std::max(1, key.devicePixels);
  const double sigma = blur::radiusToSigma(kGlyphShadowBlur) * scale;
  const fonts::TextStyle style = glyphStyle(deviceSize);
  const fonts::TextBox box = fonts::measure(glyph, style);
  // Three sigmas of margin hold nearly all of the blur's spread, so the shadow is not cut at the
  // image edge and the outer rows and columns stay empty.
  const int margin = static_cast<int>(std::ceil(3 * sigma));
  QImage image(static_cast<int>(std::ceil(box.width)) + 2 * margin, static_cast<int>(std::ceil(box.height)) + 2 * margin,
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    fonts::paint(p, glyph, style, QPointF(margin, margin), color);
  }
  QImage sprite = blur::blurredImage(image, sigma);
  {
    QPainter p(&sprite);
    // DestinationIn with alpha 128 multiplies every blurred pixel by about one half; the sharp
    // glyph is then laid over it normally.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.fillRect(sprite.rect(), QColor(0, 0, 0, 128));  // the shadow at half strength
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(0, 0, image);
  }
  // With the device pixel ratio at the device scale, the image's device-independent size is the
  // glyph's logical size, which BurstPainter::paint draws it at.
  sprite.setDevicePixelRatio(scale);
  auto made = std::make_shared<const QImage>(std::move(sprite));
  // The cost is at least 1, so an empty image still counts. The caller gets its own shared
  // pointer, so the picture stays alive for the draw even if the cache later drops it.
  cache.insert(key, new std::shared_ptr<const QImage>(made), std::max<qsizetype>(1, made->sizeInBytes()));
  return made;
}

// --- emblem ----------------------------------------------------------------

constexpr double kTitleSkew = -0.18;

// Every size of an emblem, worked out afresh from its look on each call.
struct EmblemMetrics {
  fonts::TextStyle title;
  fonts::TextStyle subtitle;
  fonts::TextBox titleBox;
  fonts::TextBox subtitleBox;
  double skewExtra;  // how far the slant pushes the title's top sideways
  double padX;
  double padY;
  double gap;
  double radius;
  double glowBlur;
  double titleGlowBlur;
  QSizeF box;
};

EmblemMetrics emblemMetrics(const SweepEmblemLook& look) {
  EmblemMetrics m;
  m.title = fonts::TextStyle{look.titleSize, 900, true, 1.0, look.letterSpacing};
  m.subtitle = fonts::TextStyle{look.big ? 12.0 : 11.0, 800, false, 1.2, look.big ? 4.0 : 3.5};
  m.titleBox = fonts::measure(look.title, m.title);
  m.subtitleBox = fonts::measure(look.subtitle, m.subtitle);
  // How far the slant pushes the title's top sideways: tan 0.18 ≈ 0.182 times the title's height,
  // about 9 px for a 50 px line.
  m.skewExtra = std::abs(std::tan(kTitleSkew)) * m.titleBox.height;
  m.padX = look.big ? 34 : 28;
  m.padY = look.big ? 18 : 14;
  m.gap = 4;
  m.radius = look.big ? 22 : 18;
  m.glowBlur = look.big ? 34 : 26;
  m.titleGlowBlur = look.big ? 16 : 11;
  // Letter spacing trails the last letter; the title is centred without it.
  const double titleWidth = m.titleBox.width - look.letterSpacing + m.skewExtra;
  const double subtitleWidth = m.subtitleBox.width - m.subtitle.letterSpacing;
  // As wide as the wider text line plus side padding (title 100 and subtitle 120 with the small
  // look's 28 padding: 176) and as tall as both lines, the gap and top and bottom padding.
  m.box = QSizeF(std::max(titleWidth, subtitleWidth) + 2 * m.padX,
                 m.titleBox.height + m.gap + m.subtitleBox.height + 2 * m.padY);
  return m;
}

QRectF plateRect(const EmblemMetrics& m, double t) {
  // At t 1 the plate is 4% larger about the box's centre; at t 0 it is the box itself at the
  // origin. A 176 px box becomes 183.04 px wide with its left edge at -3.52.
  const double k = 1 + 0.04 * t;
  const QSizeF s = m.box * k;
  return QRectF(QPointF((m.box.width() - s.width()) / 2, (m.box.height() - s.height()) / 2), s);
}

// The title's outline: centred in the box's top band and slanted about its
// own centre.
QPainterPath titleOutline(const SweepEmblemLook& look, const EmblemMetrics& m) {
  const QPainterPath raw = textPath(look.title, m.title);
  const double width = m.titleBox.width - look.letterSpacing;
  const QPointF centre(width / 2, m.titleBox.height / 2);
  QTransform t;
  t.translate(m.box.width() / 2, m.padY + m.titleBox.height / 2);
  // Read from the last step back: the raw outline's centre is moved to the origin, sheared there
  // (the negative skew pushes the top right), then placed at the middle of the title's band.
  t = QTransform(1, 0, std::tan(kTitleSkew), 1, 0, 0) * t;
  t.translate(-centre.x(), -centre.y());
  return t.map(raw);
}

double glowReachOf(const EmblemMetrics& m) {
  // The glow's own reach plus 2% of the width, the plate's growth on each side at full pulse
  // ((1.04 - 1) / 2), plus a pixel.
  return blur::shadowReach(blur::BoxShadow{Qt::black, {}, m.glowBlur, 2}) + 0.02 * m.box.width() + 1;
}

// Glow images are keyed by the emblem's title, pulse step and scale in hundredths (1.5 keys as
// 150).
struct EmblemGlowKey {
  QString title;
  int step;
  int scale100;
  bool operator==(const EmblemGlowKey&) const = default;
};

size_t qHash(const EmblemGlowKey& key, size_t seed = 0) { return qHashMulti(seed, key.title, key.step, key.scale100); }

// The plate's and the title's glow at one pulse step, blurred once and kept:
// the pulse only picks one of 16 images, and the slam scales it.
std::shared_ptr<const QImage> emblemGlow(const SweepEmblemLook& look, const EmblemMetrics& m, int step, double scale) {
  // Bounded by the pictures' bytes: every pulse step of the few emblems a
  // table shows, not each one ever shown.
  static cache_census::CountedCache<EmblemGlowKey, std::shared_ptr<const QImage>> cache(
      QStringLiteral("emblem glows"), kEmblemGlowBytes, cache_census::Unit::bytes);
  const EmblemGlowKey key{look.title, step, static_cast<int>(std::lround(scale * 100))};
  if (auto* hit = cache.object(key)) return *hit;
  // The first step maps to 0 and the last to 1, so the glow spans the pulse's whole range.
  const double t = static_cast<double>(step) / (MetallicSweepEmblem::kPulseSteps - 1);
  const double reach = glowReachOf(m);
  // The image holds the box plus the glow's reach on every side, in device pixels.
  QImage image(static_cast<int>(std::ceil((m.box.width() + 2 * reach) * scale)),
               static_cast<int>(std::ceil((m.box.height() + 2 * reach) * scale)), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(scale, scale);
    p.translate(reach, reach);
    // The plate's glow strengthens with the step: from 0.22 to 0.52 for the small look, from 0.30
    // to 0.66 for the big one.
    const double plateAlpha = look.big ? 0.30 + 0.36 * t : 0.22 + 0.30 * t;
    blur::paintBoxShadow(p, plateRect(m, t), m.radius * (1 + 0.04 * t),
                         blur::BoxShadow{withAlpha(palette::teamTeal, plateAlpha), {}, m.glowBlur, 2});
    blur::fillBlurredPath(p, titleOutline(look, m), withAlpha(palette::teamTeal, look.big ? 0.75 : 0.55),
                          blur::radiusToSigma(m.titleGlowBlur));
  }
  image.setDevicePixelRatio(scale);
  auto made = std::make_shared<const QImage>(std::move(image));
  cache.insert(key, new std::shared_ptr<const QImage>(made), std::max<qsizetype>(1, made->sizeInBytes()));
  return made;
}

// --- sweep score -----------------------------------------------------------

const fonts::TextStyle kDigitStyle{72, 900, false, 1.0, 0};
const fonts::TextStyle kDashStyle{44, 800, false, 1.0, 0};
constexpr double kDigitGap = 14;
constexpr double kDigitGlowBlur = 18;
const QString kDash = QStringLiteral("\u2013");

// --- celebration -----------------------------------------------------------

const SweepEmblemLook& emblemFor(bool gKot) { return gKot ? GKotSweepBadge::look() : KotSweepBadge::look(); }

constexpr double kEmblemGap = 16;

struct CardLayout {
  QRectF card;     // the felt's padded content box
  QRectF emblem;   // the emblem's box at rest
  QRectF content;  // the content's box
};

// Stacks the emblem, a gap and the content in one column centred on the place's centre (else the
// area's middle), then pads it for the felt. Emblem 200×90 and content 300×120 at scale 1 give a
// 300×226 column.
CardLayout cardLayout(QSizeF area, bool gKot, QSizeF contentSize, const SweepCardPlace& place) {
  const QSizeF emblem = MetallicSweepEmblem::boxSize(emblemFor(gKot)) * place.scale;
  const double gap = kEmblemGap * place.scale;
  const QSizeF column(std::max(emblem.width(), contentSize.width()), emblem.height() + gap + contentSize.height());
  const QPointF centre = place.centre.value_or(QPointF(area.width() / 2, area.height() / 2));
  const QRectF inner(centre - QPointF(column.width() / 2, column.height() / 2), column);
  const QRectF card = inner.marginsAdded(FeltPromptBackdrop::kPadding);
  CardLayout l;
  l.card = card;
  l.emblem = QRectF(QPointF(inner.center().x() - emblem.width() / 2, inner.top()), emblem);
  l.content = QRectF(QPointF(inner.center().x() - contentSize.width() / 2, l.emblem.bottom() + gap), contentSize);
  return l;
}

}  // namespace

// --- burst -----------------------------------------------------------------

BurstRandom unseededBurstRandom() {
  // The generator sits behind a shared pointer, so each copy of the returned function draws from
  // one sequence.
  auto generator = std::make_shared<QRandomGenerator>(QRandomGenerator::securelySeeded());
  return [generator] { return generator->generateDouble(); };
}

// The same seed gives the same sequence, and with it the same burst.
BurstRandom seededBurstRandom(std::uint32_t seed) {
  auto generator = std::make_shared<QRandomGenerator>(seed);
  return [generator] { return generator->generateDouble(); };
}

// Each particle draws eight numbers in a fixed order (glyph, confetti shade, angle, reach,
// gravity, spin, size, delay), confetti too; reordering or adding a draw changes every seeded
// burst.
std::vector<BurstParticle> spawnBurst(const BurstRandom& random) {
  std::vector<BurstParticle> burst;
  burst.reserve(kBurstParticleCount);
  for (int i = 0; i < kBurstParticleCount; ++i) {
    BurstParticle p;
    // Even particles are glyphs and odd ones confetti, so half of each.
    p.isGlyph = i % 2 == 0;
    // generateDouble stays below 1, so the index is 0 to 3; the clamp guards the ends.
    p.glyph = kGlyphs[std::clamp(static_cast<int>(random() * 4), 0, 3)];
    // The second and fourth glyphs, heart and diamond, are drawn red.
    const bool red = p.glyph == kGlyphs[1] || p.glyph == kGlyphs[3];
    const QColor confetti = mix(0xFFA8F0E6, 0xFF0E5C54, random());
    p.color = p.isGlyph ? QColor::fromRgba(red ? palette::redSuit : palette::textPrimary) : confetti;
    // Angles from -0.92π to -0.08π: a fan pointing up, since a negative sine moves up the screen.
    p.angle = -0.92 * kPi + 0.84 * kPi * random();
    p.reach = 340 + 460 * random();
    p.gravity = 880 + 320 * random();
    p.spin = 12 * (random() - 0.5);
    p.size = p.isGlyph ? 16 + 10 * random() : 5 + 7 * random();
    p.delay = 0.06 * random();
    burst.push_back(std::move(p));
  }
  return burst;
}

void BurstPainter::paint(QPainter& painter, QSizeF area, const std::vector<BurstParticle>& burst, double t) {
  const double scale = deviceScale(painter);
  const double baseOpacity = painter.opacity();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.setPen(Qt::NoPen);
  for (const BurstParticle& p : burst) {
    // Each particle's own progress after its delay: delay 0.04 at t 0.52 gives 0.48 / 0.96 = 0.5.
    const double e = std::clamp((t - p.delay) / (1 - p.delay), 0.0, 1.0);
    if (e <= 0) continue;
    // Fully shown until e reaches 1/6, then fading linearly to nothing at e 1.
    const double alpha = std::clamp(1.2 * (1 - e), 0.0, 1.0);
    if (alpha <= 0) continue;
    // A straight flight of `reach` along the angle plus a fall of half gravity times e². Straight
    // up with reach 400 and gravity 1000, at e 0.5 the particle is 200 up and 125 back down: 75
    // above the middle.
    const QPointF at(area.width() / 2 + std::cos(p.angle) * p.reach * e,
                     area.height() / 2 + std::sin(p.angle) * p.reach * e + 0.5 * p.gravity * e * e);
    painter.save();
    painter.translate(at);
    painter.rotate(p.spin * e * 180.0);  // spin counts half turns: spin * e * pi radians
    if (p.isGlyph) {
      const std::shared_ptr<const QImage> sprite = glyphSprite(p.glyph, p.size, p.color, scale);
      const QSizeF logical = sprite->deviceIndependentSize();
      // Multiplied by the painter's opacity on entry, so an outer fade applies to the burst too.
      painter.setOpacity(baseOpacity * alpha);
      // The sprite's edge rows and columns are the shadow's empty margin, so
      // smoothing the turned image's outline changes no pixel; without it the
      // outline is one span a row, which the raster engine fills on this
      // thread instead of waking its helpers for each glyph.
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.drawImage(QRectF(QPointF(-logical.width() / 2, -logical.height() / 2), logical), *sprite);
    } else {
      painter.setOpacity(baseOpacity * alpha);
      painter.setBrush(p.color);
      const double h = 0.55 * p.size;
      // Confetti is a small rounded strip, 0.55 times as tall as it is wide.
      painter.drawRoundedRect(QRectF(-p.size / 2, -h / 2, p.size, h), 1.5, 1.5);
    }
    painter.restore();
  }
  painter.restore();
}

// --- emblem ----------------------------------------------------------------

MetallicSweepEmblem::MetallicSweepEmblem(SweepEmblemLook look, QWidget* parent, FrameClock* clock)
    : TableItem(parent), look_(std::move(look)), pulse_(kPulseMs, this, clock) {
  // The emblem takes no mouse events, and its box overflows by the glow's reach on every side so
  // the glow is drawn.
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  setBox(boxSize(look_), uniformOverflow(glowReach(look_)));
  connect(&pulse_, &AnimationController::valueChanged, this, [this] { update(); });
  pulse_.repeat(true);
}

double MetallicSweepEmblem::pulse() const { return pulse_.value(curves::easeInOut()); }

QSizeF MetallicSweepEmblem::boxSize(const SweepEmblemLook& look) { return emblemMetrics(look).box; }

double MetallicSweepEmblem::glowReach(const SweepEmblemLook& look) { return glowReachOf(emblemMetrics(look)); }

double MetallicSweepEmblem::shownReach(const SweepEmblemLook& look) {
  // Read off the glow's picture at the pulse's height, from the middle of
  // its top and of its left edge inward: the first pixel that shows.
  const EmblemMetrics m = emblemMetrics(look);
  const int top = kPulseSteps - 1;
  const std::shared_ptr<const QImage> glow = emblemGlow(look, m, top, 1.0);
  const double reach = glowReachOf(m);
  // The plate's growth past the box at full pulse, upward and then sideways: 2% of each side.
  const double plate = -plateRect(m, 1.0).top();  // the plate's growth at the pulse's height
  double shown = std::max(plate, -plateRect(m, 1.0).left());
  if (glow == nullptr || glow->isNull()) return shown;
  const int midX = glow->width() / 2;
  const int midY = glow->height() / 2;
  for (int y = 0; y < midY; ++y) {
    // The image is made at scale 1, so a row index is a logical distance from the image's top and
    // reach minus it is the distance outside the box. With reach 40 and the first visible row at
    // 25, 15 px show.
    if (qAlpha(glow->pixel(midX, y)) >= kShownGlowAlpha) {
      shown = std::max(shown, reach - y);
      break;
    }
  }
  for (int x = 0; x < midX; ++x) {
    if (qAlpha(glow->pixel(x, midY)) >= kShownGlowAlpha) {
      shown = std::max(shown, reach - x);
      break;
    }
  }
  return shown;
}

void MetallicSweepEmblem::paint(QPainter& painter, const SweepEmblemLook& look, double t, double glowScale) {
  t = std::clamp(t, 0.0, 1.0);
  const EmblemMetrics m = emblemMetrics(look);
  // The glow and the plate's fill snap to the nearest pulse step; the sheen and the rim below
  // follow t itself.
  const int step = static_cast<int>(std::lround(t * (kPulseSteps - 1)));
  const double stepT = static_cast<double>(step) / (kPulseSteps - 1);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

  // Glow, from the image of its pulse step.
  const double reach = glowReachOf(m);
  // The celebration passes its rest scale; without one the glow is made at the painter's device
  // scale.
  const std::shared_ptr<const QImage> glow = emblemGlow(look, m, step, glowScale > 0 ? glowScale : deviceScale(painter));
  painter.drawImage(QRectF(-reach, -reach, m.box.width() + 2 * reach, m.box.height() + 2 * reach), *glow);

  // Plate: dark teal, its sheen and rim brightening with the pulse. The
  // plate's fill follows the pulse's step and the lettering never changes, so
  // both are kept images once the emblem stands at its rest size (under the
  // slam's scale every frame has a new size and paints directly); the sheen
  // and the rim follow the pulse itself and are painted every frame.
  const bool atRest = glowScale <= 0 || std::abs(deviceScale(painter) - glowScale) < 1e-9;
  const auto kept = [&](const char* part, int key, const QRectF& bounds, const auto& paintPart) {
    if (!atRest) {
      paintPart(painter);
      return;
    }
    // The kept layer's key holds the part, the look's fields and the step, so every pulse step of
    // the plate is its own image.
    QByteArray content("sweep emblem ");
    content += part;
    {
      QDataStream out(&content, QIODevice::Append);
      out << look.title << look.subtitle << look.titleSize << look.letterSpacing << look.big << key;
    }
    paintKeptLayer(painter, content, bounds, paintPart);
  };
  const QRectF plate = plateRect(m, stepT);
  const double radius = m.radius * (1 + 0.04 * stepT);
  QPainterPath shape;
  shape.addRoundedRect(plate, radius, radius);
  kept("plate", step, plate.adjusted(-1, -1, 1, 1), [&](QPainter& p) {
    QLinearGradient fill(plate.topLeft(), plate.bottomLeft());
    fill.setColorAt(0, QColor::fromRgba(0xFF14524C));
    fill.setColorAt(1, QColor::fromRgba(0xFF061F1C));
    p.fillPath(shape, fill);
  });
  QLinearGradient sheen(plate.topLeft(), QPointF(plate.left() + plate.width() * 0.45, plate.bottom()));
  sheen.setColorAt(0, withAlpha(0xFFFFFFFF, 0.08 + 0.12 * t));
  sheen.setColorAt(0.55, withAlpha(0xFFFFFFFF, 0.0));
  painter.fillPath(shape, sheen);
  const double rimWidth = look.big ? 1.8 : 1.2;
  QLinearGradient rim(plate.topLeft(), plate.bottomLeft());
  rim.setColorAt(0, withAlpha(0xFFA8F0E6, 0.35 + 0.5 * t));
  rim.setColorAt(1, withAlpha(palette::teamTeal, 0.12 + 0.3 * t));
  // Inset by half the pen width so the rim's stroke stays inside the plate's edge.
  const double inset = rimWidth / 2;
  QPainterPath rimPath;
  rimPath.addRoundedRect(plate.adjusted(inset, inset, -inset, -inset), radius - inset, radius - inset);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(QBrush(rim), rimWidth));
  painter.drawPath(rimPath);
  painter.setPen(Qt::NoPen);

  // Title: slanted, filled with a vertical metallic teal; the subtitle in
  // small spaced capitals.
  const QPainterPath title = titleOutline(look, m);
  const double titleTop = m.padY;
  const double subtitleWidth = m.subtitleBox.width - m.subtitle.letterSpacing;
  const QPointF subtitleAt((m.box.width() - subtitleWidth) / 2, titleTop + m.titleBox.height + m.gap);
  // The lettering's bounds: the slanted title's control points joined with the subtitle's box, two
  // pixels wider all round.
  const QRectF letters = title.controlPointRect()
                             .united(QRectF(subtitleAt, QSizeF(m.subtitleBox.width, m.subtitleBox.height)))
                             .adjusted(-2, -2, 2, 2);
  kept("letters", 0, letters, [&](QPainter& p) {
    QLinearGradient metal(QPointF(0, titleTop), QPointF(0, titleTop + m.titleBox.height));
    metal.setColorAt(0.00, QColor::fromRgba(0xFFF4FFFD));
    metal.setColorAt(0.38, QColor::fromRgba(0xFFB4F3EA));
    metal.setColorAt(0.52, QColor::fromRgba(0xFF4FD1C5));
    metal.setColorAt(0.80, QColor::fromRgba(0xFF238E84));
    metal.setColorAt(1.00, QColor::fromRgba(0xFF6FDCD0));
    p.fillPath(title, metal);
    fonts::paint(p, look.subtitle, m.subtitle, subtitleAt, withAlpha(0xFFA8F0E6, 0.82));
  });
  painter.restore();
}

void MetallicSweepEmblem::paintItem(QPainter& painter) { paint(painter, look_, pulse()); }

const SweepEmblemLook& KotSweepBadge::look() {
  static const SweepEmblemLook s{QStringLiteral("KOT"), QStringLiteral("CLEAN SWEEP"), 42, 6, false};
  return s;
}

const SweepEmblemLook& GKotSweepBadge::look() {
  static const SweepEmblemLook s{QStringLiteral("G-KOT"), QStringLiteral("HAKEM KOTI"), 48, 3, true};
  return s;
}

// --- sweep score -----------------------------------------------------------

QColor SweepScore::oursColor(int ours, int theirs) {
  return QColor::fromRgba(ours < theirs ? kLoserGrey : palette::teamTeal);
}

QColor SweepScore::theirsColor(int ours, int theirs) {
  return QColor::fromRgba(ours < theirs ? palette::teamTeal : kLoserGrey);
}

// The two numbers, the dash and a gap on each side of it, as tall as a "0" at the digit style.
QSizeF SweepScore::size(int ours, int theirs) {
  const double a = fonts::measure(QString::number(ours), kDigitStyle).width;
  const double b = fonts::measure(QString::number(theirs), kDigitStyle).width;
  const double d = fonts::measure(kDash, kDashStyle).width;
  return QSizeF(a + d + b + 2 * kDigitGap, fonts::measure(QStringLiteral("0"), kDigitStyle).height);
}

void SweepScore::paint(QPainter& painter, int ours, int theirs) {
  // The digits, their glow and the dash never change while a score is shown:
  // one kept image a score (and size on the device) instead of glyph
  // outlines filled every frame.
  const QSizeF box = size(ours, theirs);
  // Three sigmas of the digits' glow plus 4 px around the box, so the kept image does not cut the
  // glow.
  const double glowReach = 3 * blur::radiusToSigma(kDigitGlowBlur) + 4;
  // The layer's key holds both numbers, so each score gets its own image.
  QByteArray content("sweep score");
  {
    QDataStream out(&content, QIODevice::Append);
    out << ours << theirs;
  }
  paintKeptLayer(painter, content, QRectF(QPointF(), box).adjusted(-glowReach, -glowReach, glowReach, glowReach),
                 [&](QPainter& p) { paintDigits(p, ours, theirs); });
}

void SweepScore::paintDigits(QPainter& painter, int ours, int theirs) {
  const QSizeF box = size(ours, theirs);
  const double digitHeight = box.height();
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  double x = 0;
  auto digit = [&](int n, const QColor& color) {
    const QString text = QString::number(n);
    // Only teal digits glow: the winner's, or both on a tie.
    if (color.rgba() == palette::teamTeal) {
      QPainterPath path = textPath(text, kDigitStyle);
      path.translate(x, 0);
      blur::fillBlurredPath(painter, path, withAlpha(palette::teamTeal, 0.55), blur::radiusToSigma(kDigitGlowBlur));
    }
    fonts::paint(painter, text, kDigitStyle, QPointF(x, 0), color);
    x += fonts::measure(text, kDigitStyle).width + kDigitGap;
  };
  digit(ours, oursColor(ours, theirs));
  const fonts::TextBox dash = fonts::measure(kDash, kDashStyle);
  // The dash is centred on the digits' height and stays grey.
  fonts::paint(painter, kDash, kDashStyle, QPointF(x, (digitHeight - dash.height) / 2), QColor::fromRgba(kLoserGrey));
  x += dash.width + kDigitGap;
  digit(theirs, theirsColor(ours, theirs));
  painter.restore();
}

// --- slam ------------------------------------------------------------------

namespace slam {

double emblemScale(double v) {
  v = std::clamp(v, 0.0, 1.0);
  // Before the impact the emblem shrinks from 3.4 to 0.9 times its size, easing in; after it, it
  // eases out with an overshoot from 0.9 to exactly 1 at the end, so the two parts meet at the
  // impact.
  if (v < kImpact) return 3.4 - 2.5 * curves::easeInCubic().valueForProgress(v / kImpact);
  return 0.9 + 0.1 * curves::easeOutBack().valueForProgress((v - kImpact) / (1 - kImpact));
}

QPointF shake(double v) {
  v = std::clamp(v, 0.0, 1.0);
  // Shakes only between 0.58 and 0.92 of the slam. Over that span x swings five times with an
  // amplitude of 11 and y three and a half times with 7, both dying away linearly: at 0.6, x ≈ 10.
  if (v <= 0.58 || v >= 0.92) return {};
  const double b = (v - 0.58) / 0.34;
  return {std::sin(10 * kPi * b) * 11 * (1 - b), std::cos(7 * kPi * b) * 7 * (1 - b)};
}

double contentOpacity(double v) {
  v = std::clamp(v, 0.0, 1.0);
  // The content stays hidden for the first 70% of the slam, then eases in to full at the end.
  return curves::easeOut().valueForProgress(std::clamp((v - 0.7) / 0.3, 0.0, 1.0));
}

}  // namespace slam

// --- celebration -----------------------------------------------------------

SweepCelebration::SweepCelebration(bool gKot, QSizeF contentSize, QWidget* parent, FrameClock* clock,
                                   BurstRandom random)
    : QWidget(parent),
      gKot_(gKot),
      contentSize_(contentSize),
      burst_(spawnBurst(random ? random : unseededBurstRandom())),
      slam_(slam::kDurationMs, this, clock),
      particles_(kBurstDurationMs, this, clock),
      pulse_(MetallicSweepEmblem::kPulseMs, this, clock) {
  // Each slam tick first checks for the impact, then repaints.
  connect(&slam_, &AnimationController::valueChanged, this, [this] {
    onSlamTick();
    update();
  });
  connect(&slam_, &AnimationController::statusChanged, this, [this](AnimationStatus status) {
    // Settling is the slam's completion; the burst and the pulse are not waited for.
    if (status == AnimationStatus::completed) Q_EMIT settledChanged();
  });
  connect(&particles_, &AnimationController::valueChanged, this, [this] { update(); });
  // Once the burst is over only the emblem moves: repaint just its glow box.
  connect(&pulse_, &AnimationController::valueChanged, this, [this] {
    if (particles_.isAnimating() || slam_.isAnimating()) return;
    // The emblem's box widened by its glow's reach; only that rectangle is repainted.
    const CardLayout l = cardLayout(QSizeF(size()), gKot_, contentSize_, place_);
    const double reach = MetallicSweepEmblem::glowReach(emblemFor(gKot_));
    update(l.emblem.adjusted(-reach, -reach, reach, reach).toAlignedRect());
  });
  // All three controllers start at construction, the pulse repeating.
  slam_.forward();
  particles_.forward();
  pulse_.repeat(true);
}

SweepCelebration::~SweepCelebration() = default;

void SweepCelebration::onSlamTick() {
  // `played_` lets the impact's haptic and sound fire once, on the first tick at or past the
  // impact value.
  if (played_ || slam_.value() < slam::kImpact) return;
  played_ = true;
  haptics().heavyImpact();
  if (gKot_) playGKotSound();
  else playKotSound();
}

SweepCelebrationFrame SweepCelebration::frame() const {
  // The frame points at the widget's own burst, so it is valid only while this widget lives.
  return SweepCelebrationFrame{gKot_, slam_.value(), particles_.value(), pulse_.value(curves::easeInOut()), &burst_};
}

void SweepCelebration::setContent(QSizeF size, ContentPainter painter) {
  contentSize_ = size;
  content_ = std::move(painter);
  update();
}

QRectF SweepCelebration::contentRect() const { return contentRectIn(QSizeF(size()), gKot_, contentSize_, place_); }

QRectF SweepCelebration::emblemRect() const { return emblemRectIn(QSizeF(size()), gKot_, contentSize_, place_); }

void SweepCelebration::setPlace(SweepCardPlace place) {
  // An equal place changes nothing and schedules no repaint.
  if (place == place_) return;
  place_ = place;
  update();
}

bool SweepCelebration::settled() const { return slam_.isCompleted(); }

void SweepCelebration::jumpTo(double slamValue, double particlesValue) {
  // Sets both controllers directly, each clamped to 0..1.
  slam_.setValue(std::clamp(slamValue, 0.0, 1.0));
  particles_.setValue(std::clamp(particlesValue, 0.0, 1.0));
}

QRectF SweepCelebration::contentRectIn(QSizeF area, bool gKot, QSizeF contentSize, const SweepCardPlace& place) {
  return cardLayout(area, gKot, contentSize, place).content;
}

QRectF SweepCelebration::emblemRectIn(QSizeF area, bool gKot, QSizeF contentSize, const SweepCardPlace& place) {
  return cardLayout(area, gKot, contentSize, place).emblem;
}

QRectF SweepCelebration::emblemShownRectIn(QSizeF area, bool gKot, QSizeF contentSize, const SweepCardPlace& place) {
  // The reach is measured at unit scale, so it is multiplied by the place's scale like the
  // emblem's box.
  const double reach = MetallicSweepEmblem::shownReach(emblemFor(gKot)) * place.scale;
  return emblemRectIn(area, gKot, contentSize, place).adjusted(-reach, -reach, reach, reach);
}

void SweepCelebration::paint(QPainter& painter, QSizeF area, const SweepCelebrationFrame& frame, QSizeF contentSize,
                             const ContentPainter& content, const SweepCardPlace& place) {
  if (frame.burst != nullptr) {
    // The burst flies from the card's middle, wherever the card stands.
    painter.save();
    // The burst is drawn about the area's middle; this shift moves that onto the card's centre.
    if (place.centre) painter.translate(*place.centre - QPointF(area.width() / 2, area.height() / 2));
    BurstPainter::paint(painter, area, *frame.burst, std::clamp(frame.particles, 0.0, 1.0));
    painter.restore();
  }
  const CardLayout l = cardLayout(area, frame.gKot, contentSize, place);
  painter.save();
  // The shake moves the backdrop, the emblem and the content together; the burst stays still.
  painter.translate(slam::shake(frame.slam));
  painter.save();
  painter.translate(l.card.topLeft());
  FeltPromptBackdrop::paintAround(painter, l.card.size());
  painter.restore();
  const double scale = slam::emblemScale(frame.slam) * place.scale;
  // The device scale of the emblem at rest. The glow image is made at this density even mid-slam
  // and only scaled, and once the slam ends at scale 1 the emblem's device scale equals it, so the
  // kept plate and lettering layers are used.
  const double restScale = deviceScale(painter) * place.scale;
  painter.save();
  painter.translate(l.emblem.center());
  painter.scale(scale, scale);
  // The emblem's box is already scaled by the place; dividing by it gives the half size in the
  // emblem's own units, so scaling happens about its centre.
  painter.translate(-l.emblem.width() / place.scale / 2, -l.emblem.height() / place.scale / 2);
  MetallicSweepEmblem::paint(painter, emblemFor(frame.gKot), frame.pulse, restScale);
  painter.restore();
  const double opacity = slam::contentOpacity(frame.slam);
  // The content is drawn only when a painter is set and its fade has begun.
  if (content && opacity > 0) {
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.translate(l.content.topLeft());
    content(painter);
    painter.restore();
  }
  painter.restore();
}

void SweepCelebration::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, QSizeF(size()), frame(), contentSize_, content_, place_);
}

}  // namespace zolv
