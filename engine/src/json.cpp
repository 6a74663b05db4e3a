#include "json.h"

#include <cstring>

namespace zolv::json {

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

namespace {

// Builds a Value tree from nlohmann's SAX events, keeping repeated keys.
class Builder final : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit Builder(Value& root) : root_(root) {}

  bool null() override { return place(Value{}); }
  bool boolean(bool value) override {
    Value v;
    v.kind = Value::Kind::Bool;
    v.boolean = value;
    return place(std::move(v));
  }
  bool number_integer(number_integer_t value) override {
    Value v;
    if (value >= 0) {
      v.kind = Value::Kind::UInt;
      v.unsigned_integer = static_cast<std::uint64_t>(value);
    } else {
      v.kind = Value::Kind::Int;
      v.integer = value;
    }
    return place(std::move(v));
  }
  bool number_unsigned(number_unsigned_t value) override {
    Value v;
    v.kind = Value::Kind::UInt;
    v.unsigned_integer = value;
    return place(std::move(v));
  }
  bool number_float(number_float_t value, const string_t&) override {
    Value v;
    v.kind = Value::Kind::Float;
    v.number = value;
    return place(std::move(v));
  }
  bool string(string_t& value) override {
    Value v;
    v.kind = Value::Kind::String;
    v.text = std::move(value);
    return place(std::move(v));
  }
  bool binary(binary_t&) override { return fail("binary values are not JSON"); }
  bool start_object(std::size_t) override {
    Value v;
    v.kind = Value::Kind::Object;
    return open(std::move(v));
  }
  bool key(string_t& value) override {
    pending_key_ = std::move(value);
    return true;
  }
  bool end_object() override {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    Value v;
    v.kind = Value::Kind::Array;
    return open(std::move(v));
  }
  bool end_array() override {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) override {
    if (error_.empty()) {
      error_ = "JSON syntax error at byte " + std::to_string(position > 0 ? position - 1 : 0) + ": " + error.what();
    }
    return false;
  }

  const std::string& error() const { return error_; }

 private:
  bool fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
    return false;
  }

  Value* place_slot(Value&& value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Value& parent = *stack_.back();
    if (parent.kind == Value::Kind::Array) {
      parent.items.push_back(std::move(value));
      return &parent.items.back();
    }
    parent.members.emplace_back(std::move(pending_key_), std::move(value));
    pending_key_.clear();
    return &parent.members.back().second;
  }

  bool place(Value&& value) {
    place_slot(std::move(value));
    return true;
  }

  bool open(Value&& value) {
    if (stack_.size() >= max_depth) return fail("JSON nesting deeper than " + std::to_string(max_depth) + " levels");
    // Children are appended to the innermost open container only, so the
    // pointers kept on the stack stay valid: an outer vector never grows while
    // an inner container is open.
    stack_.push_back(place_slot(std::move(value)));
    return true;
  }

  Value& root_;
  std::vector<Value*> stack_;
  std::string pending_key_;
  std::string error_;
};

}  // namespace

Value parse(std::string_view text) {
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
      static_cast<unsigned char>(text[2]) == 0xBF) {
    throw DecodeError("a byte order mark is not allowed");
  }
  Value root;
  Builder builder(root);
  bool ok = nlohmann::json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true, false);
  if (!ok) throw DecodeError(builder.error().empty() ? std::string("JSON syntax error") : builder.error());
  return root;
}

namespace detail {

void wrong_kind(std::string_view expected, const Value& value) {
  throw DecodeError("expected " + std::string(expected) + ", got " + kind_name(value.kind));
}

std::uint64_t read_unsigned(const Value& value, std::uint64_t max, std::string_view what) {
  if (value.kind != Value::Kind::UInt) wrong_kind(what, value);
  if (value.unsigned_integer > max) {
    throw DecodeError("expected " + std::string(what) + ", got " + std::to_string(value.unsigned_integer));
  }
  return value.unsigned_integer;
}

std::size_t read_enum_index(const Value& value, std::span<const std::string_view> names, std::string_view what) {
  const std::string* text = nullptr;
  if (value.kind == Value::Kind::String) {
    text = &value.text;
  } else if (value.kind == Value::Kind::Object && value.members.size() == 1 &&
             value.members.front().second.kind == Value::Kind::Null) {
    text = &value.members.front().first;
  }
  std::string valid;
  for (auto name : names) {
    if (!valid.empty()) valid += ", ";
    valid += name;
  }
  if (text == nullptr) {
    throw DecodeError("expected " + std::string(what) + " (one of " + valid + "), got " + kind_name(value.kind));
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == *text) return i;
  }
  throw DecodeError("unknown " + std::string(what) + " \"" + *text + "\" (expected one of " + valid + ")");
}

void fail_with_context(std::string_view context, const DecodeError& inner) {
  throw DecodeError(std::string(context) + ": " + inner.what());
}

}  // namespace detail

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
