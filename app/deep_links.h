#pragma once

// Links into the app: join links carry an invite code for the online entry;
// other web links open in the browser; anything else (the sign-in callback,
// which the backend client reads) is ignored here.

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

#include "platform/link_source.h"
#include "platform/url_launcher.h"

namespace zolv {

// A join link is any link whose host is "join" or whose path has a "join"
// segment, with the code in its "invite" parameter (the scheme is not
// checked). The code is the decoded value, trimmed and upper-cased; none for
// other links or a blank code.
std::optional<QString> parseJoinCode(const QString& link);

// True for "http" and "https" links.
bool isWebLink(const QUrl& url);

// Hands join codes from the link source to `onJoinCode`: the initial link
// first, then every later one; web links open outside.
class DeepLinkListener : public QObject {
  Q_OBJECT

 public:
  explicit DeepLinkListener(LinkSource& source, QObject* parent = nullptr);

  void start(std::function<void(const QString& code)> onJoinCode);

 private:
  void handle(const QString& link);

  LinkSource& source_;
  std::function<void(const QString&)> onJoinCode_;
  bool started_ = false;
};

// The real launcher. On Linux it runs `xdg-open` (or the given opener) with
// the address and watches its exit without waiting for it: when the opener
// cannot start or exits with a failure (no browser), the address is logged
// for the player to open by hand ("links: the system could not open a web
// link; open it by hand: ..."). Elsewhere QDesktopServices opens it.
class DesktopUrlLauncher final : public UrlLauncher {
 public:
  explicit DesktopUrlLauncher(QString opener = {});
  void open(const QUrl& url) override;
  // Told whether each link opened, once its opener has ended (tests).
  void setOnSettled(std::function<void(bool opened)> onSettled) { onSettled_ = std::move(onSettled); }

  static void reportUnopened(const QUrl& url);

 private:
  QString opener_;
  std::function<void(bool)> onSettled_;
};

}  // namespace zolv
