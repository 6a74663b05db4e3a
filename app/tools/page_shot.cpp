// page_shot PAGE [--state A,B,...] [--size WxH] --out FILE.png
// page_shot --list
//
// Shows one shell page in a real window of the given size (default
// 1280x800), over a loopback fake backend where the page needs an account,
// lets it settle on a hand-stepped animation clock and grabs the window to a
// PNG. Run it under `xvfb-run` (or with QT_QPA_PLATFORM=offscreen). Pages are
// registered per topic in tools/page_shot/page_shot_<topic>.cpp. A bad
// request prints one line and exits with 2.

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QLayout>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "page_shot_pages.h"
#include "widgets/paint/frame_clock.h"

namespace {

int usage(const char* message) {
  if (message != nullptr) std::fprintf(stderr, "page_shot: %s\n", message);
  std::fprintf(stderr,
               "usage: page_shot PAGE [--state A,B,...] [--size WxH] --out FILE.png\n"
               "       page_shot --list\n");
  return 2;
}

void list() {
  for (const zolv::PageShotEntry& page : zolv::pageShotEntries()) {
    std::printf("%-18s %s\n", qPrintable(page.name), qPrintable(page.about));
    if (!page.states.isEmpty()) {
      std::printf("%-18s states: %s\n", "", qPrintable(page.states.join(QStringLiteral(", "))));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Without a display (and no platform asked for) the window is offscreen.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments().mid(1);
  if (args.isEmpty()) return usage(nullptr);
  if (args.first() == QLatin1String("--list")) {
    list();
    return 0;
  }

  zolv::PageShotRequest request;
  request.size = QSize(1280, 800);
  QString name;
  QString out;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& arg = args[i];
    if (!arg.startsWith(QLatin1String("--"))) {
      if (!name.isEmpty()) return usage("only one page per picture");
      name = arg;
      continue;
    }
    if (i + 1 >= args.size()) return usage("an option lacks its value");
    const QString value = args[++i];
    if (arg == QLatin1String("--state")) {
      request.state = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
    } else if (arg == QLatin1String("--size")) {
      const QStringList parts = value.toLower().split(QLatin1Char('x'));
      bool okW = false;
      bool okH = false;
      const int w = parts.size() == 2 ? parts[0].toInt(&okW) : 0;
      const int h = parts.size() == 2 ? parts[1].toInt(&okH) : 0;
      if (!okW || !okH || w < 200 || h < 200 || w > 4000 || h > 4000) {
        return usage("--size takes WxH, each side from 200 to 4000");
      }
      request.size = QSize(w, h);
    } else if (arg == QLatin1String("--out")) {
      out = value;
    } else {
      return usage("unknown option");
    }
  }
  if (name.isEmpty()) return usage("no page given");
  if (out.isEmpty()) return usage("--out is required");
  const zolv::PageShotEntry* entry = zolv::findPageShotEntry(name);
  if (entry == nullptr) return usage("unknown page (see --list)");

  // Animations are stepped by hand, so a picture is the same on every run.
  zolv::FrameClock* clock = zolv::FrameClock::shared();
  clock->setMode(zolv::FrameClock::Mode::manual);

  try {
    zolv::PageShotContext context(request.size, clock);
    QWidget& window = *context.window();
    zolv::showPageShotPage(context, *entry, request);
    if (!context.grabbed()) context.advance(1000);
    const QImage image = context.grabbed() ? *context.grabbed() : window.grab().toImage();
    if (!image.save(out, "PNG")) {
      std::fprintf(stderr, "page_shot: cannot write %s\n", qPrintable(out));
      return 1;
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "page_shot: %s: %s\n", qPrintable(name), error.what());
    return 2;
  }
  return 0;
}
