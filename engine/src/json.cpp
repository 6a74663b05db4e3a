/*
 * Provides a strict JSON reader and writer. Reader is a pull parser that walks a cursor p_ from
 * begin_ to end_. Typed decoding drives it through peek, begin_object/object_next and
 * begin_array/array_next, which keep depth_ in step with nesting so max_depth holds. read_string
 * returns a view into the input when the string has no escapes; otherwise it returns a view of
 * scratch_, which the next escaped string overwrites. Every failure is a DecodeError, and syntax
 * errors carry a byte offset. The detail helpers phrase record-level errors such as wrong kinds,
 * duplicate fields and unknown enum names.
 */
#include "json.h"

#include <cstdlib>
#include <cstring>

namespace zolv::json {

// Checks one encoded character per pass. An ASCII byte advances by one. Leads C2–DF, E0–EF and
// F0–F4 expect 1, 2 or 3 continuation bytes. Any other lead fails, including C0 and C1 (which
// could only start overlong forms), F5 and above, and a stray continuation byte. For example, C3
// A9 gives code 3, then (3<<6)|0x29 = 0xE9.
bool is_valid_utf8(std::string_view text) noexcept {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    unsigned char lead = bytes[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t extra = 0;
    std::uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      code = lead & 0x07;
    } else {
      return false;
    }
    // At least extra more bytes must follow the lead. A two-byte lead in the final position leaves
    // size - i = 1, which is not greater than 1, so it fails. i < size here, so the subtraction
    // cannot wrap.
    if (size - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      unsigned char next = bytes[i + k];
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000) || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

// These words complete messages of the form "expected X, got Y". Int reads as "a negative integer"
// because peek_kind gives Int only to a token that starts with '-'.
const char* kind_name(Value::Kind kind) noexcept {
  switch (kind) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return "a boolean";
    case Value::Kind::Int: return "a negative integer";
    case Value::Kind::UInt: return "an integer";
    case Value::Kind::Float: return "a number with a fraction or exponent";
    case Value::Kind::String: return "a string";
    case Value::Kind::Array: return "an array";
    case Value::Kind::Object: return "an object";
  }
  return "a value";
}

namespace detail {

void reject_byte_order_mark(std::string_view text) {
  // Only the first three bytes are checked. This gives the mark its own message instead of a
  // generic syntax error.
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
      static_cast<unsigned char>(text[2]) == 0xBF) {
    throw DecodeError("a byte order mark is not allowed");
  }
}

void wrong_kind(std::string_view expected, Value::Kind got) {
  // Produces, for example, "expected a boolean, got a string".
  throw DecodeError("expected " + std::string(expected) + ", got " + kind_name(got));
}

void fail_with_context(std::string_view context, const DecodeError& inner) {
  // Each enclosing level adds its own prefix, so nested failures read "outer: inner: message".
  throw DecodeError(std::string(context) + ": " + inner.what());
}

void record_error(std::string_view record, const char* problem, std::string_view field) {
  // For record R and field f, this gives: R: duplicate field "f".
  throw DecodeError(std::string(record) + ": " + problem + " \"" + std::string(field) + "\"");
}

void claim_field(std::uint64_t& seen, std::size_t index, std::string_view record, std::string_view field) {
  // One bit per declared field index. Index 2 sets bit 4, and a second claim of the same index
  // throws the duplicate error. An index at or past max_fields is a programming mistake, so it
  // throws logic_error rather than DecodeError.
  if (index >= max_fields) throw std::logic_error("record declares too many fields");
  const std::uint64_t bit = std::uint64_t{1} << index;
  if ((seen & bit) != 0) record_error(record, "duplicate field", field);
  seen |= bit;
}

// Accepts "Name" or {"Name":null}. The result is the position of the name in names, so that
// array's order defines the mapping. A non-null value, a second key or any other token ends in the
// "expected ... as a string or" error.
std::size_t read_enum_index(Reader& reader, std::span<const std::string_view> names, std::string_view what) {
  std::string_view text;
  std::string key;
  const char next = reader.peek();
  bool found = false;
  if (next == '"') {
    text = reader.read_string();
    found = true;
  } else if (next == '{') {
    // {"X":null}: the value's name as the only key, with null.
    reader.begin_object();
    bool first = true;
    std::string_view member;
    if (reader.object_next(first, member)) {
      // member may view scratch_, which a later escaped key would overwrite, so the name is kept
      // in an owned string.
      key.assign(member);
      if (reader.peek() == 'n') {
        reader.read_null();
        // A second key means this is not the single-key form, so found stays false.
        if (!reader.object_next(first, member)) {
          text = key;
          found = true;
        }
      }
    }
  }
  // The list of valid names is built only when an error message needs it.
  auto valid = [&names] {
    std::string list;
    for (auto name : names) {
      if (!list.empty()) list += ", ";
      list += name;
    }
    return list;
  };
  if (!found) {
    throw DecodeError("expected " + std::string(what) + " (one of " + valid() + ") as a string or {\"X\":null}");
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == text) return i;
  }
  throw DecodeError("unknown " + std::string(what) + " \"" + std::string(text) + "\" (expected one of " + valid() +
                    ")");
}

}  // namespace detail

void Reader::syntax_error(std::string_view what) const {
  // The offset is counted from begin_ to the cursor at the moment the error is detected.
  throw DecodeError("JSON syntax error at byte " + std::to_string(p_ - begin_) + ": " + std::string(what));
}

void Reader::expect(char c, const char* what) {
  skip_space();
  if (p_ >= end_ || *p_ != c) syntax_error(what);
  ++p_;
}

void Reader::enter() {
  // Each opening increments depth_, and object_next or array_next decrements it at the close. A
  // value nested max_depth + 1 levels deep is rejected.
  if (++depth_ > max_depth) syntax_error("nesting deeper than " + std::to_string(max_depth) + " levels");
}

void Reader::literal(std::string_view word) {
  skip_space();
  // Matches the word's bytes exactly. "nul" at the end of input fails the length test. Text after
  // a full word, as in "nullx", is left for the caller to reject.
  if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) {
    syntax_error("invalid literal");
  }
  p_ += word.size();
}

void Reader::read_null() { literal("null"); }

bool Reader::read_bool() {
  const char next = peek();
  if (next == 't') {
    literal("true");
    return true;
  }
  if (next == 'f') {
    literal("false");
    return false;
  }
  // Anything other than t or f reports the kind actually found.
  detail::wrong_kind("a boolean", peek_kind());
}

// Scans without moving p_. It follows the JSON grammar: an optional minus, then either a single 0
// or a run of digits, so "01" stops after the 0. It returns nullptr for "-", "1." or "1e". A
// fraction or exponent makes the token non-integral, so "1e2" counts as a float even though its
// value is whole.
const char* Reader::scan_number(bool& integral) const {
  const char* q = p_;
  integral = true;
  if (q < end_ && *q == '-') ++q;
  if (q >= end_ || *q < '0' || *q > '9') return nullptr;
  if (*q == '0') {
    ++q;
  } else {
    while (q < end_ && *q >= '0' && *q <= '9') ++q;
  }
  if (q < end_ && *q == '.') {
    integral = false;
    ++q;
    if (q >= end_ || *q < '0' || *q > '9') return nullptr;
    while (q < end_ && *q >= '0' && *q <= '9') ++q;
  }
  if (q < end_ && (*q == 'e' || *q == 'E')) {
    integral = false;
    ++q;
    if (q < end_ && (*q == '+' || *q == '-')) ++q;
    if (q >= end_ || *q < '0' || *q > '9') return nullptr;
    while (q < end_ && *q >= '0' && *q <= '9') ++q;
  }
  return q;
}

Value::Kind Reader::peek_kind() {
  switch (peek()) {
    case 'n': return Value::Kind::Null;
    case 't':
    case 'f': return Value::Kind::Bool;
    case '"': return Value::Kind::String;
    case '[': return Value::Kind::Array;
    case '{': return Value::Kind::Object;
    case '-':
    case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9': {
      bool integral = true;
      if (scan_number(integral) == nullptr) syntax_error("invalid number");
      if (!integral) return Value::Kind::Float;
      // "-0" reads as Int because only the leading '-' decides between Int and UInt.
      return *p_ == '-' ? Value::Kind::Int : Value::Kind::UInt;
    }
    default: syntax_error(p_ >= end_ ? "unexpected end of input" : "unexpected character");
  }
}

// The test value > (max - digit) / 10 catches value * 10 + digit > max without overflowing. With
// max 255: value 25 and digit 6 gives 25 > 24, so it is too large; digit 5 gives 25 > 25, which is
// false, so 255 is accepted. Digits keep being consumed after an overflow so the message can show
// the whole token.
std::uint64_t Reader::read_unsigned(std::uint64_t max, std::string_view what) {
  skip_space();
  const char* start = p_;
  if (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
    std::uint64_t value = 0;
    bool too_large = false;
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ < end_ && *p_ >= '0' && *p_ <= '9') {
        auto digit = static_cast<std::uint64_t>(*p_ - '0');
        if (value > (max - digit) / 10) too_large = true;
        if (!too_large) value = value * 10 + digit;
        ++p_;
      }
    }
    if (p_ < end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E')) {
      // Rewinds so that peek_kind rescans the whole token and reports it as a number with a
      // fraction or exponent.
      p_ = start;
      detail::wrong_kind(what, peek_kind());
    }
    if (too_large) {
      throw DecodeError("expected " + std::string(what) + ", got " + std::string(start, p_));
    }
    return value;
  }
  // A negative number or a non-number ends here, named by its kind.
  detail::wrong_kind(what, peek_kind());
}

std::string_view Reader::read_string() {
  skip_space();
  if (p_ >= end_ || *p_ != '"') detail::wrong_kind("a string", peek_kind());
  // Fast path: if the string has no escape or control byte, the result views the input directly
  // with no copy.
  const char* start = ++p_;
  while (p_ < end_) {
    const char c = *p_;
    if (c == '"') {
      std::string_view text(start, static_cast<std::size_t>(p_ - start));
      ++p_;
      return text;
    }
    // Control bytes are handed to the slow path, so the error about them is raised in one place.
    if (c == '\\' || static_cast<unsigned char>(c) < 0x20) return read_string_slow(start);
    ++p_;
  }
  syntax_error("unterminated string");
}

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Encodes one code point as 1–4 UTF-8 bytes. read_string_slow passes only values up to 0x10FFFF
// that are not lone surrogates. For example, 0xE9 becomes C3 A9.
void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace

std::string_view Reader::read_string_slow(const char* start) {
  // scratch_ is reused from call to call. It starts with the unescaped prefix the fast path had
  // already scanned.
  scratch_.assign(start, p_);
  auto read_hex4 = [this]() -> std::uint32_t {
    if (end_ - p_ < 4) syntax_error("incomplete \\u escape");
    std::uint32_t code = 0;
    for (int i = 0; i < 4; ++i) {
      int digit = hex_digit(p_[i]);
      if (digit < 0) syntax_error("invalid \\u escape");
      code = (code << 4) | static_cast<std::uint32_t>(digit);
    }
    p_ += 4;
    return code;
  };
  while (p_ < end_) {
    const char c = *p_;
    if (c == '"') {
      ++p_;
      return scratch_;
    }
    if (static_cast<unsigned char>(c) < 0x20) syntax_error("control character in a string");
    if (c != '\\') {
      scratch_ += c;
      ++p_;
      continue;
    }
    // A backslash at the very end of input leaves the loop and is reported as an unterminated
    // string.
    if (++p_ >= end_) break;
    const char e = *p_++;
    switch (e) {
      case '"': scratch_ += '"'; break;
      case '\\': scratch_ += '\\'; break;
      case '/': scratch_ += '/'; break;
      case 'b': scratch_ += '\b'; break;
      case 'f': scratch_ += '\f'; break;
      case 'n': scratch_ += '\n'; break;
      case 'r': scratch_ += '\r'; break;
      case 't': scratch_ += '\t'; break;
      case 'u': {
        std::uint32_t code = read_hex4();
        // A low surrogate may appear only as the second half of a pair.
        if (code >= 0xDC00 && code <= 0xDFFF) syntax_error("lone low surrogate in a \\u escape");
        if (code >= 0xD800 && code <= 0xDBFF) {
          if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') syntax_error("high surrogate without its pair");
          p_ += 2;
          std::uint32_t low = read_hex4();
          if (low < 0xDC00 || low > 0xDFFF) syntax_error("high surrogate without its pair");
          // Combines a surrogate pair. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
          code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(scratch_, code);
        break;
      }
      default: syntax_error("invalid escape");
    }
  }
  syntax_error("unterminated string");
}

void Reader::begin_object() {
  expect('{', "expected an object");
  enter();
}

// first records whether a comma must come before the next key. A '}' closes the object and lowers
// depth_. A trailing comma, as in {"a":1,}, fails with "expected a key".
bool Reader::object_next(bool& first, std::string_view& key) {
  skip_space();
  if (p_ < end_ && *p_ == '}') {
    ++p_;
    --depth_;
    return false;
  }
  if (!first) {
    if (p_ >= end_ || *p_ != ',') syntax_error("expected ',' or '}'");
    ++p_;
    skip_space();
  }
  first = false;
  if (p_ >= end_ || *p_ != '"') syntax_error("expected a key");
  key = read_string();
  expect(':', "expected ':'");
  return true;
}

void Reader::begin_array() {
  expect('[', "expected an array");
  enter();
}

// Unlike object_next, this does not skip spaces after the comma; the element reader that follows
// does that. In parse_value, a trailing comma reaches ']' and fails as an unexpected character.
bool Reader::array_next(bool& first) {
  skip_space();
  if (p_ < end_ && *p_ == ']') {
    ++p_;
    --depth_;
    return false;
  }
  if (!first) {
    if (p_ >= end_ || *p_ != ',') syntax_error("expected ',' or ']'");
    ++p_;
  }
  first = false;
  return true;
}

// Checks syntax while discarding the value, including the depth limit. Skipped fields are
// therefore held to the same rules as parsed ones.
void Reader::skip_value() {
  switch (peek()) {
    case '{': {
      begin_object();
      bool first = true;
      std::string_view key;
      while (object_next(first, key)) skip_value();
      return;
    }
    case '[': {
      begin_array();
      bool first = true;
      while (array_next(first)) skip_value();
      return;
    }
    case '"': read_string(); return;
    case 't': literal("true"); return;
    case 'f': literal("false"); return;
    case 'n': literal("null"); return;
    default: {
      bool integral = true;
      const char* after = scan_number(integral);
      // Anything that is not a valid number here is reported as an unexpected character or end of
      // input.
      if (after == nullptr) syntax_error(p_ >= end_ ? "unexpected end of input" : "unexpected character");
      p_ = after;
    }
  }
}

// Object members keep their input order, and duplicate keys are all kept, since nothing here
// checks for them.
Value Reader::parse_value() {
  Value value;
  value.kind = peek_kind();
  switch (value.kind) {
    case Value::Kind::Null: read_null(); break;
    case Value::Kind::Bool: value.boolean = read_bool(); break;
    case Value::Kind::String: value.text.assign(read_string()); break;
    case Value::Kind::Array: {
      begin_array();
      bool first = true;
      while (array_next(first)) value.items.push_back(parse_value());
      break;
    }
    case Value::Kind::Object: {
      begin_object();
      bool first = true;
      std::string_view key;
      while (object_next(first, key)) {
        // The key is copied before parse_value runs, because nested escaped strings may overwrite
        // the scratch_ it views.
        Member member{std::string(key), Value{}};
        member.second = parse_value();
        value.members.push_back(std::move(member));
      }
      break;
    }
    default: {
      bool integral = true;
      const char* after = scan_number(integral);
      // Copying the token gives strtod a terminated string, which the input view does not
      // guarantee.
      std::string token(p_, after);
      p_ = after;
      // Integers go through from_chars into the unsigned or signed field. If the value does not
      // fit, as with 18446744073709551616, it falls through to Float.
      if (integral && value.kind == Value::Kind::UInt) {
        auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value.unsigned_integer);
        if (error == std::errc() && end == token.data() + token.size()) break;
      } else if (integral) {
        auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value.integer);
        if (error == std::errc() && end == token.data() + token.size()) break;
      }
      // Fractions, exponents and integers too wide for 64 bits.
      value.kind = Value::Kind::Float;
      value.number = std::strtod(token.c_str(), nullptr);
    }
  }
  return value;
}

void Reader::expect_end() {
  skip_space();
  // Trailing whitespace is allowed; any other bytes after the value are an error.
  if (p_ != end_) syntax_error("unexpected characters after the value");
}

Value parse(std::string_view text) {
  detail::reject_byte_order_mark(text);
  Reader reader(text);
  Value value = reader.parse_value();
  reader.expect_end();
  return value;
}

void write_string(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    const char* escape = nullptr;
    switch (c) {
      case '"': escape = "\\\""; break;
      case '\\': escape = "\\\\"; break;
      case '\b': escape = "\\b"; break;
      case '\f': escape = "\\f"; break;
      case '\n': escape = "\\n"; break;
      case '\r': escape = "\\r"; break;
      case '\t': escape = "\\t"; break;
      default: break;
    }
    // Unchanged bytes are not appended one at a time. run_start marks the pending run, which is
    // flushed before each escape and once at the end.
    if (escape == nullptr && c >= 0x20) continue;
    out.append(text.data() + run_start, i - run_start);
    run_start = i + 1;
    if (escape != nullptr) {
      out += escape;
    } else {
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
  out.append(text.data() + run_start, text.size() - run_start);
  out += '"';
}

std::string dump(const Generic& value) {
  // Strict: invalid UTF-8 inside a string is an error, never silently replaced.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
}

}  // namespace zolv::json
