#pragma once

// The frame (title bar and borders) that the window manager draws around a
// window, asked before the window is first shown, so that the window's first
// place already leaves room for it.
//
// Under X11 a window manager that offers _NET_REQUEST_FRAME_EXTENTS says the
// frame it will give a window that is not mapped yet; the answer is awaited a
// short while (it takes a few milliseconds). Without a window manager, with
// one that does not offer the request or does not answer in time, or on
// another platform, the frame is unknown before the window shows (no
// margins); the window then learns it once the window manager has framed it.

#include <QMargins>

class QWidget;

namespace zolv {

// The frame the window manager says it will draw around `window` (which gets
// its native window here, still hidden); no margins when it does not say.
QMargins askedFrameMargins(QWidget& window);

}  // namespace zolv
