/*
 * Raises engine faults as exceptions and, at the export boundary, writes one report to stderr and
 * aborts the process.
 */
#include "fault.h"

namespace zolv {

void fail(const std::string& message, SourceLocation where) { throw EngineFault(message, where); }

void terminate_with_fault(const char* message, const char* file, unsigned line) noexcept {
  // export_guard passes a null file for faults with no location, such as out of memory, so only
  // the message is printed.
  if (file != nullptr) {
    std::fprintf(stderr, "zolv_engine fault: %s (at %s:%u)\n", message, file, line);
  } else {
    std::fprintf(stderr, "zolv_engine fault: %s\n", message);
  }
  // abort does not flush C streams, so the report is flushed first.
  std::fflush(stderr);
  std::abort();
}

}  // namespace zolv
