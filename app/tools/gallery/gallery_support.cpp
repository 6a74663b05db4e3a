/*
 * Holds the gallery's shared helpers: styleValue maps the style token to a table background and
 * throws on an unknown name, and renderWidget draws a widget offscreen.
 */
#include "gallery/gallery_support.h"

#include <QCoreApplication>

#include <cmath>

namespace zolv::gallery {

TableBackgroundStyle styleValue(const GalleryRequest& request, TableBackgroundStyle fallback) {
  const std::optional<QString> text = request.value(QStringLiteral("style"));
  if (!text) return fallback;
  if (auto style = tableBackgroundStyleFromName(*text)) return *style;
  throw GalleryError(("unknown style \"" + *text + "\" (black, greenFelt, redFelt, engravedSuits)").toStdString());
}

void renderWidget(QPainter& painter, QWidget& widget, QSizeF size) {
  widget.setAttribute(Qt::WA_DontShowOnScreen, true);
  widget.resize(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
  widget.show();
  // Runs events posted by show and resize, such as layout, before rendering.
  QCoreApplication::sendPostedEvents();
  widget.render(&painter, QPoint(0, 0), QRegion(), QWidget::DrawChildren);
}

}  // namespace zolv::gallery
