#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "engine/engine_bridge.h"
#include "platform/key_value_store.h"
#include "tests/test_paths.h"

// Client tests need a QApplication; without a display they run offscreen.
int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("QT_QPA_PLATFORM") == nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  // No test writes the user's real preference file.
  zolv::MemoryKeyValueStore store;
  zolv::setKeyValueStore(&store);
  // Every test loads the engine library of this build, never the one the
  // product's search would find in another build folder of the tree (a
  // sanitized suite must run the sanitized engine).
  zolv::EngineLibrary::useSharedLibraryFile(QString::fromUtf8(zolv::test_paths::engineLib()));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
