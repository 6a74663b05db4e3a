/*
 * Derives the table's metrics from a window size with plain arithmetic. It also keeps a widget
 * informed when it is shown or its window resizes, and draws a three-card dealt packet that uses
 * that follower. GameLayout::of goes from any widget to its window and defers to forWindow.
 * DealPacketVisual stores the layout and recomputes its box on each notification, then paints from
 * the stored layout.
 */
#include "widgets/table/game_layout.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "widgets/table/playing_card.h"

namespace zolv {

CardSize CardSize::scaled(double factor) const {
  if (factor == 1.0) return *this;
  return CardSize{width * factor, height * factor};
}

GameLayout GameLayout::of(const QWidget* context) {
  // A null widget throws instead of returning default metrics.
  if (context == nullptr) throw std::invalid_argument("GameLayout::of needs a widget");
  const QWidget* window = context->window();
  return forWindow(QSizeF(window->size()));
}

GameLayout GameLayout::forWindow(QSizeF windowSize) {
  const double w = windowSize.width();
  const double h = windowSize.height();
  const double shortSide = std::min(w, h);
  const double longSide = std::max(w, h);
  // s is the tighter of the two fits. For 800 × 450: 450/390 = 1.154 and 800/700 = 1.143, so s =
  // 1.143, giving scale 1 and avatarScale 1.143. For 360 × 640: s = min(0.923, 0.914) = 0.914,
  // giving scale 0.914 and avatarScale 1.
  const double s = std::min(shortSide / 390.0, longSide / 700.0);

  GameLayout layout;
  layout.scale = std::clamp(s, 0.72, 1.0);
  layout.avatarScale = std::clamp(s, 1.0, 1.25);
  // Windows whose short side is at least 360 get the smaller badge (36) with the wider gap (14);
  // narrower ones get 42 and 10.
  const bool roomy = shortSide >= 360;
  layout.badgeSize = roomy ? 36 : 42;
  layout.badgeGap = roomy ? 14 : 10;
  // The free width beside the score line's badge, from the width itself.
  const double free = std::max(0.0, std::max(0.0, w - 92) - layout.badgeSize - 2 * layout.badgeGap);
  // widthFactor only moves between 0.96875 and 1. For w = 390 in a roomy window: free = 298 − 36 −
  // 28 = 234, and 234 / 340 = 0.69 clamps to 0.96875, so dots are 15.5 with gaps of 5.8125.
  const double widthFactor = std::clamp(std::min(free / 340.0, 1.0), 0.96875, 1.0);
  layout.dotSize = 16 * widthFactor;
  layout.dotGap = 6 * widthFactor;
  return layout;
}

WindowSizeFollower::WindowSizeFollower(QWidget* widget, std::function<void()> onChange)
    : QObject(widget), widget_(widget), onChange_(std::move(onChange)) {
  widget_->installEventFilter(this);
}

bool WindowSizeFollower::eventFilter(QObject* watched, QEvent* event) {
  // The window is looked up again on every show, because the widget may have moved to another
  // window. The filter moves from the old window to the new one, and no second filter is installed
  // when the widget is its own window.
  if (watched == widget_ && event->type() == QEvent::Show) {
    QWidget* w = widget_->window();
    if (w != window_) {
      if (window_ != nullptr) window_->removeEventFilter(this);
      window_ = w;
      if (w != widget_) w->installEventFilter(this);
    }
    onChange_();
  } else if (watched == window_ && watched != widget_ && event->type() == QEvent::Resize) {
    onChange_();
  }
  // Events are only observed and always passed on.
  return QObject::eventFilter(watched, event);
}

DealPacketVisual::DealPacketVisual(QWidget* parent) : TableItem(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  // The follower is the packet's child, so it is destroyed with it.
  new WindowSizeFollower(this, [this] { relayout(); });
  relayout();
}

QSizeF DealPacketVisual::boxSizeFor(const GameLayout& layout) {
  const CardSize card = layout.tableCard();
  const double d = 6 * layout.scale;
  return QSizeF(card.width + d, card.height + d);
}

void DealPacketVisual::paint(QPainter& painter, const GameLayout& layout) {
  const CardSize card = layout.tableCard();
  const double d = 6 * layout.scale;
  // The backs are painted bottom first, so the top back at the origin covers the other two.
  const QPointF offsets[3] = {QPointF(d, d), QPointF(d / 2, d / 2), QPointF(0, 0)};
  for (const QPointF& offset : offsets) {
    painter.save();
    painter.translate(offset);
    PlayingCardBack::paint(painter, card);
    painter.restore();
  }
}

void DealPacketVisual::paintItem(QPainter& painter) { paint(painter, layout_); }

void DealPacketVisual::relayout() {
  layout_ = GameLayout::of(this);
  setBox(boxSizeFor(layout_), PlayingCardBack::overflowFor());
}

}  // namespace zolv
