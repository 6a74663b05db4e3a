#pragma once

// Whether the window system can be reached, asked before any window-system
// application object is built: the toolkit ends the process with an abort
// (several lines of its own and SIGABRT) when it cannot connect, and the
// app would leave without saying why in its own words or letting go of
// what it holds.

#include <QString>

#include <optional>

namespace zolv {

// Why no window can be shown, in words that end "no display to show the
// window on: ...": every window system the toolkit may use here was tried
// and none answers (DISPLAY not set, an X display that cannot be opened, a
// Wayland socket that takes no connection). None when one answers, when the
// platform needs no display (offscreen, a framebuffer, VNC), and wherever
// this cannot be told in advance (the toolkit is left to decide).
std::optional<QString> windowSystemFault();

}  // namespace zolv
