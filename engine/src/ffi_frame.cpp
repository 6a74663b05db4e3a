/*
 * Turns encoded JSON into malloc-owned C strings, builds error envelopes and gives callers
 * free_string to release those strings.
 */
#include <cstdlib>
#include <new>

#include "ffi.h"
#include "zolv_engine.h"

namespace zolv::ffi {

char* json_to_c_string(std::string_view text) {
  // The C side reads up to the first NUL, so interior NULs would silently truncate the text.
  if (text.find('\0') != std::string_view::npos) fail(kInteriorNulFault);
  auto* buffer = static_cast<char*>(std::malloc(text.size() + 1));
  // A bad_alloc is thrown so that export_guard reports it as out of memory.
  if (buffer == nullptr) throw std::bad_alloc();
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return buffer;
}

char* generic_to_c_string(const json::Generic& value) {
  std::string text;
  try {
    text = json::dump(value);
  } catch (const nlohmann::json::exception&) {
    fail(kSerializationFault);
  }
  return json_to_c_string(text);
}

json::Generic error_envelope(std::string_view message) {
  json::Generic envelope = json::Generic::object();
  envelope["error"] = std::string(message);
  envelope["ok"] = false;
  return envelope;
}

}  // namespace zolv::ffi

extern "C" ZOLV_API void free_string(char* text) {
  // Every text result comes from malloc in json_to_c_string.
  std::free(text);
}
