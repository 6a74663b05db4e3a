#pragma once

// `app --offline kavro ...`: the four-player host over a new or the stored
// offline match in the app's window, with an optional self-playing mode
// that acts through the real widgets and pictures of each phase.

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <variant>

#include "player/player_host.h"
#include "widgets/table/table_background.h"

namespace zolv {

struct OfflineTableOptions {
  QString game = QStringLiteral("kavro");
  int level = 3;
  bool resume = false;
  TableBackgroundStyle background = TableBackgroundStyle::greenFelt;
  // The window's exact size; without it the first window fits the screen as
  // the home window's does.
  std::optional<QSize> size;
  double speed = 1;
  bool autoplay = false;
  int matches = 1;  // whole matches played one after another (with autoplay)
  std::optional<QString> shotsDir;
};

// What the command line asks for: the home screen (no --offline), the
// help text, a table, or a one-line error (exit status 2).
struct ShowHome {};
struct ShowHelp {};
struct UsageError {
  QString message;
};
using AppCommand = std::variant<ShowHome, ShowHelp, OfflineTableOptions, UsageError>;

AppCommand parseAppCommand(const QStringList& arguments);
QString appHelpText();

class OfflineMatchStore;
class SoundPreference;

// What the table tool's host starts from: the level and background asked
// for, the stored match when `--resume` finds one of the game in `store`
// (loaded), and the player's avatar as chosen in this data folder.
PlayerHostInputs tableToolInputs(const OfflineTableOptions& options, OfflineMatchStore& store);

// Runs the table until its window closes; returns the exit status. `sound`
// is the preference the table's menu switches (its "Sound effects" row), as
// at a table opened from home.
int runOfflineTable(const OfflineTableOptions& options, SoundPreference* sound);

}  // namespace zolv
