#pragma once

// The files the client keeps in its data folder are written only there.
// A stored file that is a symbolic link (or that lies below a folder that is
// one) is never followed: the link goes, its target stays as it was, and a
// regular file takes its place at the next write.
//
// When a damaged stored file is set aside or reset, where the old one was
// kept is noted here, so that the home screen can tell the player once.

#include <QObject>
#include <QString>
#include <QStringList>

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
