// Gallery entries of the backdrops: menu, table styles, swatches, the wash.

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "widgets/paint/theme.h"
#include "widgets/table/felt_prompt_backdrop.h"
#include "widgets/paint/frame_clock.h"
#include "gallery/gallery_support.h"
#include "widgets/chrome/menu_backdrop.h"
#include "widgets/table/table_backdrop.h"

namespace zolv {

namespace {

// Paints the whole entry area with one table style. The style comes from gallery::styleValue with
// no fallback, unlike the swatch entry below, which falls back to green felt.
void paintTableBackdropEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  TableBackdropPainter::paintStyle(painter, size, gallery::styleValue(request));
}

void paintMenuBackdropEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  // The phase defaults to MenuBackdrop::kStillPhase and is read within 0..1, the range handed to
  // request.number.
  const double phase = request.number(QStringLiteral("phase"), MenuBackdrop::kStillPhase, 0, 1);
  // The watermark is a bare flag: only whether the key is present is read, never a value.
  MenuBackdrop::paint(painter, size, phase, request.has(QStringLiteral("watermark")));
}

void paintSwatchEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  // The swatch is square and takes the shorter edge. The default 96x96 gives 96, while a 120x80
  // area would give 80.
  const double side = std::min(size.width(), size.height());
  const TableBackgroundStyle style = gallery::styleValue(request, TableBackgroundStyle::greenFelt);
  const bool selected = request.has(QStringLiteral("selected"));
  const std::optional<QString> ms = request.value(QStringLiteral("ms"));
  // With no ms key, the swatch is painted at rest: the selection amount is 1 when selected and 0
  // otherwise, with no clock involved.
  if (!ms) {
    TableBackgroundSwatch::paint(painter, style, side, selected ? 1 : 0, selected);
    return;
  }
  // ms=T: the swatch has just been (un)selected and T ms of the change ran.
  const double t = request.number(QStringLiteral("ms"), 0, 0, 600000);
  // A manual clock moves only when advance is called, so the picture shows exactly t ms of the
  // change and no wall-clock time.
  FrameClock clock(FrameClock::Mode::manual);
  // The swatch is built in the opposite state so that the following setSelected is a real change
  // and starts the transition. Built already in the target state, it would have nothing to
  // animate.
  TableBackgroundSwatch swatch(style, !selected, {}, nullptr, &clock);
  swatch.setSelected(selected);
  // Advancing must come after setSelected. Advancing before it would spend the time before any
  // change had begun.
  clock.advance(t);
  // Paints with the swatch's own mid-transition selection amount rather than the 1 or 0 used in
  // the at-rest case.
  TableBackgroundSwatch::paint(painter, style, side, swatch.selection(), swatch.selected());
}

void paintFeltWashEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  // A table felt to wash over, then the wash around the padded content,
  // whose box is outlined.
  TableBackdropPainter::paintStyle(painter, size, TableBackgroundStyle::greenFelt);
  // Without a content key, the box is 200x100.
  const QSizeF content = request.sizeValue(QStringLiteral("content")).value_or(QSizeF(200, 100));
  painter.save();
  // Centres the content box. With the default 520x360 area and a 200x100 box, the origin moves to
  // (160, 130), so the wash and outline below draw with the content at (0, 0).
  painter.translate((size.width() - content.width()) / 2, (size.height() - content.height()) / 2);
  FeltPromptBackdrop::paintAround(painter, content);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(withAlpha(0xFFFFFFFF, 0.25), 1, Qt::DashLine));
  painter.setBrush(Qt::NoBrush);
  // The half-pixel offset and the 1-pixel-smaller size put the 1-pixel dashed line on pixel
  // centres inside the content box. The box is 199x99 at (0.5, 0.5) for the default.
  painter.drawRect(QRectF(QPointF(0.5, 0.5), content - QSizeF(1, 1)));
  // Undoes the translation, pen and brush, so they do not leak into whatever the caller paints
  // next.
  painter.restore();
}

}  // namespace

// Appends four entries. The option strings only document the keys; the paint functions above do
// the parsing and checking.
void addBackdropGalleryEntries(std::vector<GalleryEntry>& entries) {
  const QColor dark = QColor::fromRgba(palette::appBackground);
  entries.push_back({QStringLiteral("table_backdrop"), QStringLiteral("the table background of a style"),
                     {QStringLiteral("style=black|greenFelt|redFelt|engravedSuits")},
                     QSizeF(640, 400), QMarginsF(0, 0, 0, 0), dark, paintTableBackdropEntry});
  entries.push_back({QStringLiteral("menu_backdrop"), QStringLiteral("the drifting menu background at a phase"),
                     {QStringLiteral("phase=0..1"), QStringLiteral("watermark")},
                     QSizeF(640, 400), QMarginsF(0, 0, 0, 0), dark, paintMenuBackdropEntry});
  // The swatch entry alone has 12-pixel margins around its square.
  entries.push_back({QStringLiteral("swatch"),
                     QStringLiteral("a background swatch (ms=T: T ms after the selection changed)"),
                     {QStringLiteral("style=S"), QStringLiteral("selected"), QStringLiteral("ms=T")},
                     QSizeF(96, 96), QMarginsF(12, 12, 12, 12), dark, paintSwatchEntry});
  entries.push_back({QStringLiteral("felt_wash"),
                     QStringLiteral("the prompt wash on green felt around padded content (dashed)"),
                     {QStringLiteral("content=WxH")},
                     QSizeF(520, 360), QMarginsF(0, 0, 0, 0), dark, paintFeltWashEntry});
}

}  // namespace zolv
