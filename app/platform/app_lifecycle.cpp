#include "platform/app_lifecycle.h"

namespace zolv {

void AppLifecycle::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  Q_EMIT pausedChanged(paused);
}

AppLifecycle& appLifecycle() {
  static AppLifecycle lifecycle;
  return lifecycle;
}

}  // namespace zolv
