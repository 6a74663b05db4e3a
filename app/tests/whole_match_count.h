#pragma once

// How many whole matches a test plays: its own number, or fewer when the
// environment variable ZOLV_CLIENT_MATCHES asks for fewer (a sanitized run
// plays a few, as ZOLV_LEVEL3_MATCHES does for the engine's tests).

#include <algorithm>
#include <cstdlib>

namespace zolv::testing_support {

inline int wholeMatchCount(int full) {
  const char* text = std::getenv("ZOLV_CLIENT_MATCHES");
  const int asked = text == nullptr ? 0 : std::atoi(text);
  return asked > 0 ? std::min(asked, full) : full;
}

}  // namespace zolv::testing_support
