/*
 * Maps background styles to and from their stored names and holds the current style. load reads
 * the stored name through the preference store and adopts it only when it names a style; setStyle
 * adopts a style at once, reports a real change to analytics and queues the save. Both emit
 * changed(), so listeners read style() again.
 */
#include "widgets/table/table_background.h"

#include "platform/analytics.h"
#include "platform/key_value_store.h"

namespace zolv {

QString tableBackgroundStyleName(TableBackgroundStyle style) {
  switch (style) {
    case TableBackgroundStyle::black: return QStringLiteral("black");
    case TableBackgroundStyle::greenFelt: return QStringLiteral("greenFelt");
    case TableBackgroundStyle::redFelt: return QStringLiteral("redFelt");
    case TableBackgroundStyle::engravedSuits: return QStringLiteral("engravedSuits");
  }
  // Reached only for a value outside the four enumerators; it falls back to the first style's
  // name.
  return QStringLiteral("black");
}

std::optional<TableBackgroundStyle> tableBackgroundStyleFromName(const QString& name) {
  for (TableBackgroundStyle style : kAllTableBackgroundStyles) {
    // Each name is tried in kAllTableBackgroundStyles order with an exact, case-sensitive match,
    // so "Black" or "" gives none.
    if (tableBackgroundStyleName(style) == name) return style;
  }
  return std::nullopt;
}

TableBackgroundPreference::TableBackgroundPreference(QObject* parent) : QObject(parent) {}

QFuture<void> TableBackgroundPreference::load() {
  return withPreferenceStore([this](KeyValueStore& store) {
    const auto stored = store.getString(kTableBackgroundKey);
    if (!stored) return;
    const auto style = tableBackgroundStyleFromName(QString::fromStdString(*stored));
    if (!style) return;
    style_ = *style;
    Q_EMIT changed();
  });
}

QFuture<void> TableBackgroundPreference::setStyle(TableBackgroundStyle style) {
  // different must be taken before style_ is overwritten: changed() fires even for a repeated
  // choice, but the analytics event only for a real change.
  const bool different = style != style_;
  style_ = style;
  Q_EMIT changed();
  if (different) track(QStringLiteral("background_changed"), {{QStringLiteral("background_id"), tableBackgroundStyleName(style)}});
  return saves_.save([style](KeyValueStore& store) {
    store.setString(kTableBackgroundKey, tableBackgroundStyleName(style).toStdString());
  });
}

}  // namespace zolv
