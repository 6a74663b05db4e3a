// Where a prompt over the table stands: as designed where it fits, else
// smaller down the middle, else aside, its lines never over a trick card and
// its panel never over a seat.

#include <gtest/gtest.h>

#include <QRectF>

#include <algorithm>
#include <optional>
#include <string>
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
    PromptRoom room;
    room.window = QRectF(0, 0, 800, 600);
    room.ceilY = 50;
    room.floorY = 550;
    room.seats = c.seats;
    room.trick = c.trick;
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

}  // namespace
}  // namespace zolv::prompt_fit_test
