// Scrolling a page's scroll area leaves the window as a full paint would
// draw it. The content of these areas is translucent over the page's
// backdrop: whatever the scroll brings into view must be painted over a
// fresh backdrop, not over the pixels that were there before (which shows as
// repeated, smeared copies of the content).
//
// The window's backing store is read through the screen (it holds what the
// last paints left, unlike QWidget::grab, which paints everything again) and
// compared with a full paint of the same window.

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine_test_support.h"
#include "page_shot_pages.h"
#include "widgets/chrome/centered_column.h"
#include "widgets/chrome/chrome_scaffold.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/paint/kit_fonts.h"

namespace zolv::kit_scroll_repaint_test {
namespace {

// A CenteredColumn of rows taller than the window, on the menu scaffold
// (the pages built on the column fit a phone's window, so the column is
// scrolled on its own).
PageShotEntry tallColumn() {
  return {QStringLiteral("tall column"), QString(), {},
          [](PageShotContext& context, const PageShotRequest&) -> QWidget* {
            auto* body = new QWidget;
            auto* layout = new QVBoxLayout(body);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* column = new CenteredColumn(420, kPagePadding, body);
            for (int row = 1; row <= 16; ++row) {
              auto* label = new QLabel(QStringLiteral("Row %1").arg(row));
              label->setStyleSheet(QStringLiteral("color: #F2F0EB;"));
              label->setFont(fonts::font(18, 700));
              label->setMinimumHeight(56);
              column->column()->addWidget(label);
            }
            layout->addWidget(column);
            return new ChromeScaffold(body, nullptr, false, nullptr, context.clock());
          },
          {}};
}

struct ScrollCase {
  QString page;  // a page_shot page, or the tall column when empty
  QStringList state;
};

// Every quiet scroll area of the app, each where it scrolls at a phone's
// size (the avatar picker's grid clears its own background in its style).
std::vector<ScrollCase> scrollCases() {
  return {
      // A 3v3 lobby shows its seats without a scroll on a phone; under a long
      // refusal of its start they scroll.
      {QStringLiteral("lobby"), {QStringLiteral("six"), QStringLiteral("error=long")}},
      {QStringLiteral("lobby"), {QStringLiteral("error=long")}},
      {QStringLiteral("settings"), {QStringLiteral("signed-in")}},
      {QStringLiteral("recent"), {}},
      {QStringLiteral("avatar-picker"), {}},
      {QString(), {}},
  };
}

void flush() {
  for (int i = 0; i < 4; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
}

// What the window's backing store holds now.
QImage backingStore(QWidget* window) {
  return window->screen()->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The visible scroll area that can scroll furthest down (the page's own).
QAbstractScrollArea* scrollingArea(QWidget* window) {
  QAbstractScrollArea* best = nullptr;
  for (QAbstractScrollArea* area : window->findChildren<QAbstractScrollArea*>()) {
    if (!area->isVisible() || area->verticalScrollBar()->maximum() <= 0) continue;
    if (best == nullptr || area->verticalScrollBar()->maximum() > best->verticalScrollBar()->maximum()) best = area;
  }
  return best;
}

// One notch of the wheel over the middle of the area's viewport (where a
// real wheel's event arrives once the widgets under the pointer let it
// pass): down, or up where the area starts scrolled to its end (a lobby
// scrolls its own seat into view).
void wheel(QAbstractScrollArea* area, bool down) {
  QWidget* viewport = area->viewport();
  const QPointF middle(viewport->width() / 2.0, viewport->height() / 2.0);
  QWheelEvent wheel(middle, viewport->mapToGlobal(middle), QPoint(), QPoint(0, down ? -120 : 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &wheel);
}

// Pixels whose colour differs by more than a rounding step, and the box
// around them.
struct Difference {
  int pixels = 0;
  QRect box;
};

Difference compare(const QImage& a, const QImage& b) {
  Difference out;
  if (a.size() != b.size()) {
    out.pixels = -1;
    return out;
  }
  for (int y = 0; y < a.height(); ++y) {
    const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = rowA[x];
      const QRgb q = rowB[x];
      const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
      if (d <= 8) continue;
      ++out.pixels;
      out.box |= QRect(x, y, 1, 1);
    }
  }
  return out;
}

std::string boxText(const QRect& r) {
  return "(" + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height()) + ")";
}

class ScrollRepaint : public testing_support::RealEngineTest {};

TEST_F(ScrollRepaint, AWheelScrollLeavesWhatAFullPaintDraws) {
  FrameClock* clock = FrameClock::shared();
  const FrameClock::Mode mode = clock->mode();
  clock->setMode(FrameClock::Mode::manual);
  // ZOLV_SCROLL_SHOTS=DIR keeps the pictures (before, scrolled, fully painted).
  const QString shots = qEnvironmentVariable("ZOLV_SCROLL_SHOTS");
  const QSize size(360, 640);
  for (const ScrollCase& c : scrollCases()) {
    const PageShotEntry column = tallColumn();
    const PageShotEntry* entry = c.page.isEmpty() ? &column : findPageShotEntry(c.page);
    const std::string what =
        (c.page.isEmpty() ? column.name : c.page).toStdString() + " [" + c.state.join(QLatin1Char(',')).toStdString() + "]";
    ASSERT_NE(entry, nullptr) << what;
    PageShotRequest request;
    request.state = c.state;
    request.size = size;
    try {
      PageShotContext context(size, clock);
      QWidget& window = *context.window();
      showPageShotPage(context, *entry, request);
      context.advance(1000);
      flush();
      QAbstractScrollArea* area = scrollingArea(&window);
      if (area == nullptr) {
        ADD_FAILURE() << what << ": nothing scrolls at " << size.width() << "x" << size.height();
        continue;
      }
      const QImage before = backingStore(&window);
      // The reference is sound: before any scroll the store holds what a
      // full paint draws.
      const Difference unscrolled = compare(before, window.grab().toImage().convertToFormat(QImage::Format_ARGB32));
      EXPECT_EQ(unscrolled.pixels, 0) << what << ": before the scroll " << unscrolled.pixels << " pixels in "
                                      << boxText(unscrolled.box) << " differ from a full paint";
      const int start = area->verticalScrollBar()->value();
      const bool down = start < area->verticalScrollBar()->maximum();
      for (int notch = 0; notch < 3; ++notch) {
        wheel(area, down);
        flush();
      }
      EXPECT_NE(area->verticalScrollBar()->value(), start) << what << ": the wheel did not scroll";
      const QImage scrolled = backingStore(&window);
      const QImage painted = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
      if (!shots.isEmpty()) {
        const QString stem = QDir(shots).filePath(QString(entry->name).replace(QLatin1Char(' '), QLatin1Char('-')) +
                                                  (c.state.isEmpty() ? QString() : "-" + c.state.join('-')));
        before.save(stem + "-before.png");
        scrolled.save(stem + "-scrolled.png");
        painted.save(stem + "-painted.png");
      }
      // Within the area: outside it a glass button that blurs the pixels
      // near it may differ by the order its neighbours were painted in.
      const QRect box(area->mapTo(&window, QPoint()), area->size());
      const Difference d = compare(scrolled.copy(box), painted.copy(box));
      EXPECT_EQ(d.pixels, 0) << what << ": after the scroll " << d.pixels << " pixels in "
                             << boxText(d.box.translated(box.topLeft())) << " differ from a full paint";
    } catch (const std::exception& error) {
      ADD_FAILURE() << what << ": " << error.what();
    }
  }
  clock->setMode(mode);
}

}  // namespace
}  // namespace zolv::kit_scroll_repaint_test
