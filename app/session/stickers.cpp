/*
 * Holds a fixed catalogue of four stickers, built once on first call, and derives each entry's
 * picture, thumbnail and sound paths from one file stem. Lookups by code go either through a
 * lazily built code-to-picture map or through a linear scan of the list.
 */
#include "session/stickers.h"

namespace zolv {

namespace {

// For the stem "kot" this gives assets/images/stickers/kot.png,
// assets/images/stickers/kot-thumb.png and audio/stickers/kot.wav.
StickerDef def(const char* code, const char* file, const char* label) {
  const QString name = QString::fromLatin1(file);
  return StickerDef{QString::fromLatin1(code), QStringLiteral("assets/images/stickers/") + name + QStringLiteral(".png"),
                    QStringLiteral("assets/images/stickers/") + name + QStringLiteral("-thumb.png"),
                    QStringLiteral("audio/stickers/") + name + QStringLiteral(".wav"), QString::fromLatin1(label)};
}

}  // namespace

const std::vector<StickerDef>& stickers() {
  static const std::vector<StickerDef> list = {
      def("sticker:kot", "kot", "Kot!"),
      def("sticker:g_kot", "g-kot", "G-Kot!"),
      def("sticker:haath_bandh", "haath-bandh", "Haath bandh!"),
      def("sticker:cutcutcut", "cutcutcut", "Cut cut cut!"),
  };
  return list;
}

const std::map<QString, QString>& imageByCode() {
  static const std::map<QString, QString> map = [] {
    std::map<QString, QString> m;
    // emplace keeps the first picture if two stickers ever shared a code.
    for (const StickerDef& d : stickers()) m.emplace(d.code, d.imageAsset);
    return m;
  }();
  return map;
}

bool isStickerCode(const QString& code) { return imageByCode().count(code) != 0; }

// The pointer is into the function-local static list, so it stays valid for the rest of the
// program.
const StickerDef* stickerDefFor(const QString& code) {
  for (const StickerDef& d : stickers()) {
    if (d.code == code) return &d;
  }
  return nullptr;
}

// Example: "assets/images/stickers/kot.png" becomes ":/assets/images/stickers/kot.png".
QString stickerResourcePath(const QString& asset) { return QStringLiteral(":/") + asset; }

}  // namespace zolv
