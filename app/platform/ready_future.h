#pragma once

// The client's stores answer synchronously, but their callers get futures:
// `runNow` runs the work at once and hands back a finished future that holds
// its result, or the exception it threw.

#include <QFuture>

#include <exception>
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

}  // namespace zolv
