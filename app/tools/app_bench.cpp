// app_bench [--frames N]
//
// Times whole frames of table pieces painted in software (raster) at
// 1280 x 800, the way a window without GPU help would draw them, and prints
// the milliseconds per frame. The first frames are not counted: they make the
// cached pictures (card backs, the cut deck's top face) that every later
// frame reuses.
//
// Frames:
//   cut_deck_swap    the cut-deck overlay half-way through its swap
//   cut_deck_flight  the cut deck half-way through its flight to the dealer

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "theme.h"
#include "widgets/cut_deck.h"
#include "widgets/game_layout.h"

namespace {

constexpr QSizeF kWindow(1280, 800);

struct Frame {
  const char* name;
  std::function<void(QPainter&)> paint;
};

zolv::CutDeckLook cutDeckLook() {
  zolv::CutDeckLook look;
  look.title = zolv::CutDeckOverlay::titleText(true, {});
  look.hint = zolv::CutDeckOverlay::hintText();
  look.fraction = 0.25;
  return look;
}

void paintCutDeck(QPainter& painter, const zolv::CutDeckLook& look) {
  painter.fillRect(QRectF(QPointF(0, 0), kWindow), QColor::fromRgba(zolv::palette::appBackground));
  zolv::CutDeckOverlay::paint(painter, kWindow, look, zolv::GameLayout::forWindow(kWindow));
}

double msPerFrame(const Frame& frame, int frames) {
  QImage image(kWindow.toSize(), QImage::Format_ARGB32_Premultiplied);
  auto once = [&] {
    QPainter painter(&image);
    frame.paint(painter);
  };
  for (int i = 0; i < 5; ++i) once();
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < frames; ++i) once();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6 / frames;
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int frames = 200;
  const QStringList args = QApplication::arguments().mid(1);
  if (args.size() == 2 && args[0] == QLatin1String("--frames")) {
    bool ok = false;
    frames = args[1].toInt(&ok);
    if (!ok || frames < 1 || frames > 100000) {
      std::fprintf(stderr, "app_bench: --frames takes a whole number from 1 to 100000\n");
      return 2;
    }
  } else if (!args.isEmpty()) {
    std::fprintf(stderr, "usage: app_bench [--frames N]\n");
    return 2;
  }

  const std::vector<Frame> all = {
      {"cut_deck_swap",
       [](QPainter& painter) {
         zolv::CutDeckLook look = cutDeckLook();
         look.phase = zolv::CutPhase::swapping;
         look.swapT = 0.5;
         paintCutDeck(painter, look);
       }},
      {"cut_deck_flight",
       [](QPainter& painter) {
         zolv::CutDeckLook look = cutDeckLook();
         look.phase = zolv::CutPhase::handingOff;
         look.swapT = 1;
         look.upperInFront = false;
         look.handoffT = 0.5;
         look.handoffFrom = QPointF(640, 430);
         look.handoffTo = QPointF(220, 690);
         paintCutDeck(painter, look);
       }},
  };
  for (const Frame& frame : all) {
    std::printf("%-16s %8.3f ms per frame (1280x800, raster, %d frames)\n", frame.name, msPerFrame(frame, frames),
                frames);
  }
  return 0;
}
