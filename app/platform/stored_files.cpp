#include "platform/stored_files.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <csignal>
#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#include <utility>

namespace zolv {

namespace {

bool isLink(const QString& path) {
  const QFileInfo info(path);
  return info.isSymbolicLink() || info.isJunction();
}

}  // namespace

namespace {

// `path` and the folders between `root` and it, outermost first (only `path`
// when `root` is empty or does not hold it).
QStringList storedFileChain(const QString& path, const QString& root) {
  const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  QString top = root.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(root).absoluteFilePath());
  if (!top.isEmpty() && !file.startsWith(top + QLatin1Char('/'))) top.clear();
  QStringList chain;
  if (!top.isEmpty()) {
    for (QString folder = QFileInfo(file).path(); folder.size() > top.size(); folder = QFileInfo(folder).path()) {
      chain.prepend(folder);
    }
  }
  chain.append(file);
  return chain;
}

}  // namespace

bool storedFileThroughLink(const QString& path, const QString& root) {
  const QStringList chain = storedFileChain(path, root);
  return std::any_of(chain.begin(), chain.end(), isLink);
}

bool removeStoredFileLinks(const QString& path, const QString& root, const QString& logPrefix, bool* removed) {
  // A link above the file is removed before the file is looked at through it.
  if (removed != nullptr) *removed = false;
  for (const QString& step : storedFileChain(path, root)) {
    if (!isLink(step)) continue;
    const bool gone = QFile::remove(step);
    const QString outcome = gone ? QStringLiteral(" was a symbolic link; the link was removed, its target left untouched")
                                 : QStringLiteral(" is a symbolic link that could not be removed; not written through");
    qWarning().noquote() << logPrefix + QStringLiteral(": ") + step + outcome;
    if (!gone) return false;
    if (removed != nullptr) *removed = true;
  }
  return true;
}

StoredFileKind storedFileKind(const QString& path) {
#ifdef Q_OS_UNIX
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return StoredFileKind::missing;
  if (S_ISLNK(info.st_mode)) return StoredFileKind::link;
  if (S_ISREG(info.st_mode)) return StoredFileKind::regular;
  if (S_ISDIR(info.st_mode)) return StoredFileKind::folder;
  return StoredFileKind::special;
#else
  const QFileInfo info(path);
  if (info.isSymbolicLink() || info.isJunction()) return StoredFileKind::link;
  if (!info.exists()) return StoredFileKind::missing;
  if (info.isDir()) return StoredFileKind::folder;
  return info.isFile() ? StoredFileKind::regular : StoredFileKind::special;
#endif
}

std::optional<StoredFileRead> readStoredFile(const QString& path, qint64 maxBytes, OtherNames otherNames) {
  // Looked at first: even a non-blocking open of a device may act on it.
  if (storedFileKind(path) != StoredFileKind::regular) return std::nullopt;
#ifdef Q_OS_UNIX
  // What was a regular file a moment ago may have been swapped: the open
  // neither follows a link nor waits for a FIFO's writer, and what it opened
  // is looked at again.
  int fd = -1;
  do {
    fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  std::optional<StoredFileRead> result = readOpenStoredFile(fd, maxBytes, otherNames);
  ::close(fd);
  return result;
#else
  Q_UNUSED(otherNames)
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  StoredFileRead result;
  if (file.size() > maxBytes) {
    result.tooLarge = true;
    return result;
  }
  result.bytes = file.read(maxBytes + 1);
  if (result.bytes.size() > maxBytes) {
    result.tooLarge = true;
    result.bytes.clear();
  }
  return result;
#endif
}

#ifdef Q_OS_UNIX
std::optional<StoredFileRead> readOpenStoredFile(int fd, qint64 maxBytes, OtherNames otherNames) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  StoredFileRead result;
  result.otherNames = info.st_nlink > 1;
  result.tooLarge = info.st_size > maxBytes;
  if (result.tooLarge || (result.otherNames && otherNames == OtherNames::notRead)) return result;
  // One byte over the bound tells a file that grew since.
  const qint64 room = maxBytes + 1;
  result.bytes.resize(static_cast<qsizetype>(std::min<qint64>(room, std::max<qint64>(info.st_size, 0) + 1)));
  qint64 got = 0;
  while (got < room) {
    if (got == result.bytes.size()) result.bytes.resize(static_cast<qsizetype>(std::min<qint64>(room, got * 2 + 4096)));
    const ssize_t n = ::pread(fd, result.bytes.data() + got, static_cast<std::size_t>(result.bytes.size() - got),
                              static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    got += n;
  }
  if (got > maxBytes) {
    result.tooLarge = true;
    result.bytes.clear();
    return result;
  }
  result.bytes.resize(static_cast<qsizetype>(got));
  return result;
}

FileLockTry tryLockFile(const QString& path, LockOpen how) {
  const QByteArray file = QFile::encodeName(path);
  FileLockTry attempt;
  int fd = -1;
  // Whether the file is opened as one that is there already.
  bool existing = how == LockOpen::existing;
  if (how == LockOpen::create) {
    fd = ::open(file.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    attempt.created = fd >= 0;
    existing = fd < 0 && errno == EEXIST;
  }
  if (existing) {
    // Looked at before it is opened: what is no regular file is not opened
    // at all (an open, even a non-blocking one, may act on a device).
    switch (storedFileKind(path)) {
      case StoredFileKind::regular: break;
      case StoredFileKind::missing:
        attempt.outcome = FileLockTry::Outcome::gone;
        attempt.error = ENOENT;
        return attempt;
      default:
        attempt.notAFile = true;
        return attempt;
    }
    // Opened to read and write: where flock is a lock on the whole file
    // (NFS) it is a write lock, which a file open only to read cannot take
    // (EBADF).
    fd = ::open(file.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  }
  if (fd < 0) {
    attempt.error = errno;
    // A file that was there and is not now went away meanwhile. A creating
    // open that finds no such file or folder lacks the folder to make it
    // in: no file went, and trying again changes nothing.
    attempt.outcome = attempt.error == ENOENT && existing ? FileLockTry::Outcome::gone : FileLockTry::Outcome::failed;
    // A link in its place is no file to lock (O_NOFOLLOW says ELOOP).
    attempt.notAFile = attempt.error == ELOOP;
    return attempt;
  }
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    attempt.notAFile = true;
    return attempt;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    attempt.error = errno;
    if (attempt.error == EWOULDBLOCK) {
      attempt.outcome = FileLockTry::Outcome::held;
      attempt.fd = fd;
    } else {
      ::close(fd);
    }
    return attempt;
  }
  struct stat named {};
  if (::lstat(file.constData(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
    ::close(fd);
    attempt.outcome = FileLockTry::Outcome::gone;
    return attempt;
  }
  attempt.outcome = FileLockTry::Outcome::locked;
  attempt.fd = fd;
  return attempt;
}
#endif

bool setAsideSpecialFile(const QString& path, const QString& logPrefix, QString* movedTo) {
  if (movedTo != nullptr) movedTo->clear();
  if (storedFileKind(path) != StoredFileKind::special) return true;
  const QString aside = path + QStringLiteral(".not-a-file");
  // A rename neither opens the file nor follows a link at `aside`, which it
  // replaces.
#ifdef Q_OS_UNIX
  const bool moved = ::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0;
#else
  QFile::remove(aside);
  const bool moved = QFile::rename(path, aside);
#endif
  if (moved) {
    qWarning().noquote() << logPrefix + QStringLiteral(": ") + path +
                                QStringLiteral(" is not a regular file (a FIFO, device or socket); moved aside to ") +
                                aside;
    if (movedTo != nullptr) *movedTo = aside;
    return true;
  }
  // Such a file holds nothing of ours: it may go.
  const bool removed = QFile::remove(path);
  qWarning().noquote() << logPrefix + QStringLiteral(": ") + path +
                              (removed ? QStringLiteral(" is not a regular file (a FIFO, device or socket); removed")
                                       : QStringLiteral(" is not a regular file and cannot be moved; not opened"));
  return removed;
}

namespace {

// Renames `from` to `to` without opening or following either; false when
// `to` is taken by something the rename cannot replace.
bool renameEntry(const QString& from, const QString& to) {
#ifdef Q_OS_UNIX
  return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#else
  return QFile::rename(from, to);
#endif
}

QString kindWords(StoredFileKind kind) {
  switch (kind) {
    case StoredFileKind::link: return QStringLiteral("a symbolic link (its target left untouched)");
    case StoredFileKind::folder: return QStringLiteral("a folder");
    default: return QStringLiteral("not a regular file (a FIFO, device or socket)");
  }
}

}  // namespace

bool setAsideNotAFile(const QString& path, const QString& logPrefix, QString* movedTo) {
  if (movedTo != nullptr) movedTo->clear();
  const StoredFileKind kind = storedFileKind(path);
  if (kind == StoredFileKind::special) return setAsideSpecialFile(path, logPrefix, movedTo);
  if (kind != StoredFileKind::link && kind != StoredFileKind::folder) return true;
  // A rename moves the link itself (or the folder with what it holds); an
  // older entry at a name it takes is replaced only when it is no folder.
  const QString base = path + QStringLiteral(".not-a-file");
  for (int n = 1; n <= 9; ++n) {
    const QString aside = n == 1 ? base : base + QStringLiteral("-%1").arg(n);
    const StoredFileKind there = storedFileKind(aside);
    if (there == StoredFileKind::folder) continue;
    if (there != StoredFileKind::missing && kind == StoredFileKind::folder && !QFile::remove(aside)) continue;
    if (!renameEntry(path, aside)) continue;
    qWarning().noquote() << logPrefix + QStringLiteral(": ") + path + QStringLiteral(" is ") + kindWords(kind) +
                                QStringLiteral("; moved aside to ") + aside;
    if (movedTo != nullptr) *movedTo = aside;
    return true;
  }
  // A link holds nothing of ours: it may go, its target untouched.
  const bool removed = kind == StoredFileKind::link && QFile::remove(path);
  qWarning().noquote() << logPrefix + QStringLiteral(": ") + path + QStringLiteral(" is ") + kindWords(kind) +
                              (removed ? QStringLiteral("; removed") : QStringLiteral(" that cannot be moved; not used"));
  return removed;
}

namespace {

#ifdef Q_OS_UNIX
// The process's file-creation mask, read without changing it (umask() can
// only be read by setting it, which races with other threads).
mode_t creationMask() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (status.open(QIODevice::ReadOnly)) {
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (!line.startsWith("Umask:")) continue;
      bool ok = false;
      const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
      if (ok) return static_cast<mode_t>(mask & 0777);
    }
  }
  return 022;
}

// The mode of a file that everyone may read: the one the file it replaces
// had (a player who narrowed it keeps it narrow, as a save through QSaveFile
// does), or for a new file 0644 within the creation mask.
mode_t sharedFileMode(const QByteArray& target) {
  struct stat existing {};
  if (::lstat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode)) return existing.st_mode & 0777;
  return 0644 & ~creationMask();
}

void syncFolder(const QByteArray& folder) {
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
#endif

}  // namespace

bool writeStoredFile(const QString& path, const QString& root, const QByteArray& bytes, StoredFileAccess access,
                     const QString& logPrefix, const QString& modeOf, QString* why) {
  const auto fail = [why](const QString& cause) {
    if (why != nullptr) *why = cause;
    return false;
  };
  if (!fitsFileSizeLimit(bytes.size())) return fail(QStringLiteral("it is larger than the file-size limit"));
  // The new file is made in the folder it is renamed in: a linked folder on
  // the way would put it elsewhere.
  if (!removeStoredFileLinks(path, root, logPrefix))
    return fail(QStringLiteral("a symbolic link on the way could not be removed"));
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) return fail(QStringLiteral("the folder %1 could not be made").arg(folder));
  const QFileDevice::Permissions mode =
      access == StoredFileAccess::ownerOnly
          ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
          : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
#ifdef Q_OS_UNIX
  const QByteArray target = QFile::encodeName(path);
  // mkostemp creates the file new (O_EXCL), owner-only, before a byte is in it.
  QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".") + QFileInfo(path).fileName() +
                                                            QStringLiteral(".XXXXXX")));
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return fail(QStringLiteral("no new file can be made in %1: %2").arg(folder, qt_error_string(errno)));
  // The step that failed first, and its errno.
  QString failed;
  int error = 0;
  const auto step = [&](bool done, const char* what) {
    if (!done && failed.isEmpty()) {
      failed = QString::fromLatin1(what);
      error = errno;
    }
    return done;
  };
  bool ok = access == StoredFileAccess::ownerOnly ||
            step(::fchmod(fd, sharedFileMode(modeOf.isEmpty() ? target : QFile::encodeName(modeOf))) == 0,
                 "setting the new file's mode");
  // Every byte is accounted for: a write cut short by a full disk or a
  // file-size limit is no whole file.
  qint64 done = 0;
  while (ok && done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    if (!step(n > 0, "writing the new file")) {
      ok = false;
      break;
    }
    done += n;
  }
  struct stat info {};
  ok = ok && step(::fsync(fd) == 0, "flushing the new file") && step(::fstat(fd, &info) == 0, "reading the new file's size");
  if (ok && info.st_size != bytes.size()) {
    errno = EIO;
    ok = step(false, "writing the new file");
  }
  ok = step(::close(fd) == 0, "closing the new file") && ok;
  ok = ok && step(::rename(name.constData(), target.constData()) == 0, "renaming the new file into place");
  if (!ok) ::unlink(name.constData());
  // The new name is on disk too before this returns: a file written next
  // (a cleaned file after the copy of the old one) never outlives it.
  if (ok) syncFolder(QFile::encodeName(folder));
  Q_UNUSED(mode)
  if (!ok) return fail(QStringLiteral("%1 failed: %2").arg(failed, qt_error_string(error)));
  return true;
#else
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
  file.setPermissions(!modeOf.isEmpty() && QFileInfo(modeOf).isFile() ? QFileInfo(modeOf).permissions() : mode);
  if (file.write(bytes) == bytes.size() && file.commit() && QFileInfo(path).size() == bytes.size()) return true;
  return fail(file.errorString());
#endif
}

void ignoreFileSizeSignal() {
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool fitsFileSizeLimit(qint64 bytes) {
#ifdef Q_OS_UNIX
  rlimit limit{};
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
  return bytes >= 0 && static_cast<rlim_t>(bytes) <= limit.rlim_cur;
#else
  Q_UNUSED(bytes)
  return true;
#endif
}

KeptFileNotices& KeptFileNotices::instance() {
  static KeptFileNotices notices;
  return notices;
}

void KeptFileNotices::note(const QString& keptAt) {
  pending_.append(keptAt);
  Q_EMIT noted();
}

QStringList KeptFileNotices::take() { return std::exchange(pending_, {}); }

}  // namespace zolv
