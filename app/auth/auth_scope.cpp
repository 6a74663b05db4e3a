#include "auth/auth_scope.h"

#include <stdexcept>

#include "widgets/widget_scope.h"

namespace zolv {

namespace {

constexpr const char* kAuthScopeName = "zolvAuthScope";

}  // namespace

void AuthScope::provide(QWidget* root, AuthController* controller) { provideScope(root, kAuthScopeName, controller); }

AuthController* AuthScope::maybeOf(const QWidget* caller) {
  return qobject_cast<AuthController*>(nearestScope(caller, kAuthScopeName));
}

AuthController& AuthScope::of(QWidget* caller) {
  AuthController* controller = maybeOf(caller);
  if (controller == nullptr) throw std::logic_error("AuthScope.of: no AuthScope above this widget");
  // A unique connection keeps repeated lookups from piling up.
  QObject::connect(controller, &AuthController::changed, caller, qOverload<>(&QWidget::update), Qt::UniqueConnection);
  return *controller;
}

}  // namespace zolv
