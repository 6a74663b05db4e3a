#include "platform/stored_files.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <csignal>
#ifdef Q_OS_UNIX
#include <sys/resource.h>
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
