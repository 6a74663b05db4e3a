/*
 * Registers the AuthController on a widget tree under one fixed scope name and looks it up again,
 * through the shared widget-scope helpers.
 */
#include "auth/auth_scope.h"

#include "widgets/paint/widget_scope.h"

namespace zolv {

namespace {

constexpr const char* kAuthScopeName = "zolvAuthScope";

}  // namespace

void AuthScope::provide(QWidget* root, AuthController* controller) { provideScope(root, kAuthScopeName, controller); }

AuthController* AuthScope::maybeOf(const QWidget* caller) {
  // qobject_cast gives null when the scope found is not an AuthController.
  return qobject_cast<AuthController*>(nearestScope(caller, kAuthScopeName));
}

AuthController& AuthScope::of(QWidget* caller) {
  return dependOnScope<AuthController>(caller, kAuthScopeName, "AuthScope");
}

}  // namespace zolv
