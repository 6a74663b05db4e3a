#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/key_value_store.h"

// Client tests need a QApplication; without a display they run offscreen.
int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("QT_QPA_PLATFORM") == nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  // No test writes the user's real preference file.
  zolv::MemoryKeyValueStore store;
  zolv::setKeyValueStore(&store);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
