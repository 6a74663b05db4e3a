/*
 * Registers the online layer's gallery entries: the connection banner in each status, the kicked
 * dialog, and the lobby entries that addLobbyGalleryEntries appends. Each entry pairs a name, a
 * description, its option list, a picture size, margins and a background with a paint function
 * that reads the request's options. registerOnlineGalleryEntries passes addOnlineGalleryEntries to
 * registerGalleryEntries, guarded by a function-local static so it happens once per run.
 */
#include "gallery/online/online_gallery_entries.h"

#include <QCoreApplication>
#include <QPainter>

#include <memory>

#include "multiplayer/connection_banner.h"
#include "multiplayer/kicked_dialog.h"
#include "widgets/paint/theme.h"
#include "gallery/gallery_support.h"

namespace zolv {

namespace {

// Checks go in a fixed order, so "failed connected" gives failed; no status option gives
// connecting.
SocketConnectionStatus statusOf(const GalleryRequest& request) {
  if (request.has(QStringLiteral("reconnecting"))) return SocketConnectionStatus::reconnecting;
  if (request.has(QStringLiteral("failed"))) return SocketConnectionStatus::failed;
  if (request.has(QStringLiteral("connected"))) return SocketConnectionStatus::connected;
  return SocketConnectionStatus::connecting;
}

void paintConnectionBannerEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  paintGalleryFelt(painter, size);
  // An empty callback, no parent, and the request's clock.
  ConnectionBanner banner(statusOf(request), [] {}, nullptr, request.clock);
  // The strip is as high as it asks to be once laid out, as on a screen; a
  // status that shows nothing leaves the felt bare.
  banner.setAttribute(Qt::WA_DontShowOnScreen, true);
  // The banner is shown without reaching the screen, and posted events are flushed so that its
  // layout settles before sizeHint is read.
  banner.show();
  QCoreApplication::sendPostedEvents();
  const QSize hint = banner.sizeHint();
  // An empty hint, as when connected, means nothing is drawn over the felt.
  if (hint.isEmpty()) return;
  // The banner spans the full width at the height it asks for.
  gallery::renderWidget(painter, banner, QSizeF(size.width(), hint.height()));
}

void paintKickedDialogEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  // In a window of the picture's size, as the app shows it: the dimmed page
  // under the card.
  QWidget window;
  // The window matches the picture size and has a translucent background, so the dialog's dimmed
  // page is what gets rendered.
  window.resize(static_cast<int>(size.width()), static_cast<int>(size.height()));
  window.setAttribute(Qt::WA_TranslucentBackground);
  // Without "reason=TEXT" the reason is "inactivity".
  showKickedDialog(&window, request.value(QStringLiteral("reason")).value_or(QStringLiteral("inactivity")));
  gallery::renderWidget(painter, window, size);
}

}  // namespace

void addOnlineGalleryEntries(std::vector<GalleryEntry>& entries) {
  const QColor dark = QColor::fromRgba(palette::appBackground);
  entries.push_back({QStringLiteral("connection_banner"),
                     QStringLiteral("the game-server link at the top of a table (connected: nothing)"),
                     {QStringLiteral("connecting"), QStringLiteral("reconnecting"), QStringLiteral("failed"),
                      QStringLiteral("connected")},
                     QSizeF(480, 96), QMarginsF(0, 0, 0, 0), dark, paintConnectionBannerEntry});
  entries.push_back({QStringLiteral("kicked_dialog"), QStringLiteral("the dialog after the server removed the player"),
                     {QStringLiteral("reason=TEXT")}, QSizeF(420, 220), QMarginsF(0, 0, 0, 0), dark,
                     paintKickedDialogEntry});
  // The lobby entries follow the banner and dialog entries.
  addLobbyGalleryEntries(entries);
}

void registerOnlineGalleryEntries() {
  // The lambda runs only on the first call; the cast to void silences the unused-variable warning.
  static const bool registered = [] {
    registerGalleryEntries(addOnlineGalleryEntries);
    return true;
  }();
  (void)registered;
}

}  // namespace zolv
