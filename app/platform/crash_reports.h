#pragma once

// Explicit error reports to the crash-report service, behind a small
// interface so that the table and online play can report (a voice join that
// keeps failing) without knowing the shell's reporter. Until the shell
// installs its reporter, reports go nowhere. Tests install a
// RecordingCrashReports.

#include <QString>

#include <map>
#include <vector>

#include "platform/scoped_service.h"

namespace zolv {

enum class CrashReportLevel { debug, info, warning, error, fatal };
using CrashReportTags = std::map<QString, QString>;

class CrashReportSink {
 public:
  virtual ~CrashReportSink() = default;
  virtual void captureMessage(const QString& message, CrashReportLevel level, const CrashReportTags& tags) = 0;
};

CrashReportSink& crashReports();
// Installs `sink` (not owned; nullptr restores the silent default) and
// returns the one installed before.
CrashReportSink* setCrashReports(CrashReportSink* sink);

// Reports through the installed sink; anything it throws is swallowed.
void captureCrashMessage(const QString& message, CrashReportLevel level = CrashReportLevel::info,
                         const CrashReportTags& tags = {});

class RecordingCrashReports final : public CrashReportSink {
 public:
  struct Report {
    QString message;
    CrashReportLevel level;
    CrashReportTags tags;
  };
  void captureMessage(const QString& message, CrashReportLevel level, const CrashReportTags& tags) override {
    reports.push_back({message, level, tags});
  }
  std::vector<Report> reports;
};

using ScopedCrashReports = ScopedService<CrashReportSink, &setCrashReports>;

}  // namespace zolv
