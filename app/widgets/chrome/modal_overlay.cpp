/*
 * Puts a widget's content over its whole window as a modal dialog: a barrier paints across the
 * window and the content sits in a centred card, or fills the window when fullPage is set. The
 * overlay filters the window's resizes and the content's layout requests to re-lay out the card.
 * It swallows mouse, wheel and key input and keeps tab focus among its own children. finish
 * settles the promise behind result(), emits finished and schedules deletion. If the overlay is
 * destroyed unfinished, the destructor settles the promise with false.
 */
#include "widgets/chrome/modal_overlay.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QWheelEvent>

#include <algorithm>

#include "widgets/chrome/page_stack.h"

namespace zolv {

ModalOverlay::ModalOverlay(QWidget* window, QWidget* content, ModalOptions options)
    : QWidget(window), options_(std::move(options)), content_(content),
      promise_(std::make_shared<QPromise<bool>>()) {
  if (!options_.objectName.isEmpty()) setObjectName(options_.objectName);
  setAttribute(Qt::WA_NoMousePropagation);
  setFocusPolicy(Qt::StrongFocus);
  // The promise is started before the future is taken, so result() reports a running future from
  // the first moment.
  promise_->start();
  future_ = promise_->future();
  content_->setParent(this);
  // This filter on the window is what lets eventFilter follow window resizes.
  window->installEventFilter(this);
  setGeometry(window->rect());
  layoutCard();
}

ModalOverlay::~ModalOverlay() {
  // A dialog torn down with its window still tells its waiters.
  if (!finished_) {
    promise_->addResult(false);
    promise_->finish();
  }
}

ModalOverlay* ModalOverlay::open(QWidget* anchor, QWidget* content, ModalOptions options) {
  if (anchor == nullptr) {
    // Ownership of the content passes to this call, so a refused open deletes it rather than
    // leaving it orphaned.
    delete content;
    return nullptr;
  }
  auto* overlay = new ModalOverlay(anchor->window(), content, std::move(options));
  // Read before the overlay takes focus; afterwards the window's focus widget would be the overlay
  // itself.
  overlay->returnFocus_ = anchor->window()->focusWidget();
  overlay->show();
  overlay->raise();
  overlay->setFocus(Qt::PopupFocusReason);
  // The first control that takes focus gets it, else the dialog itself.
  if (QWidget* first = overlay->nextInFocusChain(); first != nullptr && overlay->isAncestorOf(first)) {
    first->setFocus(Qt::TabFocusReason);
  }
  return overlay;
}

ModalOverlay* ModalOverlay::find(const QWidget* anywhere, const QString& objectName) {
  if (anywhere == nullptr) return nullptr;
  // Finished overlays stay children until deleteLater runs, so they are skipped here.
  const auto overlays = anywhere->window()->findChildren<ModalOverlay*>(objectName, Qt::FindDirectChildrenOnly);
  for (ModalOverlay* overlay : overlays) {
    if (!overlay->isFinished()) return overlay;
  }
  return nullptr;
}

void ModalOverlay::finish(bool accepted) {
  if (finished_) return;
  finished_ = true;
  // Runs before hide: giveFocusBack acts only while focus is still on the dialog or inside it, and
  // hiding a focused widget can move that focus elsewhere first.
  giveFocusBack();
  hide();
  // Drops the window filter, so resizes after closing no longer re-lay out a dying overlay.
  if (parentWidget() != nullptr) parentWidget()->removeEventFilter(this);
  promise_->addResult(accepted);
  promise_->finish();
  Q_EMIT finished(accepted);
  deleteLater();
}

void ModalOverlay::giveFocusBack() {
  // The window's own focus widget: the one that takes its keys, whether the
  // window is active or not.
  QWidget* focused = window()->focusWidget();
  // If focus already went elsewhere, that choice is left alone.
  if (focused == nullptr || (focused != this && !isAncestorOf(focused))) return;
  const auto usable = [this](QWidget* w) {
    return w != nullptr && w != this && !isAncestorOf(w) && w->isVisible() && w->isEnabled() && w->window() == window();
  };
  QWidget* target = returnFocus_.data();
  if (!usable(target)) {
    // Nothing to go back to (the dialog opened from the keyboard-less start,
    // or the control that opened it is gone): the page on top takes the keys.
    target = nullptr;
    if (QWidget* holder = parentWidget(); holder != nullptr) {
      for (PageStack* stack : holder->findChildren<PageStack*>()) {
        // Each usable stack top overwrites the last, so the last usable one in findChildren order
        // wins.
        if (usable(stack->top())) target = stack->top();
      }
    }
  }
  if (target != nullptr) {
    target->setFocus(Qt::OtherFocusReason);
  } else {
    // With nowhere to go, focus is cleared so that keys do not stay with the hidden dialog.
    focused->clearFocus();
  }
}

void ModalOverlay::dismiss() {
  if (options_.dismissible) finish(false);
}

void ModalOverlay::paint(QPainter& painter, QSizeF size, const QRectF& card, const ModalOptions& options) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(QRectF(QPointF(0, 0), size), options.barrier);
  if (options.fullPage) {
    painter.restore();
    return;
  }
  QPainterPath outline;
  // Inset by half a pixel, so the 1 px border stroke stays inside the card rectangle.
  outline.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), options.radius, options.radius);
  painter.fillPath(outline, QColor::fromRgba(options.card));
  painter.setPen(QPen(QColor::fromRgba(options.border), 1));
  painter.drawPath(outline);
  painter.restore();
}

void ModalOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, size(), card_, options_);
}

void ModalOverlay::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() == Qt::BackButton) {
    dismiss();
    return;
  }
  // A press inside the card is still accepted, so it never reaches the page; only presses outside
  // it dismiss.
  if (!card_.contains(event->position().toPoint())) dismiss();
}

void ModalOverlay::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void ModalOverlay::wheelEvent(QWheelEvent* event) { event->accept(); }

void ModalOverlay::keyPressEvent(QKeyEvent* event) {
  // Keys never reach the page under the dialog.
  event->accept();
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) dismiss();
}

// Walks the focus chain from the overlay until it comes back round to it, keeps the tab-focusable
// descendants, and wraps. With 3 entries and focus on index 0, going back gives (0 + 2) % 3 = 2,
// the last one. Focus outside the list goes to index 0. An empty list still returns true, so focus
// cannot leave the dialog.
bool ModalOverlay::focusNextPrevChild(bool next) {
  if (finished_) return QWidget::focusNextPrevChild(next);
  QList<QWidget*> chain;
  for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
    if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) != 0) {
      chain << w;
    }
  }
  if (chain.isEmpty()) return true;
  const qsizetype at = chain.indexOf(focusWidget());
  const qsizetype count = chain.size();
  const qsizetype to = at < 0 ? 0 : (at + (next ? 1 : count - 1)) % count;
  chain.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    layoutCard();
  }
  // The content asked to be laid out again, for example after its size hint changed, so the card
  // is re-sized around it.
  if (event->type() == QEvent::LayoutRequest && watched == content_) layoutCard();
  return QWidget::eventFilter(watched, event);
}

// For example, a 400×300 window with the default options gives available = 360 and a card 360
// wide. The content is 312 wide, and at most 300 − 40 − 24 − 20 = 216 tall. A content height is
// raised to the minimum size hint, but the window's room wins over that hint.
void ModalOverlay::layoutCard() {
  if (options_.fullPage) {
    card_ = rect();
    content_->setGeometry(card_);
    update();
    return;
  }
  const QMargins& pad = options_.padding;
  const int available = std::max(120, width() - 2 * options_.windowMargin);
  const int cardWidth = std::min(static_cast<int>(options_.maxWidth), available);
  const int contentWidth = cardWidth - pad.left() - pad.right();
  int contentHeight = content_->hasHeightForWidth() ? content_->heightForWidth(contentWidth)
                                                     : content_->sizeHint().height();
  const int maxHeight = std::max(80, height() - 2 * options_.windowMargin) - pad.top() - pad.bottom();
  contentHeight = std::min(std::max(contentHeight, content_->minimumSizeHint().height()), std::max(0, maxHeight));
  const int cardHeight = contentHeight + pad.top() + pad.bottom();
  card_ = QRect((width() - cardWidth) / 2, (height() - cardHeight) / 2, cardWidth, cardHeight);
  content_->setGeometry(card_.marginsRemoved(pad));
  // The content filter is what delivers its LayoutRequest to eventFilter. Removing it before
  // installing keeps repeated layouts from stacking registrations. The fullPage branch returns
  // before this point.
  content_->removeEventFilter(this);
  content_->installEventFilter(this);
  update();
}

}  // namespace zolv
