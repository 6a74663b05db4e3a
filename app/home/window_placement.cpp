#include "home/window_placement.h"

#include <QDebug>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

#include "platform/key_value_store.h"

namespace zolv {

namespace {

constexpr const char* kMaximizedProperty = "zolvRestoreMaximized";

// The available area of the screen that shows the most of `frame`, among
// those that show enough of it to grab it; none when it is off every screen.
std::optional<QRect> landingArea(const QRect& frame) {
  std::optional<QRect> best;
  qint64 bestShown = 0;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->availableGeometry();
    const QRect visible = area.intersected(frame);
    if (visible.width() < 100 || visible.height() < 40) continue;
    const qint64 shown = qint64(visible.width()) * visible.height();
    if (!best || shown > bestShown) {
      best = area;
      bestShown = shown;
    }
  }
  return best;
}

// The stored frame, or nothing (with the reason logged) when it cannot be used.
std::optional<QRect> storedFrame(QWidget& window, KeyValueStore& store) {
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
  // Numbers within reach only: a huge value would overflow the frame's
  // arithmetic.
  const auto coordinate = [](const QJsonValue& v) { return v.toDouble() >= -100000 && v.toDouble() <= 100000; };
  if (!coordinate(x) || !coordinate(y) || !coordinate(w) || !coordinate(h)) {
    qWarning() << "Window: the stored placement is too small or too large; ignored";
    return std::nullopt;
  }
  // A placement written with fractions (another scale, a hand edit) is
  // rounded to whole pixels, half away from zero: 100.5 gives 101.
  const QRect frame(static_cast<int>(std::lround(x.toDouble())), static_cast<int>(std::lround(y.toDouble())),
                    static_cast<int>(std::lround(w.toDouble())), static_cast<int>(std::lround(h.toDouble())));
  const QSize minimum = window.minimumSize();
  if (frame.width() > 16384 || frame.height() > 16384 || frame.width() < minimum.width() ||
      frame.height() < minimum.height()) {
    qWarning() << "Window: the stored placement is too small or too large; ignored";
    return std::nullopt;
  }
  const std::optional<QRect> area = landingArea(frame);
  if (!area) {
    qWarning() << "Window: the stored placement is off every screen; ignored";
    return std::nullopt;
  }
  window.setProperty(kMaximizedProperty, o.value("maximized").toBool(false));
  // Kept on a larger screen than today's (or partly off it), the window
  // would hang past its edges with its buttons out of reach.
  return fittedWindowGeometry(frame, *area, minimum);
}

}  // namespace

QRect firstWindowGeometry(const QRect& available, const QSize& design, const QSize& minimum) {
  const int width = std::max(std::min(design.width(), available.width()), minimum.width());
  const int height = std::max(std::min(design.height(), available.height()), minimum.height());
  // A window larger than the area (a screen below the minimum) keeps its top
  // left corner, with the title bar, on the screen.
  return QRect(available.x() + std::max(0, (available.width() - width) / 2),
               available.y() + std::max(0, (available.height() - height) / 2), width, height);
}

QRect fittedWindowGeometry(const QRect& frame, const QRect& available, const QSize& minimum) {
  const int width = std::max(std::min(frame.width(), available.width()), minimum.width());
  const int height = std::max(std::min(frame.height(), available.height()), minimum.height());
  // Moved in as far as it must to lie within the area; one larger than the
  // area (a screen below the minimum) keeps its top left corner on it.
  const auto within = [](int at, int length, int start, int room) {
    return length > room ? start : std::clamp(at, start, start + room - length);
  };
  return QRect(within(frame.x(), width, available.x(), available.width()),
               within(frame.y(), height, available.y(), available.height()), width, height);
}

void restoreWindowPlacement(QWidget& window, KeyValueStore& store) {
  if (const std::optional<QRect> frame = storedFrame(window, store)) {
    window.setGeometry(*frame);
    return;
  }
  placeAsFirstWindow(window, window.size(), window.minimumSize());
}

void placeAsFirstWindow(QWidget& window, const QSize& design, const QSize& minimum) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    window.resize(design);
    return;
  }
  window.setGeometry(firstWindowGeometry(screen->availableGeometry(), design, minimum));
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
