#pragma once

// A modal dialog inside the window: a dim barrier over the whole window with
// a rounded card in the middle holding the dialog's content. It sits in the
// window (not in a window of its own), so screenshots of the window show it
// and the page under it stays where it is.
//
// A dismissible dialog closes on a press on the barrier outside the card and
// on the back action (Escape, the mouse's back button); a dialog that is not
// dismissible ignores both. Keyboard focus stays inside the dialog while it is
// open, and no input reaches the page under it; when it closes, focus goes back
// to where it was (else to the top page of the window), so the next Esc
// reaches the page again.

#include <QColor>
#include <QFuture>
#include <QMargins>
#include <QPointer>
#include <QRgb>
#include <QString>
#include <QWidget>

#include <memory>

class QPainter;
template <typename T>
class QPromise;

namespace zolv {

struct ModalOptions {
  bool dismissible = true;
  double maxWidth = 360;      // of the card
  int windowMargin = 20;      // the least room between the card and the window's edges
  QMargins padding{24, 24, 24, 20};
  QColor barrier = QColor::fromRgbF(0, 0, 0, 0.54);
  QRgb card = 0xFF1C2027;
  QRgb border = 0xFF2A2F38;
  double radius = 20;
  QString objectName;         // of the overlay, for tests and tools
  // The content fills the whole window over the barrier (a full-screen
  // dialog): no card, no margins.
  bool fullPage = false;
};

class ModalOverlay : public QWidget {
  Q_OBJECT

 public:
  ~ModalOverlay() override;

  // Opens `content` over the window of `anchor` and takes ownership of it.
  // Without an anchor nothing opens: the content is deleted and null returned.
  static ModalOverlay* open(QWidget* anchor, QWidget* content, ModalOptions options = {});
  // The open dialog named `objectName` in the window of `anywhere`, if any.
  static ModalOverlay* find(const QWidget* anywhere, const QString& objectName);

  QWidget* content() const { return content_; }
  QRect cardRect() const { return card_; }
  bool dismissible() const { return options_.dismissible; }
  bool isFinished() const { return finished_; }

  // Closes the dialog with `accepted` (once; later calls do nothing); the
  // widget is deleted from the event loop.
  void finish(bool accepted);
  // What a press outside or the back action does: closes with false, only
  // when dismissible.
  void dismiss();
  // Completes with the accepted flag when the dialog closes.
  QFuture<bool> result() const { return future_; }

  // The barrier over `size` with the card at `card`.
  static void paint(QPainter& painter, QSizeF size, const QRectF& card, const ModalOptions& options);

 Q_SIGNALS:
  void finished(bool accepted);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ModalOverlay(QWidget* window, QWidget* content, ModalOptions options);
  void layoutCard();
  void giveFocusBack();

  ModalOptions options_;
  QPointer<QWidget> returnFocus_;
  QWidget* content_;
  QRect card_;
  bool finished_ = false;
  std::shared_ptr<QPromise<bool>> promise_;
  QFuture<bool> future_;
};

}  // namespace zolv
