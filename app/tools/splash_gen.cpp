// splash_gen [--out FILE]
//
// Paints the splash picture of the brand spade, 256 x 256 on a transparent
// ground with the spade (in its finish: glow, rim, highlight) two thirds of
// the picture across, and writes it as a PNG. FILE defaults to the source
// tree's assets/icon/splash-spade.png, which the kit's resource file picks
// up. Run it again after changing the spade and commit the picture.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>

#include "widgets/paint/brand_spade.h"
#include "widgets/chrome/splash_handoff.h"

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QString out = QStringLiteral(ZOLV_SOURCE_DIR "/assets/icon/splash-spade.png");
  const QStringList args = QGuiApplication::arguments().mid(1);
  if (args.size() == 2 && args[0] == QLatin1String("--out")) {
    out = args[1];
  } else if (!args.isEmpty()) {
    std::fprintf(stderr, "usage: splash_gen [--out FILE]\n");
    return 2;
  }
  const int side = static_cast<int>(zolv::SplashHandoff::kImageSize);
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    zolv::paintBrandSpade(painter, QPointF(side / 2.0, side / 2.0), side / zolv::SplashHandoff::kImageToSpade);
  }
  if (!image.save(out, "PNG")) {
    std::fprintf(stderr, "splash_gen: cannot write %s\n", qPrintable(out));
    return 1;
  }
  std::printf("%s\n", qPrintable(out));
  return 0;
}
