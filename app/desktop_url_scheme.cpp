#include "desktop_url_scheme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtDebug>

#include <memory>
#include <optional>
#include <utility>

#include "platform/stored_files.h"

namespace zolv {

namespace {

const QString kRegCommandKey = QStringLiteral("HKCU\\Software\\Classes\\playzolv\\shell\\open\\command");
const QString kRegSchemeKey = QStringLiteral("HKCU\\Software\\Classes\\playzolv");
const QString kDesktopFile = QStringLiteral("zolv-playzolv.desktop");

void logFailure(const QString& why) {
  qWarning().noquote() << "registerDesktopUrlSchemeIfNeeded failed: " + why;
}

// Runs the argument lists one after another, each awaited, exit codes not
// checked; then `done`.
void runInTurn(ProcessRunner& runner, const QString& program, std::vector<QStringList> lists, std::size_t next,
               std::function<void()> done) {
  if (next >= lists.size()) {
    if (done) done();
    return;
  }
  const QStringList arguments = lists[next];
  runner.run(program, arguments, [&runner, program, lists = std::move(lists), next, done = std::move(done)](
                                     const ProcessResult& result) mutable {
    if (result.failure) {
      logFailure(*result.failure);
      if (done) done();
      return;
    }
    runInTurn(runner, program, std::move(lists), next + 1, std::move(done));
  });
}

}  // namespace

QString windowsOpenCommand(const QString& executable) {
  return QStringLiteral("\"") + executable + QStringLiteral("\" \"%1\"");
}

void registerWindows(ProcessRunner& runner, const QString& executable, std::function<void()> done) {
  const QString command = windowsOpenCommand(executable);
  runner.run(QStringLiteral("reg"), {QStringLiteral("query"), kRegCommandKey, QStringLiteral("/ve")},
             [&runner, command, done = std::move(done)](const ProcessResult& result) mutable {
               if (result.failure) {
                 logFailure(*result.failure);
                 if (done) done();
                 return;
               }
               if (result.exitCode == 0 && result.standardOutput.contains(command)) {
                 if (done) done();
                 return;
               }
               runInTurn(runner, QStringLiteral("reg"),
                         {{QStringLiteral("add"), kRegSchemeKey, QStringLiteral("/ve"), QStringLiteral("/d"),
                           QStringLiteral("URL:Zolv Protocol"), QStringLiteral("/f")},
                          {QStringLiteral("add"), kRegSchemeKey, QStringLiteral("/v"), QStringLiteral("URL Protocol"),
                           QStringLiteral("/d"), QString(), QStringLiteral("/f")},
                          {QStringLiteral("add"), kRegCommandKey, QStringLiteral("/ve"), QStringLiteral("/d"), command,
                           QStringLiteral("/f")}},
                         0, std::move(done));
             });
}

QString desktopEntryExec(const QString& executable) {
  QString quoted;
  for (const QChar c : executable) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    quoted += c;
  }
  // The Exec value is itself a string value: its backslashes are escaped.
  quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
  quoted.replace(QStringLiteral("%"), QStringLiteral("%%"));
  return QStringLiteral("\"") + quoted + QStringLiteral("\" %u");
}

namespace {

// The desktop entry carries this line once `xdg-mime` has made it the
// scheme's default: an entry without it (no xdg-mime on this machine, or it
// failed) is set up again at the next start.
const QString kDefaultSetLine = QStringLiteral("X-Zolv-Scheme-Default=true");

// An entry is never read beyond this (ours is a few hundred bytes).
constexpr qint64 kMaxDesktopEntryBytes = 64 * 1024;

// Writes the entry as a new file beside `path` and renames it over `path`:
// whatever was there (a symbolic link included, whose target stays as it
// was, or a FIFO) is replaced, never written through.
bool writeDesktopEntry(const QString& path, const QString& entry) {
  return writeStoredFile(path, {}, entry.toUtf8(), StoredFileAccess::everyoneReads, QStringLiteral("url scheme"));
}

void finishLater(std::function<void()> done) {
  QTimer::singleShot(0, [done = std::move(done)] {
    if (done) done();
  });
}

}  // namespace

void registerLinux(ProcessRunner& runner, const QString& executable, const QString& applicationsDir,
                   std::function<void()> done) {
  const QString exec = QStringLiteral("Exec=") + desktopEntryExec(executable);
  const QString path = QDir(applicationsDir).filePath(kDesktopFile);
  // Only a regular file of ours counts: a link is not followed (nor read),
  // a FIFO not opened; either is replaced below.
  if (const std::optional<StoredFileRead> existing = readStoredFile(path, kMaxDesktopEntryBytes);
      existing && !existing->tooLarge) {
    const QStringList lines = QString::fromUtf8(existing->bytes).split(u'\n');
    if (lines.contains(exec) && lines.contains(kDefaultSetLine)) {
      finishLater(std::move(done));
      return;
    }
  }
  const QString entry = QStringLiteral(
                            "[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name=Zolv\n"
                            "NoDisplay=true\n"
                            "MimeType=x-scheme-handler/playzolv;\n") +
                        exec + QStringLiteral("\n");
  if (!writeDesktopEntry(path, entry)) {
    logFailure(QStringLiteral("cannot write ") + path);
    finishLater(std::move(done));
    return;
  }
  runner.run(QStringLiteral("xdg-mime"),
             {QStringLiteral("default"), kDesktopFile, QStringLiteral("x-scheme-handler/playzolv")},
             [path, entry, done = std::move(done)](const ProcessResult& result) {
               if (result.failure) {
                 logFailure(QStringLiteral("xdg-mime: ") + *result.failure);
               } else if (result.exitCode != 0) {
                 logFailure(QStringLiteral("xdg-mime exited with %1").arg(result.exitCode));
               } else if (!writeDesktopEntry(path, entry + kDefaultSetLine + QStringLiteral("\n"))) {
                 logFailure(QStringLiteral("cannot write ") + path);
               }
               if (done) done();
             });
}

void registerDesktopUrlSchemeIfNeeded(ProcessRunner& runner, std::function<void()> done) {
  const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
#if defined(Q_OS_WIN)
  registerWindows(runner, QDir::toNativeSeparators(executable), std::move(done));
#else
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (data.isEmpty()) {
    logFailure(QStringLiteral("no data folder for desktop entries"));
    if (done) QTimer::singleShot(0, std::move(done));
    return;
  }
  registerLinux(runner, executable, QDir(data).filePath(QStringLiteral("applications")), std::move(done));
#endif
}

QtProcessRunner::~QtProcessRunner() {
  for (QProcess* process : running_.findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
    // Its answer would come to a closing app: not asked for any more.
    process->disconnect();
    if (process->state() != QProcess::NotRunning) {
      process->kill();
      process->waitForFinished(5000);
    }
    delete process;
  }
}

void QtProcessRunner::run(const QString& program, const QStringList& arguments,
                          std::function<void(const ProcessResult&)> done) {
  auto* process = new QProcess(&running_);
  auto finished = std::make_shared<bool>(false);
  auto finish = [process, finished, done = std::move(done)](ProcessResult result) {
    if (*finished) return;
    *finished = true;
    process->deleteLater();
    done(result);
  };
  QObject::connect(process, &QProcess::finished, process, [process, finish](int code, QProcess::ExitStatus) {
    ProcessResult result;
    result.exitCode = code;
    result.standardOutput = QString::fromLocal8Bit(process->readAllStandardOutput());
    finish(result);
  });
  QObject::connect(process, &QProcess::errorOccurred, process, [process, finish](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart && error != QProcess::Timedout) return;
    ProcessResult result;
    result.failure = process->errorString();
    finish(result);
  });
  // A registration tool that hangs is given up after 10 s.
  QTimer::singleShot(10000, process, [process, finish] {
    process->kill();
    ProcessResult result;
    result.failure = QStringLiteral("timed out");
    finish(result);
  });
  process->start(program, arguments);
}

}  // namespace zolv
