// Faults: a broken precondition inside the engine. Internal code throws
// EngineFault; the export frame catches everything and ends the process, so no
// exception ever crosses the C boundary.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

namespace zolv {

// Where a fault was raised: the caller's file and line, captured by default
// arguments (the compiler built-ins behind std::source_location, which not
// every compiler we build with offers yet).
class SourceLocation {
 public:
  static constexpr SourceLocation current(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    return SourceLocation(file, line);
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr unsigned line() const noexcept { return line_; }

 private:
  constexpr SourceLocation(const char* file, unsigned line) : file_(file), line_(line) {}
  const char* file_;
  unsigned line_;
};

class EngineFault : public std::runtime_error {
 public:
  EngineFault(const std::string& message, SourceLocation where = SourceLocation::current())
      : std::runtime_error(message), where_(where) {}
  const SourceLocation& where() const noexcept { return where_; }

 private:
  SourceLocation where_;
};

// Throws EngineFault with the message and the caller's location.
[[noreturn]] void fail(const std::string& message, SourceLocation where = SourceLocation::current());

// Throws EngineFault(message) unless the condition holds.
inline void check(bool condition, const char* message, SourceLocation where = SourceLocation::current()) {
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
                  SourceLocation where = SourceLocation::current()) {
  if (index >= container.size()) {
    fail("index " + std::to_string(index) + " out of range (size " + std::to_string(container.size()) + ")", where);
  }
  return container[index];
}

}  // namespace zolv
