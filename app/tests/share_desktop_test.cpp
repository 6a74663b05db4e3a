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

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>

#include "event_loop_support.h"
#include "offline_store_test_support.h"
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

// A result shared through the desktop's share dialog, in a window of its
// own: the picture of a small label, its dialog open until `close`.
struct OpenShare {
  QWidget window;
  DesktopShareService service{&window};
  ScopedShareService scoped{&service};
  QFuture<void> sharing;
  ShareSheetPanel* panel = nullptr;
  QString path;  // of the shared picture, as the dialog shows it

  OpenShare() {
    window.resize(800, 600);
    window.show();
    auto* capture = new QLabel(QStringLiteral("7\u20133"), &window);
    capture->resize(120, 80);
    capture->show();
    sharing = captureAndShareResult(capture, QStringLiteral("I just won"), QStringLiteral("3v3"));
    if (ModalOverlay* sheet = ModalOverlay::find(&window, kShareSheetName)) {
      panel = qobject_cast<ShareSheetPanel*>(sheet->content());
    }
    if (panel != nullptr) path = QDir::fromNativeSeparators(panel->pathLabel()->text());
  }
  // Closes the dialog and waits for the share to finish.
  void close() {
    click(panel->closeButton());
    spinUntil([this] { return sharing.isFinished(); });
  }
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
  const qint64 before = QDateTime::currentMSecsSinceEpoch();
  OpenShare share;
  const qint64 after = QDateTime::currentMSecsSinceEpoch();
  ASSERT_NE(share.panel, nullptr);
  const QString& path = share.path;
  EXPECT_EQ(QFileInfo(path).absolutePath(), folder);
  for (qint64 ms = before; ms <= after; ++ms) {
    EXPECT_NE(QFileInfo(path).fileName(), "zolv-share-" + QString::number(ms) + ".png");
  }
  EXPECT_EQ(storedFileKind(path), StoredFileKind::regular);
  EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
  EXPECT_FALSE(share.panel->pictureLabel()->pixmap().isNull());
  share.close();
  EXPECT_TRUE(share.sharing.isFinished());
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
  OpenShare share;
  ASSERT_NE(share.panel, nullptr);
  QFile left(QDir(QFileInfo(share.path).absolutePath()).filePath("zolv-share-left.png"));
  ASSERT_TRUE(left.open(QIODevice::WriteOnly));
  left.close();
  removeOldSharePictures();
  EXPECT_FALSE(left.exists());
  EXPECT_TRUE(QFile::exists(share.path));
  share.close();
  EXPECT_FALSE(QFile::exists(share.path));
}

// Installs, for this thread, a filter that answers each flock with `action`
// and lets every other call through. What seccomp answers (with
// SECCOMP_FILTER_FLAG_NEW_LISTENER in `flags`, the listener's descriptor), or
// -1 when the system takes no such filter.
long filterFlock(__u32 action, unsigned flags) {
#if defined(__x86_64__)
  constexpr __u32 kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr __u32 kArch = AUDIT_ARCH_AARCH64;
#else
  return -1;
#endif
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_flock, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, action),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
  return ::syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, flags, &filter);
}

// From here on every flock of this thread fails with ENOLCK, as it does on
// a file system without locks. False when the system takes no such filter.
bool failEveryFlock() { return filterFlock(SECCOMP_RET_ERRNO | (ENOLCK & SECCOMP_RET_DATA), 0) >= 0; }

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

// Whether the file open at `fd` in this process is open only to read.
bool openOnlyToRead(int fd) {
  std::FILE* info = std::fopen(("/proc/self/fdinfo/" + std::to_string(fd)).c_str(), "r");
  if (info == nullptr) return false;
  unsigned flags = 0;
  char line[128];
  bool found = false;
  while (!found && std::fgets(line, sizeof line, info) != nullptr) found = std::sscanf(line, "flags: %o", &flags) == 1;
  std::fclose(info);
  return found && (flags & O_ACCMODE) == O_RDONLY;
}

// From here on a flock of this thread acts as on NFS, where flock is a lock
// on the whole file taken as a write lock: on a file open only to read it
// fails with EBADF, and any other runs as usual. Each flock is held for a
// thread of this process to answer from the file's open mode. False when
// the system takes no such filter.
bool flockAsOnNfs() {
  const long listener = filterFlock(SECCOMP_RET_USER_NOTIF, SECCOMP_FILTER_FLAG_NEW_LISTENER);
  if (listener < 0) return false;
  // The answering thread never calls flock itself.
  std::thread([fd = static_cast<int>(listener)] {
    for (;;) {
      seccomp_notif request{};
      if (::ioctl(fd, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
        if (errno == EINTR) continue;
        return;
      }
      seccomp_notif_resp response{};
      response.id = request.id;
      if (openOnlyToRead(static_cast<int>(request.data.args[0]))) {
        response.error = -EBADF;
      } else {
        response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
      }
      ::ioctl(fd, SECCOMP_IOCTL_NOTIF_SEND, &response);
    }
  }).detach();
  return true;
}

// On NFS the clearing still tells a left picture from one that a running
// share holds: the left one goes, the held one stays. (In a child process,
// as above.)
TEST(DesktopShare, OnNfsTheClearingStillRemovesALeftPicture) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        QTemporaryDir data;
        const DataDirFor restore(data);
        const QDir folder(sharePictureFolder());
        QDir().mkpath(folder.path());
        const QString left = folder.filePath(QStringLiteral("zolv-share-left.png"));
        const QString held = folder.filePath(QStringLiteral("zolv-share-held.png"));
        QFile(left).open(QIODevice::WriteOnly);
        QFile holder(held);
        const bool holding = holder.open(QIODevice::ReadWrite) && ::flock(holder.handle(), LOCK_EX | LOCK_NB) == 0;
        const bool filtered = flockAsOnNfs();
        // The filter acts: a file open only to read takes no lock.
        QFile reader(left);
        const bool readOnlyRefused =
            reader.open(QIODevice::ReadOnly) && ::flock(reader.handle(), LOCK_EX | LOCK_NB) != 0 && errno == EBADF;
        reader.close();
        removeOldSharePictures();
        const bool leftGone = !QFile::exists(left);
        const bool heldKept = QFile::exists(held);
        holder.close();
        data.remove();
        std::fprintf(stderr, "%s\n",
                     !filtered || !holding || !readOnlyRefused ? "no NFS-like flock"
                     : leftGone && heldKept                     ? "the left picture went, the held one stayed"
                     : leftGone                                 ? "the held picture went"
                                                                : "the left picture stayed");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "the left picture went, the held one stayed");
}

// The clearing follows no link: where the cache folder or the picture folder
// in it is a symbolic link, nothing is cleared through it (its target's
// pictures stay), and one line says so. The next shared picture is written
// in a folder of the app's own: the link goes, its target untouched.
TEST(DesktopShare, TheClearingAndTheNextPictureFollowNoLink) {
  for (const bool linkTheCache : {true, false}) {
    SCOPED_TRACE(linkTheCache ? "the cache folder is a link" : "the picture folder is a link");
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const DataDirFor restore(data);
    const QString cache = data.filePath("zolv-cache");
    const QString elsewhere = data.filePath("elsewhere");
    const QString target = linkTheCache ? elsewhere : elsewhere + "/share";
    const QString theirs = elsewhere + "/share/zolv-share-theirs.png";
    ASSERT_TRUE(QDir().mkpath(elsewhere + "/share"));
    {
      QFile file(theirs);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("not ours");
    }
    ASSERT_TRUE(linkTheCache || QDir().mkpath(cache));
    const QString link = linkTheCache ? cache : cache + "/share";
    ASSERT_TRUE(QFile::link(target, link));

    testing_support::LogCapture log;
    removeOldSharePictures();
    EXPECT_TRUE(QFile::exists(theirs));
    const auto said = log.startingWith("share:");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("symbolic link"), std::string::npos) << said[0];

    OpenShare share;
    ASSERT_NE(share.panel, nullptr);
    EXPECT_EQ(QFileInfo(share.path).absolutePath(), cache + "/share");
    EXPECT_EQ(storedFileKind(link), StoredFileKind::folder);
    EXPECT_EQ(storedFileKind(share.path), StoredFileKind::regular);
    EXPECT_EQ(QDir(elsewhere + "/share").entryList(QDir::Files | QDir::System | QDir::Hidden),
              QStringList{"zolv-share-theirs.png"});
    share.close();
    EXPECT_FALSE(QFile::exists(share.path));
    QFile kept(theirs);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "not ours");
  }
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
