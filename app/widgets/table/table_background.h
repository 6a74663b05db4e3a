#pragma once

// The player's choice of table background and the app-wide holder of it.
//
// The kit reads the current style and listens for changes; the shell creates
// the one holder at start-up, loads it from the preference store and offers it
// in the settings.

#include <QFuture>
#include <QObject>
#include <QString>

#include <optional>

#include "platform/key_value_store.h"

namespace zolv {

// In this order (indices 0 to 3).
enum class TableBackgroundStyle { black, greenFelt, redFelt, engravedSuits };

inline constexpr TableBackgroundStyle kAllTableBackgroundStyles[] = {
    TableBackgroundStyle::black, TableBackgroundStyle::greenFelt, TableBackgroundStyle::redFelt,
    TableBackgroundStyle::engravedSuits};

// "black", "greenFelt", "redFelt", "engravedSuits".
QString tableBackgroundStyleName(TableBackgroundStyle style);
// The style whose name is exactly `name` (case-sensitive), else none.
std::optional<TableBackgroundStyle> tableBackgroundStyleFromName(const QString& name);

inline constexpr const char* kTableBackgroundKey = "kavro:tableBackground";

class TableBackgroundPreference : public QObject {
  Q_OBJECT

 public:
  explicit TableBackgroundPreference(QObject* parent = nullptr);

  // Black until loaded or set.
  TableBackgroundStyle style() const { return style_; }
  // Takes a stored style name that names a style; anything else changes nothing.
  QFuture<void> load();
  // Emits `changed()` at once, also for the current style (a repeated choice
  // is still stored); a different style is announced as "background_changed".
  QFuture<void> setStyle(TableBackgroundStyle style);

 Q_SIGNALS:
  void changed();

 private:
  TableBackgroundStyle style_ = TableBackgroundStyle::black;
  PreferenceSaves saves_{kTableBackgroundKey};
};

}  // namespace zolv
