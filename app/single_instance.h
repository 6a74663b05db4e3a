#pragma once

// One running app per user and data folder. The first start listens on a
// per-user local socket; a later start hands its link over (one line, at most
// 2 KiB, scheme "playzolv", "http" or "https") and exits, and the running app
// delivers the link to its link source and comes to the front.

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <optional>

#include "platform/link_source.h"

namespace zolv {

inline constexpr qsizetype kMaxHandedLinkBytes = 2048;

// The socket's name, from the user and the data folder.
QString singleInstanceName(const QString& dataFolder);

// A link fit to hand over: one line, at most 2 KiB, of an allowed scheme.
bool isHandableLink(const QString& link);

// The link among the program's arguments (the first that is handable).
std::optional<QString> linkFromArguments(const QStringList& arguments);

// When another instance listens on `name`: hands it `link` (when there is one)
// and returns true, and this start should exit. False when none answers.
bool handOffToRunningInstance(const QString& name, const std::optional<QString>& link);

class SingleInstanceServer : public QObject {
  Q_OBJECT

 public:
  SingleInstanceServer(const QString& name, LinkSource& links, QObject* parent = nullptr);

  // Listens (clearing a socket left behind by a crashed run); false when
  // another instance answers on the name.
  bool listen();

 Q_SIGNALS:
  // A later start asked the running app to come to the front.
  void activationRequested();

 private:
  void accept();

  QString name_;
  LinkSource& links_;
  QLocalServer server_;
};

}  // namespace zolv
