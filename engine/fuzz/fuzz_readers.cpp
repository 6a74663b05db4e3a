// libFuzzer target over the strict JSON readers of every record type.
//
// The first byte picks the type from the table below; the rest is the JSON
// text. A decode error is an expected outcome. Anything else (a crash, a
// sanitizer report, or a value that does not read back equal from the text the
// writers make of it) is a bug.
//
// To cover a new record type, add one line to `kReaders`.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json.h"
#include "types.h"
#include "view.h"
#include "yorn/types.h"
#include "yorn/view.h"

namespace {

using zolv::json::DecodeError;

[[noreturn]] void mismatch(const char* type, const std::string& text) {
  std::fprintf(stderr, "%s does not read back equal from %s\n", type, text.c_str());
  std::abort();
}

// Decodes, then checks that both written forms read back as the same value.
template <class T>
void round_trip(std::string_view text, bool utf8, const char* type) {
  T value;
  try {
    value = zolv::json::decode<T>(text);
  } catch (const DecodeError&) {
    return;
  }
  if constexpr (std::equality_comparable<T>) {
    const std::string direct = zolv::json::to_direct(value);
    if (!(zolv::json::decode<T>(direct) == value)) mismatch(type, direct);
    // The sorted writer refuses bytes that are not UTF-8; the export frame
    // never lets such text through.
    if (utf8) {
      const std::string sorted = zolv::json::dump(zolv::json::to_generic(value));
      if (!(zolv::json::decode<T>(sorted) == value)) mismatch(type, sorted);
    }
  }
}

void parse_only(std::string_view text, bool, const char*) {
  try {
    (void)zolv::json::parse(text);
  } catch (const DecodeError&) {
  }
}

struct Reader {
  const char* name;
  void (*run)(std::string_view text, bool utf8, const char* name);
};

template <class T>
constexpr Reader reader(const char* name) {
  return Reader{name, &round_trip<T>};
}

constexpr Reader kReaders[] = {
    {"Value", &parse_only},
    reader<zolv::Suit>("Suit"),
    reader<std::optional<zolv::Suit>>("optional Suit"),
    reader<zolv::Card>("Card"),
    reader<std::vector<zolv::Card>>("list of Card"),
    reader<std::string>("string"),
    reader<std::array<zolv::PlayerInfo, zolv::kSeats>>("four PlayerInfo"),
    reader<std::array<std::uint8_t, zolv::kSeats>>("four bot levels"),
    reader<zolv::CurrentTrick>("CurrentTrick"),
    reader<zolv::RoundState>("RoundState"),
    reader<zolv::MatchState>("MatchState"),
    reader<zolv::view::MatchView>("MatchView"),
    reader<std::array<zolv::PlayerInfo, zolv::yorn::kSeats>>("six PlayerInfo"),
    reader<std::array<std::uint8_t, zolv::yorn::kSeats>>("six bot levels"),
    reader<zolv::yorn::RoundState>("yorn RoundState"),
    reader<zolv::yorn::MatchState>("yorn MatchState"),
    reader<zolv::yorn::view::MatchView>("yorn MatchView"),
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Reader& chosen = kReaders[data[0] % std::size(kReaders)];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  chosen.run(text, zolv::json::is_valid_utf8(text), chosen.name);
  return 0;
}
