// The exports of the computer players of the six-player game.
#include <cstdint>
#include <optional>
#include <vector>

#include "ffi.h"
#include "yorn/bots/level1.h"
#include "yorn/bots/level2.h"
#include "yorn/types.h"
#include "yorn/view.h"
#include "zolv_engine.h"

using zolv::export_guard;
namespace ffi = zolv::ffi;
namespace level1 = zolv::yorn::bots::level1;
namespace level2 = zolv::yorn::bots::level2;

namespace {
using Cards = std::vector<zolv::yorn::Card>;
using View = zolv::yorn::view::MatchView;
}  // namespace

// Expects a MatchView as JSON, as get_match_view produces. A nullopt bid, meaning a pass, is
// written as JSON null.
extern "C" ZOLV_API char* yorn_choose_bid_json(const char* view) {
  return export_guard([&] {
    const auto decoded = ffi::read_json_arg<View>(view);
    const std::optional<std::uint32_t> bid = level1::choose_bid(decoded);
    return ffi::write_json_result(bid);  // a number, or null for a pass
  });
}

// Only the hand is needed here, not a view.
extern "C" ZOLV_API char* yorn_choose_kavro_json(const char* hand) {
  return export_guard([&] {
    const auto decoded = ffi::read_json_arg<Cards>(hand);
    return ffi::write_json_result(level1::choose_kavro(decoded));
  });
}

// choose_cut takes and returns plain numbers, so no JSON is read or written.
extern "C" ZOLV_API uint32_t yorn_choose_cut_ffi(uint32_t n) {
  return export_guard([&] { return level1::choose_cut(n); });
}

extern "C" ZOLV_API char* yorn_choose_card_level1_json(const char* view) {
  return export_guard([&] {
    const auto decoded = ffi::read_json_arg<View>(view);
    return ffi::write_json_result(level1::choose_card_level1(decoded));
  });
}

// Takes three JSON texts: the view, the candidate cards to choose from, and the lead suit as a
// JSON string such as "S". All three are decoded before follow_or_ruff runs.
extern "C" ZOLV_API char* yorn_follow_or_ruff_json(const char* view, const char* cards, const char* lead) {
  return export_guard([&] {
    const auto decoded_view = ffi::read_json_arg<View>(view);
    const auto decoded_cards = ffi::read_json_arg<Cards>(cards);
    const auto decoded_lead = ffi::read_json_arg<zolv::yorn::Suit>(lead);
    return ffi::write_json_result(level1::follow_or_ruff(decoded_view, decoded_cards, decoded_lead));
  });
}

// Takes the same view input as the level1 card export; only the deciding level changes.
extern "C" ZOLV_API char* yorn_choose_card_level2_json(const char* view) {
  return export_guard([&] {
    const auto decoded = ffi::read_json_arg<View>(view);
    return ffi::write_json_result(level2::choose_card_level2(decoded));
  });
}
