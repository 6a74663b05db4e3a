/*
 * Hands out the installed share service, or a silent one that completes at once when none is set;
 * the recording service keeps each request and its file's bytes, then fails while its failure text
 * is set.
 */
#include "platform/share_service.h"

#include <QFile>

#include <stdexcept>
#include <utility>

namespace zolv {

namespace {

class SilentShareService final : public ShareService {
 public:
  QFuture<void> share(const ShareRequest&) override { return QtFuture::makeReadyFuture(); }
};

SilentShareService silentShareService;
ShareService* installedShareService = nullptr;

}  // namespace

ShareService& shareService() { return installedShareService != nullptr ? *installedShareService : silentShareService; }

// std::exchange returns the previous service, which ScopedShareService puts back when its scope
// ends.
ShareService* setShareService(ShareService* service) { return std::exchange(installedShareService, service); }

QFuture<void> RecordingShareService::share(const ShareRequest& request) {
  requests.push_back(request);
  QByteArray bytes;
  if (!request.filePath.isEmpty()) {
    QFile file(request.filePath);
    // A file that cannot be opened is recorded as empty bytes, so files stays index-aligned with
    // requests.
    if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
  }
  files.push_back(bytes);
  if (!failure.isEmpty()) {
    return QtFuture::makeExceptionalFuture<void>(std::make_exception_ptr(std::runtime_error(failure.toStdString())));
  }
  return QtFuture::makeReadyFuture();
}

}  // namespace zolv
