#pragma once

// Strict readers for the client's JSON forms. The client model mirrors the
// engine's JSON closely; these helpers enforce the kinds the readers ask for:
// a required integer is a JSON integer (14.0 is refused), a required text is a
// string, and a missing or null required field is an error. Keys a reader does
// not know are ignored. Failures are exceptions that the readers never catch.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zolv {

using Json = nlohmann::ordered_json;

// A value of the wrong kind, or a required field that is missing or null.
class TypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A lookup that found nothing (an unknown suit letter: "No element").
class StateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value of the right kind that is not one of the allowed ones.
class ArgumentError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

namespace json_read {

// The deepest nesting of objects and arrays that text from outside may have.
inline constexpr int kMaxOutsideDepth = 64;

// Parses text from outside (a stored draft, a game-server message). Nesting
// deeper than kMaxOutsideDepth is a TypeError, found while parsing, before
// anything that deep is built: copying, comparing, writing and destroying a
// value recurse on its depth, so a deeper one could exhaust the stack. Text
// that is not JSON throws the parser's error.
Json parseOutside(std::string_view text);

// The object itself must be a JSON object.
const Json& object(const Json& value, std::string_view what);

// A present, non-null member (TypeError when missing or null).
const Json& required(const Json& object, std::string_view key);

// The member, or nullptr when missing or null.
const Json* optional(const Json& object, std::string_view key);

int toInt(const Json& value, std::string_view key);
std::int64_t toInt64(const Json& value, std::string_view key);
std::string toText(const Json& value, std::string_view key);
bool toBool(const Json& value, std::string_view key);

int requiredInt(const Json& object, std::string_view key);
std::string requiredText(const Json& object, std::string_view key);
bool requiredBool(const Json& object, std::string_view key);
const Json& requiredObject(const Json& object, std::string_view key);
const Json& requiredArray(const Json& object, std::string_view key);

// Missing or null gives `fallback`; any other value must be a string.
std::string textOr(const Json& object, std::string_view key, std::string fallback);
// Missing or null gives none; any other value must be a string.
std::optional<std::string> optionalText(const Json& object, std::string_view key);
// Missing or null gives `fallback`; any other value must be a boolean.
bool boolOr(const Json& object, std::string_view key, bool fallback);

// Missing or null gives none; any other value must be an integer.
std::optional<int> optionalInt(const Json& object, std::string_view key);
// Missing or null gives false; any other value must be a boolean.
bool flag(const Json& object, std::string_view key);

// The member as an object, or nullptr when missing or null; any other value is
// a TypeError.
const Json* optionalObject(const Json& object, std::string_view key);

// Every element of `array`, which the caller has found to be an array, read
// with `read`, in order.
template <typename Read>
auto listOf(const Json& array, Read read) {
  std::vector<std::decay_t<decltype(read(array))>> out;
  out.reserve(array.size());
  for (const Json& element : array) {
    out.push_back(read(element));
  }
  return out;
}

// Every element of a required array read with `read`.
template <typename Read>
auto requiredList(const Json& object, std::string_view key, Read read) {
  return listOf(requiredArray(object, key), read);
}

std::vector<int> requiredIntList(const Json& object, std::string_view key);

// Reads every element of a required array of objects with `read`.
template <typename T, typename Read>
std::vector<T> requiredObjectList(const Json& object, std::string_view key, Read read) {
  return requiredList(object, key, [&](const Json& element) -> T {
    if (!element.is_object()) {
      throw TypeError("expected an object in \"" + std::string(key) + "\"");
    }
    return read(element);
  });
}

}  // namespace json_read
}  // namespace zolv
