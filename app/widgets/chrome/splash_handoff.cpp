/*
 * Paints a veil and the splash spade over the page stack, then flies that spade into the home
 * logo's spade. Showing starts a chain of frame-clock callbacks: one frame, then a frame that sets
 * the native-splash flag, then a frame that starts looking for the logo spade. The lookup retries
 * once per frame until it finds a non-empty box, and then starts the controller or gives up. The
 * controller's completion, the animations-off path and the give-up path all end in finish, which
 * hides the overlay and runs the queued whenComplete callbacks. The overlay reads the flight and
 * veil values from the hand-off on each paint.
 */
#include "widgets/chrome/splash_handoff.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <memory>

#include "widgets/paint/animation_controller.h"
#include "widgets/paint/brand_spade.h"
#include "widgets/paint/curves.h"
#include "widgets/paint/motion_policy.h"

// Kept at file scope because Q_INIT_RESOURCE cannot be used inside a namespace.
static void registerSplashResources() { Q_INIT_RESOURCE(splash_assets); }

namespace zolv {

namespace {

// The overlay's own widget: it paints the hand-off's overlay and lets every
// pointer event through to the page below.
class SplashOverlay final : public QWidget {
 public:
  explicit SplashOverlay(SplashHandoff* handoff) : QWidget(handoff), handoff_(handoff) {
    // Clicks and taps pass through the overlay to the page stack below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Looked up on every paint, so the flight aims at wherever the logo spade is now.
    const std::optional<QRectF> target = LocatorRegistry::instance().rectIn(SplashHandoff::spadeKey(), this);
    // Before the flight, both values are 0: the spade sits in the middle at its start size under
    // an opaque veil.
    SplashHandoff::paintOverlay(painter, QSizeF(size()), target, handoff_->isFlying() ? handoff_->flightValue() : 0,
                                handoff_->isFlying() ? handoff_->veilValue() : 0);
  }

 private:
  SplashHandoff* handoff_;
};

double lerp(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

const LocatorKey& SplashHandoff::spadeKey() {
  static const LocatorKey key(QStringLiteral("splashHandoffSpade"));
  return key;
}

const QImage& SplashHandoff::splashImage() {
  // Built once, on the first call; the resources are registered before the image is loaded.
  static const QImage image = [] {
    registerSplashResources();
    return QImage(QString::fromLatin1(kImagePath));
  }();
  return image;
}

SplashHandoff::SplashHandoff(QWidget* child, QWidget* parent, FrameClock* clock)
    : QWidget(parent), child_(child), clock_(clock != nullptr ? clock : FrameClock::shared()) {
  // The child is reparented before the overlay exists, and the overlay is raised, so the overlay
  // stays above the page stack.
  if (child_ != nullptr) child_->setParent(this);
  overlay_ = new SplashOverlay(this);
  overlay_->raise();
  ctrl_ = new AnimationController(kFlightMs, this, clock_);
  // Each tick repaints the overlay and emits changed, so a listener can read wordmarkReveal again.
  connect(ctrl_, &AnimationController::valueChanged, this, [this] {
    if (overlay_ != nullptr) overlay_->update();
    Q_EMIT changed();
  });
  connect(ctrl_, &AnimationController::statusChanged, this, [this](AnimationStatus status) {
    // Only a completed flight finishes the hand-off.
    if (status == AnimationStatus::completed && flying_) finish();
  });
}

SplashHandoff::~SplashHandoff() {
  // Pending frame listeners capture this object; dropping them here stops them from running after
  // destruction.
  for (FrameClock::ListenerId id : pendingFrames_) clock_->unsubscribe(id);
}

SplashHandoff* SplashHandoff::maybeOf(const QWidget* widget) {
  // Starts with the widget itself and walks up through its parents.
  for (QWidget* at = const_cast<QWidget*>(widget); at != nullptr; at = at->parentWidget()) {
    if (auto* handoff = qobject_cast<SplashHandoff*>(at)) return handoff;
  }
  return nullptr;
}

void SplashHandoff::whenComplete(std::function<void()> callback) {
  if (!callback) return;
  // After finish, a callback runs at once and synchronously.
  if (overlayVisible_) {
    completionCallbacks_.push_back(std::move(callback));
    return;
  }
  callback();
}

double SplashHandoff::wordmarkRevealFor(double flight) {
  // A flight value of 0.35 or less gives 0, and 1 gives 1; a value of 0.675 reaches the curve as
  // 0.5.
  return curves::easeOutCubic().valueForProgress(std::clamp((flight - 0.35) / 0.65, 0.0, 1.0));
}

double SplashHandoff::wordmarkReveal() const {
  // While the overlay stands but has not started flying, the wordmark stays hidden under the veil.
  if (!overlayVisible_) return 1;
  if (flying_) return wordmarkRevealFor(flightValue());
  return 0;
}

double SplashHandoff::flightValue() const { return ctrl_->value(curves::easeInOutCubic()); }

// Uses the raw controller value, so the veil fades over the 0.15 to 0.85 stretch of the 720 ms,
// about 108 ms to 612 ms.
double SplashHandoff::veilValue() const { return curves::interval(ctrl_->value(), 0.15, 0.85, curves::easeOut()); }

void SplashHandoff::paintOverlay(QPainter& painter, QSizeF size, std::optional<QRectF> target, double flight,
                                 double veil) {
  const QPointF start(size.width() / 2, size.height() / 2);
  QPointF targetPoint = start;
  double targetSize = kStartSpadeSize;
  // An empty target box is ignored, and the spade stays in the middle at its start size.
  if (target && target->width() > 0 && target->height() > 0) {
    targetPoint = target->center();
    targetSize = std::min(target->width(), target->height());
  }
  const double t = flight;
  // The cross-fade is complete at a flight value of 0.22; for example, 0.11 gives progress 0.5.
  const double fade = curves::easeOut().valueForProgress(std::clamp(t / kCrossFade, 0.0, 1.0));
  const double spadeSize = lerp(kStartSpadeSize, targetSize, t);
  // The spade fills two thirds of the image, so the image is drawn 1.5 times the spade size. At
  // the start, 256 × 2/3 equals kStartSpadeSize, so the image's spade and the painted spade line
  // up.
  const double imageSize = lerp(kImageSize, kImageToSpade * targetSize, t);
  const QPointF center(lerp(start.x(), targetPoint.x(), t), lerp(start.y(), targetPoint.y(), t));

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // A veil value of 0 gives an opaque fill, and 1 gives none.
  painter.setOpacity(std::clamp(1 - veil, 0.0, 1.0));
  painter.fillRect(QRectF(QPointF(0, 0), size), QColor::fromRgba(kVeil));
  // The picture fades out while the vector spade fades in, and it is no longer drawn once the
  // cross-fade is complete.
  if (fade < 1) {
    painter.setOpacity(1 - fade);
    const QRectF box(center - QPointF(imageSize / 2, imageSize / 2), QSizeF(imageSize, imageSize));
    const QImage& image = splashImage();
    if (!image.isNull()) {
      painter.drawImage(box, image);
    } else {
      // Without the picture the same spade is painted in its place.
      paintBrandSpade(painter, center, imageSize / kImageToSpade, 1, true, true);
    }
  }
  if (fade > 0) {
    painter.setOpacity(1);
    paintBrandSpade(painter, center, spadeSize, fade, false, false);
  }
  painter.restore();
}

void SplashHandoff::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The child and the overlay both fill the hand-off.
  if (child_ != nullptr) child_->setGeometry(rect());
  overlay_->setGeometry(rect());
}

void SplashHandoff::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Hiding and showing the hand-off again does not restart the sequence.
  if (started_) return;
  started_ = true;
  afterNextFrame([this] { onFirstFrame(); });
}

void SplashHandoff::afterNextFrame(std::function<void()> callback) {
  // The id is known only once subscribed; the listener reads it from here.
  auto id = std::make_shared<FrameClock::ListenerId>(0);
  *id = clock_->subscribe([this, id, callback = std::move(callback)](double) {
    // Unsubscribed first, so each listener runs once. The id is erased before the callback because
    // the callback may schedule another frame.
    clock_->unsubscribe(*id);
    pendingFrames_.erase(*id);
    callback();
  });
  // Recorded so the destructor can unsubscribe a listener that has not fired yet.
  pendingFrames_.insert(*id);
}

void SplashHandoff::onFirstFrame() {
  if (nativeSplashRemoved_) return;
  afterNextFrame([this] {
    if (nativeSplashRemoved_) return;
    // The desktop shows no native splash: this overlay has stood in for it
    // from the first frame, so removing it is only this flag.
    nativeSplashRemoved_ = true;
    // With animations off there is no flight: the overlay goes on this frame.
    if (MotionPolicy::animationsOff()) {
      finish();
      return;
    }
    // One more frame passes before the first lookup of the logo spade.
    afterNextFrame([this] { startFlight(); });
  });
}

void SplashHandoff::startFlight() {
  // Guards against starting twice or after finish.
  if (flying_ || !overlayVisible_) return;
  const std::optional<QRectF> target = LocatorRegistry::instance().rectIn(spadeKey(), this);
  // The counter is raised before the check, so 60 retries are scheduled and the 61st miss ends the
  // hand-off without a flight.
  if (!target || target->isEmpty()) {
    ++layoutWaits_;
    if (layoutWaits_ > kMaxLayoutWaits) {
      finish();
      return;
    }
    afterNextFrame([this] { startFlight(); });
    return;
  }
  flying_ = true;
  Q_EMIT changed();
  // The controller's completion reaches finish through the statusChanged connection.
  ctrl_->forward(0);
}

void SplashHandoff::finish() {
  // Idempotent, because the completion, animations-off and give-up paths can all reach it.
  if (!overlayVisible_) return;
  overlayVisible_ = false;
  overlay_->hide();
  // Emitted after the flag is cleared, so wordmarkReveal now returns 1.
  Q_EMIT changed();
  notifyCompleted();
}

void SplashHandoff::notifyCompleted() {
  std::vector<std::function<void()>> callbacks;
  // Swapped out first, so each callback runs once even if a callback touches the list.
  callbacks.swap(completionCallbacks_);
  for (const auto& callback : callbacks) callback();
}

}  // namespace zolv
