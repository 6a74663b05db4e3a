#pragma once

// Locator keys: how overlays find the pieces they fly between.
//
// A screen creates a key, hands it to a table piece, and the piece attaches
// the key to itself (the whole widget, or a part of it such as one stack of a
// score line). Later the screen or an overlay asks the registry for the key's
// box in global coordinates and converts it into its own. A key whose piece
// is missing, destroyed, hidden or of zero size is "not laid out": the lookup
// gives none and the caller skips its flight.
//
// An attachment lasts no longer than its widget: when the widget is destroyed
// every key attached to it leaves the registry, so a table that goes leaves
// no entries behind.

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

namespace zolv {

class LocatorKey {
 public:
  // Every constructed key is new and distinct; copies share its identity.
  LocatorKey();
  explicit LocatorKey(QString label);

  std::uint64_t id() const { return id_; }
  // For diagnostics only.
  const QString& label() const { return label_; }

  friend bool operator==(const LocatorKey& a, const LocatorKey& b) { return a.id_ == b.id_; }

 private:
  std::uint64_t id_;
  QString label_;
};

class LocatorRegistry {
 public:
  LocatorRegistry() = default;
  ~LocatorRegistry();
  LocatorRegistry(const LocatorRegistry&) = delete;
  LocatorRegistry& operator=(const LocatorRegistry&) = delete;

  // The registry of the run.
  static LocatorRegistry& instance();

  // Attaches `key` to the whole of `widget` (replacing an earlier attachment).
  void attach(const LocatorKey& key, QWidget* widget);
  // Attaches `key` to a part of `widget`: `localRect` gives the part's box in
  // the widget's coordinates whenever the key is looked up.
  void attach(const LocatorKey& key, QWidget* widget, std::function<QRectF()> localRect);
  // Detaches the key; with a widget given, only if the key is still attached
  // to that widget (so a piece leaving does not undo a newer attachment).
  void detach(const LocatorKey& key, const QWidget* widget = nullptr);

  QWidget* widget(const LocatorKey& key) const;
  // The key's box in global coordinates, or none when not laid out.
  std::optional<QRectF> globalRect(const LocatorKey& key) const;
  std::optional<QPointF> globalCenter(const LocatorKey& key) const;
  // The key's box in the coordinates of `target`, or none.
  std::optional<QRectF> rectIn(const LocatorKey& key, const QWidget* target) const;

  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    QPointer<QWidget> widget;
    const QObject* owner = nullptr;     // the widget, as an identity only
    std::function<QRectF()> localRect;  // empty: the whole widget
  };
  // Watches `widget` for its end (once per widget).
  void watch(QWidget* widget);
  // Stops watching `owner` once no entry is attached to it.
  void unwatchIfUnused(const QObject* owner);
  void forget(const QObject* owner);

  std::unordered_map<std::uint64_t, Entry> entries_;
  std::unordered_map<const QObject*, QMetaObject::Connection> watched_;
};

// Global point `global` in the coordinates of `widget`.
QPointF fromGlobal(const QWidget* widget, QPointF global);

}  // namespace zolv
