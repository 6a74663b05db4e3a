#pragma once

// One running app per user and data folder. The first start listens on a
// per-user local socket; a later start hands its link over (one line, at most
// 2 KiB, scheme "playzolv", "http" or "https") and exits, and the running app
// delivers the link to its link source and comes to the front.
//
// Being the first is a lock file in the data folder, taken before listening
// and held for the run: of two starts at the same moment only one takes it,
// and the other waits for that one to answer and hands over. A lock left by
// a run that was killed is recognised (its process is gone) and taken over.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "platform/link_source.h"

namespace zolv {

inline constexpr qsizetype kMaxHandedLinkBytes = 2048;

// The socket's name, from the user and the data folder.
QString singleInstanceName(const QString& dataFolder);
// The lock file that makes a start the first one for the data folder.
QString singleInstanceLockPath(const QString& dataFolder);

// A link fit to hand over: one line, at most 2 KiB, of an allowed scheme.
bool isHandableLink(const QString& link);

// An argument as it may be echoed in a message: its first `maxChars`
// characters, every control or formatting character written as an escape
// (\n, \t, \x1B, \u202E), and, when it was longer, "..." and its length.
QString shortEcho(const QString& text, int maxChars = 80);

// The link among the program's arguments (the first that is handable).
std::optional<QString> linkFromArguments(const QStringList& arguments);

// When another instance listens on `name`: hands it `link` (when there is one)
// and returns true, and this start should exit. False when none answers.
bool handOffToRunningInstance(const QString& name, const std::optional<QString>& link);

class SingleInstanceServer : public QObject {
  Q_OBJECT

 public:
  // `lockPath`: the lock that makes this start the first (none: listening
  // alone decides).
  SingleInstanceServer(const QString& name, LinkSource& links, const QString& lockPath = {},
                       QObject* parent = nullptr);
  ~SingleInstanceServer() override;

  enum class Claim {
    first,       // this start holds the lock and listens
    another,     // another start holds the lock or answers on the name
    unlockable,  // the lock cannot be made (no folder, no rights): listening alone decided
  };
  // Takes the lock (without waiting; a lock of a process that is gone is
  // taken over), then listens, clearing a socket left behind by a crashed
  // run. The lock is kept until the server goes. A start that holds the lock
  // but cannot listen stays the first (it says so in the log).
  Claim claim();
  // Claims and tells whether it listens now.
  bool listen();
  bool isListening() const { return server_.isListening(); }

 Q_SIGNALS:
  // A later start asked the running app to come to the front.
  void activationRequested();

 private:
  void accept();

  QString name_;
  LinkSource& links_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer server_;
};

// What a start is: the first (it listens), one that handed its link to the
// first, or one that found a first that never answered.
enum class StartRole { first, handedOff, unanswered };

// Hands the link over when another instance answers; otherwise claims the
// first place. When another start holds the lock but does not answer yet
// (it is starting at this very moment), asks again until it answers or
// `waitMs` has passed.
StartRole startAsFirstOrHandOff(SingleInstanceServer& server, const QString& name,
                                const std::optional<QString>& link, int waitMs = 10000);

}  // namespace zolv
