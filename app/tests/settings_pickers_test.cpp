// The avatar and background dialogs: pending choice, what the buttons write,
// how each dialog may be dismissed, the selected marks.

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>

#include "event_loop_support.h"
#include "platform/analytics.h"
#include "platform/key_value_store.h"
#include "settings/avatar_picker_dialog.h"
#include "settings/background_picker_dialog.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/modal_overlay.h"
#include "widgets/paint/preferences.h"
#include "widgets/table/table_backdrop.h"

namespace zolv::settings_pickers_test {
namespace {

// A shown 800 by 700 window for the dialogs to open over.
struct Window {
  QWidget widget;
  Window() {
    widget.resize(800, 700);
    widget.show();
  }
};

// A fatal assertion inside this helper ends only the helper, not the test that called it.
void click(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Presses at (3, 3) in the overlay's own coordinates, which these tests treat as a press outside
// the dialog.
void pressOutside(ModalOverlay* overlay) { QTest::mouseClick(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3)); }

void pressEscape(ModalOverlay* overlay) { QTest::keyClick(overlay, Qt::Key_Escape); }

// The first-run picker ignores an outside press, Escape and the Back mouse button. Confirming
// without a tap stores the default male_1, and no analytics event is recorded.
TEST(AvatarPicker, FirstRunContinueAtOnceStoresTheDefaultAndCannotBeDismissed) {
  MemoryKeyValueStore store;
  ScopedKeyValueStore use(&store);
  RecordingAnalytics analytics;
  ScopedAnalytics useAnalytics(&analytics);
  UserAvatarPreference avatar;
  Window window;
  bool closed = false;
  showAvatarPickerDialog(&window.widget, avatar).then([&closed] { closed = true; });
  ModalOverlay* dialog = ModalOverlay::find(&window.widget, kAvatarPickerDialogName);
  ASSERT_NE(dialog, nullptr);
  pressOutside(dialog);
  pressEscape(dialog);
  // The Back mouse button is the third dismissal attempt. The overlay must still be unfinished
  // after all three.
  QTest::mouseClick(dialog, Qt::BackButton, Qt::NoModifier, QPoint(3, 3));
  EXPECT_FALSE(dialog->isFinished());

  auto* panel = qobject_cast<AvatarPickerPanel*>(dialog->content());
  ASSERT_NE(panel, nullptr);
  // Before any tap the grid marks the default id, male_1.
  EXPECT_EQ(panel->grid()->markedIds(), QStringList{"male_1"});
  click(panel->confirmButton());
  spinUntil([&closed] { return closed; });
  EXPECT_TRUE(closed);
  EXPECT_EQ(store.values().at(kUserAvatarKey), "male_1");
  EXPECT_TRUE(avatar.hasChosenAvatar());
  EXPECT_TRUE(analytics.events.empty());

  // The next start finds the choice made.
  UserAvatarPreference nextRun;
  // A fresh preference reading the same store, which is still installed by `use`, finds the choice
  // that the dialog wrote.
  nextRun.load();
  EXPECT_TRUE(nextRun.hasChosenAvatar());
}

TEST(AvatarPicker, ATapMovesTheOneMarkAndADismissedChangeKeepsTheOldAvatar) {
  MemoryKeyValueStore store;
  ScopedKeyValueStore use(&store);
  UserAvatarPreference avatar;
  // Sets the avatar before the dialog opens. The later check of the store finds this value,
  // because the dismissed dialog writes nothing.
  avatar.setAvatarKey(QStringLiteral("female_2"));
  Window window;
  showChangeAvatarDialog(&window.widget, avatar);
  ModalOverlay* dialog = ModalOverlay::find(&window.widget, kChangeAvatarDialogName);
  ASSERT_NE(dialog, nullptr);
  auto* panel = qobject_cast<AvatarPickerPanel*>(dialog->content());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->grid()->markedIds(), QStringList{"female_2"});
  // A tap only moves the pending choice and the single mark. The preference and the store keep
  // female_2 until the dialog is confirmed.
  click(panel->grid()->cell(QStringLiteral("neutral_3")));
  EXPECT_EQ(panel->pending(), QStringLiteral("neutral_3"));
  EXPECT_EQ(panel->grid()->markedIds(), QStringList{"neutral_3"});
  // Unlike the first-run picker, the change dialog closes on an outside press and drops the
  // pending choice.
  pressOutside(dialog);
  EXPECT_TRUE(dialog->isFinished());
  EXPECT_EQ(avatar.avatarKey(), QStringLiteral("female_2"));
  EXPECT_EQ(store.values().at(kUserAvatarKey), "female_2");

  // A second change dialog shows that Escape dismisses it too.
  showChangeAvatarDialog(&window.widget, avatar);
  dialog = ModalOverlay::find(&window.widget, kChangeAvatarDialogName);
  ASSERT_NE(dialog, nullptr);
  pressEscape(dialog);
  EXPECT_TRUE(dialog->isFinished());
}

TEST(AvatarPicker, NoMarkForAnIdOutsideTheCatalogue) {
  // The grid is built with no parent. An id not in the catalogue leaves every cell unmarked, and a
  // known id set later marks exactly that cell.
  AvatarPickerGrid grid(QStringLiteral("dragon_9"), nullptr);
  EXPECT_TRUE(grid.markedIds().isEmpty());
  grid.setSelected(QStringLiteral("male_2"));
  EXPECT_EQ(grid.markedIds(), QStringList{"male_2"});
}

// A failed write keeps the change dialog open (the player may dismiss it),
// but not the first run's picker, which nothing else closes: the choice holds
// for the run and the player goes on.
TEST(AvatarPicker, AFailingSetterKeepsOnlyTheChangeDialogOpen) {
  // Every write to this store fails. Both dialog kinds run against it in turn.
  MemoryKeyValueStore failing;
  failing.failWrites = true;
  ScopedKeyValueStore use(&failing);
  struct Case {
    // Both show functions share this signature, so one loop drives both dialogs.
    QFuture<void> (*show)(QWidget*, UserAvatarPreference&);
    const char* name;
    bool staysOpen;
  };
  // The change dialog should stay open after the failed write. The first-run picker should close
  // anyway.
  for (const Case& c : {Case{showChangeAvatarDialog, kChangeAvatarDialogName, true},
                        Case{showAvatarPickerDialog, kAvatarPickerDialogName, false}}) {
    SCOPED_TRACE(c.name);
    UserAvatarPreference avatar;
    Window window;
    bool closed = false;
    c.show(&window.widget, avatar).then([&closed] { closed = true; });
    ModalOverlay* dialog = ModalOverlay::find(&window.widget, c.name);
    ASSERT_NE(dialog, nullptr);
    auto* panel = qobject_cast<AvatarPickerPanel*>(dialog->content());
    ASSERT_NE(panel, nullptr);
    // Picks neutral_3 and confirms, which triggers the write that fails.
    click(panel->grid()->cell(QStringLiteral("neutral_3")));
    click(panel->confirmButton());
    if (c.staysOpen) {
      // Two passes of the event loop give the confirmation's queued work a chance to run before
      // the dialog is checked. The same overlay must still be found under its name.
      QCoreApplication::processEvents();
      QCoreApplication::processEvents();
      EXPECT_FALSE(dialog->isFinished());
      EXPECT_EQ(ModalOverlay::find(&window.widget, c.name), dialog);
    } else {
      spinUntil([&closed] { return closed; });
      EXPECT_TRUE(closed);
    }
    // In both cases the in-memory preference holds the new choice even though the store refused
    // it.
    EXPECT_EQ(avatar.avatarKey(), QStringLiteral("neutral_3"));
  }
}

// The default style is black. Saving it unchanged still writes "black" to the store, and no
// analytics event is recorded.
TEST(BackgroundPicker, SaveWithTheSameStyleWritesAgainWithoutAnEvent) {
  MemoryKeyValueStore store;
  ScopedKeyValueStore use(&store);
  RecordingAnalytics analytics;
  ScopedAnalytics useAnalytics(&analytics);
  TableBackgroundPreference background;
  Window window;
  bool closed = false;
  showChangeBackgroundDialog(&window.widget, background).then([&closed] { closed = true; });
  ModalOverlay* dialog = ModalOverlay::find(&window.widget, kChangeBackgroundDialogName);
  ASSERT_NE(dialog, nullptr);
  auto* panel = qobject_cast<BackgroundPickerPanel*>(dialog->content());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->grid()->markedStyles(), std::vector<TableBackgroundStyle>{TableBackgroundStyle::black});
  click(panel->saveButton());
  spinUntil([&closed] { return closed; });
  EXPECT_EQ(store.values().at(kTableBackgroundKey), "black");
  EXPECT_TRUE(analytics.events.empty());
}

TEST(BackgroundPicker, ATapMovesTheMarkOnlySaveWritesAndDismissingChangesNothing) {
  MemoryKeyValueStore store;
  ScopedKeyValueStore use(&store);
  TableBackgroundPreference background;
  Window window;
  showChangeBackgroundDialog(&window.widget, background);
  ModalOverlay* dialog = ModalOverlay::find(&window.widget, kChangeBackgroundDialogName);
  ASSERT_NE(dialog, nullptr);
  auto* panel = qobject_cast<BackgroundPickerPanel*>(dialog->content());
  // A tap on a swatch moves the mark only. The preference keeps black until Save.
  click(panel->grid()->swatch(TableBackgroundStyle::redFelt));
  EXPECT_EQ(panel->grid()->markedStyles(), std::vector<TableBackgroundStyle>{TableBackgroundStyle::redFelt});
  EXPECT_EQ(background.style(), TableBackgroundStyle::black);
  pressOutside(dialog);
  EXPECT_TRUE(dialog->isFinished());
  EXPECT_EQ(background.style(), TableBackgroundStyle::black);
  // After the dismissal the key is absent from the store, not merely unchanged.
  EXPECT_EQ(store.values().count(kTableBackgroundKey), 0u);

  showChangeBackgroundDialog(&window.widget, background);
  dialog = ModalOverlay::find(&window.widget, kChangeBackgroundDialogName);
  panel = qobject_cast<BackgroundPickerPanel*>(dialog->content());
  click(panel->grid()->swatch(TableBackgroundStyle::greenFelt));
  click(panel->saveButton());
  // QPointer turns null if the finished overlay is deleted, so the wait stops both when the dialog
  // is only finished and when it is gone.
  spinUntil([dialog = QPointer<ModalOverlay>(dialog)] { return dialog == nullptr || dialog->isFinished(); });
  EXPECT_EQ(background.style(), TableBackgroundStyle::greenFelt);
}

}  // namespace
}  // namespace zolv::settings_pickers_test
