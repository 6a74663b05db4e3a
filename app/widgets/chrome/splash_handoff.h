#pragma once

// The hand-off from start-up to the home screen: over everything the app
// shows, a dark veil with the splash image of the brand spade in the middle;
// once the home logo has its final layout the spade flies into the logo's
// spade (720 ms, ease-in-out cubic) while the veil fades and the logo's
// wordmark fades in. The desktop has no native splash to hold, so this
// overlay is the first thing on screen.
//
// Steps are counted in frames of the frame clock: after the first frame the
// (absent) native splash is dropped; after the next one the flight waits for
// the logo spade (`spadeKey`), at most 60 frames, then flies. With animations
// off the overlay goes at once. The overlay takes no input, so the page below
// is usable during the flight. Callbacks given to `whenComplete` run once the
// overlay has gone.

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "widgets/paint/frame_clock.h"
#include "widgets/table/locator_keys.h"

class QPainter;

namespace zolv {

class AnimationController;

class SplashHandoff : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kFlightMs = 720;
  static constexpr double kStartSpadeSize = 512.0 / 3;
  static constexpr double kImageSize = 256;
  static constexpr double kImageToSpade = 1.5;
  static constexpr double kCrossFade = 0.22;
  static constexpr int kMaxLayoutWaits = 60;
  static constexpr QRgb kVeil = 0xFF0B0D10;
  static constexpr const char* kImagePath = ":/assets/icon/splash-spade.png";

  // The key the home logo puts on its brand spade ("splashHandoffSpade").
  static const LocatorKey& spadeKey();
  // The splash image (256 px, the spade two thirds of it); null when missing.
  static const QImage& splashImage();

  // `child` (the page stack) fills the hand-off, the overlay lies above it.
  explicit SplashHandoff(QWidget* child, QWidget* parent = nullptr, FrameClock* clock = nullptr);
  ~SplashHandoff() override;

  QWidget* child() const { return child_; }
  // The nearest hand-off above `widget` (or the widget itself), else none.
  static SplashHandoff* maybeOf(const QWidget* widget);

  // While the overlay is drawn, keeps the callback for the end of the hand-off;
  // afterwards runs it at once.
  void whenComplete(std::function<void()> callback);
  // 1 once the overlay is gone; during the flight an ease-out cubic of
  // clamp((flight - 0.35) / 0.65, 0, 1); otherwise 0.
  double wordmarkReveal() const;
  static double wordmarkRevealFor(double flight);

  bool overlayVisible() const { return overlayVisible_; }
  bool isFlying() const { return flying_; }
  bool nativeSplashRemoved() const { return nativeSplashRemoved_; }
  int layoutWaits() const { return layoutWaits_; }
  // The flight through its ease-in-out cubic curve, and the veil's fade.
  double flightValue() const;
  double veilValue() const;
  QWidget* overlay() const { return overlay_; }

  // The overlay in a `size` box at the painter's origin: `target` is the logo
  // spade's box in the same coordinates (none: the middle, at the start size),
  // `flight` the curved flight value, `veil` the veil's fade (0 opaque).
  static void paintOverlay(QPainter& painter, QSizeF size, std::optional<QRectF> target, double flight,
                           double veil);

 Q_SIGNALS:
  // On every tick of the flight and when the overlay goes.
  void changed();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void afterNextFrame(std::function<void()> callback);
  void onFirstFrame();
  void startFlight();
  void finish();
  void notifyCompleted();

  QWidget* child_;
  QWidget* overlay_;
  FrameClock* clock_;
  AnimationController* ctrl_;
  bool overlayVisible_ = true;
  bool nativeSplashRemoved_ = false;
  bool flying_ = false;
  bool started_ = false;
  int layoutWaits_ = 0;
  std::vector<std::function<void()>> completionCallbacks_;
  std::set<FrameClock::ListenerId> pendingFrames_;
};

}  // namespace zolv
