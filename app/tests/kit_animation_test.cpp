// The frame clock, animation controllers, the motion policy and the named
// easing curves: every motion is stepped by hand, nothing waits.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "widgets/paint/animation_controller.h"
#include "widgets/paint/curves.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/paint/motion_policy.h"
#include "widgets/table/trick_card.h"

namespace zolv::kit_animation_test {
namespace {

using Status = AnimationStatus;

// Which controller call a scripted step makes before the clock moves; none leaves the controller
// alone, so a row can check pure elapsed time.
enum class Op { forward, reverse, repeat, stop, none };

// One row of a script: make the call in op, advance the manual clock by advanceMs, then expect
// value (within 1e-12) and status.
struct Step {
  Op op;
  double advanceMs;
  double value;
  Status status;
};

void apply(AnimationController& c, Op op) {
  switch (op) {
    case Op::forward:
      c.forward();
      break;
    case Op::reverse:
      c.reverse();
      break;
    case Op::repeat:
      c.repeat();
      break;
    case Op::stop:
      c.stop();
      break;
    case Op::none:
      break;
  }
}

// Steps run in a fixed order of call, then advance, then check, so each row's expected value
// already includes the time advanced in that same row; the manual clock means nothing moves except
// through advance.
void runSteps(double durationMs, const std::vector<Step>& steps) {
  FrameClock clock(FrameClock::Mode::manual);
  AnimationController controller(durationMs, nullptr, &clock);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Labels any failure with the row index, since one test holds many rows.
    SCOPED_TRACE("step " + std::to_string(i));
    apply(controller, steps[i].op);
    clock.advance(steps[i].advanceMs);
    EXPECT_NEAR(controller.value(), steps[i].value, 1e-12);
    EXPECT_EQ(controller.status(), steps[i].status);
  }
}

TEST(KitAnimation, ForwardAndReverseFollowTheClock) {
  // Traced with 400 ms: an idle controller ignores the clock (row 0); forward then +100 gives
  // 0.25, +150 gives 0.625, two more 100s reach 1.0 and completed, and extra time keeps 1.0.
  // Reverse +100 gives 0.75; stop freezes the value but keeps status reverse. Reverse +299 gives
  // 0.75 − 299/400 = 0.0025, one more ms reaches 0 and dismissed. Then forward +200 gives 0.5,
  // reverse +100 gives 0.25, and forward +300 gives 0.25 + 0.75 = 1.0.
  runSteps(400, {
                    {Op::none, 100, 0.0, Status::dismissed},
                    {Op::forward, 0, 0.0, Status::forward},
                    {Op::none, 100, 0.25, Status::forward},
                    {Op::none, 150, 0.625, Status::forward},
                    {Op::none, 100, 0.875, Status::forward},
                    {Op::none, 100, 1.0, Status::completed},
                    {Op::none, 500, 1.0, Status::completed},
                    {Op::reverse, 100, 0.75, Status::reverse},
                    {Op::stop, 100, 0.75, Status::reverse},
                    // From 0.75 the way back takes 300 ms.
                    {Op::reverse, 299, 0.0025, Status::reverse},
                    {Op::none, 1, 0.0, Status::dismissed},
                    // Forward from the middle takes the remaining share.
                    {Op::forward, 200, 0.5, Status::forward},
                    {Op::reverse, 100, 0.25, Status::reverse},
                    {Op::forward, 300, 1.0, Status::completed},
                });
}

TEST(KitAnimation, RepeatBouncesAFullDurationEachWay) {
  // With 100 ms per leg: 50 ms gives 0.5; +70 overshoots 1 by 0.2 and bounces to 0.8 reverse; +90
  // passes 0 by 0.1 and rises to 0.1 forward; +100 passes 1 by 0.1 to 0.9 reverse. +1000 is ten
  // whole legs, an even count, so value and direction come back to 0.9 reverse; after stop, time
  // changes nothing.
  runSteps(100, {
                    {Op::repeat, 50, 0.5, Status::forward},
                    {Op::none, 70, 0.8, Status::reverse},
                    {Op::none, 90, 0.1, Status::forward},
                    {Op::none, 100, 0.9, Status::reverse},
                    {Op::none, 1000, 0.9, Status::reverse},
                    {Op::stop, 500, 0.9, Status::reverse},
                });
}

TEST(KitAnimation, StatusAndValueSignals) {
  FrameClock clock(FrameClock::Mode::manual);
  AnimationController controller(200, nullptr, &clock);
  std::vector<Status> statuses;
  std::vector<double> values;
  QObject::connect(&controller, &AnimationController::statusChanged, [&](Status s) { statuses.push_back(s); });
  QObject::connect(&controller, &AnimationController::valueChanged, [&](double v) { values.push_back(v); });
  // Starting forward at 0 emits the forward status but, as the expected list shows, no value until
  // a frame moves it.
  controller.forward();
  clock.advanceInFrames(200, 50);
  EXPECT_EQ(statuses, (std::vector<Status>{Status::forward, Status::completed}));
  // One value per 50 ms step of the 200 ms run, ending exactly at 1.0, then completed is the last
  // status.
  EXPECT_EQ(values, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
  // A finished controller no longer listens to the clock.
  EXPECT_EQ(clock.listenerCount(), 0u);
  // Completion both drops the clock listener and clears the animating flag.
  EXPECT_FALSE(controller.isAnimating());
}

TEST(KitAnimation, CurvesApplyWhereTheValueIsRead) {
  FrameClock clock(FrameClock::Mode::manual);
  AnimationController controller(1000, nullptr, &clock);
  controller.forward();
  clock.advance(500);
  // value() with no curve is the linear share, 500/1000; the curve is applied only when one is
  // passed at the read.
  EXPECT_DOUBLE_EQ(controller.value(), 0.5);
  EXPECT_NEAR(controller.value(curves::easeOut()), 0.684643, 5e-4);
  // easeInOut is symmetric, so it maps the midpoint to the midpoint.
  EXPECT_NEAR(controller.value(curves::easeInOut()), 0.5, 1e-6);
}

TEST(KitAnimation, AnimateToAndSetValue) {
  FrameClock clock(FrameClock::Mode::manual);
  AnimationController controller(1000, nullptr, &clock);
  // animateTo moves at the full-duration rate (1000 ms per unit), so reaching 0.5 takes 500 ms:
  // 250 ms gives 0.25.
  controller.animateTo(0.5);
  clock.advance(250);
  EXPECT_DOUBLE_EQ(controller.value(), 0.25);
  clock.advance(250);
  EXPECT_DOUBLE_EQ(controller.value(), 0.5);
  // Reaching the target counts as completed even though the value is below 1.
  EXPECT_EQ(controller.status(), Status::completed);
  // setValue picks status by the end reached: 0 gives dismissed, 1 gives completed.
  controller.setValue(0);
  EXPECT_EQ(controller.status(), Status::dismissed);
  controller.setValue(1);
  EXPECT_EQ(controller.status(), Status::completed);
  // reset returns to value 0 and dismissed.
  controller.reset();
  EXPECT_DOUBLE_EQ(controller.value(), 0.0);
  EXPECT_EQ(controller.status(), Status::dismissed);
}

TEST(KitAnimation, DestroyingARunningControllerLeavesTheClock) {
  FrameClock clock(FrameClock::Mode::manual);
  {
    AnimationController controller(100, nullptr, &clock);
    // repeat keeps the controller subscribed indefinitely, so only destruction can remove the
    // listener.
    controller.repeat();
    EXPECT_EQ(clock.listenerCount(), 1u);
  }
  // Leaving the scope destroyed the running controller, and its listener went with it.
  EXPECT_EQ(clock.listenerCount(), 0u);
  clock.advance(16);  // nothing left to call
}

TEST(KitAnimation, ManualClockRefusesBadSteps) {
  FrameClock clock(FrameClock::Mode::manual);
  // A negative step is rejected, and a real-time clock refuses manual steps altogether.
  EXPECT_THROW(clock.advance(-1), std::invalid_argument);
  FrameClock real(FrameClock::Mode::realTime);
  EXPECT_THROW(real.advance(10), std::logic_error);
  // Switching modes keeps the time.
  clock.advance(40);
  clock.setMode(FrameClock::Mode::realTime);
  // GE rather than EQ because real time may run on after the switch.
  EXPECT_GE(clock.now(), 40.0);
  clock.setMode(FrameClock::Mode::manual);
  const double t = clock.now();
  clock.advance(10);
  // Back in manual mode, steps add exactly to whatever time the clock held.
  EXPECT_DOUBLE_EQ(clock.now(), t + 10);
}

TEST(KitAnimation, ListenersMayLeaveDuringAFrame) {
  FrameClock clock(FrameClock::Mode::manual);
  int first = 0;
  int second = 0;
  // Starts at 0 and is assigned below; the first listener captures it by reference, so by the
  // first frame it holds the second listener's real id.
  FrameClock::ListenerId secondId = 0;
  clock.subscribe([&](double) {
    ++first;
    // Removing a later listener mid-frame must stop it from running in that same frame.
    clock.unsubscribe(secondId);
  });
  secondId = clock.subscribe([&](double) { ++second; });
  clock.advance(16);
  EXPECT_EQ(first, 1);
  // The unsubscribed listener never ran, and only the first is left.
  EXPECT_EQ(second, 0);
  EXPECT_EQ(clock.listenerCount(), 1u);
}

TEST(KitAnimation, AnimationsOffJumpsToTheEndAndKeepsRepeatsStill) {
  FrameClock clock(FrameClock::Mode::manual);
  // The motion policy is off for this whole test and is restored when the guard leaves scope.
  ScopedAnimationsOff off;
  AnimationController controller(300, nullptr, &clock);
  int statusChanges = 0;
  QObject::connect(&controller, &AnimationController::statusChanged, [&](Status) { ++statusChanges; });
  // With animations off, forward jumps straight to 1.0 and completed, emitting a single status
  // change.
  controller.forward();
  EXPECT_DOUBLE_EQ(controller.value(), 1.0);
  EXPECT_EQ(controller.status(), Status::completed);
  EXPECT_EQ(statusChanges, 1);
  controller.reverse();
  EXPECT_DOUBLE_EQ(controller.value(), 0.0);
  EXPECT_EQ(controller.status(), Status::dismissed);
  // repeat from 0.3 does not animate at all under the policy; the value stays put through later
  // frames.
  controller.setValue(0.3);
  controller.repeat();
  clock.advance(100);
  EXPECT_DOUBLE_EQ(controller.value(), 0.3);
  EXPECT_FALSE(controller.isAnimating());

  // The preserve behaviour ignores the policy: 150 of 300 ms gives 0.5 as usual.
  AnimationController preserved(300, nullptr, &clock, AnimationBehavior::preserve);
  preserved.forward();
  clock.advance(150);
  EXPECT_DOUBLE_EQ(preserved.value(), 0.5);
}

TEST(KitAnimation, MotionPolicyNotifiesAndScopesRestore) {
  // The guard below asks for the opposite of the current state, so changed fires on entry and
  // again on restore whatever the starting state is: two in all.
  const bool before = MotionPolicy::animationsOff();
  int changed = 0;
  const QMetaObject::Connection connection =
      QObject::connect(MotionPolicy::instance(), &MotionPolicy::changed, [&] { ++changed; });
  {
    ScopedAnimationsOff off(!before);
    EXPECT_EQ(MotionPolicy::animationsOff(), !before);
  }
  EXPECT_EQ(MotionPolicy::animationsOff(), before);
  EXPECT_EQ(changed, 2);
  // The policy instance outlives this test while the lambda captures a local counter, so the
  // connection is removed before the counter dies.
  QObject::disconnect(connection);
}

// Control points of a cubic Bézier whose end points are (0,0) and (1,1); curve refers to the
// object each curves:: function returns.
struct CurveCase {
  const char* name;
  const QEasingCurve& curve;
  double x1, y1, x2, y2;
};

// The exact value of a cubic Bézier easing curve, by bisection on x.
double exactBezier(double x1, double y1, double x2, double y2, double x) {
  // One coordinate of that Bézier at parameter t, given its two control coordinates a and b.
  auto bez = [](double a, double b, double t) {
    const double u = 1 - t;
    return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
  };
  double lo = 0;
  double hi = 1;
  // x(t) rises with t when both control x values lie in 0..1, as they do for every case below, so
  // halving [0,1] a hundred times pins the t where x(t) = x far below double precision.
  for (int i = 0; i < 100; ++i) {
    const double mid = (lo + hi) / 2;
    if (bez(x1, x2, mid) < x) lo = mid; else hi = mid;
  }
  // The matching y at the found parameter is the exact eased value.
  return bez(y1, y2, (lo + hi) / 2);
}

TEST(KitCurves, NamedCurvesAreTheGivenBeziers) {
  const CurveCase cases[] = {
      {"easeIn", curves::easeIn(), 0.42, 0, 1, 1},
      {"easeOut", curves::easeOut(), 0, 0, 0.58, 1},
      {"easeInOut", curves::easeInOut(), 0.42, 0, 0.58, 1},
      {"easeInCubic", curves::easeInCubic(), 0.55, 0.055, 0.675, 0.19},
      {"easeOutCubic", curves::easeOutCubic(), 0.215, 0.61, 0.355, 1},
      {"easeInOutCubic", curves::easeInOutCubic(), 0.645, 0.045, 0.355, 1},
      {"easeOutBack", curves::easeOutBack(), 0.175, 0.885, 0.32, 1.275},
  };
  for (const CurveCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each named curve must be a Bézier spline, hit 0 and 1 exactly at its ends, and stay within
    // 5e-4 of the exact curve at every 0.05 step between.
    EXPECT_EQ(c.curve.type(), QEasingCurve::BezierSpline);
    EXPECT_DOUBLE_EQ(c.curve.valueForProgress(0), 0.0);
    EXPECT_DOUBLE_EQ(c.curve.valueForProgress(1), 1.0);
    for (double x = 0.05; x < 1; x += 0.05) {
      EXPECT_NEAR(c.curve.valueForProgress(x), exactBezier(c.x1, c.y1, c.x2, c.y2, x), 5e-4) << x;
    }
  }
}

TEST(KitCurves, ValuesAtHalfTime) {
  struct Half {
    const char* name;
    const QEasingCurve& curve;
    double value;
  };
  const Half cases[] = {
      {"easeIn", curves::easeIn(), 0.315357},        {"easeOut", curves::easeOut(), 0.684643},
      {"easeInOut", curves::easeInOut(), 0.5},       {"easeInCubic", curves::easeInCubic(), 0.145268},
      {"easeOutCubic", curves::easeOutCubic(), 0.875094},
      {"easeInOutCubic", curves::easeInOutCubic(), 0.516875},
      {"easeOutBack", curves::easeOutBack(), 1.067553},
  };
  for (const Half& c : cases) {
    // Midpoint values of each curve; easeOutBack's exceeds 1 because its second control point has
    // y 1.275.
    EXPECT_NEAR(c.curve.valueForProgress(0.5), c.value, 5e-4) << c.name;
  }
  EXPECT_DOUBLE_EQ(TrickFlyCurve::transform(0.5), 0.3125);
  // The fly curve's own function and its easing-curve form must agree exactly at the midpoint.
  EXPECT_DOUBLE_EQ(TrickFlyCurve::curve().valueForProgress(0.5), 0.3125);
}

TEST(KitCurves, EaseOutBackOvershootsAndSettles) {
  double peak = 0;
  double peakAt = 0;
  // Samples 1001 evenly spaced points and keeps the highest value and where it occurs.
  for (int i = 0; i <= 1000; ++i) {
    const double v = curves::easeOutBack().valueForProgress(i / 1000.0);
    if (v > peak) {
      peak = v;
      peakAt = i / 1000.0;
    }
  }
  EXPECT_NEAR(peak, 1.0869, 1e-3);  // about 8.7 % past the end
  EXPECT_GT(peakAt, 0.6);
  EXPECT_LT(peakAt, 0.8);
  // The others stay within 0..1.
  for (const QEasingCurve* c : {&curves::easeIn(), &curves::easeOut(), &curves::easeInOutCubic()}) {
    for (int i = 0; i <= 100; ++i) {
      const double v = c->valueForProgress(i / 100.0);
      // The 1e-9 slack allows for rounding at the end points.
      EXPECT_GE(v, -1e-9);
      EXPECT_LE(v, 1 + 1e-9);
    }
  }
}

TEST(KitCurves, TrickFlyCurveIsFlatAtBothEnds) {
  EXPECT_DOUBLE_EQ(TrickFlyCurve::transform(0), 0.0);
  EXPECT_DOUBLE_EQ(TrickFlyCurve::transform(1), 1.0);
  const double h = 1e-6;
  // Forward and backward differences over 1e-6 approximate the end slopes; both near 0 means the
  // motion starts and stops flat.
  EXPECT_NEAR((TrickFlyCurve::transform(h) - TrickFlyCurve::transform(0)) / h, 0.0, 1e-4);
  EXPECT_NEAR((TrickFlyCurve::transform(1) - TrickFlyCurve::transform(1 - h)) / h, 0.0, 1e-4);
}

}  // namespace
}  // namespace zolv::kit_animation_test
