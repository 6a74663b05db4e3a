#pragma once

// The window's size, place and maximised state, kept between runs under
// "window:placement" (outside the "kavro:" keys, so deleting the account
// keeps it). What is kept is the client area (Qt's geometry: the window
// without the title bar and borders, its frame, that a window manager draws
// around it); what is fitted to a screen is the window with its frame, so that
// its title bar can always be grabbed. A stored placement that is unreadable,
// too small or off every screen is ignored with a log line; the window then
// opens as on a first start: the design size with its frame, shrunk to the
// primary screen's available area (the client area never below the window's
// minimum), in the middle of that area. One that is taken is fitted to the
// screen it lands on in the same way (today's screen may be smaller than the
// one it was kept on), staying where it was when it fits.
//
// The frame is asked of the window manager when the window is placed, before
// it first shows (`askedFrameMargins`); at its first exposure the window is
// fitted again with the frame the window manager has drawn, where that
// differs (one that did not say). Without a window manager there is no frame.

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace zolv {

class KeyValueStore;

inline constexpr const char* kWindowPlacementKey = "window:placement";

// Where the client area `client` of a window goes so that the window with
// its frame (`frame` around the client area) fits `available`, the screen's
// area without panels and docks: shrunk to the area (the client area never
// below `minimum`), then moved the least it takes to lie within it. A window
// larger than the area (a screen smaller than the minimum and the frame)
// keeps its top left corner, with the title bar, on it. One that fits stays.
QRect fittedWindowGeometry(const QRect& client, const QMargins& frame, const QRect& available, const QSize& minimum);

// The client area of a window without a stored placement: `design` with its
// frame, centred in `available`, then fitted as above.
QRect firstWindowGeometry(const QRect& available, const QMargins& frame, const QSize& design, const QSize& minimum);

// Gives `window` the first window's place on the primary screen, with the
// frame the window manager says it will draw (`design` alone when there is
// no screen); fitted again once framed, as above.
void placeAsFirstWindow(QWidget& window, const QSize& design, const QSize& minimum);

// The stored placement when it is readable, large enough and on some screen
// (fractions rounded to whole pixels, half away from zero), fitted with its
// frame to the screen that shows most of it; otherwise the first window's
// place on the primary screen (`design` is the window's size before this
// call, `minimum` its minimum size). A kept maximised state stays. Fitted
// again once framed, as above.
void restoreWindowPlacement(QWidget& window, KeyValueStore& store);
// Shows the window, maximised when the restored placement was.
void showWithPlacement(QWidget& window);
void saveWindowPlacement(const QWidget& window, KeyValueStore& store);

}  // namespace zolv
