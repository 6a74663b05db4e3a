#pragma once

// The text a page shows for a failure that reached it: the exception's own
// message, or `fallback` when it has none or is not a standard exception.

#include <QString>

#include <exception>

namespace zolv {

inline QString failureText(const std::exception_ptr& failure, const QString& fallback) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    const QString text = QString::fromUtf8(e.what());
    return text.isEmpty() ? fallback : text;
  } catch (...) {
  }
  return fallback;
}

}  // namespace zolv
