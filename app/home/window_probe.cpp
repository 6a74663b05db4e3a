/*
 * Lets a test drive the running window from standard input. installWindowProbe does nothing unless
 * ZOLV_WINDOW_PROBE is exactly "1"; otherwise it parents a WindowProbe to the window, so the probe
 * is deleted with it. A socket notifier on standard input wakes readCommands, which gathers bytes
 * into whole lines and passes each line to run. run reads the widget tree, the window's geometry
 * or the page stack, or sends synthetic mouse and key events, and answers on standard output with
 * lines that start with "probe:". Answers end with std::endl, so a test reading the pipe sees them
 * at once; an unknown line gets no answer.
 */
#include "home/window_probe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

#include "multiplayer/multiplayer_entry.h"
#include "widgets/chrome/page_stack.h"
#include "widgets/chrome/splash_handoff.h"

#include <iostream>

namespace zolv {

namespace {

// The text a test matches against: a label's, button's or line edit's text, or the accessible name
// when that text is empty.
QString shownText(const QWidget* widget) {
  QString text;
  if (const auto* label = qobject_cast<const QLabel*>(widget)) text = label->text();
  else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
  else if (const auto* line = qobject_cast<const QLineEdit*>(widget)) text = line->text();
  if (text.isEmpty()) text = widget->accessibleName();
  // One line per widget.
  return text.simplified();
}

// Hidden or zero-size widgets count as absent. isVisible is also false under a hidden ancestor, so
// a hidden page drops out with everything it holds.
bool shownOnScreen(const QWidget* widget) { return widget->isVisible() && !widget->size().isEmpty(); }

// Depth first, each parent before its children in child order; a hidden widget's whole subtree is
// skipped.
void printTree(const QWidget* widget) {
  if (!shownOnScreen(widget)) return;
  std::cout << "probe: widget " << widget->metaObject()->className() << " "
            << (widget->objectName().isEmpty() ? QStringLiteral("-") : widget->objectName()).toStdString() << " | "
            << shownText(widget).toStdString() << "\n";
  for (const QObject* child : widget->children()) {
    if (child->isWidgetType()) printTree(static_cast<const QWidget*>(child));
  }
}

// The widget is tested before its children, so a matching container wins over a matching child. A
// match on the object name reaches widgets that have no text.
QWidget* findShown(QWidget* widget, const QString& label) {
  if (!shownOnScreen(widget)) return nullptr;
  if (shownText(widget) == label || widget->objectName() == label) return widget;
  // The last child lies on top: search from the top down.
  const QObjectList children = widget->children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (!(*it)->isWidgetType()) continue;
    if (QWidget* found = findShown(static_cast<QWidget*>(*it), label)) return found;
  }
  return nullptr;
}

// Press, then release, at the centre, sent straight to the target with sendEvent rather than
// through hit testing, so a widget covered by another still receives the click.
void click(QWidget* target) {
  const QPointF local = QRectF(target->rect()).center();
  const QPointF global = target->mapToGlobal(local);
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

class WindowProbe final : public QObject {
 public:
  explicit WindowProbe(QWidget* window) : QObject(window), window_(window), notifier_(STDIN_FILENO, QSocketNotifier::Read, this) {
    connect(&notifier_, &QSocketNotifier::activated, this, [this] { readCommands(); });
    std::cout << "probe: ready" << std::endl;
    // The window has just been shown: a splash overlay is still up.
    if (auto* splash = window->findChild<SplashHandoff*>(); splash != nullptr && splash->overlayVisible()) {
      std::cout << "probe: splash shown" << std::endl;
      splash->whenComplete([] { std::cout << "probe: splash handed off" << std::endl; });
    }
  }

 private:
  // Reads at most 512 bytes per wake-up; a command split across reads waits in pending_ until its
  // newline arrives.
  void readCommands() {
    char chunk[512];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    // A read error is treated like end of input. If the notifier stayed enabled, a closed standard
    // input would keep waking it.
    if (got <= 0) {
      // The test's end of input: stop listening.
      notifier_.setEnabled(false);
      return;
    }
    pending_.append(chunk, static_cast<qsizetype>(got));
    // A runaway line is dropped rather than kept growing.
    if (pending_.size() > 4096 && !pending_.contains('\n')) pending_.clear();
    // Each line is trimmed, so a trailing "\r" is dropped. It is removed together with its newline
    // before run is called, which ignores a blank line.
    qsizetype end = 0;
    while ((end = pending_.indexOf('\n')) >= 0) {
      const QString line = QString::fromUtf8(pending_.left(end)).trimmed();
      pending_.remove(0, end + 1);
      run(line);
    }
  }

  void run(const QString& line) {
    // QPointer turns null once the window is destroyed, so later commands do nothing.
    if (!window_) return;
    if (line == QLatin1String("tree")) {
      for (QWidget* top : QApplication::topLevelWidgets()) printTree(top);
      std::cout << "probe: end" << std::endl;
    } else if (line == QLatin1String("window")) {
      // As the window system has it now (the widget keeps the frame it
      // first learnt).
      const QRect frame = window_->windowHandle() != nullptr ? window_->windowHandle()->frameGeometry()
                                                              : window_->frameGeometry();
      const QScreen* screen = window_->screen();
      const QRect available = screen != nullptr ? screen->availableGeometry() : QRect();
      std::cout << "probe: window " << frame.x() << " " << frame.y() << " " << frame.width() << " " << frame.height()
                << " on " << available.x() << " " << available.y() << " " << available.width() << " "
                << available.height() << std::endl;
    } else if (line == QLatin1String("frame")) {
      const QMargins frame = window_->windowHandle() != nullptr ? window_->windowHandle()->frameMargins() : QMargins();
      std::cout << "probe: frame " << frame.left() << " " << frame.top() << " " << frame.right() << " "
                << frame.bottom() << std::endl;
    } else if (line.startsWith(QLatin1String("click "))) {
      // Everything after "click ", trimmed, so "click  Play " looks for "Play".
      const QString label = line.mid(6).trimmed();
      QWidget* target = nullptr;
      // Dialogs and menus are windows of their own, above the main one.
      const QWidgetList tops = QApplication::topLevelWidgets();
      // Top-level widgets are searched from the last listed to the first, stopping at the first
      // match.
      for (auto it = tops.rbegin(); it != tops.rend() && target == nullptr; ++it) target = findShown(*it, label);
      if (target == nullptr) {
        std::cout << "probe: no " << label.toStdString() << std::endl;
        return;
      }
      click(target);
      std::cout << "probe: clicked " << label.toStdString() << std::endl;
    } else if (line == QLatin1String("pages")) {
      // With no current stack the answer is "probe: pages 0"; a null page prints as "-".
      const PageStack* stack = sentryNavigatorKey().currentState();
      std::cout << "probe: pages " << (stack != nullptr ? stack->count() : 0);
      for (int i = 0; stack != nullptr && i < stack->count(); ++i) {
        const QWidget* page = stack->pageAt(i);
        std::cout << " " << (page != nullptr ? page->metaObject()->className() : "-");
        if (const auto* entry = qobject_cast<const MultiplayerEntry*>(page); entry != nullptr && entry->inviteCode()) {
          std::cout << ":" << entry->inviteCode()->toStdString();
        }
      }
      std::cout << std::endl;
    } else if (line == QLatin1String("key Escape")) {
      // To the focused widget as the keyboard would; what it leaves goes up
      // to its parents (the page stack takes Esc as the back action).
      QWidget* target = QApplication::focusWidget();
      // With no focus, or with focus in another window, Esc goes to the top page, or to the window
      // itself when there is no stack or the stack is empty.
      if (target == nullptr || !window_->isAncestorOf(target)) {
        const PageStack* stack = sentryNavigatorKey().currentState();
        target = stack != nullptr && stack->top() != nullptr ? stack->top() : window_.data();
      }
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(target, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(target, &release);
      std::cout << "probe: pressed Escape" << std::endl;
    } else if (line == QLatin1String("close")) {
      // close() sends a close event, so the window's own close handling runs as it would for the
      // user.
      window_->close();
    }
  }

  QPointer<QWidget> window_;
  QSocketNotifier notifier_;
  QByteArray pending_;
};

}  // namespace

void installWindowProbe(QWidget* window) {
  if (window == nullptr || qEnvironmentVariable("ZOLV_WINDOW_PROBE") != QLatin1String("1")) return;
  new WindowProbe(window);
}

}  // namespace zolv
