#pragma once

// With ZOLV_WINDOW_PROBE=1 the running app (home, or the table tool's window)
// answers a few line commands on its standard input, so that a test can drive
// the real program as a user would and read what its window shows (it prints
// "probe: ready" once listening, then "probe: splash shown" and "probe: splash
// handed off" around the splash's hand-off):
//   tree          every visible widget, one line each:
//                 "probe: widget <class> <object name> | <text or accessible name>",
//                 then "probe: end"
//   window        "probe: window X Y W H on X Y W H": the window's frame and
//                 its screen's available area
//   frame         "probe: frame L T R B": the frame's width on each side of
//                 the client area, as the window manager drew it (the title
//                 bar is in T; "0 0 0 0" without a window manager or before
//                 it has framed the window)
//   click LABEL   a left click in the middle of the first visible widget whose
//                 text, accessible name or object name is LABEL; answers
//                 "probe: clicked LABEL" or "probe: no LABEL"
//   pages         "probe: pages N <class> ...": the root page stack, bottom first
//                 (an online entry for an invite code as "<class>:<code>")
//   key Escape    Esc to the focused widget (the top page when none);
//                 answers "probe: pressed Escape"
//   close         closes the window as its close button does
// Without the variable nothing listens.

class QWidget;

namespace zolv {

// Listens for the commands about `window` when the variable is set.
void installWindowProbe(QWidget* window);

}  // namespace zolv
