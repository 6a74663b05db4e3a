#pragma once

// Registers the "playzolv" URL scheme for the current user, so that the
// system hands such links to this executable. It runs at every start and
// writes only when the registration points elsewhere (the executable moved).
//
// Windows: three `reg` entries under HKCU\Software\Classes\playzolv.
// Linux: a desktop entry "zolv-playzolv.desktop" in $XDG_DATA_HOME/applications,
// made the default for x-scheme-handler/playzolv with `xdg-mime`.
// Programs are run with their arguments as they are, never through a shell.

#include <QObject>
#include <QString>

#include <functional>

#include "platform/process_runner.h"

namespace zolv {

// "\"<path>\" \"%1\"": the command the Windows registry keeps.
QString windowsOpenCommand(const QString& executable);
void registerWindows(ProcessRunner& runner, const QString& executable, std::function<void()> done);

// The Exec line of the desktop entry: the path quoted by the Desktop Entry
// rules (\", \`, \$, \\ inside the quotes, then backslashes doubled for the
// file's string escaping, "%" as "%%"), then "%u".
QString desktopEntryExec(const QString& executable);
// Writes `applicationsDir`/zolv-playzolv.desktop and sets it as the scheme's
// default, unless the file there already has this Exec line and was made the
// default: when `xdg-mime` is missing or fails, the next start tries again.
void registerLinux(ProcessRunner& runner, const QString& executable, const QString& applicationsDir,
                   std::function<void()> done);

// This platform's registration for the running executable; never fails (a
// failure is logged as "registerDesktopUrlSchemeIfNeeded failed: ...").
void registerDesktopUrlSchemeIfNeeded(ProcessRunner& runner, std::function<void()> done = {});

// The real runner: QProcess, inheriting the environment, with a time limit.
// A program still running when the runner goes (the app closed while its
// start-up registration runs) is ended then, and its `done` is not called:
// nothing of it is left behind.
class QtProcessRunner final : public ProcessRunner {
 public:
  QtProcessRunner() = default;
  ~QtProcessRunner() override;
  QtProcessRunner(const QtProcessRunner&) = delete;
  QtProcessRunner& operator=(const QtProcessRunner&) = delete;

  void run(const QString& program, const QStringList& arguments,
           std::function<void(const ProcessResult&)> done) override;

 private:
  // The parent of every process that has not finished yet.
  QObject running_;
};

}  // namespace zolv
