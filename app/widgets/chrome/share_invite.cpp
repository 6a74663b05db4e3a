/*
 * Builds the invite text from the normalised code and hands it to the share service; a share that
 * throws at once or fails later is only logged, and the analytics event is sent only once the
 * share completes.
 */
#include "widgets/chrome/share_invite.h"

#include <QDebug>

#include "platform/analytics.h"
#include "platform/share_service.h"

namespace zolv {

QString normalizedInviteCode(const QString& code) { return code.trimmed().toUpper(); }

QString matchInviteShareMessage(const QString& code) {
  // Normalised once and used twice, so " ab12 " appears as "AB12" both on the Code line and in the
  // link.
  const QString c = normalizedInviteCode(code);
  return QStringLiteral("Join my Zolv match!\nCode: ") + c + QLatin1Char('\n') + QString::fromUtf8(kProductSiteUrl) +
         QStringLiteral("/go/join?invite=") + c;
}

QFuture<void> shareMatchInvite(const QString& code, const QString& gameType) {
  ShareRequest request;
  request.text = matchInviteShareMessage(code);
  QFuture<void> shared;
  try {
    shared = shareService().share(request);
  } catch (...) {
    qDebug() << "Share: the invite could not be shared";
    return QtFuture::makeReadyFuture();
  }
  // The onFailed handler turns a failed share into a finished future, so callers never see the
  // error.
  return shared.then([gameType] { track(QStringLiteral("invite_shared"), {{QStringLiteral("game_type"), gameType}}); })
      .onFailed([] { qDebug() << "Share: the invite could not be shared"; });
}

}  // namespace zolv
