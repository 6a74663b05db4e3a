// The "Continue Playing" page: sections, card texts, the empty state, taps
// and presses, and a table forgotten while the page is open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>
#include <vector>

#include "multiplayer/recent_matches_screen.h"
#include "platform/haptic_feedback.h"
#include "platform/key_value_store.h"

namespace zolv::online_recent_matches_test {
namespace {

// Tests the recent-matches page by building it through a rig that holds an in-memory store, the
// remembered online tables and a log of what was chosen. The tests then check the page's sections,
// card texts, empty state, the tap and drag-off handling with haptics, and cards dropping out live
// when a table is forgotten. kNow is the page's clock.
constexpr std::int64_t kNow = 1'800'000'000'000;

struct Rig {
  // The tables' clock runs 30 seconds behind the page's kNow, so every remembered table reads
  // "Joined just now".
  Rig() : recent(store, [] { return kNow - 30'000; }) {}

  RecentMatchesScreen* open(std::optional<OfflineMatchDraft> draft = std::nullopt) {
    RecentMatchesInputs inputs;
    inputs.recentTables = &recent;
    inputs.offlineDraft = std::move(draft);
    // Each choice appends the match id, or "draft" for the offline draft, so tests can compare
    // what fired and in what order.
    inputs.onChooseTable = [this](const SavedMatch& m) { chosen.push_back(m.matchId); };
    inputs.onChooseDraft = [this](const OfflineMatchDraft&) { chosen.push_back("draft"); };
    inputs.onBack = [] {};
    inputs.now = [] { return kNow; };
    screen = std::make_unique<RecentMatchesScreen>(std::move(inputs));
    // A 400-wide page is wider than the 320-wide empty column, so the column's width is its own
    // and not the page's.
    screen->resize(400, 700);
    screen->show();
    return screen.get();
  }

  MemoryKeyValueStore store;
  LastOnlineMatch recent;
  std::vector<std::string> chosen;
  // Declared last, so it is destroyed before the table list it points to and the callbacks that
  // capture this rig.
  std::unique_ptr<RecentMatchesScreen> screen;
};

void mouse(QWidget* widget, QEvent::Type type, QPointF at) {
  // A release reports no buttons still held, while a press reports the left one held.
  QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  // The event is delivered synchronously, so the card's state can be checked on the next line.
  QApplication::sendEvent(widget, &event);
}

TEST(RecentMatches, EmptyDraftOnlyAndTablesOnly) {
  {
    Rig rig;
    RecentMatchesScreen* page = rig.open();
    EXPECT_TRUE(page->showsEmptyState());
    EXPECT_TRUE(page->cards().empty());
    // Laid out as a column 320 wide (the page is wider): the two texts use
    // its width, one under the other, and show whole.
    QApplication::processEvents();
    const QWidget* column = page->findChild<QWidget*>(QStringLiteral("emptyColumn"));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->width(), 320);
    std::vector<const QLabel*> texts;
    for (const QLabel* label : column->findChildren<QLabel*>()) texts.push_back(label);
    ASSERT_EQ(texts.size(), 2u);
    // findChildren gives no order by position, so sorting by y puts the top text first.
    std::sort(texts.begin(), texts.end(), [](const QLabel* a, const QLabel* b) { return a->y() < b->y(); });
    EXPECT_EQ(texts[0]->text(), "No active tables");
    for (const QLabel* text : texts) {
      EXPECT_EQ(text->width(), 320);
      // A height at least heightForWidth means the wrapped text is not clipped.
      EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    }
    EXPECT_LE(texts[0]->geometry().bottom(), texts[1]->y());
  }
  {
    Rig rig;
    OfflineMatchDraft draft;
    draft.gameType = GameType::yorn;
    // Two hours back is past "just now", so the line takes the relative-time formatter's wording.
    draft.savedAt = kNow - 2 * 3600 * 1000;
    RecentMatchesScreen* page = rig.open(draft);
    EXPECT_FALSE(page->showsEmptyState());
    EXPECT_EQ(page->sections(), QStringList{"Offline"});
    ASSERT_EQ(page->cards().size(), 1u);
    // The expected line is built with the same formatter, so the test does not depend on its exact
    // wording.
    EXPECT_EQ(page->cards().front()->content().title(), "3v3");
    EXPECT_EQ(page->cards().front()->content().lines.front(),
              QString::fromUtf8("Offline \u00B7 ") + QString::fromStdString(formatSavedAtRelative(draft.savedAt, kNow)));
  }
  {
    Rig rig;
    rig.recent.remember(GameType::kavro, "AAAAAA", "m1", std::nullopt);
    // Remembered later, this table comes first; seat 0 reads "Seat 1", and the table without a
    // seat gets no seat line.
    rig.recent.remember(GameType::yorn, "BBBBBB", "m2", 0);
    RecentMatchesScreen* page = rig.open();
    EXPECT_EQ(page->sections(), QStringList{"Online"});
    ASSERT_EQ(page->cards().size(), 2u);
    // Newest first; a seat reads one-based; no seat, no line.
    EXPECT_EQ(page->cards()[0]->content().lines,
              (std::vector<QString>{"BBBBBB", "Seat 1", "Joined just now"}));
    EXPECT_TRUE(page->cards()[0]->content().biddingChip());
    EXPECT_EQ(page->cards()[1]->content().lines, (std::vector<QString>{"AAAAAA", "Joined just now"}));
  }
}

TEST(RecentMatches, JoinedLabels) {
  EXPECT_EQ(recentJoinedLabel(kNow - 30'000, kNow), "Joined just now");
  // Two hours back, the label becomes "Joined " plus the formatter's text.
  const std::int64_t twoHours = kNow - 2 * 3600 * 1000;
  EXPECT_EQ(recentJoinedLabel(twoHours, kNow),
            QStringLiteral("Joined ") + QString::fromStdString(formatSavedAtRelative(twoHours, kNow)));
}

TEST(RecentMatches, ATapChoosesWithALightImpactAndADragOffFiresNothing) {
  Rig rig;
  rig.recent.remember(GameType::kavro, "AAAAAA", "m1", 2);
  RecentMatchesScreen* page = rig.open();
  RecentMatchCard* card = page->cards().front();
  RecordingHaptics haptics;
  // From here on, haptics go to the recorder, so the drag-off below would show up if it fired any.
  ScopedHaptics useHaptics(&haptics);

  mouse(card, QEvent::MouseButtonPress, QPointF(20, 20));
  EXPECT_TRUE(card->isPressed());
  // Leaving the card clears both pressed and hovered, so the release outside it chooses nothing.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(card, &leave);
  EXPECT_FALSE(card->isPressed());
  EXPECT_FALSE(card->isHovered());
  mouse(card, QEvent::MouseButtonRelease, QPointF(-20, -20));
  EXPECT_TRUE(rig.chosen.empty());

  mouse(card, QEvent::MouseButtonPress, QPointF(20, 20));
  mouse(card, QEvent::MouseButtonRelease, QPointF(20, 20));
  EXPECT_EQ(rig.chosen, std::vector<std::string>{"m1"});
  // Only the real tap gives feedback, and it is a single light impact.
  EXPECT_EQ(haptics.events, std::vector<HapticKind>{HapticKind::lightImpact});
}

TEST(RecentMatches, AForgottenTableGoesAtOnce) {
  Rig rig;
  rig.recent.remember(GameType::kavro, "AAAAAA", "m1", 2);
  rig.recent.remember(GameType::kavro, "BBBBBB", "m2", 2);
  RecentMatchesScreen* page = rig.open();
  ASSERT_EQ(page->cards().size(), 2u);
  // Forgetting a table while the page is open drops its card at once, with no reopen.
  rig.recent.forget("m2");
  ASSERT_EQ(page->cards().size(), 1u);
  EXPECT_EQ(page->cards().front()->content().lines.front(), "AAAAAA");
  rig.recent.forget("m1");
  // Forgetting the last table switches the page to its empty state.
  EXPECT_TRUE(page->showsEmptyState());
}

}  // namespace
}  // namespace zolv::online_recent_matches_test
