#pragma once

// The window's size, place and maximised state, kept between runs under
// "window:placement" (outside the "kavro:" keys, so deleting the account
// keeps it). A stored placement that is unreadable, too small or off every
// screen is ignored with a log line; the window then opens as on a first
// start: the design size shrunk to the primary screen's available area (never
// below the window's minimum) in the middle of that area.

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

// The stored placement when it is readable, large enough and on some screen
// (fractions rounded to whole pixels, half away from zero); otherwise the
// first window's frame on the primary screen (`design` is the window's size
// before this call, `minimum` its minimum size).
void restoreWindowPlacement(QWidget& window, KeyValueStore& store);
// Shows the window, maximised when the restored placement was.
void showWithPlacement(QWidget& window);
void saveWindowPlacement(const QWidget& window, KeyValueStore& store);

}  // namespace zolv
