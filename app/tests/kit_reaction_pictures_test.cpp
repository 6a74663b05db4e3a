// The reaction pieces as the gallery renders them, probed at telling pixels:
// the voice button's colours, the open tray over the voice button, the
// bubbles early and mid-run, and the four stickers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "picture_probes.h"
#include "gallery/kit_gallery_entries.h"
#include "widgets/table/voice_chat_button_look.h"

namespace zolv::kit_reaction_pictures_test {
namespace {

constexpr QRgb kFelt = 0xFF1E5B3F;

QImage picture(const char* entry, QStringList state = {}) {
  GalleryRequest request;
  request.state = std::move(state);
  return renderGalleryEntry(QString::fromLatin1(entry), request).convertToFormat(QImage::Format_ARGB32);
}

int notFelt(const QImage& image, QRect area = {}) {
  if (area.isEmpty()) area = image.rect();
  return area.width() * area.height() - pixelsNear(image, kFelt, 6, area);
}

TEST(ReactionPictures, TheVoiceButtonWearsItsStateColour) {
  struct Case {
    const char* state;
    QRgb colour;
  };
  const std::vector<QRgb> all{kVoiceTeal, kVoiceRed, kVoiceGrey};
  for (const Case& c : std::vector<Case>{{"open", kVoiceTeal}, {"muted", kVoiceRed}, {"off", kVoiceGrey},
                                         {"connecting", kVoiceGrey}}) {
    SCOPED_TRACE(c.state);
    const QImage image = picture("voice_button", {QString::fromLatin1(c.state)});
    EXPECT_GT(pixelsNear(image, c.colour, 8), 20);
    for (QRgb other : all) {
      if (other != c.colour) {
        EXPECT_EQ(pixelsNear(image, other, 8), 0);
      }
    }
  }
}

TEST(ReactionPictures, TheOpenTraySitsOverTheVoiceButtonAndTheTrigger) {
  const QImage closed = picture("reaction_picker", {"voice"});
  const QImage open = picture("reaction_picker", {"open", "voice"});
  // The upper half is bare felt while closed and holds the tray when open.
  const QRect upper(0, 0, open.width(), open.height() / 2);
  EXPECT_EQ(notFelt(closed, upper), 0);
  EXPECT_GT(notFelt(open, upper), upper.width() * upper.height() / 5);
  // The voice button: grey while idle; the gallery's "open" also shows it
  // connected with the microphone open (teal).
  EXPECT_GT(pixelsNear(closed, kVoiceGrey, 8), 20);
  EXPECT_GT(pixelsNear(open, kVoiceTeal, 8), 20);
}

// How far the picture's middle stands out from the felt, summed over the
// colour channels and averaged over the middle third.
double contrastInTheMiddle(const QImage& image) {
  const QRect middle(image.width() / 3, image.height() / 3, image.width() / 3, image.height() / 3);
  double sum = 0;
  for (int y = middle.top(); y <= middle.bottom(); ++y) {
    for (int x = middle.left(); x <= middle.right(); ++x) {
      const QRgb c = image.pixel(x, y);
      sum += std::abs(qRed(c) - qRed(kFelt)) + std::abs(qGreen(c) - qGreen(kFelt)) + std::abs(qBlue(c) - qBlue(kFelt));
    }
  }
  return sum / (middle.width() * middle.height());
}

// Early in the pop the bubble is faint over the felt; at mid-run it is opaque.
TEST(ReactionPictures, BubblesAreFaintEarlyAndOpaqueMidRun) {
  for (const char* entry : {"emote_bubble", "sticker_bubble"}) {
    SCOPED_TRACE(entry);
    const double early = contrastInTheMiddle(picture(entry, {"t=0.03"}));
    const double middle = contrastInTheMiddle(picture(entry, {"t=0.5"}));
    EXPECT_GT(early, 10);
    EXPECT_GT(middle, 1.5 * early);
  }
}

TEST(ReactionPictures, EachStickerIsDrawnInItsCell) {
  const QImage image = picture("stickers");
  // Four square cells of the picture's inner height, 8 apart, after the
  // 8-pixel margin.
  const int cell = 154;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const QRect area(8 + i * (cell + 8), 8, cell, cell);
    EXPECT_GT(notFelt(image, area), cell * cell / 4);
  }
}

}  // namespace
}  // namespace zolv::kit_reaction_pictures_test
