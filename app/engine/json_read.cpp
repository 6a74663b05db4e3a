/*
 * Implements the strict JSON readers: parsing outside text with a depth limit, looking up members,
 * and converting values to int, int64, text or bool. Each failure is thrown as an exception that
 * names the key. The required and optional helpers rest on two lookups that both treat a null
 * member as missing and both demand that the holder be an object; the to* converters then check
 * the kind. The Or, flag and optional variants differ only in what a missing or null member
 * yields.
 */
#include "engine/json_read.h"

#include <limits>
#include <string>

namespace zolv::json_read {

namespace {

std::string quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

}  // namespace

Json parseOutside(std::string_view text) {
  // The parser itself keeps its nesting on the heap; the callback stops it at
  // the first container that would open one level too deep.
  const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t event, Json&) {
    // Only opening containers are checked, so a scalar at any depth passes. Returning true keeps
    // every value, and the thrown TypeError leaves Json::parse before the deeper container is
    // built.
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= kMaxOutsideDepth) {
      throw TypeError("the JSON text nests deeper than " + std::to_string(kMaxOutsideDepth) + " levels");
    }
    return true;
  };
  return Json::parse(text.begin(), text.end(), limitDepth);
}

const Json& object(const Json& value, std::string_view what) {
  if (!value.is_object()) {
    throw TypeError("expected an object for " + std::string(what));
  }
  return value;
}

const Json& required(const Json& object, std::string_view key) {
  if (!object.is_object()) {
    throw TypeError("expected an object holding " + quoted(key));
  }
  const auto found = object.find(key);
  // A null member counts the same as an absent one, so {"x": null} fails here just as {} does.
  if (found == object.end() || found->is_null()) {
    throw TypeError("missing required field " + quoted(key));
  }
  return *found;
}

const Json* optional(const Json& object, std::string_view key) {
  // Even for an optional key, a holder that is not an object is an error, so an optional field
  // never hides a wrongly shaped parent.
  if (!object.is_object()) {
    throw TypeError("expected an object holding " + quoted(key));
  }
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) {
    return nullptr;
  }
  return &*found;
}

int toInt(const Json& value, std::string_view key) {
  // The parser keeps non-negative integers as unsigned and negative ones as signed, so both kinds
  // must be checked. A float such as 14.0 is neither and reaches the final throw. Example:
  // 3000000000 is unsigned and above INT_MAX, so it is out of range.
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
      throw TypeError("integer out of range in " + quoted(key));
    }
    return static_cast<int>(v);
  }
  if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
      throw TypeError("integer out of range in " + quoted(key));
    }
    return static_cast<int>(v);
  }
  throw TypeError("expected an integer in " + quoted(key));
}

std::int64_t toInt64(const Json& value, std::string_view key) {
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      throw TypeError("integer out of range in " + quoted(key));
    }
    return static_cast<std::int64_t>(v);
  }
  // Any signed integer the parser holds already fits in int64, so only the unsigned branch needs a
  // range check, which refuses values above 2^63 - 1.
  if (value.is_number_integer()) {
    return value.get<std::int64_t>();
  }
  throw TypeError("expected an integer in " + quoted(key));
}

std::string toText(const Json& value, std::string_view key) {
  if (!value.is_string()) {
    throw TypeError("expected a string in " + quoted(key));
  }
  return value.get<std::string>();
}

bool toBool(const Json& value, std::string_view key) {
  if (!value.is_boolean()) {
    throw TypeError("expected a boolean in " + quoted(key));
  }
  return value.get<bool>();
}

int requiredInt(const Json& object, std::string_view key) { return toInt(required(object, key), key); }

std::string requiredText(const Json& object, std::string_view key) {
  return toText(required(object, key), key);
}

bool requiredBool(const Json& object, std::string_view key) { return toBool(required(object, key), key); }

const Json& requiredObject(const Json& object, std::string_view key) {
  const Json& value = required(object, key);
  if (!value.is_object()) {
    throw TypeError("expected an object in " + quoted(key));
  }
  return value;
}

const Json& requiredArray(const Json& object, std::string_view key) {
  const Json& value = required(object, key);
  if (!value.is_array()) {
    throw TypeError("expected an array in " + quoted(key));
  }
  return value;
}

std::optional<int> optionalInt(const Json& object, std::string_view key) {
  const Json* value = optional(object, key);
  if (value == nullptr) {
    return std::nullopt;
  }
  return toInt(*value, key);
}

bool flag(const Json& object, std::string_view key) {
  const Json* value = optional(object, key);
  // Short-circuits so that a missing flag is false without calling toBool; a present non-boolean
  // such as the string "true" still throws.
  return value != nullptr && toBool(*value, key);
}

const Json* optionalObject(const Json& object, std::string_view key) {
  const Json* value = optional(object, key);
  if (value != nullptr && !value->is_object()) {
    throw TypeError("expected an object in " + quoted(key));
  }
  return value;
}

std::vector<int> requiredIntList(const Json& object, std::string_view key) {
  // The key is captured so that an element of the wrong kind is reported against the array's key.
  return requiredList(object, key, [key](const Json& element) { return toInt(element, key); });
}

std::string textOr(const Json& object, std::string_view key, std::string fallback) {
  const Json* value = optional(object, key);
  return value == nullptr ? fallback : toText(*value, key);
}

std::optional<std::string> optionalText(const Json& object, std::string_view key) {
  const Json* value = optional(object, key);
  if (value == nullptr) {
    return std::nullopt;
  }
  return toText(*value, key);
}

bool boolOr(const Json& object, std::string_view key, bool fallback) {
  const Json* value = optional(object, key);
  return value == nullptr ? fallback : toBool(*value, key);
}

}  // namespace zolv::json_read
