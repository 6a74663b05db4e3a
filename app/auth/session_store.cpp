#include "auth/session_store.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/stored_files.h"

namespace zolv {

std::optional<std::string> FileSessionStore::load() {
  if (storedFileThroughLink(path_, root_)) {
    qWarning().noquote() << "auth: session file is reached through a symbolic link; not read";
    return std::nullopt;
  }
  switch (storedFileKind(path_)) {
    case StoredFileKind::missing: return std::nullopt;
    case StoredFileKind::regular: break;
    default:
      // A FIFO would hold the read (and the start-up) for good.
      qWarning().noquote() << "auth: session file is not a regular file; not read";
      return std::nullopt;
  }
  const std::optional<StoredFileRead> read = readStoredFile(path_, kMaxSessionFileBytes);
  if (!read) {
    qWarning().noquote() << "auth: session file unreadable";
    return std::nullopt;
  }
  if (read->tooLarge) {
    qWarning().noquote() << "auth: session file larger than" << kMaxSessionFileBytes << "bytes; ignored";
    return std::nullopt;
  }
  return read->bytes.toStdString();
}

void FileSessionStore::save(const std::string& text) {
  // What the next start would not read is not written.
  if (static_cast<qint64>(text.size()) > kMaxSessionFileBytes) {
    qWarning().noquote() << "auth: session file not written: the session is over" << kMaxSessionFileBytes << "bytes";
    return;
  }
  // QSaveFile writes to a link's target: the link goes first.
  if (!fitsFileSizeLimit(static_cast<qint64>(text.size())) ||
      !removeStoredFileLinks(path_, root_, QStringLiteral("auth")) ||
      !setAsideSpecialFile(path_, QStringLiteral("auth"))) {
    qWarning().noquote() << "auth: session file not written";
    return;
  }
  QDir().mkpath(QFileInfo(path_).absolutePath());
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly)) {
    qWarning().noquote() << "auth: session file not written:" << file.errorString();
    return;
  }
  // The temporary file gets owner-only rights before any secret is in it;
  // the rename keeps them.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // A write cut short (a full disk) is reported by Qt as a whole one: the
  // size is checked after the commit, and a cut file is not left behind.
  if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
      !file.commit()) {
    qWarning().noquote() << "auth: session file not written:" << file.errorString();
  } else if (QFileInfo(path_).size() != static_cast<qint64>(text.size())) {
    qWarning().noquote() << "auth: session file not written: it was cut short";
    QFile::remove(path_);
  }
}

void FileSessionStore::clear() {
  if (QFile::exists(path_) && !QFile::remove(path_)) {
    qWarning().noquote() << "auth: session file not removed";
  }
}

}  // namespace zolv
