// The reaction picker's taps and the bubbles' motion and replay.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>

#include <vector>

#include "widgets/paint/frame_clock.h"
#include "widgets/table/reaction_bubble_views.h"
#include "widgets/table/reaction_picker.h"

namespace zolv::kit_reaction_picker_test {
namespace {

// Drives the reaction picker inside a plain table widget and checks the bubble views that play a
// chosen reaction. PickerRig builds an 800 by 600 table, lays a ReactionPicker over its whole
// rect, and records each emote and sticker code the picker reports through its two callbacks.
// Buttons are looked up by accessible name and must be visible within the table. Taps go as a
// press and release straight to whatever widget childAt reports, which shows whether the picker or
// the table beneath takes them. The bubble tests step a manual FrameClock to read the motion curve
// and the rule for replaying a reaction id.
QAbstractButton* buttonNamed(QWidget& root, const QString& name) {
  for (QAbstractButton* b : root.findChildren<QAbstractButton*>()) {
    // Only a button visible relative to root counts, so a button inside a hidden parent is
    // skipped. The first match in findChildren order wins.
    if (b->accessibleName() == name && b->isVisibleTo(&root)) return b;
  }
  return nullptr;
}

// A table with a picker over it; the table counts the presses it gets.
struct Table : QWidget {
  // Counts the presses that reach the table itself, which shows whether the picker let a tap
  // through or absorbed it.
  int presses = 0;
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// A press and release at `pos` of `w`, as a tap.
void tap(QWidget* w, QPoint pos) {
  // The event goes straight to `w` with sendEvent, so no hit-testing happens here. The caller
  // picks the receiver, and target() picks it the way a real tap would land.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

struct PickerRig {
  PickerRig() {
    table.resize(800, 600);
    // Both callbacks append, so a test can check how many picks were reported and through which
    // callback. The third argument is the voice widget; nullptr means there is none.
    picker = new ReactionPicker([this](const QString& c) { emotes.push_back(c); },
                                [this](const QString& c) { stickers.push_back(c); }, nullptr, &table);
    // The picker spans the whole table, so childAt decides from the picker's own shape whether a
    // point belongs to it or falls to the table.
    picker->setGeometry(table.rect());
    // Shown so that isVisibleTo in buttonNamed and childAt in target reflect real visibility.
    table.show();
  }
  // Where a tap at `pos` of the table lands.
  QWidget* target(QPoint pos) { return table.childAt(pos) ? table.childAt(pos) : &table; }

  Table table;
  ReactionPicker* picker;
  std::vector<QString> emotes;
  std::vector<QString> stickers;
};

TEST(ReactionPicker, APickReportsOnceAndClosesTheTray) {
  PickerRig rig;
  QAbstractButton* trigger = buttonNamed(rig.table, QStringLiteral("Send a reaction"));
  ASSERT_NE(trigger, nullptr);
  // The trigger is 52 px square, 12 px in from the right and 128 px up from the bottom. That gives
  // left 800 - 12 - 52 = 736 and top 600 - 128 - 52 = 420.
  EXPECT_EQ(trigger->geometry(), QRect(800 - 12 - 52, 600 - 128 - 52, 52, 52));
  trigger->click();
  EXPECT_TRUE(rig.picker->isOpen());
  // The trigger's accessible name flips while the tray is open, so later lookups must use the
  // current name.
  EXPECT_EQ(trigger->accessibleName(), QStringLiteral("Close reactions"));
  QAbstractButton* hurry = buttonNamed(rig.table, QStringLiteral("Hurry up"));
  ASSERT_NE(hurry, nullptr);
  // The tray sits 8 px above the trigger, right-aligned.
  const QRect tray = hurry->parentWidget()->geometry();
  // QRect::bottom() is one pixel short of the edge, hence the +1 before the 8 px gap.
  EXPECT_EQ(tray.bottom() + 1 + 8, trigger->geometry().top());
  EXPECT_EQ(tray.right(), trigger->geometry().right());
  hurry->click();
  // An emote reports its bare code through the first callback. The sticker below reports its
  // sticker:-prefixed code through the second.
  EXPECT_EQ(rig.emotes, std::vector<QString>{QStringLiteral("hurry_up")});
  EXPECT_FALSE(rig.picker->isOpen());
  EXPECT_EQ(trigger->accessibleName(), QStringLiteral("Send a reaction"));
  trigger->click();
  buttonNamed(rig.table, QStringLiteral("Cut cut cut!"))->click();
  EXPECT_EQ(rig.stickers, std::vector<QString>{QStringLiteral("sticker:cutcutcut")});
  // A sticker pick must not also reach the emote callback, so the emote list still holds only the
  // first pick.
  EXPECT_EQ(rig.emotes.size(), 1u);
}

TEST(ReactionPicker, OpenATapOutsideClosesAndReachesNothingClosedTapsReachTheTable) {
  PickerRig rig;
  const QPoint outside(100, 100);
  // While closed, childAt finds no child at (100,100), so the tap goes to the table and is
  // counted.
  EXPECT_EQ(rig.target(outside), &rig.table) << "closed: the table gets the tap";
  tap(rig.target(outside), outside);
  EXPECT_EQ(rig.table.presses, 1);
  buttonNamed(rig.table, QStringLiteral("Send a reaction"))->click();
  // While open, the picker claims this outside point so that a tap there can close the tray.
  ASSERT_EQ(rig.target(outside), rig.picker);
  tap(rig.target(outside), outside);
  EXPECT_FALSE(rig.picker->isOpen());
  // The closing tap is absorbed. The table's count stays at 1 and nothing is picked.
  EXPECT_EQ(rig.table.presses, 1);
  EXPECT_TRUE(rig.emotes.empty());
  // Once closed, the picker hands the point back to the table.
  EXPECT_EQ(rig.target(outside), &rig.table);
}

TEST(ReactionPicker, TheVoiceButtonSitsBetweenTrayAndTrigger) {
  Table table;
  table.resize(800, 600);
  auto* voice = new QWidget;
  voice->setFixedSize(52, 52);
  // Empty callbacks are enough here because nothing is picked. The voice widget is handed to the
  // picker, which places it in its column.
  ReactionPicker picker({}, {}, voice, &table);
  picker.setGeometry(table.rect());
  // setOpen lays the tray out without a click. Geometry is checked even though the table is never
  // shown.
  picker.setOpen(true);
  QAbstractButton* trigger = buttonNamed(table, QStringLiteral("Close reactions"));
  ASSERT_NE(trigger, nullptr);
  // The column reads from the top: tray, 8 px gap, voice button, 8 px gap, trigger.
  EXPECT_EQ(voice->geometry().bottom() + 1 + 8, trigger->geometry().top());
  const QRect tray = buttonNamed(table, QStringLiteral("Nice!"))->parentWidget()->geometry();
  EXPECT_EQ(tray.bottom() + 1 + 8, voice->geometry().top());
}

// A microphone that appears while the picker is out of the table (the own
// reaction on show, a link being opened again) stands in the column, where
// taps reach it, once the picker shows again.
TEST(ReactionPicker, AVoiceButtonThatCameWhileHiddenStandsInTheColumnWhenShown) {
  Table table;
  table.resize(800, 600);
  table.show();
  auto* voice = new QWidget;
  // The voice widget starts with no size and hidden, so the first layout gives it no place.
  voice->setFixedSize(0, 0);
  voice->hide();
  ReactionPicker picker({}, {}, voice, &table);
  picker.setGeometry(table.rect());
  picker.show();
  // Lets queued layout and show events run before the picker is hidden.
  QCoreApplication::processEvents();
  picker.hide();
  // The voice widget gets its size and appears only while the picker is hidden. updateGeometry
  // announces the new size hint, and the picker must catch up on it when shown again.
  voice->setFixedSize(52, 52);
  voice->show();
  voice->updateGeometry();
  QCoreApplication::processEvents();
  picker.show();
  QCoreApplication::processEvents();
  QAbstractButton* trigger = buttonNamed(table, QStringLiteral("Send a reaction"));
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(voice->geometry().bottom() + 1 + 8, trigger->geometry().top());
  // The picker's mask must cover the whole voice rect; otherwise taps on the voice button would
  // fall through to the table.
  EXPECT_EQ(picker.mask().intersected(voice->geometry()), QRegion(voice->geometry()));
}

TEST(ReactionBubble, MotionPopsFadesAndRises) {
  struct Case {
    double t;
    double scale;
    double opacity;
    double lift;
  };
  // Each row holds t followed by the expected scale, opacity and lift, with 6 as the lift
  // argument. The bubble starts at scale 0.4, invisible, and lifted by the full 6. By mid-run it
  // sits at full size and opacity. It fades only near the end: opacity is 0.5 at 0.97 and 0 at 1.
  for (const Case& c : std::vector<Case>{{0, 0.4, 0, 6}, {0.5, 1, 1, 0}, {0.94, 1, 1, 0}, {0.97, 1, 0.5, 0}, {1, 1, 0, 0}}) {
    const ReactionBubbleMotion m = reactionBubbleMotion(c.t, 6);
    EXPECT_NEAR(m.scale, c.scale, 1e-6) << c.t;
    EXPECT_NEAR(m.opacity, c.opacity, 1e-6) << c.t;
    EXPECT_NEAR(m.lift, c.lift, 1e-6) << c.t;
  }
  // Between the start and mid-run the scale passes above 1 before settling back.
  EXPECT_GT(reactionBubbleMotion(0.05, 4).scale, 1.0) << "overshoots on the way in";
}

TEST(ReactionBubble, ANewIdReplaysTheSameIdOrNoneDoesNot) {
  FrameClock clock;
  clock.setMode(FrameClock::Mode::manual);
  EmoteBubble bubble(ActiveEmote{QStringLiteral("nice"), 1}, nullptr, &clock);
  EXPECT_EQ(bubble.sizeHint(), QSize(129, 129));
  // 2100 ms gives t = 0.5, so one full run lasts 4200 ms on this clock.
  clock.advance(2100);
  EXPECT_NEAR(bubble.t(), 0.5, 1e-6);
  // The same code with the same id counts as the same reaction, so t is kept.
  bubble.setEmote(ActiveEmote{QStringLiteral("nice"), 1});
  EXPECT_NEAR(bubble.t(), 0.5, 1e-6);
  // A new id restarts the run at t = 0, even with an unchanged code.
  bubble.setEmote(ActiveEmote{QStringLiteral("nice"), 2});
  EXPECT_NEAR(bubble.t(), 0, 1e-6);
  clock.advance(1000);
  // Clearing the emote does not reset t. After 1000 more ms it is about 1000 / 4200 ≈ 0.24, past
  // 0.2.
  bubble.setEmote(std::nullopt);
  EXPECT_GT(bubble.t(), 0.2);

  StickerBubble unknown(ActiveSticker{QStringLiteral("sticker:nope"), 1}, nullptr, &clock);
  // An unknown sticker code and no sticker at all both give a zero size hint. The empty bubble
  // also lets mouse events pass through it.
  EXPECT_EQ(unknown.sizeHint(), QSize(0, 0));
  StickerBubble none(std::nullopt, nullptr, &clock);
  EXPECT_EQ(none.sizeHint(), QSize(0, 0));
  EXPECT_TRUE(none.testAttribute(Qt::WA_TransparentForMouseEvents));
}

}  // namespace
}  // namespace zolv::kit_reaction_picker_test
