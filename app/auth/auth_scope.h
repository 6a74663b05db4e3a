#pragma once

// The run's AuthController provided to every widget below a root (the app
// root puts it above every page). `of` finds the nearest one up the caller's
// parents and repaints the caller whenever the controller changes; a caller
// without one above it is a programming fault (std::logic_error). Widgets
// that must do more than repaint connect to `changed()` themselves.

#include <QWidget>

#include "auth/auth_controller.h"

namespace zolv {

class AuthScope {
 public:
  static void provide(QWidget* root, AuthController* controller);
  static AuthController& of(QWidget* caller);
  // The nearest controller, or null; never registers the caller.
  static AuthController* maybeOf(const QWidget* caller);
};

}  // namespace zolv
