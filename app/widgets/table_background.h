#pragma once

// The player's choice of table background and the app-wide holder of it.
//
// The kit reads the current style and listens for changes; loading it from
// storage and offering it in the settings belong to the shell, which fills
// the same holder.

#include <QObject>
#include <QString>

#include <optional>

namespace zolv {

// In this order (indices 0 to 3).
enum class TableBackgroundStyle { black, greenFelt, redFelt, engravedSuits };

inline constexpr TableBackgroundStyle kAllTableBackgroundStyles[] = {
    TableBackgroundStyle::black, TableBackgroundStyle::greenFelt, TableBackgroundStyle::redFelt,
    TableBackgroundStyle::engravedSuits};

// "black", "greenFelt", "redFelt", "engravedSuits".
QString tableBackgroundStyleName(TableBackgroundStyle style);
std::optional<TableBackgroundStyle> tableBackgroundStyleFromName(const QString& name);

class TableBackgroundPreference : public QObject {
  Q_OBJECT

 public:
  explicit TableBackgroundPreference(QObject* parent = nullptr);

  // Black until loaded or set.
  TableBackgroundStyle style() const { return style_; }
  // Emits `changed()` after a change (not when the style stays the same).
  void setStyle(TableBackgroundStyle style);

 Q_SIGNALS:
  void changed();

 private:
  TableBackgroundStyle style_ = TableBackgroundStyle::black;
};

}  // namespace zolv
