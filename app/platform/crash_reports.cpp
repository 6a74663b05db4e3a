/*
 * Holds the process-wide crash-report sink: a pointer set through setCrashReports, with a
 * do-nothing sink used while it is null. captureCrashMessage reports through whichever sink is
 * current, and logs anything that sink throws as a warning instead of passing it on.
 */
#include "platform/crash_reports.h"

#include <QtDebug>

#include <exception>
#include <utility>

namespace zolv {

namespace {

class SilentCrashReports final : public CrashReportSink {
 public:
  void captureMessage(const QString&, CrashReportLevel, const CrashReportTags&) override {}
};

SilentCrashReports silentCrashReports;
CrashReportSink* installedCrashReports = nullptr;

}  // namespace

CrashReportSink& crashReports() { return installedCrashReports != nullptr ? *installedCrashReports : silentCrashReports; }

// Hands back the sink installed before, so a caller such as ScopedCrashReports can put it back.
CrashReportSink* setCrashReports(CrashReportSink* sink) { return std::exchange(installedCrashReports, sink); }

void captureCrashMessage(const QString& message, CrashReportLevel level, const CrashReportTags& tags) {
  try {
    crashReports().captureMessage(message, level, tags);
  } catch (const std::exception& error) {
    qWarning("crash reports: a report failed (%s)", error.what());
  } catch (...) {
    qWarning("crash reports: a report failed");
  }
}

}  // namespace zolv
