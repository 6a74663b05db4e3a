#include "auth/session_store.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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
  // A folder in the file's place would stop every save (a file is never
  // renamed over a folder), and it may hold the player's own files: it is
  // moved aside whole, and the player is told where it went. (Only where no
  // link leads to it: a linked folder on the way goes in the write below.)
  QString movedAside;
  if (!storedFileThroughLink(path_, root_) && storedFileKind(path_) == StoredFileKind::folder &&
      setAsideNotAFile(path_, QStringLiteral("auth"), &movedAside) && !movedAside.isEmpty()) {
    KeptFileNotices::instance().note(movedAside);
  }
  // Owner-only before any secret is in it; a link or a FIFO in the file's
  // place is replaced, never written through or opened.
  QString why;
  if (!writeStoredFile(path_, root_, QByteArray::fromStdString(text), StoredFileAccess::ownerOnly,
                       QStringLiteral("auth"), {}, &why)) {
    qWarning().noquote() << "auth: session file not written:" << why;
  }
}

void FileSessionStore::clear() {
  if (QFile::exists(path_) && !QFile::remove(path_)) {
    qWarning().noquote() << "auth: session file not removed";
  }
}

}  // namespace zolv
