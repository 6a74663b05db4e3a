// The brand art that moves and the coach card: the loader's keyframes and
// frames, the tapping spade over manual time, the logo row, the solid spade
// stem, and the coach card's dim, texts and buttons.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "widgets/paint/theme.h"
#include "tutorial/tutorial_coach_copy.h"
#include "widgets/paint/eased_value.h"
#include "widgets/paint/brand_spade.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/paint/motion_policy.h"
#include "widgets/paint/suit_glyph.h"
#include "widgets/paint/suit_paths.h"
#include "widgets/table/tutorial_coach.h"
#include "widgets/chrome/zolv_brand_logo.h"

namespace zolv::kit_brand_widgets_test {
namespace {

TEST(KitBrandMotion, KeyframesStartAtTheTopAndRunOneWay) {
  const auto& keys = loaderKeyframes();
  ASSERT_EQ(keys.size(), 5u);
  EXPECT_EQ(&keys, &loaderKeyframes());
  for (const LoaderKeyframe& k : keys) {
    ASSERT_EQ(k.samples.size(), static_cast<std::size_t>(kLoaderSamples));
    for (const QPointF& p : k.samples) EXPECT_GE(p.y(), k.samples.front().y() - 1e-9);
    double sum = 0;
    for (std::size_t i = 0; i < k.samples.size(); ++i) {
      const QPointF& a = k.samples[i];
      const QPointF& b = k.samples[(i + 1) % k.samples.size()];
      sum += a.x() * b.y() - b.x() * a.y();
    }
    EXPECT_GE(sum, 0);
  }
  EXPECT_EQ(keys[0].brand, 1);
  EXPECT_EQ(keys[1].color.rgba(), 0xFFE2574Cu);
  EXPECT_EQ(keys[2].color.rgba(), 0xFFF2F0EBu);
  const auto empty = brand_morph::sampleContour(QPainterPath());
  ASSERT_EQ(empty.size(), 72u);
  EXPECT_EQ(empty.back(), QPointF(0, 0));
}

TEST(KitBrandMotion, LoaderFrames) {
  BrandSpadeLoader loader(40);
  EXPECT_DOUBLE_EQ(loader.side(), 62.4);

  const MorphFrame half = loaderFrame(0.1);
  EXPECT_EQ(half.from, 0);
  EXPECT_EQ(half.to, 1);
  EXPECT_NEAR(half.t, 0.5, 1e-3);
  EXPECT_NEAR(half.flip, std::numbers::pi, 1e-2);
  EXPECT_NEAR(half.brand, 0.5, 1e-3);
  const QColor mid = lerpValue(QColor::fromRgba(0xFFF2F0EB), QColor::fromRgba(0xFFE2574C), 0.5);
  EXPECT_NEAR(half.color.red(), mid.red(), 1);
  EXPECT_NEAR(half.color.green(), mid.green(), 1);
  EXPECT_NEAR(half.color.blue(), mid.blue(), 1);

  const MorphFrame resting = loaderFrame(0.05);
  EXPECT_EQ(resting.from, 0);
  EXPECT_DOUBLE_EQ(resting.t, 0);
  EXPECT_DOUBLE_EQ(resting.brand, 1);
  const MorphFrame arrived = loaderFrame(0.19);
  EXPECT_EQ(arrived.to, 1);
  EXPECT_DOUBLE_EQ(arrived.t, 1);
  EXPECT_DOUBLE_EQ(arrived.brand, 0);
}

// The loader's picture at its current frame, and how opaque its middle is.
int loaderMiddleAlpha(BrandSpadeLoader& loader) {
  QImage picture(loader.size(), QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  loader.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);  // no window background
  return qAlpha(picture.pixel(picture.width() / 2, picture.height() / 2));
}

TEST(KitBrandMotion, WithAnimationsOffTheLoaderStillShowsWaitingByACalmFade) {
  FrameClock clock(FrameClock::Mode::manual);
  ScopedAnimationsOff off;
  BrandSpadeLoader loader(40, nullptr, &clock);
  // No morph and no turn: the cycle stands on the brand spade...
  const int full = loaderMiddleAlpha(loader);
  EXPECT_GT(full, 200);
  EXPECT_DOUBLE_EQ(loader.calmOpacity(), 1);
  // ...which fades down and back, so the picture changes while the app waits.
  clock.advance(BrandSpadeLoader::kCalmFadeMs);
  EXPECT_DOUBLE_EQ(loader.cycle(), 0);
  EXPECT_NEAR(loader.calmOpacity(), BrandSpadeLoader::kCalmLowOpacity, 1e-9);
  const int low = loaderMiddleAlpha(loader);
  EXPECT_LT(low, full * 0.6);
  EXPECT_GT(low, 0);
  clock.advance(BrandSpadeLoader::kCalmFadeMs / 2);
  EXPECT_GT(loader.calmOpacity(), BrandSpadeLoader::kCalmLowOpacity);
  EXPECT_LT(loader.calmOpacity(), 1);
  clock.advance(BrandSpadeLoader::kCalmFadeMs / 2);
  EXPECT_NEAR(loader.calmOpacity(), 1, 1e-9);
  // Animations on again: the full morph cycle returns, at full opacity.
  MotionPolicy::setAnimationsOff(false);
  clock.advance(500);
  EXPECT_NEAR(loader.cycle(), 500 / BrandSpadeLoader::kCycleMs, 1e-9);
  EXPECT_DOUBLE_EQ(loader.calmOpacity(), 1);
}

TEST(KitBrandMotion, TapsMorphReturnAndIgnoreTapsWhileMoving) {
  FrameClock clock(FrameClock::Mode::manual);
  BrandSpade spade(80, 1, false, true, true, true, nullptr, &clock);
  spade.tap();
  EXPECT_TRUE(spade.isMorphing());
  EXPECT_EQ(spade.targetKeyframe(), 1);
  clock.advance(200);
  spade.tap();  // during the morph: nothing
  EXPECT_EQ(spade.targetKeyframe(), 1);
  clock.advance(350);
  EXPECT_FALSE(spade.isMorphing());
  EXPECT_EQ(spade.restingKeyframe(), 1);
  clock.advance(4999);
  EXPECT_FALSE(spade.isReturning());
  clock.advance(1);
  EXPECT_TRUE(spade.isReturning());
  EXPECT_EQ(spade.targetKeyframe(), 0);
  spade.tap();  // during the return: nothing
  EXPECT_EQ(spade.targetKeyframe(), 0);
  clock.advance(550);
  EXPECT_EQ(spade.restingKeyframe(), 0);
  EXPECT_FALSE(spade.isReturning());
  clock.advance(6000);
  EXPECT_EQ(spade.restingKeyframe(), 0);  // at the brand spade: no return scheduled
}

TEST(KitBrandMotion, WithAnimationsOffTapsAndReturnsSwitchAtOnceAndNothingBreathes) {
  ScopedAnimationsOff off;
  FrameClock clock(FrameClock::Mode::manual);
  BrandSpade spade(80, 1, true, true, true, true, nullptr, &clock);
  EXPECT_FALSE(spade.breathes());
  spade.tap();
  EXPECT_EQ(spade.restingKeyframe(), 1);
  EXPECT_FALSE(spade.isMorphing());
  clock.advance(5000);
  EXPECT_EQ(spade.restingKeyframe(), 0);
}

TEST(KitBrandMotion, BreathingScalesBetween1And1025) {
  FrameClock clock(FrameClock::Mode::manual);
  BrandSpade spade(80, 1, true, true, true, false, nullptr, &clock);
  EXPECT_TRUE(spade.testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_DOUBLE_EQ(spade.breathingScale(), 1.0);
  clock.advance(BrandSpade::kBreathMs);
  EXPECT_NEAR(spade.breathingScale(), 1.025, 1e-9);
  clock.advance(BrandSpade::kBreathMs);
  EXPECT_NEAR(spade.breathingScale(), 1.0, 1e-9);
}

TEST(KitBrandMotion, LogoRowOpacityAndTaps) {
  FrameClock clock(FrameClock::Mode::manual);
  ZolvBrandLogo logo(std::nullopt, 1, 1, {}, 200, nullptr, &clock);
  EXPECT_EQ(logo.size(), QSize(200, 68));
  EXPECT_EQ(logo.accessibleName(), QStringLiteral("ZOLV"));
  const QRectF row = logo.rowRect();
  EXPECT_NEAR(row.width(), 200, 1e-9);
  EXPECT_NEAR(row.height(), 47.5, 0.02);
  EXPECT_NEAR(row.top() + row.height() / 2, 34, 1e-9);
  EXPECT_TRUE(logo.spade()->breathes());
  // No tap action: a click on the wordmark reaches what lies behind it.
  const QPoint onWordmark = logo.wordmark()->geometry().center();
  EXPECT_NE(logo.childAt(onWordmark), logo.wordmark());

  ZolvBrandLogo faded(std::nullopt, 1, 0.5, {}, 200, nullptr, &clock);
  EXPECT_FALSE(faded.spade()->breathes());
  ZolvBrandLogo over(std::nullopt, 1, 1.5, {}, 200, nullptr, &clock);
  EXPECT_TRUE(over.spade()->breathes());

  int taps = 0;
  ZolvBrandLogo tappable(std::nullopt, 1, 1, [&] { ++taps; }, 200, nullptr, &clock);
  QWidget* target = tappable.childAt(onWordmark);
  ASSERT_EQ(target, tappable.wordmark());
  const QPointF local = target->mapFrom(&tappable, QPointF(onWordmark));
  QMouseEvent release(QEvent::MouseButtonRelease, local, target->mapToGlobal(local), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(target, &release);
  EXPECT_EQ(taps, 1);
}

// The spade stands at the logo box's right edge: its glow spreads past the
// box and fades there, with no straight edge where the box ends.
TEST(KitBrandMotion, TheLogoSpadeGlowSpreadsPastTheLogoBox) {
  FrameClock clock(FrameClock::Mode::manual);
  QWidget page;
  page.resize(320, 140);
  page.setAutoFillBackground(true);
  QPalette black = page.palette();
  black.setColor(QPalette::Window, Qt::black);
  page.setPalette(black);
  auto* logo = new ZolvBrandLogo(std::nullopt, 1, 1, {}, 200, &page, &clock);
  logo->move(40, 36);
  page.show();
  QApplication::processEvents();
  const QImage shot = page.grab().toImage();
  const QRect box = logo->geometry();
  const QRect spade(logo->spade()->mapTo(&page, logo->spade()->boxRect().topLeft().toPoint()),
                    logo->spade()->boxRect().size().toSize());
  // The brightest glow just outside the box, and beside it just inside.
  int outside = 0;
  int inside = 0;
  for (int y = spade.top(); y <= spade.bottom(); ++y) {
    outside = std::max(outside, qRed(shot.pixel(box.right() + 2, y)));
    inside = std::max(inside, qRed(shot.pixel(box.right() - 1, y)));
  }
  EXPECT_GT(outside, 4) << inside;   // the glow goes on past the box
  EXPECT_LT(inside - outside, 160);  // and fades, without a cut
}

// A probe where the stem meets the lobes finds the body, not the ground.
TEST(KitBrandMotion, TheSpadeStemJoinIsSolid) {
  const double size = 300;  // 3 px per unit
  QImage glyph(300, 310, QImage::Format_ARGB32_Premultiplied);
  glyph.fill(Qt::white);
  {
    QPainter p(&glyph);
    SuitGlyph::paint(p, Suit::s, size, Qt::black);
  }
  for (double y : {78.0, 79.5, 80.5, 82.0}) {
    EXPECT_EQ(glyph.pixel(150, static_cast<int>(y * 3)), 0xFF000000u) << y;
  }
  QImage brand(300, 310, QImage::Format_ARGB32_Premultiplied);
  brand.fill(Qt::black);
  {
    QPainter p(&brand);
    paintBrandSpade(p, QPointF(150, 150), size, 1, true, false);
  }
  for (double y : {80.0, 82.5, 84.0}) {
    for (double x : {46.0, 50.0, 54.0}) {
      const QColor c = QColor::fromRgba(brand.pixel(static_cast<int>(x * 3), static_cast<int>(y * 3)));
      EXPECT_GT(c.red(), 200) << x << "," << y;  // the pink body, no dark rim or ground
      EXPECT_GT(c.blue(), 60) << x << "," << y;
    }
  }
}

CoachCardText textOf(TutorialBeat beat) {
  const auto copy = tutorialCoachCopy(beat);
  return CoachCardText{QString::fromStdString(copy->title), QString::fromStdString(copy->body),
                       QString::fromStdString(copy->buttonLabel), copy->showSkip};
}

TEST(KitCoach, DimsTheTableAndOffersSkipOnlyWhenAllowedAndGiven) {
  QWidget table;
  table.setAttribute(Qt::WA_DontShowOnScreen);
  table.resize(400, 600);
  int continued = 0;
  int skipped = 0;
  auto* coach = new TutorialCoach(textOf(TutorialBeat::coachWelcome), [&] { ++continued; }, [&] { ++skipped; },
                                  QStringLiteral("How to play"), &table);
  table.show();
  EXPECT_EQ(coach->geometry(), table.rect());
  table.resize(500, 700);  // the card keeps covering the table
  EXPECT_EQ(coach->geometry(), table.rect());
  EXPECT_LE(coach->panel()->width(), TutorialCoach::kMaxPanelWidth);
  EXPECT_EQ(coach->continueButton()->height(), 48);
  EXPECT_EQ(coach->continueButton()->options().label, QStringLiteral("Let's go"));
  ASSERT_NE(coach->skipButton(), nullptr);
  EXPECT_EQ(coach->skipButton()->text(), QStringLiteral("I know how to play - skip"));
  coach->skipButton()->click();
  EXPECT_EQ(skipped, 1);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(coach->continueButton(), &enter);
  EXPECT_EQ(continued, 1);

  // Over white the dim reads about 0xFF616161.
  table.setAutoFillBackground(true);
  QPalette pal = table.palette();
  pal.setColor(QPalette::Window, Qt::white);
  table.setPalette(pal);
  const QImage shot = table.grab().toImage();
  const QColor corner = shot.pixelColor(3, 3);
  EXPECT_NEAR(corner.red(), 0x61, 1);
  EXPECT_NEAR(corner.green(), 0x61, 1);

  TutorialCoach noSkipGiven(textOf(TutorialBeat::coachWelcome), [] {}, {}, QStringLiteral("How to play"));
  EXPECT_EQ(noSkipGiven.skipButton(), nullptr);
  TutorialCoach notAllowed(textOf(TutorialBeat::coachTrump), [] {}, [] {}, QStringLiteral("How to play"));
  EXPECT_EQ(notAllowed.skipButton(), nullptr);
}

TEST(KitCoach, CaptionInCapitalsAndBulletLinesKept) {
  TutorialCoach coach(textOf(TutorialBeat::coachZolvDiff), [] {}, {}, QStringLiteral("How to play"));
  const auto labels = coach.findChildren<QLabel*>();
  QStringList texts;
  for (const QLabel* l : labels) {
    EXPECT_EQ(l->textFormat(), Qt::PlainText);
    texts << l->text();
  }
  EXPECT_TRUE(texts.contains(QStringLiteral("HOW TO PLAY")));
  EXPECT_TRUE(texts.contains(QStringLiteral("3v3 is the same idea")));
  const QStringList paragraphs = TutorialCoach::paragraphs(textOf(TutorialBeat::coachZolvDiff).body);
  ASSERT_EQ(paragraphs.size(), 2);
  const QStringList bullets = paragraphs[1].split(QLatin1Char('\n'));
  ASSERT_EQ(bullets.size(), 3);
  for (const QString& line : bullets) EXPECT_TRUE(line.startsWith(QStringLiteral("\u2022 "))) << line.toStdString();
}

// The seats of the lesson's table at 360x640: the own seat (its halo above
// it), West, the partner and East.
std::vector<QRectF> phoneSeats() {
  return {QRectF(140, 385, 80, 116), QRectF(0, 278, 80, 72), QRectF(140, 127, 80, 72), QRectF(281, 278, 80, 72)};
}

QRect boxIn(const QWidget* widget, const QWidget* panel) {
  return QRect(widget->mapTo(panel, QPoint(0, 0)), widget->size());
}

// Every form of the card on a phone-sized table shows, from top to bottom,
// the caption, the title and the body's paragraphs, then the button as
// wide as the words and the skip link below it: the full card where it
// stands clear of the seats or over those its words do not speak of, the
// compact card where only it finds such a place, and the compact card
// whose words scroll where not even that does. Wherever the words do not
// scroll, every one of them is in view.
TEST(KitCoach, EveryFormShowsCaptionTitleBodyThenTheButton) {
  struct Case {
    const char* name;
    TutorialBeat beat;
    bool seats;   // the lesson's seats on the table
    bool spoken;  // the words speak of all of them
    bool compact;
    bool scrolls;
  };
  for (const Case& c : {Case{"no seats", TutorialBeat::coachAfter1, false, false, false, false},
                        Case{"over seats not spoken of", TutorialBeat::coachZolvDiff, true, false, false, false},
                        Case{"compact", TutorialBeat::coachAfter1, true, true, true, false},
                        Case{"compact, scrolling", TutorialBeat::coachWelcome, true, true, true, true}}) {
    SCOPED_TRACE(c.name);
    QWidget table;
    table.setAttribute(Qt::WA_DontShowOnScreen);
    table.resize(360, 640);
    auto* coach = new TutorialCoach(textOf(c.beat), [] {}, [] {}, QStringLiteral("How to play"), &table);
    if (c.seats) coach->setSeats(phoneSeats());
    if (c.spoken) coach->setSpokenOf(phoneSeats());
    table.show();
    EXPECT_EQ(coach->isCompact(), c.compact);
    EXPECT_EQ(coach->wordsScroll(), c.scrolls);
    const QWidget* panel = coach->panel();
    EXPECT_TRUE(table.rect().contains(panel->geometry()));
    const std::vector<QRectF> seats = phoneSeats();
    if (c.spoken) {
      for (const QRectF& seat : seats) EXPECT_FALSE(QRectF(panel->geometry()).intersects(seat));
    } else if (c.seats) {
      EXPECT_TRUE(std::any_of(seats.begin(), seats.end(),
                              [&](const QRectF& seat) { return QRectF(panel->geometry()).intersects(seat); }))
          << "the full card stands clear of every seat: nothing tried";
    }
    const CoachCardText text = textOf(c.beat);
    std::vector<QString> words{QStringLiteral("HOW TO PLAY"), text.title};
    for (const QString& paragraph : TutorialCoach::paragraphs(text.body)) words.push_back(paragraph);
    QRect previous;
    QRect column;
    for (const QString& word : words) {
      const QLabel* shown = nullptr;
      for (const QLabel* label : panel->findChildren<QLabel*>()) {
        if (label->text() == word && label->isVisible()) shown = label;
      }
      ASSERT_NE(shown, nullptr) << word.toStdString();
      const QRect box = boxIn(shown, panel);
      EXPECT_GE(box.top(), previous.bottom() + 1) << word.toStdString() << " is not below the words before it";
      previous = box;
      column = column.united(box);
      if (c.scrolls) continue;
      EXPECT_EQ(shown->visibleRegion().boundingRect(), shown->rect()) << word.toStdString() << " is cut";
      EXPECT_TRUE(panel->rect().contains(box)) << word.toStdString() << " leaves the card";
    }
    const auto* area = panel->findChild<QAbstractScrollArea*>(QStringLiteral("coachText"));
    ASSERT_NE(area, nullptr);
    if (c.scrolls) column.setBottom(boxIn(area->viewport(), panel).bottom());
    for (const char* fade : {"coachMoreBelow", "coachMoreAbove"}) {
      const QWidget* over = panel->findChild<QWidget*>(QString::fromLatin1(fade));
      ASSERT_NE(over, nullptr);
      if (!c.scrolls) {
        EXPECT_FALSE(over->isVisible()) << fade;
      }
    }
    const QRect button = boxIn(coach->continueButton(), panel);
    EXPECT_GE(button.top(), column.bottom() + 1) << "the button does not follow the words";
    EXPECT_LE(button.left(), column.left());
    EXPECT_GE(button.right(), column.right()) << "the button is not as wide as the words";
    if (c.beat == TutorialBeat::coachWelcome) {
      ASSERT_NE(coach->skipButton(), nullptr);
      EXPECT_GE(boxIn(coach->skipButton(), panel).top(), button.bottom() + 1) << "the skip link is not below";
      EXPECT_TRUE(panel->rect().contains(boxIn(coach->skipButton(), panel)));
    }
  }
}

// The compact card keeps the caption, in capitals, in view above its title:
// whole, inside the card, over no other word.
TEST(KitCoach, TheCompactCardShowsTheCaption) {
  QWidget table;
  table.setAttribute(Qt::WA_DontShowOnScreen);
  table.resize(360, 640);
  auto* coach = new TutorialCoach(textOf(TutorialBeat::coachAfter1), [] {}, {}, QStringLiteral("How to play"), &table);
  coach->setSeats(phoneSeats());
  coach->setSpokenOf(phoneSeats());
  table.show();
  ASSERT_TRUE(coach->isCompact()) << "not the compact card";
  const QLabel* shown = nullptr;
  for (const QLabel* label : coach->panel()->findChildren<QLabel*>()) {
    if (label->text() == QStringLiteral("HOW TO PLAY") && label->isVisible()) shown = label;
  }
  ASSERT_NE(shown, nullptr) << "no caption on the compact card";
  const QRect caption(shown->mapTo(coach->panel(), QPoint(0, 0)), shown->size());
  EXPECT_EQ(shown->visibleRegion().boundingRect(), shown->rect()) << "the caption is cut";
  EXPECT_TRUE(coach->panel()->rect().contains(caption));
  EXPECT_GE(shown->width(), shown->sizeHint().width());
  const auto* heading = coach->panel()->findChild<QLabel*>(QStringLiteral("coachTitle"));
  ASSERT_NE(heading, nullptr);
  const QRect title(heading->mapTo(coach->panel(), QPoint(0, 0)), heading->size());
  EXPECT_LE(caption.bottom(), title.top()) << "the caption is not above the title";
  for (const QLabel* paragraph : coach->panel()->findChildren<QLabel*>(QStringLiteral("coachParagraph"))) {
    const QRect box(paragraph->mapTo(coach->panel(), QPoint(0, 0)), paragraph->size());
    EXPECT_FALSE(box.intersects(caption)) << "the caption lies over the words";
  }
}

// A phone-sized table whose seats, all of which the words speak of, leave
// no room for the whole card: the compact card stands below the lowest
// seat down to the bottom edge, its button below its words and the skip
// link below the button, and words that do not fit scroll inside it, by
// the wheel and by a drag, with a fade at the edge past which there is
// more.
TEST(KitCoach, OnAShortTableTheCompactCardScrollsItsWordsBelowTheOwnSeat) {
  QWidget table;
  table.setAttribute(Qt::WA_DontShowOnScreen);
  table.resize(360, 640);
  auto* coach = new TutorialCoach(textOf(TutorialBeat::coachWelcome), [] {}, [] {}, QStringLiteral("How to play"),
                                  &table);
  coach->setSeats(phoneSeats());
  coach->setSpokenOf(phoneSeats());
  table.show();
  ASSERT_TRUE(coach->wordsScroll());
  const QRect panel = coach->panel()->geometry();
  EXPECT_GE(panel.top(), 501);
  EXPECT_LE(panel.bottom() + 1, 640);
  EXPECT_GE(panel.bottom() + 1, 624);
  ASSERT_NE(coach->skipButton(), nullptr);
  for (const QWidget* button : {static_cast<const QWidget*>(coach->continueButton()),
                                static_cast<const QWidget*>(coach->skipButton())}) {
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(coach->panel()->rect().contains(QRect(button->mapTo(coach->panel(), QPoint(0, 0)), button->size())));
    // Nothing lies over it: a tap at its middle reaches it.
    EXPECT_EQ(coach->childAt(button->mapTo(coach, button->rect().center())), button);
  }
  auto* text = coach->panel()->findChild<QAbstractScrollArea*>(QStringLiteral("coachText"));
  ASSERT_NE(text, nullptr);
  const QWidget* below = text->findChild<QWidget*>(QStringLiteral("coachMoreBelow"));
  const QWidget* above = text->findChild<QWidget*>(QStringLiteral("coachMoreAbove"));
  ASSERT_NE(below, nullptr);
  ASSERT_NE(above, nullptr);
  const auto paragraphs = coach->panel()->findChildren<QLabel*>(QStringLiteral("coachParagraph"));
  ASSERT_FALSE(paragraphs.isEmpty());
  for (const QLabel* paragraph : paragraphs) EXPECT_GE(paragraph->font().pixelSize(), 12);
  // The words' view stands above the button, as wide as it; the caption,
  // the title and a line of the body are in view before any scrolling.
  const QRect buttonBox = boxIn(coach->continueButton(), coach->panel());
  const QRect textBox = boxIn(text, coach->panel());
  EXPECT_LE(textBox.bottom() + 1, buttonBox.top());
  EXPECT_EQ(textBox.left(), buttonBox.left());
  EXPECT_EQ(textBox.right(), buttonBox.right());
  EXPECT_GE(boxIn(coach->skipButton(), coach->panel()).top(), buttonBox.bottom() + 1);
  const int bodyTop = paragraphs.front()->mapTo(text->viewport(), QPoint(0, 0)).y();
  EXPECT_GE(bodyTop, 0);
  EXPECT_GE(text->viewport()->height() - bodyTop, paragraphs.front()->fontMetrics().lineSpacing())
      << "no line of the body in view";
  // The pill is drawn slim, its touch area stays comfortable: a tap just
  // above the pill still reaches the button.
  EXPECT_LE(coach->continueButton()->pillRect().height(), 32);
  EXPECT_GE(coach->continueButton()->height(), 36);
  const QPoint abovePill = coach->continueButton()->mapTo(
      coach, QPoint(coach->continueButton()->width() / 2, static_cast<int>(coach->continueButton()->pillRect().top()) - 2));
  EXPECT_EQ(coach->childAt(abovePill), coach->continueButton());
  const QLabel* last = paragraphs.back();
  const auto lastBottom = [&] { return last->mapTo(text, QPoint(0, last->height())).y(); };
  EXPECT_GT(lastBottom(), text->height()) << "the words fit: nothing to scroll";
  EXPECT_TRUE(below->isVisible());
  EXPECT_FALSE(above->isVisible());

  const QPointF at(text->width() / 2.0, text->height() / 2.0);
  const QPointF global = text->mapToGlobal(at);
  for (int i = 0; i < 20; ++i) {
    QWheelEvent wheel(at, global, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(text->viewport(), &wheel);
  }
  EXPECT_LE(lastBottom(), text->height()) << "the wheel does not reach the end";
  EXPECT_FALSE(below->isVisible());
  EXPECT_TRUE(above->isVisible());

  // A drag down brings the words back to their start, begun on the words
  // themselves as a finger would.
  QLabel* words = paragraphs.back();
  const int scrolledTop = paragraphs.front()->mapTo(text, QPoint(0, 0)).y();
  const QPointF from = QPointF(words->width() / 2.0, 4);
  const QPointF to = from + QPointF(0, 400);
  QMouseEvent press(QEvent::MouseButtonPress, from, words->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(words, &press);
  QMouseEvent move(QEvent::MouseMove, to, words->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(words, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, to, words->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(words, &release);
  EXPECT_GT(paragraphs.front()->mapTo(text, QPoint(0, 0)).y(), scrolledTop);
  EXPECT_FALSE(above->isVisible());
  EXPECT_TRUE(below->isVisible());

  // Placed again (the table laid out anew), the words stay where the player
  // scrolled them to.
  for (int i = 0; i < 2; ++i) {
    QWheelEvent wheel(at, global, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(text->viewport(), &wheel);
  }
  const int scrolled = text->verticalScrollBar()->value();
  EXPECT_GT(scrolled, 0);
  coach->setSeats({QRectF(140, 386, 80, 116), QRectF(0, 278, 80, 72), QRectF(140, 127, 80, 72),
                   QRectF(281, 278, 80, 72)});
  coach->setHand({QRectF(20, 543, 60, 84)});
  EXPECT_EQ(text->verticalScrollBar()->value(), scrolled) << "the words went back to their start";
  EXPECT_TRUE(above->isVisible());

  // Once the table has room again the full card comes back, at its size.
  coach->setSpokenOf({});
  coach->setSeats({});
  EXPECT_EQ(coach->continueButton()->height(), TutorialCoach::kButtonHeight);
  EXPECT_FALSE(below->isVisible());
}

}  // namespace
}  // namespace zolv::kit_brand_widgets_test
