/*
 * Names the socket's link states for diagnostics and decides where the access token may go. Secure
 * schemes pass for any host, and plain ones pass only for a loopback host.
 */
#include "multiplayer/protocol/link_policy.h"

#include <QStringList>
#include <QUrl>

namespace zolv {

QString toString(SocketConnectionStatus status) {
  switch (status) {
    case SocketConnectionStatus::disconnected:
      return QStringLiteral("SocketConnectionStatus.disconnected");
    case SocketConnectionStatus::connecting:
      return QStringLiteral("SocketConnectionStatus.connecting");
    case SocketConnectionStatus::connected:
      return QStringLiteral("SocketConnectionStatus.connected");
    case SocketConnectionStatus::reconnecting:
      return QStringLiteral("SocketConnectionStatus.reconnecting");
    case SocketConnectionStatus::failed:
      return QStringLiteral("SocketConnectionStatus.failed");
  }
  // Reached only for a value outside the five named states, such as one cast from an integer.
  return QStringLiteral("SocketConnectionStatus.unknown");
}

namespace {

// QUrl has already written short and hexadecimal IPv4 forms ("127.1") as
// four decimal parts; anything else that is not four such parts is a name.
bool isLoopbackV4(const QString& host) {
  const QStringList parts = host.split(QLatin1Char('.'));
  if (parts.size() != 4) {
    return false;
  }
  for (const QString& part : parts) {
    if (part.isEmpty() || part.size() > 3) {
      return false;
    }
    for (const QChar c : part) {
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
        return false;
      }
    }
    if (part.toInt() > 255) {
      return false;
    }
  }
  return parts.front() == QStringLiteral("127");
}

}  // namespace

bool mayCarryToken(const QString& url) {
  const QUrl parsed(url, QUrl::StrictMode);
  // An address that fails strict parsing, or one without a host, never carries the token.
  if (!parsed.isValid() || parsed.host().isEmpty()) {
    return false;
  }
  const QString scheme = parsed.scheme().toLower();
  if (scheme == QStringLiteral("wss") || scheme == QStringLiteral("https")) {
    return true;
  }
  if (scheme != QStringLiteral("ws") && scheme != QStringLiteral("http")) {
    return false;
  }
  const QString host = parsed.host().toLower();
  return host == QStringLiteral("localhost") || host == QStringLiteral("::1") || isLoopbackV4(host);
}

}  // namespace zolv
