#include "platform/table_sounds.h"

#include <utility>

namespace zolv {

namespace {

class SilentTableSounds final : public TableSoundPlayer {
 public:
  void play(TableSound) override {}
};

SilentTableSounds silent;
TableSoundPlayer* installed = nullptr;

}  // namespace

TableSoundPlayer& tableSounds() { return installed != nullptr ? *installed : silent; }

TableSoundPlayer* setTableSounds(TableSoundPlayer* player) { return std::exchange(installed, player); }

void playKotSound() { tableSounds().play(TableSound::kot); }

void playGKotSound() { tableSounds().play(TableSound::gKot); }

void playTapSound() { tableSounds().play(TableSound::tap); }

void playTakingSound() { tableSounds().play(TableSound::taking); }

void playPlayingSound() { tableSounds().play(TableSound::playing); }

}  // namespace zolv
