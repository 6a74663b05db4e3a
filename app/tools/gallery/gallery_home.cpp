// Gallery entries of the home hub: the floating tab bar, the splash
// hand-off's overlay in flight over the menu backdrop, and the continue card.

#include <QPainter>

#include "widgets/paint/theme.h"
#include "widgets/chrome/active_session_card.h"
#include "gallery/gallery_support.h"
#include "widgets/chrome/main_tab_bar.h"
#include "widgets/chrome/menu_backdrop.h"
#include "widgets/chrome/splash_handoff.h"
#include "widgets/chrome/zolv_brand_logo.h"

namespace zolv {

namespace {

// The tab defaults to play and is matched against each tab's lowercased label. Only the label is
// lowered, so "Play" as given would not match.
MainTab tabValue(const GalleryRequest& request) {
  const QString tab = request.value(QStringLiteral("tab")).value_or(QStringLiteral("play"));
  for (MainTab each : kMainTabs) {
    if (mainTabLabel(each).toLower() == tab) return each;
  }
  throw GalleryError("tab must be play, friends or settings");
}

void paintTabBarEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  TabBarLook look;
  look.selected = tabValue(request);
  // The indicator slot defaults to the selected tab's index and may lie anywhere in -0.5..2.5, so
  // it can sit between tabs or partly past either end.
  look.indicatorSlot = request.number(QStringLiteral("slot"), mainTabIndex(look.selected), -0.5, 2.5);
  look.pulse = request.number(QStringLiteral("pulse"), 0, 0, 1);
  for (MainTab tab : kMainTabs) {
    // Icons are fully selected or not at all: 1 for the chosen tab and 0 for the others.
    look.iconSelectedness[static_cast<std::size_t>(mainTabIndex(tab))] = tab == look.selected ? 1 : 0;
  }
  ChromeTabBar::paint(painter, size, look);
}

// The overlay over a menu backdrop with the logo where the home screen puts
// it (the logo's spade is where the flight lands).
void paintSplashEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  const double flight = request.number(QStringLiteral("flight"), 0, 0, 1);
  // The backdrop is held at its still phase, without the watermark.
  MenuBackdrop::paint(painter, size, MenuBackdrop::kStillPhase, false);
  const double logoWidth = 200;
  // The logo is 200 wide, centred horizontally, with its top at 30% of the height. In the 640x400
  // default, that is (220, 120).
  const QPointF logoAt((size.width() - logoWidth) / 2, size.height() * 0.3);
  // The row is scaled to fit a 200x68 box without distortion, then centred in it by rowLeft and
  // rowTop.
  const double rowScale = std::min(logoWidth / ZolvBrandLogo::kRowWidth, 68.0 / ZolvBrandLogo::kRowHeight);
  const double rowLeft = (logoWidth - ZolvBrandLogo::kRowWidth * rowScale) / 2;
  const double rowTop = (68.0 - ZolvBrandLogo::kRowHeight * rowScale) / 2;
  // The spade's rectangle starts after the scaled wordmark and gap, and is centred vertically in
  // the row. The overlay uses it as the point where the flight lands.
  const QRectF spade(logoAt + QPointF(rowLeft + (ZolvBrandLogo::kWordmarkWidth + ZolvBrandLogo::kGap) * rowScale,
                                      rowTop + (ZolvBrandLogo::kRowHeight - ZolvBrandLogo::kSpadeSize) / 2 * rowScale),
                     QSizeF(ZolvBrandLogo::kSpadeSize, ZolvBrandLogo::kSpadeSize) * rowScale);
  painter.save();
  painter.translate(logoAt);
  // The wordmark reveal follows the flight. The logo's spade value is 0 here, while the overlay
  // gets the spade rectangle.
  ZolvBrandLogo::paint(painter, logoWidth, SplashHandoff::wordmarkRevealFor(flight), 0);
  painter.restore();
  // veil=V sets the veil's fade (0 opaque); by default it follows the flight.
  const double veil = request.number(QStringLiteral("veil"), flight, 0, 1);
  SplashHandoff::paintOverlay(painter, size, spade, flight, veil);
}

void paintContinueCardEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  ChromeButtonLook look;
  look.pressed = request.has(QStringLiteral("pressed"));
  // A pressed card shows the press fully applied; there is no hover.
  look.pressProgress = look.pressed ? 1 : 0;
  // The age text defaults to "5m ago".
  ActiveSessionCard::paint(painter, size, request.value(QStringLiteral("age")).value_or(QStringLiteral("5m ago")),
                           look);
}

}  // namespace

void addHomeGalleryEntries(std::vector<GalleryEntry>& entries) {
  const QColor dark = QColor::fromRgba(palette::appBackground);
  entries.push_back({QStringLiteral("tab_bar"),
                     QStringLiteral("the main tab bar (tab=play|friends|settings, slot=X moving, pulse=P)"),
                     {QStringLiteral("tab=T"), QStringLiteral("slot=X"), QStringLiteral("pulse=P")},
                     QSizeF(ChromeTabBar::kWidth, ChromeTabBar::kHeight), QMarginsF(24, 24, 24, 24), dark,
                     paintTabBarEntry});
  entries.push_back({QStringLiteral("splash_handoff"),
                     QStringLiteral("the splash overlay at a flight value over the backdrop and logo"),
                     {QStringLiteral("flight=T"), QStringLiteral("veil=V")},
                     QSizeF(640, 400), QMarginsF(0, 0, 0, 0), dark, paintSplashEntry});
  entries.push_back({QStringLiteral("continue_card"), QStringLiteral("the home screen's continue card"),
                     {QStringLiteral("age=TEXT"), QStringLiteral("pressed")},
                     QSizeF(ActiveSessionCard::kMaxWidth, ActiveSessionCard::kHeight), QMarginsF(16, 16, 16, 16),
                     dark, paintContinueCardEntry});
}

}  // namespace zolv
