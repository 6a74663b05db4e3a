// Shared pieces of the tests that call the C exports: taking a text result,
// and the reply of a rule export read back with the engine's codec.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "json.h"
#include "zolv_engine.h"

namespace zolv::test_support {

// Copies a text result of the engine and releases it with free_string.
inline std::string take(char* text) {
  EXPECT_NE(text, nullptr);
  if (text == nullptr) return {};
  std::string copy(text);
  free_string(text);
  return copy;
}

// The parts of a rule result, a match with its events or an envelope that a
// driver of either game needs; the events are skipped.
template <class Round, class Match>
struct Reply {
  std::optional<bool> ok;
  std::optional<Round> round;
  std::optional<Match> match;
  std::optional<std::string> error;

  static constexpr std::string_view json_name = "Reply";
  template <class V, class Self>
  static void fields(V& v, Self& self) {
    v("ok", self.ok);
    v("round", self.round);
    v("match", self.match);
    v("error", self.error);
  }

  // Reads (and releases) a text result of the engine.
  static Reply of(char* text) { return json::decode<Reply>(take(text)); }
};

// The number of whole matches that the level-3 match tests play:
// ZOLV_LEVEL3_MATCHES, default 200.
inline int level3_match_count() {
  const char* text = std::getenv("ZOLV_LEVEL3_MATCHES");
  return text == nullptr ? 200 : std::atoi(text);
}

}  // namespace zolv::test_support
