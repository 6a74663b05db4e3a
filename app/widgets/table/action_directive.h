#pragma once

// Two small pieces that prompts use to guide the player.
//
// `ActionDirective`: the instruction pill, a dark, slightly translucent
// rounded pill with a short glowing pink bar and the instruction in bold light
// type, centred and wrapping within the width it is given.
//
// `TargetPulseRing`: a pink halo that pulses around one target (a suit card
// the player is guided to pick). It owns a 1200 ms forward-and-back pulse
// while it is shown.

#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include "widgets/paint/table_item.h"

class QPainter;

namespace zolv {

class AnimationController;
class FrameClock;

// The pill's measures, in one place.
struct DirectiveMetrics {
  double paddingX = 16;
  double paddingY = 10;
  double barWidth = 4;
  double barHeight = 18;
  double barGap = 10;
  double textSize = 14;
  int textWeight = 700;
  double lineHeight = 1.3;
  double cornerRadius = 20;  // at most half the pill's height
  double fillAlpha = 0.85;
  double barGlowRadius = 8;
};

class ActionDirective : public TableItem {
  Q_OBJECT

 public:
  // `maxWidth` is the width the pill may take (its text wraps inside it).
  explicit ActionDirective(QString text, double maxWidth = 320, QWidget* parent = nullptr);

  void setText(QString text);
  const QString& text() const { return text_; }
  void setMaxWidth(double maxWidth);

  static const DirectiveMetrics& metrics();
  // The text broken into lines that fit `textWidth` (a word longer than the
  // width is broken between characters).
  static QStringList wrapLines(const QString& text, double textWidth);
  // The pill's size for `text` within `maxWidth`.
  static QSizeF sizeFor(const QString& text, double maxWidth);
  // Paints the pill for `text` within `maxWidth` at the origin.
  static void paint(QPainter& painter, const QString& text, double maxWidth);

 protected:
  void paintItem(QPainter& painter) override;

 private:
  void relayout();

  QString text_;
  double maxWidth_;
};

class TargetPulseRing : public TableItem {
  Q_OBJECT

 public:
  // Holds `child` (reparented to the ring) and draws the halo around it.
  explicit TargetPulseRing(QWidget* child, QWidget* parent = nullptr, FrameClock* frames = nullptr);
  ~TargetPulseRing() override;

  QWidget* child() const { return child_; }
  // The pulse, made the first time the ring is shown (tests).
  const AnimationController* pulse() const { return ctrl_; }
  // The eased pulse value in use, at one of 16 steps.
  double pulseValue() const;
  // The pulse drawn for a linear controller value: eased in-out and held to
  // one of 16 steps, so the halo's blurs are made once per step.
  static double steppedPulse(double linear);

  // Paints the halo of pulse `p` (eased, 0..1) around `box` (corner radius 12).
  static void paint(QPainter& painter, const QRectF& box, double p);
  // How far the halo reaches beyond its box.
  static double reach();

 protected:
  void paintItem(QPainter& painter) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void relayout();

  QPointer<QWidget> child_;
  FrameClock* frames_;
  AnimationController* ctrl_ = nullptr;
};

}  // namespace zolv
