#pragma once

// Values provided down the widget tree: a provider is stored on a widget under
// a name, and a reader finds the nearest one up its own parents. Every scope
// of the app (sound, tab shell, ...) is looked up this one way.

#include <QObject>
#include <QVariant>
#include <QWidget>

#include <stdexcept>
#include <string>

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

// The nearest provider of type `Provider` named `name` for a dependent
// `caller`, which repaints whenever the provider's `changed()` fires (a
// unique connection, so repeated lookups do not pile up). No provider above
// the caller is a programming fault: std::logic_error "<scope>.of: no
// <scope> above this widget".
template <typename Provider>
Provider& dependOnScope(QWidget* caller, const char* name, const char* scope) {
  auto* provider = qobject_cast<Provider*>(nearestScope(caller, name));
  if (provider == nullptr) {
    throw std::logic_error(std::string(scope) + ".of: no " + scope + " above this widget");
  }
  QObject::connect(provider, &Provider::changed, caller, qOverload<>(&QWidget::update), Qt::UniqueConnection);
  return *provider;
}

}  // namespace zolv
