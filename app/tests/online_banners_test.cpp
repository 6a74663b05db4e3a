// The connection banner by link state, and the kicked dialog's title and
// the one way it closes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <vector>

#include "multiplayer/connection_banner.h"
#include "multiplayer/kicked_dialog.h"
#include "widgets/brand_spade.h"

namespace zolv {
namespace {

using S = SocketConnectionStatus;

TEST(ConnectionBanner, ShowsByStatusOnlyFailedOffersRetry) {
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
    QWidget host;
    ConnectionBanner banner(S::connected, [&retries] { ++retries; }, &host);
    banner.setStatus(c.status);
    host.show();
    EXPECT_EQ(banner.sizeHint().isEmpty(), !c.shown) << toString(c.status).toStdString();
    EXPECT_EQ(banner.findChild<BrandSpadeLoader*>()->isVisible(), c.loader);
    QPushButton* retry = banner.findChild<QPushButton*>();
    EXPECT_EQ(retry->isVisible(), c.retry);
    EXPECT_EQ(retry->text(), QStringLiteral("Retry"));
    EXPECT_EQ(ConnectionBanner::textFor(c.status), QString::fromUtf8(c.text));
    EXPECT_EQ(ConnectionBanner::colorFor(c.status), c.color);
    if (c.retry) retry->click();
  }
  EXPECT_EQ(retries, 1);
}

TEST(KickedDialog, TitleByExactReasonAndOnlyOkCloses) {
  EXPECT_EQ(kickedDialogTitle(QStringLiteral("inactivity")), QStringLiteral("You've been kicked for inactivity."));
  EXPECT_EQ(kickedDialogTitle(QStringLiteral("Inactivity")), QStringLiteral("You have been kicked from the match."));
  EXPECT_EQ(kickedDialogTitle(QString()), QStringLiteral("You have been kicked from the match."));

  QWidget root;
  root.show();
  QPointer<QDialog> dialog = showKickedDialog(&root, QStringLiteral("<b>inactivity</b>"));
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->findChild<QLabel*>()->textFormat(), Qt::PlainText);
  int finished = 0;
  QObject::connect(dialog, &QDialog::finished, [&finished] { ++finished; });
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(dialog, &escape);
  dialog->reject();
  QApplication::processEvents();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(finished, 0);
  dialog->findChild<QPushButton*>()->click();
  EXPECT_EQ(finished, 1);
  QApplication::processEvents(QEventLoop::AllEvents);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(dialog);
}

}  // namespace
}  // namespace zolv
