#include "widgets/table/sticker_audio.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "session/stickers.h"

namespace zolv {

namespace {

// A load in flight or failed: the plays waiting for it.
struct PendingLoad {
  bool failed = false;
  int waiting = 0;
};

struct StickerSounds {
  StickerSoundBackend backend;
  std::map<QString, StickerSoundBackend::Play> players;
  std::map<QString, std::shared_ptr<PendingLoad>> loading;
  // Bumped on every install, so a load of an earlier backend lands nowhere.
  int epoch = 0;
};

StickerSounds& sounds() {
  static StickerSounds state;
  return state;
}

}  // namespace

void setStickerSoundBackend(StickerSoundBackend backend) {
  StickerSounds& s = sounds();
  s.backend = std::move(backend);
  s.players.clear();
  s.loading.clear();
  ++s.epoch;
}

void playStickerSound(const QString& code) {
  StickerSounds& s = sounds();
  if (!s.backend.load || (s.backend.isMuted && s.backend.isMuted())) return;
  if (const auto it = s.players.find(code); it != s.players.end()) {
    it->second();
    return;
  }
  const StickerDef* def = stickerDefFor(code);
  if (def == nullptr) return;
  if (const auto it = s.loading.find(code); it != s.loading.end()) {
    // Shares the load in flight; a failed one stays silent.
    if (!it->second->failed) ++it->second->waiting;
    return;
  }
  auto pending = std::make_shared<PendingLoad>();
  pending->waiting = 1;
  s.loading.emplace(code, pending);
  const int epoch = s.epoch;
  s.backend.load(def->soundAsset, [code, pending, epoch](StickerSoundBackend::Play play) {
    StickerSounds& now = sounds();
    if (now.epoch != epoch) return;
    if (!play) {
      pending->failed = true;
      pending->waiting = 0;
      return;
    }
    now.players.emplace(code, play);
    now.loading.erase(code);
    // Every play that waited restarts the clip from the start, so one sound runs.
    for (int i = 0; i < pending->waiting; ++i) play();
  });
}

}  // namespace zolv
