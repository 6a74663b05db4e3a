// A tiny stand-in for the engine library, built as libzolv_engine.so so that
// the client's binding can be tested for where it finds the library and how
// it hands results back, without the real rules. It counts the texts it hands
// out and the ones given back. Built without free_string when
// ZOLV_FAKE_WITHOUT_FREE_STRING is set.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#define FAKE_API extern "C" __attribute__((visibility("default")))

namespace {

int handedOut = 0;
int givenBack = 0;

char* give(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out == nullptr) {
    std::abort();
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
  ++handedOut;
  return out;
}

}  // namespace

#ifndef ZOLV_FAKE_WITHOUT_FREE_STRING
FAKE_API void free_string(char* text) {
  if (text == nullptr) {
    return;
  }
  ++givenBack;
  std::free(text);
}
#endif

// Texts handed out and not yet given back.
FAKE_API int fake_outstanding_texts() { return handedOut - givenBack; }
FAKE_API int fake_given_back_texts() { return givenBack; }

// Echoes its argument so a test sees exactly what crossed the boundary.
FAKE_API char* create_match_json(const char* players) {
  return give(std::string("{\"fake\":true,\"players\":") + players + "}");
}

FAKE_API char* cut_deck_json(const char* round, std::uint8_t seat, std::uint32_t cut) {
  return give(std::string("{\"round\":") + round + ",\"seat\":" + std::to_string(seat) +
              ",\"cut\":" + std::to_string(cut) + "}");
}

FAKE_API std::uint32_t choose_cut_point_ffi(std::uint32_t n) { return n; }

FAKE_API char* get_random_bots_json(std::uint32_t n) {
  std::string out = "[";
  for (std::uint32_t i = 0; i < n; ++i) {
    out += (i == 0 ? "\"Bot " : ",\"Bot ") + std::to_string(i + 1) + "\"";
  }
  return give(out + "]");
}
