#include "auth/session_store.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zolv {

std::optional<std::string> FileSessionStore::load() {
  QFile file(path_);
  if (!file.exists()) {
    return std::nullopt;
  }
  if (file.size() > kMaxSessionFileBytes) {
    qWarning().noquote() << "auth: session file larger than" << kMaxSessionFileBytes << "bytes; ignored";
    return std::nullopt;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    qWarning().noquote() << "auth: session file unreadable:" << file.errorString();
    return std::nullopt;
  }
  return file.read(kMaxSessionFileBytes).toStdString();
}

void FileSessionStore::save(const std::string& text) {
  QDir().mkpath(QFileInfo(path_).absolutePath());
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly)) {
    qWarning().noquote() << "auth: session file not written:" << file.errorString();
    return;
  }
  // The temporary file gets owner-only rights before any secret is in it;
  // the rename keeps them.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  file.write(text.data(), static_cast<qint64>(text.size()));
  if (!file.commit()) {
    qWarning().noquote() << "auth: session file not written:" << file.errorString();
  }
}

void FileSessionStore::clear() {
  if (QFile::exists(path_) && !QFile::remove(path_)) {
    qWarning().noquote() << "auth: session file not removed";
  }
}

}  // namespace zolv
