#pragma once

// The client's stores answer synchronously, but their callers get futures:
// `runNow` runs the work at once and hands back a finished future that holds
// its result, or the exception it threw.

#include <QFuture>

#include <exception>
#include <optional>
#include <string>
#include <type_traits>

namespace zolv {

template <typename Work>
auto runNow(Work&& work) -> QFuture<std::invoke_result_t<Work&>> {
  using Result = std::invoke_result_t<Work&>;
  try {
    if constexpr (std::is_void_v<Result>) {
      work();
      return QtFuture::makeReadyFuture();
    } else {
      return QtFuture::makeReadyFuture(work());
    }
  } catch (...) {
    return QtFuture::makeExceptionalFuture<Result>(std::current_exception());
  }
}

// The failure text of a future once it has finished (waiting for it), or
// none when it holds a result.
template <typename T>
std::optional<std::string> futureFailure(QFuture<T> future) {
  try {
    future.waitForFinished();
    if constexpr (!std::is_void_v<T>) (void)future.result();
    return std::nullopt;
  } catch (const std::exception& error) {
    return std::string(error.what());
  }
}

}  // namespace zolv
