#pragma once

// The brand finish: any shape of the 100-unit box painted in the pink of the
// brand, with a soft glow below, a highlight and a dark rim.

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <vector>

#include "widgets/paint/table_item.h"

class QPainter;
class QTimer;

namespace zolv {

class AnimationController;
class FrameClock;

struct BrandFinish {
  bool drawRim = true;
  bool drawGlow = true;
  // Turns the shape about its vertical axis, with perspective (radians).
  double flipY = 0;
};

// Paints `path` (a 100-unit-box shape) centred on `center`, `size` pixels
// wide, in the brand finish; `opacity` scales every colour's alpha and at 0
// or below nothing is painted.
void paintBrandSuitPath(QPainter& painter, QPointF center, const QPainterPath& path, double opacity,
                        double size, const BrandFinish& finish = {});

// The brand spade in the brand finish.
void paintBrandSpade(QPainter& painter, QPointF center, double size, double opacity = 1.0,
                     bool drawRim = true, bool drawGlow = true);

// --- the morph through the suits -----------------------------------------------
//
// The loader and the tapping spade morph between five keyframes, each the
// outline of a shape sampled at 72 points spaced evenly along it, starting at
// its top-most point and running the same way round, so that point i of one
// shape moves straight to point i of the next without twisting:
//   0 brand spade (cream, in the brand finish), 1 diamond (red), 2 spade
//   (cream), 3 heart (red, 0.88 about (50, 50.5) and 5 down), 4 club (cream).
// A frame interpolates the points, turns the shape about its vertical axis
// and cross-fades the flat colour with the brand finish.

inline constexpr int kLoaderSamples = 72;

struct LoaderKeyframe {
  std::vector<QPointF> samples;
  QColor color;
  double brand = 0;  // 1 the brand spade, 0 a flat suit
};

// Made once, on first use, and shared.
const std::vector<LoaderKeyframe>& loaderKeyframes();

namespace brand_morph {
// 72 points evenly spaced along the path's contours (all at the origin for a
// path without length).
std::vector<QPointF> sampleContour(const QPainterPath& path);
// Starts the list at the top-most point (the left-most of equal ones).
std::vector<QPointF> alignContourSamples(const std::vector<QPointF>& samples);
// Reverses all but the first point when the shoelace sum is negative.
std::vector<QPointF> normalizeWinding(const std::vector<QPointF>& samples);
// Point i at lerp(from_i, to_i, t), joined by straight lines and closed.
QPainterPath morphedSuitPath(const std::vector<QPointF>& from, const std::vector<QPointF>& to, double t);
// The loader's hold-morph-hold timing of one segment: 0 up to 0.28, 1 from
// 0.72, and the cubic (0.94, 0), (0.06, 1) in between.
double loaderSegmentProgress(double v);
}  // namespace brand_morph

// One frame of a morph.
struct MorphFrame {
  int from = 0;  // keyframe indices
  int to = 0;
  double t = 0;     // morph progress
  double flip = 0;  // turn about the vertical axis (radians)
  double brand = 1;
  QColor color;
};

// The loader at cycle value c in [0, 1): five segments of one second.
MorphFrame loaderFrame(double cycle);
// The tapping spade morphing from `from` to `to` at controller value v.
MorphFrame tapCycleFrame(int from, int to, double value);
// Paints a frame centred in `box`, the shape being the box's shorter side
// divided by `boxFactor` across: the flat layer at 1 - brand under the brand
// finish at brand.
void paintMorphFrame(QPainter& painter, const QRectF& box, const MorphFrame& frame, double boxFactor);

// --- widgets ---------------------------------------------------------------------

// The brand spade mark in a `size` square. Still, it is the brand spade in
// its finish; with `breathe` (and animations on) it scales slowly between
// 1 and 1.025 and back every 4 s; with `tapToCycle` a tap morphs it to the
// next suit shape (550 ms, a full turn) and 5 s after the last morph it
// returns to the brand spade; opacity, rim and glow then do not apply.
// Without tapping it lets every pointer event through.
class BrandSpade : public TableItem {
  Q_OBJECT

 public:
  static constexpr double kBreathMs = 4000;
  static constexpr double kMorphMs = 550;
  static constexpr double kReturnMs = 5000;

  BrandSpade(double size, double opacity = 1, bool breathe = false, bool drawRim = true, bool drawGlow = true,
             bool tapToCycle = false, QWidget* parent = nullptr, FrameClock* clock = nullptr);
  ~BrandSpade() override;

  double spadeSize() const { return size_; }
  bool breathes() const { return breathing_ != nullptr; }
  // 1 unless breathing.
  double breathingScale() const;
  // The tapping spade: the keyframe it rests on (or morphs from), the one it
  // morphs to, whether it morphs and whether it is on its way back.
  int restingKeyframe() const { return from_; }
  int targetKeyframe() const { return to_; }
  bool isMorphing() const;
  bool isReturning() const { return returning_; }
  MorphFrame currentFrame() const;
  // A tap (what a click does).
  void tap();

  // The still spade filling a `size` square at the painter's origin.
  static void paint(QPainter& painter, double size, double opacity = 1, bool drawRim = true, bool drawGlow = true);

 protected:
  void paintItem(QPainter& painter) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void animateTo(int keyframe);
  void morphFinished();
  void scheduleReturn();

  double size_;
  double opacity_;
  bool drawRim_;
  bool drawGlow_;
  bool tapToCycle_;
  AnimationController* breathing_ = nullptr;
  AnimationController* morph_ = nullptr;
  AnimationController* returnTimer_ = nullptr;  // time only: ignores "animations off"
  int from_ = 0;
  int to_ = 0;
  bool returning_ = false;
};

// The app's busy mark: a `size` shape morphing through the five keyframes
// in a 1.56 x `size` square (room for the turn), one cycle every 5 s.
class BrandSpadeLoader : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kBoxFactor = 1.56;
  static constexpr double kCycleMs = 5000;
  // With animations off the loader neither morphs nor turns: the still brand
  // spade fades slowly down to kCalmLowOpacity and back (one way in
  // kCalmFadeMs), a calm sign that the app is still waiting.
  static constexpr double kCalmFadeMs = 1600;
  static constexpr double kCalmLowOpacity = 0.45;

  explicit BrandSpadeLoader(double size, QWidget* parent = nullptr, FrameClock* clock = nullptr);
  double cycle() const;
  double side() const { return kBoxFactor * size_; }
  // The calm fade's opacity (1 while animations are on).
  double calmOpacity() const;
  static double calmOpacityFor(double fade);

  // The loader at cycle c, its 1.56 x size square at the painter's origin.
  static void paint(QPainter& painter, double size, double cycle);
  // The calm loader: the still brand spade at `opacity`.
  static void paintCalm(QPainter& painter, double size, double opacity);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void followMotionPolicy();

  double size_;
  AnimationController* cycle_;
  AnimationController* calm_;
  bool calmShown_ = false;
};

// The faint brand spade behind the menus: 220 across at opacity 0.022, with
// rim and glow, still. Its widget lets every pointer event through.
class BrandSpadeWatermark : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kSize = 220;
  static constexpr double kOpacity = 0.022;

  explicit BrandSpadeWatermark(QWidget* parent = nullptr);
  // Paints the watermark filling the square `box`.
  static void paint(QPainter& painter, const QRectF& box);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zolv
