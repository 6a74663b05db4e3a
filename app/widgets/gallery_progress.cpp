// Gallery entry of the forms' small progress ring.

#include <QPainter>

#include <algorithm>

#include "theme.h"
#include "widgets/kit_gallery_entries.h"
#include "widgets/progress_ring.h"

namespace zolv {

namespace {

// The cycle defaults to 0.15 within 0..1, and the stroke defaults to 2 within 0.5..8. The ring
// fills the largest square that fits the entry, so a 16 x 20 entry gives a 16 px ring.
void paintRingEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  const double cycle = request.number(QStringLiteral("cycle"), 0.15, 0, 1);
  const double stroke = request.number(QStringLiteral("stroke"), 2, 0.5, 8);
  ProgressRing::paint(painter, std::min(size.width(), size.height()), cycle, QColor::fromRgba(palette::textSecondary),
                      stroke);
}

}  // namespace

// The entry is a 16 x 16 square with 8 px on every side, on the app background.
void addProgressGalleryEntries(std::vector<GalleryEntry>& entries) {
  entries.push_back({QStringLiteral("progress_ring"),
                     QStringLiteral("the forms' small spinning ring at a cycle value (size: its square)"),
                     {QStringLiteral("cycle=C"), QStringLiteral("stroke=W")}, QSizeF(16, 16), QMarginsF(8, 8, 8, 8),
                     QColor::fromRgba(palette::appBackground), paintRingEntry});
}

}  // namespace zolv
