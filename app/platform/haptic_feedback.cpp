#include "platform/haptic_feedback.h"

namespace zolv {

namespace {

class SilentHaptics final : public HapticFeedback {
 public:
  void perform(HapticKind) override {}
};

SilentHaptics silent;
HapticFeedback* installed = nullptr;

}  // namespace

HapticFeedback& haptics() { return installed != nullptr ? *installed : silent; }

HapticFeedback* setHaptics(HapticFeedback* feedback) {
  HapticFeedback* previous = installed;
  installed = feedback;
  return previous;
}

}  // namespace zolv
