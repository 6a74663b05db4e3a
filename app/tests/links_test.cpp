// Links into the app: join codes, web links, the URL scheme registration and
// the single-instance handover.

#include "tests/test_paths.h"
#include <gtest/gtest.h>

#include "event_loop_support.h"
#include "fifo_watchdog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "auth/session_store.h"
#include "deep_links.h"
#include "desktop_url_scheme.h"
#include "platform/stored_files.h"
#include "single_instance.h"
#include "testing/doubles/platform_fakes.h"
#include "tests/offline_store_test_support.h"

namespace zolv::links_test {
namespace {

QStringList* openerLog = nullptr;
void captureOpenerLog(QtMsgType, const QMessageLogContext&, const QString& message) {
  if (openerLog != nullptr) openerLog->append(message);
}

// The opener starts and only its exit tells: a failing exit and an opener
// that cannot start print the address for the player; a good exit prints
// nothing.
TEST(Links, AWebLinkThatDidNotOpenIsPrintedForThePlayer) {
  const QUrl url(QStringLiteral("https://example.test/sign-in?x=1"));
  const QString printed =
      QStringLiteral("links: the system could not open a web link; open it by hand: https://example.test/sign-in?x=1");
  const struct {
    const char* opener;
    bool reported;
  } cases[] = {{"false", true}, {"true", false}, {"/nonexistent/zolv-opener", true}};
  for (const auto& c : cases) {
    QStringList log;
    openerLog = &log;
    const QtMessageHandler previous = qInstallMessageHandler(captureOpenerLog);
    DesktopUrlLauncher launcher{QString::fromLatin1(c.opener)};
    std::optional<bool> opened;
    launcher.setOnSettled([&opened](bool ok) { opened = ok; });
    launcher.open(url);
    spinUntil([&opened] { return opened.has_value(); });
    EXPECT_EQ(opened, std::optional<bool>(!c.reported)) << c.opener;
    qInstallMessageHandler(previous);
    openerLog = nullptr;
    EXPECT_EQ(log.contains(printed), c.reported) << c.opener << " " << log.join(u'|').toStdString();
  }
}

TEST(Links, JoinLinksAndWhatElseHappens) {
  struct Case {
    const char* link;
    std::optional<QString> code;
    bool opensOutside;
  };
  const std::vector<Case> cases = {
      {"playzolv://join?invite=%20ab12cd%20", "AB12CD", false},
      {"https://playzolv.com/t/join?invite=xy9", "XY9", false},
      {"https://playzolv.com/join/x?invite=q1&x=2", "Q1", false},
      {"playzolv://join", std::nullopt, false},
      {"playzolv://join?invite=", std::nullopt, false},
      {"playzolv://join?invite=%20%20", std::nullopt, false},
      {"https://playzolv.com/rules", std::nullopt, true},
      {"http://example.org/", std::nullopt, true},
      {"playzolv://login-callback#access_token=x", std::nullopt, false},
      {"https://playzolv.com/joined?invite=ab", std::nullopt, true},
      {"not a link at all", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(parseJoinCode(c.link), c.code);
    LinkSource source;
    RecordingUrlLauncher launcher;
    ScopedUrlLauncher useLauncher(&launcher);
    std::vector<QString> codes;
    DeepLinkListener listener(source);
    listener.start([&](const QString& code) { codes.push_back(code); });
    source.deliver(c.link);
    EXPECT_EQ(codes, c.code ? std::vector<QString>{*c.code} : std::vector<QString>{});
    EXPECT_EQ(launcher.opened.size(), c.opensOutside ? 1u : 0u);
  }
}

TEST(Links, TheInitialLinkComesFirst) {
  LinkSource source;
  source.setInitialLink(QStringLiteral("playzolv://join?invite=first"));
  std::vector<QString> codes;
  DeepLinkListener listener(source);
  listener.start([&](const QString& code) { codes.push_back(code); });
  source.deliver(QStringLiteral("playzolv://join?invite=second"));
  EXPECT_EQ(codes, (std::vector<QString>{"FIRST", "SECOND"}));
}

TEST(UrlScheme, WindowsRegistryOnlyWhenTheCommandDiffers) {
  const QString exe = QStringLiteral("C:\\Games\\Zolv\\app.exe");
  const QString command = QStringLiteral("\"C:\\Games\\Zolv\\app.exe\" \"%1\"");
  EXPECT_EQ(windowsOpenCommand(exe), command);
  const QStringList query = {"query", "HKCU\\Software\\Classes\\playzolv\\shell\\open\\command", "/ve"};
  {
    FakeProcessRunner runner;
    runner.answers["reg"] = {std::nullopt, 1, QString()};
    bool done = false;
    registerWindows(runner, exe, [&] { done = true; });
    spinUntil([&] { return done; });
    const std::vector<FakeProcessRunner::Call> expected = {
        {"reg", query},
        {"reg", {"add", "HKCU\\Software\\Classes\\playzolv", "/ve", "/d", "URL:Zolv Protocol", "/f"}},
        {"reg", {"add", "HKCU\\Software\\Classes\\playzolv", "/v", "URL Protocol", "/d", "", "/f"}},
        {"reg", {"add", "HKCU\\Software\\Classes\\playzolv\\shell\\open\\command", "/ve", "/d", command, "/f"}},
    };
    EXPECT_EQ(runner.calls, expected);
  }
  {
    FakeProcessRunner runner;
    runner.answers["reg"] = {std::nullopt, 0, "    (Default)    REG_SZ    " + command + "\r\n"};
    bool done = false;
    registerWindows(runner, exe, [&] { done = true; });
    spinUntil([&] { return done; });
    EXPECT_EQ(runner.calls, (std::vector<FakeProcessRunner::Call>{{"reg", query}}));
  }
  {
    FakeProcessRunner runner;
    runner.answers["reg"] = {QString("no reg here"), -1, QString()};
    bool done = false;
    registerWindows(runner, exe, [&] { done = true; });
    spinUntil([&] { return done; });
    EXPECT_TRUE(done);
    EXPECT_EQ(runner.calls.size(), 1u);
  }
}

TEST(UrlScheme, LinuxDesktopEntryKeepsThePathOneArgument) {
  const QString exe = QStringLiteral("/opt/my games/z$1/app");
  EXPECT_EQ(desktopEntryExec(exe), QStringLiteral("\"/opt/my games/z\\\\$1/app\" %u"));
  EXPECT_EQ(desktopEntryExec("/a/100%/app"), QStringLiteral("\"/a/100%%/app\" %u"));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  FakeProcessRunner runner;
  bool done = false;
  registerLinux(runner, exe, dir.path(), [&] { done = true; });
  spinUntil([&] { return done; });
  QFile file(QDir(dir.path()).filePath("zolv-playzolv.desktop"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString entry = QString::fromUtf8(file.readAll());
  EXPECT_TRUE(entry.contains("\nExec=\"/opt/my games/z\\\\$1/app\" %u\n"));
  EXPECT_TRUE(entry.contains("MimeType=x-scheme-handler/playzolv;"));
  EXPECT_EQ(runner.calls, (std::vector<FakeProcessRunner::Call>{
                              {"xdg-mime", {"default", "zolv-playzolv.desktop", "x-scheme-handler/playzolv"}}}));
  // The same path again: nothing is run.
  done = false;
  registerLinux(runner, exe, dir.path(), [&] { done = true; });
  spinUntil([&] { return done; });
  EXPECT_EQ(runner.calls.size(), 1u);
  // A moved executable is registered again.
  done = false;
  registerLinux(runner, "/opt/elsewhere/app", dir.path(), [&] { done = true; });
  spinUntil([&] { return done; });
  EXPECT_EQ(runner.calls.size(), 2u);
}

// Whatever stands at the entry's name is replaced by a new file, never
// written through or waited on: a symbolic link (its target stays byte for
// byte) and a FIFO (whose open would wait for a writer for good).
TEST(UrlScheme, LinuxReplacesALinkOrAFifoAtTheEntrysName) {
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a symbolic link");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString applications = dir.filePath("applications");
    ASSERT_TRUE(QDir().mkpath(applications));
    const QString entry = QDir(applications).filePath("zolv-playzolv.desktop");
    const QString target = dir.filePath("bashrc");
    const QByteArray targetBytes = "alias ls='ls --color'\n";
    {
      QFile file(target);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(targetBytes);
    }
    ASSERT_TRUE(fifo ? testing_support::makeFifo(entry) : QFile::link(target, entry));
    testing_support::FifoWatchdog watchdog({entry});
    FakeProcessRunner runner;
    bool done = false;
    registerLinux(runner, "/opt/zolv/app", applications, [&] { done = true; });
    spinUntil([&] { return done; });
    watchdog.stop();
    EXPECT_FALSE(watchdog.fired());
    EXPECT_TRUE(done);
    EXPECT_EQ(storedFileKind(entry), StoredFileKind::regular);
    QFile written(entry);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("\nExec=\"/opt/zolv/app\" %u\n"));
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), targetBytes);
    EXPECT_EQ(QDir(applications).entryList(QDir::Files | QDir::System | QDir::Hidden),
              QStringList{"zolv-playzolv.desktop"});
  }
}

// The stored files (the preferences' own rewrites, the session file, the
// desktop entry) are written one way: a new file renamed into place. A link
// in the file's place is replaced (its target stays byte for byte), a FIFO
// is replaced unopened and nothing is left beside the file, a linked folder
// below the data folder goes, and a write cut short by a file-size limit
// leaves the old file whole.
TEST(StoredFileWriter, EveryStoredFileIsReplacedTheSameWay) {
  struct Writer {
    const char* name;
    QString file;  // below the root
    std::function<void(const QString& root)> write;
    QByteArray mark;  // what every new content holds
    // Whether the file lies below a data folder of ours (the desktop entry's
    // folder is the system's: a link there is the player's own choice).
    bool belowRoot = true;
  };
  const std::vector<Writer> writers{
      {"the preferences' rewrite", "prefs/preferences.ini",
       [](const QString& root) {
         writeStoredFile(root + "/prefs/preferences.ini", root,
                         "[General]\nkavro%3AsoundMuted=true\n" + QByteArray(200, ';'),
                         StoredFileAccess::everyoneReads, "preferences");
       },
       "kavro%3AsoundMuted=true"},
      {"the session file", "auth/session.json",
       [](const QString& root) {
         FileSessionStore(root + "/auth/session.json", root).save(R"({"token":"t2"})" + std::string(200, ' '));
       },
       R"({"token":"t2"})"},
      {"the desktop entry", "applications/zolv-playzolv.desktop",
       [](const QString& root) {
         FakeProcessRunner runner;
         bool done = false;
         registerLinux(runner, "/opt/zolv/app", root + "/applications", [&] { done = true; });
         spinUntil([&] { return done; });
       },
       "\nExec=\"/opt/zolv/app\" %u\n", false},
  };
  enum class Before { link, fifo, linkedFolder, cutWrite };
  for (const Writer& w : writers) {
    for (const Before before : {Before::link, Before::fifo, Before::linkedFolder, Before::cutWrite}) {
      if (before == Before::linkedFolder && !w.belowRoot) continue;
      SCOPED_TRACE(std::string(w.name) + " over " +
                   (before == Before::link           ? "a link"
                    : before == Before::fifo         ? "a FIFO"
                    : before == Before::linkedFolder ? "a linked folder"
                                                     : "a cut write"));
      QTemporaryDir dir;
      ASSERT_TRUE(dir.isValid());
      const QString root = dir.filePath("data");
      const QString path = root + "/" + w.file;
      const QString folder = QFileInfo(path).absolutePath();
      const QString elsewhere = dir.filePath("elsewhere");
      ASSERT_TRUE(QDir().mkpath(elsewhere));
      const QString decoy = elsewhere + "/" + QFileInfo(path).fileName();
      const QByteArray decoyBytes = "alias ls='ls --color'\n";
      {
        QFile out(decoy);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(decoyBytes);
      }
      ASSERT_TRUE(QDir().mkpath(before == Before::linkedFolder ? root : folder));
      switch (before) {
        case Before::link: ASSERT_TRUE(QFile::link(decoy, path)); break;
        case Before::fifo: ASSERT_TRUE(testing_support::makeFifo(path)); break;
        case Before::linkedFolder: ASSERT_TRUE(QFile::link(elsewhere, folder)); break;
        case Before::cutWrite: ASSERT_TRUE(QFile::copy(decoy, path)); break;
      }
      testing_support::FifoWatchdog watchdog({path});
      if (before == Before::cutWrite) {
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 64;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        w.write(root);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
      } else {
        w.write(root);
      }
      watchdog.stop();
      EXPECT_FALSE(watchdog.fired());
      QFile written(path);
      ASSERT_TRUE(written.open(QIODevice::ReadOnly));
      if (before == Before::cutWrite) {
        EXPECT_EQ(written.readAll(), decoyBytes);
      } else {
        EXPECT_EQ(storedFileKind(path), StoredFileKind::regular);
        EXPECT_TRUE(written.readAll().contains(w.mark));
        QFile target(decoy);
        ASSERT_TRUE(target.open(QIODevice::ReadOnly));
        EXPECT_EQ(target.readAll(), decoyBytes);
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::System | QDir::Hidden),
                  QStringList{QFileInfo(path).fileName()});
      }
      EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden),
                QStringList{QFileInfo(path).fileName()});
    }
  }
}

// Without xdg-mime (or when it fails) the entry is written but not counted
// as done: the next start runs xdg-mime again, until it succeeds once.
TEST(UrlScheme, LinuxRetriesXdgMimeAtTheNextStartUntilItSucceeds) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto start = [&](FakeProcessRunner& runner) {
    bool done = false;
    registerLinux(runner, "/opt/zolv/app", dir.path(), [&] { done = true; });
    spinUntil([&] { return done; });
    EXPECT_TRUE(done);
    return runner.calls.size();
  };
  ProcessResult missing;
  missing.failure = QStringLiteral("execvp: No such file or directory");
  ProcessResult failing;
  failing.exitCode = 3;
  for (const ProcessResult& result : {missing, failing}) {
    FakeProcessRunner runner;
    runner.answers["xdg-mime"] = result;
    EXPECT_EQ(start(runner), 1u);
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath("zolv-playzolv.desktop")));
  }
  FakeProcessRunner working;
  EXPECT_EQ(start(working), 1u);
  FakeProcessRunner later;
  EXPECT_EQ(start(later), 0u);
}

// The start-up's registration of this executable, under a temporary home:
// the desktop entry lands in the home's data folder with this executable's
// command, and xdg-mime makes it the scheme's default.
TEST(UrlScheme, TheStartUpRegistersThisExecutableUnderTheUsersHome) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  const QByteArray oldHome = qgetenv("HOME");
  const QByteArray oldData = qgetenv("XDG_DATA_HOME");
  qputenv("HOME", home.path().toUtf8());
  qunsetenv("XDG_DATA_HOME");
  FakeProcessRunner runner;
  bool done = false;
  registerDesktopUrlSchemeIfNeeded(runner, [&] { done = true; });
  spinUntil([&] { return done; });
  qputenv("HOME", oldHome);
  if (!oldData.isNull()) qputenv("XDG_DATA_HOME", oldData);
  EXPECT_TRUE(done);
  QFile file(QDir(home.path()).filePath(".local/share/applications/zolv-playzolv.desktop"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
  const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
  EXPECT_TRUE(lines.contains("Exec=" + desktopEntryExec(self))) << lines.join('|').toStdString();
  EXPECT_TRUE(lines.contains("MimeType=x-scheme-handler/playzolv;"));
  EXPECT_TRUE(lines.contains("X-Zolv-Scheme-Default=true"));
  EXPECT_EQ(runner.calls, (std::vector<FakeProcessRunner::Call>{
                              {"xdg-mime", {"default", "zolv-playzolv.desktop", "x-scheme-handler/playzolv"}}}));
}

// The real runner: exit status and output of a program that ran, a failure
// for one that cannot start.
TEST(UrlScheme, TheProcessRunnerReportsExitOutputAndFailureToStart) {
  QtProcessRunner runner;
  std::optional<ProcessResult> ran;
  runner.run("sh", {"-c", "echo registered; exit 3"}, [&](const ProcessResult& r) { ran = r; });
  spinUntil([&] { return ran.has_value(); });
  ASSERT_TRUE(ran);
  EXPECT_FALSE(ran->failure);
  EXPECT_EQ(ran->exitCode, 3);
  EXPECT_EQ(ran->standardOutput, "registered\n");
  std::optional<ProcessResult> missing;
  runner.run("/no/such/registration-tool", {}, [&](const ProcessResult& r) { missing = r; });
  spinUntil([&] { return missing.has_value(); });
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->failure);
}

// The app closed while a registration tool still runs (it is started during
// start-up and not waited for): the runner's end ends the tool, calls
// nothing back, and leaves nothing of it behind.
TEST(UrlScheme, AProgramStillRunningWhenTheRunnerGoesIsEnded) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString pidFile = QDir(folder.path()).filePath("pid");
  bool called = false;
  auto runner = std::make_unique<QtProcessRunner>();
  runner->run("sh", {"-c", "echo $$ > \"$0\"; exec sleep 60", pidFile}, [&](const ProcessResult&) { called = true; });
  spinUntil([&] { return QFileInfo(pidFile).size() > 0; });
  QFile file(pidFile);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const qint64 pid = file.readAll().trimmed().toLongLong();
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)));
  runner.reset();
  // Ended and reaped: no process of that id is left.
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)));
  QCoreApplication::processEvents();
  EXPECT_FALSE(called);
}

TEST(SingleInstance, HandableLinks) {
  EXPECT_TRUE(isHandableLink("playzolv://join?invite=ab12"));
  EXPECT_TRUE(isHandableLink("https://playzolv.com/join?invite=ab12"));
  EXPECT_FALSE(isHandableLink("file:///etc/passwd"));
  EXPECT_FALSE(isHandableLink("javascript:alert(1)"));
  EXPECT_FALSE(isHandableLink("playzolv://join\nsecond"));
  EXPECT_FALSE(isHandableLink("https://h/" + QString(2100, 'a')));
  EXPECT_EQ(linkFromArguments({"app", "--offline", "playzolv://join?invite=x"}), "playzolv://join?invite=x");
  EXPECT_EQ(linkFromArguments({"app", "--offline", "kavro"}), std::nullopt);
}

TEST(SingleInstance, ASecondStartHandsItsLinkToTheRunningApp) {
  QTemporaryDir data;
  ASSERT_TRUE(data.isValid());
  LinkSource links;
  SingleInstanceServer server(singleInstanceName(data.path()), links);
  ASSERT_TRUE(server.listen());
  SingleInstanceServer another(singleInstanceName(data.path()), links);
  EXPECT_FALSE(another.listen());
  int activations = 0;
  QObject::connect(&server, &SingleInstanceServer::activationRequested, [&] { ++activations; });
  std::vector<QString> codes;
  DeepLinkListener listener(links);
  listener.start([&](const QString& code) { codes.push_back(code); });

  QProcess second;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("ZOLV_DATA_DIR", data.path());
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  second.setProcessEnvironment(environment);
  second.start(QString::fromUtf8(test_paths::appBin()), {"playzolv://join?invite=ab12"});
  spinUntil([&] { return second.state() == QProcess::NotRunning && !codes.empty(); });
  EXPECT_EQ(second.state(), QProcess::NotRunning);
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  EXPECT_EQ(codes, std::vector<QString>{"AB12"}) << second.readAllStandardError().toStdString();
  EXPECT_EQ(activations, 1);
  if (second.state() != QProcess::NotRunning) {
    second.kill();
    second.waitForFinished(2000);
  }
}

// What a message may echo of an argument: short, one line, nothing that a
// terminal would act on.
TEST(SingleInstance, ArgumentsAreEchoedShortAndEscaped) {
  QString huge;
  for (int i = 0; huge.size() < 60000; ++i) huge += i % 7 == 0 ? QStringLiteral("\x1b]0;x\a\n") : QStringLiteral("playzolv");
  huge.truncate(60000);
  struct Case {
    QString argument;
    QString echo;
  };
  for (const Case& c : {
           Case{"playzolv://join?invite=ab12", "playzolv://join?invite=ab12"},
           Case{QStringLiteral("a\nb\r\tc\x1b[31m\x7f\u0085"), QStringLiteral("a\\nb\\r\\tc\\x1B[31m\\x7F\\x85")},
           Case{QStringLiteral("left\u202Eright\u2028"), QStringLiteral("left\\u202Eright\\u2028")},
           Case{QStringLiteral("back\\slash"), QStringLiteral("back\\\\slash")},
           Case{QString(79, u'a') + QStringLiteral("\U0001F0A1b"), QString(79, u'a') + QStringLiteral("\U0001F0A1") +
                                                                   QStringLiteral("... (81 characters in all)")},
           Case{QString(80, u'a'), QString(80, u'a')},
       }) {
    EXPECT_EQ(shortEcho(c.argument), c.echo) << c.argument.size();
  }
  const QString echo = shortEcho(huge);
  EXPECT_LT(echo.size(), 300);
  EXPECT_TRUE(echo.endsWith(QStringLiteral("... (60000 characters in all)"))) << echo.toStdString();
  for (const QChar ch : echo) EXPECT_GE(ch.unicode(), 0x20) << echo.toStdString();
}

QProcessEnvironment appEnvironment(const QString& dataDir) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("ZOLV_DATA_DIR", dataDir);
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  return environment;
}

bool answers(const QString& name) {
  QLocalSocket probe;
  probe.connectToServer(name);
  const bool connected = probe.waitForConnected(200);
  probe.abort();
  return connected;
}

// Of two starts at the same moment, the one that took the data folder's lock
// is the first even before it listens: the other waits for it to answer and
// hands its link over instead of opening a second window.
TEST(SingleInstance, AStartWaitsForTheLockHolderAndHandsOver) {
  QTemporaryDir data;
  ASSERT_TRUE(data.isValid());
  const QString name = singleInstanceName(data.path());
  // The first start, between taking the lock and listening.
  QLockFile held(singleInstanceLockPath(data.path()));
  ASSERT_TRUE(held.tryLock(0));
  LinkSource links;
  std::vector<QString> codes;
  DeepLinkListener listener(links);
  listener.start([&](const QString& code) { codes.push_back(code); });

  QProcess second;
  second.setProcessEnvironment(appEnvironment(data.path()));
  second.setProcessChannelMode(QProcess::MergedChannels);
  second.start(QString::fromUtf8(test_paths::appBin()), {"playzolv://join?invite=cd34"});
  QByteArray said;
  spinUntil([&] {
    said += second.readAll();
    return said.contains("waiting for it to answer") || answers(name) || second.state() == QProcess::NotRunning;
  });
  EXPECT_TRUE(said.contains("waiting for it to answer")) << said.toStdString();
  EXPECT_FALSE(answers(name)) << "the second start listens as if it were the first";

  SingleInstanceServer first(name, links);
  ASSERT_TRUE(first.listen());
  spinUntil([&] { return second.state() == QProcess::NotRunning && !codes.empty(); });
  EXPECT_EQ(second.exitCode(), 0) << said.toStdString() << second.readAll().toStdString();
  EXPECT_EQ(codes, std::vector<QString>{"CD34"});
  if (second.state() != QProcess::NotRunning) {
    second.kill();
    second.waitForFinished(2000);
  }
}

// A data folder that cannot be made (no folder can be created where it
// belongs) has no lock to take: no one holds it, so the start is the first
// at once, listening alone deciding, and says why in one line; the next
// claim, which meets the same cause, says nothing more. An existing
// folder's lock file that is not there (any more) is one to look for again.
TEST(SingleInstance, AFolderThatCannotBeMadeHasNoHolder) {
  const QString folder = QStringLiteral("/proc/none/data");
  ASSERT_FALSE(QDir().mkpath(folder));
  const FileLockTry made = tryLockFile(singleInstanceLockPath(folder), LockOpen::create);
  EXPECT_EQ(made.outcome, FileLockTry::Outcome::failed);
  EXPECT_EQ(made.error, ENOENT);
  EXPECT_EQ(made.fd, -1);
  QTemporaryDir data;
  ASSERT_TRUE(data.isValid());
  EXPECT_EQ(tryLockFile(singleInstanceLockPath(data.path()), LockOpen::existing).outcome,
            FileLockTry::Outcome::gone);

  const QString name = singleInstanceName(folder);
  LinkSource links;
  testing_support::LogCapture log;
  SingleInstanceServer server(name, links, singleInstanceLockPath(folder));
  EXPECT_EQ(startAsFirstOrHandOff(server, name, std::nullopt, 3000), StartRole::first);
  EXPECT_TRUE(server.isListening());
  // The run's next server, over the same lock, as the start hands it on.
  SingleInstanceServer next(name, links, {}, nullptr, server.giveUpLock());
  EXPECT_EQ(next.claim(), SingleInstanceServer::Claim::unlockable);
  EXPECT_TRUE(next.isListening());
  const auto said = log.startingWith("single instance:");
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("cannot take the data folder's lock /proc/none/data/instance.lock (No such file or "
                         "directory)"),
            std::string::npos)
      << said[0];
}

// Fills every free place of this process's file table (under a lowered
// limit) while it lives: each open then fails with EMFILE. The limit and
// the places are given back at its end.
class FileTableFull {
 public:
  FileTableFull() {
    ::getrlimit(RLIMIT_NOFILE, &before_);
    int highest = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
      highest = std::max(highest, entry.toInt());
    }
    rlimit lowered = before_;
    lowered.rlim_cur = static_cast<rlim_t>(highest) + 8;
    ::setrlimit(RLIMIT_NOFILE, &lowered);
    for (int fd = ::dup(STDERR_FILENO); fd >= 0; fd = ::dup(STDERR_FILENO)) taken_.push_back(fd);
    full_ = errno == EMFILE;
  }
  ~FileTableFull() {
    for (const int fd : taken_) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &before_);
  }
  FileTableFull(const FileTableFull&) = delete;
  FileTableFull& operator=(const FileTableFull&) = delete;

  bool full() const { return full_; }

 private:
  rlimit before_ = {};
  std::vector<int> taken_;
  bool full_ = false;
};

// A lock that could not be made once is tried again: a cause that passes
// (no free file place for a moment, the folder made after the first claim,
// as the start's two claims meet it) lets a later claim take it, and the
// run holds it from then on. A cause is said once while it stays.
TEST(SingleInstance, ALockThatCouldNotBeMadeIsTakenOnceItCanBe) {
  {
    SCOPED_TRACE("no free place in the file table");
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString path = singleInstanceLockPath(data.path());
    testing_support::LogCapture log;
    InstanceLock lock(path);
    {
      FileTableFull full;
      ASSERT_TRUE(full.full());
      EXPECT_EQ(lock.tryTake(), InstanceLock::Take::failed);
      EXPECT_EQ(lock.tryTake(), InstanceLock::Take::failed);
    }
    EXPECT_EQ(lock.tryTake(), InstanceLock::Take::taken);
    EXPECT_TRUE(lock.isTaken());
    EXPECT_EQ(tryLockFile(path, LockOpen::existing).outcome, FileLockTry::Outcome::held);
    const auto said = log.startingWith("single instance:");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("(Too many open files)"), std::string::npos) << said[0];
  }
  {
    SCOPED_TRACE("the folder is made after the first claim");
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString folder = QDir(home.path()).filePath(QStringLiteral("data"));
    const QString name = singleInstanceName(folder);
    LinkSource links;
    SingleInstanceServer first(name, links, singleInstanceLockPath(folder));
    EXPECT_EQ(first.claim(), SingleInstanceServer::Claim::unlockable);
    std::unique_ptr<InstanceLock> lock = first.giveUpLock();
    ASSERT_TRUE(QDir().mkpath(folder));
    // The run's next server, over the same lock, as the start hands it on.
    SingleInstanceServer next(name, links, {}, nullptr, std::move(lock));
    EXPECT_EQ(next.claim(), SingleInstanceServer::Claim::first);
    // Held now: another start's claim finds it so.
    SingleInstanceServer other(name, links, singleInstanceLockPath(folder));
    EXPECT_EQ(other.claim(), SingleInstanceServer::Claim::another);
  }
}

// A lock left by an app that was killed does not keep the next start out.
TEST(SingleInstance, TheLockOfAKilledAppIsTakenOver) {
  QTemporaryDir data;
  ASSERT_TRUE(data.isValid());
  const QString name = singleInstanceName(data.path());
  QProcess killed;
  killed.setProcessEnvironment(appEnvironment(data.path()));
  killed.start(QString::fromUtf8(test_paths::appBin()), {});
  spinUntil([&] { return answers(name) || killed.state() == QProcess::NotRunning; });
  ASSERT_TRUE(answers(name));
  killed.kill();
  killed.waitForFinished(10000);
  ASSERT_TRUE(QFileInfo::exists(singleInstanceLockPath(data.path())));

  LinkSource links;
  SingleInstanceServer next(name, links, singleInstanceLockPath(data.path()));
  EXPECT_EQ(next.claim(), SingleInstanceServer::Claim::first);
  EXPECT_TRUE(next.isListening());
  // And it holds the folder now: a third claim is refused.
  SingleInstanceServer third(name, links, singleInstanceLockPath(data.path()));
  EXPECT_EQ(third.claim(), SingleInstanceServer::Claim::another);
}

}  // namespace
}  // namespace zolv::links_test
