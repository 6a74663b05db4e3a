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

// Records every run and answers from a table (by program), exit code 0 and
// no output by default.
class FakeProcessRunner final : public ProcessRunner {
 public:
  struct Call {
    QString program;
    QStringList arguments;
    bool operator==(const Call&) const = default;
  };

  void run(const QString& program, const QStringList& arguments,
           std::function<void(const ProcessResult&)> done) override {
    calls.push_back({program, arguments});
    ProcessResult result;
    result.exitCode = 0;
    if (const auto found = answers.find(program); found != answers.end()) result = found->second;
    QTimer::singleShot(0, [done = std::move(done), result] { done(result); });
  }

  std::map<QString, ProcessResult> answers;
  std::vector<Call> calls;
};

}  // namespace zolv
