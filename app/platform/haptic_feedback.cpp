/*
 * Holds the process-wide haptic feedback: a pointer set through setHaptics, with a do-nothing
 * feedback used while it is null.
 */
#include "platform/haptic_feedback.h"

#include <utility>

namespace zolv {

namespace {

class SilentHaptics final : public HapticFeedback {
 public:
  void perform(HapticKind) override {}
};

SilentHaptics silentHaptics;
HapticFeedback* installedHaptics = nullptr;

}  // namespace

HapticFeedback& haptics() { return installedHaptics != nullptr ? *installedHaptics : silentHaptics; }

HapticFeedback* setHaptics(HapticFeedback* feedback) { return std::exchange(installedHaptics, feedback); }

}  // namespace zolv
