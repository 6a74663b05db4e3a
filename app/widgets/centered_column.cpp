/*
 * A transparent scroll area that centres one column, at most `maxWidth` wide, both across and
 * down. Its content is a stretch, then a row of spacer, column and spacer, then another stretch.
 * Children go into `column_`, and vertical scrolling only begins when they are taller than the
 * viewport.
 */
#include "widgets/centered_column.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zolv {

CenteredColumn::CenteredColumn(int maxWidth, int padding, QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  // A resizable content widget always matches the viewport's width, which is also why the
  // horizontal scroll bar is turned off.
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setAttribute(Qt::WA_TranslucentBackground);
  setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
  viewport()->setAutoFillBackground(false);

  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  content->setAttribute(Qt::WA_TranslucentBackground);
  auto* rows = new QVBoxLayout(content);
  rows->setContentsMargins(padding, padding, padding, padding);
  rows->setSpacing(0);
  // The equal stretches above and below centre the column vertically when it is shorter than the
  // viewport.
  rows->addStretch(1);
  auto* across = new QHBoxLayout;
  across->setSpacing(0);
  // Free space goes to the column up to its maximum width, the rest to the
  // two sides equally.
  across->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  columnWidget_ = new QWidget(content);
  columnWidget_->setMaximumWidth(maxWidth);
  columnWidget_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  column_ = new QVBoxLayout(columnWidget_);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  across->addWidget(columnWidget_, 1);
  across->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
  rows->addLayout(across);
  rows->addStretch(1);
  setWidget(content);
}

}  // namespace zolv
