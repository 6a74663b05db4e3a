#pragma once

// Test doubles of the platform's small interfaces: an account that hands out a
// fixed token, audio clips that count loads and plays (and can fail), and a
// process runner that records every run and answers from a table.

#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

#include "platform/access_token_provider.h"
#include "platform/audio_clip.h"
#include "platform/process_runner.h"

namespace zolv {

class FakeAccessTokenProvider final : public AccessTokenProvider {
 public:
  bool isBackendReady() const override { return ready; }
  QString accessToken() const override { return token; }
  bool ready = true;
  QString token;
};

class FakeAudioClips final : public AudioClipLoader {
 public:
  std::unique_ptr<AudioClip> load(const QString& asset) override {
    ++loads[asset];
    if (failing.count(asset) != 0) throw std::runtime_error("cannot load " + asset.toStdString());
    return std::make_unique<Clip>(*this, asset);
  }

  // Assets whose load throws.
  std::set<QString> failing;
  std::map<QString, int> loads;
  std::map<QString, int> plays;

 private:
  class Clip final : public AudioClip {
   public:
    Clip(FakeAudioClips& owner, QString asset) : owner_(owner), asset_(std::move(asset)) {}
    void play() override { ++owner_.plays[asset_]; }

   private:
    FakeAudioClips& owner_;
    QString asset_;
  };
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
