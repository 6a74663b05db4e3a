#include "widgets/table/locator_keys.h"

#include <atomic>
#include <utility>

namespace zolv {

namespace {
std::uint64_t nextKeyId() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1);
}
}  // namespace

LocatorKey::LocatorKey() : id_(nextKeyId()) {}

LocatorKey::LocatorKey(QString label) : id_(nextKeyId()), label_(std::move(label)) {}

LocatorRegistry& LocatorRegistry::instance() {
  static LocatorRegistry registry;
  return registry;
}

void LocatorRegistry::attach(const LocatorKey& key, QWidget* widget) {
  attach(key, widget, {});
}

void LocatorRegistry::attach(const LocatorKey& key, QWidget* widget, std::function<QRectF()> localRect) {
  if (widget == nullptr) {
    entries_.erase(key.id());
    return;
  }
  entries_[key.id()] = Entry{QPointer<QWidget>(widget), std::move(localRect)};
}

void LocatorRegistry::detach(const LocatorKey& key, const QWidget* widget) {
  auto it = entries_.find(key.id());
  if (it == entries_.end()) return;
  if (widget != nullptr && it->second.widget.data() != widget) return;
  entries_.erase(it);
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
  const QRectF local = it->second.localRect ? it->second.localRect() : QRectF(QPointF(0, 0), QSizeF(w->size()));
  if (!(local.width() > 0) || !(local.height() > 0)) return std::nullopt;
  return QRectF(w->mapToGlobal(local.topLeft()), local.size());
}

std::optional<QPointF> LocatorRegistry::globalCenter(const LocatorKey& key) const {
  const std::optional<QRectF> rect = globalRect(key);
  if (!rect) return std::nullopt;
  return rect->center();
}

std::optional<QRectF> LocatorRegistry::rectIn(const LocatorKey& key, const QWidget* target) const {
  const std::optional<QRectF> rect = globalRect(key);
  if (!rect || target == nullptr) return std::nullopt;
  return QRectF(fromGlobal(target, rect->topLeft()), rect->size());
}

QPointF fromGlobal(const QWidget* widget, QPointF global) { return widget->mapFromGlobal(global); }

}  // namespace zolv
