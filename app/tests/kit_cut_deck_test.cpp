// The cut-deck overlay: gestures from synthetic mouse and touch events, time
// from a manual frame clock, haptics, sounds and reported cuts recorded. Each
// test steps to the exact millisecond where something must (or must not)
// happen.

#include <gtest/gtest.h>

#include <QPainter>
#include <QPointer>
#include <QPointingDevice>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/haptic_feedback.h"
#include "platform/table_sounds.h"
#include "widgets/paint/theme.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/table/cut_deck.h"
#include "widgets/paint/frame_clock.h"
#include "gallery/kit_gallery_entries.h"
#include "widgets/paint/motion_policy.h"

namespace zolv::kit_cut_deck_test {
namespace {

using H = HapticKind;

// Each test gets a 1280 x 800 window, a manual clock, and recorders for haptics and sounds, hooked
// in by the scoped objects for the test's lifetime.
class CutDeckTest : public ::testing::Test {
 protected:
  CutDeckTest() {
    window_.resize(1280, 800);
  }

  // An overlay over the whole window (shown), reporting into `cuts`.
  CutDeckOverlay* make(CutDeckOptions options) {
    // A caller's own onCut is kept; otherwise every reported index is appended to cuts.
    if (!options.onCut) options.onCut = [this](int index) { cuts.push_back(index); };
    // The overlay is a child of window_, so the window deletes any overlay still alive. overlay is
    // a QPointer, so it turns null once the overlay is deleted, and a later delete of it does
    // nothing.
    overlay = new CutDeckOverlay(std::move(options), &window_, &clock);
    overlay->show();
    window_.show();
    return overlay;
  }

  CutDeckOptions byHand() {
    CutDeckOptions options;
    options.interactive = true;
    options.cutterName = QStringLiteral("You");
    return options;
  }

  // By hand, the deck flying to (100, 700) in the window; `asks` counts the
  // calls of the target.
  CutDeckOptions byHandFlying(int& asks) {
    CutDeckOptions options = byHand();
    // asks is captured by reference, so the counter must outlive the overlay.
    options.handoffTarget = [this, &asks]() -> std::optional<QPointF> {
      ++asks;
      // Returns a global point; the tests expect the overlay to report it back as (100, 700) in
      // window coordinates.
      return QPointF(window_.mapToGlobal(QPoint(100, 700)));
    };
    return options;
  }

  // A point in the deck box at `y` pixels below the box's top edge.
  QPoint inBox(double y) const {
    // deckRect is fractional while the deck box has whole-pixel geometry. So y is measured from
    // the exact top, moved into the box's coordinates and rounded to the nearest pixel; x is the
    // box's middle.
    const QRectF exact = overlay->deckRect();
    return QPoint(overlay->deckBox()->width() / 2,
                  static_cast<int>(std::lround(y + exact.top() - overlay->deckBox()->y())));
  }
  // Heights in the tests are fractions of this: the cut fraction is the offset from the top
  // divided by hit().
  double hit() const { return overlay->deckRect().height(); }

  void press(double y) { QTest::mousePress(overlay->deckBox(), Qt::LeftButton, {}, inBox(y)); }
  void move(double y) { QTest::mouseMove(overlay->deckBox(), inBox(y)); }
  void release(double y) { QTest::mouseRelease(overlay->deckBox(), Qt::LeftButton, {}, inBox(y)); }
  // Press, drag in a few steps and release.
  void drag(double from, double to) {
    press(from);
    // The fourth step lands exactly on to, so the release happens where the last move went.
    for (int i = 1; i <= 4; ++i) move(from + (to - from) * i / 4);
    release(to);
  }

  std::size_t count(H kind) const { return std::count(haptics.events.begin(), haptics.events.end(), kind); }

  // Members are destroyed in reverse order, so window_ and any overlay go before the scoped hooks,
  // the recorders and the clock they use. Each scoped hook is declared after its recorder, so it
  // is set up with a live recorder.
  FrameClock clock{FrameClock::Mode::manual};
  RecordingHaptics haptics;
  ScopedHaptics scopedHaptics{&haptics};
  RecordingTableSounds sounds;
  ScopedTableSounds scopedSounds{&sounds};
  QWidget window_;
  QPointer<CutDeckOverlay> overlay;
  std::vector<int> cuts;
};

// The index is fraction times length, rounded with halves away from zero: 0.5 * 51 = 25.5 gives
// 26. A length of 0 or below counts as 1, so 0.5 gives 1 and 0.49 gives 0. Fractions outside 0 to
// 1 are clamped: 1.4 gives 52 and -0.2 gives 0.
TEST(CutDeckValues, CutIndexRoundsHalvesAwayFromZeroAndCountsAnEmptyDeckAsOne) {
  struct Case {
    double fraction;
    int deckLength;
    int index;
  };
  for (const Case& c : {Case{0.5, 52, 26}, Case{0.25, 52, 13}, Case{0.5, 51, 26}, Case{0.5, 48, 24},
                        Case{0.5, 0, 1}, Case{0.49, 0, 0}, Case{1, -3, 1}, Case{0, 52, 0}, Case{1, 52, 52},
                        Case{1.4, 52, 52}, Case{-0.2, 52, 0}}) {
    SCOPED_TRACE(testing::Message() << c.fraction << " of " << c.deckLength);
    EXPECT_EQ(CutDeckOverlay::cutIndex(c.fraction, c.deckLength), c.index);
  }
}

TEST(CutDeckValues, BumpSquashesThenReboundsThroughOnePointZeroThree) {
  struct Case {
    double ms;
    double scale;
  };
  for (const Case& c : {Case{0, 1}, Case{80, 0.9}, Case{182, 1.03}, Case{250, 1}}) {
    SCOPED_TRACE(c.ms);
    // bumpScale takes progress over 250 ms: it dips to 0.9 at 80 ms, peaks at 1.03 near 182 ms,
    // and is back to 1 at the end.
    EXPECT_NEAR(CutDeckOverlay::bumpScale(c.ms / 250), c.scale, 1e-3);
  }
  EXPECT_LT(CutDeckOverlay::bumpScale(40.0 / 250), 1.0);
  EXPECT_GT(CutDeckOverlay::bumpScale(40.0 / 250), 0.9);
}

TEST(CutDeckValues, PhaseTextsHoldsAndHitHeight) {
  EXPECT_EQ(cutPhaseText(CutPhase::dragging), QStringLiteral("_CutPhase.dragging"));
  EXPECT_EQ(cutPhaseText(CutPhase::handingOff), QStringLiteral("_CutPhase.handingOff"));
  // The later tests hold 500 ms after a cut by hand and 700 ms after an automatic one.
  EXPECT_EQ(CutDeckOverlay::settleHoldMs(true), 500);
  EXPECT_EQ(CutDeckOverlay::settleHoldMs(false), 700);
  // A height of 0 falls back to 177.5, the deck's height at scale 1; any other height is used as
  // given.
  EXPECT_EQ(CutDeckOverlay::hitHeight(0), 177.5);
  EXPECT_EQ(CutDeckOverlay::hitHeight(100), 100);
  // On a 177.5-high deck the top face ends at 54: 53.9 is on it, 54 is not.
  EXPECT_TRUE(CutDeckOverlay::isOnTopFace(53.9, 177.5));
  EXPECT_FALSE(CutDeckOverlay::isOnTopFace(54, 177.5));
}

TEST(CutDeckValues, AtRestTheLowerPacketShowsNoFaceAndHalfwayTheUpperOneSwingsLeft) {
  const IsometricDeck rest{0.5, 0, 1, true};
  // At rest the lower packet shows no face and stands 33 + 57.5 below the upper one.
  EXPECT_EQ(rest.lower().pile.faceHeight, 0);
  EXPECT_EQ(rest.upper().topLeft, QPointF(14, 0));
  EXPECT_EQ(rest.lower().topLeft, QPointF(14, 33 + 57.5));
  const IsometricDeck half{0.5, 0.5, 1, true};
  // Halfway through the swap the upper packet has moved 14 to the left and turned by -6 degrees.
  EXPECT_NEAR(half.upper().topLeft.x(), 0, 1e-12);
  EXPECT_NEAR(half.upper().pile.rotation, -6 * M_PI / 180, 1e-12);
  EXPECT_EQ(half.lower().pile.faceOpacity, 1);
  const IsometricDeck done{0.25, 1, 1, false};
  // After the full swap the packets have traded places: the lower one at the top, the upper one
  // below.
  EXPECT_EQ(done.lower().topLeft, QPointF(14, 0));
  EXPECT_EQ(done.upper().topLeft, QPointF(14, 49.5 + 57.5));
}

TEST_F(CutDeckTest, ADragCutsWithASwapAHoldAndAFlightThenReportsOnce) {
  int targetCalls = 0;
  make(byHandFlying(targetCalls));
  // A new overlay starts in the middle: 0.5 of 52 is index 26.
  EXPECT_EQ(overlay->fraction(), 0.5);
  EXPECT_EQ(overlay->cutIndex(), 26);
  EXPECT_EQ(overlay->deckBox()->cursor().shape(), Qt::PointingHandCursor);

  // From 0.6 to 0.25 of the deck: 0.25 * 52 = 13. The release commits the cut at once.
  drag(0.6 * hit(), 0.25 * hit());
  EXPECT_EQ(overlay->cutIndex(), 13);
  EXPECT_EQ(overlay->phase(), CutPhase::swapping);
  EXPECT_EQ(haptics.events.back(), H::mediumImpact);
  // After the commit the box no longer shows the pointing hand.
  EXPECT_EQ(overlay->deckBox()->cursor().shape(), Qt::ArrowCursor);

  // The swap takes 340 ms; at 170 it is half done and the upper packet is still in front.
  clock.advance(170);
  EXPECT_NEAR(overlay->swapT(), 0.5, 1e-9);
  EXPECT_TRUE(overlay->upperInFront());
  clock.advance(170);
  EXPECT_EQ(overlay->phase(), CutPhase::settled);
  EXPECT_EQ(overlay->swapT(), 1);
  EXPECT_FALSE(overlay->upperInFront());  // the former lower packet is in front

  // The hold lasts 500 ms: at 499 the phase has not moved on and the target has not been asked.
  clock.advance(499);
  EXPECT_EQ(overlay->phase(), CutPhase::settled);
  EXPECT_EQ(targetCalls, 0);
  const std::size_t selectionsBefore = count(H::selectionClick);
  // At exactly 500 the target is asked once and the flight starts with a selection click. It runs
  // from the deck's centre to the target, with the deck box hidden.
  clock.advance(1);
  EXPECT_EQ(targetCalls, 1);
  EXPECT_EQ(overlay->phase(), CutPhase::handingOff);
  EXPECT_EQ(count(H::selectionClick), selectionsBefore + 1);
  ASSERT_TRUE(overlay->handoffTo());
  EXPECT_EQ(*overlay->handoffTo(), QPointF(100, 700));
  EXPECT_EQ(*overlay->handoffFrom(), overlay->deckRect().center());
  EXPECT_FALSE(overlay->deckBox()->isVisible());

  // The flight lasts 450 ms. The cut is reported at its end, not before and not again.
  clock.advance(449);
  EXPECT_TRUE(cuts.empty());
  clock.advance(1);
  EXPECT_EQ(cuts, std::vector<int>{13});
  clock.advance(3000);
  EXPECT_EQ(cuts, std::vector<int>{13});
  EXPECT_EQ(targetCalls, 1);
}

TEST_F(CutDeckTest, WithoutAPointToFlyToTheCutFollowsTheHold) {
  struct Case {
    const char* name;
    bool hasTarget;
  };
  // Two ways to have nowhere to fly: no target at all, or a target that returns no point.
  for (const Case& c : {Case{"no target", false}, Case{"target without a point", true}}) {
    SCOPED_TRACE(c.name);
    cuts.clear();
    CutDeckOptions options = byHand();
    if (c.hasTarget) options.handoffTarget = []() -> std::optional<QPointF> { return std::nullopt; };
    make(std::move(options));
    drag(0.6 * hit(), 0.25 * hit());
    // 340 ms of swap, then the 500 ms hold, with the report at its last millisecond.
    clock.advance(340);
    clock.advance(499);
    EXPECT_TRUE(cuts.empty());
    clock.advance(1);
    EXPECT_EQ(cuts, std::vector<int>{13});
    // With no flight, the overlay stays settled after reporting.
    EXPECT_EQ(overlay->phase(), CutPhase::settled);
    // Frees this round's overlay so the next make() starts alone; overlay then reads null.
    delete overlay;
  }
}

TEST_F(CutDeckTest, ATapOnTheTopFaceCollapsesTheMarkerThenBumpsAndReportsZero) {
  CutDeckOptions options = byHand();
  // The target lies near the window's bottom middle.
  options.handoffTarget = [&]() -> std::optional<QPointF> { return QPointF(window_.mapToGlobal(QPoint(640, 780))); };
  make(std::move(options));
  // 20 px is within the 54 px top face, so this press can become a skip.
  press(20);
  EXPECT_EQ(haptics.events, (std::vector<H>{H::selectionClick, H::selectionClick}));
  clock.advance(30);
  // The press animation runs 70 ms: 30 ms in, pressT is 30/70.
  EXPECT_NEAR(overlay->pressT(), 30.0 / 70, 1e-9);
  move(22);  // under 4 px: still a tap
  release(22);
  // A tap on the top face skips; the marker still sits at 20 / hit(), where the press put it.
  EXPECT_EQ(overlay->phase(), CutPhase::skipping);
  const double from = overlay->fraction();
  EXPECT_NEAR(from, 20 / hit(), 1e-9);

  // The marker collapses linearly to 0 over 120 ms, so it is halfway at 60.
  clock.advance(60);
  EXPECT_NEAR(overlay->fraction(), from / 2, 1e-9);
  EXPECT_TRUE(sounds.played.empty());
  // Only when the collapse ends do the tap sound and a light impact come; a skip has no medium
  // impact.
  clock.advance(60);
  EXPECT_EQ(overlay->fraction(), 0);
  EXPECT_EQ(sounds.played, std::vector<TableSound>{TableSound::tap});
  EXPECT_EQ(haptics.events.back(), H::lightImpact);
  EXPECT_EQ(count(H::mediumImpact), 0u);

  // The bump starts at the end of the collapse and follows bumpScale: 0.9 at 80 ms, 1.03 at 182 ms
  // and 1 at 250 ms. The press animation is over by then.
  clock.advance(80);
  EXPECT_EQ(overlay->pressT(), 0);
  EXPECT_NEAR(overlay->deckScale(), 0.9, 1e-3);
  clock.advance(102);
  EXPECT_NEAR(overlay->deckScale(), 1.03, 1e-3);
  clock.advance(68);
  EXPECT_EQ(overlay->deckScale(), 1);
  EXPECT_EQ(overlay->phase(), CutPhase::settled);
  // After the 500 ms hold the flight starts, and the skip reports index 0 at the flight's 450 ms
  // end, with the tap still the only sound.
  clock.advance(500);
  EXPECT_EQ(overlay->phase(), CutPhase::handingOff);
  clock.advance(449);
  EXPECT_TRUE(cuts.empty());
  clock.advance(1);
  EXPECT_EQ(cuts, std::vector<int>{0});
  EXPECT_EQ(sounds.played.size(), 1u);
}

TEST_F(CutDeckTest, ATapBelowTheTopFaceOnlyMovesTheMarker) {
  make(byHand());
  // 120 px is below the top face, so the tap only moves the marker: 120 / 177.5 * 52 = 35.2, index
  // 35.
  press(120);
  release(120);
  EXPECT_NEAR(overlay->fraction(), 120 / hit(), 1e-9);
  EXPECT_EQ(haptics.events, std::vector<H>{H::selectionClick});
  // 121 / 177.5 * 52 = 35.4, still index 35, so there is no click.
  press(121);  // the same index: no new click
  release(121);
  EXPECT_EQ(haptics.events, std::vector<H>{H::selectionClick});
  // A tap that only moves the marker commits nothing, however long the clock runs.
  clock.advance(5000);
  EXPECT_EQ(overlay->phase(), CutPhase::dragging);
  EXPECT_FALSE(overlay->committed());
  EXPECT_TRUE(cuts.empty());
  EXPECT_EQ(overlay->deckScale(), 1);
}

TEST_F(CutDeckTest, ADragToTheVeryTopOrBottomIsASkipWithoutCollapse) {
  struct Case {
    double to;  // in hit heights
    int index;
  };
  // At or past the top gives index 0, and past the bottom gives 52; both are skips.
  for (const Case& c : {Case{-0.2, 0}, Case{0, 0}, Case{1.3, 52}}) {
    SCOPED_TRACE(c.to);
    cuts.clear();
    sounds.played.clear();
    haptics.events.clear();
    make(byHand());
    drag(0.6 * hit(), c.to * hit());
    EXPECT_EQ(overlay->phase(), CutPhase::skipping);
    EXPECT_EQ(sounds.played, std::vector<TableSound>{TableSound::tap});  // at once: no collapse
    EXPECT_EQ(haptics.events.back(), H::lightImpact);
    EXPECT_EQ(count(H::mediumImpact), 0u);
    const double fraction = overlay->fraction();
    // The 250 ms bump leaves the fraction where it is and ends settled. The 500 ms hold then
    // reports the end index; with no target there is no flight.
    clock.advance(250);
    EXPECT_EQ(overlay->fraction(), fraction);
    EXPECT_EQ(overlay->phase(), CutPhase::settled);
    clock.advance(500);
    EXPECT_EQ(cuts, std::vector<int>{c.index});
    delete overlay;
  }
}

TEST_F(CutDeckTest, OneTouchIsFollowedASecondIsIgnoredAndACancelCommitsNothing) {
  make(byHand());
  // A QTest touch device, owned here.
  std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
  QWidget* box = overlay->deckBox();
  // Touch point 0 is the first down and is the one followed.
  QTest::touchEvent(box, device.get()).press(0, inBox(100), box);
  const double followed = overlay->fraction();
  EXPECT_NEAR(followed, 100 / hit(), 1e-9);
  // A second point pressed while the first is down is ignored, and so are its moves.
  QTest::touchEvent(box, device.get()).stationary(0).press(1, inBox(20), box);
  EXPECT_EQ(overlay->fraction(), followed);
  QTest::touchEvent(box, device.get()).stationary(0).move(1, inBox(60), box);
  EXPECT_EQ(overlay->fraction(), followed);
  // Only the first point goes on moving the marker.
  QTest::touchEvent(box, device.get()).move(0, inBox(80), box).stationary(1);
  QTest::touchEvent(box, device.get()).move(0, inBox(70), box).stationary(1);
  EXPECT_NEAR(overlay->fraction(), 70 / hit(), 1e-9);

  // A cancel leaves the marker where it was and commits nothing, so no cut ever comes.
  QTouchEvent cancel(QEvent::TouchCancel, device.get());
  QCoreApplication::sendEvent(box, &cancel);
  EXPECT_NEAR(overlay->fraction(), 70 / hit(), 1e-9);
  EXPECT_FALSE(overlay->committed());
  clock.advance(3000);
  EXPECT_TRUE(cuts.empty());
  EXPECT_EQ(overlay->phase(), CutPhase::dragging);

  // The pointer was let go: a new gesture is followed again.
  drag(0.6 * hit(), 0.25 * hit());
  EXPECT_EQ(overlay->phase(), CutPhase::swapping);
}

TEST_F(CutDeckTest, InputAfterTheCommitChangesNothing) {
  make(byHand());
  std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
  QWidget* box = overlay->deckBox();
  QTest::touchEvent(box, device.get()).press(0, inBox(100), box);
  // 44 px below the top gives 44 / 177.5 * 52 = 12.9, index 13.
  QTest::touchEvent(box, device.get()).move(0, inBox(44), box);
  QTest::touchEvent(box, device.get()).stationary(0).press(1, inBox(150), box);
  // Releasing the first point commits, although the second is still down.
  QTest::touchEvent(box, device.get()).release(0, inBox(44), box).stationary(1);
  EXPECT_EQ(overlay->phase(), CutPhase::swapping);
  // Everything after the commit must leave the haptics and the fraction as they are.
  const std::vector<H> atCommit = haptics.events;
  const double fraction = overlay->fraction();
  // The second point's release, a drag and a tap all arrive after the commit.
  QTest::touchEvent(box, device.get()).release(1, inBox(150), box);
  drag(20, 160);
  press(20);
  release(20);
  EXPECT_EQ(haptics.events, atCommit);
  EXPECT_EQ(overlay->fraction(), fraction);
  clock.advance(340);
  clock.advance(500);
  // This was a swap cut rather than a skip, so no sound plays at all.
  EXPECT_EQ(cuts, std::vector<int>{13});
  EXPECT_TRUE(sounds.played.empty());
}

TEST_F(CutDeckTest, PressesOutsideTheDeckAreIgnored) {
  make(byHand());
  // The press lands on the window outside the deck box, so the overlay never sees it.
  QTest::mousePress(&window_, Qt::LeftButton, {}, QPoint(20, 20));
  QTest::mouseRelease(&window_, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(overlay->fraction(), 0.5);
  EXPECT_TRUE(haptics.events.empty());
  EXPECT_FALSE(overlay->committed());
}

TEST_F(CutDeckTest, AnAutomaticCutWaitsSlidesOneClickPerIndexThenSwapsAndReports) {
  std::vector<std::int64_t> asked;
  CutDeckOptions options;
  options.cutterName = QStringLiteral("West");
  options.chooseCutPoint = [&](std::int64_t n) {
    asked.push_back(n);
    return std::int64_t{13};
  };
  make(std::move(options));
  // The chooser is asked once, at construction, with the deck's length, and the marker starts at
  // the bottom.
  EXPECT_EQ(asked, std::vector<std::int64_t>{52});
  EXPECT_EQ(overlay->fraction(), 1);
  // The slide waits 400 ms, during which nothing moves or clicks.
  clock.advance(399);
  EXPECT_EQ(overlay->fraction(), 1);
  EXPECT_TRUE(haptics.events.empty());
  clock.advance(1);  // the slide starts now
  // Advancing one millisecond at a time gives the 480 ms slide a frame at each millisecond.
  // Passing from 52 to 13 gives 52 - 13 + 1 = 40 clicks.
  for (int ms = 0; ms < 479; ++ms) clock.advance(1);
  EXPECT_EQ(overlay->phase(), CutPhase::dragging);
  EXPECT_EQ(count(H::selectionClick), 40u);  // 52 down to 13
  clock.advance(1);
  // At 480 ms the marker lands on 13 / 52 = 0.25, with no extra click, and the swap starts with a
  // medium impact.
  EXPECT_EQ(overlay->fraction(), 0.25);
  EXPECT_EQ(count(H::selectionClick), 40u);
  EXPECT_EQ(overlay->phase(), CutPhase::swapping);
  EXPECT_EQ(haptics.events.back(), H::mediumImpact);
  clock.advance(340);
  // After the 340 ms swap, the automatic hold lasts 700 ms and the cut is reported at its last
  // millisecond.
  clock.advance(699);
  EXPECT_TRUE(cuts.empty());
  clock.advance(1);
  EXPECT_EQ(cuts, std::vector<int>{13});
  // The chooser is not asked again.
  EXPECT_EQ(asked.size(), 1u);
}

TEST_F(CutDeckTest, AnAutomaticCutAtEitherEndPlaysTheSkip) {
  for (int chosen : {0, 52}) {
    SCOPED_TRACE(chosen);
    cuts.clear();
    sounds.played.clear();
    CutDeckOptions options;
    // A chosen end index turns the automatic cut into a skip.
    options.chooseCutPoint = [chosen](std::int64_t) { return std::int64_t{chosen}; };
    make(std::move(options));
    // The 400 ms wait, then the 480 ms slide.
    clock.advance(400);
    clock.advance(480);
    EXPECT_EQ(overlay->phase(), CutPhase::skipping);
    // The marker already lies at the chosen end, 0 or 1, and stays there through the bump.
    EXPECT_EQ(overlay->fraction(), chosen / 52.0);
    EXPECT_EQ(sounds.played, std::vector<TableSound>{TableSound::tap});
    EXPECT_EQ(haptics.events.back(), H::lightImpact);
    clock.advance(80);
    EXPECT_NEAR(overlay->deckScale(), 0.9, 1e-3);
    EXPECT_EQ(overlay->fraction(), chosen / 52.0);  // no collapse
    // The rest of the 250 ms bump, then the 700 ms hold.
    clock.advance(170);
    clock.advance(699);
    EXPECT_TRUE(cuts.empty());
    clock.advance(1);
    EXPECT_EQ(cuts, std::vector<int>{chosen});
    delete overlay;
  }
}

TEST_F(CutDeckTest, WithoutAChooserTheInstalledDefaultCutsAndWithoutOneCreationFails) {
  CutDeckOptions options;
  options.cutterName = QStringLiteral("North");
  setDefaultCutPointChooser({});
  // With no chooser of its own and no default installed, construction throws.
  EXPECT_THROW(CutDeckOverlay(options, nullptr, &clock), std::logic_error);
  std::vector<std::int64_t> asked;
  setDefaultCutPointChooser([&](std::int64_t n) {
    asked.push_back(n);
    // The default answers a quarter of the length: 48 / 4 = 12.
    return n / 4;
  });
  options.deckLength = 48;
  make(options);
  // Wait 400, slide 480, swap 340, hold 700.
  for (double ms : {400, 480, 340, 700}) clock.advance(ms);
  // The default is global, so it is cleared before later tests build overlays.
  setDefaultCutPointChooser({});
  EXPECT_EQ(asked, std::vector<std::int64_t>{48});
  EXPECT_EQ(cuts, std::vector<int>{12});
}

TEST_F(CutDeckTest, AChooserOutsideTheDeckIsClampedNotReportedAsIs) {
  CutDeckOptions options;
  options.chooseCutPoint = [](std::int64_t) { return std::int64_t{90}; };
  make(std::move(options));
  // Clamped to 52, the cut is at an end and so a skip: a 250 ms bump instead of the 340 ms swap,
  // then the 700 ms hold.
  for (double ms : {400, 480, 250, 700}) clock.advance(ms);
  EXPECT_EQ(cuts, std::vector<int>{52});
}

TEST_F(CutDeckTest, AWaitingOverlayNeverChoosesNorReports) {
  int asked = 0;
  CutDeckOptions options;
  options.cutterName = QStringLiteral("West");
  options.suppressAutoCut = true;
  options.chooseCutPoint = [&](std::int64_t) {
    ++asked;
    return std::int64_t{13};
  };
  make(std::move(options));
  // A tap on the top face does nothing while the overlay waits.
  press(20);
  release(20);
  clock.advance(10000);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(cuts.empty());
  EXPECT_EQ(overlay->fraction(), 0.5);
  // The accessible name names the cutter. There is no description and no pointing hand, since the
  // box takes no input.
  EXPECT_EQ(overlay->deckBox()->accessibleName(), QStringLiteral("Waiting for West to cut"));
  EXPECT_TRUE(overlay->deckBox()->accessibleDescription().isEmpty());
  EXPECT_NE(overlay->deckBox()->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(CutDeckTest, RepeatModeResetsAfterTheHoldAndNeverReports) {
  int closes = 0;
  int targetCalls = 0;
  CutDeckOptions options = byHand();
  options.repeat = true;
  options.showTitle = false;
  options.headline = QStringLiteral("For the love of the cut");
  options.onClose = [&] { ++closes; };
  options.handoffTarget = [&]() -> std::optional<QPointF> {
    ++targetCalls;
    return QPointF(0, 0);
  };
  make(std::move(options));
  PhysicalButton* close = overlay->closeButton();
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->options().label, QStringLiteral("Close"));
  // The close button is 36 high and enabled before any cut.
  EXPECT_EQ(close->height(), 36);
  EXPECT_TRUE(close->enabledAction());

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    drag(0.6 * hit(), 0.25 * hit());
    // While a cut is under way, close is disabled and a click on it calls nothing.
    EXPECT_FALSE(close->enabledAction());
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(closes, 0);
    clock.advance(340);
    clock.advance(499);
    EXPECT_EQ(overlay->phase(), CutPhase::settled);
    // At the end of the 500 ms hold the overlay resets to its starting state instead of flying or
    // reporting.
    clock.advance(1);
    EXPECT_EQ(overlay->phase(), CutPhase::dragging);
    EXPECT_EQ(overlay->fraction(), 0.5);
    EXPECT_EQ(overlay->swapT(), 0);
    EXPECT_TRUE(overlay->upperInFront());
    EXPECT_FALSE(overlay->committed());
    EXPECT_TRUE(close->enabledAction());
    // Waits well past any hold or flight before the next round.
    clock.advance(2000);
  }
  // Neither round reported a cut or asked for a target.
  EXPECT_TRUE(cuts.empty());
  EXPECT_EQ(targetCalls, 0);
  // Once reset, close is enabled again and calls onClose.
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_EQ(closes, 1);
}

TEST_F(CutDeckTest, RemovingTheOverlayPartWayCallsNothing) {
  struct Case {
    const char* name;
    std::vector<double> steps;  // the motions reached before the removal
    bool hide;
  };
  for (const Case& c : {Case{"swap", {100}, false}, Case{"hold", {340, 200}, false},
                        Case{"flight", {340, 500, 100}, false}, Case{"hold, hidden", {340, 200}, true},
                        Case{"flight, hidden", {340, 500, 100}, true}}) {
    SCOPED_TRACE(c.name);
    cuts.clear();
    // The clock's listener count before this round's overlay exists.
    const std::size_t listenersBefore = clock.listenerCount();
    int targetCalls = 0;
    make(byHandFlying(targetCalls));
    drag(0.6 * hit(), 0.25 * hit());
    for (double ms : c.steps) clock.advance(ms);
    // One step leaves the overlay in the swap, two in the hold, three in the flight.
    const bool flying = c.steps.size() == 3;
    EXPECT_EQ(overlay->phase(), flying ? CutPhase::handingOff : c.steps.size() == 2 ? CutPhase::settled
                                                                                      : CutPhase::swapping);
    if (c.hide) {
      // Hiding is checked as well as deleting: either must stop every later callback.
      overlay->hide();
    } else {
      delete overlay;
      // A deleted overlay leaves no listener behind on the clock.
      EXPECT_EQ(clock.listenerCount(), listenersBefore);
    }
    const std::size_t hapticsAfter = haptics.events.size();
    // Nothing more happens after that: no cut and no haptic. The target was asked only if the
    // flight had already started.
    clock.advance(5000);
    EXPECT_TRUE(cuts.empty());
    EXPECT_EQ(haptics.events.size(), hapticsAfter);
    EXPECT_EQ(targetCalls, flying ? 1 : 0);
    // Deletes the hidden overlay; after an earlier delete the QPointer is null and this does
    // nothing.
    delete overlay;
  }
}

TEST_F(CutDeckTest, ACoveredOverlayStillReports) {
  make(byHand());
  drag(0.6 * hit(), 0.25 * hit());
  // After the 340 ms swap, so the window is hidden during the hold.
  clock.advance(340);
  window_.hide();  // another page over the table: the overlay stays
  clock.advance(500);
  EXPECT_EQ(cuts, std::vector<int>{13});  // nothing to measure: no flight
}

TEST_F(CutDeckTest, TheDeckBoxCarriesTheTitleAndTheGestureHint) {
  make(byHand());
  // The title and the gesture hint go on the deck box for accessibility; the visible hint text is
  // a separate string.
  EXPECT_EQ(overlay->deckBox()->accessibleName(), QStringLiteral("Cut the deck"));
  EXPECT_EQ(overlay->deckBox()->accessibleDescription(),
            QStringLiteral("Slide vertically to choose a cut point, or tap the top of the deck to skip"));
  EXPECT_EQ(CutDeckOverlay::hintText(),
            QStringLiteral("Slide over the deck to choose where to cut \u2014 or tap the top to skip"));
  EXPECT_EQ(overlay->deckRect().size(), QSizeF(254, 177.5));  // scale 1 at 1280 x 800
}

TEST_F(CutDeckTest, WithAnimationsOffTheCutJumpsToTheHoldAndStillWaitsIt) {
  // Animations stay off for the whole test.
  ScopedAnimationsOff off;
  make(byHand());
  drag(0.6 * hit(), 0.25 * hit());
  // With animations off, the release jumps straight to the settled, swapped state.
  EXPECT_EQ(overlay->phase(), CutPhase::settled);
  EXPECT_FALSE(overlay->upperInFront());
  // The hold is still timed: the report comes at exactly 500 ms.
  clock.advance(499);
  EXPECT_TRUE(cuts.empty());
  clock.advance(1);
  EXPECT_EQ(cuts, std::vector<int>{13});
}

TEST_F(CutDeckTest, TheWidgetPaintsTheDeckInItsBox) {
  make(byHand());
  const QImage image = overlay->grab().toImage();
  // 127 across and 72 down in the deck lands on the ivory band, as in the picture test below.
  const QPoint band = (overlay->deckRect().topLeft() + QPointF(127, 54 + 18)).toPoint();
  EXPECT_EQ(image.pixel(band), 0xFFF7F3EAu);
  // The box geometry is the deck rect aligned outward to whole pixels.
  EXPECT_EQ(overlay->deckBox()->geometry(), overlay->deckRect().toAlignedRect());
}

// The table stays in view around the panel: where the centred panel would
// stand on a seat, it stands in the free band nearest the middle, at its own
// size where the band holds it, else with its deck and gaps smaller (its text
// readable) and maybe scaled down a little; the deck box (and so the
// gesture) goes with it.
TEST_F(CutDeckTest, ThePanelKeepsOffTheSeatsAroundIt) {
  make(byHand());
  // The layout with nothing to keep clear, at scale 1.
  const CutDeckOverlay::PanelLayout centred = overlay->panelLayout();
  ASSERT_EQ(centred.scale, 1);
  const auto pieces = [](const CutDeckOverlay::PanelLayout& p) {
    return std::vector<QRectF>{p.title, p.hint, p.deck};
  };
  // A seat above the title, centred on 640 as 598 + 84 / 2.
  const QRectF topSeat(598, centred.title.top() - 200, 84, 110);
  struct Case {
    const char* what;
    std::vector<QRectF> seats;
    bool moves;
    bool smaller;   // its deck and gaps, and maybe the whole panel
    bool readable;  // its text kept at 11 px at least
  };
  const std::vector<Case> cases{
      {"nothing to keep off", {}, false, false, true},
      {"seats away from the panel", {QRectF(0, 0, 84, 110), QRectF(1196, 345, 84, 110)}, false, false, true},
      {"a seat under the deck", {topSeat, QRectF(598, centred.deck.bottom() - 30, 84, 110)}, true, false, true},
      {"a band too short for the panel",
       {QRectF(598, centred.title.top() - 120, 84, 110), QRectF(598, centred.title.top() + 150, 84, 110)},
       true,
       true,
       true},
      // A seat beside the middle too: the lines wrap to the deck's width,
      // and even with the deck at its least the band cannot hold them
      // readable, so the whole panel is shown smaller.
      {"a band too short for the panel's readable text",
       {QRectF(598, centred.title.top() - 120, 84, 110), QRectF(598, centred.title.top() + 150, 84, 110),
        QRectF(460, 300, 84, 110)},
       true,
       true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // setKeepClear lays the panel out again around these rects.
    overlay->setKeepClear(c.seats);
    const CutDeckOverlay::PanelLayout& shown = overlay->panelLayout();
    EXPECT_EQ(shown.panel != centred.panel, c.moves);
    // Smaller means a scale or squeeze below 1, either of which makes the deck shorter.
    EXPECT_EQ(shown.scale < 1 || shown.squeeze < 1, c.smaller);
    // The deck and the gaps give way first: the title and the hint (13 px)
    // stay at 11 px at least.
    EXPECT_EQ(shown.scale * 13 >= 11 - 1e-6, c.readable);
    // Neither factor goes below half.
    EXPECT_GE(shown.scale, 0.5);
    EXPECT_GE(shown.squeeze, 0.5);
    EXPECT_EQ(shown.deck.height() < centred.deck.height() - 1e-6, c.smaller);
    if (!c.readable) {
      EXPECT_EQ(shown.squeeze, 1);  // the whole panel alike
    }
    EXPECT_NEAR(shown.deck.center().x(), 640, 1);  // still in the table's middle column
    for (const QRectF& piece : pieces(shown)) {
      // Each piece stays inside the 1280 x 800 window and off every seat.
      EXPECT_TRUE(QRectF(0, 0, 1280, 800).contains(piece));
      for (const QRectF& seat : c.seats) EXPECT_FALSE(piece.intersects(seat)) << piece.y() << " " << seat.y();
    }
    // The widget's deck rect and its box both follow the shown layout.
    EXPECT_EQ(overlay->deckRect(), shown.deck);
    EXPECT_EQ(overlay->deckBox()->geometry(), shown.deck.toAlignedRect());
    // The static layout is the widget's.
    EXPECT_EQ(CutDeckOverlay::layoutPanel(QSizeF(1280, 800), overlay->look(), GameLayout::forWindow(QSizeF(1280, 800)),
                                          c.seats)
                  .deck,
              shown.deck);
  }
  // The scaled deck still cuts where the pointer goes in it.
  drag(0.6 * hit(), 0.25 * hit());
  // The last case's seats are still set, so the drag happened on the smallest deck. hit() follows
  // that deck's height, so the same fractions still give 13.
  clock.advance(340);
  clock.advance(500);
  EXPECT_EQ(cuts, std::vector<int>{13});
}

// --- pictures -------------------------------------------------------------------

QImage render(const QStringList& state, QSizeF size = QSizeF(800, 600)) {
  // Renders the cut_deck gallery entry from state tokens, at 800 x 600 unless another size is
  // asked for.
  GalleryRequest request;
  request.state = state;
  request.size = size;
  return renderGalleryEntry(QStringLiteral("cut_deck"), request);
}

TEST(CutDeckPictures, AtRestTheBandIsIvoryTheTopFaceShowsTheBackAndTheLowerPacketNoFace) {
  // 178 rows cover the 177.5-high deck. The transparent fill makes any unpainted pixel read alpha
  // 0.
  QImage image(254, 178, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    IsometricDeck{0.5, 0, 1, true}.paint(painter);
  }
  auto at = [&](int x, int y) { return image.pixel(x, y); };
  EXPECT_EQ(at(127, 54 + 18), 0xFFF7F3EAu);  // the upper packet's edge band, between stripes
  EXPECT_EQ(at(127, 101), 0xFFF7F3EAu);      // the lower packet's band, 3.5 below the upper one
  EXPECT_EQ(qAlpha(at(127, 40)), 255);       // the top face: the dark card back
  EXPECT_LT(qGray(at(127, 40)), 80);
  EXPECT_EQ(qAlpha(at(127, 150)), 0);        // below the lower band: no face at rest
  EXPECT_EQ(qAlpha(at(127, 6)), 0);          // the face's far edge recedes
}

TEST(CutDeckPictures, EveryGalleryLookRenders) {
  for (const char* state : {"fraction=0.25", "swap=0.5,phase=swapping", "swap=1,phase=settled", "handoff=0.6",
                            "waiting=West", "directive=Your cut", "headline=For the love of the cut,noTitle,close",
                            "bump=0.3,press=1,deck=48"}) {
    SCOPED_TRACE(state);
    // Each state string is split on commas into tokens, and every look must give a non-null image.
    EXPECT_FALSE(render(QString::fromLatin1(state).split(QLatin1Char(','))).isNull());
  }
}

TEST(CutDeckPictures, TheTopFaceIsMadeOnceAndReusedThroughSwapAndFlight) {
  // These first renders make the top face; the counter is read after them.
  render({QStringLiteral("swap=0.3")});
  for (double t : {0.0, 0.2, 0.4, 0.6, 0.8}) render({QStringLiteral("handoff=%1").arg(t)});
  const std::uint64_t made = CutPile::faceRenders();
  render({QStringLiteral("swap=0.5")});
  render({QStringLiteral("swap=0.7")});
  for (double t : {0.1, 0.3, 0.5, 0.7}) render({QStringLiteral("handoff=%1").arg(t)});
  // The later swap and flight renders reuse that face, so no new one is made.
  EXPECT_EQ(CutPile::faceRenders(), made);
}

TEST(CutDeckPictures, TheLiveOverlayLooksLikeItsStaticPaint) {
  for (const char* state : {"close,headline=For the love of the cut,noTitle", "waiting=West", "directive=Your cut"}) {
    SCOPED_TRACE(state);
    const QStringList tokens = QString::fromLatin1(state).split(QLatin1Char(','));
    // Adding the widget token renders the live overlay, whose picture must equal the static
    // paint's exactly.
    EXPECT_EQ(render(tokens + QStringList{QStringLiteral("widget")}), render(tokens));
  }
}

TEST(CutDeckPictures, APacketRepaintsOnlyWhenItsLookChanges) {
  const CutPile base{20, 54, 1, 0, 1, false};
  // A packet equal to the old one needs no repaint.
  EXPECT_FALSE(base.shouldRepaint(base));
  CutPile flipped = base;
  flipped.stripesFromBottom = true;
  // A change in stripesFromBottom alone asks for no repaint.
  EXPECT_FALSE(flipped.shouldRepaint(base));
  for (CutPile changed : {CutPile{21, 54, 1, 0, 1, false}, CutPile{20, 0, 1, 0, 1, false},
                          CutPile{20, 54, 0.5, 0, 1, false}, CutPile{20, 54, 1, 0.1, 1, false},
                          CutPile{20, 54, 1, 0, 0.9, false}}) {
    // A change in any one of the five numbers does.
    EXPECT_TRUE(changed.shouldRepaint(base));
  }
}

TEST(CutDeckPictures, BadValuesAreRefused) {
  for (const char* token : {"fraction=2", "swap=-0.1", "handoff=x", "phase=flying", "deck=2.5", "bogus"}) {
    SCOPED_TRACE(token);
    // Out-of-range, non-numeric, unknown or non-integer values, and unknown tokens, throw
    // GalleryError instead of rendering.
    EXPECT_THROW(render({QString::fromLatin1(token)}), GalleryError);
  }
}

}  // namespace
}  // namespace zolv::kit_cut_deck_test
