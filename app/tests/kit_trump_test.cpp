// The trump pieces of the table kit: the energy orb, the trump badge, the
// trump, bid and reveal flights, and the trump prompts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <QPointer>
#include <memory>
#include <vector>

#include "widgets/paint/theme.h"
#include "widgets/paint/blur_effects.h"
#include "widgets/paint/curves.h"
#include "widgets/table/playing_card.h"
#include "widgets/table/round_score_line.h"
#include "widgets/table/trick_score_packet_overlay.h"
#include "widgets/table/deferred_reveal_overlay.h"
#include "widgets/table/energy_orb.h"
#include "widgets/paint/frame_clock.h"
#include "gallery/kit_gallery_entries.h"
#include "widgets/paint/motion_policy.h"
#include "widgets/table/suit_bid_badge.h"
#include "widgets/table/suit_select_prompt.h"
#include "widgets/table/trump_fly_overlay.h"
#include "widgets/table/trump_prompt.h"
#include "yorn/widgets/kavro_prompt.h"

namespace zolv::kit_trump_test {
namespace {

QImage canvas(int w, int h, QColor fill = Qt::transparent) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(fill);
  return image;
}

TEST(KitEnergyOrb, BrightAndSoftLooks) {
  const QColor teal = QColor::fromRgba(palette::teamTeal);
  QImage bright = canvas(120, 120);
  QImage soft = canvas(120, 120);
  {
    QPainter p(&bright);
    EnergyOrb::paintCentered(p, QPointF(60, 60), teal, 40, false);
  }
  {
    QPainter p(&soft);
    EnergyOrb::paintCentered(p, QPointF(60, 60), teal, 40, true);
  }
  // Bright: a near-white core, the colour towards the rim, a glow of the
  // colour well outside the ball.
  const QColor core = bright.pixelColor(60, 60);
  EXPECT_GE(core.red(), 235);
  EXPECT_GE(core.alpha(), 250);
  const QColor ring = bright.pixelColor(60 + 12, 60);
  EXPECT_LT(ring.red(), ring.green());
  const QColor glow = bright.pixelColor(60 + 32, 60);
  EXPECT_GT(glow.alpha(), 20);
  EXPECT_LT(glow.red(), glow.green());
  // Soft: the colour at about 0.55 in the centre plus its faint glow; no white.
  const QColor softCore = soft.pixelColor(60, 60);
  EXPECT_NEAR(softCore.alphaF(), 0.55 + 0.45 * 0.25, 0.08);
  EXPECT_LT(softCore.red(), softCore.green());
  EXPECT_LT(soft.pixelColor(60 + 32, 60).alpha(), glow.alpha());
  // Nothing at all for a diameter of 0.
  QImage none = canvas(40, 40);
  {
    QPainter p(&none);
    EnergyOrb::paint(p, teal, 0, false);
  }
  EXPECT_EQ(none.pixelColor(0, 0).alpha(), 0);
}

TEST(KitEnergyOrb, AShrinkingFlightBlursOnlyOnItsFirstRun) {
  blur::clearCache();
  const QColor white(Qt::white);
  auto fly = [&] {
    QImage image = canvas(200, 200);
    QPainter p(&image);
    for (int frame = 0; frame <= 60; ++frame) {
      const double d = 18 + (10 - 18) * frame / 60.0;
      EnergyOrb::paintCentered(p, QPointF(40 + 2 * frame, 100), white, d, false);
      EnergyOrb::paintCentered(p, QPointF(40 + 2 * frame, 60), white, d * 1.1, true);
    }
  };
  const int spritesBefore = EnergyOrb::spriteCount();
  const auto blursBefore = blur::blurComputations();
  fly();
  const int made = EnergyOrb::spriteCount() - spritesBefore;
  EXPECT_GE(made, 2);
  EXPECT_LE(made, 2 * 16);
  EXPECT_GT(blur::blurComputations(), blursBefore);
  const auto blursAfterFirst = blur::blurComputations();
  fly();
  EXPECT_EQ(blur::blurComputations(), blursAfterFirst);
  EXPECT_EQ(EnergyOrb::spriteCount() - spritesBefore, made);
}

// The alpha-weighted centre of everything painted, and the alpha about `r`
// device pixels from `c` in each of the four directions (right, left, down,
// up).
struct GlowSpread {
  QPointF centroid;
  std::array<int, 4> alphaAt{};
};

GlowSpread glowSpread(const QImage& image, QPointF c, int r) {
  double sum = 0;
  double sx = 0;
  double sy = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const double a = qAlpha(image.pixel(x, y));
      sum += a;
      sx += a * (x + 0.5);
      sy += a * (y + 0.5);
    }
  }
  GlowSpread out;
  if (sum > 0) out.centroid = QPointF(sx / sum, sy / sum);
  // `c` lies on a pixel corner: the pixels whose centres are r + 0.5 away.
  const QPoint at = c.toPoint();
  out.alphaAt = {qAlpha(image.pixel(at.x() + r, at.y())), qAlpha(image.pixel(at.x() - r - 1, at.y())),
                 qAlpha(image.pixel(at.x(), at.y() + r)), qAlpha(image.pixel(at.x(), at.y() - r - 1))};
  return out;
}

// Drawn smaller than life (a score line scaled down to a narrow window, a
// trick orb early in its swell), an orb keeps its glow round and centred on
// it: no square patch below and right of it.
TEST(KitEnergyOrb, TheGlowStaysCentredOnAnOrbDrawnSmallerThanLife) {
  const QColor teal = QColor::fromRgba(palette::teamTeal);
  const QColor pink = QColor::fromRgba(palette::accentPink);
  struct Case {
    const char* name;
    // Paints into a 240 x 240 canvas; returns where the orb's centre is.
    std::function<QPointF(QPainter&)> paint;
    int ring;  // device pixels from the centre where the glow is sampled
  };
  const Case cases[] = {
      {"bright at 0.6",
       [&](QPainter& p) {
         p.translate(120, 120);
         p.scale(0.6, 0.6);
         EnergyOrb::paintCentered(p, QPointF(0, 0), teal, 24, false);
         return QPointF(120, 120);
       },
       14},
      {"soft at 0.8",
       [&](QPainter& p) {
         p.translate(120, 120);
         p.scale(0.8, 0.8);
         EnergyOrb::paintCentered(p, QPointF(0, 0), pink, 40, true);
         return QPointF(120, 120);
       },
       18},
      {"the round's feed on a line 300 wide",
       [&](QPainter& p) {
         RoundScoreLineMetrics m;
         RoundScoreLineInputs in;
         in.leftColor = teal;
         in.rightColor = pink;
         in.feedProgress = 0.4;
         const double width = 300;
         EXPECT_LT(m.fitScale(width), 1);
         const auto center = RoundScoreLine::feedOrbCenter(width, m, in);
         EXPECT_TRUE(center);
         const QPointF origin = QPointF(120, 120) - center.value_or(QPointF());
         RoundScoreLine::paintFeedOrb(p, origin, width, m, in);
         return QPointF(120, 120);
       },
       14},
      {"the trick orb early in its flight",
       [&](QPainter& p) {
         const QPointF start(120, 120);
         EXPECT_LT(trickOrbFrame(start, QPointF(0, 0), 0.1).scale, 1);
         TrickScorePacketOverlay::paint(p, start, QPointF(0, 0), teal, 0.1);
         return start;
       },
       16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QImage image = canvas(240, 240);
    QPointF center;
    {
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing, true);
      center = c.paint(p);
    }
    const GlowSpread spread = glowSpread(image, center, c.ring);
    EXPECT_NEAR(spread.centroid.x(), center.x(), 1.0);
    EXPECT_NEAR(spread.centroid.y(), center.y(), 1.0);
    // The glow is there beyond the ball, alike on every side.
    const auto [least, most] = std::minmax_element(spread.alphaAt.begin(), spread.alphaAt.end());
    EXPECT_GT(*least, 10);
    EXPECT_LE(*most - *least, 8) << spread.alphaAt[0] << " " << spread.alphaAt[1] << " " << spread.alphaAt[2] << " "
                                 << spread.alphaAt[3];
  }
}

TEST(KitEnergyOrb, SizeStepsAreGeometric) {
  // 18 to 10 takes about ten steps, 15.4 to 25.3 about nine: both within 16.
  EXPECT_LE(EnergyOrb::sizeStep(18) - EnergyOrb::sizeStep(10), 16);
  EXPECT_LE(EnergyOrb::sizeStep(25.3) - EnergyOrb::sizeStep(15.4), 16);
  EXPECT_EQ(EnergyOrb::sizeStep(21), EnergyOrb::sizeStep(21.2));
  EXPECT_NE(EnergyOrb::sizeStep(20), EnergyOrb::sizeStep(22));
}

TEST(KitEnergyOrb, WidgetLeavesRoomForItsGlow) {
  EnergyOrb orb(QColor(Qt::white), 22, false);
  EXPECT_EQ(orb.boxSize(), QSizeF(22, 22));
  EXPECT_GE(orb.overflow().left(), EnergyOrb::glowReach(false));
  EXPECT_GT(EnergyOrb::glowReach(false), EnergyOrb::glowReach(true));
  EXPECT_TRUE(orb.testAttribute(Qt::WA_TransparentForMouseEvents));
}


// --- the trump badge and the flights ----------------------------------------------

QColor centrePixel(const BadgeContent& content, double size) {
  QImage image = canvas(static_cast<int>(size), static_cast<int>(size), Qt::black);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    SuitBidBadge::paint(p, content, size);
  }
  // The glyph's optical centre lies a little below the box's for hearts.
  return image.pixelColor(static_cast<int>(size / 2), static_cast<int>(size * 0.55));
}

TEST(KitSuitBidBadge, InksAndRingTexts) {
  EXPECT_EQ(centrePixel({Suit::h, {}, {}}, 36).rgba(), 0xFFFF3B5Cu);
  EXPECT_EQ(centrePixel({Suit::d, {}, {}}, 36).rgba(), 0xFFFF3B5Cu);
  EXPECT_EQ(centrePixel({Suit::s, {}, {}}, 36).rgba(), 0xFFFFFFFFu);
  EXPECT_EQ(centrePixel({Suit::c, {}, {}}, 36).rgba(), 0xFFFFFFFFu);

  EXPECT_EQ(SuitBidBadge::deferredPositionLabel(11), QStringLiteral("11th"));
  EXPECT_EQ(SuitBidBadge::deferredPositionLabel(13), QStringLiteral("13th"));
  // The text: the label, else the amount, else "?"; the suit wins over both.
  EXPECT_EQ(SuitBidBadge::ringText({}), QStringLiteral("?"));
  EXPECT_EQ(SuitBidBadge::ringText({{}, 7, {}}), QStringLiteral("7"));
  EXPECT_EQ(SuitBidBadge::ringText({{}, 7, QStringLiteral("11th")}), QStringLiteral("11th"));
  struct Case {
    const char* text;
    double size;
    double expected;
  };
  const Case cases[] = {
      {"?", 36, 19.8}, {"?", 20, 14}, {"?", 42, 22}, {"11th", 36, 16.2}, {"7", 20, 11},
      {"7", 50, 20},   {"123456", 36, 11.52}, {"123456", 20, 9}, {"123456", 50, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.size));
    EXPECT_DOUBLE_EQ(SuitBidBadge::ringTextSize(QString::fromLatin1(c.text), c.size), c.expected);
  }
}

// The deferral labels are wider than the ring at their font size: they are
// drawn smaller, so their ink stays inside the ring's inner edge; short
// texts keep their size.
TEST(KitSuitBidBadge, DeferralLabelsFitInsideTheRing) {
  for (const double size : {20.0, 36.0, 42.0}) {
    for (const char* text : {"11th", "13th", "7", "?"}) {
      SCOPED_TRACE(std::string(text) + " at " + std::to_string(size));
      const QString label = QString::fromLatin1(text);
      const QRectF ink = SuitBidBadge::ringTextInk(label, size);
      const double inner = 0.9 * size - 1.5;  // the ring's diameter less its pen
      EXPECT_LE(ink.width(), inner - 0.1 * size);
      EXPECT_NEAR(ink.center().x(), size / 2, 1e-9);
      EXPECT_LE(SuitBidBadge::ringTextScale(label, size), SuitBidBadge::ringTextSize(label, size) / 100.0);
    }
  }
  EXPECT_DOUBLE_EQ(SuitBidBadge::ringTextScale(QStringLiteral("7"), 36), SuitBidBadge::ringTextSize(QStringLiteral("7"), 36) / 100.0);
  EXPECT_LT(SuitBidBadge::ringTextScale(QStringLiteral("11th"), 36), SuitBidBadge::ringTextSize(QStringLiteral("11th"), 36) / 100.0);
}

TEST(KitSuitBidBadge, TheWidgetLeavesRoomForTheDroppedGlyph) {
  for (const Suit suit : kAllSuits) {
    SuitBidBadge badge({suit, {}, {}}, 42);
    QImage image(badge.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    badge.render(&image);
    // No ink on the widget's outer rows and columns: nothing is clipped.
    for (int x = 0; x < image.width(); ++x) {
      ASSERT_EQ(image.pixelColor(x, 0).alpha(), 0) << static_cast<int>(suit);
      ASSERT_EQ(image.pixelColor(x, image.height() - 1).alpha(), 0) << static_cast<int>(suit);
    }
    for (int y = 0; y < image.height(); ++y) {
      ASSERT_EQ(image.pixelColor(0, y).alpha(), 0) << static_cast<int>(suit);
      ASSERT_EQ(image.pixelColor(image.width() - 1, y).alpha(), 0) << static_cast<int>(suit);
    }
  }
}

TEST(KitTrumpFly, SizesAlongTheFlight) {
  const QPointF from(0, 100);
  const QPointF to(200, 0);
  const BadgeContent amount{{}, 5, {}};
  const BadgeContent heart{Suit::h, {}, {}};
  EXPECT_TRUE(TrumpFlyOverlay::amountMode(amount));
  EXPECT_FALSE(TrumpFlyOverlay::amountMode(heart));
  EXPECT_FALSE(TrumpFlyOverlay::amountMode({{}, 5, QStringLiteral("11th")}));
  EXPECT_DOUBLE_EQ(TrumpFlyOverlay::frameAt(amount, 0, from, to, 36).size, 56);
  EXPECT_DOUBLE_EQ(TrumpFlyOverlay::frameAt(amount, 1, from, to, 36).size, 28);
  EXPECT_DOUBLE_EQ(TrumpFlyOverlay::frameAt(heart, 0, from, to, 42).size, 58.8);
  EXPECT_DOUBLE_EQ(TrumpFlyOverlay::frameAt(heart, 1, from, to, 42).size, 42);
  EXPECT_EQ(TrumpFlyOverlay::frameAt(heart, -1, from, to, 42).center, from);
  EXPECT_EQ(TrumpFlyOverlay::frameAt(heart, 2, from, to, 42).center, to);
  // Along ease-in-out cubic of the progress.
  for (double p : {0.25, 0.5, 0.8}) {
    const double t = curves::easeInOutCubic().valueForProgress(p);
    const auto f = TrumpFlyOverlay::frameAt(heart, p, from, to, 36);
    EXPECT_DOUBLE_EQ(f.center.x(), 200 * t) << p;
    EXPECT_DOUBLE_EQ(f.size, 56 + (36 - 56) * t) << p;
  }
  EXPECT_DOUBLE_EQ(TrumpFlyOverlay::amountTextSize(56), 40.32);
  EXPECT_DOUBLE_EQ(TrumpFlyOverlay::amountTextSize(10), 14);
}

// The progress at which the eased flight reaches `t`.
double progressWhereEased(double t) {
  double lo = 0;
  double hi = 1;
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    (curves::easeInOutCubic().valueForProgress(mid) < t ? lo : hi) = mid;
  }
  return (lo + hi) / 2;
}

TEST(KitBidOrbFly, ShrinksAndFadesAtTheEnd) {
  const QPointF from(0, 0);
  const QPointF to(100, 0);
  EXPECT_DOUBLE_EQ(BidOrbFlyOverlay::frameAt(0, from, to, 18, 10).diameter, 18);
  EXPECT_DOUBLE_EQ(BidOrbFlyOverlay::frameAt(0, from, to, 18, 10).opacity, 1);
  // At t = 0.5 of the eased path the orb is 14 across.
  const auto half = BidOrbFlyOverlay::frameAt(progressWhereEased(0.5), from, to, 18, 10);
  EXPECT_NEAR(half.diameter, 14, 1e-3);
  EXPECT_NEAR(half.center.x(), 50, 1e-3);
  // Opaque until t = 0.85, then fading out to nothing at the end.
  EXPECT_DOUBLE_EQ(BidOrbFlyOverlay::frameAt(progressWhereEased(0.85) - 1e-6, from, to, 18, 10).opacity, 1);
  const auto fading = BidOrbFlyOverlay::frameAt(progressWhereEased(0.925), from, to, 18, 10);
  EXPECT_NEAR(fading.opacity, 0.5, 1e-3);
  EXPECT_DOUBLE_EQ(BidOrbFlyOverlay::frameAt(1, from, to, 18, 10).opacity, 0);
  EXPECT_DOUBLE_EQ(BidOrbFlyOverlay::frameAt(3, from, to, 18, 10).opacity, 0);
  // Gone at the end: nothing painted.
  QImage image = canvas(140, 60);
  {
    QPainter p(&image);
    BidOrbFlyOverlay::paint(p, 1, QPointF(20, 30), QPointF(120, 30), 18, 10);
  }
  EXPECT_EQ(image.pixelColor(120, 30).alpha(), 0);
  {
    QPainter p(&image);
    BidOrbFlyOverlay::paint(p, 0.5, QPointF(20, 30), QPointF(120, 30), 18, 10);
  }
  EXPECT_GT(image.pixelColor(70, 30).alpha(), 240);
}

TEST(KitDeferredReveal, TheHeartsPipFliesIntoTheBadge) {
  const CardSize card{60, 84};
  const Card nine{Suit::h, 9};
  const QPointF from(100, 700);
  const QPointF middle(400, 300);
  const QPointF to(640, 40);
  using R = DeferredRevealOverlay;
  const auto start = R::frameAt(nine, R::kLeave, from, middle, to, card, 36);
  ASSERT_TRUE(start.pip);
  EXPECT_DOUBLE_EQ(start.pip->size, 51);
  EXPECT_DOUBLE_EQ(start.pip->rotation, -0.45);
  EXPECT_DOUBLE_EQ(start.pip->scale, 1);
  EXPECT_EQ(start.pip->color.rgba(), 0xFFE2574Cu);
  EXPECT_EQ(start.pip->center, middle + PlayingCardFace::oversizedPipOffsetFromCardCenter(card));
  EXPECT_EQ(start.cardCenter, middle);

  const auto end = R::frameAt(nine, 1, from, middle, to, card, 36);
  ASSERT_TRUE(end.pip);
  EXPECT_DOUBLE_EQ(end.pip->size, 36);
  EXPECT_DOUBLE_EQ(end.pip->rotation, 0);
  EXPECT_DOUBLE_EQ(end.pip->scale, 1.1);
  EXPECT_DOUBLE_EQ(end.pip->drop, 5.4);
  EXPECT_EQ(end.pip->color.rgba(), 0xFFFF3B5Cu);
  EXPECT_EQ(end.pip->center, to);
  EXPECT_EQ(end.cardCenter, from);

  const auto rest = R::frameAt(nine, 0.5, from, middle, to, card, 36);
  EXPECT_EQ(rest.cardCenter, middle);
  EXPECT_FALSE(rest.pip);
  EXPECT_EQ(R::frameAt(nine, -0.5, from, middle, to, card, 36).cardCenter, from);
  EXPECT_FALSE(R::frameAt(nine, -0.5, from, middle, to, card, 36).pip);
  EXPECT_EQ(R::frameAt(nine, 1.5, from, middle, to, card, 36).pip->center, to);

  // At the end the pip is drawn exactly as the badge draws its heart.
  QImage reveal = canvas(80, 80, Qt::black);
  QImage badge = canvas(80, 80, Qt::black);
  {
    QPainter p(&reveal);
    p.setRenderHint(QPainter::Antialiasing, true);
    const auto f = R::frameAt(nine, 1, QPointF(-500, -500), QPointF(-500, -500), QPointF(40, 40), card, 36);
    paintSuitGlyphAt(p, Suit::h, f.pip->center, f.pip->size, f.pip->color, f.pip->scale, f.pip->rotation,
                     f.pip->drop);
  }
  {
    QPainter p(&badge);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(22, 22);
    SuitBidBadge::paint(p, {Suit::h, {}, {}}, 36);
  }
  EXPECT_EQ(reveal, badge);
}

// --- the prompts ---------------------------------------------------------------------

void tap(QWidget* widget, QPointF at) {
  const QPointF global = widget->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

void hover(QWidget* widget, QPointF at) {
  QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

int slotOf(Suit suit) {
  return static_cast<int>(std::find(std::begin(kAllSuits), std::end(kAllSuits), suit) - std::begin(kAllSuits));
}

// A table of 800 x 600 with a trump badge at (600, 40) and an asker avatar at
// (80, 500), stepped by a manual clock.
class TrumpPromptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    table.resize(800, 600);
    badge = new QWidget(&table);
    badge->setGeometry(582, 22, 36, 36);
    LocatorRegistry::instance().attach(badgeKey, badge);
    asker = new QWidget(&table);
    asker->setGeometry(56, 476, 48, 48);
    LocatorRegistry::instance().attach(askerKey, asker);
    table.show();
  }

  TrumpPrompt* makeTrump(bool withDefer, std::optional<std::vector<Suit>> allowed = std::nullopt,
                         std::optional<QString> directive = std::nullopt, bool withBadge = true) {
    std::function<void(int)> onDefer;
    if (withDefer) onDefer = [this](int position) { defers.push_back(position); };
    auto* prompt = new TrumpPrompt([this](Suit suit) { suits.push_back(suit); }, onDefer,
                                   withBadge ? std::optional<LocatorKey>(badgeKey) : std::nullopt, allowed,
                                   directive, &table, &clock);
    prompt->show();
    return prompt;
  }

  QPointF slotCentre(const SuitSelectPrompt* prompt, Suit suit) {
    return prompt->currentLayout().slots.at(static_cast<std::size_t>(slotOf(suit))).center();
  }

  FrameClock clock{FrameClock::Mode::manual};
  QWidget table;
  QWidget* badge = nullptr;
  QWidget* asker = nullptr;
  LocatorKey badgeKey{QStringLiteral("badge")};
  LocatorKey askerKey{QStringLiteral("asker")};
  std::vector<Suit> suits;
  std::vector<int> defers;
};

TEST_F(TrumpPromptTest, ASuitTapFliesAndIsReportedOnceAtTheEnd) {
  TrumpPrompt* prompt = makeTrump(false);
  EXPECT_EQ(prompt->geometry(), table.rect());
  tap(prompt, slotCentre(prompt, Suit::d));
  ASSERT_TRUE(prompt->isPicked());
  const SuitPromptMoment m = prompt->moment();
  EXPECT_EQ(m.pickedSuit, Suit::d);
  EXPECT_EQ(*m.flightFrom, slotCentre(prompt, Suit::d));
  EXPECT_EQ(*m.flightTo, QPointF(600, 40));
  clock.advance(200);
  tap(prompt, slotCentre(prompt, Suit::d));
  tap(prompt, slotCentre(prompt, Suit::s));
  clock.advance(219);
  EXPECT_TRUE(suits.empty());
  clock.advance(1);
  ASSERT_EQ(suits, std::vector<Suit>{Suit::d});
  EXPECT_TRUE(prompt->isReported());
  tap(prompt, slotCentre(prompt, Suit::h));
  prompt->pickSuit(Suit::c);
  clock.advance(1000);
  EXPECT_EQ(suits, std::vector<Suit>{Suit::d});
  // After the report the panel has faded out.
  EXPECT_DOUBLE_EQ(SuitSelectPrompt::frameAt(prompt->moment()).opacity, 0);
}

TEST_F(TrumpPromptTest, ThirteenthFliesARingAndDefersOnce) {
  TrumpPrompt* prompt = makeTrump(true);
  const SuitPromptLayout lay = prompt->currentLayout();
  ASSERT_TRUE(lay.divider && lay.defer11 && lay.defer13);
  EXPECT_LT(lay.defer11->left(), lay.defer13->left());
  tap(prompt, lay.defer13->center());
  const SuitPromptMoment m = prompt->moment();
  EXPECT_EQ(m.pickedDefer, 13);
  EXPECT_FALSE(m.pickedSuit);
  EXPECT_EQ(*m.flightFrom, lay.defer13->center());
  clock.advance(300);
  tap(prompt, lay.defer11->center());
  EXPECT_TRUE(defers.empty());
  clock.advance(120);
  EXPECT_EQ(defers, std::vector<int>{13});
  clock.advance(500);
  EXPECT_EQ(defers, std::vector<int>{13});
  EXPECT_TRUE(suits.empty());
}

TEST_F(TrumpPromptTest, WithoutDeferThereIsNoRow) {
  TrumpPrompt* prompt = makeTrump(false);
  const SuitPromptLayout lay = prompt->currentLayout();
  EXPECT_FALSE(lay.divider);
  EXPECT_FALSE(lay.defer11);
  EXPECT_FALSE(lay.defer13);
  prompt->pickDefer(11);
  EXPECT_FALSE(prompt->isPicked());
  // Positions other than 11 and 13 are refused even with a defer action.
  TrumpPrompt* withDefer = makeTrump(true);
  withDefer->pickDefer(12);
  EXPECT_FALSE(withDefer->isPicked());
  EXPECT_GT(withDefer->currentLayout().panel.height(), lay.panel.height());
}

TEST_F(TrumpPromptTest, AGuidedHeartTakesTheOnlyTapAndPulses) {
  const QString directive = QStringLiteral("Tap the hearts");
  TrumpPrompt* prompt = makeTrump(false, std::vector<Suit>{Suit::h}, directive);
  EXPECT_EQ(prompt->options().guidedSuit(), Suit::h);
  // The pill replaces the subtitle line.
  TrumpPrompt* plain = makeTrump(false);
  EXPECT_GT(prompt->currentLayout().subtitle.height(), plain->currentLayout().subtitle.height());
  delete plain;
  // The heart pulses by itself.
  const double before = prompt->moment().pulse;
  clock.advance(300);
  EXPECT_NE(prompt->moment().pulse, before);
  // The hand cursor only over the card that takes taps.
  hover(prompt, slotCentre(prompt, Suit::s));
  EXPECT_NE(prompt->cursor().shape(), Qt::PointingHandCursor);
  hover(prompt, slotCentre(prompt, Suit::h));
  EXPECT_EQ(prompt->cursor().shape(), Qt::PointingHandCursor);
  for (Suit other : {Suit::s, Suit::d, Suit::c}) tap(prompt, slotCentre(prompt, other));
  EXPECT_FALSE(prompt->isPicked());
  tap(prompt, slotCentre(prompt, Suit::h));
  EXPECT_EQ(prompt->moment().pickedSuit, Suit::h);
  hover(prompt, slotCentre(prompt, Suit::h));
  EXPECT_NE(prompt->cursor().shape(), Qt::PointingHandCursor);
  clock.advance(420);
  EXPECT_EQ(suits, std::vector<Suit>{Suit::h});
  // A guide needs a directive and exactly one allowed suit.
  SuitSelectOptions two = prompt->options();
  two.allowedSuits = std::vector<Suit>{Suit::h, Suit::s};
  EXPECT_FALSE(two.guidedSuit());
  two.allowedSuits = std::vector<Suit>{Suit::h};
  two.directive.reset();
  EXPECT_FALSE(two.guidedSuit());
}

TEST_F(TrumpPromptTest, ADisallowedAceIsDrawnAtFortyPercent) {
  const SuitSelectOptions options =
      TrumpPrompt::optionsFor([](Suit) {}, {}, std::nullopt, std::vector<Suit>{Suit::h}, QStringLiteral("Tap"));
  const GameLayout metrics = GameLayout::forWindow(QSizeF(1280, 800));
  const QSizeF area(640, 520);
  const SuitPromptLayout lay = SuitSelectPrompt::layout(options, area, metrics.tableCard());
  // A spot of each card's ivory away from its pip, drawn with the card and
  // without it (a picked card vanishes at once while the rest stays).
  auto spotOf = [&](Suit suit, bool withCard) {
    SuitPromptMoment moment;
    if (!withCard) moment.pickedSuit = suit;
    QImage image = canvas(640, 520, Qt::black);
    {
      QPainter p(&image);
      SuitSelectPrompt::paint(p, options, area, metrics, moment);
    }
    const QRectF card = lay.slots.at(static_cast<std::size_t>(slotOf(suit)));
    return image.pixelColor((card.topLeft() + QPointF(10, 12)).toPoint());
  };
  const QColor ivory = QColor::fromRgba(palette::cardIvory);
  EXPECT_NEAR(spotOf(Suit::h, true).red(), ivory.red(), 3);
  for (Suit suit : {Suit::s, Suit::d, Suit::c}) {
    const double under = spotOf(suit, false).red();
    EXPECT_NEAR(spotOf(suit, true).red(), under + 0.4 * (ivory.red() - under), 4) << static_cast<int>(suit);
  }
}

TEST_F(TrumpPromptTest, WithoutABadgeTheFlightEndsAtTheTopMiddle) {
  TrumpPrompt* prompt = makeTrump(false, std::nullopt, std::nullopt, /*withBadge=*/false);
  prompt->pickSuit(Suit::s);
  EXPECT_EQ(*prompt->moment().flightTo, QPointF(400, 0.12 * 600));
  // A badge key whose badge is hidden is not laid out either.
  badge->hide();
  TrumpPrompt* second = makeTrump(false);
  second->pickSuit(Suit::c);
  EXPECT_EQ(*second->moment().flightTo, QPointF(400, 72));
}

TEST_F(TrumpPromptTest, UnmeasurableGeometryReportsAtOnceAndOnlyOnce) {
  table.hide();
  TrumpPrompt* prompt = makeTrump(true);
  table.hide();
  prompt->pickSuit(Suit::h);
  EXPECT_EQ(suits, std::vector<Suit>{Suit::h});
  EXPECT_FALSE(prompt->isPicked());
  prompt->pickSuit(Suit::s);
  prompt->pickDefer(11);
  clock.advance(1000);
  EXPECT_EQ(suits, std::vector<Suit>{Suit::h});
  EXPECT_TRUE(defers.empty());
}

TEST_F(TrumpPromptTest, APromptRemovedMidFlightReportsNothing) {
  TrumpPrompt* prompt = makeTrump(true);
  tap(prompt, slotCentre(prompt, Suit::s));
  clock.advance(200);
  delete prompt;
  clock.advance(1000);
  EXPECT_TRUE(suits.empty());
}

TEST_F(TrumpPromptTest, TheOwnerMayRemoveThePromptFromItsReport) {
  SuitSelectPrompt* prompt = nullptr;
  prompt = new TrumpPrompt(
      [&](Suit suit) {
        suits.push_back(suit);
        prompt->deleteLater();
      },
      {}, badgeKey, std::nullopt, std::nullopt, &table, &clock);
  prompt->show();
  QPointer<SuitSelectPrompt> alive(prompt);
  prompt->pickSuit(Suit::c);
  clock.advance(420);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(suits, std::vector<Suit>{Suit::c});
  EXPECT_TRUE(alive.isNull());
}

TEST_F(TrumpPromptTest, TheKavroPromptEntersFromTheAskerBehindItsChip) {
  auto* prompt = new YornKavroPrompt([this](Suit suit) { suits.push_back(suit); }, badgeKey, askerKey, &table, &clock);
  prompt->show();
  EXPECT_EQ(prompt->options().title, QStringLiteral("You're asked for trump"));
  EXPECT_FALSE(prompt->currentLayout().divider);
  // Until the first frame nothing is measured and the panel is invisible.
  EXPECT_FALSE(prompt->isMeasured());
  EXPECT_DOUBLE_EQ(SuitSelectPrompt::frameAt(prompt->moment()).opacity, 0);
  prompt->pickSuit(Suit::h);
  EXPECT_FALSE(prompt->isPicked());
  clock.advance(0);
  ASSERT_TRUE(prompt->isMeasured());
  ASSERT_TRUE(prompt->isEntering());
  const SuitPromptMoment m = prompt->moment();
  EXPECT_EQ(*m.askerPoint, QPointF(80, 500 - 36));
  EXPECT_EQ(*m.panelCenter, prompt->currentLayout().panel.center());
  const SuitPromptFrame start = SuitSelectPrompt::frameAt(m);
  EXPECT_EQ(*start.chipCenter, QPointF(80, 464));
  EXPECT_DOUBLE_EQ(start.chipScale, 1);
  EXPECT_DOUBLE_EQ(start.chipOpacity, 1);
  // Taps during the entrance are ignored.
  clock.advance(200);
  tap(prompt, slotCentre(prompt, Suit::h));
  EXPECT_FALSE(prompt->isPicked());
  // The chip grows towards 2.15 on its way to the panel's centre and fades
  // once e passes 0.55.
  SuitPromptMoment late = m;
  late.enter = 0.999999;
  const SuitPromptFrame end = SuitSelectPrompt::frameAt(late);
  EXPECT_NEAR(end.chipScale, 2.15, 1e-3);
  EXPECT_NEAR(end.chipCenter->x(), m.panelCenter->x(), 1e-3);
  EXPECT_NEAR(end.chipCenter->y(), m.panelCenter->y(), 1e-3);
  EXPECT_NEAR(end.chipOpacity, 0, 1e-3);
  for (double enter : {0.05, 0.1, 0.2}) {
    late.enter = enter;
    const double e = curves::easeOutCubic().valueForProgress(enter);
    const SuitPromptFrame f = SuitSelectPrompt::frameAt(late);
    EXPECT_DOUBLE_EQ(f.chipOpacity, e <= 0.55 ? 1.0 : std::clamp(1 - (e - 0.55) / 0.45, 0.0, 1.0)) << enter;
  }
  late.enter = 0.5;
  EXPECT_LT(SuitSelectPrompt::frameAt(late).chipOpacity, 1);
  clock.advance(180);
  EXPECT_FALSE(prompt->isEntering());
  EXPECT_FALSE(SuitSelectPrompt::frameAt(prompt->moment()).chipCenter);
  EXPECT_DOUBLE_EQ(SuitSelectPrompt::frameAt(prompt->moment()).opacity, 1);
  tap(prompt, slotCentre(prompt, Suit::h));
  ASSERT_TRUE(prompt->isPicked());
  // After the pick the panel shrinks back towards the asker.
  clock.advance(210);
  const SuitPromptFrame exit = SuitSelectPrompt::frameAt(prompt->moment());
  EXPECT_GT(exit.l, 0);
  EXPECT_LT(exit.scale, 1);
  clock.advance(210);
  EXPECT_EQ(suits, std::vector<Suit>{Suit::h});
}

// The entrance of a measured six-player prompt at moments through it: the
// panel grows out of the asker (offset (asker - centre)(1 - f), scale
// 0.45 + 0.55 f about its centre, opacity f) behind the chip, which travels
// from the asker to the panel's centre growing 1 + 1.15 e, opaque until
// e = 0.55 and then fading; after a pick the panel goes back to the asker.
TEST_F(TrumpPromptTest, TheKavroEntranceFollowsItsFormulasAtEveryMoment) {
  auto* prompt = new YornKavroPrompt([](Suit) {}, badgeKey, askerKey, &table, &clock);
  prompt->show();
  clock.advance(0);
  ASSERT_TRUE(prompt->isEntering());
  const SuitPromptMoment measured = prompt->moment();
  const QPointF asker(80, 500 - 36);
  const QPointF centre = prompt->currentLayout().panel.center();
  ASSERT_EQ(*measured.askerPoint, asker);
  ASSERT_EQ(*measured.panelCenter, centre);
  const QPointF toAsker = asker - centre;
  const auto near = [](QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()) < 1e-6; };
  struct Moment {
    double enter;
    double pick;  // with a pick of hearts when above 0
  };
  for (const Moment at : std::vector<Moment>{{0, 0}, {0.05, 0}, {0.1, 0}, {0.2, 0}, {0.3, 0}, {0.45, 0}, {0.6, 0},
                                             {0.8, 0}, {0.95, 0}, {1, 0.25}, {1, 0.6}, {1, 1}}) {
    SCOPED_TRACE("enter " + std::to_string(at.enter) + ", pick " + std::to_string(at.pick));
    SuitPromptMoment m = measured;
    m.enter = at.enter;
    if (at.pick > 0) {
      m.pickedSuit = Suit::h;
      m.pick = at.pick;
    }
    const double e = curves::easeOutCubic().valueForProgress(at.enter);
    const double f = curves::easeOut().valueForProgress(std::clamp((e - 0.2) / 0.8, 0.0, 1.0));
    const double l = at.pick > 0 ? curves::easeInCubic().valueForProgress(at.pick) : 0.0;
    const double b = at.pick > 0 ? 1 - curves::easeIn().valueForProgress(std::clamp(at.pick / 0.35, 0.0, 1.0)) : 1.0;
    const SuitPromptFrame fr = SuitSelectPrompt::frameAt(m);
    EXPECT_TRUE(near(fr.offset, toAsker * (1 - f) + toAsker * l))
        << fr.offset.x() << "," << fr.offset.y() << " against " << (toAsker * (1 - f) + toAsker * l).x() << ","
        << (toAsker * (1 - f) + toAsker * l).y();
    EXPECT_NEAR(fr.scale, (0.45 + 0.55 * f) * (1 - 0.55 * l), 1e-9);
    EXPECT_NEAR(fr.opacity, f * b, 1e-9);
    if (at.enter >= 1) {
      EXPECT_FALSE(fr.chipCenter);
      continue;
    }
    ASSERT_TRUE(fr.chipCenter);
    EXPECT_TRUE(near(*fr.chipCenter, asker + (centre - asker) * e))
        << fr.chipCenter->x() << "," << fr.chipCenter->y();
    EXPECT_NEAR(fr.chipScale, 1 + 1.15 * e, 1e-9);
    EXPECT_NEAR(fr.chipOpacity, e <= 0.55 ? 1.0 : std::clamp(1 - (e - 0.55) / 0.45, 0.0, 1.0), 1e-9);
    const QRectF chip = SuitSelectPrompt::chipBox(*fr.chipCenter, fr.chipScale);
    EXPECT_NEAR(chip.width(), 72 * fr.chipScale, 1e-9);
    EXPECT_NEAR(chip.height(), 28 * fr.chipScale, 1e-9);
    EXPECT_TRUE(near(chip.center(), *fr.chipCenter));
  }
}

// What is painted follows the formulas: early in the entrance only the chip
// shows, filling its box; at 0.3 the panel is partly grown and drawn toward
// the asker, its place at rest left bare where the moved panel does not
// reach.
TEST_F(TrumpPromptTest, TheKavroEntranceIsPaintedWhereItsFormulasPutIt) {
  auto* prompt = new YornKavroPrompt([](Suit) {}, badgeKey, askerKey, &table, &clock);
  prompt->show();
  clock.advance(0);
  ASSERT_TRUE(prompt->isEntering());
  const QSizeF area(prompt->size());
  const GameLayout metrics = GameLayout::of(prompt);
  const auto painted = [&](double enter) {
    SuitPromptMoment m = prompt->moment();
    m.enter = enter;
    QImage image = canvas(static_cast<int>(area.width()), static_cast<int>(area.height()));
    QPainter p(&image);
    SuitSelectPrompt::paint(p, prompt->options(), area, metrics, m);
    p.end();
    return std::make_pair(image, SuitSelectPrompt::frameAt(m));
  };
  const auto inkBounds = [](const QImage& image) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (qAlpha(image.pixel(x, y)) > 0) ink |= QRect(x, y, 1, 1);
      }
    }
    return ink;
  };
  for (const double enter : {0.0, 0.04}) {
    const auto [image, fr] = painted(enter);
    ASSERT_DOUBLE_EQ(fr.opacity, 0) << enter;  // the panel not yet drawn
    ASSERT_TRUE(fr.chipCenter);
    const QRectF chip = SuitSelectPrompt::chipBox(*fr.chipCenter, fr.chipScale);
    const QRectF ink = inkBounds(image);
    // Its border's pen and the smoothing reach a pixel or two past the box.
    EXPECT_LE(std::abs(ink.left() - chip.left()), 2.5) << enter;
    EXPECT_LE(std::abs(ink.right() + 1 - chip.right()), 2.5) << enter;
    EXPECT_LE(std::abs(ink.top() - chip.top()), 2.5) << enter;
    EXPECT_LE(std::abs(ink.bottom() + 1 - chip.bottom()), 2.5) << enter;
  }
  const auto [image, fr] = painted(0.3);
  const QRectF rest = prompt->currentLayout().panel;
  ASSERT_GT(fr.opacity, 0.3);
  ASSERT_LT(fr.scale, 0.95);
  ASSERT_GT(fr.scale, 0.6);
  const QPointF drawnCentre = rest.center() + fr.offset;
  const QRectF drawn(drawnCentre - QPointF(rest.width(), rest.height()) * fr.scale / 2, rest.size() * fr.scale);
  // Toward the asker at the lower left, by more than a card.
  EXPECT_LT(fr.offset.x(), -60);
  EXPECT_GT(fr.offset.y(), 40);
  EXPECT_GT(qAlpha(image.pixel(drawnCentre.toPoint())), 0);
  // The corner of the place at rest away from the asker lies bare: at most
  // a trace of the moved panel's shadow where the panel at rest is solid.
  const QRectF reach = drawn.marginsAdded(QMarginsF(40, 40, 40, 40))
                           .united(SuitSelectPrompt::chipBox(*fr.chipCenter, fr.chipScale));
  const QPoint farCorner = (rest.topRight() + QPointF(-8, 8)).toPoint();
  ASSERT_FALSE(reach.contains(farCorner));
  const int atRest = qAlpha(painted(1.0).first.pixel(farCorner));
  ASSERT_GT(atRest, 80);
  EXPECT_LT(qAlpha(image.pixel(farCorner)), atRest / 4);
}

// Where the table moves the panel once its entrance has set off, the
// entrance runs on to where the panel rests now, and the exit leaves from
// there.
TEST_F(TrumpPromptTest, ThePanelMovedDuringItsEntranceIsWhereTheEntranceRuns) {
  auto* prompt = new YornKavroPrompt([](Suit) {}, badgeKey, askerKey, &table, &clock);
  prompt->show();
  clock.advance(0);
  clock.advance(100);
  ASSERT_TRUE(prompt->isEntering());
  const QPointF before = *prompt->moment().panelCenter;
  prompt->setPanelForm(SuitPromptForm{QPointF(-120, 90), 0.8, false, false});
  const QPointF rest = prompt->currentLayout().panel.center();
  EXPECT_EQ(rest, before + QPointF(-120, 90));
  EXPECT_EQ(*prompt->moment().panelCenter, rest);
  const SuitPromptFrame fr = SuitSelectPrompt::frameAt(prompt->moment());
  const double e = curves::easeOutCubic().valueForProgress(prompt->moment().enter);
  const QPointF asker(80, 500 - 36);
  EXPECT_LT(QLineF(*fr.chipCenter, asker + (rest - asker) * e).length(), 1e-9);
  EXPECT_LT(QLineF(rest + fr.offset, rest + (asker - rest) * (1 - fr.f)).length(), 1e-9);
}

TEST_F(TrumpPromptTest, AnAskerNotLaidOutShowsThePanelAtOnceAndFadesInPlace) {
  asker->hide();
  auto* prompt = new YornKavroPrompt([this](Suit suit) { suits.push_back(suit); }, badgeKey, askerKey, &table, &clock);
  prompt->show();
  clock.advance(0);
  EXPECT_TRUE(prompt->isMeasured());
  EXPECT_FALSE(prompt->isEntering());
  const SuitPromptFrame open = SuitSelectPrompt::frameAt(prompt->moment());
  EXPECT_FALSE(open.chipCenter);
  EXPECT_DOUBLE_EQ(open.opacity, 1);
  EXPECT_EQ(open.offset, QPointF(0, 0));
  prompt->pickSuit(Suit::s);
  clock.advance(200);
  const SuitPromptFrame fading = SuitSelectPrompt::frameAt(prompt->moment());
  EXPECT_EQ(fading.offset, QPointF(0, 0));
  EXPECT_DOUBLE_EQ(fading.scale, 1);
  EXPECT_LT(fading.opacity, 1);
  clock.advance(220);
  EXPECT_EQ(suits, std::vector<Suit>{Suit::s});
}

TEST_F(TrumpPromptTest, AHiddenPromptMeasuresOnceItIsLaidOut) {
  auto* prompt = new YornKavroPrompt([](Suit) {}, badgeKey, askerKey, &table, &clock);
  clock.advance(0);
  clock.advance(16);
  EXPECT_FALSE(prompt->isMeasured());
  prompt->show();
  clock.advance(16);
  EXPECT_TRUE(prompt->isMeasured());
  EXPECT_TRUE(prompt->isEntering());
}

TEST_F(TrumpPromptTest, ThePanelSitsAboveTheMiddleOfItsArea) {
  TrumpPrompt* prompt = makeTrump(true);
  const QRectF panel = prompt->currentLayout().panel;
  // Alignment (0, -0.18): top-left at (0.5 (W - w), 0.41 (H - h)).
  EXPECT_DOUBLE_EQ(panel.left(), 0.5 * (800 - panel.width()));
  EXPECT_DOUBLE_EQ(panel.top(), 0.41 * (600 - panel.height()));
  // The suit row is 4 W + 30 wide and centred, in the order of the suits.
  const SuitPromptLayout lay = prompt->currentLayout();
  EXPECT_DOUBLE_EQ(lay.slots[3].right() - lay.slots[0].left(), 4 * 60 + 30);
  EXPECT_DOUBLE_EQ(lay.slots[0].center().x() + lay.slots[3].center().x(), 800);
  EXPECT_DOUBLE_EQ(lay.defer13->right() - lay.defer11->left(), 4 * 60 + 30);
  EXPECT_DOUBLE_EQ(lay.defer11->height(), 44);
}

// A panel drawn smaller keeps its centre and takes taps where it is drawn:
// alike all over, or legibly (its cards and gaps shrink, its cards no
// narrower than 32 px, its text stays at 11 px, its title 14 px, its
// buttons 32 px high).
TEST_F(TrumpPromptTest, AScaledPanelShrinksAboutItsCentreAndTakesTapsWhereItIsDrawn) {
  struct Case {
    const char* name;
    double scale;
    bool uniform;
    double titleSize;
    double subtitleSize;
    double deferHeight;
    double deferWordSize;
    double cardHeight;
  };
  const std::vector<Case> cases{
      {"alike", 0.5, true, 9, 6.5, 22, 5.5, 42},
      // Its cards stop at 32 px wide: 32 / 60 of their height.
      {"legibly", 0.5, false, 14, 11, 32, 11, 84 * 32.0 / 60},
      {"legibly, no floor reached", 0.9, false, 16.2, 11.7, 39.6, 11, 75.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    defers.clear();
    TrumpPrompt* prompt = makeTrump(true);
    const SuitPromptLayout full = prompt->currentLayout();
    prompt->setPanelForm(SuitPromptForm{{}, c.scale, c.uniform, false});
    const SuitPromptLayout small = prompt->currentLayout();
    EXPECT_NEAR(small.panel.center().x(), full.panel.center().x(), 1e-9);
    EXPECT_NEAR(small.panel.center().y(), full.panel.center().y(), 1e-9);
    EXPECT_DOUBLE_EQ(small.slots[0].height(), c.cardHeight);
    EXPECT_DOUBLE_EQ(small.titleSize, c.titleSize);
    EXPECT_DOUBLE_EQ(small.subtitleSize, c.subtitleSize);
    EXPECT_DOUBLE_EQ(small.defer13->height(), c.deferHeight);
    EXPECT_DOUBLE_EQ(small.deferWordSize, c.deferWordSize);
    if (c.uniform) {
      EXPECT_DOUBLE_EQ(small.panel.width(), full.panel.width() * c.scale);
    } else {
      EXPECT_LE(small.panel.width(), full.panel.width());
      EXPECT_GE(small.panel.width(), full.panel.width() * c.scale);
      EXPECT_LE(small.subtitleLines.size(), 2u);
    }
    // At its own size it is the panel as designed.
    EXPECT_EQ(SuitSelectPrompt::legibleLayout(prompt->options(), QSizeF(prompt->size()), CardSize{60, 84}, 1).panel,
              full.panel);
    // The full-size card's corner is outside the smaller card: no pick there.
    tap(prompt, full.slots[0].topLeft() + QPointF(2, 2));
    EXPECT_FALSE(prompt->isPicked());
    tap(prompt, small.defer13->center());
    ASSERT_TRUE(prompt->isPicked());
    EXPECT_EQ(*prompt->moment().flightFrom, small.defer13->center());
    clock.advance(420);
    EXPECT_EQ(defers, std::vector<int>{13});
    delete prompt;
  }
}

// Where a row of four has no room, the cards stand in two rows of two
// (spades, hearts over diamonds, clubs) in a narrower panel, at their tap
// floor at the least, and take their taps there.
TEST_F(TrumpPromptTest, AStackedPanelHoldsItsCardsTwoOverTwo) {
  for (const double scale : {1.0, 0.3}) {
    SCOPED_TRACE(scale);
    suits.clear();
    auto* prompt = new YornKavroPrompt([this](Suit suit) { suits.push_back(suit); }, badgeKey, std::nullopt, &table,
                                       &clock);
    prompt->show();
    const SuitPromptLayout row = SuitSelectPrompt::legibleLayout(prompt->options(), QSizeF(prompt->size()),
                                                                 CardSize{60, 84}, scale);
    prompt->setPanelForm(SuitPromptForm{{}, scale, false, true});
    ASSERT_TRUE(prompt->panelForm().stacked);
    const SuitPromptLayout lay = prompt->currentLayout();
    const auto& [s, h, d, c] = lay.slots;
    EXPECT_DOUBLE_EQ(s.top(), h.top());
    EXPECT_DOUBLE_EQ(d.top(), c.top());
    EXPECT_GT(d.top(), s.bottom());
    EXPECT_DOUBLE_EQ(s.left(), d.left());
    EXPECT_DOUBLE_EQ(h.left(), c.left());
    EXPECT_GE(s.width(), SuitSelectPrompt::kMinCardWidth);
    EXPECT_LT(lay.panel.width(), row.panel.width());
    EXPECT_GT(lay.panel.height(), row.panel.height());
    EXPECT_NEAR(lay.panel.center().x(), row.panel.center().x(), 1e-9);
    // Smaller about the centre of the stacked panel at its own size.
    const QRectF rest = SuitSelectPrompt::layout(prompt->options(), QSizeF(prompt->size()), CardSize{60, 84}, 1, true).panel;
    EXPECT_NEAR(lay.panel.center().y(), rest.center().y(), 1e-9);
    // The title and subtitle above the cards, inside the panel.
    EXPECT_LE(lay.subtitle.bottom(), s.top());
    EXPECT_TRUE(lay.panel.contains(lay.title.united(lay.subtitle).united(c)));
    tap(prompt, c.center());
    clock.advance(420);
    EXPECT_EQ(suits, std::vector<Suit>{Suit::c});
    delete prompt;
  }
}

TEST_F(TrumpPromptTest, WithAnimationsOffAPickIsReportedAtOnceAndOnce) {
  ScopedAnimationsOff off;
  auto* prompt = new YornKavroPrompt([this](Suit suit) { suits.push_back(suit); }, badgeKey, askerKey, &table, &clock);
  prompt->show();
  clock.advance(0);
  EXPECT_FALSE(prompt->isEntering());
  tap(prompt, slotCentre(prompt, Suit::c));
  EXPECT_EQ(suits, std::vector<Suit>{Suit::c});
  tap(prompt, slotCentre(prompt, Suit::c));
  clock.advance(1000);
  EXPECT_EQ(suits, std::vector<Suit>{Suit::c});
}

TEST(KitTrumpGallery, EntriesRenderAndRefuseBadValues) {
  const std::vector<std::pair<const char*, QStringList>> good = {
      {"energy_orb", {QStringLiteral("color=white"), QStringLiteral("diameter=18"), QStringLiteral("soft")}},
      {"suit_badge", {QStringLiteral("all")}},
      {"suit_badge", {QStringLiteral("label=11th"), QStringLiteral("size=36")}},
      {"trump_fly", {QStringLiteral("amount=7"), QStringLiteral("badge=42"), QStringLiteral("progress=0.5")}},
      {"deferred_reveal", {QStringLiteral("card=9H"), QStringLiteral("progress=0.8")}},
      {"bid_orb", {QStringLiteral("progress=0.5")}},
      {"trump_prompt", {QStringLiteral("defer"), QStringLiteral("pick=13"), QStringLiteral("progress=0.2")}},
      {"trump_prompt", {QStringLiteral("allowed=H"), QStringLiteral("directive=Tap the hearts")}},
      {"kavro_prompt", {QStringLiteral("enter=0.3")}},
  };
  for (const auto& [name, state] : good) {
    SCOPED_TRACE(name);
    GalleryRequest request;
    request.state = state;
    EXPECT_FALSE(renderGalleryEntry(QString::fromLatin1(name), request).isNull());
  }
  const std::vector<std::pair<const char*, QStringList>> bad = {
      {"energy_orb", {QStringLiteral("color=nope")}},
      {"suit_badge", {QStringLiteral("suit=X")}},
      {"trump_fly", {QStringLiteral("badge=40")}},
      {"deferred_reveal", {QStringLiteral("card=1Z")}},
      {"bid_orb", {QStringLiteral("progress=2")}},
      {"trump_prompt", {QStringLiteral("pick=11")}},
      {"trump_prompt", {QStringLiteral("allowed=HX")}},
      {"kavro_prompt", {QStringLiteral("enter=-1")}},
  };
  for (const auto& [name, state] : bad) {
    SCOPED_TRACE(std::string(name) + " " + state.join(QLatin1Char(',')).toStdString());
    GalleryRequest request;
    request.state = state;
    EXPECT_THROW(renderGalleryEntry(QString::fromLatin1(name), request), GalleryError);
  }
}

}  // namespace
}  // namespace zolv::kit_trump_test
