// The connection banner by link state, and the kicked dialog's title and
// the one way it closes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

#include "multiplayer/connection_banner.h"
#include "picture_probes.h"
#include "multiplayer/kicked_dialog.h"
#include "gallery/online/online_gallery_entries.h"
#include "tools/gallery/online/online_gallery_entries.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/modal_overlay.h"
#include "widgets/paint/brand_spade.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/paint/theme.h"
#include "widgets/table/top_banner.h"

namespace zolv::online_banners_test {
namespace {

using S = SocketConnectionStatus;

// Every row builds a fresh banner that starts connected and then takes the row's status, so each
// row checks setStatus from the same starting point; only the failed row clicks Retry.
TEST(ConnectionBanner, ShowsByStatusOnlyFailedOffersRetry) {
  // Whether the banner is shown is judged by an empty size hint, the loader by the spade loader's
  // visibility, and the text and colour by the static textFor and colorFor.
  struct Case {
    S status;
    bool shown;
    bool loader;
    bool retry;
    const char* text;
    QRgb color;
  };
  int retries = 0;
  for (const Case& c : std::vector<Case>{
           {S::connected, false, false, false, "", ConnectionBanner::kNearBlack},
           {S::disconnected, false, false, false, "", ConnectionBanner::kNearBlack},
           {S::connecting, true, true, false, "Connecting\u2026", ConnectionBanner::kNearBlack},
           {S::reconnecting, true, true, false, "Reconnecting\u2026", ConnectionBanner::kAmber},
           {S::failed, true, false, true, "Connection lost", ConnectionBanner::kRed}}) {
    // The host is shown so that isVisible on the loader and the button reports their own state; a
    // child of an unshown widget always reads as not visible.
    QWidget host;
    ConnectionBanner banner(S::connected, [&retries] { ++retries; }, &host);
    banner.setStatus(c.status);
    host.show();
    // A hidden banner reports an empty size hint, so an empty hint stands for "not shown"; the
    // status name is streamed so that a failing row names itself.
    EXPECT_EQ(banner.sizeHint().isEmpty(), !c.shown) << toString(c.status).toStdString();
    EXPECT_EQ(banner.findChild<BrandSpadeLoader*>()->isVisible(), c.loader);
    QPushButton* retry = banner.findChild<QPushButton*>();
    EXPECT_EQ(retry->isVisible(), c.retry);
    // The Retry button exists in every state with the same text; only its visibility changes by
    // status.
    EXPECT_EQ(retry->text(), QStringLiteral("Retry"));
    EXPECT_EQ(ConnectionBanner::textFor(c.status), QString::fromUtf8(c.text));
    EXPECT_EQ(ConnectionBanner::colorFor(c.status), c.color);
    // The click comes only where Retry is visible, so the callback count below counts the failed
    // row alone.
    if (c.retry) retry->click();
  }
  // Five rows, one click: exactly one call shows the button forwards its click to the callback
  // given at construction.
  EXPECT_EQ(retries, 1);
}

// The strip is one height whatever it says: a link that drops from
// "Reconnecting…" to "Connection lost" and back does not move the table.
TEST(ConnectionBanner, KeepsOneHeightAcrossTheShownStates) {
  // With a manual clock the banner's change animation moves only when the test advances it, so
  // each status can be settled before it is measured.
  FrameClock clock(FrameClock::Mode::manual);
  QWidget host;
  // A zero-margin column with a stretch under the banner gives the banner its hinted height at the
  // top, so any change in the hint would show up as a change in height.
  auto* column = new QVBoxLayout(&host);
  column->setContentsMargins(0, 0, 0, 0);
  ConnectionBanner banner(S::connecting, [] {}, &host, &clock);
  column->addWidget(&banner);
  column->addStretch(1);
  host.resize(360, 640);
  host.show();
  std::vector<int> hints;
  std::vector<int> heights;
  // The sequence drops from reconnecting to failed and back twice, the flip-flop the test comment
  // describes.
  for (const S status : {S::connecting, S::reconnecting, S::failed, S::reconnecting, S::failed}) {
    banner.setStatus(status);
    // Advancing a full kChangeMs finishes any fade that the new status started before the sizes
    // are read.
    clock.advance(TopBanner::kChangeMs);
    // Lets the layout apply the banner's geometry before height() is read.
    QApplication::processEvents();
    SCOPED_TRACE(toString(status).toStdString());
    hints.push_back(banner.sizeHint().height());
    heights.push_back(banner.height());
    // Every shown state must have a real height, unlike the hidden statuses in the previous test.
    EXPECT_GT(hints.back(), 0);
  }
  // Each hint and each height is compared with the first, so one odd state fails on its own line.
  for (const int hint : hints) EXPECT_EQ(hint, hints.front());
  for (const int height : heights) EXPECT_EQ(height, heights.front());
}

// A shown strip that changes what it says fades the new content in over
// 200 ms; a hidden one just takes it.
TEST(TopBanner, AChangeWhileShownFadesInOverTwoHundredMilliseconds) {
  FrameClock clock(FrameClock::Mode::manual);
  TopToastBanner toast(QStringLiteral("Illegal move."), nullptr, &clock);
  // The toast is not shown yet, so the new text is taken at once and no fade starts.
  toast.setText(QStringLiteral("Action was out of date."));
  EXPECT_EQ(toast.changeProgress(), 1.0);  // hidden: no animation
  toast.resize(360, toast.sizeHint().height());
  toast.show();
  // The same words as the current text count as no change, so the progress stays at 1.0.
  toast.setText(QStringLiteral("Action was out of date."));
  EXPECT_EQ(toast.changeProgress(), 1.0);  // the same words: no change
  toast.setText(QStringLiteral("Ann got kicked"));
  // New words on a shown strip restart the fade from 0.
  EXPECT_EQ(toast.changeProgress(), 0.0);
  clock.advance(100);
  // Half of the 200 ms gives a progress of 0.5.
  EXPECT_NEAR(toast.changeProgress(), 0.5, 1e-9);
  clock.advance(100);
  EXPECT_EQ(toast.changeProgress(), 1.0);
  // After the fade ends, text() reports the newest words.
  EXPECT_EQ(toast.text(), QStringLiteral("Ann got kicked"));

  // The banner shares the same manual clock, so its strip's fade is stepped the same way.
  ConnectionBanner banner(S::connecting, [] {}, nullptr, &clock);
  banner.show();
  banner.setStatus(S::reconnecting);
  // The banner draws through a TopBanner child, and the fade is read from that strip.
  const auto* strip = banner.findChild<TopBanner*>();
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->changeProgress(), 0.0);
  clock.advance(TopBanner::kChangeMs);
  EXPECT_EQ(strip->changeProgress(), 1.0);
}

// The title matches the reason exactly and is case-sensitive: "Inactivity" and a null reason both
// fall back to the generic title.
TEST(KickedDialog, TitleByExactReasonAndOnlyOkCloses) {
  EXPECT_EQ(kickedDialogTitle(QStringLiteral("inactivity")), QStringLiteral("You've been kicked for inactivity."));
  EXPECT_EQ(kickedDialogTitle(QStringLiteral("Inactivity")), QStringLiteral("You have been kicked from the match."));
  EXPECT_EQ(kickedDialogTitle(QString()), QStringLiteral("You have been kicked from the match."));

  QWidget root;
  root.resize(360, 640);
  root.show();
  // A QPointer is held so that the later deletion of the overlay can be seen; the reason contains
  // markup to check that the label does not render it.
  QPointer<ModalOverlay> dialog = showKickedDialog(&root, QStringLiteral("<b>inactivity</b>"));
  ASSERT_TRUE(dialog);
  // The overlay can be found again under the window by its fixed object name.
  EXPECT_EQ(ModalOverlay::find(&root, QString::fromLatin1(kKickedDialogName)), dialog);
  EXPECT_FALSE(dialog->dismissible());
  EXPECT_EQ(dialog->geometry(), root.rect());  // the barrier covers the window
  // The label's plain-text format means tags in the reason are shown as written instead of being
  // rendered.
  EXPECT_EQ(dialog->findChild<QLabel*>()->textFormat(), Qt::PlainText);
  int finished = 0;
  QObject::connect(dialog, &ModalOverlay::finished, [&finished] { ++finished; });
  // Escape and a click on the barrier at (4, 4), outside the card, are both tried below; neither
  // may close the dialog.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(dialog, &escape);
  QTest::mouseClick(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));  // the barrier
  // Runs any queued close before the dialog is checked as still open.
  QApplication::processEvents();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(finished, 0);
  // The OK button is located by its object name "kickedOk".
  auto* ok = dialog->findChild<ChromeSecondaryButton*>(QStringLiteral("kickedOk"));
  ASSERT_NE(ok, nullptr);
  QTest::mouseClick(ok, Qt::LeftButton);
  // finished has already fired by the time the click returns.
  EXPECT_EQ(finished, 1);
  QApplication::processEvents(QEventLoop::AllEvents);
  // Delivers pending deferred deletions so that the QPointer can observe the overlay's removal.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(dialog);
}

// The pictures the online gallery renders, probed at telling pixels.
QImage galleryPicture(const QString& entry, const QStringList& state) {
  // The online entries are registered before every render.
  registerOnlineGalleryEntries();
  GalleryRequest request;
  request.state = state;
  // Converted to ARGB32 so that pixel() gives values comparable with the QRgb constants.
  return renderGalleryEntry(entry, request).convertToFormat(QImage::Format_ARGB32);
}

TEST(OnlineGallery, TheBannerPicturesShowTheStripAndTheStatusColours) {
  struct Case {
    const char* status;
    bool strip;
    QRgb ink;
    // Colours from other statuses that must not appear anywhere in the picture, within a tolerance
    // of 2.
    std::vector<QRgb> absent;
  };
  for (const Case& c : std::vector<Case>{
           {"connecting", true, ConnectionBanner::kNearBlack, {ConnectionBanner::kAmber, ConnectionBanner::kRed}},
           {"reconnecting", true, ConnectionBanner::kAmber, {ConnectionBanner::kRed}},
           {"failed", true, ConnectionBanner::kRed, {ConnectionBanner::kAmber}},
           {"connected", false, 0, {TopBanner::kSurface}}}) {
    SCOPED_TRACE(c.status);
    const QImage picture = galleryPicture("connection_banner", {QString::fromLatin1(c.status)});
    // The strip sits flush with the top edge, the table shows below it.
    EXPECT_EQ(near(picture.pixel(picture.width() / 2, 1), TopBanner::kSurface, 2), c.strip);
    // A point 10 px above the bottom edge must not be strip surface, because the table shows
    // there.
    EXPECT_FALSE(near(picture.pixel(picture.width() / 2, picture.height() - 10), TopBanner::kSurface, 2));
    if (c.strip) {
      // More than 20 pixels in the status colour show that the status is actually drawn in its
      // ink.
      EXPECT_GT(pixelsNear(picture, c.ink), 20);
    }
    // A tolerance of 2 allows for small colour differences while still catching a wrong status
    // colour.
    for (QRgb absent : c.absent) EXPECT_EQ(pixelsNear(picture, absent, 2), 0);
  }
}

TEST(OnlineGallery, TheKickedDialogPictureIsADarkCardWithItsTitleAndOk) {
  // An empty state list renders the dialog as the gallery defaults it.
  const QImage picture = galleryPicture("kicked_dialog", {});
  // The page under the card is dimmed; the card is dark.
  EXPECT_LT(qGray(picture.pixel(2, 2)), qGray(0xFF1C2027));
  // A point 150 px left of the centre at mid height lies on the card, which must be its dark
  // colour within 2.
  EXPECT_TRUE(near(picture.pixel(picture.width() / 2 - 150, picture.height() / 2), 0xFF1C2027, 2));
  // More than 40 pixels near the primary text colour, within 12, show that the title and OK text
  // are drawn on the card.
  EXPECT_GT(pixelsNear(picture, palette::textPrimary, 12), 40);
}

}  // namespace
}  // namespace zolv::online_banners_test
