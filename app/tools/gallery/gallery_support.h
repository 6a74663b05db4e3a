#pragma once

// Small helpers shared by the gallery's topic files.

#include <QPainter>
#include <QSizeF>
#include <QWidget>

#include "gallery/kit_gallery_entries.h"
#include "widgets/table/table_background.h"

namespace zolv::gallery {

// The "style=S" token (black, greenFelt, redFelt, engravedSuits), or `fallback`.
TableBackgroundStyle styleValue(const GalleryRequest& request,
                                TableBackgroundStyle fallback = TableBackgroundStyle::black);

// Renders a widget laid out at `size` with its top-left corner at the
// painter's origin, as a screen would show it (children included).
void renderWidget(QPainter& painter, QWidget& widget, QSizeF size);

}  // namespace zolv::gallery
