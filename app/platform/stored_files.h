#pragma once

// The files the client keeps in its data folder are written only there.
// A stored file that is a symbolic link (or that lies below a folder that is
// one) is never followed: the link goes, its target stays as it was, and a
// regular file takes its place at the next write.
//
// What is not a regular file (a FIFO, a device, a socket, a folder) is never
// opened for reading: an open of a FIFO would wait for a writer for good.
// Stored files are opened without blocking and without following a link,
// and looked at before any byte is read.
//
// When a damaged stored file is set aside or reset, where the old one was
// kept is noted here, so that the home screen can tell the player once.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace zolv {

// Removes the symbolic links among `path` and the folders above it up to, but
// not including, `root` (only `path` itself when `root` is empty or does not
// hold `path`). Each removed link is one log line that starts with `logPrefix`.
// The link targets are never touched. Returns false when a link could not be
// removed: the path must not be written then. `removed`, when given, tells
// whether a link went.
bool removeStoredFileLinks(const QString& path, const QString& root, const QString& logPrefix,
                           bool* removed = nullptr);

// Whether `path` or a folder between `root` and it is a symbolic link (the
// same stretch that removeStoredFileLinks looks at): such a file is not read.
bool storedFileThroughLink(const QString& path, const QString& root);

// What lies at `path`, seen without following a link and without opening it.
enum class StoredFileKind {
  missing,
  regular,
  link,    // a symbolic link (or a Windows junction)
  folder,
  special, // a FIFO, a device or a socket
};
StoredFileKind storedFileKind(const QString& path);

// A stored file's content, as `readStoredFile` found it.
struct StoredFileRead {
  QByteArray bytes;
  // The file has more names than this one (a hard link count above 1).
  bool otherNames = false;
  // The file is over the asked bound; `bytes` is then empty (nothing read).
  bool tooLarge = false;
};

// Reads the regular file at `path` whole, or none when there is nothing to
// read there: no file, a symbolic link (not followed), a FIFO, device, socket
// or folder, or a file that cannot be opened. The file is opened without
// following a link and without blocking, and checked to be a regular file
// before anything is read. A file over `maxBytes` is not read at all, nor,
// with OtherNames::notRead, one that has other names (`otherNames` tells either way).
enum class OtherNames { read, notRead };
std::optional<StoredFileRead> readStoredFile(const QString& path, qint64 maxBytes,
                                             OtherNames otherNames = OtherNames::read);

#ifdef Q_OS_UNIX
// The same read of a file already open at `fd` (from its first byte,
// whatever the file offset): none when it is no regular file or a read fails.
std::optional<StoredFileRead> readOpenStoredFile(int fd, qint64 maxBytes, OtherNames otherNames = OtherNames::read);

// One try at the system's exclusive lock (flock) on the regular file at
// `path`, without waiting. The file is looked at, opened without following a
// link and without blocking, checked again to be a regular file, and locked;
// once locked it is looked up again by name, since a lock on a file that was
// removed or replaced meanwhile guards nothing. The lock ends with the
// process that holds it, however that ends, and a child started later does
// not inherit it.
struct FileLockTry {
  enum class Outcome {
    locked,  // `fd` is open and locked, and `path` names that file
    held,    // another open of the file holds the lock; `fd` is open to read it
    gone,    // the file is not at `path` (any more), or it was replaced meanwhile: try again
    failed,  // no regular file there (`notAFile`), no folder to create it in, or the open or the
             // lock failed (`error`)
  };
  Outcome outcome = Outcome::failed;
  int fd = -1;  // open for `locked` and `held`; the caller closes it
  bool created = false;
  bool notAFile = false;
  int error = 0;
};
// The file is opened to read and write either way, so that the lock is had
// where flock is a whole-file write lock (NFS); nothing is written to it
// here. `existing`: a missing file is not made; `create`: a missing one is
// made (owner-only), which `created` tells. What is found there and is no
// regular file is not opened.
enum class LockOpen { existing, create };
FileLockTry tryLockFile(const QString& path, LockOpen how);
#endif

// A FIFO, device or socket where a stored file belongs is moved aside to
// `path` + ".not-a-file" (an older one there goes), with one log line that
// starts with `logPrefix`; nothing of it is opened. Returns false when one is
// there and could not be moved: the path must not be opened then. `movedTo`,
// when given, is set to where it went (empty when nothing moved).
bool setAsideSpecialFile(const QString& path, const QString& logPrefix, QString* movedTo = nullptr);

// The same for whatever is not a regular file where one belongs: a FIFO, a
// device or a socket, and also a symbolic link (the link itself moves; its
// target is never touched) or a folder (with all it holds). Nothing of it is
// opened or followed. A folder that cannot take the name ".not-a-file" (an
// earlier one is there) takes ".not-a-file-2" up to "-9". Returns false when
// something is there that could not be moved.
bool setAsideNotAFile(const QString& path, const QString& logPrefix, QString* movedTo = nullptr);

// Who may read a stored file once written (its owner always writes it).
enum class StoredFileAccess { ownerOnly, everyoneReads };

// The one way stored files are written. `bytes` go into a new file beside
// `path` (created new, under a name no file had), written whole and flushed
// to disk, and that file is renamed over `path` (the folder flushed too, so
// the new name is on disk when this returns): whatever stood there (a
// symbolic link, whose target stays as it was; a FIFO, never opened) is
// replaced, never written through, and a crash leaves the old file or the
// new one, never a part. An owner-only file is made 0600; one everyone
// reads keeps the mode of the regular file it replaces (or, when
// `modeOf` is given, of the regular file there: the one that stood at
// `path` and was set aside under that name), and a new one is 0644 within
// the process's creation mask. A link among the folders between `root` and `path`
// goes first (one log line each, starting with `logPrefix`); missing folders
// are made. A write cut short (a full disk, a file-size limit) leaves the old
// file as it was. False when `path` was not replaced, and then `why` (when
// given) says what failed, for the caller's log line.
bool writeStoredFile(const QString& path, const QString& root, const QByteArray& bytes, StoredFileAccess access,
                     const QString& logPrefix, const QString& modeOf = {}, QString* why = nullptr);

// A write past the process's file-size limit fails like any other failed
// write (EFBIG) instead of ending the process with SIGXFSZ. Called first
// thing at start-up.
void ignoreFileSizeSignal();

// Whether a file of `bytes` fits under the process's file-size limit. Qt
// reports a write cut short by the limit as a whole one and would commit the
// cut file, so writers check first.
bool fitsFileSizeLimit(qint64 bytes);

// Where the old copies of damaged stored files were kept during this run and
// not yet told to the player.
class KeptFileNotices final : public QObject {
  Q_OBJECT

 public:
  // The app-wide notes, which the stores write to. Tests may make their own.
  static KeptFileNotices& instance();
  KeptFileNotices() = default;

  // Notes that a damaged file was set aside or reset and its old content kept
  // at `keptAt`.
  void note(const QString& keptAt);
  // The notes not taken yet, oldest first; each is given out once.
  QStringList take();

 Q_SIGNALS:
  void noted();

 private:
  QStringList pending_;
};

}  // namespace zolv
