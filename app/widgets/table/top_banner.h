#pragma once

// The light strip under the top edge of a game screen that holds a short
// message (the connection state, a refused move, a kicked player), and its
// one-line text form. A change of what a shown strip says is not a jump: the
// new content fades in over 200 ms while the strip itself stays.

#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPainter;

namespace zolv {

class AnimationController;
class FrameClock;

class TopBanner : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kSurface = 0xFFF7F3EA;
  static constexpr QMargins kPadding{16, 8, 16, 16};
  static constexpr double kChangeMs = 200;

  // Takes `child` into the strip (may be null and set later).
  explicit TopBanner(QWidget* child = nullptr, QWidget* parent = nullptr, FrameClock* clock = nullptr);
  void setChild(QWidget* child);

  // What the strip holds has changed: while shown, the content fades in anew
  // over kChangeMs (a hidden strip just shows the new content).
  void contentChanged();
  // 0..1 through the running change, 1 at rest.
  double changeProgress() const;

  // The surface of a strip of `size` with its shadow below.
  static void paint(QPainter& painter, QSizeF size);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyChange();

  QWidget* child_ = nullptr;
  AnimationController* change_;
  QGraphicsOpacityEffect* fade_ = nullptr;
};

class TopToastBanner : public TopBanner {
  Q_OBJECT

 public:
  static constexpr QRgb kText = 0xFF0B0D10;

  explicit TopToastBanner(const QString& text = {}, QWidget* parent = nullptr, FrameClock* clock = nullptr);
  void setText(const QString& text);
  QString text() const;

 private:
  QLabel* label_;
};

}  // namespace zolv
