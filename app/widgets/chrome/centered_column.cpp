/*
 * Builds a transparent, vertically scrolling page whose content sits in one column, capped at a
 * given width and centred both ways. The scroll area sizes its content widget to the viewport.
 * Inside that widget, equal stretches above and below centre the column vertically, and expanding
 * spacers on either side split the horizontal slack. Pages fill the column's layout after
 * construction. The quiet style and translucency settings keep the area from painting over the
 * backdrop.
 */
#include "widgets/chrome/centered_column.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zolv {

QString quietScrollAreaStyle() {
  return QStringLiteral(
      "QScrollArea { background: transparent; border: none; }"
      "QScrollBar:vertical { background: transparent; width: 6px; margin: 4px 2px 4px 0; }"
      "QScrollBar::handle:vertical { background: rgba(255,255,255,0.16); border-radius: 2px; min-height: 32px; }"
      "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
      "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }");
}

void setQuietScrollContent(QScrollArea* area, QWidget* content) {
  content->setAttribute(Qt::WA_TranslucentBackground);
  area->setWidget(content);
  content->setAutoFillBackground(false);
}

CenteredColumn::CenteredColumn(int maxWidth, int padding, QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  // Resizable content follows the viewport's size, which gives the stretches and spacers room to
  // centre the column.
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAttribute(Qt::WA_TranslucentBackground);
  setStyleSheet(quietScrollAreaStyle());
  viewport()->setAutoFillBackground(false);

  auto* content = new QWidget;
  auto* rows = new QVBoxLayout(content);
  rows->setContentsMargins(padding, padding, padding, padding);
  rows->setSpacing(0);
  // While the page is taller than the column, the stretches above and below share the extra height
  // equally. Once it is shorter, they shrink to nothing and the area scrolls.
  rows->addStretch(1);
  auto* across = new QHBoxLayout;
  across->setSpacing(0);
  // Free space goes to the column up to its maximum width, the rest to the
  // two sides equally.
  across->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  columnWidget_ = new QWidget(content);
  columnWidget_->setMaximumWidth(maxWidth);
  // Because the column expands horizontally, it takes free width up to maxWidth before the side
  // spacers get any.
  columnWidget_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  column_ = new QVBoxLayout(columnWidget_);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  across->addWidget(columnWidget_, 1);
  across->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  rows->addLayout(across);
  rows->addStretch(1);
  setQuietScrollContent(this, content);
}

}  // namespace zolv
