// Where a prompt over the table stands: as designed where it fits, else
// smaller down the middle, else aside, its lines never over a trick card, its
// panel never over a seat and over a trick card only where no place leaves
// the trick in view.

#include <gtest/gtest.h>

#include <QRectF>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "player/seat_room.h"

namespace zolv::prompt_fit_test {
namespace {

// A panel of 300 x 200 at rest in the middle of an 800 x 600 window, with a
// title line across its top.
const QRectF kPanel(250, 150, 300, 200);
const QRectF kTitle(300, 166, 200, 22);

QRectF placed(const QRectF& r, const PromptFit& fit) {
  const QPointF c = kPanel.center();
  return QRectF(c + (r.topLeft() - c) * fit.scale + fit.shift, r.size() * fit.scale);
}

bool meets(const QRectF& a, const QRectF& b) {
  const QRectF common = a.intersected(b);
  return common.width() > 0.01 && common.height() > 0.01;
}

// The 800 x 600 window's room between a ceiling at 50 and a floor at
// `floorY`, with these seats and trick cards to keep clear.
PromptRoom roomOf(std::vector<QRectF> seats, std::vector<QRectF> trick, double floorY = 550) {
  PromptRoom room;
  room.window = QRectF(0, 0, 800, 600);
  room.ceilY = 50;
  room.floorY = floorY;
  room.seats = std::move(seats);
  room.trick = std::move(trick);
  return room;
}

struct FitCase {
  std::string name;
  std::vector<QRectF> seats;
  std::vector<QRectF> trick;
  double expectedScale;
  bool centred;
  bool fitsSomewhere;
  // The least height of the panel's legible form (its text kept readable);
  // none: the fit of a panel scaled alike.
  std::optional<double> legibleHeight;
  bool uniform;
};

TEST(PromptFit, PlacesThePanelClearOfSeatsAndItsLinesClearOfTheTrick) {
  const QRectF topSeat(350, 0, 100, 140);
  const QRectF ownSeat(350, 330, 100, 150);
  const std::vector<FitCase> cases{
      {"room as designed", {}, {}, 1, true, true, std::nullopt, false},
      // Between the top seat and the own seat the band is 190 high.
      {"a band too short", {topSeat, ownSeat}, {}, 0.95, true, true, std::nullopt, false},
      // The title moves below the trick's top card.
      {"a card under the title", {}, {QRectF(370, 140, 60, 84)}, 1, true, true, std::nullopt, false},
      // A column of cards down the middle: the panel stands beside it.
      {"the middle full of cards", {}, {QRectF(370, 50, 60, 500)}, 1, false, true, std::nullopt, false},
      // A card under the panel where it is designed, its title clear of it:
      // no height down the middle leaves the card in view, so the panel
      // stands beside it.
      {"a card under the panel", {}, {QRectF(370, 200, 60, 200)}, 1, false, true, std::nullopt, false},
      {"no room anywhere", {QRectF(0, 0, 800, 600)}, {}, 1, true, false, std::nullopt, false},
      // Its legible form keeps 170 of its height: it fits the band as it is.
      {"a band too short, kept legible", {topSeat, ownSeat}, {}, 0.95, true, true, 170, false},
      // Its legible form never is less than 195 high: beside the middle at
      // its size; with no room beside it either, alike all over.
      {"a band too short to keep it legible", {topSeat, ownSeat}, {}, 1, false, true, 195, false},
      {"no room to keep it legible", {topSeat, ownSeat, QRectF(0, 0, 255, 600), QRectF(545, 0, 255, 600)}, {}, 0.95,
       true, true, 195, true},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PromptRoom room = roomOf(c.seats, c.trick);
    PromptFit fit;
    if (c.legibleHeight) {
      const auto shapeAt = [&](double scale, bool uniform) {
        PromptShape shape{placed(kPanel, PromptFit{{}, scale}), {placed(kTitle, PromptFit{{}, scale})}};
        if (!uniform) {
          const double h = std::max(shape.panel.height(), std::min(kPanel.height(), *c.legibleHeight));
          shape.panel = QRectF(shape.panel.left(), kPanel.center().y() - h / 2, shape.panel.width(), h);
        }
        return shape;
      };
      fit = fitPrompt(shapeAt, room, 100);
    } else {
      fit = fitPrompt(kPanel, {kTitle}, room, 100);
    }
    EXPECT_DOUBLE_EQ(fit.scale, c.expectedScale);
    EXPECT_EQ(fit.uniform, c.uniform);
    const QRectF panel = placed(kPanel, fit);
    const QRectF title = placed(kTitle, fit);
    if (c.centred) {
      EXPECT_NEAR(panel.center().x(), 400, 0.01);
    }
    if (!c.fitsSomewhere) {
      EXPECT_EQ(fit.shift, QPointF(0, 0));
      continue;
    }
    EXPECT_TRUE(room.window.contains(panel));
    EXPECT_GE(panel.top(), room.ceilY);
    EXPECT_LE(panel.bottom(), room.floorY);
    for (const QRectF& seat : c.seats) EXPECT_FALSE(meets(panel, seat));
    for (const QRectF& card : c.trick) {
      EXPECT_FALSE(meets(title, card));
      // Where it can, the panel leaves the trick in view.
      EXPECT_FALSE(meets(panel, card));
    }
  }
  // Where no place leaves the trick in view, the panel covers it rather
  // than go nowhere, its title still off the cards.
  {
    const QRectF band(0, 150, 800, 300);
    const PromptFit fit = fitPrompt(kPanel, {kTitle}, roomOf({}, {band}), 100);
    EXPECT_FALSE(meets(placed(kTitle, fit), band));
    EXPECT_TRUE(meets(placed(kPanel, fit), band));
    EXPECT_GE(placed(kPanel, fit).top(), 50);
  }
  // Where the panel fits under the top seat it stays exactly as it is.
  PromptRoom open;
  open.window = QRectF(0, 0, 800, 600);
  open.ceilY = 50;
  open.floorY = 550;
  const PromptFit fit = fitPrompt(kPanel, {kTitle}, open, 100);
  EXPECT_EQ(fit.shift, QPointF(0, 0));
  // Under a lower top seat it moves down by as much.
  EXPECT_EQ(fitPrompt(kPanel, {kTitle}, open, 170).shift, QPointF(0, 20));
}

// A prompt that can stack its cards: its row form 300 x 200 that keeps 260
// of its width legible, its stacked form 160 x 300 that keeps 150 x 260.
PromptShape stackableShape(double scale, PromptForm form) {
  const QPointF c = kPanel.center();
  const bool stacked = form == PromptForm::stacked;
  QSizeF size = stacked ? QSizeF(160, 300) * scale : QSizeF(300, 200) * scale;
  if (form != PromptForm::uniform) {
    size = size.expandedTo(stacked ? QSizeF(150, 260) : QSizeF(260, 0));
  }
  const QRectF panel(c - QPointF(size.width() / 2, size.height() / 2), size);
  // The title across the panel's top.
  return PromptShape{panel, {QRectF(panel.left() + 10, panel.top() + 10, panel.width() - 20, 22)}};
}

TEST(PromptFit, AStackablePromptStacksWhereItsRowHasNoRoom) {
  struct StackCase {
    std::string name;
    std::vector<QRectF> seats;
    std::vector<QRectF> trick;
    bool stacked;
    bool uniform;
    double expectedScale;
    bool centred;
  };
  const std::vector<StackCase> cases{
      {"room for the row", {}, {}, false, false, 1, true},
      // Seats down both sides leave a middle 220 wide: the row never fits.
      {"a narrow middle", {QRectF(0, 0, 290, 600), QRectF(510, 0, 290, 600)}, {}, true, false, 1, true},
      // The middle 220 wide and 265 high between the top seat and the own
      // seat: the stacked form shrinks to fit (its legible floor is lower).
      {"a narrow, short middle",
       {QRectF(0, 0, 290, 600), QRectF(510, 0, 290, 600), QRectF(290, 0, 220, 160), QRectF(290, 425, 220, 175)},
       {},
       true,
       false,
       0.875,
       true},
      // The same middle with a card under the stacked title: the title keeps
      // off it, the panel beside it in the middle.
      {"a narrow middle with a card", {QRectF(0, 0, 290, 600), QRectF(510, 0, 290, 600)}, {QRectF(370, 60, 60, 84)},
       true, false, 1, true},
  };
  for (const StackCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PromptRoom room = roomOf(c.seats, c.trick);
    const PromptFit fit = fitStackablePrompt(stackableShape, room, 100, 0.55, 0.3);
    EXPECT_EQ(fit.stacked, c.stacked);
    EXPECT_EQ(fit.uniform, c.uniform);
    EXPECT_DOUBLE_EQ(fit.scale, c.expectedScale);
    const PromptForm form = fit.uniform ? PromptForm::uniform : fit.stacked ? PromptForm::stacked : PromptForm::legible;
    const PromptShape shape = stackableShape(fit.scale, form);
    const QRectF panel = shape.panel.translated(fit.shift);
    if (c.centred) {
      EXPECT_NEAR(panel.center().x(), 400, 0.01);
    }
    EXPECT_TRUE(room.window.contains(panel));
    EXPECT_GE(panel.top(), room.ceilY);
    EXPECT_LE(panel.bottom(), room.floorY);
    for (const QRectF& seat : c.seats) EXPECT_FALSE(meets(panel, seat));
    for (const QRectF& card : c.trick) EXPECT_FALSE(meets(shape.lines.front().translated(fit.shift), card));
  }
  // A prompt that cannot stack never does, and fits as before.
  PromptRoom narrow;
  narrow.window = QRectF(0, 0, 800, 600);
  narrow.ceilY = 50;
  narrow.floorY = 550;
  narrow.seats = {QRectF(0, 0, 290, 600), QRectF(510, 0, 290, 600)};
  const auto rowOnly = [](double scale, bool uniform) {
    return stackableShape(scale, uniform ? PromptForm::uniform : PromptForm::legible);
  };
  const PromptFit fit = fitPrompt(rowOnly, narrow, 100, 0.55, 0.3);
  EXPECT_FALSE(fit.stacked);
  EXPECT_TRUE(fit.uniform);
}

// With no room above the hand, a prompt may stand over its upper part
// (where the hand takes no taps then), its title still above the hand: the
// row of cards first, nearest to the hand's top edge.
TEST(PromptFit, WithNoRoomAboveTheHandThePromptStandsOverItsUpperPart) {
  // Legible forms that keep 120 (row) and 260 (stacked) of their height.
  const auto shapeAt = [](double scale, PromptForm form) {
    PromptShape shape = stackableShape(scale, form);
    if (form == PromptForm::legible) {
      const double h = std::max(shape.panel.height(), 120.0);
      shape.panel = QRectF(shape.panel.left(), kPanel.center().y() - h / 2, shape.panel.width(), h);
      shape.lines = {QRectF(shape.panel.left() + 10, shape.panel.top() + 10, shape.panel.width() - 20, 22)};
    }
    return shape;
  };
  // Seats over all of the table but a band 70 high over the hand.
  PromptRoom room = roomOf({QRectF(0, 50, 800, 330)}, {}, 450);
  for (const bool overHand : {false, true}) {
    SCOPED_TRACE(overHand);
    if (overHand) room.handFloorY = 600;
    const PromptFit fit = fitStackablePrompt(shapeAt, room, 100, 0.55, 0.3);
    if (!overHand) {
      // Nowhere above the hand, and not allowed over it: as designed.
      EXPECT_EQ(fit.shift, QPointF(0, 0));
      EXPECT_FALSE(fit.stacked);
      continue;
    }
    EXPECT_FALSE(fit.uniform);
    EXPECT_FALSE(fit.stacked);
    EXPECT_DOUBLE_EQ(fit.scale, 1);
    const PromptShape shape = shapeAt(fit.scale, PromptForm::legible);
    const QRectF panel = shape.panel.translated(fit.shift);
    EXPECT_NEAR(panel.top(), 380, 0.01);
    EXPECT_GT(panel.bottom(), room.floorY);
    EXPECT_LE(panel.bottom(), 600);
    EXPECT_LE(shape.lines.front().translated(fit.shift).bottom(), room.floorY);
  }
}

}  // namespace
}  // namespace zolv::prompt_fit_test
