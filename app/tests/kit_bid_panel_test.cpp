// The six-player bid panel: what it shows for each round and minimum, the
// stepper's bounds, and the bid that is reported once, after its flight,
// driven by synthetic taps on the manual clock.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <cstdlib>
#include <memory>
#include <vector>

#include "widgets/chrome/chrome_buttons.h"
#include "widgets/paint/frame_clock.h"
#include "gallery/kit_gallery_entries.h"
#include "yorn/widgets/bid_panel.h"

namespace zolv::kit_bid_panel_test {
namespace {

// The em dash that joins the title's words in rounds 1 and 2.
const QString kDash = QStringLiteral("\u2014");

// Sends a left press and release at the widget's centre with sendEvent, so the handlers run before
// tap returns, without the event queue.
void tap(QWidget* widget) {
  const QPointF at = QRectF(widget->rect()).center();
  const QPointF global = widget->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &release);
}

TEST(KitBidPanel, ValuesOfEachRound) {
  struct Case {
    int round;
    int minimum;
    std::optional<int> bid;
    std::optional<QString> name;
    QString title;
    QString subtitle;
    int amount;
    bool minus;
    bool plus;
    bool canBid;
  };
  // Round 1 shows the minimum, round 2 names the last bidder and round 3 is the dealer's call.
  // Minus is off at the minimum and plus is off at 8. A minimum of 9 leaves 8 shown with no bid
  // possible.
  const Case cases[] = {
      {1, 6, std::nullopt, std::nullopt, "Bidding " + kDash + " round 1", "Minimum bid: 6", 6, false, true, true},
      {2, 8, 7, QStringLiteral("<b>Ana</b>"), "Bidding " + kDash + " round 2", "<b>Ana</b> bid 7", 8, false, false,
       true},
      {3, 8, 7, std::nullopt, QStringLiteral("Dealer's last call"), "Current bid: 7", 8, false, false, true},
      {1, 9, std::nullopt, std::nullopt, "Bidding " + kDash + " round 1", "Minimum bid: 9", 8, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subtitle.toStdString());
    // The starting amount is the minimum kept within 1 and kMaxBid, so the fourth case's 9 becomes
    // 8.
    const BidPanelValues v = bidPanelValues(c.round, c.minimum, c.bid, c.name, std::clamp(c.minimum, 1, kMaxBid));
    EXPECT_EQ(v.title, c.title);
    EXPECT_EQ(v.subtitle, c.subtitle);
    EXPECT_EQ(v.shownAmount, c.amount);
    EXPECT_EQ(v.minusEnabled, c.minus);
    EXPECT_EQ(v.plusEnabled, c.plus);
    EXPECT_EQ(v.canBid, c.canBid);
    EXPECT_EQ(v.bidLabel, QStringLiteral("Bid ") + QString::number(c.amount));
  }
}

// The widget, with its real buttons on the felt wash, draws what the static
// paint draws.
TEST(KitBidPanel, WidgetMatchesItsPaint) {
  GalleryRequest request;
  request.state = {QStringLiteral("round=2"), QStringLiteral("min=8"), QStringLiteral("bid=7"),
                   QStringLiteral("name=Ana")};
  const QImage painted = renderGalleryEntry(QStringLiteral("bid_panel"), request);
  // The second render adds the widget flag, so one image is the static paint and the other the
  // live widget.
  request.state << QStringLiteral("widget");
  const QImage widget = renderGalleryEntry(QStringLiteral("bid_panel"), request);
  ASSERT_EQ(painted.size(), widget.size());
  int differing = 0;
  // Every third pixel on both axes is sampled. A pixel differs when its red, green and blue gaps
  // add up to more than 24.
  for (int y = 0; y < painted.height(); y += 3) {
    for (int x = 0; x < painted.width(); x += 3) {
      const QRgb a = painted.pixel(x, y);
      const QRgb b = widget.pixel(x, y);
      differing += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24;
    }
  }
  // width*height/9 is the sample count; at 900x900 that is 90000 samples, so fewer than 900 may
  // differ.
  EXPECT_LT(differing, painted.width() * painted.height() / 9 / 100);  // under 1 %
}

class KitBidPanelWidget : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_unique<QWidget>();
    window_->resize(800, 600);
    // The window owns the panel through Qt parenting, and the panel's default inputs start the
    // amount at 6.
    panel_ = new BidPanel([this](int amount) { bids_.push_back(amount); }, [this] { ++passes_; }, window_.get(),
                          &clock_);
    // The panel fills the 800x600 window, so its centre is (400, 300).
    panel_->setGeometry(window_->rect());
  }

  // Declared first, the clock is destroyed last, after the window and the panel that uses it.
  FrameClock clock_{FrameClock::Mode::manual};
  std::unique_ptr<QWidget> window_;
  BidPanel* panel_ = nullptr;
  std::vector<int> bids_;
  int passes_ = 0;
};

TEST_F(KitBidPanelWidget, StepperWalksUpToEight) {
  window_->show();
  EXPECT_EQ(panel_->values().shownAmount, 6);
  EXPECT_FALSE(panel_->minusButton()->isLive());
  EXPECT_TRUE(panel_->plusButton()->isLive());
  // The stepper runs from 6 to 8. A tap on a button that is off is ignored, and pass reaches only
  // the pass callback.
  tap(panel_->minusButton());  // off: nothing
  EXPECT_EQ(panel_->values().shownAmount, 6);
  tap(panel_->plusButton());
  EXPECT_EQ(panel_->values().shownAmount, 7);
  tap(panel_->plusButton());
  EXPECT_EQ(panel_->values().shownAmount, 8);
  EXPECT_FALSE(panel_->plusButton()->isLive());
  EXPECT_TRUE(panel_->minusButton()->isLive());
  tap(panel_->plusButton());
  EXPECT_EQ(panel_->values().shownAmount, 8);
  EXPECT_EQ(panel_->values().bidLabel, QStringLiteral("Bid 8"));
  tap(panel_->passButton());
  EXPECT_EQ(passes_, 1);
  EXPECT_TRUE(bids_.empty());
}

// The panel is centred across; down the area it is centred unless it is
// given its top, and its buttons go with it.
TEST_F(KitBidPanelWidget, APanelTopMovesThePanelAndItsButtons) {
  window_->show();
  const QRectF centred = panel_->currentLayout().panel;
  EXPECT_NEAR(centred.center().y(), 300, 1);
  EXPECT_NEAR(centred.center().x(), 400, 1);
  const QPoint pass = panel_->passButton()->mapTo(panel_, QPoint(0, 0));
  panel_->setPanelTop(380);
  EXPECT_EQ(panel_->currentLayout().panel.top(), 380);
  EXPECT_EQ(panel_->currentLayout().panel.size(), centred.size());
  const QPoint moved = panel_->passButton()->mapTo(panel_, QPoint(0, 0));
  EXPECT_EQ(moved.x(), pass.x());
  // The pass button moves by the panel's shift, which is 380 less the centred top.
  EXPECT_NEAR(moved.y() - pass.y(), 380 - centred.top(), 1);
  panel_->setPanelTop(std::nullopt);
  EXPECT_EQ(panel_->currentLayout().panel, centred);
}

// A panel drawn smaller keeps its centre, and its stepper shrinks with it:
// alike all over (its pills as much smaller), or legibly (its text at 11 px,
// its title 14 px, its pills 32 px high); its buttons take their taps.
TEST_F(KitBidPanelWidget, AScaledPanelShrinksWithItsButtons) {
  struct Case {
    const char* name;
    double scale;
    bool uniform;
    double pillHeight;
    double titleSize;
    double subtitleSize;
    double pillFontSize;
  };
  // Uniform scaling multiplies every size by 0.6: pill 26.4, title 10.8, subtitle 7.8, pill font
  // 9. Legible scaling floors these at 32, 14, 11 and 11. At 0.9 the scaled 39.6, 16.2, 11.7 and
  // 13.5 all clear the floors.
  const std::vector<Case> cases{
      {"alike", 0.6, true, 0.6 * 44, 0.6 * 18, 0.6 * 13, 0.6 * 15},
      {"legibly", 0.6, false, 32, 14, 11, 11},
      {"legibly, no floor reached", 0.9, false, 0.9 * 44, 0.9 * 18, 0.9 * 13, 0.9 * 15},
  };
  window_->show();
  const BidPanelLayout full = panel_->currentLayout();
  // The cases share one panel; each taps plus then minus, so the next case starts again from 6.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel_->setPanelScale(c.scale, c.uniform);
    const BidPanelLayout small = panel_->currentLayout();
    if (c.uniform) {
      EXPECT_NEAR(small.panel.width(), c.scale * full.panel.width(), 0.01);
      EXPECT_NEAR(small.panel.height(), c.scale * full.panel.height(), 0.01);
    } else {
      EXPECT_LE(small.panel.width(), full.panel.width());
      EXPECT_LT(small.panel.height(), full.panel.height());
    }
    EXPECT_NEAR(small.panel.center().x(), 400, 1);
    EXPECT_NEAR(small.amountSize, c.scale * full.amountSize, 0.01);
    EXPECT_NEAR(small.titleSize, c.titleSize, 1e-9);
    EXPECT_NEAR(small.subtitleSize, c.subtitleSize, 1e-9);
    EXPECT_NEAR(small.pillFontSize, c.pillFontSize, 1e-9);
    const QRect pass(panel_->passButton()->mapTo(panel_, QPoint(0, 0)), panel_->passButton()->size());
    EXPECT_NEAR(pass.height(), c.pillHeight, 1.5);
    // The button as placed overlaps the layout's pass rectangle, and the shrunk buttons still take
    // taps.
    EXPECT_TRUE(QRectF(pass).intersects(small.pass));
    EXPECT_NEAR(panel_->plusButton()->width(), c.scale * 44, 1);
    const int before = panel_->values().shownAmount;
    tap(panel_->plusButton());
    EXPECT_EQ(panel_->values().shownAmount, std::min(before + 1, 8));
    tap(panel_->minusButton());
  }
  // No tap in the loop hit pass, so this one makes the count exactly 1.
  tap(panel_->passButton());
  EXPECT_EQ(passes_, 1);
}

TEST_F(KitBidPanelWidget, NewMinimumResetsTheAmountExceptInFlight) {
  window_->show();
  tap(panel_->plusButton());
  BidPanelInputs inputs = panel_->inputs();
  inputs.minimum = 7;
  // After plus brought 6 to 7, the new minimum of 7 sets the shown amount to that minimum.
  panel_->setInputs(inputs);
  EXPECT_EQ(panel_->values().shownAmount, 7);
  tap(panel_->plusButton());
  tap(panel_->bidButton());
  ASSERT_TRUE(panel_->isFlying());
  inputs.minimum = 6;
  // With a bid of 8 in flight, a lower minimum leaves the shown amount at 8.
  panel_->setInputs(inputs);
  EXPECT_EQ(panel_->values().shownAmount, 8);
}

TEST_F(KitBidPanelWidget, BidFliesThenReportsOnce) {
  window_->show();
  tap(panel_->plusButton());
  tap(panel_->bidButton());
  ASSERT_TRUE(panel_->isFlying());
  // No target: the flight ends at the area's upper middle.
  EXPECT_EQ(panel_->flightEnd(), QPointF(400, 72));
  clock_.advance(200);
  EXPECT_TRUE(bids_.empty());
  EXPECT_LT(panel_->panelOpacity(), 0.01);  // gone after 35 % of the flight
  // Taps on bid and pass while the bid is in flight are ignored.
  tap(panel_->bidButton());
  tap(panel_->passButton());
  // The report lands at exactly 420 ms: 200 + 219 is one short, and the next millisecond delivers
  // the single bid of 7.
  clock_.advance(219);
  EXPECT_TRUE(bids_.empty());
  clock_.advance(1);
  EXPECT_EQ(bids_, std::vector<int>{7});
  EXPECT_EQ(passes_, 0);
  tap(panel_->bidButton());
  clock_.advance(500);
  EXPECT_EQ(bids_, std::vector<int>{7});
}

TEST_F(KitBidPanelWidget, FlightEndsOnTheTargetKey) {
  QWidget badge(window_.get());
  // The badge spans (100,40) to (120,60), so the flight ends at its centre (110,50); the panel
  // covers the window from its origin.
  badge.setGeometry(100, 40, 20, 20);
  const LocatorKey target(QStringLiteral("bid badge"));
  LocatorRegistry::instance().attach(target, &badge);
  BidPanelInputs inputs;
  inputs.targetKey = target;
  panel_->setInputs(inputs);
  badge.raise();
  window_->show();
  tap(panel_->bidButton());
  EXPECT_EQ(panel_->flightEnd(), QPointF(110, 50));
  const auto amount = LocatorRegistry::instance().rectIn(panel_->amountKey(), panel_);
  ASSERT_TRUE(amount);
  // The flight starts at the centre of the amount's rectangle, as the registry reports it in panel
  // coordinates.
  EXPECT_EQ(panel_->flightStart(), amount->center());
  // Detaching stops the registry from holding the badge, which is destroyed when the test ends.
  LocatorRegistry::instance().detach(target);
}

TEST_F(KitBidPanelWidget, RemovedMidFlightReportsNothing) {
  window_->show();
  tap(panel_->bidButton());
  clock_.advance(200);
  // The panel is deleted mid flight, and the remaining 400 ms pass with no bid reported.
  delete panel_;
  clock_.advance(400);
  EXPECT_TRUE(bids_.empty());
}

TEST_F(KitBidPanelWidget, UnmeasurablePanelReportsAtOnceAndOnlyOnce) {
  // Never shown: nothing to fly between.
  tap(panel_->bidButton());
  // The bid of 6 is reported during the tap itself, and hasReported blocks any second report.
  EXPECT_EQ(bids_, std::vector<int>{6});
  EXPECT_TRUE(panel_->hasReported());
  tap(panel_->bidButton());
  clock_.advance(500);
  EXPECT_EQ(bids_, std::vector<int>{6});
}

TEST_F(KitBidPanelWidget, NoBidAboveEight) {
  BidPanelInputs inputs;
  // A minimum above kMaxBid shows 8 with the bid action off. Bid, plus and minus taps report
  // nothing, while pass still works.
  inputs.minimum = 9;
  panel_->setInputs(inputs);
  window_->show();
  EXPECT_EQ(panel_->values().shownAmount, 8);
  EXPECT_FALSE(panel_->bidButton()->enabledAction());
  tap(panel_->bidButton());
  tap(panel_->plusButton());
  tap(panel_->minusButton());
  EXPECT_TRUE(bids_.empty());
  tap(panel_->passButton());
  EXPECT_EQ(passes_, 1);
}

}  // namespace
}  // namespace zolv::kit_bid_panel_test
