#pragma once

// The window's size, place and maximised state, kept between runs under
// "window:placement" (outside the "kavro:" keys, so deleting the account
// keeps it). A stored placement that is unreadable, too small or off every
// screen is ignored with a log line; the window then opens at its default
// size in the middle of the primary screen.

class QWidget;

namespace zolv {

class KeyValueStore;

inline constexpr const char* kWindowPlacementKey = "window:placement";

void restoreWindowPlacement(QWidget& window, KeyValueStore& store);
// Shows the window, maximised when the restored placement was.
void showWithPlacement(QWidget& window);
void saveWindowPlacement(const QWidget& window, KeyValueStore& store);

}  // namespace zolv
