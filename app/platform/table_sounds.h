#pragma once

// The sounds that table pieces play themselves, behind a small interface:
// the tap of a skipped cut, the slams of a kot and a g-kot sweep, and the
// hand's "taking" (a card selected) and "playing" (a card played).
//
// Until the app installs its sound-effect player, playing does nothing. Tests
// install a RecordingTableSounds and read what was played.

#include <vector>

#include "platform/scoped_service.h"

namespace zolv {

enum class TableSound { tap, kot, gKot, taking, playing };

class TableSoundPlayer {
 public:
  virtual ~TableSoundPlayer() = default;
  // Starts the sound and returns at once; failures are the player's to swallow.
  virtual void play(TableSound sound) = 0;
};

// The installed player (a silent one by default).
TableSoundPlayer& tableSounds();
// Installs `player` (not owned; nullptr restores the silent default) and
// returns the one installed before.
TableSoundPlayer* setTableSounds(TableSoundPlayer* player);

// Remembers every sound played, in order.
class RecordingTableSounds final : public TableSoundPlayer {
 public:
  void play(TableSound sound) override { played.push_back(sound); }
  std::vector<TableSound> played;
};

// Each starts its sound on the installed player and does not wait
// for (muting and playback failures are the player's). The sounds themselves
// are assets/audio/sfx/<name>.wav, made by app/tools/sound_gen.
void playKotSound();
void playGKotSound();
void playTapSound();
void playTakingSound();
void playPlayingSound();

// Installs a player for a scope and puts the previous one back.
using ScopedTableSounds = ScopedService<TableSoundPlayer, &setTableSounds>;

}  // namespace zolv
