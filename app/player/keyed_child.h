#pragma once

// One child widget that belongs to a key: the same key keeps the child (and
// its running state), a new key replaces it with a fresh one, no key removes
// it. The game screens hold their prompts and overlays in these, so that a
// new round's cut or a new trump question starts from scratch.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace zolv {

class KeyedChild {
 public:
  KeyedChild() = default;
  KeyedChild(const KeyedChild&) = delete;
  KeyedChild& operator=(const KeyedChild&) = delete;
  ~KeyedChild() { clear(); }

  // Keeps, replaces or removes the child for `key`; `make` builds a new one
  // (it is called only when the key changes). Returns the current child.
  QWidget* sync(const std::optional<QString>& key, const std::function<QWidget*()>& make) {
    if (key && widget_ && *key == key_) return widget_;
    clear();
    if (!key) return nullptr;
    key_ = *key;
    widget_ = make();
    return widget_;
  }

  // A child may be asked to go from inside its own callback: it is hidden at
  // once and deleted once control is back in the event loop.
  void clear() {
    if (widget_) {
      widget_->hide();
      widget_->deleteLater();
    }
    widget_ = nullptr;
    key_.clear();
  }

  QWidget* widget() const { return widget_; }
  template <class W>
  W* as() const {
    return qobject_cast<W*>(widget_.data());
  }
  const QString& key() const { return key_; }

 private:
  QPointer<QWidget> widget_;
  QString key_;
};

}  // namespace zolv
