#pragma once

// Small controls of the dark chrome that settings pages, dialogs and the
// in-game menu share: plain-text labels, an on/off switch and a progress
// spinner. Each control paints itself through a static `paint` from explicit
// inputs, so the gallery and tests can draw any state.

#include <QColor>
#include <QLabel>
#include <QRgb>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

namespace zolv {

class AnimationController;
class FrameClock;

// A label that shows `text` as plain text (never rich text) in the kit font,
// word-wrapped, on a transparent ground.
QLabel* chromeLabel(const QString& text, int pixelSize, int weight, QRgb colour, QWidget* parent = nullptr);
// The same label with its text aligned (centred unless told otherwise).
QLabel* alignedChromeLabel(const QString& text, int pixelSize, int weight, QRgb colour, QWidget* parent,
                           Qt::Alignment alignment = Qt::AlignCenter);
// Changes a label's text colour.
void setLabelColour(QLabel* label, const QColor& colour);

// An on/off switch (44 x 26). It shows the value it is given: a click asks
// for the opposite through `onToggled` and the owner sets the new value
// (`setOn`) when its state has changed. The knob slides over 140 ms.
class ChromeSwitch : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kWidth = 44;
  static constexpr double kHeight = 26;
  static constexpr double kSlideMs = 140;

  ChromeSwitch(bool on, std::function<void(bool)> onToggled, QWidget* parent = nullptr,
               FrameClock* clock = nullptr);

  bool isOn() const { return on_; }
  // Shows `on` (the knob slides there); no callback.
  void setOn(bool on);
  // What a click does: asks for the opposite of the shown value.
  void toggle();
  // 0 off ... 1 on, as painted now.
  double position() const;

  // The switch filling `size`; `position` 0 (off) to 1 (on) moves the knob
  // and blends the track from grey to the accent.
  static void paint(QPainter& painter, QSizeF size, double position, bool enabled = true);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool on_;
  std::function<void(bool)> onToggled_;
  AnimationController* slide_;
};

// A turning arc (three quarters of a circle), `size` square; one turn a second.
class ProgressSpinner : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressSpinner(double size, QColor colour = QColor::fromRgba(0xFFF2F0EB), QWidget* parent = nullptr,
                           FrameClock* clock = nullptr);

  // `turn` 0..1 is the arc's rotation.
  static void paint(QPainter& painter, double size, double turn, const QColor& colour);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  double size_;
  QColor colour_;
  AnimationController* turn_;
};

}  // namespace zolv
