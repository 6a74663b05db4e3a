#pragma once

// Running a program with arguments (each passed as one argument, no shell)
// and reading its exit code and standard output, behind a small interface.
// The completion is always delivered later, through the event loop.

#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace zolv {

struct ProcessResult {
  // Set when the program could not be run at all (then exitCode is -1).
  std::optional<QString> failure;
  int exitCode = -1;
  QString standardOutput;
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  virtual void run(const QString& program, const QStringList& arguments,
                   std::function<void(const ProcessResult&)> done) = 0;
};

}  // namespace zolv
