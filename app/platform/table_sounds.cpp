/*
 * Routes each table sound to the installed player, or to a silent one while none is installed;
 * every play helper looks the player up at call time, so a swap applies to the next sound.
 */
#include "platform/table_sounds.h"

#include <utility>

namespace zolv {

namespace {

class SilentTableSounds final : public TableSoundPlayer {
 public:
  void play(TableSound) override {}
};

SilentTableSounds silentTableSounds;
TableSoundPlayer* installedTableSounds = nullptr;

}  // namespace

TableSoundPlayer& tableSounds() { return installedTableSounds != nullptr ? *installedTableSounds : silentTableSounds; }

// Returns the previous player so that a scope can put it back.
TableSoundPlayer* setTableSounds(TableSoundPlayer* player) { return std::exchange(installedTableSounds, player); }

void playKotSound() { tableSounds().play(TableSound::kot); }

void playGKotSound() { tableSounds().play(TableSound::gKot); }

void playTapSound() { tableSounds().play(TableSound::tap); }

void playTakingSound() { tableSounds().play(TableSound::taking); }

void playPlayingSound() { tableSounds().play(TableSound::playing); }

}  // namespace zolv
