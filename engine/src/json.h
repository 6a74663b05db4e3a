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
// Custom types may provide, found by argument-dependent lookup, a reader
// `json_read(json::Reader&, T&)` (or `json_read(const json::Value&, T&)`, given
// the parsed value), a writer `json_write(std::string&, const T&)` and
// `json_generic(const T&)`.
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
struct Member;
struct Value {
  enum class Kind : std::uint8_t { Null, Bool, Int, UInt, Float, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::int64_t integer = 0;
  std::uint64_t unsigned_integer = 0;
  double number = 0.0;
  std::string text;
  std::vector<Value> items;
  std::vector<Member> members;  // in document order, repeats kept
};
struct Member {
  std::string first;  // the key
  Value second;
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

namespace detail {
void reject_byte_order_mark(std::string_view text);
}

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
//
// The reader walks the text once and reads straight into the records: no
// intermediate document, no allocation per key. Undeclared keys are skipped
// with their values, which are still checked to be well-formed JSON.

// A cursor over JSON text. Syntax errors throw DecodeError naming the byte.
class Reader {
 public:
  explicit Reader(std::string_view text) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

  // The next significant byte after white space, or '\0' at the end.
  char peek() {
    skip_space();
    return p_ < end_ ? *p_ : '\0';
  }
  // The kind of the next value, without consuming it.
  Value::Kind peek_kind();

  void read_null();
  bool read_bool();
  // A non-negative integer no larger than max, with no fraction or exponent.
  std::uint64_t read_unsigned(std::uint64_t max, std::string_view what);
  // A string's contents; the view stays valid until the next string is read.
  std::string_view read_string();

  // Objects and arrays: call begin_*, then *_next with a flag that starts true
  // until it returns false (the container is then closed).
  void begin_object();
  bool object_next(bool& first, std::string_view& key);
  void begin_array();
  bool array_next(bool& first);

  void skip_value();
  Value parse_value();
  // Only white space may follow the value.
  void expect_end();

  [[noreturn]] void syntax_error(std::string_view what) const;

 private:
  void skip_space() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  void expect(char c, const char* what);
  void enter();
  void literal(std::string_view word);
  // Scans one number token; returns its end and tells whether it is integral.
  const char* scan_number(bool& integral) const;
  std::string_view read_string_slow(const char* start);

  const char* begin_;
  const char* p_;
  const char* end_;
  std::size_t depth_ = 0;
  std::string scratch_;
};

namespace detail {
[[noreturn]] void wrong_kind(std::string_view expected, Value::Kind got);
std::size_t read_enum_index(Reader& reader, std::span<const std::string_view> names, std::string_view what);
[[noreturn]] void fail_with_context(std::string_view context, const DecodeError& inner);
[[noreturn]] void record_error(std::string_view record, const char* problem, std::string_view field);
// Marks field `index` as read; a field read twice fails.
void claim_field(std::uint64_t& seen, std::size_t index, std::string_view record, std::string_view field);
}  // namespace detail

template <JsonEnum E>
E read_enum(Reader& reader) {
  return static_cast<E>(
      detail::read_enum_index(reader, json_enum_names(static_cast<E*>(nullptr)), "an enumeration value"));
}

inline void read(Reader& reader, bool& out) { out = reader.read_bool(); }
inline void read(Reader& reader, std::uint8_t& out) {
  out = static_cast<std::uint8_t>(reader.read_unsigned(0xFF, "an 8-bit unsigned integer"));
}
inline void read(Reader& reader, std::uint16_t& out) {
  out = static_cast<std::uint16_t>(reader.read_unsigned(0xFFFF, "a 16-bit unsigned integer"));
}
inline void read(Reader& reader, std::uint32_t& out) {
  out = static_cast<std::uint32_t>(reader.read_unsigned(0xFFFFFFFFu, "a 32-bit unsigned integer"));
}
inline void read(Reader& reader, std::uint64_t& out) {
  out = reader.read_unsigned(~std::uint64_t{0}, "a 64-bit unsigned integer");
}
inline void read(Reader& reader, std::string& out) { out.assign(reader.read_string()); }

namespace detail {

template <class T>
void read_any(Reader& reader, T& out);

// Largest number of declared fields per record (one bit each while reading).
inline constexpr std::size_t max_fields = 64;

// Reads the value of `key` into the declared field of that name, if any.
template <class T>
class FieldMatcher {
 public:
  FieldMatcher(Reader& reader, std::string_view key, std::uint64_t& seen, std::string_view& current)
      : reader_(reader), key_(key), seen_(seen), current_(current) {}
  template <class M>
  void operator()(std::string_view name, M& member) {
    field(name, member);
  }
  template <class M>
  void operator()(std::string_view name, M& member, NullIfNone) {
    field(name, member);
  }
  bool matched() const { return matched_; }

 private:
  template <class M>
  void field(std::string_view name, M& member) {
    const std::size_t index = index_++;
    if (matched_ || name != key_) return;
    matched_ = true;
    claim_field(seen_, index, T::json_name, name);
    current_ = name;
    read_any(reader_, member);
    current_ = {};
  }

  Reader& reader_;
  std::string_view key_;
  std::uint64_t& seen_;
  std::string_view& current_;  // the field being read, for error context
  std::size_t index_ = 0;
  bool matched_ = false;
};

// After the object: names the first missing required field in declaration
// order and clears the optional fields that did not occur.
template <class T>
class FieldFinisher {
 public:
  explicit FieldFinisher(std::uint64_t seen) : seen_(seen) {}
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
    const std::size_t index = index_++;
    if (index < max_fields && (seen_ & (std::uint64_t{1} << index)) != 0) return;
    if constexpr (IsOptional<M>::value) {
      member.reset();
    } else {
      record_error(T::json_name, "missing field", name);
    }
  }

  std::uint64_t seen_;
  std::size_t index_ = 0;
};

// The array form: one value per declared field, in declaration order.
template <class T>
class ArrayFieldReader {
 public:
  ArrayFieldReader(Reader& reader, std::string_view& current) : reader_(reader), current_(current) {}
  template <class M>
  void operator()(std::string_view name, M& member) {
    field(name, member);
  }
  template <class M>
  void operator()(std::string_view name, M& member, NullIfNone) {
    field(name, member);
  }
  // Closes the array; more values than fields fail.
  void finish() {
    if (reader_.array_next(first_)) {
      throw DecodeError(std::string(T::json_name) + ": array form has too many values");
    }
  }

 private:
  template <class M>
  void field(std::string_view name, M& member) {
    if (!reader_.array_next(first_)) {
      throw DecodeError(std::string(T::json_name) + ": array form has too few values");
    }
    current_ = name;
    read_any(reader_, member);
    current_ = {};
  }

  Reader& reader_;
  std::string_view& current_;
  bool first_ = true;
};

template <class T>
void read_record(Reader& reader, T& out) {
  const char next = reader.peek();
  // One handler per record adds the field's name to a failure inside it.
  std::string_view current;
  try {
    if (next == '{') {
      reader.begin_object();
      std::uint64_t seen = 0;
      bool first = true;
      std::string_view key;
      while (reader.object_next(first, key)) {
        FieldMatcher<T> matcher(reader, key, seen, current);
        T::fields(matcher, out);
        if (!matcher.matched()) reader.skip_value();
      }
      FieldFinisher<T> finisher(seen);
      T::fields(finisher, out);
    } else if (next == '[') {
      reader.begin_array();
      ArrayFieldReader<T> fields(reader, current);
      T::fields(fields, out);
      fields.finish();
    } else {
      wrong_kind(std::string("an object for ") + std::string(T::json_name), reader.peek_kind());
    }
  } catch (const DecodeError& inner) {
    if (current.empty()) throw;
    fail_with_context(std::string(T::json_name) + "." + std::string(current), inner);
  }
}

template <class T>
void read_list(Reader& reader, std::vector<T>& out) {
  if (reader.peek() != '[') wrong_kind("an array", reader.peek_kind());
  reader.begin_array();
  out.clear();
  bool first = true;
  while (reader.array_next(first)) {
    out.emplace_back();
    try {
      read_any(reader, out.back());
    } catch (const DecodeError& inner) {
      fail_with_context("[" + std::to_string(out.size() - 1) + "]", inner);
    }
  }
}

template <class T, std::size_t N>
void read_fixed(Reader& reader, std::array<T, N>& out) {
  if (reader.peek() != '[') wrong_kind("an array", reader.peek_kind());
  reader.begin_array();
  bool first = true;
  std::size_t count = 0;
  while (reader.array_next(first)) {
    if (count < N) {
      try {
        read_any(reader, out[count]);
      } catch (const DecodeError& inner) {
        fail_with_context("[" + std::to_string(count) + "]", inner);
      }
    } else {
      reader.skip_value();  // counted for the message below
    }
    ++count;
  }
  if (count != N) {
    throw DecodeError("expected an array of exactly " + std::to_string(N) + " entries, got " + std::to_string(count));
  }
}

}  // namespace detail

template <class T>
void read(Reader& reader, std::vector<T>& out) {
  detail::read_list(reader, out);
}
template <class T, std::size_t N>
void read(Reader& reader, std::array<T, N>& out) {
  detail::read_fixed(reader, out);
}

namespace detail {

template <class T>
void read_any(Reader& reader, T& out) {
  if constexpr (IsOptional<T>::value) {
    if (reader.peek() == 'n') {
      reader.read_null();
      out.reset();
    } else {
      typename T::value_type inner{};
      read_any(reader, inner);
      out = std::move(inner);
    }
  } else if constexpr (JsonEnum<T>) {
    out = read_enum<T>(reader);
  } else if constexpr (Record<T>) {
    read_record(reader, out);
  } else if constexpr (requires(Reader& r, T& o) { json_read(r, o); }) {
    json_read(reader, out);  // custom reader found by argument-dependent lookup
  } else if constexpr (requires(const Value& v, T& o) { json_read(v, o); }) {
    json_read(reader.parse_value(), out);  // custom reader of a parsed value
  } else {
    read(reader, out);
  }
}

}  // namespace detail

// Parses exactly one JSON value of type T from text, optionally surrounded by
// white space; rejects a byte order mark and trailing characters. UTF-8 is
// checked by the caller (see the export frame). Throws DecodeError.
template <class T>
T decode(std::string_view text) {
  detail::reject_byte_order_mark(text);
  Reader reader(text);
  T out{};
  detail::read_any(reader, out);
  reader.expect_end();
  return out;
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
