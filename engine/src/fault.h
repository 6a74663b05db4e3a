// Faults: a broken precondition inside the engine. Internal code throws
// EngineFault; the export frame catches everything and ends the process, so no
// exception ever crosses the C boundary.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <source_location>
#include <stdexcept>
#include <string>

namespace zolv {

class EngineFault : public std::runtime_error {
 public:
  EngineFault(const std::string& message, std::source_location where = std::source_location::current())
      : std::runtime_error(message), where_(where) {}
  const std::source_location& where() const noexcept { return where_; }

 private:
  std::source_location where_;
};

// Throws EngineFault with the message and the caller's location.
[[noreturn]] void fail(const std::string& message, std::source_location where = std::source_location::current());

// Throws EngineFault(message) unless the condition holds.
inline void check(bool condition, const char* message, std::source_location where = std::source_location::current()) {
  if (!condition) fail(message, where);
}

// Writes the fault report to stderr and ends the process abnormally.
[[noreturn]] void terminate_with_fault(const char* message, const char* file, unsigned line) noexcept;

// Runs the body of an export. Any exception ends the process with its message.
template <class F>
auto export_guard(F&& body) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (const EngineFault& fault) {
    terminate_with_fault(fault.what(), fault.where().file_name(), fault.where().line());
  } catch (const std::bad_alloc&) {
    terminate_with_fault("out of memory", nullptr, 0);
  } catch (const std::exception& error) {
    terminate_with_fault(error.what(), nullptr, 0);
  } catch (...) {
    terminate_with_fault("unknown engine failure", nullptr, 0);
  }
}

// Checked element access for every index that a caller controls.
template <class Container>
decltype(auto) at(Container& container, std::size_t index,
                  std::source_location where = std::source_location::current()) {
  if (index >= container.size()) {
    fail("index " + std::to_string(index) + " out of range (size " + std::to_string(container.size()) + ")", where);
  }
  return container[index];
}

}  // namespace zolv
