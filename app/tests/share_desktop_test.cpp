// The desktop's share dialog: the text as plain text, "Copy" to the
// clipboard, the picture and its path for a result, and closing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "event_loop_support.h"
#include "share/desktop_share_service.h"
#include "shell_services.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/modal_overlay.h"
#include "platform/stored_files.h"
#include "widgets/chrome/share_invite.h"
#include "widgets/chrome/share_result.h"

namespace zolv::share_desktop_test {
namespace {

void click(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

TEST(DesktopShare, AnInviteShowsItsPlainTextAndCopiesItThenCloses) {
  QWidget window;
  window.resize(800, 600);
  window.show();
  DesktopShareService service(&window);
  ShareRequest request;
  request.text = QStringLiteral("<b>x</b>\n") + matchInviteShareMessage(QStringLiteral("ab12"));
  bool closed = false;
  service.share(request).then([&closed] { closed = true; });
  ModalOverlay* sheet = ModalOverlay::find(&window, kShareSheetName);
  ASSERT_NE(sheet, nullptr);
  auto* panel = qobject_cast<ShareSheetPanel*>(sheet->content());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->textLabel()->textFormat(), Qt::PlainText);
  EXPECT_EQ(panel->textLabel()->text(), request.text);
  EXPECT_EQ(panel->pictureLabel(), nullptr);
  click(panel->copyButton());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), request.text);
  EXPECT_EQ(panel->copyButton()->options().label, QStringLiteral("Copied"));
  click(panel->closeButton());
  spinUntil([&closed] { return closed; });
  EXPECT_TRUE(closed);
}

TEST(DesktopShare, AResultShowsThePictureAndItsPath) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("zolv-share-1.png"));
  QImage picture(60, 40, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(path));
  QWidget window;
  window.resize(800, 600);
  window.show();
  DesktopShareService service(&window);
  service.share({QStringLiteral("I just won"), QStringLiteral("3v3"), path, QStringLiteral("image/png")});
  auto* panel = qobject_cast<ShareSheetPanel*>(ModalOverlay::find(&window, kShareSheetName)->content());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->titleLabel()->text(), QStringLiteral("3v3"));
  ASSERT_NE(panel->pictureLabel(), nullptr);
  EXPECT_FALSE(panel->pictureLabel()->pixmap().isNull());
  EXPECT_EQ(panel->pathLabel()->text(), QDir::toNativeSeparators(path));
}

// Points ZOLV_DATA_DIR at `zolv` in the given folder for a test's length,
// then puts back what was there.
struct DataDirFor {
  const QByteArray previous = qgetenv("ZOLV_DATA_DIR");
  explicit DataDirFor(const QTemporaryDir& data) { qputenv("ZOLV_DATA_DIR", data.filePath("zolv").toUtf8()); }
  ~DataDirFor() { previous.isNull() ? qunsetenv("ZOLV_DATA_DIR") : qputenv("ZOLV_DATA_DIR", previous); }
};

// A shared result's picture lies in the app's own cache folder, only for its
// owner, under a name no clock tells in advance, and goes when the dialog
// closes; what an earlier run left there goes at the next start (a link
// among it without its target).
TEST(DesktopShare, TheSharedPictureIsPrivateFreshAndGoesWithTheDialog) {
  QTemporaryDir data;
  ASSERT_TRUE(data.isValid());
  const DataDirFor restore(data);
  const QString folder = data.filePath("zolv-cache/share");
  QWidget window;
  window.resize(800, 600);
  window.show();
  DesktopShareService service(&window);
  ScopedShareService scoped(&service);
  auto* capture = new QLabel(QStringLiteral("7\u20133"), &window);
  capture->resize(120, 80);
  capture->show();
  const qint64 before = QDateTime::currentMSecsSinceEpoch();
  QFuture<void> sharing = captureAndShareResult(capture, QStringLiteral("I just won"), QStringLiteral("3v3"));
  const qint64 after = QDateTime::currentMSecsSinceEpoch();
  auto* panel = qobject_cast<ShareSheetPanel*>(ModalOverlay::find(&window, kShareSheetName)->content());
  ASSERT_NE(panel, nullptr);
  const QString path = QDir::fromNativeSeparators(panel->pathLabel()->text());
  EXPECT_EQ(QFileInfo(path).absolutePath(), folder);
  for (qint64 ms = before; ms <= after; ++ms) {
    EXPECT_NE(QFileInfo(path).fileName(), "zolv-share-" + QString::number(ms) + ".png");
  }
  EXPECT_EQ(storedFileKind(path), StoredFileKind::regular);
  EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
  EXPECT_FALSE(panel->pictureLabel()->pixmap().isNull());
  click(panel->closeButton());
  spinUntil([&sharing] { return sharing.isFinished(); });
  EXPECT_TRUE(sharing.isFinished());
  EXPECT_FALSE(QFile::exists(path));

  const QString photo = data.filePath("photo.png");
  {
    QFile file(photo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not ours");
    QFile left(QDir(folder).filePath("zolv-share-left.png"));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(QFile::link(photo, QDir(folder).filePath("zolv-share-linked.png")));
  removeOldSharePictures();
  EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden).isEmpty());
  QFile kept(photo);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "not ours");
}

// Every start clears what earlier runs left, also a start beside a running
// app: a picture whose share dialog is still open (in this run or another)
// stays until that dialog closes.
TEST(DesktopShare, APictureStillBeingSharedOutlivesTheClearing) {
  QTemporaryDir data;
  ASSERT_TRUE(data.isValid());
  const DataDirFor restore(data);
  QWidget window;
  window.resize(800, 600);
  window.show();
  DesktopShareService service(&window);
  ScopedShareService scoped(&service);
  auto* capture = new QLabel(QStringLiteral("7\u20133"), &window);
  capture->resize(120, 80);
  capture->show();
  QFuture<void> sharing = captureAndShareResult(capture, QStringLiteral("I just won"));
  auto* panel = qobject_cast<ShareSheetPanel*>(ModalOverlay::find(&window, kShareSheetName)->content());
  ASSERT_NE(panel, nullptr);
  const QString path = QDir::fromNativeSeparators(panel->pathLabel()->text());
  QFile left(QDir(QFileInfo(path).absolutePath()).filePath("zolv-share-left.png"));
  ASSERT_TRUE(left.open(QIODevice::WriteOnly));
  left.close();
  removeOldSharePictures();
  EXPECT_FALSE(left.exists());
  EXPECT_TRUE(QFile::exists(path));
  click(panel->closeButton());
  spinUntil([&sharing] { return sharing.isFinished(); });
  EXPECT_FALSE(QFile::exists(path));
}

// From here on every flock of this thread fails with ENOLCK, as it does on
// a file system without locks. False when the system takes no such filter.
bool failEveryFlock() {
#if defined(__x86_64__)
  constexpr __u32 kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr __u32 kArch = AUDIT_ARCH_AARCH64;
#else
  return false;
#endif
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (ENOLCK & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

// Where no lock can be had (a file system without locks: every flock fails
// with ENOLCK), nothing tells a left picture from one that a running share
// still shows: the clearing leaves them all. (In a child process: the filter
// stays with the process that took it.)
TEST(DesktopShare, WithoutLocksTheClearingLeavesEveryPicture) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        QTemporaryDir data;
        const DataDirFor restore(data);
        const QString picture = QDir(sharePictureFolder()).filePath(QStringLiteral("zolv-share-left.png"));
        QDir().mkpath(sharePictureFolder());
        QFile(picture).open(QIODevice::WriteOnly);
        const bool filtered = failEveryFlock();
        removeOldSharePictures();
        const bool kept = QFile::exists(picture);
        data.remove();
        std::fprintf(stderr, "%s\n", !filtered ? "no flock filter" : kept ? "the picture stays" : "the picture went");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "the picture stays");
}

TEST(DesktopShare, TheShellInstallsTheShareDialogForTheRun) {
  {
    ShellServices services({}, false);
    services.installOutputs();
    EXPECT_NE(dynamic_cast<DesktopShareService*>(&shareService()), nullptr);
  }
  EXPECT_EQ(dynamic_cast<DesktopShareService*>(&shareService()), nullptr);
}

TEST(DesktopShare, WithoutAWindowTheShareFails) {
  DesktopShareService service;
  if (QApplication::activeWindow() != nullptr) GTEST_SKIP() << "a window is active";
  EXPECT_THROW(service.share({QStringLiteral("x"), {}, {}, {}}).waitForFinished(), std::runtime_error);
}

}  // namespace
}  // namespace zolv::share_desktop_test
