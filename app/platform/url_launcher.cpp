/*
 * Hands links to the launcher installed by setUrlLauncher, falling back to one that opens nothing
 * while none is installed.
 */
#include "platform/url_launcher.h"

#include <utility>

namespace zolv {

namespace {

class SilentUrlLauncher final : public UrlLauncher {
 public:
  void open(const QUrl&) override {}
};

SilentUrlLauncher silent;
UrlLauncher* installed = nullptr;

}  // namespace

UrlLauncher& urlLauncher() { return installed != nullptr ? *installed : silent; }

UrlLauncher* setUrlLauncher(UrlLauncher* launcher) { return std::exchange(installed, launcher); }

}  // namespace zolv
