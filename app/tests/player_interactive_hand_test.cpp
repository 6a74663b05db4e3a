// The interactive hand, driven by synthetic mouse events with explicit
// timestamps (so velocities are exact) and a manual frame clock.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <optional>
#include <vector>

#include "platform/haptic_feedback.h"
#include "platform/table_sounds.h"
#include "player/widgets/interactive_hand.h"
#include "widgets/paint/frame_clock.h"

namespace zolv::player_interactive_hand_test {
namespace {

// One call of the play callback as the fixture records it: the card, and the global point it was
// played from when the hand supplies one.
struct Played {
  Card card;
  std::optional<QPointF> fromGlobal;
};

// Builds n distinct cards: suits cycle through kAllSuits while ranks climb from 2, so cardsOf(5)
// holds ranks 2 to 6 with the fifth card back on the first suit; tests compare cards by value and
// rely on no two being equal.
std::vector<Card> cardsOf(int n) {
  std::vector<Card> cards;
  for (int i = 0; i < n; ++i) cards.push_back(Card{kAllSuits[i % 4], 2 + i});
  return cards;
}

class HandTest : public ::testing::Test {
 protected:
  // Each play the widget reports is appended to played, so tests count and inspect plays after the
  // events rather than at the moment they happen.
  HandTest() : hand(nullptr, &clock) {
    hand.resize(640, 108);
    hand.setPlayCallback([this](const Card& card, std::optional<QPointF> from) { played.push_back({card, from}); });
  }

  // Replaces the hand's whole input set at once, then settles so positions, raises and the
  // disabled look are read at rest rather than mid-animation.
  void setHand(std::vector<Card> cards, std::vector<Card> legal, bool enabled, std::optional<Card> inFlight = {}) {
    InteractiveHandInputs in;
    in.cards = std::move(cards);
    in.legalCards = std::move(legal);
    in.enabled = enabled;
    in.inFlight = inFlight;
    hand.setInputs(std::move(in));
    settle();
  }

  // With the clock in manual mode nothing moves unless advanced; the assertions after settle read
  // final values, so they depend on the transitions finishing within this one jump of 1000 ms.
  void settle() { clock.advance(1000); }

  // Holds the left button on press and move and releases it on release; a move reports no button
  // of its own. The timestamp is set by hand so the widget's velocity comes from these numbers
  // alone, not from real time.
  void send(QEvent::Type type, QPointF pos, ulong timeMs) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, hand.mapToGlobal(pos), button, buttons, Qt::NoModifier);
    event.setTimestamp(timeMs);
    QApplication::sendEvent(&hand, &event);
  }

  // The centre of card `i` at rest.
  QPointF centerOf(int i) const {
    const CardSize size = hand.cardSize();
    return hand.cardTopLeft(i) + QPointF(size.width / 2, size.height / 2);
  }

  // Press on card `i`, move by `dy` in `steps` equal moves `stepMs` apart, release.
  void dragUp(int i, double dy, int steps, ulong stepMs) {
    // Timestamps start at 1000 and grow by stepMs per move; the release repeats the final point
    // one stepMs later, so the pointer rests for that interval. Example: dy -30, 3 steps, 10 ms
    // gives moves to -10, -20, -30 at 1010, 1020, 1030 and the release at 1040.
    const QPointF start = centerOf(i);
    ulong t = 1000;
    send(QEvent::MouseButtonPress, start, t);
    for (int s = 1; s <= steps; ++s) {
      t += stepMs;
      send(QEvent::MouseMove, start + QPointF(0, dy * s / steps), t);
    }
    send(QEvent::MouseButtonRelease, start + QPointF(0, dy), t + stepMs);
    settle();
  }

  void tap(int i, ulong t) {
    send(QEvent::MouseButtonPress, centerOf(i), t);
    // The release lands 80 ms later and 2 px off the press, so a tap is still recognised with a
    // little movement in it.
    send(QEvent::MouseButtonRelease, centerOf(i) + QPointF(2, -2), t + 80);
    settle();
  }

  // Members are built in declaration order: the clock exists before hand takes its address, and
  // both scoped recorders are installed before the widget is built, so the hand's sounds and
  // haptic ticks land in these recorders.
  FrameClock clock{FrameClock::Mode::manual};
  RecordingTableSounds sounds;
  ScopedTableSounds soundScope{&sounds};
  RecordingHaptics haptic;
  ScopedHaptics hapticScope{&haptic};
  InteractiveHand hand;
  std::vector<Played> played;
};

TEST_F(HandTest, OneCardIsCentredWithAFullStep) {
  setHand(cardsOf(1), cardsOf(1), true);
  // One card spans the full step of 66, and the row is centred: (640 - 66) / 2 = 287.
  EXPECT_DOUBLE_EQ(hand.step(), 66);
  EXPECT_DOUBLE_EQ(hand.leftEdge(), (640 - 66) / 2.0);
}

TEST_F(HandTest, StepFollowsTheWidthBetweenItsBounds) {
  struct Case {
    int width;
    int cards;
    double step;
  };
  // The three cases fit a step of (width - 40 - 66) / (cards - 1) kept between 20 and 66: at 300
  // px, 194 / 12 ≈ 16.2 rises to 20; at 640 px with 8 cards, 534 / 7 ≈ 76.3 falls to 66; with 13
  // cards, 534 / 12 = 44.5 stays.
  for (const Case& c : {Case{300, 13, 20}, Case{640, 8, 66}, Case{640, 13, (640 - 40 - 66) / 12.0}}) {
    SCOPED_TRACE(c.width);
    hand.resize(c.width, 108);
    setHand(cardsOf(c.cards), {}, false);
    EXPECT_DOUBLE_EQ(hand.step(), c.step);
    // The row is one full card plus a step per further card, centred in the width whatever the
    // step.
    const double rowWidth = 66 + (c.cards - 1) * c.step;
    EXPECT_DOUBLE_EQ(hand.leftEdge(), (c.width - rowWidth) / 2);
  }
}

TEST_F(HandTest, DraggingUpPastSeventyOrFlingingPlays) {
  struct Case {
    double dy;
    int steps;
    ulong stepMs;
    bool plays;
  };
  // Slow drags move 71 or 70 px over half a second and rest before release;
  // flicks move 30 px in 30 ms (1000 px/s) or 300 ms (100 px/s).
  for (const Case& c : {Case{-71, 5, 100, true}, Case{-70, 5, 100, false}, Case{-30, 3, 10, true},
                        Case{-30, 3, 100, false}}) {
    SCOPED_TRACE(c.dy);
    // played, the sound log and the hand are shared across the loop, so each case clears the
    // recorders and sets a fresh hand first.
    played.clear();
    sounds.played.clear();
    setHand(cardsOf(5), cardsOf(5), true);
    dragUp(2, c.dy, c.steps, c.stepMs);
    // Together the cases put the distance threshold between 70 and 71 px upward and the fling
    // threshold between 100 and 1000 px/s; the slow drags move at 140 px/s and still play only
    // past 70 px.
    ASSERT_EQ(played.size(), c.plays ? 1u : 0u);
    if (c.plays) {
      EXPECT_EQ(played[0].card, cardsOf(5)[2]);
      EXPECT_EQ(sounds.played, std::vector<TableSound>{TableSound::playing});
    } else {
      EXPECT_TRUE(sounds.played.empty());
      EXPECT_FALSE(hand.isDragging());
      // A drag that does not play returns the card exactly to its resting top; EXPECT_EQ allows no
      // tolerance.
      EXPECT_EQ(hand.cardTopLeft(2).y(), 108 - 92.4);  // back at rest
    }
  }
}

TEST_F(HandTest, DraggedCardFollowsThePointerBothWays) {
  setHand(cardsOf(5), cardsOf(5), true);
  const QPointF rest = hand.cardTopLeft(1);
  send(QEvent::MouseButtonPress, centerOf(1), 0);
  send(QEvent::MouseMove, centerOf(1) + QPointF(-12, -40), 50);
  EXPECT_TRUE(hand.isDragging());
  // The card's top-left moves by exactly the pointer's offset on both axes, so a sideways drag is
  // not clamped to vertical.
  EXPECT_EQ(hand.cardTopLeft(1), rest + QPointF(-12, -40));
}

TEST_F(HandTest, FirstTapSelectsSecondTapPlaysFromTheCard) {
  hand.show();
  setHand(cardsOf(5), cardsOf(5), true);
  // The first tap at t = 0 only selects: the card rises by 28 and the taking sound plays, with no
  // play reported.
  tap(3, 0);
  EXPECT_EQ(hand.selectedCard(), cardsOf(5)[3]);
  EXPECT_DOUBLE_EQ(hand.raiseOf(3), 28);
  EXPECT_DOUBLE_EQ(hand.cardTopLeft(3).y(), 108 - 92.4 - 28);
  EXPECT_EQ(sounds.played, std::vector<TableSound>{TableSound::taking});
  EXPECT_TRUE(played.empty());

  // A tap on another legal card moves the selection there.
  tap(1, 500);
  EXPECT_EQ(hand.selectedCard(), cardsOf(5)[1]);
  EXPECT_TRUE(played.empty());

  // Read before the second tap, while card 1 sits raised by the selection; since the tolerance is
  // 0.5 px and the tap's release is 2 px off the press, the play's origin is the raised card's
  // centre, not the pointer.
  const QPointF expected = hand.mapToGlobal(centerOf(1));
  tap(1, 1000);
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].card, cardsOf(5)[1]);
  ASSERT_TRUE(played[0].fromGlobal.has_value());
  EXPECT_NEAR(played[0].fromGlobal->x(), expected.x(), 0.5);
  EXPECT_NEAR(played[0].fromGlobal->y(), expected.y(), 0.5);
  // Each of the two selections sounds taking, the move of the selection included, and the play
  // adds playing.
  EXPECT_EQ(sounds.played, (std::vector<TableSound>{TableSound::taking, TableSound::taking, TableSound::playing}));
  EXPECT_FALSE(hand.selectedCard().has_value());
}

TEST_F(HandTest, IllegalCardPeeksButNeverPlaysOrSounds) {
  const std::vector<Card> cards = cardsOf(5);
  setHand(cards, {cards[0], cards[4]}, true);
  send(QEvent::MouseButtonPress, centerOf(2), 0);
  // Settling after the press lets the peek raise of 18 finish before it is read; the pointer is
  // still down.
  settle();
  EXPECT_DOUBLE_EQ(hand.raiseOf(2), 18);
  EXPECT_DOUBLE_EQ(hand.cardTopLeft(2).y(), 108 - 92.4 - 18);
  // A 150 px upward move on an illegal card does not start a drag, so it cannot reach the play
  // threshold.
  send(QEvent::MouseMove, centerOf(2) + QPointF(0, -150), 20);
  EXPECT_FALSE(hand.isDragging());
  send(QEvent::MouseButtonRelease, centerOf(2) + QPointF(0, -150), 30);
  settle();
  // Two taps 200 ms apart select and then play a legal card; here neither selects, and once
  // released the peek drops back to 0.
  tap(2, 100);
  tap(2, 300);
  EXPECT_TRUE(played.empty());
  EXPECT_TRUE(sounds.played.empty());
  EXPECT_DOUBLE_EQ(hand.raiseOf(2), 0);
}

TEST_F(HandTest, HintsRaiseLegalCardsOnlyWhenSomeAreIllegal) {
  const std::vector<Card> cards = cardsOf(4);
  setHand(cards, {cards[1], cards[2]}, true);
  // Only the two legal cards get the hint raise of 10, because some cards are illegal; with every
  // card legal no card is hinted.
  EXPECT_EQ((std::vector<double>{hand.raiseOf(0), hand.raiseOf(1), hand.raiseOf(2), hand.raiseOf(3)}),
            (std::vector<double>{0, 10, 10, 0}));
  EXPECT_DOUBLE_EQ(hand.cardTopLeft(1).y(), 108 - 92.4 - 10);
  setHand(cards, cards, true);
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(hand.raiseOf(i), 0);
}

// The topmost painted row in column x, and the colour a few pixels below it.
struct Probe {
  // -1 marks a column with no fully opaque pixel.
  int top = -1;
  QColor colour;
};

// Paints the row alone onto a transparent image, scans column x downward for the first fully
// opaque pixel and samples the colour 30 px below it, clamped to the last row. The painter is
// closed in its own scope so painting has ended before pixels are read.
Probe probe(const InteractiveHand& hand, int x) {
  QImage image(hand.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    hand.paintRow(painter);
  }
  Probe result;
  for (int y = 0; y < image.height(); ++y) {
    if (qAlpha(image.pixel(x, y)) == 255) {
      result.top = y;
      break;
    }
  }
  if (result.top >= 0) result.colour = image.pixelColor(x, std::min(image.height() - 1, result.top + 30));
  return result;
}

TEST_F(HandTest, DisabledRowSinksAndDarkensAndSlidesThePeek) {
  hand.setScale(0.8);
  // The height leaves 20 px under the scaled hand, room for the row to sink without leaving the
  // image the probe paints.
  hand.resize(640, static_cast<int>(std::ceil(hand.handHeight())) + 20);
  const std::vector<Card> cards = cardsOf(6);
  setHand(cards, cards, true);
  const int x = static_cast<int>(centerOf(3).x()) + 10;
  const Probe enabled = probe(hand, x);

  setHand(cards, {}, false);
  EXPECT_DOUBLE_EQ(hand.disabledLook(), 1);
  const Probe disabled = probe(hand, x);
  ASSERT_GE(enabled.top, 0);
  // Disabled, the row sinks by 14 px at scale 0.8, 11.2 ± 1, and each colour channel drops to 80 %
  // while the pixel stays opaque.
  EXPECT_NEAR(disabled.top - enabled.top, 14 * 0.8, 1);
  EXPECT_NEAR(disabled.colour.red(), 0.8 * enabled.colour.red(), 2);
  EXPECT_NEAR(disabled.colour.green(), 0.8 * enabled.colour.green(), 2);
  EXPECT_NEAR(disabled.colour.blue(), 0.8 * enabled.colour.blue(), 2);
  EXPECT_EQ(disabled.colour.alpha(), 255);

  // A touch raises the card under it; each step's width of slide moves the
  // peek by one with a haptic tick; nothing plays.
  haptic.events.clear();
  const QPointF start = centerOf(2);
  send(QEvent::MouseButtonPress, start, 0);
  EXPECT_EQ(hand.highlightedIndex(), 2);
  // Disabled, a press only highlights: a slide of 0.4 step keeps card 2, one full step moves to 3,
  // and two steps move to 4 even with 120 px upward, so vertical travel neither changes the index
  // nor starts a drag.
  send(QEvent::MouseMove, start + QPointF(hand.step() * 0.4, 0), 20);
  EXPECT_EQ(hand.highlightedIndex(), 2);
  send(QEvent::MouseMove, start + QPointF(hand.step(), 0), 40);
  EXPECT_EQ(hand.highlightedIndex(), 3);
  send(QEvent::MouseMove, start + QPointF(hand.step() * 2, -120), 60);
  EXPECT_EQ(hand.highlightedIndex(), 4);
  settle();
  EXPECT_DOUBLE_EQ(hand.raiseOf(4), 18);
  EXPECT_DOUBLE_EQ(hand.raiseOf(2), 0);
  // Three ticks match the press and the two changes of index; the move that kept index 2 gave
  // none.
  EXPECT_EQ(haptic.events.size(), 3u);
  send(QEvent::MouseButtonRelease, start + QPointF(hand.step() * 2, -120), 80);
  EXPECT_TRUE(played.empty());
  EXPECT_TRUE(sounds.played.empty());
  // Releasing drops the highlight and, disabled, plays nothing.
  EXPECT_FALSE(hand.highlightedIndex().has_value());
}

TEST_F(HandTest, CardInFlightLeavesTheRow) {
  const std::vector<Card> cards = cardsOf(5);
  setHand(cards, cards, true);
  const double before = hand.leftEdge();
  setHand(cards, {}, false, cards[1]);
  EXPECT_EQ(hand.shownCards(), (std::vector<Card>{cards[0], cards[2], cards[3], cards[4]}));
  // Five cards at the capped step of 66 span 330 px and start at 155; the four left span 264 and
  // start at 188.
  EXPECT_GT(hand.leftEdge(), before);  // the others close up
}

TEST_F(HandTest, PressOutsideEverySpanPicksTheNearestEnd) {
  setHand(cardsOf(4), {}, false);
  const double y = 100;
  // The row is 66 plus three steps wide, so this press is 30 px past its right end and picks the
  // last card, index 3; the later press 30 px left of leftEdge picks index 0.
  send(QEvent::MouseButtonPress, QPointF(hand.leftEdge() + 66 + 3 * hand.step() + 30, y), 0);
  EXPECT_EQ(hand.highlightedIndex(), 3);
  send(QEvent::MouseButtonRelease, QPointF(hand.leftEdge() + 66 + 3 * hand.step() + 30, y), 50);
  send(QEvent::MouseButtonPress, QPointF(hand.leftEdge() - 30, y), 100);
  EXPECT_EQ(hand.highlightedIndex(), 0);
  send(QEvent::MouseButtonRelease, QPointF(hand.leftEdge() - 30, y), 150);
}

TEST_F(HandTest, SelectionClearsWhenDisabled) {
  const std::vector<Card> cards = cardsOf(5);
  setHand(cards, cards, true);
  tap(0, 0);
  ASSERT_TRUE(hand.selectedCard().has_value());
  setHand(cards, {}, false);
  // Turning the hand off drops a selection made while it was on.
  EXPECT_FALSE(hand.selectedCard().has_value());
}

// The lowest painted row in column x (-1 when the column is empty).
int lowestPainted(const InteractiveHand& hand, int x) {
  QImage image(hand.size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    hand.paintRow(painter);
  }
  for (int y = image.height() - 1; y >= 0; --y) {
    if (qAlpha(image.pixel(x, y)) > 0) return y;
  }
  return -1;
}

TEST_F(HandTest, APlacedRowKeepsRoomForRaisedSunkenCardsAndTheDirective) {
  QWidget page;
  page.resize(640, 400);
  InteractiveHand placed(&page, &clock);
  placed.setScale(0.8);
  // The box is exactly one scaled hand tall, placed at y 280 on a 400 px page.
  const QRectF box(0, 280, 640, placed.handHeight());
  placed.placeRow(box);
  const std::vector<Card> cards = cardsOf(6);
  InteractiveHandInputs in;
  in.cards = cards;
  in.enabled = false;
  placed.setInputs(in);
  settle();

  // The widget is the box grown by the overflow; the row keeps to the box.
  const QMarginsF room = placed.overflow();
  // The bottom margin holds at least the scaled sink of 11.2 px and the top at least the selected
  // raise; the widget's geometry is the box plus those margins, rounded out to whole pixels.
  EXPECT_GE(room.bottom(), 14 * 0.8);
  EXPECT_GE(room.top(), InteractiveHand::kSelectedRaise);
  EXPECT_EQ(placed.geometry(), box.marginsAdded(room).toAlignedRect());
  EXPECT_NEAR(placed.mapTo(&page, QPointF(0, placed.rowTop())).y(), box.top(), 0.5);
  EXPECT_NEAR(placed.rowBox().height(), box.height(), 1e-9);

  // The sunken row is drawn whole, with clear room below it.
  const int x = static_cast<int>(placed.cardTopLeft(3).x() + 20);
  const int bottom = lowestPainted(placed, x);
  ASSERT_GE(bottom, 0);
  // bottom is in widget coordinates, so the box's bottom is shifted by the widget's y before
  // comparing.
  EXPECT_GT(bottom, box.bottom() - placed.y());  // it sinks below the box
  EXPECT_LT(bottom, placed.height() - 1);        // and is not cut at the widget's edge

  // A raised card stays inside the widget.
  in.enabled = true;
  in.legalCards = cards;
  placed.setInputs(in);
  settle();
  // Press and release at the same point and timestamp with no move between them: a tap that
  // selects card 2.
  const QPointF start = placed.cardTopLeft(2) + QPointF(10, 40);
  for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, start, placed.mapToGlobal(start), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    event.setTimestamp(10);
    QApplication::sendEvent(&placed, &event);
  }
  settle();
  ASSERT_TRUE(placed.selectedCard().has_value());
  // The selected card's top stays at or below the widget's top, inside the top margin reserved for
  // the raise.
  EXPECT_GE(placed.cardTopLeft(2).y(), 0);

  // The tutorial's directive grows the widget upward; the row stays put.
  in.directive = QStringLiteral("Play the highest heart");
  placed.setInputs(in);
  settle();
  EXPECT_GT(placed.overflow().top(), room.top());
  EXPECT_NEAR(placed.mapTo(&page, QPointF(0, placed.rowTop())).y(), box.top(), 0.5);
  // Takes the last visible child widget as the directive.
  const QWidget* directive = nullptr;
  for (const QWidget* child : placed.findChildren<QWidget*>()) {
    if (!child->isHidden()) directive = child;
  }
  ASSERT_NE(directive, nullptr);
  EXPECT_GE(directive->geometry().top(), 0);
}

TEST_F(HandTest, FaceKeysNameSuitAndRank) {
  EXPECT_EQ(hand.faceKey(Card{Suit::s, 14}).label(), QStringLiteral("S-14"));
  // Asking twice for the same card returns the same object, so a face key is kept rather than
  // rebuilt per call.
  EXPECT_EQ(&hand.faceKey(Card{Suit::s, 14}), &hand.faceKey(Card{Suit::s, 14}));
}

}  // namespace
}  // namespace zolv::player_interactive_hand_test
