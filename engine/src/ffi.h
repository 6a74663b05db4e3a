// The export frame shared by both games' exports: decoding text arguments,
// encoding results and building envelopes.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "fault.h"
#include "json.h"

namespace zolv::ffi {

inline constexpr const char* kUtf8Fault = "FFI input must be valid UTF-8";
inline constexpr const char* kShapeFault = "FFI input must decode to the expected shape";
inline constexpr const char* kSerializationFault = "serialization of engine data cannot fail";
inline constexpr const char* kInteriorNulFault = "engine JSON never contains an interior NUL";

// Checks UTF-8, then parses the text as one value of the expected shape. A
// failure ends the process through the export guard. A null pointer is a
// caller's fault, reported as such rather than dereferenced.
template <class T>
T read_json_arg(const char* text) {
  if (text == nullptr) fail("FFI input must not be a null pointer");
  std::string_view view(text, std::strlen(text));
  if (!json::is_valid_utf8(view)) fail(kUtf8Fault);
  try {
    return json::decode<T>(view);
  } catch (const json::DecodeError& error) {
    fail(std::string(kShapeFault) + ": " + error.what());
  }
}

// Hands compact JSON text to the caller as a newly allocated C string.
char* json_to_c_string(std::string_view text);

// Writes a record in declaration order and returns it as a C string.
template <class T>
char* write_json_result(const T& value) {
  std::string out;
  out.reserve(512);
  json::write_direct(out, value);
  return json_to_c_string(out);
}

// Encodes a generic value (an envelope: keys sorted at every depth).
char* generic_to_c_string(const json::Generic& value);

// {"error":message,"ok":false}
json::Generic error_envelope(std::string_view message);

// {"events":[...],"match":{...},"ok":true}, keys sorted at every depth.
template <class Match, class Events>
json::Generic match_envelope(const Match& match, const Events& events) {
  json::Generic envelope = json::Generic::object();
  envelope["events"] = json::to_generic(events);
  envelope["match"] = json::to_generic(match);
  envelope["ok"] = true;
  return envelope;
}

}  // namespace zolv::ffi
