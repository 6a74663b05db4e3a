#pragma once

// Haptic feedback behind a small interface.
//
// Table pieces ask for one of four feedbacks (a selection click and a light,
// medium or heavy impact) through `haptics()`. Until a platform implementation
// is installed the feedback does nothing, as on a desktop without haptics.
// Tests install a RecordingHaptics and read what was asked for.

#include <vector>

#include "platform/scoped_service.h"

namespace zolv {

enum class HapticKind { selectionClick, lightImpact, mediumImpact, heavyImpact };

class HapticFeedback {
 public:
  virtual ~HapticFeedback() = default;
  virtual void perform(HapticKind kind) = 0;

  void selectionClick() { perform(HapticKind::selectionClick); }
  void lightImpact() { perform(HapticKind::lightImpact); }
  void mediumImpact() { perform(HapticKind::mediumImpact); }
  void heavyImpact() { perform(HapticKind::heavyImpact); }
};

// The installed feedback (a silent one by default).
HapticFeedback& haptics();
// Installs `feedback` (not owned; nullptr restores the silent default) and
// returns the one installed before.
HapticFeedback* setHaptics(HapticFeedback* feedback);

// Remembers every feedback asked for, in order.
class RecordingHaptics final : public HapticFeedback {
 public:
  void perform(HapticKind kind) override { events.push_back(kind); }
  std::vector<HapticKind> events;
};

// Installs a feedback for a scope and puts the previous one back.
using ScopedHaptics = ScopedService<HapticFeedback, &setHaptics>;

}  // namespace zolv

namespace zolv {

// The tap at the start of the player's turn: a light impact when the flag
// turns true, nothing on the rebuilds that follow during the same turn.
class TurnPlayHaptic {
 public:
  void update(bool isMyTurn) {
    if (isMyTurn && !last_) haptics().lightImpact();
    last_ = isMyTurn;
  }

 private:
  bool last_ = false;
};

}  // namespace zolv
