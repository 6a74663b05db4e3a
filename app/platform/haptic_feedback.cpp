#include "platform/haptic_feedback.h"

#include <utility>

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

HapticFeedback* setHaptics(HapticFeedback* feedback) { return std::exchange(installed, feedback); }

}  // namespace zolv
