// The desktop client. Without options it starts the game: crash reporting
// first, then the runner's steps (configuration, analytics, the app-wide
// objects, the root view, and after the first frame links, the backend and the
// stored state). `--offline kavro|yorn` opens a table alone (the table tool);
// `--help` lists the options.
#include <QApplication>
#include <QDebug>
#include <QLocale>
#include <QMessageBox>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <variant>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "analytics.h"
#include "app_window_lifecycle.h"
#include "config/env.h"
#include "engine/engine_bridge.h"
#include "home/app_runner.h"
#include "home/app_start.h"
#include "home/window_probe.h"
#include "platform/app_lifecycle.h"
#include "offline_table.h"
#include "platform/stored_files.h"
#include "sentry_bootstrap.h"
#include "shell_services.h"
#include "widgets/chrome/share_result.h"
#include "widgets/table/cut_deck.h"
#include "widgets/paint/motion_policy.h"
#include "widgets/paint/preferences.h"
#include "widgets/table/reaction_bubble_views.h"
#include "window_system.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// "Animations off": the environment's ZOLV_REDUCE_MOTION=1 (the desktop's
// own setting is read on Windows only).
void applyMotionPreference() {
  if (qEnvironmentVariable("ZOLV_REDUCE_MOTION") == QLatin1String("1")) zolv::MotionPolicy::setAnimationsOff(true);
#ifdef Q_OS_WIN
  BOOL animations = TRUE;
  if (SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animations, 0) && !animations) {
    zolv::MotionPolicy::setAnimationsOff(true);
  }
#endif
}

int run(int argc, char** argv);
int runCommand(const zolv::AppCommand& command, zolv::ShellServices& services);

// The reason of a start that gives way, in a message window that the player
// closes; with the application object of the run.
void showRefusal(const QString& refusal) {
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Zolv"), refusal, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  zolv::installWindowProbe(&box);
  box.exec();
}

// A start that gives way to another app on its data folder: the reason on
// standard error and, where a window would be seen (`windowSystem`, the
// run's look before its application object), in a message window too (a
// start from a desktop menu has no terminal, so what it says there alone no
// one reads); status 1 either way. With the application object of the run.
int refuseStart(const QString& refusal, const zolv::WindowSystemCheck& windowSystem) {
  std::cerr << refusal.toStdString() << std::endl;
  if (windowSystem.showsWindows()) showRefusal(refusal);
  return 1;
}

// The same before any window system is reached: the line is said first,
// and the message window is built only where the window system can be used
// and shows it (the toolkit would end the process where it cannot).
// `libraryPaths`: where the toolkit looks for its plugins in this run.
int refuseStart(int& argc, char** argv, const QString& refusal, const QStringList& libraryPaths) {
  std::cerr << refusal.toStdString() << std::endl;
  zolv::WindowSystemCheck windowSystem(libraryPaths);
  if (!windowSystem.showsWindows()) return 1;
  const QApplication application(argc, argv);
  windowSystem.release();
  showRefusal(refusal);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    return zolv::stopOnError(QString::fromUtf8(error.what()));
  } catch (...) {
    return zolv::stopOnError(QStringLiteral("a non-standard exception"));
  }
}

namespace {

int run(int argc, char** argv) {
  // Under a file-size limit a save fails and says so; the signal would end
  // the app mid-write.
  zolv::ignoreFileSizeSignal();
#if defined(__GLIBC__)
  // Pictures of a megabyte or more (window-sized frames, backdrops) get
  // their own mapping, handed back whole when freed. glibc would otherwise
  // raise this bound to the largest block freed so far and carve later
  // pictures from the heap, whose holes it keeps: the process would grow
  // from match to match with nothing more in use.
  mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
  // The command line is read before the window system is reached, so a bad
  // option gets its one-line answer anywhere.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const zolv::AppCommand command = zolv::parseAppCommand(arguments);
  if (const auto* error = std::get_if<zolv::UsageError>(&command)) {
    std::cerr << error->message.toStdString() << "\n";
    return 2;
  }
  if (std::holds_alternative<zolv::ShowHelp>(command)) {
    std::cout << zolv::appHelpText().toStdString();
    return 0;
  }
  // Before any application object: the data folder is named after these.
  QCoreApplication::setOrganizationName("Zolv");
  QCoreApplication::setApplicationName("Zolv");
  // The one supported locale.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // What needs no window system is settled before one is reached, under
  // the core application alone. A second start hands its link to the
  // running app and leaves (the table tool's runs with options stand
  // alone): a start without a display hands its link over too.
  const bool home = std::holds_alternative<zolv::ShowHome>(command);
  zolv::InstanceClaim claim;
  // Where the toolkit looks for its plugins, as the application object
  // tells it (its own folder and a qt.conf beside it included).
  QStringList libraryPaths;
  {
    const QCoreApplication core(argc, argv);
    libraryPaths = QCoreApplication::libraryPaths();
    if (home) claim = zolv::ShellServices::claimInstance(QCoreApplication::arguments());
    if (claim.role == zolv::StartRole::handedOff) return 0;
    // Without its engine the app can deal no table: it is looked for
    // before any window shows, with or without a display (and the search's
    // every place is told when it is not found; main's handler), not at the
    // first card.
    if (claim.refusal.isEmpty()) zolv::EngineLibrary::shared().load();
  }
  if (!claim.refusal.isEmpty()) return refuseStart(argc, argv, claim.refusal, libraryPaths);
  // A window system that cannot be reached would end the process inside
  // the toolkit: it is told in one line instead, the data folder let go.
  zolv::WindowSystemCheck windowSystem(libraryPaths);
  if (windowSystem.fault()) return zolv::stopOnError(*windowSystem.fault());
  zolv::ReportingApplication application(argc, argv);
  windowSystem.release();
  zolv::bootstrapSentry();
  applyMotionPreference();
  zolv::ShellServices services(QApplication::arguments(), home, std::move(claim.lock));
  if (services.unanswered()) return refuseStart(services.refusal(), windowSystem);
  if (services.handedOff()) return 0;
  // An error that would end the app from here on is told in one line and
  // ends it with status 1 (main's handler); the app object is still there
  // to keep its report.
  try {
    return runCommand(command, services);
  } catch (const std::exception& error) {
    return zolv::stopOnError(QString::fromUtf8(error.what()));
  }
}

int runCommand(const zolv::AppCommand& command, zolv::ShellServices& services) {
  // A logout, a shutdown or Ctrl+C stores the open match and ends the app as
  // closing its window does.
  zolv::ExitOnTermination exitOnTermination(zolv::appLifecycle());
  // What an earlier run shared and left (it ended with its share dialog open) goes.
  zolv::removeOldSharePictures();
  // The table kit cannot reach the engine: an automatic cut without a chooser
  // of its own takes the engine's cut point.
  zolv::setDefaultCutPointChooser(zolv::engineChooseCutPoint);
  // Seats show reactions in the animated emote and sticker bubbles.
  zolv::installReactionBubbles();

  if (const auto* table = std::get_if<zolv::OfflineTableOptions>(&command)) {
    zolv::loadEnv();
    zolv::bootstrapPostHog();
    zolv::SoundPreference sound;
    zolv::setAppSoundPreference(&sound);
    sound.load().onFailed([](const std::exception& e) { qWarning() << "preferences: loading sound failed:" << e.what(); });
    services.installOutputs();
    const int status = zolv::runOfflineTable(*table, &sound);
    zolv::setAppSoundPreference(nullptr);
    return status;
  }

  zolv::AppStart start(services);
  zolv::runApp(start.steps()).onFailed([](const std::exception& error) {
    // A step that failed ends start-up there; it is reported like any
    // unhandled error and the window stays as far as it got.
    qCritical() << "Start-up stopped:" << error.what();
    zolv::crashReporter().captureException(QStringLiteral("StartupError"), QString::fromUtf8(error.what()));
  });
  const int status = QApplication::exec();
  zolv::setAppSoundPreference(nullptr);
  return status;
}

}  // namespace
