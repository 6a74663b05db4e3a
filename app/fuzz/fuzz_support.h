// What the client's libFuzzer targets share: a Qt core application (the
// draft store notifies through the event loop), the real engine library that
// the fuzz build made beside them, quiet logging (the readers log every
// refusal, which is the normal outcome here) and the one way a broken rule is
// reported: the reason and the input on stderr, then abort, which libFuzzer
// records as a crash with the input saved.
//
// Each target's input is text from outside as it arrives: a stored draft or a
// server message.
#pragma once

#include "engine/engine_bridge.h"

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace zolv::fuzz {

inline void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// Once per process, from LLVMFuzzerInitialize.
inline void setUp() {
  static int argc = 1;
  static char name[] = "zolv_fuzz";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  qInstallMessageHandler(&quiet);
  EngineLibrary::useSharedLibraryFile(QStringLiteral(ZOLV_ENGINE_LIB));
}

[[noreturn]] inline void broken(const std::string& what, std::string_view input) {
  std::fprintf(stderr, "%s\ninput: %.*s\n", what.c_str(), static_cast<int>(input.size()), input.data());
  std::abort();
}

// The message of the exception in flight.
inline std::string describeCurrent() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an exception that is not a std::exception";
  }
}

// Runs `body`, which must not throw anything at all.
template <typename Body>
void mustNotThrow(const char* where, std::string_view input, Body body) {
  try {
    body();
  } catch (...) {
    broken(std::string(where) + " threw: " + describeCurrent(), input);
  }
}

// Runs a reader, for which an exception derived from std::exception is the
// documented way to refuse; anything else thrown is a bug. True when it read.
template <typename Read>
bool reads(std::string_view input, Read read) {
  try {
    read();
    return true;
  } catch (const std::exception&) {
    return false;
  } catch (...) {
    broken("a reader threw something that is not a std::exception", input);
  }
}

}  // namespace zolv::fuzz
