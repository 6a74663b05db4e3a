#pragma once

// The four stickers: a picture shown over the seat, a small tray picture, a
// short sound and the tray cell's accessible label. Codes always begin
// "sticker:". Picture paths are the app's asset paths (compiled in as Qt
// resources under ":/"), the sound path is relative to the asset folder (WAVs made by
// app/tools/sound_gen, which the sound-effect player reads without a codec).

#include <QString>

#include <map>
#include <vector>

namespace zolv {

struct StickerDef {
  QString code;
  QString imageAsset;
  QString thumbAsset;
  QString soundAsset;
  QString label;
};

const std::vector<StickerDef>& stickers();
// Code to full picture, in catalogue order, built on first read.
const std::map<QString, QString>& imageByCode();

bool isStickerCode(const QString& code);
// The catalogue entry for the code, or null.
const StickerDef* stickerDefFor(const QString& code);

// The resource path under which an asset path is compiled in.
QString stickerResourcePath(const QString& asset);

}  // namespace zolv
