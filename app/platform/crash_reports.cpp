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

SilentCrashReports silent;
CrashReportSink* installed = nullptr;

}  // namespace

CrashReportSink& crashReports() { return installed != nullptr ? *installed : silent; }

CrashReportSink* setCrashReports(CrashReportSink* sink) { return std::exchange(installed, sink); }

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
