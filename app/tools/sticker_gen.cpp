// sticker_gen [--out DIR]
// sticker_gen --check DIR
//
// Paints the four sticker pictures (512 x 512) and their tray thumbnails
// (128 x 128) and writes them as DIR/<name>.png and DIR/<name>-thumb.png.
// DIR defaults to the source tree's assets/images/stickers, where the kit's
// resource file picks them up. Run it again after changing the artwork and
// commit the PNGs. With --check it writes nothing: it exits 1 when a picture
// in DIR is missing or differs from what it paints (pixels, not file bytes,
// since another PNG encoder writes other bytes for the same picture).

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>

#include "session/stickers.h"
#include "widgets/table/sticker_art.h"

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QString outDir = QStringLiteral(ZOLV_SOURCE_DIR "/assets/images/stickers");
  bool check = false;
  const QStringList args = QGuiApplication::arguments().mid(1);
  if (args.size() == 2 && (args[0] == QLatin1String("--out") || args[0] == QLatin1String("--check"))) {
    outDir = args[1];
    check = args[0] == QLatin1String("--check");
  } else if (!args.isEmpty()) {
    std::fprintf(stderr, "usage: sticker_gen [--out DIR] | --check DIR\n");
    return 2;
  }
  if (!check) QDir().mkpath(outDir);
  int differing = 0;
  int index = 0;
  for (const zolv::StickerDef& def : zolv::stickers()) {
    for (const bool thumb : {false, true}) {
      const int px = thumb ? 128 : 512;
      QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      QPainter p(&image);
      zolv::paintStickerArt(p, QRectF(0, 0, px, px), index, thumb);
      p.end();
      const QString name = QFileInfo(thumb ? def.thumbAsset : def.imageAsset).fileName();
      const QString path = QDir(outDir).filePath(name);
      if (check) {
        const QImage committed(path);
        if (committed.isNull() || committed.size() != image.size() ||
            committed.convertToFormat(QImage::Format_ARGB32_Premultiplied) != image) {
          std::fprintf(stderr, "sticker_gen: %s is not what sticker_art paints (run sticker_gen)\n", qPrintable(path));
          ++differing;
        }
        continue;
      }
      if (!image.save(path)) {
        std::fprintf(stderr, "sticker_gen: cannot write %s\n", qPrintable(path));
        return 1;
      }
      std::printf("%s\n", qPrintable(path));
    }
    ++index;
  }
  if (check && differing == 0) std::printf("sticker_gen: the %d pictures match\n", index * 2);
  return differing == 0 ? 0 : 1;
}
