#include "tutorial/persistence.h"

#include <exception>

namespace zolv {

QFuture<bool> getTutorialCompleted(KeyValueStore& store) {
  try {
    return QtFuture::makeReadyFuture(store.getString(kTutorialCompletedKey) == "1");
  } catch (...) {
    return QtFuture::makeExceptionalFuture<bool>(std::current_exception());
  }
}

QFuture<void> setTutorialCompleted(KeyValueStore& store) {
  try {
    store.setString(kTutorialCompletedKey, "1");
    return QtFuture::makeReadyFuture();
  } catch (...) {
    return QtFuture::makeExceptionalFuture(std::current_exception());
  }
}

}  // namespace zolv
