#pragma once

// A page's content as one centred column of at most a given width, with
// padding around it, that scrolls when the page is too short for it. The
// page puts its pieces into `column()` from top to bottom; the area itself
// is transparent, so the scaffold's backdrop shows through.

#include <QScrollArea>
#include <QString>

class QVBoxLayout;

namespace zolv {

// The style sheet of a shell page's scroll area: transparent, with a thin,
// faint vertical bar that sits on the dark backdrop (the platform's default
// bar is a light slab across the page's edge).
QString quietScrollAreaStyle();

// Makes `content` the translucent widget of a quiet scroll area. The area
// turns its widget's background fill on, and a widget that fills with the
// palette's opaque colour counts as opaque: a scroll then moves the pixels
// already drawn (the backdrop behind the content with them) and paints
// nothing under the rows that come into view, while a translucent widget
// fills nothing, so stale pixels stay. The fill goes off again here.
void setQuietScrollContent(QScrollArea* area, QWidget* content);

class CenteredColumn : public QScrollArea {
  Q_OBJECT

 public:
  CenteredColumn(int maxWidth, int padding, QWidget* parent = nullptr);
  QVBoxLayout* column() const { return column_; }
  // The column's own widget (tests measure it).
  QWidget* columnWidget() const { return columnWidget_; }

 private:
  QVBoxLayout* column_;
  QWidget* columnWidget_;
};

}  // namespace zolv
