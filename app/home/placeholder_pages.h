#pragma once

// Stand-in pages for parts of the app that are not in this build yet: the
// online entry, the Friends and Settings tabs, the recent-matches page and the
// first-run avatar picker. Each keeps the road through the app open (a page
// that can be left, a picker that can be confirmed) and is replaced by the
// real piece through the root's page factories once it exists.

#include <QFuture>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "home/home_screen.h"

namespace zolv {

class UserAvatarPreference;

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
// "Pick your avatar" over the window of `anchor`, only confirmed with
// "Continue" (which stores the current avatar as chosen); completes when it
// has closed.
QFuture<void> avatarPicker(QWidget* anchor, UserAvatarPreference& avatar);

}  // namespace placeholder

}  // namespace zolv
