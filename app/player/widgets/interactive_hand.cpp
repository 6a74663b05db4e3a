/*
 * A touch and mouse row of the local player's cards. It lays the shown cards out overlapped and
 * centred, slides them to new rest places, and raises hinted, peeked and selected cards. A tap, an
 * upward drag or an upward fling becomes a play callback. setInputs, resizes, scale changes and
 * row placement all lead to relayout. relayout works out the spacing, places the tutorial pill,
 * fits the widget to the placed row, and refreshes motions, locator keys, cursor and drag layer.
 * onDown, onMove and onUp share the gesture state that decides which card is pressed and whether
 * it may move. A separate layer on the parent draws the dragged card above sibling widgets.
 */
#include "player/widgets/interactive_hand.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "engine/format.h"
#include "platform/haptic_feedback.h"
#include "platform/table_sounds.h"
#include "widgets/paint/animation_controller.h"
#include "widgets/paint/curves.h"
#include "widgets/paint/eased_value.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/paint/paint_layers.h"
#include "widgets/paint/suit_glyph.h"
#include "widgets/paint/theme.h"
#include "widgets/table/action_directive.h"
#include "widgets/table/game_layout.h"
#include "widgets/table/playing_card.h"

namespace zolv {

namespace {

// Only the last 100 ms of pointer samples feed the fling speed, so a slow start to a drag does not
// damp a final flick.
constexpr double kVelocityWindowMs = 100;

// Cards match on suit and rank alone.
bool sameCard(const Card& a, const Card& b) { return a.suit == b.suit && a.rank == b.rank; }

// Used as the key for motions and locator keys, so equal cards share one key.
QString faceKeyText(const Card& card) {
  return QString::fromStdString(suitToJson(card.suit)) + QLatin1Char('-') + QString::number(card.rank);
}


}  // namespace

// ---------------------------------------------------------------------------
// Velocity

void PointerVelocityTracker::add(double timeMs, QPointF position) {
  // Samples more than 100 ms older than the newest are dropped; this relies on times arriving in
  // order.
  samples_.push_back({timeMs, position});
  while (!samples_.empty() && samples_.front().timeMs < timeMs - kVelocityWindowMs) samples_.pop_front();
}

QPointF PointerVelocityTracker::velocity() const {
  // A single sample gives no slope.
  if (samples_.size() < 2) return {};
  // Least-squares slope of x(t) and y(t) over the samples in the window.
  const double n = static_cast<double>(samples_.size());
  // Example: samples at 0, 10 and 20 ms with x at 0, 5 and 10 give a mean time of 10, stt 200 and
  // stx 100. That is a slope of 0.5 px/ms, returned as 500 px/s.
  double st = 0, sx = 0, sy = 0;
  for (const Sample& s : samples_) {
    st += s.timeMs;
    sx += s.position.x();
    sy += s.position.y();
  }
  const double mt = st / n, mx = sx / n, my = sy / n;
  double stt = 0, stx = 0, sty = 0;
  for (const Sample& s : samples_) {
    const double dt = s.timeMs - mt;
    stt += dt * dt;
    stx += dt * (s.position.x() - mx);
    sty += dt * (s.position.y() - my);
  }
  // Samples that all share one time leave no spread to divide by.
  if (stt <= 0) return {};
  return QPointF(stx / stt, sty / stt) * 1000.0;  // per ms -> per s
}

// ---------------------------------------------------------------------------
// The layer that carries the dragged card and its tip over the hand's parent.

class InteractiveHand::DragLayer : public QWidget {
 public:
  DragLayer(InteractiveHand* hand, QWidget* parent) : QWidget(parent), hand_(hand) {
    // The layer ignores the pointer, so presses fall through to the hand and whatever lies
    // beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (hand_ == nullptr) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The hand's offset in the parent lets paintDrag work in the hand's own coordinates.
    hand_->paintDrag(painter, hand_->mapTo(parentWidget(), QPoint(0, 0)));
  }

 private:
  // Guarded so a layer that outlives the hand paints nothing.
  QPointer<InteractiveHand> hand_;
};

// ---------------------------------------------------------------------------

InteractiveHand::InteractiveHand(QWidget* parent, FrameClock* clock)
    : QWidget(parent), disabledAnim_(std::make_unique<AnimationController>(kDisabledMs, nullptr, clock)), clock_(clock) {
  setAttribute(Qt::WA_NoSystemBackground, true);
  // WA_Hover delivers the HoverMove events that drive the cursor.
  setAttribute(Qt::WA_Hover, true);
  // Disabled until the screen says otherwise: the look starts settled.
  disabledAnim_->setValue(1);
  setAccessibleName(kWaitingName);
  // Each step of the disabled fade repaints the row as it sinks and darkens.
  connect(disabledAnim_.get(), &AnimationController::valueChanged, this, [this] { update(); });
  directive_ = new ActionDirective(QString(), 320, this);
  // The pill ignores the pointer so taps reach the cards beneath it.
  directive_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  directive_->hide();
  setCursor(Qt::ArrowCursor);
}

InteractiveHand::~InteractiveHand() {
  // Every face key ever made is detached, including those of cards no longer shown.
  for (auto& [text, key] : faceKeys_) LocatorRegistry::instance().detach(key, this);
  // The drag layer is a child of the parent, not of the hand, so it would outlive the hand unless
  // deleted here.
  delete dragLayer_.data();
}

CardSize InteractiveHand::cardSize() const { return kHandCardBase.scaled(scale_); }

QSize InteractiveHand::sizeHint() const {
  return QSize(640, static_cast<int>(std::ceil(handHeight())));
}

void InteractiveHand::setScale(double scale) {
  // Non-positive and unchanged scales are ignored, which avoids a needless relayout.
  if (scale <= 0 || scale == scale_) return;
  scale_ = scale;
  relayout();
}

void InteractiveHand::setInputs(InteractiveHandInputs inputs) {
  const std::size_t oldCount = shown_.size();
  const bool wasEnabled = inputs_.enabled;
  inputs_ = std::move(inputs);

  shown_.clear();
  for (const Card& card : inputs_.cards) {
    // The card being played is left out, so it leaves the row while it flies.
    if (inputs_.inFlight && sameCard(card, *inputs_.inFlight)) continue;
    shown_.push_back(card);
  }
  // A selection survives only while the row stays enabled and keeps its card count. A changed
  // count also clears the peek, since its index may now point at another card.
  if (!inputs_.enabled || shown_.size() != oldCount) selected_.reset();
  if (shown_.size() != oldCount) highlighted_.reset();
  // A press on an index past the new end can no longer be resolved, so the whole gesture is
  // dropped.
  if (pressed_ && *pressed_ >= static_cast<int>(shown_.size())) resetGesture();

  // Runs when the flag flips or when the look is not yet at its target: 0 for enabled, 1 for
  // disabled.
  if (inputs_.enabled != wasEnabled || disabledAnim_->value() != (inputs_.enabled ? 0.0 : 1.0)) {
    disabledAnim_->animateTo(inputs_.enabled ? 0.0 : 1.0);
  }
  // What a screen reader (and the window probe) tells of the row: whether
  // the player may play from it now.
  setAccessibleName(inputs_.enabled ? kPlayableName : kWaitingName);
  relayout();
}

void InteractiveHand::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

double InteractiveHand::rowTop() const {
  // A placed row is in the parent's coordinates; subtracting y() gives its top inside the widget.
  if (placedRow_) return placedRow_->top() - y();
  // Unplaced, the row sits on the widget's bottom edge, or at its top when the widget is shorter
  // than the row.
  return std::max(0.0, height() - handHeight());
}

QMarginsF InteractiveHand::overflow() const {
  const QMargins card = PlayingCardFace::overflowFor();
  // Room above covers a selected card's raise plus the card's own drawing overflow. When the pill
  // shows, the room grows to fit the pill above the raise.
  double top = kSelectedRaise + card.top();
  if (!directive_->isHidden()) {
    top = std::max(top, kSelectedRaise + kDirectiveGap + directive_->boxSize().height() + directive_->overflow().top());
  }
  // Room below covers the full disabled sink.
  return QMarginsF(0, top, 0, kDisabledSink * scale_ + card.bottom());
}

void InteractiveHand::setDirectiveKeepOff(std::optional<QRectF> box) {
  if (directiveKeepOff_ == box) return;
  directiveKeepOff_ = box;
  relayout();
}

std::pair<QRectF, double> InteractiveHand::directivePlace() const {
  // The row's box in the parent's coordinates (the widget's own until the
  // row is placed).
  const QRectF row = placedRow_ ? *placedRow_ : QRectF(QPointF(x(), y() + rowTop()), QSizeF(width(), handHeight()));
  // Only called while a directive is present, as relayout checks first.
  const QString& text = *inputs_.directive;
  // The pill's bottom leaves room for a selected card raised beneath it.
  const double bottom = row.top() - kDirectiveGap - kSelectedRaise;
  // The wrap width is the row less both margins, held between 120 and 320: a row leaving 90 wraps
  // at 120, one leaving 500 at 320.
  const double centred = std::max(120.0, std::min(320.0, row.width() - 2 * kDirectiveMargin));
  const QSizeF size = ActionDirective::sizeFor(text, centred);
  const QRectF middle(row.center().x() - size.width() / 2, bottom - size.height(), size.width(), size.height());
  if (!directiveKeepOff_) return {middle, centred};
  // Grown by the gap on each side, so the pill is also kept that far away.
  const QRectF keepOff = directiveKeepOff_->adjusted(-kDirectiveGap, -kDirectiveGap, kDirectiveGap, kDirectiveGap);
  if (!middle.intersects(keepOff)) return {middle, centred};
  // Beside what stands above the row, its words wrapped into the room
  // there; the pill's bottom stays where it was. At its left where that
  // room holds it: the table's reaction trigger stands at the right.
  const double leftRoom = keepOff.left() - (row.left() + kDirectiveMargin);
  const double rightRoom = row.right() - kDirectiveMargin - keepOff.right();
  // The left side is taken whenever its room reaches the least width; otherwise the wider side
  // wins.
  const bool left = leftRoom >= kDirectiveLeastWidth || leftRoom >= rightRoom;
  const double room = std::min(320.0, left ? leftRoom : rightRoom);
  // With no side wide enough, the centred place stands even though it overlaps.
  if (room < kDirectiveLeastWidth) return {middle, centred};
  const QSizeF beside = ActionDirective::sizeFor(text, room);
  // On the left, the pill's right edge meets the grown keep-off box; on the right, its left edge
  // does.
  const double x = left ? keepOff.left() - beside.width() : keepOff.right();
  return {QRectF(x, bottom - beside.height(), beside.width(), beside.height()), room};
}

void InteractiveHand::attachRowKey(const LocatorKey& key) {
  // The box is read each time it is asked for, so it follows later layouts.
  LocatorRegistry::instance().attach(key, this, [this] { return rowBox(); });
}

void InteractiveHand::placeRow(const QRectF& box) {
  placedRow_ = box;
  relayout();
}

void InteractiveHand::followPlacedRow() {
  // placing_ stops the resize caused by this setGeometry, which runs relayout again, from
  // re-entering.
  if (!placedRow_ || placing_) return;
  // The widget spans the placed row plus the overflow above and below, so raised cards and the
  // pill draw inside it.
  const QRect wanted = placedRow_->marginsAdded(overflow()).toAlignedRect();
  if (wanted == geometry()) return;
  placing_ = true;
  setGeometry(wanted);
  placing_ = false;
}

void InteractiveHand::relayout() {
  const double cardW = cardSize().width;
  const double n = static_cast<double>(shown_.size());
  const double width = this->width();
  if (shown_.size() < 2) {
    // With one card or none, the step is just the card width.
    step_ = cardW;
  } else {
    // The step fills the width less the margin, between kMinStep and the card width. The inner max
    // keeps the upper bound from falling below the lower one when cards are narrower than
    // kMinStep. Example: with 80-wide cards and 560 to fill, 7 cards give 480 / 6 = 80 and 13
    // cards give 40.
    step_ = std::clamp((width - kRowMargin - cardW) / (n - 1), kMinStep, std::max(kMinStep, cardW));
  }
  const double rowWidth = shown_.empty() ? 0 : cardW + (n - 1) * step_;
  // Centres the row; 13 cards at a step of 40 span 80 + 12 * 40 = 560.
  leftEdge_ = (width - rowWidth) / 2;

  // The tutorial's instruction stands centred 8 above the row (above a
  // raised card), or beside the own seat where centred it would cover it.
  const bool directive = inputs_.enabled && inputs_.directive && !inputs_.directive->isEmpty();
  // The pill shows only while the row is enabled and has non-empty text.
  std::optional<QRectF> directiveBox;
  if (directive) {
    const auto [box, wrapWidth] = directivePlace();
    // The width used to place the pill is also its wrap width, so the measured size matches what
    // is drawn.
    directive_->setMaxWidth(wrapWidth);
    directive_->setText(*inputs_.directive);
    directiveBox = box;
  }
  directive_->setVisible(directive);
  // Runs after the pill's visibility is set, because overflow reads it to size the widget.
  followPlacedRow();
  if (directiveBox) {
    // In the widget's coordinates as they are now: following the placed
    // row may have moved the hand since the place was worked out.
    directive_->placeBox(directiveBox->topLeft() - QPointF(pos()));
  }

  // These read step_, leftEdge_ and the new geometry, so they run last.
  syncMotions();
  syncFaceKeys();
  updateCursor();
  updateDragLayer();
  update();
}

bool InteractiveHand::isLegal(const Card& card) const {
  return std::any_of(inputs_.legalCards.begin(), inputs_.legalCards.end(),
                     [&](const Card& c) { return sameCard(c, card); });
}

// A card can be played only while the row is enabled and the card is legal.
bool InteractiveHand::canPress(const Card& card) const { return inputs_.enabled && isLegal(card); }

bool InteractiveHand::someIllegal() const {
  // A disabled row shows no hints.
  if (!inputs_.enabled) return false;
  std::size_t legalShown = 0;
  for (const Card& card : shown_) legalShown += isLegal(card) ? 1 : 0;
  return legalShown < shown_.size();
}

double InteractiveHand::raiseOf(int index) const {
  if (index < 0 || index >= static_cast<int>(shown_.size())) return 0;
  const Card& card = shown_[static_cast<std::size_t>(index)];
  const bool selected = selected_ && sameCard(*selected_, card);
  const bool peek = highlighted_ == index && !canPress(card);
  // Example: with five cards of which two are legal, the two legal ones rise by kHintRaise. A
  // selected card takes its selected raise instead of the hint. A peek needs a card that can't be
  // pressed.
  const bool hint = someIllegal() && isLegal(card) && !selected && !peek;
  if (hint) return kHintRaise;
  if (peek) return kPeekRaise;
  if (selected) return kSelectedRaise;
  return 0;
}

QPointF InteractiveHand::restTopLeft(int index) const {
  const double x = leftEdge_ + index * step_;
  const double bottom = rowTop() + handHeight();
  // Card bottoms meet the row's bottom, and the raise lifts them from there.
  return QPointF(x, bottom - cardSize().height - raiseOf(index));
}

void InteractiveHand::syncMotions() {
  std::map<QString, CardMotion> next;
  for (int i = 0; i < static_cast<int>(shown_.size()); ++i) {
    const QString key = faceKeyText(shown_[static_cast<std::size_t>(i)]);
    const QPointF target = restTopLeft(i);
    auto found = motions_.find(key);
    if (found == motions_.end()) {
      CardMotion motion;
      // A new card starts at rest with its animation finished, so it appears in place without
      // sliding.
      motion.from = target;
      motion.to = target;
      motion.anim = std::make_unique<AnimationController>(kMoveMs, nullptr, clock_);
      motion.anim->setValue(1);
      // Each frame repaints both the row and the drag layer.
      connect(motion.anim.get(), &AnimationController::valueChanged, this, [this] {
        update();
        if (dragLayer_) dragLayer_->update();
      });
      next.emplace(key, std::move(motion));
      continue;
    }
    CardMotion motion = std::move(found->second);
    if (motion.to != target) {
      // The new start is where the card is drawn now, so a target change mid-slide carries on
      // without a jump.
      motion.from = lerpValue(motion.from, motion.to, motion.anim->value(curves::easeOut()));
      motion.to = target;
      motion.anim->forward(0);
    }
    next.emplace(key, std::move(motion));
  }
  // Motions of cards no longer shown go with the old map.
  motions_ = std::move(next);
}

void InteractiveHand::syncFaceKeys() {
  for (const Card& card : shown_) {
    const LocatorKey& key = faceKey(card);
    const QString text = faceKeyText(card);
    // The lambda looks the card up by its text when asked, so the key stays right as indices
    // shift.
    LocatorRegistry::instance().attach(key, this, [this, text]() -> QRectF {
      for (int i = 0; i < static_cast<int>(shown_.size()); ++i) {
        if (faceKeyText(shown_[static_cast<std::size_t>(i)]) == text) {
          const CardSize size = cardSize();
          return QRectF(cardTopLeft(i), QSizeF(size.width, size.height));
        }
      }
      return {};
    });
  }
  for (auto& entry : faceKeys_) {
    const auto& text = entry.first;
    const bool shown = std::any_of(shown_.begin(), shown_.end(), [&](const Card& c) { return faceKeyText(c) == text; });
    // Keys of cards that left are detached but kept in faceKeys_, so a card that returns reuses
    // its key.
    if (!shown) LocatorRegistry::instance().detach(entry.second, this);
  }
}

const LocatorKey& InteractiveHand::faceKey(const Card& card) {
  const QString text = faceKeyText(card);
  auto found = faceKeys_.find(text);
  // Created on first use and kept for the hand's life.
  if (found == faceKeys_.end()) found = faceKeys_.emplace(text, LocatorKey(text)).first;
  return found->second;
}

QPointF InteractiveHand::cardTopLeft(int index) const {
  if (index < 0 || index >= static_cast<int>(shown_.size())) return {};
  // The dragged card ignores its raise and motion: it sits at its unraised rest, moved by the
  // pointer's offset since the press.
  if (dragging_ && pressable_ && pressed_ == index) {
    const double x = leftEdge_ + index * step_;
    const double bottom = rowTop() + handHeight();
    return QPointF(x, bottom - cardSize().height) + dragOffset_;
  }
  const auto found = motions_.find(faceKeyText(shown_[static_cast<std::size_t>(index)]));
  if (found == motions_.end()) return restTopLeft(index);
  const CardMotion& motion = found->second;
  return lerpValue(motion.from, motion.to, motion.anim->value(curves::easeOut()));
}

// Runs from 0 when enabled to 1 when disabled, eased.
double InteractiveHand::disabledLook() const { return disabledAnim_->value(curves::easeOut()); }

std::optional<QPointF> InteractiveHand::globalCenterOf(const Card& card) const {
  const auto found = faceKeys_.find(faceKeyText(card));
  // A card never shown has no key and so no centre.
  if (found == faceKeys_.end()) return std::nullopt;
  return LocatorRegistry::instance().globalCenter(found->second);
}

std::optional<QPointF> InteractiveHand::tapPointOf(const Card& card) const {
  const auto it = std::find_if(shown_.begin(), shown_.end(), [&](const Card& c) { return sameCard(c, card); });
  if (it == shown_.end()) return std::nullopt;
  const int index = static_cast<int>(it - shown_.begin());
  const CardSize size = cardSize();
  // Later cards cover earlier ones, so an inner card shows only step_ of its width; the last shows
  // whole. Example: a step of 40 and a width of 80 put the tap 20 into an inner card and 40 into
  // the last.
  const double visible =
      index + 1 < static_cast<int>(shown_.size()) ? std::min(step_, size.width) : size.width;
  return cardTopLeft(index) + QPointF(visible / 2, size.height / 2);
}

// ---------------------------------------------------------------------------
// Painting

void InteractiveHand::paintRow(QPainter& painter) const {
  if (shown_.empty()) return;
  const double look = disabledLook();
  const CardSize size = cardSize();
  const bool dragVisible = dragging_ && pressable_ && pressed_;

  // The row sinks and darkens as one layer, so overlapping cards darken once.
  OffscreenLayer layer(painter, QRectF(0, 0, width(), height()).adjusted(-40, -80, 40, 40));
  QPainter& p = layer.painter();
  p.setRenderHint(QPainter::Antialiasing, true);
  // Fully disabled, the row sits kDisabledSink times the scale lower.
  p.translate(0, look * kDisabledSink * scale_);
  for (int i = 0; i < static_cast<int>(shown_.size()); ++i) {
    if (dragVisible && pressed_ == i && dragLayer_) continue;  // drawn on the drag layer
    const Card& card = shown_[static_cast<std::size_t>(i)];
    CardFaceFlags flags;
    // Illegal cards dim only while the row is enabled; a disabled row is darkened as a whole
    // instead.
    flags.dimmed = inputs_.enabled && !isLegal(card);
    flags.highlighted = selected_ && sameCard(*selected_, card);
    p.save();
    p.translate(cardTopLeft(i));
    PlayingCardFace::paint(p, card, size, flags);
    p.restore();
  }
  if (look > 0) {
    // SourceAtop shades only pixels the cards already cover. At look 1 the alpha is lround(0.2 *
    // 255) = 51.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(QRectF(-1000, -1000, width() + 2000, height() + 2000), QColor(0, 0, 0, static_cast<int>(std::lround(0.2 * look * 255))));
  }
  layer.merge();
  // With no drag layer (no parent), the dragged card is drawn here, over the row.
  if (dragVisible && !dragLayer_) paintDrag(painter, QPointF(0, 0));
}

void InteractiveHand::paintDrag(QPainter& painter, QPointF origin) const {
  // Draws only while a pressable card is dragged and its index is still in range.
  if (!(dragging_ && pressable_ && pressed_) || *pressed_ >= static_cast<int>(shown_.size())) return;
  const Card& card = shown_[static_cast<std::size_t>(*pressed_)];
  painter.save();
  // origin places the hand's coordinates inside the painter's.
  painter.translate(origin);
  painter.save();
  painter.translate(cardTopLeft(*pressed_));
  CardFaceFlags flags;
  flags.highlighted = selected_ && sameCard(*selected_, card);
  PlayingCardFace::paint(painter, card, cardSize(), flags);
  painter.restore();

  // The tip: rank and suit on a light chip, its bottom 64 above the pointer
  // so the finger does not cover it.
  const fonts::TextStyle style{15 * scale_, 700};
  const QString rank = QString::fromStdString(rankLabel(card.rank));
  const fonts::TextBox text = fonts::measure(rank, style);
  const double glyph = 14 * scale_;
  const double padX = 10 * scale_, padY = 6 * scale_, gap = 4 * scale_;
  // The chip holds rank and glyph side by side with padding all round; every size follows scale_.
  const QSizeF chip(padX * 2 + text.width + gap + glyph, padY * 2 + std::max(text.height, glyph));
  // Centred over the pointer, with its bottom kDragTipGap times the scale above it.
  const QPointF chipTopLeft(currentPosition_.x() - chip.width() / 2,
                            currentPosition_.y() - kDragTipGap * scale_ - chip.height());
  const QRectF chipRect(chipTopLeft, chip);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 60));
  // A faint shadow sits 2 scaled units lower. A radius of half the height makes a pill shape.
  painter.drawRoundedRect(chipRect.translated(0, 2 * scale_), chip.height() / 2, chip.height() / 2);
  painter.setBrush(QColor::fromRgba(0xFFF7F3EA));
  painter.drawRoundedRect(chipRect, chip.height() / 2, chip.height() / 2);
  const QColor ink = suitColor(card.suit);
  fonts::paint(painter, rank, style, QPointF(chipRect.left() + padX, chipRect.center().y() - text.height / 2), ink);
  // The glyph starts one gap after the rank and is centred on the chip vertically.
  painter.translate(chipRect.left() + padX + text.width + gap, chipRect.center().y() - glyph / 2);
  SuitGlyph::paint(painter, card.suit, glyph, ink);
  painter.restore();
}

void InteractiveHand::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  paintRow(painter);
}

void InteractiveHand::updateDragLayer() {
  QWidget* host = parentWidget();
  if (host == nullptr) return;
  // The layer must be a child of the current parent, so a missing one or one left in an old parent
  // is replaced.
  if (!dragLayer_ || dragLayer_->parentWidget() != host) {
    delete dragLayer_.data();
    dragLayer_ = new DragLayer(this, host);
  }
  // It covers the whole parent, so the card can be dragged anywhere over it.
  dragLayer_->setGeometry(host->rect());
  if (dragging_ && pressable_) {
    dragLayer_->show();
    // Raised so the dragged card stays above the parent's other children.
    dragLayer_->raise();
  } else {
    dragLayer_->hide();
  }
  dragLayer_->update();
}

void InteractiveHand::updateCursor() {
  // The hand cursor shows over the cards that can be played now.
  const int index = hitIndex(mapFromGlobal(QCursor::pos()).x());
  // Only inside the widget, over a card that can be played now.
  const bool over = !shown_.empty() && rect().contains(mapFromGlobal(QCursor::pos())) && index >= 0 &&
                    canPress(shown_[static_cast<std::size_t>(index)]);
  setCursor(over ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// ---------------------------------------------------------------------------
// Gestures

int InteractiveHand::hitIndex(double x) const {
  const int n = static_cast<int>(shown_.size());
  // -1 comes only from an empty row; a single card is hit wherever the pointer is.
  if (n == 0) return -1;
  if (n == 1) return 0;
  const double cardW = cardSize().width;
  // Cards still sliding to their places are hit where they are drawn, not
  // where they will rest: a tap takes the card under the finger.
  for (int i = n - 1; i >= 0; --i) {
    // Scanned from the last card, the topmost drawn, so an overlapped strip goes to the card
    // covering it.
    const double left = cardTopLeft(i).x();
    if (x >= left && x < left + cardW) return i;
  }
  // A miss to the right of the row's left edge goes to the last card, otherwise to the first.
  return x >= leftEdge_ ? n - 1 : 0;
}

void InteractiveHand::resetGesture() {
  // Clears only the gesture; selection and peek are left to the caller.
  tracking_ = false;
  pressed_.reset();
  pressable_ = false;
  dragging_ = false;
  dragOffset_ = QPointF();
  tracker_.reset();
}

void InteractiveHand::onDown(QPointF position, double timeMs) {
  // A second press while one is tracked, or a press on an empty row, is ignored.
  if (tracking_ || shown_.empty()) return;
  tracking_ = true;
  downPosition_ = currentPosition_ = position;
  dragOffset_ = QPointF();
  dragging_ = false;
  tracker_.emplace();
  tracker_->add(timeMs, position);
  const int index = hitIndex(position.x());
  pressed_ = index;
  highlighted_ = index;
  // Whether the card may be dragged to play is fixed at the press for the whole gesture.
  pressable_ = canPress(shown_[static_cast<std::size_t>(index)]);
  // Laid out again so the peek raise shows at once.
  relayout();
  haptics().selectionClick();
}

void InteractiveHand::onMove(QPointF position, double timeMs) {
  if (!tracking_ || !pressed_ || shown_.empty()) return;
  if (tracker_) tracker_->add(timeMs, position);
  const QPointF delta = position - downPosition_;
  currentPosition_ = position;
  // Only a pressable card follows the pointer; for other cards a move only shifts the peek.
  if (pressable_) {
    dragging_ = true;
    dragOffset_ = delta;
  }
  const int n = static_cast<int>(shown_.size());
  // The peek moves one card per step_ of sideways travel. At a step of 40, a move of 90 to the
  // right rounds 2.25 to 2 cards, clamped to the row.
  const int index = std::clamp(*pressed_ + static_cast<int>(std::lround(delta.x() / step_)), 0, n - 1);
  if (index != highlighted_) {
    highlighted_ = index;
    relayout();
    haptics().selectionClick();
  } else {
    // With the same card peeked, only the dragged card and its tip move, so no relayout is needed.
    updateDragLayer();
    update();
  }
}

void InteractiveHand::onUp(QPointF position) {
  if (!tracking_) return;
  // The release adds no sample: it repeats the last move's position and would
  // only slow a flick down.
  const QPointF delta = position - downPosition_;
  const QPointF velocity = tracker_ ? tracker_->velocity() : QPointF();
  std::optional<Card> card;
  if (pressed_ && *pressed_ >= 0 && *pressed_ < static_cast<int>(shown_.size())) {
    card = shown_[static_cast<std::size_t>(*pressed_)];
  }
  // Card, flag and release point are read before resetGesture clears their state. The release
  // point is the card's centre while it is still drawn where it was dragged.
  const bool pressable = pressable_;
  std::optional<QPointF> releasePoint;
  if (card && pressable) releasePoint = globalCenterOf(*card);

  resetGesture();
  highlighted_.reset();
  if (!card) {
    relayout();
    return;
  }
  // A tap stays within kTapSlop on both axes.
  const bool tap = std::abs(delta.x()) < kTapSlop && std::abs(delta.y()) < kTapSlop;
  if (pressable) {
    const bool tapOnSelected = tap && selected_ && sameCard(*selected_, *card);
    // Up is negative y. A drag up past kPlayDragDistance, an upward fling faster than kFlingSpeed,
    // or a second tap on the selected card plays it.
    if (delta.y() < -kPlayDragDistance || velocity.y() < -kFlingSpeed || tapOnSelected) {
      selected_.reset();
      relayout();
      tableSounds().play(TableSound::playing);
      if (onPlay_) onPlay_(*card, releasePoint);
      return;
    }
    if (tap) {
      // A tap on another playable card selects it instead.
      selected_ = card;
      relayout();
      tableSounds().play(TableSound::taking);
      return;
    }
  }
  // Anything else, including any gesture on a card that can't be played, just lets the row settle.
  relayout();
}

void InteractiveHand::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPointF pos = event->position();
  // The listener claims the hand's row box only.
  if (pos.y() < rowTop()) {
    event->ignore();
    return;
  }
  // Event timestamps are in milliseconds, the unit of the velocity window.
  onDown(pos, static_cast<double>(event->timestamp()));
  event->accept();
}

void InteractiveHand::mouseMoveEvent(QMouseEvent* event) {
  // Always accepted; onMove ignores moves that are not part of a press.
  onMove(event->position(), static_cast<double>(event->timestamp()));
  event->accept();
}

void InteractiveHand::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  onUp(event->position());
  event->accept();
}

bool InteractiveHand::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ParentChange:
      // A new parent needs the drag layer rebuilt inside it.
      updateDragLayer();
      break;
    case QEvent::Enter:
    case QEvent::HoverMove:
      updateCursor();
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

}  // namespace zolv
