/*
 * Paints a fixed grey "Bidding…" centred in the widget, and ignores the pointer.
 */
#include "yorn/widgets/bidding_label.h"

#include <QPainter>

#include "widgets/paint/kit_fonts.h"

namespace zolv {

// Mouse events pass through to whatever lies beneath, so the label never takes a tap meant for the
// table.
BiddingLabel::BiddingLabel(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void BiddingLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  fonts::TextStyle style;
  style.size = 13;
  style.weight = 600;
  style.letterSpacing = 0.5;
  fonts::paintCentred(painter, QStringLiteral("Bidding\u2026"), style, QRectF(rect()).center(), QColor::fromRgba(kColor));
}

}  // namespace zolv
