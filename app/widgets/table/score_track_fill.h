#pragma once

// The glowing fill bar of the score displays (the four-player race to 7 and
// the six-player ledger), its urgency tint and its travelling beam.
//
// The fuller the bar, the more urgent: above a fifth of the track it starts
// to tint towards green (ours) or red (theirs) and to glow, and from four
// fifths on it is fully tinted. While it glows (or is highlighted as the side
// that just scored) a light beam sweeps along it from the anchored end; that
// beam is the one motion of the score displays that runs by itself.

#include <QColor>
#include <QObject>
#include <QPainterPath>
#include <QRectF>

#include <memory>

#include "widgets/paint/eased_value.h"
#include "widgets/paint/table_item.h"

class QPainter;

namespace zolv {

class FrameClock;

// Urgency of a fill: 0 up to progress 0.2, then ease-in up to 1 at 0.8.
double scorePulseIntensity(double progress);
// `color` mixed towards green (ours) or red (theirs) by the urgency.
QColor scoreUrgencyColor(const QColor& color, bool ours, double progress);

// Which ends of a bar are round (a half-height radius); the others are square.
struct BarEnds {
  bool left = true;
  bool right = true;
};
QPainterPath barPath(const QRectF& rect, BarEnds ends);

// How a fill bar looks at one moment: its tinted colour, its glow (0..1) and
// how far it wears the highlighted side's strong glow (0..1).
struct ScoreTrackFillLook {
  QColor tint;
  double glow = 0;
  double highlight = 0;
};

// The look that a bar settles on for these inputs.
ScoreTrackFillLook settledFillLook(const QColor& color, double progress, bool highlighted, bool ours);

// The sweep of light over a bar (not clipped here): phase 0..1 already eased.
void paintEnergyBeam(QPainter& painter, const QRectF& bar, double phase, double intensity, const QColor& color,
                     bool mirrored);

// The moving parts of one fill bar: the eased tint and glow (480 ms,
// ease-out-cubic, from what is shown) and the 1200 ms beam, which loops only
// while the bar glows. Pieces that draw several bars in one canvas own one of
// these per bar.
class ScoreTrackFillMotion : public QObject {
  Q_OBJECT

 public:
  explicit ScoreTrackFillMotion(QObject* parent = nullptr, FrameClock* clock = nullptr);
  ~ScoreTrackFillMotion() override;

  // The first call after construction or `hide` shows the look at once (the
  // bar is new); later calls ease towards it. Each call syncs the beam.
  void setInputs(const QColor& color, double progress, bool highlighted, bool ours);
  // The bar left the screen: the beam stops and the next inputs show at once.
  void hide();

  ScoreTrackFillLook look() const;
  bool beamRunning() const;
  // The beam controller's linear value (the painter eases it).
  double beamValue() const;

 Q_SIGNALS:
  void changed();

 private:
  void syncBeam(double progress, bool highlighted);

  bool shown_ = false;
  EasedValue<QColor> tint_;
  EasedValue<double> glow_;
  EasedValue<double> highlight_;
  std::unique_ptr<AnimationController> beam_;
};

// The bar as a piece of its own: a `size` box holding the fill.
class ScoreTrackFill : public TableItem {
  Q_OBJECT

 public:
  explicit ScoreTrackFill(QWidget* parent = nullptr, FrameClock* clock = nullptr);

  void setBarSize(QSizeF size);
  void setInputs(const QColor& color, double progress, bool highlighted, bool mirrored, bool ours,
                 BarEnds ends = {});
  const ScoreTrackFillMotion& motion() const { return motion_; }

  // Paints the bar in `bar`: shadows, the tinted body and, while it glows,
  // the beam at the controller's linear `beamValue`.
  static void paint(QPainter& painter, const QRectF& bar, const ScoreTrackFillLook& look, BarEnds ends,
                    bool mirrored, double beamValue);
  // How far the strongest glow reaches beyond the bar.
  static double glowReach();

 protected:
  void paintItem(QPainter& painter) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  ScoreTrackFillMotion motion_;
  QColor color_;
  double progress_ = 0;
  bool highlighted_ = false;
  bool mirrored_ = false;
  bool ours_ = true;
  BarEnds ends_;
};

}  // namespace zolv
