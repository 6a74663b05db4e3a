#pragma once

// The local player's hand at the bottom of both game screens.
//
// One overlapping row of cards. A card is played by dragging it up out of the
// hand, by flinging it upward, or by tapping it twice (the first tap selects
// it). When the player may not play, a touch still raises the card under the
// pointer and a sideways slide moves that peek card by card. The hand never
// decides legality: the screen gives it the legal cards and the enabled flag.
//
// One pointer listener serves the whole row; the card under the pointer is
// found by arithmetic on the step and the left edge of the last layout. The
// dragged card and its tip are painted on a layer over the hand's parent, so
// they can leave the hand's box.

#include <QElapsedTimer>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/types.h"
#include "widgets/table/game_layout.h"
#include "widgets/table/locator_keys.h"

namespace zolv {

class AnimationController;
class ActionDirective;
class FrameClock;

// What the screen tells the hand on every rebuild.
struct InteractiveHandInputs {
  std::vector<Card> cards;         // the own hand, in display order
  std::optional<Card> inFlight;    // the own card the running beat flies to the trick
  std::vector<Card> legalCards;    // empty while disabled
  bool enabled = false;            // the own seat may play now
  std::optional<QString> directive;  // the tutorial's instruction (shown only while enabled)
};

// A least-squares estimate of a pointer's velocity over its last 100 ms.
class PointerVelocityTracker {
 public:
  void add(double timeMs, QPointF position);
  // Pixels per second; zero with fewer than two samples in the window.
  QPointF velocity() const;

 private:
  struct Sample {
    double timeMs;
    QPointF position;
  };
  std::deque<Sample> samples_;
};

class InteractiveHand : public QWidget {
  Q_OBJECT

 public:
  // `fromGlobal` is the global centre of the card at release, or none when it
  // could not be measured.
  using PlayCallback = std::function<void(const Card& card, std::optional<QPointF> fromGlobal)>;

  static constexpr double kHandHeight = 108;   // x scale
  static constexpr double kRowMargin = 40;     // the row's width less its free room
  static constexpr double kMinStep = 20;
  static constexpr double kHintRaise = 10;
  static constexpr double kPeekRaise = 18;
  static constexpr double kSelectedRaise = 28;
  static constexpr double kPlayDragDistance = 70;
  static constexpr double kFlingSpeed = 800;   // px/s upward
  static constexpr double kTapSlop = 10;
  static constexpr double kMoveMs = 150;
  static constexpr double kDisabledMs = 200;
  static constexpr double kDisabledSink = 14;  // x scale
  static constexpr double kDragTipGap = 64;    // x scale
  // The tutorial's instruction: its room above the row (over a raised
  // card) and beside what it keeps off, its room to the row's ends, and
  // the least width it wraps in beside the own seat.
  static constexpr double kDirectiveGap = 8;
  static constexpr double kDirectiveMargin = 8;
  static constexpr double kDirectiveLeastWidth = 110;
  // The row's accessible name while the player may play from it, and
  // otherwise.
  static inline const QString kPlayableName = QStringLiteral("Your hand: play a card");
  static inline const QString kWaitingName = QStringLiteral("Your hand");

  // `clock` drives the hand's motions (the shared frame clock by default).
  explicit InteractiveHand(QWidget* parent = nullptr, FrameClock* clock = nullptr);
  ~InteractiveHand() override;

  void setInputs(InteractiveHandInputs inputs);
  const InteractiveHandInputs& inputs() const { return inputs_; }
  void setPlayCallback(PlayCallback callback) { onPlay_ = std::move(callback); }

  // The layout scale (GameLayout's `scale`; 1 by default).
  void setScale(double scale);
  double scale() const { return scale_; }

  // The cards in the row: the inputs less the card in flight.
  const std::vector<Card>& shownCards() const { return shown_; }
  double step() const { return step_; }
  double leftEdge() const { return leftEdge_; }
  CardSize cardSize() const;
  double handHeight() const { return kHandHeight * scale_; }
  // What stands right above the row's middle (the own seat, in the
  // parent's coordinates), or none. The tutorial's instruction keeps off it:
  // where it would cover it centred above the row, it stands beside it, on
  // the side with more room, wrapping its words into that room; so the
  // table keeps its seats where play puts them and the own seat stays whole.
  void setDirectiveKeepOff(std::optional<QRectF> box);
  // How far the disabled row sinks below its box.
  double disabledSink() const { return kDisabledSink * scale_; }

  // What the row draws outside its box: raised cards and the tutorial's
  // directive above, the sunken disabled row below, the cards' shadows and
  // glows around.
  QMarginsF overflow() const;
  // Places the row's box (in the parent's coordinates, the hand height
  // tall). The widget is that box grown by `overflow()` and follows it when
  // the overflow changes, so nothing the row draws is cut at the box; the
  // window's edge may still hide part of a sunken row, as it should.
  void placeRow(const QRectF& box);
  // Top of the row's box in the widget's coordinates, and the box.
  double rowTop() const;
  QRectF rowBox() const { return QRectF(0, rowTop(), width(), handHeight()); }
  // Puts `key` on the row's box (not on the room kept around it), for the
  // screen's measurements of the hand.
  void attachRowKey(const LocatorKey& key);

  std::optional<Card> selectedCard() const { return selected_; }
  std::optional<int> highlightedIndex() const { return highlighted_; }
  bool isDragging() const { return dragging_; }
  // How far card `index` stands raised at rest (0, 10, 18 or 28).
  double raiseOf(int index) const;
  // Card `index`'s top-left corner in the hand's coordinates, as drawn now
  // (moving cards part way, the dragged card at the pointer).
  QPointF cardTopLeft(int index) const;
  // 0 when enabled, 1 when disabled; in between while the look changes.
  double disabledLook() const;
  // The global centre of the card's face, none when it is not laid out.
  std::optional<QPointF> globalCenterOf(const Card& card) const;
  // Where a tap lands on the card as it stands now, in the hand's
  // coordinates: the middle of the strip of it that the next card leaves
  // uncovered (the face's centre may lie under its neighbour). None when
  // the card is not shown.
  std::optional<QPointF> tapPointOf(const Card& card) const;
  // The card's face key ("S-14" for the ace of spades), made on first use.
  const LocatorKey& faceKey(const Card& card);

  QSize sizeHint() const override;

  // Paints the row as it stands now with the row's top-left at the origin
  // (for pictures of the hand; the widget paints the same).
  void paintRow(QPainter& painter) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct CardMotion {
    QPointF from;
    QPointF to;
    std::unique_ptr<AnimationController> anim;
  };
  class DragLayer;

  void relayout();
  void resetGesture();
  void onDown(QPointF position, double timeMs);
  void onMove(QPointF position, double timeMs);
  void onUp(QPointF position);
  int hitIndex(double x) const;
  bool isLegal(const Card& card) const;
  bool canPress(const Card& card) const;
  bool someIllegal() const;
  QPointF restTopLeft(int index) const;
  void followPlacedRow();
  // Where the instruction stands (its box in the parent's coordinates) and
  // the width its words wrap in.
  std::pair<QRectF, double> directivePlace() const;
  void syncMotions();
  void syncFaceKeys();
  void updateDragLayer();
  void updateCursor();
  void paintDrag(QPainter& painter, QPointF origin) const;

  InteractiveHandInputs inputs_;
  PlayCallback onPlay_;
  double scale_ = 1;
  std::vector<Card> shown_;
  double step_ = 60;
  double leftEdge_ = 0;
  std::optional<QRectF> placedRow_;
  std::optional<QRectF> directiveKeepOff_;
  bool placing_ = false;

  std::optional<Card> selected_;
  std::optional<int> highlighted_;
  bool tracking_ = false;
  std::optional<int> pressed_;
  bool pressable_ = false;
  QPointF downPosition_;
  QPointF currentPosition_;
  QPointF dragOffset_;
  bool dragging_ = false;
  std::optional<PointerVelocityTracker> tracker_;

  std::map<QString, LocatorKey> faceKeys_;
  std::map<QString, CardMotion> motions_;
  std::unique_ptr<AnimationController> disabledAnim_;
  ActionDirective* directive_ = nullptr;
  QPointer<DragLayer> dragLayer_;
  FrameClock* clock_ = nullptr;
};

}  // namespace zolv
