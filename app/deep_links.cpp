#include "deep_links.h"

#include <QDesktopServices>
#include <QProcess>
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

DesktopUrlLauncher::DesktopUrlLauncher(QString opener) : opener_(std::move(opener)) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  if (opener_.isEmpty()) opener_ = QStringLiteral("xdg-open");
#endif
}

void DesktopUrlLauncher::reportUnopened(const QUrl& url) {
  // On a machine without a browser the address is printed for the player to
  // open by hand (the sign-in page's address holds no secret: the PKCE
  // verifier stays in the app, only its hash travels).
  qWarning().noquote() << "links: the system could not open a web link; open it by hand:"
                       << url.toString(QUrl::FullyEncoded);
}

void DesktopUrlLauncher::open(const QUrl& url) {
  if (opener_.isEmpty()) {
    const bool opened = QDesktopServices::openUrl(url);
    if (!opened) reportUnopened(url);
    if (onSettled_) onSettled_(opened);
    return;
  }
  // The opener starts at once and fails on its own later (no browser found):
  // only its exit says whether the link opened. It is never waited for, and
  // never killed: a browser it runs in the foreground outlives the app.
  auto* opener = new QProcess;
  opener->setProgram(opener_);
  opener->setArguments({url.toString(QUrl::FullyEncoded)});
  opener->setProcessChannelMode(QProcess::ForwardedChannels);
  const auto settle = [opener, url, onSettled = onSettled_](bool opened) {
    if (!opened) reportUnopened(url);
    if (onSettled) onSettled(opened);
    opener->deleteLater();
  };
  QObject::connect(opener, &QProcess::errorOccurred, opener, [settle](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) settle(false);
  });
  QObject::connect(opener, &QProcess::finished, opener, [settle](int code, QProcess::ExitStatus status) {
    settle(status == QProcess::NormalExit && code == 0);
  });
  opener->start();
}

}  // namespace zolv
