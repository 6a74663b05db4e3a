// Gallery entries of the result banners and the sweep celebration.

#include <QPainter>

#include <cmath>

#include "theme.h"
#include "widgets/kit_gallery_entries.h"
#include "widgets/sweep_celebration.h"

namespace zolv {

namespace {

// An absent key gives fallback. Text that is not a finite number within lo..hi throws GalleryError
// naming the key, the text and the range; for example, pulse=2 fails for 0..1.
double numberToken(const GalleryRequest& request, const QString& key, double fallback, double lo, double hi) {
  const std::optional<QString> text = request.value(key);
  if (!text) return fallback;
  bool ok = false;
  const double v = text->toDouble(&ok);
  if (!ok || !std::isfinite(v) || v < lo || v > hi) {
    throw GalleryError(QStringLiteral("%1=%2: expected a number from %3 to %4").arg(key, *text).arg(lo).arg(hi).toStdString());
  }
  return v;
}

// The gkot token selects the G-KOT spec and anything else selects KOT. The emblem's box is then
// centred in the entry, so a 300 x 180 box in the 360 x 220 entry would shift by 30, 20.
void paintEmblemEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  const SweepEmblemSpec& spec = request.has(QStringLiteral("gkot")) ? GKotSweepBadge::spec() : KotSweepBadge::spec();
  const double pulse = numberToken(request, QStringLiteral("pulse"), 0, 0, 1);
  const QSizeF box = MetallicSweepEmblem::boxSize(spec);
  painter.translate((size.width() - box.width()) / 2, (size.height() - box.height()) / 2);
  MetallicSweepEmblem::paint(painter, spec, pulse);
}

}  // namespace

void addBannersGalleryEntries(std::vector<GalleryEntry>& entries) {
  const QColor felt = QColor::fromRgba(0xFF123D2E);
  // The entry is painted at 360 x 220 with no margins, on the felt colour.
  entries.push_back({QStringLiteral("sweep_emblem"),
                     QStringLiteral("the metallic KOT (or G-KOT) emblem at a pulse step (pulse=0..1, eased)"),
                     {QStringLiteral("kot"), QStringLiteral("gkot"), QStringLiteral("pulse=T")},
                     QSizeF(360, 220), QMarginsF(0, 0, 0, 0), felt, paintEmblemEntry});
}

}  // namespace zolv
