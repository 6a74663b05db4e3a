// Helpers of the six-player exports, on top of the one export frame (ffi.h)
// that both games share.
#pragma once

#include "ffi.h"
#include "yorn/types.h"

namespace zolv::yorn::ffi {

// {"events":[..],"match":{..},"ok":true} on success, {"error":..,"ok":false}
// on a rule error; keys sorted at every depth.
json::Generic match_result_envelope(const MatchResult& result);

}  // namespace zolv::yorn::ffi
