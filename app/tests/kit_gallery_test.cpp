// Pictures of the kit's pieces, rendered through the same table as the
// kit_gallery tool, probed at a few telling pixels.

#include <gtest/gtest.h>

#include <cstdlib>

#include "picture_probes.h"
#include "widgets/paint/theme.h"
#include "gallery/kit_gallery_entries.h"

namespace zolv::kit_gallery_test {
namespace {

QImage render(const char* piece, QStringList state = {}, double scale = 1) {
  GalleryRequest request;
  request.state = std::move(state);
  request.scale = scale;
  return renderGalleryEntry(QString::fromLatin1(piece), request);
}

bool isRed(QRgb c) { return near(c, palette::redSuit, 6); }

// The card face pieces draw a 60 x 84 card 30 pixels in from the picture's
// corner.
constexpr int kCardX = 30;
constexpr int kCardY = 30;

QRgb cardPixel(const QImage& image, double x, double y) {
  return image.pixel(static_cast<int>(kCardX + x), static_cast<int>(kCardY + y));
}

TEST(KitGallery, AceOfHeartsFace) {
  const QImage image = render("card_face", {QStringLiteral("AH")});
  ASSERT_EQ(image.size(), QSize(120, 144));
  EXPECT_EQ(cardPixel(image, 45, 10), palette::cardIvory);  // bare body
  EXPECT_EQ(cardPixel(image, 30, 30), palette::cardIvory);
  EXPECT_TRUE(isRed(cardPixel(image, 12, 31)));   // the corner's heart
  EXPECT_TRUE(isRed(cardPixel(image, 40, 62)));   // the big pip's middle
  // The corner's "A": some red in the rank's line box.
  int rankInk = 0;
  for (int y = 2; y < 22; ++y)
    for (int x = 4; x < 21; ++x) rankInk += isRed(cardPixel(image, x, y)) ? 1 : 0;
  EXPECT_GT(rankInk, 30);
  // The tilted heart comes within about two pixels of the right edge and ends
  // above the bottom one; nothing red lies outside the card.
  int nearRight = 0;
  int outside = 0;
  for (int y = -10; y < 94; ++y) {
    nearRight += isRed(cardPixel(image, 56, y)) ? 1 : 0;
    outside += isRed(cardPixel(image, 61, y)) ? 1 : 0;
  }
  EXPECT_GT(nearRight, 3);
  EXPECT_EQ(outside, 0);
  // The rounded corner (radius 6.65) leaves the very corner pixel outside.
  EXPECT_FALSE(near(cardPixel(image, 59.5, 0.5), palette::cardIvory, 20));
  // The drop shadow falls to the lower left: darker there than upper right.
  EXPECT_LT(qRed(cardPixel(image, -2, 60)), qRed(cardPixel(image, 62, 20)) + 1);
  EXPECT_LT(qGray(cardPixel(image, 20, 87)), qGray(palette::appBackground) + 1);
}

TEST(KitGallery, BigPipIsCutByTheCardsEdges) {
  // The spade's lobe and base reach past the right and bottom edges.
  const QImage image = render("card_face", {QStringLiteral("AS")});
  auto isInk = [](QRgb c) { return near(c, palette::blackSuit, 6); };
  int insideRight = 0;
  int outsideRight = 0;
  for (int y = 0; y < 84; ++y) {
    insideRight += isInk(cardPixel(image, 59, y)) ? 1 : 0;
    outsideRight += isInk(cardPixel(image, 61, y)) ? 1 : 0;
  }
  int insideBottom = 0;
  int outsideBottom = 0;
  for (int x = 0; x < 60; ++x) {
    insideBottom += isInk(cardPixel(image, x, 83)) ? 1 : 0;
    outsideBottom += isInk(cardPixel(image, x, 85)) ? 1 : 0;
  }
  EXPECT_GT(insideRight, 5);
  EXPECT_EQ(outsideRight, 0);
  EXPECT_GT(insideBottom, 5);
  EXPECT_EQ(outsideBottom, 0);
}

TEST(KitGallery, DimmedAndHighlightedFaces) {
  const QImage dimmed = render("card_face", {QStringLiteral("AH"), QStringLiteral("dimmed")});
  EXPECT_EQ(cardPixel(dimmed, 45, 10), 0xFFA39E93u);
  EXPECT_TRUE(isRed(cardPixel(dimmed, 40, 62)));

  const QImage plain = render("card_face", {QStringLiteral("AH")});
  const QImage highlighted = render("card_face", {QStringLiteral("AH"), QStringLiteral("highlighted"),
                                                  QStringLiteral("feltGlow")});
  const QImage felt = render("card_face", {QStringLiteral("AH"), QStringLiteral("feltGlow")});
  EXPECT_EQ(cardPixel(highlighted, 45, 10), palette::cardIvory);
  // Gold around the card: strong red and green, little blue.
  const QRgb gold = cardPixel(highlighted, 30, -3);
  EXPECT_GT(qRed(gold), 100);
  EXPECT_GT(qGreen(gold), 90);
  EXPECT_LT(qBlue(gold), qGreen(gold) / 2);
  EXPECT_TRUE(near(cardPixel(plain, 30, -3), palette::appBackground, 3));
  // The felt halo is a faint neutral light; highlighting replaces it.
  const QRgb halo = cardPixel(felt, 30, -2);
  EXPECT_GT(qGray(halo), qGray(palette::appBackground) + 8);
  EXPECT_NEAR(qRed(halo), qBlue(halo), 12);
  EXPECT_FALSE(near(cardPixel(highlighted, 30, -2), halo, 10));
}

TEST(KitGallery, PipOnlyAndNoCorner) {
  const QImage pip = render("card_face", {QStringLiteral("KC"), QStringLiteral("pipOnly")});
  EXPECT_EQ(cardPixel(pip, 30, 42), palette::blackSuit);      // one centred club
  EXPECT_EQ(cardPixel(pip, 12, 31), palette::cardIvory);      // no corner
  EXPECT_EQ(cardPixel(pip, 50, 75), palette::cardIvory);      // no big pip
  const QImage bare = render("card_face", {QStringLiteral("AH"), QStringLiteral("noCorner")});
  EXPECT_EQ(cardPixel(bare, 12, 31), palette::cardIvory);
  EXPECT_TRUE(isRed(cardPixel(bare, 40, 62)));
}

TEST(KitGallery, WidgetPaintsLikeThePainter) {
  const QImage painted = render("card_face", {QStringLiteral("QS"), QStringLiteral("feltGlow")}, 2);
  const QImage widget = render("card_face", {QStringLiteral("QS"), QStringLiteral("feltGlow"),
                                             QStringLiteral("widget")}, 2);
  ASSERT_EQ(painted.size(), widget.size());
  int differing = 0;
  for (int y = 0; y < painted.height(); ++y)
    for (int x = 0; x < painted.width(); ++x) differing += near(painted.pixel(x, y), widget.pixel(x, y), 3) ? 0 : 1;
  EXPECT_LT(differing, painted.width() * painted.height() / 200);
}

TEST(KitGallery, CardBackWithWordmarkAndPinkSpade) {
  // The back piece draws a 60 x 84 card 12 pixels in.
  const QImage back = render("card_back");
  auto px = [&](double x, double y) { return back.pixel(static_cast<int>(12 + x), static_cast<int>(12 + y)); };
  EXPECT_EQ(px(8, 40), 0xFF1A1B20u);                        // bare body
  EXPECT_TRUE(near(px(10.75, 10.25), 0xFF15161B, 4));       // in the wordmark's Z
  const QRgb spade = px(46.8, 65.5);                        // the spade's middle
  EXPECT_GT(qRed(spade), 230);
  EXPECT_LT(qGreen(spade), 140);
  EXPECT_GT(qBlue(spade), 100);
  // Both run past the right edge and are cut by the clip.
  EXPECT_GT(qRed(px(59, 69.5)), 150);
  EXPECT_LT(qRed(px(61.5, 69.5)), 60);
  EXPECT_TRUE(near(px(5, 1), 0xFF1A1B20, 40) || near(px(5, 1), 0xFF2A2F38, 8));
}

TEST(KitGallery, TurnedBackAndPacket) {
  GalleryRequest request;
  request.state = {QStringLiteral("turned")};
  request.size = QSizeF(226, 92);
  const QImage turned = renderGalleryEntry(QStringLiteral("card_back"), request);
  // Turned art: the wordmark runs up the left side, the spade sits right.
  EXPECT_TRUE(near(turned.pixel(12 + 20, 12 + 46), 0xFF15161B, 6) ||
              near(turned.pixel(12 + 20, 12 + 50), 0xFF15161B, 6));
  EXPECT_GT(qRed(turned.pixel(12 + 190, 12 + 60)), 200);
  const QImage packet = render("deal_packet");
  EXPECT_EQ(packet.size(), QSize(66 + 24, 90 + 24));
  EXPECT_GT(qRed(packet.pixel(12 + 47, 12 + 66)), 200);  // the top back's spade
}

TEST(KitGallery, FourSuits) {
  const QImage suits = render("suit");
  EXPECT_EQ(suits.pixel(8 + 50, 8 + 50), palette::blackSuit);
  EXPECT_EQ(suits.pixel(8 + 150, 8 + 50), palette::redSuit);
  EXPECT_EQ(suits.pixel(8 + 250, 8 + 50), palette::redSuit);
  EXPECT_EQ(suits.pixel(8 + 350, 8 + 50), palette::blackSuit);
  EXPECT_EQ(suits.pixel(8 + 210, 8 + 10), palette::cardIvory);  // beside the diamond's top
  EXPECT_EQ(suits.pixel(8 + 150, 8 + 95), palette::cardIvory);  // below the heart's point
}

TEST(KitGallery, BrandSpadeAndWordmark) {
  const QImage spade = render("brand_spade");
  const QRgb body = spade.pixel(40 + 80, 40 + 80);
  EXPECT_GT(qRed(body), 240);
  EXPECT_LT(qGreen(body), 130);
  const QRgb glow = spade.pixel(40 + 80, 40 + 170);
  EXPECT_GT(qRed(glow), qRed(palette::appBackground) + 10);
  const QImage plain = render("brand_spade", {QStringLiteral("plain")});
  EXPECT_EQ(plain.pixel(40 + 80, 40 + 170), palette::appBackground);

  const QImage flat = render("wordmark", {QStringLiteral("flat")});
  EXPECT_EQ(flat.pixel(20 + 39, 20 + 11), palette::textPrimary);   // Z
  EXPECT_EQ(flat.pixel(20 + 132, 20 + 50), 0xFF1A1B20u);          // O's counter
  EXPECT_EQ(flat.pixel(20 + 198, 20 + 50), palette::textPrimary);  // L
  EXPECT_EQ(flat.pixel(20 + 304, 20 + 90), palette::textPrimary);  // V
  const QImage engraved = render("wordmark");
  EXPECT_TRUE(near(engraved.pixel(20 + 198, 20 + 50), 0xFF15161B, 3));
  EXPECT_EQ(engraved.pixel(20 + 132, 20 + 50), 0xFF1A1B20u);
}

TEST(KitGallery, ScaleMultipliesPixels) {
  const QImage twice = render("accent_dot", {}, 4);
  EXPECT_EQ(twice.size(), QSize(31 * 4, 31 * 4));
  EXPECT_EQ(twice.pixel(twice.width() / 2, twice.height() / 2), palette::accent);
}

TEST(KitGallery, UnknownPiecesAndStatesAreRefused) {
  EXPECT_THROW(render("no_such_piece"), GalleryError);
  EXPECT_THROW(render("card_face", {QStringLiteral("sparkly")}), GalleryError);
  EXPECT_THROW(render("card_face", {QStringLiteral("1H")}), GalleryError);
  EXPECT_NO_THROW(render("card_face", {QStringLiteral("10D")}));
  EXPECT_NO_THROW(render("trick", {QStringLiteral("plays=0:1"), QStringLiteral("winner=1")}));
  EXPECT_THROW(render("trick", {QStringLiteral("plays=0:9")}), GalleryError);
  for (const GalleryEntry& piece : galleryEntries()) {
    EXPECT_FALSE(render(piece.name.toLatin1().constData()).isNull()) << piece.name.toStdString();
  }
}

}  // namespace
}  // namespace zolv::kit_gallery_test
