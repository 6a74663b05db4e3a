/*
 * Reads and writes the lesson-finished flag in the key-value store. Each store call is wrapped by
 * runNow so that it is returned as a QFuture.
 */
#include "tutorial/persistence.h"

#include "platform/ready_future.h"

namespace zolv {

QFuture<bool> getTutorialCompleted(KeyValueStore& store) {
  return runNow([&] { return store.getString(kTutorialCompletedKey) == "1"; });
}

QFuture<void> setTutorialCompleted(KeyValueStore& store) {
  return runNow([&] { store.setString(kTutorialCompletedKey, "1"); });
}

}  // namespace zolv
