#pragma once

// The window's size, place and maximised state, kept between runs under
// "window:placement" (outside the "kavro:" keys, so deleting the account
// keeps it). A stored placement that is unreadable, too small or off every
// screen is ignored with a log line; the window then opens as on a first
// start: the design size shrunk to the primary screen's available area (never
// below the window's minimum) in the middle of that area. One that is taken
// is fitted to the screen it lands on in the same way (today's screen may be
// smaller than the one it was kept on), staying where it was when it fits.

#include <QRect>
#include <QSize>

class QWidget;

namespace zolv {

class KeyValueStore;

inline constexpr const char* kWindowPlacementKey = "window:placement";

// The frame of a window without a stored placement on a screen whose
// available area (without panels and docks) is `available`: `design` at most,
// no larger than the area, `minimum` at least, centred in the area.
QRect firstWindowGeometry(const QRect& available, const QSize& design, const QSize& minimum);

// Gives `window` the first window's frame on the primary screen (`design`
// alone when there is no screen).
void placeAsFirstWindow(QWidget& window, const QSize& design, const QSize& minimum);

// A kept frame fitted to the available area of the screen it lands on, as
// the first window is: shrunk to the area (never below `minimum`) and moved
// in so that it lies within it (one larger than the area keeps its top left
// corner on it); a frame that fits stays where it is.
QRect fittedWindowGeometry(const QRect& frame, const QRect& available, const QSize& minimum);

// The stored placement when it is readable, large enough and on some screen
// (fractions rounded to whole pixels, half away from zero), fitted to the
// screen that shows most of it; otherwise the first window's frame on the
// primary screen (`design` is the window's size before this call, `minimum`
// its minimum size). A kept maximised state stays.
void restoreWindowPlacement(QWidget& window, KeyValueStore& store);
// Shows the window, maximised when the restored placement was.
void showWithPlacement(QWidget& window);
void saveWindowPlacement(const QWidget& window, KeyValueStore& store);

}  // namespace zolv
