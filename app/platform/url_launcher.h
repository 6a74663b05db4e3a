#pragma once

// Opening a link outside the app (the system browser), behind a small
// interface. Until the shell installs its launcher nothing opens; tests
// install a RecordingUrlLauncher.

#include <QUrl>

#include <vector>

#include "platform/scoped_service.h"

namespace zolv {

class UrlLauncher {
 public:
  virtual ~UrlLauncher() = default;
  // Starts opening and returns at once; a failure is the launcher's to log.
  virtual void open(const QUrl& url) = 0;
};

UrlLauncher& urlLauncher();
UrlLauncher* setUrlLauncher(UrlLauncher* launcher);

class RecordingUrlLauncher final : public UrlLauncher {
 public:
  void open(const QUrl& url) override { opened.push_back(url); }
  std::vector<QUrl> opened;
};

using ScopedUrlLauncher = ScopedService<UrlLauncher, &setUrlLauncher>;

}  // namespace zolv
