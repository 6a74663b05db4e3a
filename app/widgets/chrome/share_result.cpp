#include "widgets/chrome/share_result.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryFile>
#include <QWidget>

#include <memory>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/key_value_store.h"
#include "platform/share_service.h"
#include "platform/stored_files.h"

namespace zolv {

namespace {

constexpr double kPixelRatio = 3;

QString withLink(const QString& text) { return text + "\n" + QString::fromLatin1(kProductSiteUrl); }

QString scoreText(std::array<int, 2> score) { return QString::number(score[0]) + u'\u2013' + QString::number(score[1]); }

QFuture<void> failed(const QString& why) {
  return QtFuture::makeExceptionalFuture<void>(std::make_exception_ptr(std::runtime_error(why.toStdString())));
}

}  // namespace

QString kavroMatchShareMessage(bool won, std::array<int, 2> score) {
  if (won) return withLink("I just won a match of 2v2 " + scoreText(score) + "!");
  return withLink("Full-time in 2v2 " + scoreText(score));
}

QString kavroRoundShareMessage(bool gKot, bool won, bool kot, std::array<int, 2> score) {
  const QString s = scoreText(score);
  if (won && gKot) return withLink("I just won " + s + QStringLiteral(" in 2v2 \u2014 G-Kot!"));
  if (won && kot) return withLink("I just won " + s + " in 2v2!");
  if (won) return withLink("I won this round of 2v2 " + s + "!");
  return withLink(QStringLiteral("What a round \u2014 ") + s + " in 2v2");
}

QString yornMatchShareMessage(bool won) {
  return withLink(won ? QStringLiteral("I just won a match of 3v3!") : QStringLiteral("Match over in 3v3"));
}

QString yornHandShareMessage(const QString& effectLine, bool ours, bool /*awardedLeads*/, int /*points*/) {
  if (ours) return withLink(effectLine + QStringLiteral(" in 3v3 \u2014 good for us!"));
  return withLink(effectLine + " in 3v3");
}

QString sharePictureFolder() {
  const QString cache = appCacheFolder();
  return cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("share"));
}

namespace {

const QString kShareLog = QStringLiteral("share");
const QString kSharePictureTemplate = QStringLiteral("zolv-share-XXXXXX.png");

// The cache folder and the picture folder in it are the app's own: a link
// at either leads elsewhere and is never followed. This is the folder above
// them, where the app's own stretch begins.
QString cacheFolderParent() { return QFileInfo(QDir::cleanPath(appCacheFolder())).absolutePath(); }

// The picture folder, made when missing; a link in its place or in the
// cache folder's goes (its target untouched), never written through. Empty
// when it cannot be had.
QString readySharePictureFolder() {
  const QString folder = sharePictureFolder();
  if (folder.isEmpty() || !removeStoredFileLinks(folder, cacheFolderParent(), kShareLog)) return {};
  if (!QDir().mkpath(folder) || storedFileKind(folder) != StoredFileKind::folder) return {};
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return folder;
}

}  // namespace

namespace {

// Removes the picture at `path` unless a running share holds it. Removing a
// name never follows it: a link goes, its target stays; what is no regular
// file goes unopened.
void removeUnheldPicture(const QString& path) {
#ifdef Q_OS_UNIX
  if (storedFileKind(path) == StoredFileKind::regular) {
    // A share holds its picture's lock until its dialog closes, and the
    // system lets go of it when that run ends, however it ends. Only a lock
    // this start takes tells that no share holds it: a picture whose lock
    // cannot be had (held, or no locks on this file system, or no open)
    // stays, and so does one gone meanwhile.
    const FileLockTry attempt = tryLockFile(path, LockOpen::existing);
    if (attempt.outcome == FileLockTry::Outcome::locked) QFile::remove(path);
    if (attempt.fd >= 0) ::close(attempt.fd);
    // What took the picture's name meanwhile and is no regular file (a
    // link, a FIFO) is no share's: it goes as below.
    if (attempt.outcome != FileLockTry::Outcome::failed || !attempt.notAFile) return;
  }
#endif
  QFile::remove(path);
}

// Marks the picture open in `file` as held by this run's share, for as long
// as the file stays open. False when it was removed before it was held.
bool holdPicture(QFile& file) {
#ifdef Q_OS_UNIX
  struct stat info {};
  return ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0 && ::fstat(file.handle(), &info) == 0 && info.st_nlink > 0;
#else
  Q_UNUSED(file)
  return true;
#endif
}

}  // namespace

void removeOldSharePictures() {
  const QString folder = sharePictureFolder();
  if (folder.isEmpty()) return;
  // Through a link the pictures would be cleared in another folder, which
  // may hold files of the same names that are none of ours.
  if (storedFileThroughLink(folder, cacheFolderParent())) {
    qWarning().noquote() << kShareLog + QStringLiteral(": ") + folder +
                                QStringLiteral(" is reached through a symbolic link; no old picture is cleared there");
    return;
  }
  if (storedFileKind(folder) != StoredFileKind::folder) return;
  const QDir dir(folder);
  for (const QString& name : dir.entryList({QStringLiteral("zolv-share-*.png")},
                                           QDir::Files | QDir::System | QDir::Hidden)) {
    removeUnheldPicture(dir.filePath(name));
  }
}

QFuture<void> captureAndShareResult(QWidget* capture, const QString& text, const QString& title) {
  if (capture == nullptr || !capture->isVisible() || capture->size().isEmpty()) return QtFuture::makeReadyFuture();
  QByteArray bytes;
  {
    QImage image(capture->size() * kPixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(kPixelRatio);
    image.fill(Qt::transparent);
    capture->render(&image);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
  }
  if (bytes.isEmpty()) return QtFuture::makeReadyFuture();
  const QString folder = readySharePictureFolder();
  if (folder.isEmpty()) return failed(QStringLiteral("no folder to write the shared picture in"));
  // A fresh name, created new (O_EXCL, owner only): a file or a link
  // planted under a name ahead of time is never opened. It stays open, and
  // held, while the share is: another start's clean-up passes it by.
  auto file = std::make_shared<QTemporaryFile>(QDir(folder).filePath(kSharePictureTemplate));
  file->setAutoRemove(false);
  // The name is asked for before the hold: Qt may open the file unnamed
  // and give it its name only then.
  if (!file->open() || file->fileName().isEmpty() || !holdPicture(*file) || file->write(bytes) != bytes.size() ||
      !file->flush()) {
    const QString why = "could not write the shared picture in " + folder + ": " + file->errorString();
    if (!file->fileName().isEmpty()) file->remove();
    return failed(why);
  }
  const QString path = file->fileName();
  QFuture<void> shared;
  try {
    shared = shareService().share(ShareRequest{text, title, path, QStringLiteral("image/png")});
  } catch (const std::exception& error) {
    file->remove();
    return failed(QString::fromUtf8(error.what()));
  }
  // The picture is needed while the share is open; a run that ends first
  // leaves it to the next start's clean-up.
  return shared.then([file](QFuture<void> finished) {
    file->remove();
    file->close();
    finished.waitForFinished();
  });
}

}  // namespace zolv
