#pragma once

// The tools run from a build tree, where the engine library of the same build
// lies in the sibling "engine" folder (build/<preset>/app/<tool> and
// build/<preset>/engine/). The product's search would climb to the release
// build of the tree instead, so a sanitized tool would run the unsanitized
// engine, and a tree without a release build would find none.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "engine/engine_bridge.h"

namespace zolv::tools {

// Uses the sibling engine library when there is one; otherwise the product's
// search decides. Call after the application object exists.
inline void useBuildTreeEngine() {
  const QString beside =
      QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../engine/") + engineLibraryFileName());
  if (QFileInfo::exists(beside)) EngineLibrary::useSharedLibraryFile(QFileInfo(beside).canonicalFilePath());
}

}  // namespace zolv::tools
