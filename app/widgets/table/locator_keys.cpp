/*
 * Gives each key a process-unique id and keeps a registry from key id to the widget, and optional
 * sub-rectangle, that carries it. Attaching replaces any earlier entry for the key. A widget with
 * entries gets one destroyed connection, which erases its entries when it goes; that connection is
 * dropped once its last entry is detached or moved. Lookups go through a QPointer and give none
 * for a missing, hidden or zero-sized piece, then map to global or target coordinates.
 */
#include "widgets/table/locator_keys.h"

#include <atomic>
#include <utility>

namespace zolv {

namespace {
std::uint64_t nextKeyId() {
  // The counter is atomic, so keys made on any thread get distinct ids; ids start at 1.
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1);
}
}  // namespace

LocatorKey::LocatorKey() : id_(nextKeyId()) {}

LocatorKey::LocatorKey(QString label) : id_(nextKeyId()), label_(std::move(label)) {}

LocatorRegistry::~LocatorRegistry() {
  // Widgets that outlive the registry must not reach it any more.
  for (const auto& item : watched_) QObject::disconnect(item.second);
}

LocatorRegistry& LocatorRegistry::instance() {
  static LocatorRegistry registry;
  return registry;
}

void LocatorRegistry::attach(const LocatorKey& key, QWidget* widget) {
  attach(key, widget, {});
}

void LocatorRegistry::attach(const LocatorKey& key, QWidget* widget, std::function<QRectF()> localRect) {
  const QObject* previous = nullptr;
  // The old entry is erased before the new one is stored, and its owner is checked for unwatching
  // only afterwards. Reattaching to the same widget therefore keeps its single destroyed
  // connection.
  if (auto it = entries_.find(key.id()); it != entries_.end()) {
    previous = it->second.owner;
    entries_.erase(it);
  }
  // A null widget just removes the key.
  if (widget != nullptr) {
    // owner keeps the plain address so forget can match entries by identity alone.
    entries_[key.id()] = Entry{QPointer<QWidget>(widget), widget, std::move(localRect)};
    watch(widget);
  }
  if (previous != nullptr && previous != widget) unwatchIfUnused(previous);
}

void LocatorRegistry::detach(const LocatorKey& key, const QWidget* widget) {
  auto it = entries_.find(key.id());
  if (it == entries_.end()) return;
  // With a widget given, a key now attached elsewhere is left untouched.
  if (widget != nullptr && it->second.owner != widget) return;
  const QObject* owner = it->second.owner;
  entries_.erase(it);
  unwatchIfUnused(owner);
}

void LocatorRegistry::watch(QWidget* widget) {
  if (watched_.contains(widget)) return;
  // `destroyed` comes while the object is going: only its address is used,
  // to find the entries that were attached to it.
  watched_[widget] = QObject::connect(widget, &QObject::destroyed, [this](QObject* gone) { forget(gone); });
}

void LocatorRegistry::unwatchIfUnused(const QObject* owner) {
  // A linear scan: any remaining entry for the owner keeps its watch.
  for (const auto& item : entries_) {
    if (item.second.owner == owner) return;
  }
  if (auto it = watched_.find(owner); it != watched_.end()) {
    QObject::disconnect(it->second);
    watched_.erase(it);
  }
}

void LocatorRegistry::forget(const QObject* owner) {
  // No disconnect is done here; the connection belongs to the object that is being destroyed.
  std::erase_if(entries_, [owner](const auto& item) { return item.second.owner == owner; });
  watched_.erase(owner);
}

QWidget* LocatorRegistry::widget(const LocatorKey& key) const {
  auto it = entries_.find(key.id());
  return it == entries_.end() ? nullptr : it->second.widget.data();
}

std::optional<QRectF> LocatorRegistry::globalRect(const LocatorKey& key) const {
  auto it = entries_.find(key.id());
  if (it == entries_.end()) return std::nullopt;
  const QWidget* w = it->second.widget.data();
  if (w == nullptr || !w->isVisible() || w->width() <= 0 || w->height() <= 0) return std::nullopt;
  // An empty localRect stands for the whole widget.
  const QRectF local = it->second.localRect ? it->second.localRect() : QRectF(QPointF(0, 0), QSizeF(w->size()));
  // The negated comparisons also reject NaN sizes.
  if (!(local.width() > 0) || !(local.height() > 0)) return std::nullopt;
  // Only the top-left corner is mapped; the size carries over unchanged.
  return QRectF(w->mapToGlobal(local.topLeft()), local.size());
}

std::optional<QPointF> LocatorRegistry::globalCenter(const LocatorKey& key) const {
  const std::optional<QRectF> rect = globalRect(key);
  if (!rect) return std::nullopt;
  return rect->center();
}

std::optional<QRectF> LocatorRegistry::rectIn(const LocatorKey& key, const QWidget* target) const {
  const std::optional<QRectF> rect = globalRect(key);
  // A null target gives none, like an unlaid key.
  if (!rect || target == nullptr) return std::nullopt;
  return QRectF(fromGlobal(target, rect->topLeft()), rect->size());
}

QPointF fromGlobal(const QWidget* widget, QPointF global) { return widget->mapFromGlobal(global); }

}  // namespace zolv
