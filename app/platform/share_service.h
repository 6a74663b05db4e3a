#pragma once

// The system share sheet behind a small interface: a result picture with its
// text, or an invite text alone. The default shares nothing and completes at
// once (a desktop without a share sheet); tests install a RecordingShareService.

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <vector>

#include "platform/scoped_service.h"

namespace zolv {

// The product's web site, an https origin without a trailing slash; a build
// may set it with -DZOLV_PRODUCT_SITE_URL="...".
#ifndef ZOLV_PRODUCT_SITE_URL
#define ZOLV_PRODUCT_SITE_URL "https://zolv.app"
#endif
inline constexpr const char* kProductSiteUrl = ZOLV_PRODUCT_SITE_URL;

struct ShareRequest {
  QString text;
  QString title;      // also the subject
  QString filePath;   // empty: text alone
  QString mimeType;   // of the file
};

class ShareService {
 public:
  virtual ~ShareService() = default;
  // Completes when the sheet has closed; fails when sharing failed.
  virtual QFuture<void> share(const ShareRequest& request) = 0;
};

// The installed service (a silent one by default).
ShareService& shareService();
// Installs `service` (not owned; nullptr restores the silent default) and
// returns the one installed before.
ShareService* setShareService(ShareService* service);

// Remembers every request; completes at once, or fails while `failure` is set.
class RecordingShareService final : public ShareService {
 public:
  QFuture<void> share(const ShareRequest& request) override;
  std::vector<ShareRequest> requests;
  // The bytes of each request's file as they were when it was shared (its
  // owner may remove it once the share has finished); empty without one.
  std::vector<QByteArray> files;
  QString failure;
};

using ScopedShareService = ScopedService<ShareService, &setShareService>;

}  // namespace zolv
