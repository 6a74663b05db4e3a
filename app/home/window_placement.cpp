#include "home/window_placement.h"

#include <QDebug>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QWidget>

#include <exception>

#include "platform/key_value_store.h"

namespace zolv {

namespace {

constexpr const char* kMaximizedProperty = "zolvRestoreMaximized";

bool onSomeScreen(const QRect& frame) {
  for (const QScreen* screen : QGuiApplication::screens()) {
    // Enough of the window's top must be reachable to grab it.
    const QRect visible = screen->availableGeometry().intersected(frame);
    if (visible.width() >= 100 && visible.height() >= 40) return true;
  }
  return false;
}

}  // namespace

void restoreWindowPlacement(QWidget& window, KeyValueStore& store) {
  std::optional<std::string> text;
  try {
    text = store.read(kWindowPlacementKey);
  } catch (const KeyValueServiceMissing&) {
    return;
  } catch (const std::exception& error) {
    qWarning() << "Window: reading the placement failed:" << error.what();
    return;
  }
  if (!text) return;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(*text));
  const QJsonObject o = document.object();
  const QJsonValue x = o.value("x"), y = o.value("y"), w = o.value("width"), h = o.value("height");
  if (!document.isObject() || !x.isDouble() || !y.isDouble() || !w.isDouble() || !h.isDouble()) {
    qWarning() << "Window: the stored placement is unreadable; ignored";
    return;
  }
  const QSize minimum = window.minimumSize();
  const QRect frame(x.toInt(), y.toInt(), std::max(w.toInt(), minimum.width()), std::max(h.toInt(), minimum.height()));
  if (w.toInt() > 16384 || h.toInt() > 16384 || !onSomeScreen(frame)) {
    qWarning() << "Window: the stored placement is off every screen; ignored";
    return;
  }
  window.setGeometry(frame);
  window.setProperty(kMaximizedProperty, o.value("maximized").toBool(false));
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
