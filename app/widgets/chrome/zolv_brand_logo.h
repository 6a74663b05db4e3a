#pragma once

// The wordmark painted as if engraved into a dark surface.

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "widgets/table/locator_keys.h"

class QPainter;

namespace zolv {

class BrandSpade;
class FrameClock;

// About one and a half device-independent pixels in wordmark-box units,
// kept between 1.2 and 2.8: clamp(1.5 / (height / 100), 1.2, 2.8).
double engravedWordmarkDepth(double height);

// Paints the wordmark with its top-left corner at `origin`, `height` pixels
// high (and height * 3.4807 wide): a dark base, a blurred inner shadow along
// the upper-left inner edges and a faint light line along the lower-right
// ones. Nothing is painted for a height at or below 0.
void paintEngravedZolvWordmark(QPainter& painter, QPointF origin, double height);

// The engraved wordmark in a width x height box. With a tap action it takes
// taps; without one, taps pass through to what lies behind.
class EngravedZolvWordmark : public QWidget {
  Q_OBJECT

 public:
  EngravedZolvWordmark(double width, double height, std::function<void()> onTap = {}, QWidget* parent = nullptr);
  bool takesTaps() const { return static_cast<bool>(onTap_); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  double height_;
  std::function<void()> onTap_;
};

// The logo row of the home and sign-in screens: the engraved wordmark, a gap
// and the tapping brand spade, a row 251.717232 x 59.8 scaled uniformly into
// a `width` x 0.34 `width` box (200 x 68 by default, the row then 200 x 47.5)
// and centred. Opacities are clamped to 0..1; at full spade opacity the spade
// breathes. Assistive technologies see one element, "ZOLV".
//
// The spade stands at the box's right edge and its glow spreads past the
// box: once the logo has a parent, the spade is a sibling stacked over it
// (the logo keeps it in step and deletes it), so no edge of the box cuts the
// glow.
class ZolvBrandLogo : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kRowWidth = 251.717232;
  static constexpr double kRowHeight = 59.8;
  static constexpr double kWordmarkWidth = 180.997232;
  static constexpr double kWordmarkHeight = 52;
  static constexpr double kGap = 17.68;
  static constexpr double kSpadeSize = 53.04;

  ZolvBrandLogo(std::optional<LocatorKey> spadeKey = std::nullopt, double wordmarkOpacity = 1,
                double spadeOpacity = 1, std::function<void()> onWordmarkTap = {}, double width = 200,
                QWidget* parent = nullptr, FrameClock* clock = nullptr);
  ~ZolvBrandLogo() override;

  double boxWidth() const { return width_; }
  double boxHeight() const { return width_ * 68.0 / 200.0; }
  // The row's scale in the box and the row's rectangle within it.
  double rowScale() const;
  QRectF rowRect() const;
  BrandSpade* spade() const;
  EngravedZolvWordmark* wordmark() const { return wordmark_; }

  // The still logo in a `width` box at the painter's origin (the spade
  // scaled by `breath`).
  static void paint(QPainter& painter, double width, double wordmarkOpacity, double spadeOpacity,
                    double breath = 1.0);

 protected:
  bool event(QEvent* event) override;

 private:
  void placeSpade();

  double width_;
  QPointF spadeAt_;  // the spade's box in the logo's box
  EngravedZolvWordmark* wordmark_;
  QPointer<BrandSpade> spade_;
};

}  // namespace zolv
