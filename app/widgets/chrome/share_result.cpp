#include "widgets/chrome/share_result.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QWidget>

#include <stdexcept>

#include "platform/share_service.h"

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

QString shareResultFilePath(qint64 epochMs) {
  return QDir(QDir::tempPath()).filePath("zolv-share-" + QString::number(epochMs) + ".png");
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
  const QString path = shareResultFilePath(QDateTime::currentMSecsSinceEpoch());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
    return failed("could not write " + path + ": " + file.errorString());
  }
  file.close();
  try {
    return shareService().share(ShareRequest{text, title, path, QStringLiteral("image/png")});
  } catch (const std::exception& error) {
    return failed(QString::fromUtf8(error.what()));
  }
}

}  // namespace zolv
