// The avatar pictures and the seat: the committed portraits, decoding at the
// shown size, the bot face, the seat's geometry and names, and its states
// probed at telling pixels (through the same gallery table as kit_gallery).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QWidget>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <set>

#include "widgets/paint/theme.h"
#include "widgets/table/action_directive.h"
#include "widgets/paint/animation_controller.h"
#include "session/avatar_catalog.h"
#include "widgets/table/avatar_image.h"
#include "portraits/avatar_portraits.h"
#include "widgets/paint/blur_effects.h"
#include "session/bot_avatar.h"
#include "gallery/kit_gallery_entries.h"
#include "tools/gallery/kit_gallery_entries.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/paint/moved_inside.h"
#include "widgets/paint/paint_layers.h"
#include "widgets/table/bot_face.h"
#include "widgets/table/reaction_bubbles.h"
#include "widgets/table/seat_avatar.h"
#include "widgets/table/turn_countdown_ring.h"

namespace zolv::kit_avatar_test {
namespace {

// Compares red, green and blue only, ignoring alpha, each within tolerance (3 by default).
bool near(QRgb a, QRgb b, int tolerance = 3) {
  return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
         std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The largest channel difference between two images of one size.
int maxDifference(const QImage& a, const QImage& b) {
  // Both are converted so pixel() reads one format; the loops follow a's size, so b must be at
  // least that large.
  const QImage x = a.convertToFormat(QImage::Format_ARGB32);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32);
  int worst = 0;
  for (int j = 0; j < x.height(); ++j) {
    for (int i = 0; i < x.width(); ++i) {
      const QRgb p = x.pixel(i, j);
      const QRgb q = y.pixel(i, j);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return worst;
}

// Average absolute channel difference over every pixel and the three channels, 0..255; two images
// differing by 30 in red alone everywhere give 10.
double meanDifference(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int j = 0; j < a.height(); ++j) {
    for (int i = 0; i < a.width(); ++i) {
      const QRgb p = a.pixel(i, j);
      const QRgb q = b.pixel(i, j);
      sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  }
  return sum / (3.0 * a.width() * a.height());
}

// Counts the log lines written while it lives.
class LogCounter {
 public:
  // count_ is static because a captureless lambda is needed as the handler function, so the count
  // is shared: one counter should live at a time, and constructing one resets it.
  LogCounter() {
    count_ = 0;
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) { ++count_; });
  }
  // Puts back the handler that was installed before, so logging outside the counter's life is
  // untouched.
  ~LogCounter() { qInstallMessageHandler(previous_); }
  int count() const { return count_; }

 private:
  static inline int count_ = 0;
  QtMessageHandler previous_;
};

// --- the portraits ------------------------------------------------------------

TEST(AvatarPictures, EveryCatalogueIdHasASquareDecodablePicture) {
  // Every catalogue id must decode at 256 px to a full 256 × 256 square.
  for (const std::string& id : avatarCatalogIds()) {
    const QImage image = avatarAssetImage(avatarCatalogAssetPath(id), 256);
    ASSERT_FALSE(image.isNull()) << id;
    EXPECT_EQ(image.size(), QSize(256, 256)) << id;
  }
}

TEST(AvatarPictures, TheGeneratorPaintsTheCommittedPixels) {
  // The portrait generator must reproduce the stored pictures to within 2 per channel for these
  // ids; an unknown id yields a null image.
  for (const char* id : {"male_1", "amara", "robot"}) {
    const QImage committed = avatarAssetImage(avatarCatalogAssetPath(id), 256);
    const QImage painted = paintAvatarPortrait(id);
    ASSERT_EQ(painted.size(), committed.size()) << id;
    EXPECT_LE(maxDifference(painted, committed), 2) << id;
  }
  EXPECT_TRUE(paintAvatarPortrait("nobody").isNull());
}

TEST(AvatarPictures, FortyFiveDistinctPortraits) {
  // All portraits are decoded at 48 px, and every pair must differ by a mean of over 8 per
  // channel.
  std::vector<QImage> small;
  for (const std::string& id : avatarCatalogIds()) {
    small.push_back(avatarAssetImage(avatarCatalogAssetPath(id), 48).convertToFormat(QImage::Format_ARGB32));
  }
  ASSERT_EQ(small.size(), kAvatarCatalogSize);
  for (std::size_t i = 0; i < small.size(); ++i) {
    for (std::size_t j = i + 1; j < small.size(); ++j) {
      EXPECT_GT(meanDifference(small[i], small[j]), 8.0)
          << avatarCatalogIds()[i] << " and " << avatarCatalogIds()[j] << " look alike";
    }
  }
}

// --- decoding -------------------------------------------------------------------

TEST(AvatarDecoding, DecodesAtTheShownSizeAndCaches) {
  // Clearing the cache first makes the decode count's change attributable to this test; the cache
  // size is ratio times size, 1.5 × 40 = 60.
  clearAvatarImageCache();
  EXPECT_EQ(avatarCachePx(1.5, 40), 60);
  const std::size_t before = avatarDecodeCount();
  const QImage first = avatarAssetImage("assets/avatars/defaults/female_2.png", avatarCachePx(1.5, 40));
  EXPECT_EQ(first.size(), QSize(60, 60));
  EXPECT_EQ(avatarDecodeCount(), before + 1);
  // The same path at the same pixel size comes from the cache: no new decode and the same image
  // data, seen through cacheKey.
  const QImage second = avatarAssetImage("assets/avatars/defaults/female_2.png", 60);
  EXPECT_EQ(avatarDecodeCount(), before + 1);
  EXPECT_EQ(second.cacheKey(), first.cacheKey());
  // The widget form reads its screen's ratio (1 offscreen).
  QWidget widget;
  // The widget form rounds up size times the widget's ratio.
  EXPECT_EQ(avatarCachePx(&widget, 40), static_cast<int>(std::ceil(40 * widget.devicePixelRatioF())));
}

TEST(AvatarDecoding, AMissingPictureGivesNoImageAndOneLogLine) {
  // Two requests for a missing file both give null, but only the first writes a log line.
  clearAvatarImageCache();
  LogCounter log;
  EXPECT_TRUE(avatarAssetImage("assets/avatars/defaults/nobody.png", 40).isNull());
  EXPECT_TRUE(avatarAssetImage("assets/avatars/defaults/nobody.png", 40).isNull());
  EXPECT_EQ(log.count(), 1);
}

TEST(AvatarDecoding, NeverReadsTheWorkingDirectory) {
  // A relative asset path names a resource, not a file beside the program.
  EXPECT_EQ(avatarResourcePath("assets/avatars/defaults/cat.png"), QStringLiteral(":/assets/avatars/defaults/cat.png"));
}

// The square picture scaled until it fills the box, its aspect kept, and the
// overflow cropped evenly: a wide box shows the middle rows edge to edge, a
// tall one the middle columns top to bottom.
TEST(AvatarDecoding, TheCachedAssetCoversItsBox) {
  // In the 60 × 30 case, 40 px scales to 60 to fill the width, and the 30 extra rows are cut 15
  // above and 15 below: QRect(0, 15, 60, 30).
  struct Case {
    QSize box;
    QRect shown;  // the part of the picture scaled to 60 x 60 that the box shows
  };
  for (const Case& c : {Case{QSize(60, 30), QRect(0, 15, 60, 30)}, Case{QSize(30, 60), QRect(15, 0, 30, 60)}}) {
    SCOPED_TRACE(c.box.width());
    QWidget parent;
    // Decoded at 40 px and shown in the case's box; the widget belongs to parent, which is
    // destroyed each iteration.
    auto* asset = cachedAvatarAsset("assets/avatars/defaults/panda.png", 40, c.box.width(), c.box.height(), &parent);
    EXPECT_EQ(asset->size(), c.box);
    QImage shot(c.box, QImage::Format_ARGB32);
    shot.fill(Qt::black);
    asset->render(&shot);
    // The held image stays at the decode size; scaling to the box happens only when painting.
    ASSERT_EQ(asset->image().size(), QSize(40, 40));
    const QImage expected = asset->image()
                                .scaled(60, 60, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .copy(c.shown)
                                .convertToFormat(QImage::Format_ARGB32);
    // A mean below 6 allows for differences in smoothing between the two scaling paths.
    EXPECT_LT(meanDifference(shot, expected), 6.0);
  }
}

// A 40 × 20 picture covering 20 × 20 keeps its height and loses 10 columns on each side, exactly
// the blue strip on the left, so both sampled pixels are red.
TEST(AvatarDecoding, CoverCropsToTheBox) {
  QImage wide(40, 20, QImage::Format_ARGB32);
  wide.fill(Qt::red);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 10; ++x) wide.setPixel(x, y, qRgb(0, 0, 255));  // the left quarter, cropped away
  }
  QImage out(20, 20, QImage::Format_ARGB32);
  out.fill(Qt::black);
  QPainter painter(&out);
  paintCoverImage(painter, wide, QRectF(0, 0, 20, 20));
  painter.end();
  EXPECT_EQ(out.pixel(1, 10), qRgb(255, 0, 0));
  EXPECT_EQ(out.pixel(18, 10), qRgb(255, 0, 0));
}

TEST(BotFaceTest, AnUnnamedFemaleBotShowsTheFirstFemalePortrait) {
  // This name gives a female kind and no named portrait, so the face comes from the female default
  // pictures.
  ASSERT_EQ(avatarKindForBotName("Aiko"), BotAvatarKind::female);
  ASSERT_FALSE(namedBotAvatarId("Aiko").has_value());
  QImage face(48, 48, QImage::Format_ARGB32);
  face.fill(Qt::black);
  QPainter painter(&face);
  BotFace::paint(painter, QStringLiteral("Aiko"), QRectF(0, 0, 48, 48), 48);
  painter.end();
  const QImage female1 = avatarAssetImage("assets/avatars/defaults/female_1.png", 48);
  EXPECT_LE(maxDifference(face, female1), 2);
  // Being clearly unlike the second female picture shows it was the first one that was chosen.
  EXPECT_GT(meanDifference(face.convertToFormat(QImage::Format_ARGB32),
                           avatarAssetImage("assets/avatars/defaults/female_2.png", 48)
                               .convertToFormat(QImage::Format_ARGB32)),
            8.0);
}

// --- seat rules -------------------------------------------------------------------

TEST(SeatGeometryTest, NumbersAtAvatarScaleOne) {
  // At scale 1 the portrait is 52.8 px and the seat 83.6 wide; at 1.25 the portrait grows in
  // proportion, 52.8 × 1.25 = 66.
  const SeatGeometry g = SeatGeometry::forScale(1);
  EXPECT_NEAR(g.d, 52.8, 1e-9);
  EXPECT_NEAR(g.width, 83.6, 1e-9);
  EXPECT_NEAR(g.roleMark(false).width(), 61.6, 1e-9);
  EXPECT_NEAR(g.roleMark(true).width(), 30.8, 1e-9);
  // The amount's font size is derived from the mark's width: 30.8 gives 22, 10 gives 14.
  EXPECT_DOUBLE_EQ(roleAmountFontSize(g.roleMark(true).width()), 22.0);
  EXPECT_DOUBLE_EQ(roleAmountFontSize(10), 14.0);
  EXPECT_NEAR(SeatGeometry::forScale(1.25).d, 66, 1e-9);
  // The halo stands with its bottom 6 px below the strip's, the amount 2 px.
  EXPECT_NEAR(g.roleMark(false).bottom(), g.stripHeight + 6, 1e-9);
  EXPECT_NEAR(g.roleMark(true).bottom(), g.stripHeight + 2, 1e-9);
}

TEST(SeatGeometryTest, BubblesCentredOnThePortraitAndNudged) {
  const SeatGeometry g = SeatGeometry::forScale(1);
  const QPointF centre = g.portrait().center();
  // With a zero direction both bubbles sit centred on the portrait; their sizes are fixed at 129
  // and 154.
  EXPECT_NEAR(g.emoteBox({0, 0}).center().x(), centre.x(), 1e-9);
  EXPECT_NEAR(g.emoteBox({0, 0}).center().y(), centre.y(), 1e-9);
  EXPECT_NEAR(g.stickerBox({0, 0}).center().y(), centre.y(), 1e-9);
  EXPECT_EQ(g.emoteBox({0, 0}).size(), QSizeF(129, 129));
  EXPECT_EQ(g.stickerBox({0, 0}).size(), QSizeF(154, 154));
  // Pushed 28u along the direction, whatever its length.
  EXPECT_NEAR(g.emoteBox({0, -5}).center().y(), centre.y() - 28 * g.u, 1e-9);
  // The direction is normalised before the 28u push: (3,4) has length 5, so x moves by 0.6 × 28u.
  EXPECT_NEAR(g.stickerBox({3, 4}).center().x(), centre.x() + 0.6 * 28 * g.u, 1e-9);
  // A direction too short, infinite or NaN gives no nudge at all.
  EXPECT_EQ(g.reactionNudge({1e-9, 0}), QPointF(0, 0));
  EXPECT_EQ(g.reactionNudge({std::numeric_limits<double>::infinity(), 0}), QPointF(0, 0));
  EXPECT_EQ(g.reactionNudge({std::numeric_limits<double>::quiet_NaN(), 1}), QPointF(0, 0));
}

TEST(SeatNames, CutAfterTenUnitsWithoutBreakingACharacter) {
  const QString grin = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units
  struct Case {
    QString name;
    QString shown;
  };
  // Ten units show whole; eleven become nine units plus an ellipsis. In case three the ninth unit
  // would split the two-unit grin, so the cut falls back to eight; in case four the nine units end
  // just after the grin, which stays. Markup stays literal text and an empty name stays empty.
  const Case cases[] = {
      {QStringLiteral("Alexandra1"), QStringLiteral("Alexandra1")},
      {QStringLiteral("Alexandrina"), QStringLiteral("Alexandri\u2026")},
      {QStringLiteral("Abcdefgh") + grin + QStringLiteral("x"), QStringLiteral("Abcdefgh\u2026")},
      {QStringLiteral("Abcdefg") + grin + QStringLiteral("yz"), QStringLiteral("Abcdefg") + grin + QStringLiteral("\u2026")},
      {QStringLiteral("<b>x</b>"), QStringLiteral("<b>x</b>")},
      {QString(), QString()},
  };
  for (const Case& c : cases) EXPECT_EQ(seatDisplayName(c.name), c.shown) << c.name.toStdString();
}

TEST(SeatRules, NameLineBorderVoiceAndClock) {
  SeatAvatarOptions o;
  o.name = QStringLiteral("Sakura");
  o.isTurn = true;
  o.isSelf = true;
  // The player's own seat on its turn reads a fixed phrase instead of the name; anyone else's
  // shows the name.
  EXPECT_EQ(seatNameLine(o), QStringLiteral("Your turn"));
  o.isSelf = false;
  EXPECT_EQ(seatNameLine(o), QStringLiteral("Sakura"));

  // The clock runs only when both the expiry and the duration are non-zero, and a running clock
  // switches the border to the dark colour.
  EXPECT_FALSE(seatCountdownRuns(o));
  EXPECT_EQ(seatBorder(o).color.rgba(), 0xFFF7F3EAu);
  o.expiresAt = 0;
  o.durationMs = 15000;
  EXPECT_FALSE(seatCountdownRuns(o));
  o.expiresAt = 1000;
  EXPECT_TRUE(seatCountdownRuns(o));
  EXPECT_EQ(seatBorder(o).color.rgba(), 0xFF2A2F38u);
  o.durationMs = 0;
  EXPECT_FALSE(seatCountdownRuns(o));
  // A celebration overrides both, with its own colour and a 2.5 px border.
  o.celebrate = true;
  EXPECT_EQ(seatBorder(o).color.rgba(), 0xFF4FD1C5u);
  EXPECT_DOUBLE_EQ(seatBorder(o).width, 2.5);

  struct VoiceCase {
    bool bot, voice, localMute, muted, speaking;
    SeatVoiceMark mark;
  };
  // Rows: a bot shows no mark even when speaking; voice off shows none; a local mute wins over
  // muted; muted wins over speaking; then speaking gives the filled mark and silence the outlined
  // one.
  const VoiceCase voices[] = {
      {true, true, false, false, true, SeatVoiceMark::none},
      {false, false, false, true, false, SeatVoiceMark::none},
      {false, true, true, true, false, SeatVoiceMark::speakerOff},
      {false, true, false, true, true, SeatVoiceMark::micCrossed},
      {false, true, false, false, true, SeatVoiceMark::micFilled},
      {false, true, false, false, false, SeatVoiceMark::micOutlined},
  };
  for (const VoiceCase& v : voices) {
    SeatAvatarOptions p;
    p.isBot = v.bot;
    p.voiceEnabled = v.voice;
    p.locallyMuted = v.localMute;
    p.muted = v.muted;
    p.speaking = v.speaking;
    EXPECT_EQ(seatVoiceMark(p), v.mark);
  }
}

// --- the seat's pictures ------------------------------------------------------------

// The seat entry draws the seat's box 110 px in from the picture's corner.
constexpr double kSeatMargin = 110;

// Renders the gallery's seat entry with the given state words; the seat stands kSeatMargin in from
// the corner.
QImage seat(QStringList state) {
  GalleryRequest request;
  request.state = std::move(state);
  return renderGalleryEntry(QStringLiteral("seat"), request);
}

// A pixel at `radius` from the portrait's centre, at `degrees` clockwise
// from three o'clock.
QRgb portraitPixel(const QImage& image, double radius, double degrees) {
  // The same scale-1 geometry the entry uses, shifted by the margin; y grows downward, so positive
  // angles turn clockwise.
  const SeatGeometry g = SeatGeometry::forScale(1);
  const QPointF c = g.portrait().center() + QPointF(kSeatMargin, kSeatMargin);
  const double a = degrees * 3.14159265358979 / 180;
  return image.pixel(static_cast<int>(std::floor(c.x() + radius * std::cos(a))),
                     static_cast<int>(std::floor(c.y() + radius * std::sin(a))));
}

// Counts pixels near a colour (within 30 by default) over the area, its edges truncated to whole
// pixels.
int countNear(const QImage& image, const QRectF& area, QRgb color, int tolerance = 30) {
  int n = 0;
  for (int y = static_cast<int>(area.top()); y < static_cast<int>(area.bottom()); ++y) {
    for (int x = static_cast<int>(area.left()); x < static_cast<int>(area.right()); ++x) {
      n += near(image.pixel(x, y), color, tolerance) ? 1 : 0;
    }
  }
  return n;
}

TEST(SeatPictures, TurnBorderAndClockArc) {
  // A turn without a clock: the cream border all round.
  const QImage plain = seat({QStringLiteral("turn"), QStringLiteral("image=male_1")});
  // 25.6 px from the centre lies 0.8 px inside the 26.4 px radius of the 52.8 px portrait, on its
  // border.
  EXPECT_TRUE(near(portraitPixel(plain, 25.6, 0), 0xFFF7F3EA));
  EXPECT_TRUE(near(portraitPixel(plain, 25.6, 180), 0xFFF7F3EA));
  // 7.5 s of 15 s left: the right half is ivory over the dark border.
  const QImage half = seat({QStringLiteral("turn"), QStringLiteral("image=male_1"), QStringLiteral("expires=15000"),
                            QStringLiteral("duration=15000"), QStringLiteral("now=7500")});
  // At 7500 of 15000 ms, 0° and 45° (right, lower right) carry the arc while 135° and 180° show
  // the dark border, so the remaining half lies on the right side.
  EXPECT_TRUE(near(portraitPixel(half, 25.6, 0), 0xFFF7F3EA));
  EXPECT_TRUE(near(portraitPixel(half, 25.6, 180), 0xFF2A2F38));
  EXPECT_TRUE(near(portraitPixel(half, 25.6, 45), 0xFFF7F3EA));
  EXPECT_TRUE(near(portraitPixel(half, 25.6, 135), 0xFF2A2F38));
  // After the expiry: no arc at all.
  const QImage over = seat({QStringLiteral("turn"), QStringLiteral("image=male_1"), QStringLiteral("expires=15000"),
                            QStringLiteral("duration=15000"), QStringLiteral("now=16000")});
  // 0° and straight up (−90°) are both dark: the arc has no remaining share to draw.
  EXPECT_TRUE(near(portraitPixel(over, 25.6, 0), 0xFF2A2F38));
  EXPECT_TRUE(near(portraitPixel(over, 25.6, -90), 0xFF2A2F38));
}

TEST(SeatPictures, BadgesAndVoiceMarks) {
  const SeatGeometry g = SeatGeometry::forScale(1);
  const QRectF p = g.portrait().translated(kSeatMargin, kSeatMargin);
  // The robot badge is 18 px square and overhangs the portrait's bottom right corner by 4 px; the
  // voice mark is 22 px at the bottom left, overhanging likewise.
  const QRectF robotBox(p.right() + 4 - 18, p.bottom() + 4 - 18, 18, 18);
  const QRectF voiceBox(p.left() - 4, p.bottom() + 4 - 22, 22, 22);
  const QRgb light = 0xFFF2F0EB;
  const QRgb grey = 0xFF8A8F99;

  const QImage bot = seat({QStringLiteral("bot"), QStringLiteral("voice"), QStringLiteral("name=Aiko")});
  EXPECT_GT(countNear(bot, robotBox, light), 15);
  // A bot with voice on shows its badge but no voice mark, as in the voice rules above.
  EXPECT_EQ(countNear(bot, voiceBox, light, 12) + countNear(bot, voiceBox, grey, 12), 0);

  const QImage quiet = seat({QStringLiteral("name=Ana")});
  EXPECT_EQ(countNear(quiet, voiceBox, light, 12), 0);

  const QImage silenced = seat({QStringLiteral("voice"), QStringLiteral("muted"), QStringLiteral("localMute")});
  const QImage crossed = seat({QStringLiteral("voice"), QStringLiteral("muted")});
  EXPECT_GT(countNear(silenced, voiceBox, grey, 12), 15);
  EXPECT_GT(countNear(crossed, voiceBox, grey, 12), 15);
  // The speaker (a filled body) and the crossed microphone differ.
  EXPECT_GT(meanDifference(silenced.copy(voiceBox.toRect()), crossed.copy(voiceBox.toRect())), 3.0);

  const QImage speaking = seat({QStringLiteral("voice"), QStringLiteral("speaking"), QStringLiteral("pulse=0")});
  // pulse=0 holds the speaking pulse at a fixed phase so the teal mark is there to count.
  EXPECT_GT(countNear(speaking, voiceBox, palette::teamTeal, 12), 15);
  const QImage open = seat({QStringLiteral("voice")});
  EXPECT_GT(countNear(open, voiceBox, light, 12), 10);
  EXPECT_EQ(countNear(open, voiceBox, palette::teamTeal, 12), 0);
}

TEST(SeatPictures, PlaceholderAndNames) {
  const SeatGeometry g = SeatGeometry::forScale(1);
  const QRectF p = g.portrait().translated(kSeatMargin, kSeatMargin);
  const QImage unknown = seat({QStringLiteral("pink")});
  // The 14 px inset keeps the border out of the count, leaving the pink placeholder inside.
  EXPECT_GT(countNear(unknown, p.adjusted(14, 14, -14, -14), palette::teamPink, 12), 20);
  const QRectF nameLine = g.nameLine().translated(kSeatMargin, kSeatMargin);
  const QImage yours = seat({QStringLiteral("self"), QStringLiteral("turn")});
  const QImage named = seat({QStringLiteral("turn")});
  // The player's own line is drawn in teal and differs from the plain name line.
  EXPECT_GT(countNear(yours, nameLine, palette::teamTeal, 12), 20);
  EXPECT_GT(meanDifference(yours.copy(nameLine.toRect()), named.copy(nameLine.toRect())), 2.0);
}

TEST(SeatPictures, CelebrationPeak) {
  // pulse=1 is the peak, where the seat is scaled by 1.11, the same peak the widget test below
  // reaches.
  const QImage peak = seat({QStringLiteral("celebrate"), QStringLiteral("pulse=1"), QStringLiteral("image=robot")});
  const double s = 1.11;
  const SeatGeometry g = SeatGeometry::forScale(1);
  // The border, scaled about the seat's centre, is teal.
  const QPointF seatCentre(g.width / 2, g.height() / 2);
  // The point 1.25 px inside the portrait's right edge, half the 2.5 px border, scaled about the
  // seat's centre as the drawing is.
  const QPointF right = seatCentre + (g.portrait().center() + QPointF(g.d / 2 - 1.25, 0) - seatCentre) * s;
  EXPECT_TRUE(near(peak.pixel(static_cast<int>(kSeatMargin + right.x()), static_cast<int>(kSeatMargin + right.y())),
                   palette::teamTeal, 12));
  // The glow lies beyond the portrait.
  const QRgb glow = portraitPixel(peak, g.d / 2 * s + 8, 180);
  EXPECT_GT(qGreen(glow), qGreen(palette::appBackground) + 30);
}

TEST(SeatPictures, HaloAndAmount) {
  const SeatGeometry g = SeatGeometry::forScale(1);
  const QImage halo = seat({QStringLiteral("halo"), QStringLiteral("image=male_3")});
  const QImage amount = seat({QStringLiteral("amount=7"), QStringLiteral("image=male_3")});
  const QImage none = seat({QStringLiteral("image=male_3")});
  const QRectF haloBox = g.roleMark(false).translated(kSeatMargin, kSeatMargin);
  EXPECT_GT(countNear(halo, haloBox, 0xFFFFFFFF, 10), 40);
  EXPECT_GT(countNear(amount, g.roleMark(true).translated(kSeatMargin, kSeatMargin), 0xFFFFFFFF, 10), 20);
  // Without a role mark, the top 20 rows of the halo's box hold no white.
  EXPECT_EQ(countNear(none, haloBox.adjusted(0, 0, 0, -(haloBox.height() - 20)), 0xFFFFFFFF, 10), 0);
  // The tilted ring is much wider than tall.
  int top = 10000;
  int bottom = -1;
  // The scan starts 10 px above the box so a halo drawn above it still counts; only the vertical
  // extent of white is kept.
  for (int y = static_cast<int>(haloBox.top()) - 10; y < static_cast<int>(haloBox.bottom()); ++y) {
    for (int x = static_cast<int>(haloBox.left()); x < static_cast<int>(haloBox.right()); ++x) {
      if (near(halo.pixel(x, y), 0xFFFFFFFF, 10)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  EXPECT_LT(bottom - top, 0.7 * haloBox.width());
}

// --- the seat widget over time ----------------------------------------------------

// Renders `widget` frame by frame (16 ms) through two pulse cycles of
// `cycleMs` and returns the blurs that the second cycle computed.
std::uint64_t blursInSecondCycle(QWidget& widget, FrameClock& frames, double cycleMs) {
  // One image the widget's size is reused and cleared for every frame.
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  auto cycle = [&] {
    for (double t = 0; t < cycleMs; t += 16) {
      frames.advance(16);
      image.fill(Qt::transparent);
      widget.render(&image);
    }
  };
  // The first cycle fills caches; the blur counter is global and cumulative, so only the second
  // cycle's difference is returned.
  cycle();
  const std::uint64_t afterOne = blur::blurComputations();
  cycle();
  return blur::blurComputations() - afterOne;
}

// A manual frame clock plus a wall time the test sets by hand; epoch captures this, so the
// SeatClock must outlive any seat given that function.
struct SeatClock {
  FrameClock frames{FrameClock::Mode::manual};
  std::int64_t now = 1'000'000;
  EpochClock epoch() {
    return [this] { return now; };
  }
};

TEST(TurnClock, RemainingShare) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    std::int64_t expiresAt, durationMs, now;
    double fraction;
  };
  // Each case follows (expiresAt − now) / duration held within 0..1: 7500/15000 = 0.5, 30000/15000
  // = 2 becomes 1, past expiry gives 0, a zero duration gives 1, and int64 extremes give 1 or 0
  // rather than overflowing.
  const Case cases[] = {
      {15000, 15000, 7500, 0.5}, {15000, 15000, 0, 1.0},  {15000, 15000, 20000, 0.0},
      {30000, 15000, 0, 1.0},    {100, 0, 0, 1.0},        {kMax, 15000, kMin, 1.0},
      {kMin, 15000, kMax, 0.0},  {kMin, 15000, 0, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(TurnCountdownRing::remainingFraction(c.expiresAt, c.durationMs, c.now), c.fraction)
        << c.expiresAt << " " << c.durationMs << " " << c.now;
  }
}

TEST(SeatWidget, TheClockEmptiesAtExpiry) {
  SeatClock clock;
  SeatAvatarOptions o;
  o.name = QStringLiteral("Kenji");
  o.isTurn = true;
  o.expiresAt = clock.now + 7500;
  o.durationMs = 15000;
  SeatAvatar seat(o, nullptr, clock.epoch(), &clock.frames);
  // Half the time is left when the seat is built.
  EXPECT_DOUBLE_EQ(seat.pulse().ringFraction, 0.5);
  // Only the frame clock moves here, yet the share falls by 3750/15000 = 0.25 per step, so the
  // ring counts down on frame time after reading the wall time.
  clock.frames.advance(3750);
  EXPECT_NEAR(seat.pulse().ringFraction, 0.25, 1e-9);
  clock.frames.advance(3750);
  EXPECT_DOUBLE_EQ(seat.pulse().ringFraction, 0.0);
  // Shown after the expiry: nothing.
  clock.now += 20000;
  o.expiresAt = clock.now - 1;
  seat.setOptions(o);
  // Options whose expiry has already passed give an empty ring straight away.
  EXPECT_DOUBLE_EQ(seat.pulse().ringFraction, 0.0);
}

TEST(SeatWidget, PulsesLiveOnlyWhileTheirFlagIsSet) {
  SeatClock clock;
  SeatAvatarOptions o;
  o.name = QStringLiteral("Omar");
  SeatAvatar seat(o, nullptr, clock.epoch(), &clock.frames);
  // No pulse objects exist until a flag asks for them.
  EXPECT_EQ(seat.celebrationPulse(), nullptr);
  EXPECT_EQ(seat.speakingPulse(), nullptr);
  o.celebrate = true;
  o.speaking = true;
  seat.setOptions(o);
  ASSERT_NE(seat.celebrationPulse(), nullptr);
  ASSERT_NE(seat.speakingPulse(), nullptr);
  // Scale 1.06 at the start of the cycle, 1.11 at 900 ms, and back to 1.06 at 1800 ms, a full
  // cycle.
  EXPECT_DOUBLE_EQ(seatScale(o, seat.pulse()), 1.06);
  clock.frames.advance(900);
  EXPECT_NEAR(seatScale(o, seat.pulse()), 1.11, 1e-9);
  clock.frames.advance(900);
  EXPECT_NEAR(seatScale(o, seat.pulse()), 1.06, 1e-9);
  o.celebrate = false;
  o.speaking = false;
  seat.setOptions(o);
  EXPECT_EQ(seat.celebrationPulse(), nullptr);
  EXPECT_EQ(seat.speakingPulse(), nullptr);
  // Clearing the flags destroys both pulses and returns the scale to 1.
  EXPECT_DOUBLE_EQ(seatScale(o, seat.pulse()), 1.0);
}

TEST(SeatWidget, KeysMarkThePortraitAndTheStrip) {
  SeatClock clock;
  QWidget window;
  window.resize(800, 600);
  SeatAvatarOptions o;
  o.avatarKey = LocatorKey(QStringLiteral("avatar"));
  o.topKey = LocatorKey(QStringLiteral("top"));
  auto* seatWidget = new SeatAvatar(o, &window, clock.epoch(), &clock.frames);
  seatWidget->setAvatarScale(1);
  seatWidget->placeBox(QPointF(100, 100));
  window.show();
  // The keys register the portrait's and the strip's rectangles in the window's coordinates.
  const auto avatar = LocatorRegistry::instance().rectIn(*o.avatarKey, &window);
  const auto top = LocatorRegistry::instance().rectIn(*o.topKey, &window);
  ASSERT_TRUE(avatar && top);
  const SeatGeometry g = SeatGeometry::forScale(1);
  EXPECT_NEAR(avatar->width(), g.d, 1e-6);
  // With the box placed at (100,100), the portrait's rectangle is offset by the geometry's
  // portrait position; 1 px slack covers rounding.
  EXPECT_NEAR(avatar->left(), 100 + g.portrait().left(), 1.0);
  EXPECT_NEAR(top->height(), g.stripHeight, 1e-6);
  EXPECT_NEAR(top->top(), 100, 1.0);
  delete seatWidget;
  // Destroying the seat drops its registered rectangles.
  EXPECT_FALSE(LocatorRegistry::instance().rectIn(*o.avatarKey, &window).has_value());
}

TEST(SeatWidget, FollowsItsWindowsAvatarScale) {
  SeatClock clock;
  QWidget window;
  window.resize(1000, 600);
  auto* seatWidget = new SeatAvatar(SeatAvatarOptions{}, &window, clock.epoch(), &clock.frames);
  window.show();
  // The scale follows the window's size: 1000 × 600 gives 1.25. The box width is 76 × d / 48, so d
  // = 66 gives 104.5, and at scale 1 (d = 52.8) it gives 83.6.
  EXPECT_DOUBLE_EQ(seatWidget->avatarScale(), 1.25);
  EXPECT_NEAR(seatWidget->boxSize().width(), 76 * 66.0 / 48, 1e-9);
  window.resize(700, 390);
  EXPECT_DOUBLE_EQ(seatWidget->avatarScale(), 1.0);
  EXPECT_NEAR(seatWidget->boxSize().width(), 83.6, 1e-9);
}

TEST(SeatWidget, BubblesComeFromTheInstalledFactory) {
  SeatClock clock;
  SeatAvatarOptions o;
  o.emote = ActiveEmote{QStringLiteral("laugh"), 1};
  {
    SeatAvatar seatWidget(o, nullptr, clock.epoch(), &clock.frames);
    // The default factory produces nothing, so there is no bubble.
    EXPECT_EQ(seatWidget.emoteBubble(), nullptr);  // the default factory makes nothing
  }
  int made = 0;
  // The factory is global: it is counted here and put back to the default at the end, since its
  // lambda captures a local counter.
  setReactionBubbleFactory({[&](const ActiveEmote&, QWidget* parent) {
                              ++made;
                              return new QWidget(parent);
                            },
                            {}});
  SeatAvatar seatWidget(o, nullptr, clock.epoch(), &clock.frames);
  ASSERT_NE(seatWidget.emoteBubble(), nullptr);
  EXPECT_EQ(seatWidget.emoteBubble()->size(), QSize(129, 129));
  // The bubble sits at the geometry's emote box shifted by where the seat's box lies in the
  // widget.
  const QRectF expected = seatWidget.geometry().emoteBox({0, 0}).translated(seatWidget.boxRect().topLeft());
  EXPECT_NEAR(seatWidget.emoteBubble()->x(), expected.left(), 1.0);
  // A bubble is rebuilt only when the emote's id changes; the same options keep it, and removing
  // the emote removes it.
  seatWidget.setOptions(o);  // the same emote: the same bubble
  EXPECT_EQ(made, 1);
  o.emote->id = 2;
  seatWidget.setOptions(o);
  EXPECT_EQ(made, 2);
  o.emote.reset();
  seatWidget.setOptions(o);
  EXPECT_EQ(seatWidget.emoteBubble(), nullptr);
  setReactionBubbleFactory({});
}

// A box is moved the least it takes to lie inside an area, its size kept;
// along an axis where it is longer than the area, it starts at the area's
// start (a window's title bar) or is centred on it (a bubble).
TEST(MovedInside, MovesTheLeastAndPlacesAnOverhangAsAsked) {
  // Worked cases: a box past the right and bottom moves back to 400 − 100 = 300 and 300 − 80 =
  // 220. A 500-wide box starts at 0 or centres at (400 − 500)/2 = −50. Height 331 centres at −16,
  // not −15.5, because QRect's centre uses the inclusive bottom: (−16 + 314)/2 = 149, matching the
  // area's (0 + 299)/2.
  const QRect area(0, 0, 400, 300);
  struct Case {
    const char* what;
    QRect box;
    QRect fromStart;
    QRect centred;
  };
  for (const Case& c : {
           Case{"inside", QRect(50, 40, 100, 80), QRect(50, 40, 100, 80), QRect(50, 40, 100, 80)},
           Case{"past the right and bottom", QRect(350, 260, 100, 80), QRect(300, 220, 100, 80),
                QRect(300, 220, 100, 80)},
           Case{"past the left and top", QRect(-30, -5, 100, 80), QRect(0, 0, 100, 80), QRect(0, 0, 100, 80)},
           Case{"wider than the area", QRect(10, 10, 500, 80), QRect(0, 10, 500, 80), QRect(-50, 10, 500, 80)},
           Case{"larger than the area", QRect(10, 10, 420, 331), QRect(0, 0, 420, 331), QRect(-10, -16, 420, 331)},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(movedInside(c.box, area, Overhang::fromStart), c.fromStart);
    EXPECT_EQ(movedInside(c.box, area, Overhang::centred), c.centred);
    // Centred as QRect reckons a centre.
    if (c.box.width() > area.width()) {
      EXPECT_EQ(movedInside(c.box, area, Overhang::centred).center().x(), area.center().x());
    }
  }
}

// A seat by the window's edge: its bubbles shift in, and when the seat or
// the widgets around it move or the window changes size, they are placed
// again, each seen whole (inside the window and every widget around it) and
// still over the seat's picture.
TEST(SeatWidget, BubblesByTheWindowsEdgeShiftInAndFollowTheWindow) {
  // Both bubble kinds get plain widgets here, enough to check where they are placed.
  setReactionBubbleFactory({[](const ActiveEmote&, QWidget* parent) { return new QWidget(parent); },
                            [](const ActiveSticker&, QWidget* parent) { return new QWidget(parent); }});
  SeatClock clock;
  QWidget window;
  window.resize(480, 400);
  // An area fills the window and holds the seat, so the area's moves change what clips the
  // bubbles.
  auto* area = new QWidget(&window);
  area->setGeometry(0, 0, 480, 400);
  SeatAvatarOptions o;
  o.emote = ActiveEmote{QStringLiteral("laugh"), 1};
  o.sticker = ActiveSticker{QStringLiteral("sticker:kot"), 1};
  auto* seat = new SeatAvatar(o, area, clock.epoch(), &clock.frames);
  seat->setAvatarScale(1);
  window.show();
  const auto faults = [&](const std::string& where) {
    // Lets queued placement work run before positions are read.
    QCoreApplication::processEvents();
    const QRect picture = seat->geometry().portrait().translated(seat->boxRect().topLeft()).toRect().translated(
        seat->mapTo(&window, QPoint(0, 0)));
    for (const QWidget* bubble : {seat->emoteBubble(), seat->stickerBubble()}) {
      ASSERT_NE(bubble, nullptr) << where;
      const QRect box(bubble->mapTo(&window, QPoint(0, 0)), bubble->size());
      QRect seen = box;
      // Intersects the bubble's box with every ancestor's rectangle in window coordinates; if the
      // result still equals the box, nothing clips it.
      for (const QWidget* in = bubble->parentWidget(); in != nullptr; in = in->parentWidget()) {
        seen &= QRect(in == &window ? QPoint(0, 0) : in->mapTo(&window, QPoint(0, 0)), in->size());
      }
      EXPECT_EQ(seen, box) << where << ": a bubble is cut";
      EXPECT_TRUE(box.contains(picture.center())) << where << ": a bubble has left the seat";
    }
  };
  struct Case {
    const char* where;
    QPointF direction;  // toward the table's centre
    QPointF seatAt;     // the seat's box in the area
  };
  // Each seat sits at one edge with its direction toward the table's centre; x 396 puts the
  // 83.6-wide box against the 480-wide area's right edge.
  for (const Case& c : {Case{"left edge", {1, 0}, {0, 150}}, Case{"right edge", {-1, 0}, {396, 150}},
                        Case{"top edge", {0, 1}, {200, 0}}, Case{"bottom edge", {0, -1}, {200, 300}},
                        Case{"top left corner", {1, 1}, {0, 0}}}) {
    o.reactionDirection = c.direction;
    seat->setOptions(o);
    seat->placeBox(c.seatAt);
    faults(c.where);
  }
  // What is around the seat changes while the seat stays where it is in its
  // area: the area comes to the window's edge, the window becomes narrower.
  o.reactionDirection = {1, 0};
  seat->setOptions(o);
  // The area is inset 40 px, then moved back flush with the window's edge while the seat stays at
  // its place in the area.
  area->move(40, 0);
  seat->placeBox({0, 150});
  faults("area inset");
  area->move(0, 0);
  faults("area moved to the window's edge");
  o.reactionDirection = {-1, 0};
  seat->setOptions(o);
  seat->placeBox({340, 150});
  faults("room to the right");
  // Narrowing the window must replace the bubbles without any change to the seat.
  window.resize(440, 400);
  faults("window narrowed");
  // The area moves out past the window's left edge, the seat staying where
  // it is in the area and nothing changing size: only the area's move tells
  // the seat that the window now cuts its bubbles where they stood.
  o.reactionDirection = {-1, 0};
  seat->setOptions(o);
  seat->placeBox({100, 150});
  faults("room to the left");
  // Moving the area 80 px left puts the seat at x 20 in the window, so the bubbles that previously
  // fitted are now cut by the window's left edge.
  area->move(-80, 0);
  faults("area moved past the window's left edge");
  // Restores the default factory for other tests.
  setReactionBubbleFactory({});
}

TEST(SeatWidget, AGlowingCycleBlursOnlyOnce) {
  SeatClock clock;
  SeatAvatarOptions o;
  o.celebrate = true;
  // Decoded at 53 px, 52.8 rounded up, the portrait's size at scale 1.
  o.image = avatarAssetImage("assets/avatars/defaults/fox.png", 53);
  SeatAvatar seatWidget(o, nullptr, clock.epoch(), &clock.frames);
  seatWidget.setAvatarScale(1);
  // The celebration cycle is 1800 ms; its second cycle must reuse every blur the first computed.
  EXPECT_EQ(blursInSecondCycle(seatWidget, clock.frames, 1800), 0u);
}

// The still parts of a seat are painted once: a clock ticking over a bot's
// face and a halo, or a celebration's second cycle, copies them; a seat
// showing something else paints them anew.
TEST(SeatWidget, StillPartsArePaintedOnceWhileTheClockAndPulsesMove) {
  SeatClock clock;
  SeatAvatarOptions o;
  o.name = QStringLiteral("Robo Kiri");
  o.isBot = true;
  o.isTurn = true;
  o.showRoleMark = true;
  o.expiresAt = clock.now + 15'000;
  o.durationMs = 15'000;
  SeatAvatar seatWidget(o, nullptr, clock.epoch(), &clock.frames);
  seatWidget.setAvatarScale(1);
  QImage image(seatWidget.size(), QImage::Format_ARGB32_Premultiplied);
  // Each frame moves the wall time and the frame clock together, so the countdown and pulses
  // advance in step.
  auto frame = [&] {
    clock.now += 16;
    clock.frames.advance(16);
    image.fill(Qt::transparent);
    seatWidget.render(&image);
  };
  // The first frame paints the kept layers; the 30 frames after it must only copy them.
  frame();
  std::uint64_t before = keptLayerPaints();
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(keptLayerPaints() - before, 0u);

  o.name = QStringLiteral("Robo Tani");
  seatWidget.setOptions(o);
  before = keptLayerPaints();
  frame();
  // A new name changes the still parts, so at least one layer is painted again.
  EXPECT_GE(keptLayerPaints() - before, 1u);  // the new name (and face)

  o.celebrate = true;
  seatWidget.setOptions(o);
  // One full celebration cycle fills whatever the celebration keeps; the second must paint nothing
  // anew.
  for (double t = 0; t < 1800; t += 16) frame();
  before = keptLayerPaints();
  for (double t = 0; t < 1800; t += 16) frame();
  EXPECT_EQ(keptLayerPaints() - before, 0u);
}

// The seat drawn through its kept layers matches the seat painted directly
// to within rounding, at a fractional place.
TEST(SeatPictures, KeptLayersMatchDirectPainting) {
  SeatAvatarOptions o;
  o.name = QStringLiteral("Alexandrina");
  o.image = avatarAssetImage("assets/avatars/defaults/fox.png", 53);
  o.isTurn = true;
  o.showRoleMark = true;
  o.roleAmount = 7;
  o.voiceEnabled = true;
  auto render = [&](bool kept) {
    // Switches kept layers for this render only and turns them back on before returning, so later
    // tests see the default.
    setKeptLayersEnabled(kept);
    QImage image(240, 260, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(12, 40, 30));
    {
      QPainter p(&image);
      // A fractional offset checks that the kept layers line up with direct painting between
      // pixels.
      p.translate(70.3, 60.6);
      SeatAvatar::paint(p, o, 1, SeatPulse{});
    }
    setKeptLayersEnabled(true);
    return image;
  };
  const QImage kept = render(true);
  const QImage direct = render(false);
  EXPECT_LE(maxDifference(kept, direct), 3);
}

// --- directive pill and pulse ring -------------------------------------------------

TEST(Directive, WrapsWithinItsWidth) {
  const QString text = QStringLiteral("Slide to the card where you want to cut the deck");
  const QSizeF narrow = ActionDirective::sizeFor(text, 200);
  const QSizeF wide = ActionDirective::sizeFor(text, 600);
  // The size respects the given maximum width; the narrower width needs more lines, so it is
  // taller.
  EXPECT_LE(narrow.width(), 200);
  EXPECT_GT(narrow.height(), wide.height());
  EXPECT_EQ(ActionDirective::wrapLines(text, 1000).size(), 1);
  const QStringList lines = ActionDirective::wrapLines(text, 120);
  EXPECT_GT(lines.size(), 2);
  // Joining the lines with spaces gives back the text, so wrapping breaks only at spaces and drops
  // no word.
  EXPECT_EQ(lines.join(QLatin1Char(' ')), text);
  // A pink bar at its left.
  GalleryRequest request;
  request.state = {QStringLiteral("text=Pick a trump suit")};
  const QImage pill = renderGalleryEntry(QStringLiteral("action_directive"), request);
  // The pink bar is counted in the left third of the rendered pill.
  EXPECT_GT(countNear(pill, QRectF(0, 0, pill.width() / 3.0, pill.height()), palette::accentPink, 10), 20);
}

TEST(PulseRing, GlowsMoreAtTheTopAndCachesItsSteps) {
  auto ring = [](double p) {
    GalleryRequest request;
    request.state = {QStringLiteral("progress=") + QString::number(p)};
    return renderGalleryEntry(QStringLiteral("pulse_ring"), request);
  };
  const QImage low = ring(0);
  const QImage high = ring(1);
  // Above the box (it is lifted by 8 + 4p) the glow is brighter at the peak.
  const QRgb lowTop = low.pixel(50 + 30, 50 - 12);
  const QRgb highTop = high.pixel(50 + 30, 50 - 12);
  // At full progress the glow above the box is brighter by over 20 in red, and even at zero it
  // stands above the background.
  EXPECT_GT(qRed(highTop), qRed(lowTop) + 20);
  EXPECT_GT(qRed(lowTop), qRed(palette::appBackground) + 10);

  FrameClock frames(FrameClock::Mode::manual);
  auto* child = new QWidget;
  child->resize(60, 84);
  TargetPulseRing widget(child, nullptr, &frames);
  // The pulse is created only when the widget is shown.
  EXPECT_EQ(widget.pulse(), nullptr);
  widget.show();
  ASSERT_NE(widget.pulse(), nullptr);
  // Its pulse cycle is 2400 ms, and a second cycle must compute no new blur.
  EXPECT_EQ(blursInSecondCycle(widget, frames, 2400), 0u);
}

}  // namespace
}  // namespace zolv::kit_avatar_test
