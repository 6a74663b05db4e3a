#pragma once

// Stand-in pages for parts of the app that are not in this build yet: the
// online entry, the Friends and Settings tabs and the recent-matches page.
// Each keeps the road through the app open (a page that can be left) and is
// replaced by the real piece through the root's page factories once it
// exists.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "home/home_screen.h"

namespace zolv {

namespace placeholder {

// "Play Online": what online play needs, the invite code when one was given,
// and "Back".
QWidget* onlineEntry(std::optional<QString> inviteCode, std::optional<SavedMatch> resume,
                     std::function<void()> onLeave);
// A tab page with its title and one line.
QWidget* tabPage(const QString& title, const QString& line);
// The Settings tab's stand-in: its title and the "How to Play" entry.
QWidget* settingsPage(std::function<void()> onOpenTutorial);
// The recent matches: one button per saved table and one for the draft, and
// "Back"; `onClosed` gets the choice once.
QWidget* recentMatches(const std::vector<SavedMatch>& tables, const std::optional<OfflineMatchDraft>& draft,
                       std::function<void(RecentMatchChoice)> onClosed);

}  // namespace placeholder

}  // namespace zolv
