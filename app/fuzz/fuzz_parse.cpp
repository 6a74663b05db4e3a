// libFuzzer target over json_read::parseOutside, the parser of all text from
// outside, against the plain parser it bounds.
//
// For any input both give the same verdict and the same value, except that
// text nesting deeper than kMaxOutsideDepth is refused with a TypeError by
// parseOutside alone (also when it has a syntax error further on). A value it gives copies equal, and its written text
// reads back equal. Anything else (a crash, a sanitizer report, a mismatch)
// is a bug.
#include "engine/json_read.h"
#include "fuzz_support.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace zolv;

// The nesting of objects and arrays: a scalar is 0, [] is 1.
int depthOf(const Json& value) {
  int deepest = 0;
  if (value.is_structured()) {
    for (const Json& child : value) deepest = std::max(deepest, depthOf(child));
    return deepest + 1;
  }
  return 0;
}

// Numbers too large for a double read as infinity, which the writer gives as
// null; such a value cannot read back equal and is left out of that check.
bool allFinite(const Json& value) {
  if (value.is_number_float()) return std::isfinite(value.get<double>());
  if (value.is_structured()) {
    for (const Json& child : value) {
      if (!allFinite(child)) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::setUp();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<Json> plain;
  fuzz::reads(text, [&] { plain = Json::parse(text); });
  std::optional<Json> outside;
  bool tooDeep = false;
  try {
    outside = json_read::parseOutside(text);
  } catch (const TypeError&) {
    tooDeep = true;
  } catch (const Json::exception&) {
  } catch (...) {
    fuzz::broken("parseOutside threw an unexpected exception: " + fuzz::describeCurrent(), text);
  }

  if (!plain) {
    // Refused either way; text that nests too deep before its first error
    // is refused for its depth.
    if (outside) fuzz::broken("parseOutside read text that the plain parser refuses", text);
    return 0;
  }
  const bool deep = depthOf(*plain) > json_read::kMaxOutsideDepth;
  if (deep != tooDeep) fuzz::broken("parseOutside does not refuse exactly the text nested too deep", text);
  if (deep) return 0;
  if (!outside || !(*outside == *plain)) fuzz::broken("parseOutside and the plain parser disagree", text);

  const Json copy = *outside;
  if (!(copy == *outside)) fuzz::broken("the value does not copy equal", text);
  if (allFinite(*outside)) {
    std::string written;
    fuzz::mustNotThrow("writing the value", text, [&] { written = outside->dump(); });
    std::optional<Json> again;
    fuzz::mustNotThrow("reading the written text", text, [&] { again = json_read::parseOutside(written); });
    if (!(*again == *outside)) fuzz::broken("the written text does not read back equal: " + written, text);
  }
  return 0;
}
