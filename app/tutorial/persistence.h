#pragma once

// The stored flag that the lesson was finished (or skipped).

#include "platform/key_value_store.h"

#include <QFuture>

namespace zolv {

inline constexpr const char* kTutorialCompletedKey = "kavro:tutorialCompleted";

// True exactly when the text "1" is stored under "kavro:tutorialCompleted".
// A failing store fails the future.
QFuture<bool> getTutorialCompleted(KeyValueStore& store = keyValueStore());
// Stores "1" under "kavro:tutorialCompleted". A failing store fails the future.
QFuture<void> setTutorialCompleted(KeyValueStore& store = keyValueStore());

}  // namespace zolv
