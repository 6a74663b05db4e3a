// avatar_gen [--out DIR] [ID ...]
//
// Paints the portrait of every avatar catalogue id (or of the ids given) and
// writes it as DIR/<id>.png, 256 x 256. DIR defaults to the source tree's
// assets/avatars/defaults, where the client's resource file picks them up.
// The portraits are drawn from paths only, so the files come out the same on
// every machine; run it again after changing a portrait and commit the PNGs.

#include <QDir>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "session/avatar_catalog.h"
#include "portraits/avatar_portraits.h"

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QString outDir = QStringLiteral(ZOLV_SOURCE_DIR "/assets/avatars/defaults");
  QStringList only;
  const QStringList args = QGuiApplication::arguments().mid(1);
  for (qsizetype i = 0; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--out")) {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "usage: avatar_gen [--out DIR] [ID ...]\n");
        return 2;
      }
      outDir = args[++i];
    } else {
      only.push_back(args[i]);
    }
  }
  for (const QString& id : only) {
    if (!zolv::isAvatarCatalogId(id.toStdString())) {
      std::fprintf(stderr, "avatar_gen: %s is not an avatar id\n", qPrintable(id));
      return 2;
    }
  }
  if (!QDir().mkpath(outDir)) {
    std::fprintf(stderr, "avatar_gen: cannot create %s\n", qPrintable(outDir));
    return 1;
  }
  int written = 0;
  for (const std::string& id : zolv::avatarCatalogIds()) {
    const QString name = QString::fromStdString(id);
    if (!only.isEmpty() && !only.contains(name)) continue;
    const QImage image = zolv::paintAvatarPortrait(id);
    const QString path = QDir(outDir).filePath(name + QStringLiteral(".png"));
    if (image.isNull() || !image.save(path, "PNG")) {
      std::fprintf(stderr, "avatar_gen: cannot write %s\n", qPrintable(path));
      return 1;
    }
    ++written;
  }
  std::printf("avatar_gen: %d portraits in %s\n", written, qPrintable(outDir));
  return 0;
}
