#pragma once

// Shared set-up for the client tests that call the real engine library built
// in the same tree.

#include "tests/test_paths.h"
#include "engine/engine_bridge.h"

#include <QLibrary>

#include <gtest/gtest.h>

#include <string>

namespace zolv::testing_support {

inline const QString kRealEngine = QString::fromUtf8(test_paths::engineLib());

// True when the built engine exports `name`.
inline bool engineExports(const char* name) {
  QLibrary library(kRealEngine);
  return library.resolve(name) != nullptr;
}

// Points the process-wide binding at the engine built beside the tests.
class RealEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { EngineLibrary::useSharedLibraryFile(kRealEngine); }
};

}  // namespace zolv::testing_support

// Skips a test whose export the engine does not offer yet, naming it.
#define ZOLV_SKIP_WITHOUT_EXPORT(name)                                                     \
  do {                                                                                     \
    if (!::zolv::testing_support::engineExports(name)) {                                   \
      GTEST_SKIP() << "the engine library does not export " name " yet";                   \
    }                                                                                      \
  } while (false)
