#pragma once

// Values provided down the widget tree: a provider is stored on a widget under
// a name, and a reader finds the nearest one up its own parents. Every scope
// of the app (sound, tab shell, ...) is looked up this one way.

#include <QObject>
#include <QVariant>
#include <QWidget>

namespace zolv {

inline void provideScope(QWidget* root, const char* name, QObject* provider) {
  root->setProperty(name, QVariant::fromValue(provider));
}

// The nearest provider named `name` at or above `widget`, else nullptr.
inline QObject* nearestScope(const QWidget* widget, const char* name) {
  for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
    const QVariant value = at->property(name);
    if (value.isValid()) {
      if (auto* provider = value.value<QObject*>()) return provider;
    }
  }
  return nullptr;
}

}  // namespace zolv
