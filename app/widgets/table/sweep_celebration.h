#pragma once

// The celebration of a clean sweep (a round won 7-0): a metallic KOT or G-KOT
// emblem slams onto the table, the card shakes, the sweep's sound and a heavy
// haptic impact come once, and a burst of suit glyphs and confetti flies up
// and falls away.
//
// Every look is a static `paint` from explicit values (the slam's and the
// particles' progress, the emblem's pulse), so tests and kit_gallery can show
// any moment. The SweepCelebration widget runs them on the frame clock.
//
// Smooth frames: each burst glyph with its blurred shadow is made once per
// glyph, size and colour and drawn rotated as an image; the emblem's glow is blurred once
// per pulse step (16 steps) and drawn under the slam's scale. So once the
// first pulse cycle has been seen, a frame of the celebration blurs nothing.

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "widgets/paint/animation_controller.h"
#include "widgets/paint/table_item.h"

class QPainter;

namespace zolv {

class FrameClock;

// --- the burst -------------------------------------------------------------

// One particle of the burst: a suit glyph or a confetti strip.
struct BurstParticle {
  bool isGlyph = false;
  QString glyph;      // "♠", "♥", "♣" or "♦" (drawn for every particle, shown by glyphs)
  QColor color;
  double angle = 0;   // radians; the fan opens upwards (screen y points down)
  double reach = 0;   // distance covered at the end
  double gravity = 0;
  double spin = 0;    // half turns at the end
  double size = 0;
  double delay = 0;   // share of the particles' progress before it starts
};

// A source of fresh uniform draws in [0, 1).
using BurstRandom = std::function<double()>;
// A random source seeded from the system (each celebration its own burst).
BurstRandom unseededBurstRandom();
// A fixed source, for tests and pictures.
BurstRandom seededBurstRandom(std::uint32_t seed);

inline constexpr int kBurstParticleCount = 40;

// The 40 particles of a celebration; even ones are glyphs, odd ones confetti.
std::vector<BurstParticle> spawnBurst(const BurstRandom& random);

class BurstPainter {
 public:
  // Paints `burst` at the particles' progress `t` over an area of `area` whose
  // top-left corner is the painter's origin; the burst starts at its centre.
  static void paint(QPainter& painter, QSizeF area, const std::vector<BurstParticle>& burst, double t);
};

// --- the emblem ------------------------------------------------------------

// The look of an emblem: KotSweepBadge and GKotSweepBadge are the two in use.
struct SweepEmblemLook {
  QString title;
  QString subtitle;
  double titleSize = 42;
  double letterSpacing = 6;
  bool big = false;
};

// A metallic title on a dark teal plate whose glow, rim and sheen breathe
// with a 1400 ms back-and-forth pulse for as long as the emblem is shown.
class MetallicSweepEmblem : public TableItem {
  Q_OBJECT

 public:
  static constexpr double kPulseMs = 1400;
  static constexpr int kPulseSteps = 16;

  explicit MetallicSweepEmblem(SweepEmblemLook look, QWidget* parent = nullptr, FrameClock* clock = nullptr);

  const SweepEmblemLook& look() const { return look_; }
  // The pulse through ease-in-out, 0..1.
  double pulse() const;

  // The emblem's box (the plate at rest) and how far its glow reaches beyond.
  static QSizeF boxSize(const SweepEmblemLook& look);
  static double glowReach(const SweepEmblemLook& look);
  // How far beyond its box the emblem still shows: the plate at the height
  // of its pulse and its glow out to where it fades below kShownGlowAlpha.
  // What stands beside the emblem keeps off this much, not only off its box.
  static double shownReach(const SweepEmblemLook& look);
  static constexpr int kShownGlowAlpha = 26;  // of 255: a tenth
  // Paints the emblem's box at the origin at pulse `t` (0..1, eased). The
  // glow is made for `glowScale` device pixels per unit (0: the painter's),
  // so an emblem that is being scaled keeps using the glow of its rest size.
  static void paint(QPainter& painter, const SweepEmblemLook& look, double t, double glowScale = 0);

 protected:
  void paintItem(QPainter& painter) override;

 private:
  SweepEmblemLook look_;
  AnimationController pulse_;
};

class KotSweepBadge : public MetallicSweepEmblem {
  Q_OBJECT

 public:
  // "KOT" over "CLEAN SWEEP".
  static const SweepEmblemLook& look();
  explicit KotSweepBadge(QWidget* parent = nullptr, FrameClock* clock = nullptr)
      : MetallicSweepEmblem(look(), parent, clock) {}
};

class GKotSweepBadge : public MetallicSweepEmblem {
  Q_OBJECT

 public:
  // "G-KOT" over "HAKEM KOTI", the big emblem.
  static const SweepEmblemLook& look();
  explicit GKotSweepBadge(QWidget* parent = nullptr, FrameClock* clock = nullptr)
      : MetallicSweepEmblem(look(), parent, clock) {}
};

// --- the sweep score -------------------------------------------------------

// Our and their trick counts as big digits around a small grey dash: the
// winner's count teal with a glow, the other grey 0xFF565C68.
class SweepScore {
 public:
  static constexpr QRgb kLoserGrey = 0xFF565C68;
  static QSizeF size(int ours, int theirs);
  static void paint(QPainter& painter, int ours, int theirs);
  // The colour of our (or their) count.
  static QColor oursColor(int ours, int theirs);
  static QColor theirsColor(int ours, int theirs);

 private:
  // What `paint` keeps: the digits, the glow and the dash drawn afresh.
  static void paintDigits(QPainter& painter, int ours, int theirs);
};

// --- the slam --------------------------------------------------------------

// The slam's looks as functions of its value v (clamped to 0..1).
namespace slam {
inline constexpr double kDurationMs = 520;
inline constexpr double kImpact = 0.62;
double emblemScale(double v);
// The card's shake; zero outside 0.58 < v < 0.92.
QPointF shake(double v);
double contentOpacity(double v);
}  // namespace slam

inline constexpr double kBurstDurationMs = 2400;

// What a celebration shows at one moment.
struct SweepCelebrationFrame {
  bool gKot = false;
  double slam = 1;       // the slam's linear value
  double particles = 1;  // the particles' linear progress
  double pulse = 0;      // the emblem's eased pulse
  const std::vector<BurstParticle>* burst = nullptr;
};

// Where a celebration's card stands: its column's centre (none: the area's)
// and its scale against its design size (the emblem and the gap under it;
// the content comes at the size it is given).
struct SweepCardPlace {
  std::optional<QPointF> centre;
  double scale = 1;

  bool operator==(const SweepCardPlace& other) const = default;
};

// The celebration in place of a round banner. Its content (the sweep score
// and the buttons) is laid out by the banner, which gives the content's size
// and paints it; the celebration puts it under the emblem at the content's
// opacity and shakes it with the card.
class SweepCelebration : public QWidget {
  Q_OBJECT

 public:
  using ContentPainter = std::function<void(QPainter&)>;

  // Starts the slam and the burst at once; `random` feeds the burst (an
  // unseeded source when empty).
  SweepCelebration(bool gKot, QSizeF contentSize, QWidget* parent = nullptr, FrameClock* clock = nullptr,
                   BurstRandom random = {});
  ~SweepCelebration() override;

  bool gKot() const { return gKot_; }
  bool played() const { return played_; }
  const std::vector<BurstParticle>& burst() const { return burst_; }
  double slamValue() const { return slam_.value(); }
  double particlesValue() const { return particles_.value(); }
  SweepCelebrationFrame frame() const;

  // The content's size and painter (the banner's score and buttons).
  void setContent(QSizeF size, ContentPainter painter);
  // Where the content lies within the widget at rest (no shake).
  QRectF contentRect() const;
  // The emblem's box at rest.
  QRectF emblemRect() const;
  // Moves (and scales) the card, as a banner short of room at its centre does.
  void setPlace(SweepCardPlace place);
  const SweepCardPlace& place() const { return place_; }
  // True once the slam is over: the card stands still at full opacity.
  bool settled() const;
  // Stops the slam and the burst at these linear values (pictures, tests);
  // a slam set past the impact counts as the impact.
  void jumpTo(double slamValue, double particlesValue);

  // Paints a celebration over `area` at the painter's origin.
  static void paint(QPainter& painter, QSizeF area, const SweepCelebrationFrame& frame, QSizeF contentSize,
                    const ContentPainter& content, const SweepCardPlace& place = {});
  // The content's and the emblem's boxes within `area` at rest.
  static QRectF contentRectIn(QSizeF area, bool gKot, QSizeF contentSize, const SweepCardPlace& place = {});
  static QRectF emblemRectIn(QSizeF area, bool gKot, QSizeF contentSize, const SweepCardPlace& place = {});
  // The emblem as it shows, its box grown by its shown reach.
  static QRectF emblemShownRectIn(QSizeF area, bool gKot, QSizeF contentSize, const SweepCardPlace& place = {});

 Q_SIGNALS:
  void settledChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The slam controller's listener: the impact on the first tick at or past 62 %.
  void onSlamTick();

  bool gKot_;
  QSizeF contentSize_;
  SweepCardPlace place_;
  ContentPainter content_;
  std::vector<BurstParticle> burst_;
  AnimationController slam_;
  AnimationController particles_;
  AnimationController pulse_;
  bool played_ = false;
};

}  // namespace zolv
