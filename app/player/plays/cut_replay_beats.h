#pragma once

// The replay of another seat's cut, the same at both tables: the automatic
// cut's delay and slide, the bump of a cut at either end of the deck or the
// swap of a real cut, the hold and the hand-off; the deal that follows is the
// table's own.

namespace zolv {

struct CutReplayBeats {
  static constexpr int kCutDelayAndSlideMs = 400 + 480;
  static constexpr int kCutEndBumpMs = 250;
  static constexpr int kCutSwapMs = 340;
  static constexpr int kCutHoldMs = 700;
  static constexpr int kCutHandOffMs = 450;
};

}  // namespace zolv
