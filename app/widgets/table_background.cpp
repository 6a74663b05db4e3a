/*
 * Maps each table background style to and from its stored name, and keeps the current style in a
 * QObject that emits changed() only when the value really differs.
 */
#include "widgets/table_background.h"

namespace zolv {

QString tableBackgroundStyleName(TableBackgroundStyle style) {
  switch (style) {
    case TableBackgroundStyle::black: return QStringLiteral("black");
    case TableBackgroundStyle::greenFelt: return QStringLiteral("greenFelt");
    case TableBackgroundStyle::redFelt: return QStringLiteral("redFelt");
    case TableBackgroundStyle::engravedSuits: return QStringLiteral("engravedSuits");
  }
  // Reached only for a value outside the named cases, which then reads as "black".
  return QStringLiteral("black");
}

std::optional<TableBackgroundStyle> tableBackgroundStyleFromName(const QString& name) {
  // Matches against each style's own name, so both directions share one spelling; unknown or
  // differently cased names give nullopt.
  for (TableBackgroundStyle style : kAllTableBackgroundStyles) {
    if (tableBackgroundStyleName(style) == name) return style;
  }
  return std::nullopt;
}

TableBackgroundPreference::TableBackgroundPreference(QObject* parent) : QObject(parent) {}

void TableBackgroundPreference::setStyle(TableBackgroundStyle style) {
  if (style == style_) return;
  style_ = style;
  Q_EMIT changed();
}

}  // namespace zolv
