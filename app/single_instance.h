#pragma once

// One running app per user and data folder. The first start listens on a
// per-user local socket; a later start hands its link over (one line, at most
// 2 KiB, scheme "playzolv", "http" or "https") and exits, and the running app
// delivers the link to its link source and comes to the front.
//
// Being the first is a lock on the file `instance.lock` in the data folder,
// taken before listening and held for the run: of two starts at the same
// moment only one takes it, and the other waits for that one to answer and
// hands over. The lock is the system's lock on the open file, not the file
// itself: it ends with the process that held it, however that process ended,
// so a file left behind (empty after a power loss, unreadable, naming a
// process that is gone or another computer) keeps no one out. The file only
// tells who holds it: process id, program, host name, machine and boot. A
// lock still held by a run on another computer (a folder shared over the
// network) is named to the user and the start leaves: this computer's socket
// cannot reach that run, and two runs on one folder would overwrite each
// other's match and settings.
//
// A handover counts when the running app confirms it ("ok"): a holder that
// takes the connection but never answers (stopped, hung) is told to the user,
// never taken for one that answered.

#include <QByteArray>
#include <QLocalServer>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include "platform/link_source.h"

class QLockFile;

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
// and returns true once it confirms, and this start should exit. False when
// none listens, or one took the connection but did not confirm within
// `waitMs` (connecting and confirming together).
bool handOffToRunningInstance(const QString& name, const std::optional<QString>& link, int waitMs = 1000);

// The run that holds a data folder's lock, as its lock file tells.
struct LockHolder {
  qint64 pid = 0;     // 0 when the file does not say
  QString host;       // the computer's host name; empty when the file does not say
  QByteArray bootId;  // the computer's current boot; empty when unknown

  // Whether the holder runs on another computer that shares the folder
  // (a network home): another boot when both boots are known, otherwise
  // another host name. Unknown counts as this computer.
  bool onAnotherComputer() const;
};

// What a lock file of this run says: process id, program name, host name,
// machine id and boot id, one a line.
QByteArray lockFileContents();
// Reads a lock file's contents; what it cannot read stays unknown.
LockHolder readLockHolder(const QByteArray& contents);

// The data folder's lock. On POSIX systems an exclusive lock (flock) on the
// open file, so only a live process holds it; elsewhere a QLockFile.
class InstanceLock {
 public:
  explicit InstanceLock(QString path);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  enum class Take {
    taken,   // this run holds it now (also when it held it already)
    held,    // a live run holds it; `holder()` tells who
    failed,  // it cannot be made (no folder, no rights, no locks on this file system)
  };
  // Without waiting. A lock that could not be made is tried again at the
  // next call (a folder made since, a passing shortage of open files or
  // an interrupted call may let it be taken then); a cause that stays is
  // said once, in the log.
  Take tryTake();
  bool isTaken() const;
  // Lets it go and removes the file (a later start finds none).
  void release();
  // Who held it at the last `tryTake` that found it held.
  const LockHolder& holder() const { return holder_; }

 private:
  // Tells `cause` in the log unless it was the last one told.
  void noteFailure(const QString& cause);

  QString path_;
  LockHolder holder_;
  // Why the last try could not make the lock, as the log said it; empty
  // once it was taken.
  QString failure_;
  int fd_ = -1;
  std::unique_ptr<QLockFile> fallback_;
};

class SingleInstanceServer : public QObject {
  Q_OBJECT

 public:
  // `lockPath`: the lock that makes this start the first (none: listening
  // alone decides). `taken`: that lock as an earlier server of this run
  // handed it on (`giveUpLock`), held since.
  SingleInstanceServer(const QString& name, LinkSource& links, const QString& lockPath = {},
                       QObject* parent = nullptr, std::unique_ptr<InstanceLock> taken = nullptr);
  ~SingleInstanceServer() override;

  enum class Claim {
    first,       // this start holds the lock and listens
    another,     // another start holds the lock or answers on the name
    elsewhere,   // a run on another computer sharing the folder holds the lock
    unlockable,  // the lock cannot be made (no folder, no rights): listening alone decided
  };
  // Takes the lock (without waiting; a lock no live process holds is taken
  // over, whatever its file says), then listens, clearing a socket left
  // behind by a crashed run. The lock is kept until the server goes. A start
  // that holds the lock but cannot listen stays the first (it says so in the
  // log).
  Claim claim();
  // Who holds the lock, as of the last claim that found it held.
  LockHolder holder() const;
  // Claims and tells whether it listens now.
  bool listen();
  bool isListening() const { return server_.isListening(); }
  // Stops listening and hands the lock on, still held (none when this
  // server has none): a server made later in this run takes it up, and
  // meanwhile later starts wait for it to answer.
  std::unique_ptr<InstanceLock> giveUpLock();

 Q_SIGNALS:
  // A later start asked the running app to come to the front.
  void activationRequested();

 private:
  void accept();

  QString name_;
  LinkSource& links_;
  std::unique_ptr<InstanceLock> lock_;
  QLocalServer server_;
};

// What a start is: the first (it listens), one that handed its link to the
// first, one that found a first that never answered (stopped, hung, or out
// of reach of this computer's socket), or one that found the folder held by
// a run on another computer.
enum class StartRole { first, handedOff, unanswered, elsewhere };

// How long a lock that names another computer must keep naming it before a
// start believes it: a run on this computer that has just taken the lock
// has not yet written itself into a file that another computer left.
inline constexpr int kElsewhereSettleMs = 2000;

// Hands the link over when another instance answers; otherwise claims the
// first place. When another start holds the lock but does not answer yet
// (it is starting at this very moment), asks again until it answers or
// `waitMs` has passed.
StartRole startAsFirstOrHandOff(SingleInstanceServer& server, const QString& name,
                                const std::optional<QString>& link, int waitMs = 10000);

// The one line that tells the user why a start with this role leaves
// without a window (empty for `first` and `handedOff`).
QString startRefusal(StartRole role, const LockHolder& holder);

}  // namespace zolv
