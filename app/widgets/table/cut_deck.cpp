/*
 * Runs the deck-cutting overlay. Pointer and touch input arrive through a child deck box and move
 * a cut fraction between 0 and 1; a release then either commits the cut or releases a pressed-in
 * dip. Every layout change goes through relayout, which asks placePanel for positions from the
 * overlay's size, the current look and the keep-clear boxes. It then moves the deck box and the
 * optional Close button, repaints and emits changed. Painting draws only from look() and the
 * placed layout. One pointer at a time drives a cut.
 */
#include "widgets/table/cut_deck.h"

// The overlay as a widget: its deck box that takes the pointer and touches,
// its values, the pointer input and the widget plumbing.

#include <QEvent>
#include <QHideEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStringList>
#include <QTouchEvent>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/haptic_feedback.h"
#include "platform/table_sounds.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/paint/animation_controller.h"
#include "widgets/paint/clock_delay.h"
#include "widgets/paint/curves.h"
#include "widgets/paint/eased_value.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/paint/paint_layers.h"
#include "widgets/paint/theme.h"
#include "widgets/table/action_directive.h"
#include "widgets/table/card_back_logo.h"
#include "widgets/table/felt_prompt_backdrop.h"
#include "widgets/table/table_durations.h"

namespace zolv {

namespace {

// Durations in milliseconds.
constexpr double kPressMs = 70;
// Settle hold for an interactive cut; automatic cuts use the replay duration instead.
constexpr double kHandHoldMs = 500;

constexpr double kDragSlop = 4;     // pixels before a press becomes a drag
constexpr double kPressDip = 0.97;  // the deck's scale under a press

}  // namespace

QString cutPhaseText(CutPhase phase) {
  switch (phase) {
    case CutPhase::dragging:
      return QStringLiteral("_CutPhase.dragging");
    case CutPhase::skipping:
      return QStringLiteral("_CutPhase.skipping");
    case CutPhase::swapping:
      return QStringLiteral("_CutPhase.swapping");
    case CutPhase::settled:
      return QStringLiteral("_CutPhase.settled");
    case CutPhase::handingOff:
      return QStringLiteral("_CutPhase.handingOff");
  }
  return {};
}

namespace {
// One process-wide chooser, replaced by setDefaultCutPointChooser and read back by reference.
CutPointChooser& defaultChooserSlot() {
  static CutPointChooser chooser;
  return chooser;
}
}  // namespace

void setDefaultCutPointChooser(CutPointChooser chooser) { defaultChooserSlot() = std::move(chooser); }
const CutPointChooser& defaultCutPointChooser() { return defaultChooserSlot(); }

// --- the overlay's parts --------------------------------------------------------

// The deck's box: it takes the pointer (mouse and touch) while the overlay is
// interactive and carries the accessible text. The overlay paints the deck.
class CutDeckOverlay::DeckBox : public QWidget {
 public:
  // Touch must be accepted explicitly, or the widget receives only mouse events made from touches.
  explicit DeckBox(CutDeckOverlay* overlay) : QWidget(overlay), overlay_(overlay) {
    setAttribute(Qt::WA_AcceptTouchEvents, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
  }

  // The box's exact rectangle in the overlay (the widget is whole pixels).
  QRectF exact;

 protected:
  // Turns a point in the box's whole-pixel widget into a distance from the exact box's top,
  // removing the sub-pixel rounding.
  double yOf(QPointF local) const { return local.y() + pos().y() - exact.top(); }

  void mousePressEvent(QMouseEvent* event) override {
    if (!takesMouse(event) || event->button() != Qt::LeftButton) return event->ignore();
    overlay_->pointerDown(kMousePointer, yOf(event->position()));
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!takesMouse(event)) return event->ignore();
    overlay_->pointerMove(kMousePointer, yOf(event->position()));
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (!takesMouse(event) || event->button() != Qt::LeftButton) return event->ignore();
    overlay_->pointerUp(kMousePointer);
  }

  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd: {
        // When not interactive, touch events fall through to the default handling.
        if (!overlay_->options_.interactive) break;
        const auto* touch = static_cast<QTouchEvent*>(event);
        // Each touch point is passed on with its own id; pointerDown keeps only the first, so
        // extra fingers are ignored.
        for (const QEventPoint& point : touch->points()) {
          const double y = yOf(point.position());
          switch (point.state()) {
            case QEventPoint::Pressed:
              overlay_->pointerDown(point.id(), y);
              break;
            case QEventPoint::Updated:
              overlay_->pointerMove(point.id(), y);
              break;
            case QEventPoint::Released:
              overlay_->pointerUp(point.id());
              break;
            default:
              break;
          }
        }
        event->accept();
        return true;
      }
      case QEvent::TouchCancel:
        // A cancelled touch ends the held pointer only when that pointer is a touch; a held mouse
        // press is left alone.
        if (overlay_->pointer_ && *overlay_->pointer_ != kMousePointer) overlay_->pointerCancel(*overlay_->pointer_);
        event->accept();
        return true;
      default:
        break;
    }
    return QWidget::event(event);
  }

 private:
  // Mouse events that the system made from touches are left alone: the
  // touch events themselves are followed.
  bool takesMouse(const QMouseEvent* event) const {
    return overlay_->options_.interactive && event->source() == Qt::MouseEventNotSynthesized;
  }

  CutDeckOverlay* overlay_;
};

// --- the overlay ------------------------------------------------------------------

CutDeckOverlay::CutDeckOverlay(CutDeckOptions options, QWidget* parent, FrameClock* clock)
    : QWidget(parent), options_(std::move(options)), clock_(clock != nullptr ? clock : FrameClock::shared()) {
  setAttribute(Qt::WA_NoSystemBackground, true);
  new WindowSizeFollower(this, [this] { relayout(); });
  deckBox_ = new DeckBox(this);
  // The key marks the exact box (the widget is rounded to whole pixels).
  LocatorRegistry::instance().attach(deckKey_, deckBox_, [box = deckBox_] {
    return QRectF(box->exact.topLeft() - QPointF(box->pos()), box->exact.size());
  });
  if (parent != nullptr) {
    // The overlay watches its parent so that it can refill it after each parent resize.
    parent->installEventFilter(this);
    setGeometry(parent->rect());
  }
  relayout();
  // A non-interactive overlay cuts on its own unless told not to.
  if (!options_.interactive && !options_.suppressAutoCut) startAutomatic();
}

CutDeckOverlay::~CutDeckOverlay() {
  leaveScreen();
  LocatorRegistry::instance().detach(deckKey_, deckBox_);
}

void CutDeckOverlay::setOptions(CutDeckOptions options) {
  options_ = std::move(options);
  relayout();
}

void CutDeckOverlay::setKeepClear(std::vector<QRectF> boxes) {
  if (boxes == keepClear_) return;
  keepClear_ = std::move(boxes);
  relayout();
}

// A length of 0 or less counts as 1, so the index range is never empty.
int CutDeckOverlay::effectiveDeckLength(int deckLength) { return std::max(deckLength, 1); }

// Example: a fraction of 0.5 of 52 cards gives 26, and 0.51 gives 26.52 and so 27. The result
// always lies in 0..n.
int CutDeckOverlay::cutIndex(double fraction, int deckLength) {
  const int n = effectiveDeckLength(deckLength);
  // std::round rounds halves away from zero.
  return static_cast<int>(std::clamp(std::round(fraction * n), 0.0, static_cast<double>(n)));
}

// The bump dips to 0.9 at b = 0.32, overshoots to 1.03 at b = 0.728 and returns to 1 at b = 1.
// Outside (0, 1) it is 1.
double CutDeckOverlay::bumpScale(double b) {
  if (b <= 0 || b >= 1) return 1;
  if (b < 0.32) return lerpValue(1, 0.9, curves::easeIn().valueForProgress(b / 0.32));
  const double u = (b - 0.32) / 0.68;
  if (u < 0.6) return lerpValue(0.9, 1.03, curves::easeOut().valueForProgress(u / 0.6));
  return lerpValue(1.03, 1, curves::easeInOut().valueForProgress(std::min((u - 0.6) / 0.4, 1.0)));
}

double CutDeckOverlay::settleHoldMs(bool interactive) {
  return interactive ? kHandHoldMs : CutReplayDurations::kCutHoldMs;
}

int CutDeckOverlay::cutIndex() const { return cutIndex(fraction_, options_.deckLength); }

// The press dip and the bump multiply: fully pressed with no bump gives 0.97.
double CutDeckOverlay::deckScale() const { return lerpValue(1, kPressDip, pressT_) * bumpScale(bumpT_); }

QWidget* CutDeckOverlay::deckBox() const { return deckBox_; }

QRectF CutDeckOverlay::deckRect() const { return deckBox_->exact; }

PhysicalButton* CutDeckOverlay::closeButton() const { return closeButton_; }

CutDeckLook CutDeckOverlay::look() const {
  CutDeckLook look;
  look.phase = phase_;
  look.fraction = fraction_;
  look.swapT = swapT_;
  look.deckScale = deckScale();
  look.upperInFront = upperInFront_;
  look.handoffT = handoffT_;
  look.handoffFrom = handoffFrom_;
  look.handoffTo = handoffTo_;
  look.headline = options_.headline;
  // Title, directive and hint appear only with showTitle, and the hint only for an interactive
  // cut.
  if (options_.showTitle) {
    look.title = titleText(options_.interactive, options_.cutterName);
    look.directive = options_.directive;
    look.hint = options_.interactive ? hintText() : QString();
  }
  look.showClose = static_cast<bool>(options_.onClose);
  // Close stays enabled until the cut is committed.
  look.closeEnabled = !committed_;
  return look;
}

// --- pointer input ------------------------------------------------------------------

void CutDeckOverlay::setFraction(double x) {
  fraction_ = std::clamp(x, 0.0, 1.0);
  refresh();
  const int index = cutIndex();
  // The haptic click comes only when the card index changes, not on every pixel of movement.
  if (index != lastIndex_) {
    lastIndex_ = index;
    haptics().selectionClick();
  }
}

void CutDeckOverlay::pointerDown(int id, double y) {
  // A cut starts only in the dragging phase, before a commit, and while no other pointer is held.
  if (phase_ != CutPhase::dragging || committed_ || pointer_) return;
  const double h = hitHeight(deckBox_->exact.height());
  pointer_ = id;
  downY_ = y;
  dragging_ = false;
  pressedTop_ = isOnTopFace(y, deckBox_->exact.height());
  // The press itself sets the fraction, so a tap places the cut where it lands.
  setFraction(y / h);
  if (pressedTop_) {
    // Only a press on the top face dips the deck, running its press controller forward from 0.
    controller(press_, kPressMs).forward(0.0);
    haptics().selectionClick();
  }
}

void CutDeckOverlay::pointerMove(int id, double y) {
  if (pointer_ != id || phase_ != CutPhase::dragging || committed_) return;
  // Movement of up to 4 pixels stays a press. Past that it becomes a drag, and the dip is
  // released.
  if (!dragging_ && std::abs(y - downY_) > kDragSlop) {
    dragging_ = true;
    releasePress();
  }
  if (dragging_) setFraction(y / hitHeight(deckBox_->exact.height()));
}

void CutDeckOverlay::pointerUp(int id) {
  if (pointer_ != id) return;
  // The pointer is freed before the phase checks, so a late release still ends it.
  pointer_.reset();
  if (phase_ != CutPhase::dragging || committed_) return;
  // A drag or a press on the top face commits the cut; any other press is just released.
  if (dragging_ || pressedTop_) {
    commit();
    return;
  }
  releasePress();
}

void CutDeckOverlay::pointerCancel(int id) {
  if (pointer_ != id) return;
  pointer_.reset();
  // After a commit, a cancel only frees the pointer.
  if (committed_) return;
  dragging_ = false;
  pressedTop_ = false;
  releasePress();
}

void CutDeckOverlay::releasePress() {
  // A press released in the frame it began is still at 0 but running: it is
  // turned back too, or the deck would stay dipped.
  if (press_ && (press_->value() > 0 || press_->status() == AnimationStatus::forward)) press_->reverse();
}

// --- widget plumbing ----------------------------------------------------------------

void CutDeckOverlay::setPhase(CutPhase phase) {
  // Setting the same phase does nothing. A new phase re-places everything, because placement
  // depends on the look.
  if (phase_ == phase) return;
  phase_ = phase;
  relayout();
}

void CutDeckOverlay::refresh() {
  update();
  Q_EMIT changed();
}

void CutDeckOverlay::relayout() {
  // The layout and look are taken fresh, so options, phase and keep-clear boxes all count.
  layout_ = GameLayout::of(this);
  const CutDeckLook current = look();
  placed_ = placePanel(QSizeF(size()), current, layout_, keepClear_);
  const PanelLayout& panel = placed_.shown;
  const bool flying = phase_ == CutPhase::handingOff;

  deckBox_->exact = panel.deck;
  // The widget gets the smallest whole-pixel rectangle holding the exact box, which stays in
  // exact.
  deckBox_->setGeometry(panel.deck.toAlignedRect());
  // While the deck flies off in the handoff, the box and the Close button are hidden.
  deckBox_->setVisible(!flying);
  const QString title = titleText(options_.interactive, options_.cutterName);
  deckBox_->setAccessibleName(title);
  deckBox_->setAccessibleDescription(options_.interactive ? accessibleHint() : QString());
  // The pointing-hand cursor shows only while a cut can still be made.
  const bool takesInput = options_.interactive && phase_ == CutPhase::dragging && !committed_;
  if (takesInput) {
    deckBox_->setCursor(Qt::PointingHandCursor);
  } else {
    deckBox_->unsetCursor();
  }

  // The Close button is made the first time an onClose action exists, and is kept after that.
  if (options_.onClose && closeButton_ == nullptr) {
    closeButton_ = new ChromeSecondaryButton({}, closeOptions(), this, clock_.data());
  }
  if (closeButton_ != nullptr) {
    closeButton_->setGeometry(panel.close.toAlignedRect());
    // Without an action the button is disabled: from the commit until a reset.
    std::function<void()> action;
    if (!committed_ && options_.onClose) {
      action = [this] {
        // When pressed, the action copies onClose and checks committed_ again, so a press after
        // the commit does nothing.
        const auto onClose = options_.onClose;
        if (onClose && !committed_) onClose();
      };
    }
    // setOnPressed is called only when the enabled state changes.
    if (static_cast<bool>(action) != closeButton_->enabledAction()) closeButton_->setOnPressed(std::move(action));
    closeButton_->setVisible(static_cast<bool>(options_.onClose) && !flying);
  }
  refresh();
}

void CutDeckOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The Close button, when shown, is a child that paints itself.
  paintPlaced(painter, look(), layout_, placed_, closeButton_ == nullptr);
}

void CutDeckOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Every resize re-places the panel for the new size.
  relayout();
}

void CutDeckOverlay::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Hidden itself by its owner: the overlay has left the screen and reports
  // nothing more. A hidden window or ancestor (another page over the table)
  // only covers it, as the window system's own hiding does.
  if (!event->spontaneous() && isHidden()) leaveScreen();
}

bool CutDeckOverlay::eventFilter(QObject* watched, QEvent* event) {
  // The overlay fills its parent.
  if (event->type() == QEvent::Resize && watched == parentWidget()) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

}  // namespace zolv
