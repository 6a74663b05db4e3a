#include "home/window_placement.h"

#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

#include "home/window_frame.h"
#include "platform/key_value_store.h"
#include "widgets/paint/moved_inside.h"

namespace zolv {

namespace {

constexpr const char* kMaximizedProperty = "zolvRestoreMaximized";

// The frame as the window manager gives it, or none when a side is negative
// or wider than any screen (an answer that cannot be right).
QMargins plausibleFrame(const QMargins& frame) {
  const auto plausible = [](int side) { return side >= 0 && side <= 10000; };
  return plausible(frame.left()) && plausible(frame.top()) && plausible(frame.right()) && plausible(frame.bottom())
             ? frame
             : QMargins();
}

// The available area of the screen that shows the most of `outer` (the
// window with its frame), among those that show enough of it to grab it;
// none when it is off every screen.
std::optional<QRect> landingArea(const QRect& outer) {
  std::optional<QRect> best;
  qint64 bestShown = 0;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->availableGeometry();
    const QRect visible = area.intersected(outer);
    if (visible.width() < 100 || visible.height() < 40) continue;
    const qint64 shown = qint64(visible.width()) * visible.height();
    if (!best || shown > bestShown) {
      best = area;
      bestShown = shown;
    }
  }
  return best;
}

// The stored client area, fitted with `frame` to the screen that shows most
// of it, or nothing (with the reason logged) when it cannot be used.
std::optional<QRect> storedPlacement(QWidget& window, KeyValueStore& store, const QMargins& frame) {
  std::optional<std::string> text;
  try {
    text = store.read(kWindowPlacementKey);
  } catch (const KeyValueServiceMissing&) {
    return std::nullopt;
  } catch (const std::exception& error) {
    qWarning() << "Window: reading the placement failed:" << error.what();
    return std::nullopt;
  }
  if (!text) return std::nullopt;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(*text));
  const QJsonObject o = document.object();
  const QJsonValue x = o.value("x"), y = o.value("y"), w = o.value("width"), h = o.value("height");
  if (!document.isObject() || !x.isDouble() || !y.isDouble() || !w.isDouble() || !h.isDouble()) {
    qWarning() << "Window: the stored placement is unreadable; ignored";
    return std::nullopt;
  }
  // Numbers within reach only: a huge value would overflow the window's
  // arithmetic.
  const auto coordinate = [](const QJsonValue& v) { return v.toDouble() >= -100000 && v.toDouble() <= 100000; };
  if (!coordinate(x) || !coordinate(y) || !coordinate(w) || !coordinate(h)) {
    qWarning() << "Window: the stored placement is too small or too large; ignored";
    return std::nullopt;
  }
  // A placement written with fractions (another scale, a hand edit) is
  // rounded to whole pixels, half away from zero: 100.5 gives 101.
  const QRect client(static_cast<int>(std::lround(x.toDouble())), static_cast<int>(std::lround(y.toDouble())),
                     static_cast<int>(std::lround(w.toDouble())), static_cast<int>(std::lround(h.toDouble())));
  const QSize minimum = window.minimumSize();
  if (client.width() > 16384 || client.height() > 16384 || client.width() < minimum.width() ||
      client.height() < minimum.height()) {
    qWarning() << "Window: the stored placement is too small or too large; ignored";
    return std::nullopt;
  }
  const std::optional<QRect> area = landingArea(client.marginsAdded(frame));
  if (!area) {
    qWarning() << "Window: the stored placement is off every screen; ignored";
    return std::nullopt;
  }
  window.setProperty(kMaximizedProperty, o.value("maximized").toBool(false));
  // Kept on a larger screen than today's (or partly off it), the window
  // would hang past its edges with its title bar or buttons out of reach.
  return fittedWindowGeometry(client, frame, *area, minimum);
}

// At the window's first exposure, when the window manager has framed it:
// fitted again (the client area never below `minimum`) with the frame it
// drew, where that differs from the frame the window was placed with (a
// window manager that did not say it beforehand).
class FrameFit final : public QObject {
 public:
  FrameFit(QWidget& window, const QSize& minimum) : QObject(&window), window_(window), minimum_(minimum) {
    window.windowHandle()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Expose || !window_.windowHandle()->isExposed()) return false;
    watched->removeEventFilter(this);
    deleteLater();
    // Maximised or full screen, the window manager fits it itself.
    if (window_.windowState() != Qt::WindowNoState) return false;
    const QMargins frame = plausibleFrame(window_.windowHandle()->frameMargins());
    const QRect client = window_.geometry();
    const std::optional<QRect> area = landingArea(client.marginsAdded(frame));
    if (!area) return false;
    const QRect fitted = fittedWindowGeometry(client, frame, *area, minimum_);
    if (fitted != client) window_.setGeometry(fitted);
    return false;
  }

 private:
  QWidget& window_;
  QSize minimum_;
};

// The frame the window manager says it will draw around `window`; the window
// is fitted again once it has drawn it.
QMargins frameOf(QWidget& window, const QSize& minimum) {
  const QMargins frame = plausibleFrame(askedFrameMargins(window));
  if (window.windowHandle() != nullptr) new FrameFit(window, minimum);
  return frame;
}

void placeFirst(QWidget& window, const QMargins& frame, const QSize& design, const QSize& minimum) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    window.resize(design);
    return;
  }
  window.setGeometry(firstWindowGeometry(screen->availableGeometry(), frame, design, minimum));
}

}  // namespace

QRect fittedWindowGeometry(const QRect& client, const QMargins& frame, const QRect& available, const QSize& minimum) {
  const QRect outer = client.marginsAdded(frame);
  const QSize size = outer.size().boundedTo(available.size()).expandedTo(minimum.grownBy(frame));
  return movedInside(QRect(outer.topLeft(), size), available, Overhang::fromStart).marginsRemoved(frame);
}

QRect firstWindowGeometry(const QRect& available, const QMargins& frame, const QSize& design, const QSize& minimum) {
  QRect outer(QPoint(0, 0), design.grownBy(frame));
  outer.moveCenter(available.center());
  return fittedWindowGeometry(outer.marginsRemoved(frame), frame, available, minimum);
}

void restoreWindowPlacement(QWidget& window, KeyValueStore& store) {
  const QMargins frame = frameOf(window, window.minimumSize());
  if (const std::optional<QRect> client = storedPlacement(window, store, frame)) {
    window.setGeometry(*client);
    return;
  }
  placeFirst(window, frame, window.size(), window.minimumSize());
}

void placeAsFirstWindow(QWidget& window, const QSize& design, const QSize& minimum) {
  placeFirst(window, frameOf(window, minimum), design, minimum);
}

void showWithPlacement(QWidget& window) {
  if (window.property(kMaximizedProperty).toBool()) window.showMaximized();
  else window.show();
}

void saveWindowPlacement(const QWidget& window, KeyValueStore& store) {
  // The size and place of the window when not maximised or full screen.
  const QRect normal = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
  QJsonObject o;
  o.insert("x", normal.x());
  o.insert("y", normal.y());
  o.insert("width", normal.width());
  o.insert("height", normal.height());
  o.insert("maximized", window.isMaximized());
  try {
    store.write(kWindowPlacementKey, QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString());
  } catch (const KeyValueServiceMissing&) {
  } catch (const std::exception& error) {
    qWarning() << "Window: storing the placement failed:" << error.what();
  }
}

}  // namespace zolv
