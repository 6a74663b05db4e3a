#include "deep_links.h"

#include <QDesktopServices>
#include <QUrlQuery>
#include <QtDebug>

#include <utility>

namespace zolv {

std::optional<QString> parseJoinCode(const QString& link) {
  const QUrl url(link, QUrl::TolerantMode);
  if (!url.isValid()) return std::nullopt;
  const bool joinHost = url.host() == QLatin1String("join");
  const bool joinPath = url.path().split(u'/').contains(QStringLiteral("join"));
  if (!joinHost && !joinPath) return std::nullopt;
  const QUrlQuery query(url);
  if (!query.hasQueryItem(QStringLiteral("invite"))) return std::nullopt;
  // Decoded fully, so that "+" and "%20" both count as spaces around the code.
  QString code = query.queryItemValue(QStringLiteral("invite"), QUrl::FullyDecoded);
  code.replace(u'+', u' ');
  code = code.trimmed().toUpper();
  if (code.isEmpty()) return std::nullopt;
  return code;
}

bool isWebLink(const QUrl& url) { return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"); }

DeepLinkListener::DeepLinkListener(LinkSource& source, QObject* parent) : QObject(parent), source_(source) {}

void DeepLinkListener::start(std::function<void(const QString&)> onJoinCode) {
  onJoinCode_ = std::move(onJoinCode);
  if (started_) return;
  started_ = true;
  if (source_.initialLink()) handle(*source_.initialLink());
  connect(&source_, &LinkSource::linkReceived, this, &DeepLinkListener::handle);
}

void DeepLinkListener::handle(const QString& link) {
  if (const auto code = parseJoinCode(link)) {
    if (onJoinCode_) onJoinCode_(*code);
    return;
  }
  const QUrl url(link, QUrl::StrictMode);
  if (url.isValid() && isWebLink(url)) urlLauncher().open(url);
}

void DesktopUrlLauncher::open(const QUrl& url) {
  if (QDesktopServices::openUrl(url)) return;
  // On a machine without a browser the address is printed for the player to
  // open by hand (the sign-in page's address holds no secret: the PKCE
  // verifier stays in the app, only its hash travels).
  qWarning().noquote() << "links: the system could not open a web link; open it by hand:"
                       << url.toString(QUrl::FullyEncoded);
}

}  // namespace zolv
