/*
 * Runs the cut overlay's timed steps on a shared frame clock. In automatic mode it waits, slides
 * the split to a chosen index and commits. A commit plays a skip (index 0 or the deck length) or a
 * swap, then settles, holds, optionally flies a hand-off and reports through onCut. Controllers
 * are created lazily, and each one feeds a single field that painting reads. Every continuation
 * checks a generation counter, so resetForNextCut and leaveScreen cancel queued steps by bumping
 * it.
 */
#include "widgets/table/cut_deck.h"

// The overlay's sequence on the frame clock: the automatic mode that replays
// a chosen cut, and after a commit the skip or the swap, the bump, the hold,
// the hand-off flight and the report.

#include <QEvent>
#include <QHideEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStringList>
#include <QTouchEvent>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/haptic_feedback.h"
#include "platform/table_sounds.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/paint/animation_controller.h"
#include "widgets/paint/clock_delay.h"
#include "widgets/paint/curves.h"
#include "widgets/paint/eased_value.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/paint/paint_layers.h"
#include "widgets/paint/theme.h"
#include "widgets/table/action_directive.h"
#include "widgets/table/card_back_logo.h"
#include "widgets/table/felt_prompt_backdrop.h"
#include "widgets/table/table_durations.h"

namespace zolv {

namespace {

// Durations in milliseconds; the beats a table replays are shared with it.
constexpr double kSwapMs = CutReplayDurations::kCutSwapMs;
constexpr double kBumpMs = CutReplayDurations::kCutEndBumpMs;
constexpr double kHandoffMs = CutReplayDurations::kCutHandOffMs;
constexpr double kTapCollapseMs = 120;
constexpr double kAutoSlideMs = CutReplayDurations::kCutSlideMs;
constexpr double kAutoDelayMs = CutReplayDurations::kCutDelayMs;

}  // namespace

// --- controllers and waits ----------------------------------------------------------

AnimationController& CutDeckOverlay::controller(std::unique_ptr<AnimationController>& slot, double durationMs) {
  // Each slot is built once and then reused, so later calls ignore durationMs and the slot keeps
  // the duration from its first call.
  if (slot) return *slot;
  slot = std::make_unique<AnimationController>(durationMs, nullptr, clock_.data());
  AnimationController* c = slot.get();
  // One listener serves every controller and routes by identity: each controller writes only its
  // own field, then the overlay repaints. Values that arrive after leaveScreen are dropped.
  connect(c, &AnimationController::valueChanged, this, [this, c](double v) {
    if (left_) return;
    if (c == tapCollapse_.get()) {
      fraction_ = lerpValue(collapseFrom_, 0, v);
    } else if (c == autoSlide_.get()) {
      // The auto slide moves from a closed deck toward the target through setFraction and skips
      // the refresh below. With autoTarget_ 0.25 and v 0.5 it gives 0.625.
      setFraction(lerpValue(1, autoTarget_, v));
      return;
    } else if (c == swap_.get()) {
      swapT_ = v;
    } else if (c == bump_.get()) {
      bumpT_ = v;
    } else if (c == handoff_.get()) {
      handoffT_ = v;
    } else if (c == press_.get()) {
      pressT_ = v;
    }
    refresh();
  });
  return *c;
}

// A queued step may run only while the overlay is on screen and no reset or leave has bumped the
// generation since the step was scheduled.
bool CutDeckOverlay::stillHere(std::uint64_t generation) const { return !left_ && generation == generation_; }

// The generation is captured at start. The connection fires only on completion and disconnects
// itself, so replaying the same controller later cannot rerun a stale continuation. forward(0.0)
// restarts the controller from zero.
void CutDeckOverlay::runThen(AnimationController& c, std::function<void()> next) {
  const std::uint64_t generation = generation_;
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection = connect(&c, &AnimationController::statusChanged, this,
                        [this, generation, connection, next = std::move(next)](AnimationStatus status) {
                          if (status != AnimationStatus::completed) return;
                          // next is copied out first because disconnecting destroys the lambda
                          // that owns it.
                          const std::function<void()> run = next;
                          const bool here = stillHere(generation);
                          QObject::disconnect(*connection);
                          if (here) run();
                        });
  c.forward(0.0);
}

// --- automatic mode -----------------------------------------------------------------

void CutDeckOverlay::startAutomatic() {
  // The chooser from the options takes precedence over the default; if neither exists, this
  // throws.
  const CutPointChooser& chooser = options_.chooseCutPoint ? options_.chooseCutPoint : defaultCutPointChooser();
  if (!chooser) throw std::logic_error("CutDeckOverlay: no cut-point chooser is installed");
  const int n = effectiveDeckLength(options_.deckLength);
  const std::int64_t chosen = chooser(options_.deckLength);
  // Example: a deck of 32 with a chooser result of 40 gives autoIndex_ 32, logs a warning and sets
  // the target fraction to 1.0.
  autoIndex_ = std::clamp<std::int64_t>(chosen, 0, n);
  if (autoIndex_ != chosen) {
    qWarning("CutDeckOverlay: the chooser gave %lld for a deck of %d; cutting at %lld",
             static_cast<long long>(chosen), n, static_cast<long long>(autoIndex_));
  }
  autoTarget_ = std::clamp(static_cast<double>(chosen) / n, 0.0, 1.0);
  fraction_ = 1;
  // The slot is created now so the delayed callback can dereference autoSlide_.
  controller(autoSlide_, kAutoSlideMs);
  const std::uint64_t generation = generation_;
  autoTimer_ = std::make_unique<ClockDelay>(clock_.data(), kAutoDelayMs, [this, generation] {
    if (!stillHere(generation)) return;
    runThen(*autoSlide_, [this] { commit(autoIndex_); });
  });
}

// --- the commit -----------------------------------------------------------------------

void CutDeckOverlay::commit(std::optional<std::int64_t> forcedIndex) {
  // Further commits are ignored until resetForNextCut clears the flag.
  if (committed_) return;
  committed_ = true;
  pointer_.reset();
  const int n = effectiveDeckLength(options_.deckLength);
  // Without a forced index, a tap (no drag in progress) counts as index 0, which is a skip.
  const int index = forcedIndex ? static_cast<int>(*forcedIndex) : (dragging_ ? cutIndex() : 0);
  // Cutting at either end leaves the order unchanged, so it is played as a skip rather than a
  // swap.
  const bool skip = index == 0 || index == n;
  const bool tapSkip = skip && !forcedIndex && !dragging_;
  relayout();  // Close is disabled, the hand cursor goes

  if (skip) {
    setPhase(CutPhase::skipping);
    // A tap skip first collapses any open split to zero over 120 ms. Below 0.001 there is nothing
    // visible to collapse, so the skip plays at once.
    if (tapSkip && fraction_ > 0.001) {
      collapseFrom_ = fraction_;
      runThen(controller(tapCollapse_, kTapCollapseMs), [this, index] { playSkip(index); });
    } else {
      playSkip(index);
    }
    return;
  }
  releasePress();
  setPhase(CutPhase::swapping);
  haptics().mediumImpact();
  runThen(controller(swap_, kSwapMs), [this, index] {
    // Pins the swap at its end value and puts the lower half in front before settling.
    swapT_ = 1;
    upperInFront_ = false;
    settle(index);
  });
}

void CutDeckOverlay::playSkip(int index) {
  tableSounds().play(TableSound::tap);
  haptics().lightImpact();
  releasePress();
  runThen(controller(bump_, kBumpMs), [this, index] { settle(index); });
}

void CutDeckOverlay::settle(int index) {
  setPhase(CutPhase::settled);
  const std::uint64_t generation = generation_;
  // The hold length depends on options_.interactive. Afterwards, repeat mode resets for another
  // cut instead of handing off and reporting.
  hold_ = std::make_unique<ClockDelay>(clock_.data(), settleHoldMs(options_.interactive), [this, generation, index] {
    if (!stillHere(generation)) return;
    if (options_.repeat) {
      resetForNextCut();
      return;
    }
    runHandoff([this, generation, index] {
      // Checked again because the hand-off runs its own animation, and a reset or leave can happen
      // during it.
      if (stillHere(generation)) report(index);
    });
  });
}

void CutDeckOverlay::runHandoff(std::function<void()> done) {
  const auto target = options_.handoffTarget;
  // If there is no target, no deck rect, a hidden or zero-sized overlay, or no target point, the
  // flight is skipped and done runs immediately.
  if (!target) return done();
  const std::optional<QRectF> deck = LocatorRegistry::instance().globalRect(deckKey_);
  const bool overlayMeasured = isVisible() && width() > 0 && height() > 0;
  const std::optional<QPointF> p = target();
  if (!deck || !overlayMeasured || !p) return done();
  // Both endpoints are converted from global coordinates into this overlay's coordinates.
  handoffFrom_ = fromGlobal(this, deck->center());
  handoffTo_ = fromGlobal(this, *p);
  handoffT_ = 0;
  setPhase(CutPhase::handingOff);
  haptics().selectionClick();
  runThen(controller(handoff_, kHandoffMs), std::move(done));
}

void CutDeckOverlay::report(int index) {
  const auto onCut = options_.onCut;
  if (onCut) onCut(index);
}

void CutDeckOverlay::resetForNextCut() {
  // Bumping the generation first invalidates every pending continuation. The controllers are then
  // rewound and the state returns to dragging with a centred split.
  ++generation_;
  hold_.reset();
  for (auto* slot : {&swap_, &bump_, &handoff_, &press_, &tapCollapse_}) {
    if (*slot) (*slot)->reset();
  }
  committed_ = false;
  dragging_ = false;
  pressedTop_ = false;
  pointer_.reset();
  fraction_ = 0.5;
  swapT_ = 0;
  bumpT_ = 0;
  pressT_ = 0;
  handoffT_ = 0;
  upperInFront_ = true;
  lastIndex_ = -1;
  handoffFrom_.reset();
  handoffTo_.reset();
  phase_ = CutPhase::dragging;
  relayout();
}

void CutDeckOverlay::leaveScreen() {
  if (left_) return;
  left_ = true;
  // Controllers are stopped rather than reset, so their values freeze. left_ keeps their listener
  // inert, and the bumped generation turns pending callbacks into no-ops.
  ++generation_;
  autoTimer_.reset();
  hold_.reset();
  for (auto* slot : {&swap_, &bump_, &handoff_, &press_, &tapCollapse_, &autoSlide_}) {
    if (*slot) (*slot)->stop();
  }
}


}  // namespace zolv
