#pragma once

// FIFOs for tests of code that must never wait on one. A reader that opens a
// FIFO blocks until a writer comes: should one still wait after the limit,
// the watchdog opens the FIFO for writing from its own thread (and again
// until it is stopped), so that the reader is released, the test goes on and
// fails on `fired()` instead of hanging for good.

#include <QFile>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zolv::testing_support {

// Makes a FIFO at `path`; false when it cannot.
inline bool makeFifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

class FifoWatchdog {
 public:
  explicit FifoWatchdog(QStringList fifos, std::chrono::milliseconds limit = std::chrono::seconds(5))
      : fifos_(std::move(fifos)), thread_([this, limit] { watch(limit); }) {}
  ~FifoWatchdog() { stop(); }
  FifoWatchdog(const FifoWatchdog&) = delete;
  FifoWatchdog& operator=(const FifoWatchdog&) = delete;

  // Whether a reader was still waiting on one of the FIFOs after the limit.
  bool fired() const { return fired_; }

  void stop() {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  void watch(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_for(lock, limit, [this] { return stopped_; })) return;
    while (!stopped_) {
      for (const QString& fifo : fifos_) {
        // Succeeds only while a reader has it open.
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
          fired_ = true;
          ::close(fd);
        }
      }
      wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return stopped_; });
    }
  }

  const QStringList fifos_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopped_ = false;
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

}  // namespace zolv::testing_support
