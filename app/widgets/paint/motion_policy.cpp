/*
 * One lazily made QObject holds the app-wide switch; a write emits changed() only when the value
 * flips, and ScopedAnimationsOff puts back the value it found.
 */
#include "widgets/paint/motion_policy.h"

#include <QCoreApplication>
#include <QPointer>

namespace zolv {

MotionPolicy* MotionPolicy::instance() {
  static QPointer<MotionPolicy> policy;
  // The QPointer reads null once the application object deletes the policy, so a later call makes
  // a new one.
  if (policy.isNull()) policy = new MotionPolicy(QCoreApplication::instance());
  return policy.data();
}

bool MotionPolicy::animationsOff() { return instance()->off_; }

void MotionPolicy::setAnimationsOff(bool off) {
  MotionPolicy* policy = instance();
  if (policy->off_ == off) return;
  policy->off_ = off;
  Q_EMIT policy->changed();
}

ScopedAnimationsOff::ScopedAnimationsOff(bool off) : previous_(MotionPolicy::animationsOff()) {
  MotionPolicy::setAnimationsOff(off);
}

ScopedAnimationsOff::~ScopedAnimationsOff() { MotionPolicy::setAnimationsOff(previous_); }

}  // namespace zolv
