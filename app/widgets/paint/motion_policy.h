#pragma once

// "Animations off": the accessibility setting that asks the app to keep still.
//
// One switch for the whole run. The app sets it from the platform (or a user
// setting) and tests turn it on directly. Animation controllers with the normal
// behaviour honour it by themselves (see AnimationController); self-running
// decorations (the breathing brand spade, the drifting menu backdrop) check it
// before they start and stand still while it is on.

#include <QObject>

namespace zolv {

class MotionPolicy : public QObject {
  Q_OBJECT

 public:
  // The app-wide instance (lives as long as the application object).
  static MotionPolicy* instance();

  static bool animationsOff();
  static void setAnimationsOff(bool off);

 Q_SIGNALS:
  void changed();

 private:
  using QObject::QObject;
  bool off_ = false;
};

// Turns animations off for a scope and restores the previous setting.
class ScopedAnimationsOff {
 public:
  explicit ScopedAnimationsOff(bool off = true);
  ~ScopedAnimationsOff();
  ScopedAnimationsOff(const ScopedAnimationsOff&) = delete;
  ScopedAnimationsOff& operator=(const ScopedAnimationsOff&) = delete;

 private:
  bool previous_;
};

}  // namespace zolv
