// The engine's JSON codec: one strict reader and two writers, driven by each
// record's single field declaration.
//
// A record declares its JSON form once:
//
//   struct Card {
//     Suit suit;
//     std::uint8_t rank;
//     static constexpr std::string_view json_name = "Card";
//     template <class V, class Self> static void fields(V& v, Self& self) {
//       v("suit", self.suit);
//       v("rank", self.rank);
//     }
//   };
//
// `v(name, member)` declares a field. A `std::optional` member is optional: on
// writing, none is left out, unless declared `v(name, member, json::null_if_none)`,
// which writes null. A tagged variant (events, bot decisions) also declares
// `static constexpr std::string_view json_tag = "card_played";` and, when its
// tag key is not "type", `json_tag_key`.
//
// Enumerations declare their strings with a `json_enum_names` overload found
// by argument-dependent lookup:
//
//   constexpr std::span<const std::string_view> json_enum_names(Suit*) { ... }
//
// Reading (strict): keys in any order; undeclared keys skipped; a declared key
// given twice fails; the first missing required field in declaration order is
// named; a record may also be an array of all its fields; an enumeration is its
// string or {"X":null}; integers must fit their width with no fraction or
// exponent; fixed-size arrays need their exact length.
//
// Writers: `write_direct` (compact, declaration order) and `to_generic`
// (nlohmann::json, whose objects keep keys in ascending byte order; used for
// the envelopes).
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace zolv::json {

// ---------------------------------------------------------------------------
// Parsed document

// A parsed JSON value. Unlike a generic JSON object, it keeps repeated keys and
// tells integers from numbers written with a fraction or exponent, which the
// strict readers need.
struct Value {
  enum class Kind : std::uint8_t { Null, Bool, Int, UInt, Float, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::int64_t integer = 0;
  std::uint64_t unsigned_integer = 0;
  double number = 0.0;
  std::string text;
  std::vector<Value> items;
  std::vector<std::pair<std::string, Value>> members;
};

// A failure to decode, with a description of the problem.
class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Deepest nesting of arrays and objects a document may have.
inline constexpr std::size_t max_depth = 64;

bool is_valid_utf8(std::string_view text) noexcept;

// Parses exactly one JSON value, optionally surrounded by white space. Rejects a
// byte order mark, trailing characters and nesting deeper than max_depth.
// Does not check UTF-8 (see is_valid_utf8). Throws DecodeError.
Value parse(std::string_view text);

const char* kind_name(Value::Kind kind) noexcept;

// ---------------------------------------------------------------------------
// Traits

struct NullIfNone {};
inline constexpr NullIfNone null_if_none{};

template <class T>
concept Record = requires { T::json_name; };

template <class T>
concept TaggedRecord = Record<T> && requires { T::json_tag; };

template <class T>
concept JsonEnum = std::is_enum_v<T> && requires(T* tag) {
  { json_enum_names(tag) } -> std::convertible_to<std::span<const std::string_view>>;
};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
struct IsVariant : std::false_type {};
template <class... T>
struct IsVariant<std::variant<T...>> : std::true_type {};

template <TaggedRecord T>
constexpr std::string_view tag_key() {
  if constexpr (requires { T::json_tag_key; }) {
    return T::json_tag_key;
  } else {
    return "type";
  }
}

template <JsonEnum E>
std::string_view enum_name(E value) {
  auto names = json_enum_names(static_cast<E*>(nullptr));
  auto index = static_cast<std::size_t>(value);
  if (index >= names.size()) throw std::logic_error("enumeration value out of range");
  return names[index];
}

// ---------------------------------------------------------------------------
// Reading

namespace detail {
[[noreturn]] void wrong_kind(std::string_view expected, const Value& value);
std::uint64_t read_unsigned(const Value& value, std::uint64_t max, std::string_view what);
std::size_t read_enum_index(const Value& value, std::span<const std::string_view> names, std::string_view what);
[[noreturn]] void fail_with_context(std::string_view context, const DecodeError& inner);
}  // namespace detail

template <class T>
void read(const Value& value, T& out);

inline void read(const Value& value, bool& out) {
  if (value.kind != Value::Kind::Bool) detail::wrong_kind("a boolean", value);
  out = value.boolean;
}
inline void read(const Value& value, std::uint8_t& out) {
  out = static_cast<std::uint8_t>(detail::read_unsigned(value, 0xFF, "an 8-bit unsigned integer"));
}
inline void read(const Value& value, std::uint16_t& out) {
  out = static_cast<std::uint16_t>(detail::read_unsigned(value, 0xFFFF, "a 16-bit unsigned integer"));
}
inline void read(const Value& value, std::uint32_t& out) {
  out = static_cast<std::uint32_t>(detail::read_unsigned(value, 0xFFFFFFFFu, "a 32-bit unsigned integer"));
}
inline void read(const Value& value, std::uint64_t& out) {
  out = detail::read_unsigned(value, ~std::uint64_t{0}, "a 64-bit unsigned integer");
}
inline void read(const Value& value, std::string& out) {
  if (value.kind != Value::Kind::String) detail::wrong_kind("a string", value);
  out = value.text;
}

namespace detail {

template <class T>
void read_any(const Value& value, T& out);

template <class T>
class FieldReader {
 public:
  FieldReader(const Value& object) : object_(object) {}

  template <class M>
  void operator()(std::string_view name, M& member) {
    field(name, member);
  }
  template <class M>
  void operator()(std::string_view name, M& member, NullIfNone) {
    field(name, member);
  }
 private:
  template <class M>
  void field(std::string_view name, M& member) {
    const Value* found = nullptr;
    for (const auto& [key, entry] : object_.members) {
      if (key == name) {
        if (found != nullptr) {
          throw DecodeError(std::string(T::json_name) + ": duplicate field \"" + std::string(name) + "\"");
        }
        found = &entry;
      }
    }
    if (found == nullptr) {
      if constexpr (IsOptional<M>::value) {
        member.reset();
        return;
      } else {
        throw DecodeError(std::string(T::json_name) + ": missing field \"" + std::string(name) + "\"");
      }
    }
    read_member(name, *found, member);
  }

  template <class M>
  static void read_member(std::string_view name, const Value& entry, M& member) {
    try {
      read_any(entry, member);
    } catch (const DecodeError& inner) {
      fail_with_context(std::string(T::json_name) + "." + std::string(name), inner);
    }
  }

  const Value& object_;
};

template <class T>
class ArrayFieldReader {
 public:
  explicit ArrayFieldReader(const Value& array) : array_(array) {}
  template <class M>
  void operator()(std::string_view name, M& member) {
    field(name, member);
  }
  template <class M>
  void operator()(std::string_view name, M& member, NullIfNone) {
    field(name, member);
  }

 private:
  template <class M>
  void field(std::string_view name, M& member) {
    if (next_ >= array_.items.size()) {
      throw DecodeError(std::string(T::json_name) + ": array form has too few values");
    }
    try {
      read_any(array_.items[next_++], member);
    } catch (const DecodeError& inner) {
      fail_with_context(std::string(T::json_name) + "." + std::string(name), inner);
    }
  }

 public:
  std::size_t consumed() const { return next_; }

 private:
  const Value& array_;
  std::size_t next_ = 0;
};

template <class T>
void read_any(const Value& value, T& out) {
  if constexpr (IsOptional<T>::value) {
    if (value.kind == Value::Kind::Null) {
      out.reset();
    } else {
      typename T::value_type inner{};
      read_any(value, inner);
      out = std::move(inner);
    }
  } else if constexpr (JsonEnum<T>) {
    auto names = json_enum_names(static_cast<T*>(nullptr));
    out = static_cast<T>(read_enum_index(value, names, "an enumeration value"));
  } else if constexpr (Record<T>) {
    if (value.kind == Value::Kind::Object) {
      FieldReader<T> reader(value);
      T::fields(reader, out);
    } else if (value.kind == Value::Kind::Array) {
      ArrayFieldReader<T> reader(value);
      T::fields(reader, out);
      if (reader.consumed() != value.items.size()) {
        throw DecodeError(std::string(T::json_name) + ": array form has too many values");
      }
    } else {
      wrong_kind(std::string("an object for ") + std::string(T::json_name), value);
    }
  } else if constexpr (requires(const Value& v, T& o) { json_read(v, o); }) {
    json_read(value, out);  // custom reader found by argument-dependent lookup
  } else {
    read(value, out);
  }
}

template <class T>
void read_list(const Value& value, std::vector<T>& out) {
  if (value.kind != Value::Kind::Array) wrong_kind("an array", value);
  out.clear();
  out.resize(value.items.size());
  for (std::size_t i = 0; i < value.items.size(); ++i) {
    try {
      read_any(value.items[i], out[i]);
    } catch (const DecodeError& inner) {
      fail_with_context("[" + std::to_string(i) + "]", inner);
    }
  }
}

template <class T, std::size_t N>
void read_fixed(const Value& value, std::array<T, N>& out) {
  if (value.kind != Value::Kind::Array) wrong_kind("an array", value);
  if (value.items.size() != N) {
    throw DecodeError("expected an array of exactly " + std::to_string(N) + " entries, got " +
                      std::to_string(value.items.size()));
  }
  for (std::size_t i = 0; i < N; ++i) {
    try {
      read_any(value.items[i], out[i]);
    } catch (const DecodeError& inner) {
      fail_with_context("[" + std::to_string(i) + "]", inner);
    }
  }
}

}  // namespace detail

template <class T>
void read(const Value& value, std::vector<T>& out) {
  detail::read_list(value, out);
}
template <class T, std::size_t N>
void read(const Value& value, std::array<T, N>& out) {
  detail::read_fixed(value, out);
}

// Reads any declared type from a parsed value. Throws DecodeError.
template <class T>
T read_value(const Value& value) {
  T out{};
  detail::read_any(value, out);
  return out;
}

// Parses and reads one value of type T from text (UTF-8 is checked by the
// caller, see the export frame). Throws DecodeError.
template <class T>
T decode(std::string_view text) {
  return read_value<T>(parse(text));
}

// ---------------------------------------------------------------------------
// Direct writer: compact, declaration order.

void write_string(std::string& out, std::string_view text);

namespace detail {

template <class T>
void write_any(std::string& out, const T& value);

class DirectFieldWriter {
 public:
  explicit DirectFieldWriter(std::string& out) : out_(out) {}
  void tag(std::string_view key, std::string_view value) {
    key_(key);
    write_string(out_, value);
  }
  template <class M>
  void operator()(std::string_view name, const M& member) {
    if constexpr (IsOptional<M>::value) {
      if (!member.has_value()) return;  // left out
      key_(name);
      write_any(out_, *member);
    } else {
      key_(name);
      write_any(out_, member);
    }
  }
  template <class M>
  void operator()(std::string_view name, const M& member, NullIfNone) {
    key_(name);
    if (member.has_value()) {
      write_any(out_, *member);
    } else {
      out_ += "null";
    }
  }

 private:
  void key_(std::string_view name) {
    if (!first_) out_ += ',';
    first_ = false;
    out_ += '"';
    out_.append(name);
    out_ += "\":";
  }
  std::string& out_;
  bool first_ = true;
};

template <class T>
void write_any(std::string& out, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (std::is_integral_v<T>) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    write_string(out, value);
  } else if constexpr (JsonEnum<T>) {
    write_string(out, enum_name(value));
  } else if constexpr (IsOptional<T>::value) {
    if (value.has_value()) {
      write_any(out, *value);
    } else {
      out += "null";
    }
  } else if constexpr (IsVariant<T>::value) {
    std::visit([&out](const auto& alternative) { write_any(out, alternative); }, value);
  } else if constexpr (Record<T>) {
    out += '{';
    DirectFieldWriter writer(out);
    if constexpr (TaggedRecord<T>) writer.tag(tag_key<T>(), T::json_tag);
    T::fields(writer, value);
    out += '}';
  } else if constexpr (requires(std::string& o, const T& v) { json_write(o, v); }) {
    json_write(out, value);  // custom writer found by argument-dependent lookup
  } else {
    // Sequences: vectors and fixed arrays.
    out += '[';
    bool first = true;
    for (const auto& item : value) {
      if (!first) out += ',';
      first = false;
      write_any(out, item);
    }
    out += ']';
  }
}

}  // namespace detail

template <class T>
void write_direct(std::string& out, const T& value) {
  detail::write_any(out, value);
}

template <class T>
std::string to_direct(const T& value) {
  std::string out;
  out.reserve(256);
  detail::write_any(out, value);
  return out;
}

// ---------------------------------------------------------------------------
// Generic writer: nlohmann::json objects keep keys in ascending byte order.

using Generic = nlohmann::json;

namespace detail {

template <class T>
Generic generic_any(const T& value);

class GenericFieldWriter {
 public:
  explicit GenericFieldWriter(Generic& object) : object_(object) {}
  template <class M>
  void operator()(std::string_view name, const M& member) {
    if constexpr (IsOptional<M>::value) {
      if (!member.has_value()) return;
      object_[std::string(name)] = generic_any(*member);
    } else {
      object_[std::string(name)] = generic_any(member);
    }
  }
  template <class M>
  void operator()(std::string_view name, const M& member, NullIfNone) {
    object_[std::string(name)] = member.has_value() ? generic_any(*member) : Generic(nullptr);
  }

 private:
  Generic& object_;
};

template <class T>
Generic generic_any(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return Generic(value);
  } else if constexpr (std::is_integral_v<T>) {
    if constexpr (std::is_signed_v<T>) {
      return Generic(static_cast<std::int64_t>(value));
    } else {
      return Generic(static_cast<std::uint64_t>(value));
    }
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    return Generic(std::string(value));
  } else if constexpr (JsonEnum<T>) {
    return Generic(std::string(enum_name(value)));
  } else if constexpr (IsOptional<T>::value) {
    return value.has_value() ? generic_any(*value) : Generic(nullptr);
  } else if constexpr (IsVariant<T>::value) {
    return std::visit([](const auto& alternative) { return generic_any(alternative); }, value);
  } else if constexpr (Record<T>) {
    Generic object = Generic::object();
    if constexpr (TaggedRecord<T>) object[std::string(tag_key<T>())] = std::string(T::json_tag);
    GenericFieldWriter writer(object);
    T::fields(writer, value);
    return object;
  } else if constexpr (requires(const T& v) { json_generic(v); }) {
    return json_generic(value);  // custom conversion found by argument-dependent lookup
  } else {
    Generic array = Generic::array();
    for (const auto& item : value) array.push_back(generic_any(item));
    return array;
  }
}

}  // namespace detail

template <class T>
Generic to_generic(const T& value) {
  return detail::generic_any(value);
}

// Compact text of a generic value (keys already sorted by the value itself).
std::string dump(const Generic& value);

}  // namespace zolv::json
