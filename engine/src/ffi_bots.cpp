// The exports of the computer players of the four-player game, and the bot
// name draw that serves both games.
#include <string>
#include <vector>

#include "bot_names.h"
#include "bots/level1.h"
#include "bots/level2.h"
#include "ffi.h"
#include "types.h"
#include "view.h"
#include "zolv_engine.h"

using zolv::export_guard;
namespace ffi = zolv::ffi;
namespace level1 = zolv::bots::level1;
namespace level2 = zolv::bots::level2;

namespace {
using Cards = std::vector<zolv::Card>;
using View = zolv::view::MatchView;
}  // namespace

// The view is decoded completely before the level-1 player runs. The chosen card comes back as
// JSON text that the caller frees with free_string.
extern "C" ZOLV_API char* choose_card_level1_json(const char* view) {
  return export_guard([&] {
    const auto decoded = ffi::read_json_arg<View>(view);
    return ffi::write_json_result(level1::choose_card_level1(decoded));
  });
}

// This takes three separate JSON arguments: the seat's view, the candidate cards and the led suit.
// A malformed argument ends the process before any card is chosen.
extern "C" ZOLV_API char* follow_or_ruff_json(const char* view, const char* cards, const char* lead) {
  return export_guard([&] {
    const auto decoded_view = ffi::read_json_arg<View>(view);
    const auto decoded_cards = ffi::read_json_arg<Cards>(cards);
    const auto decoded_lead = ffi::read_json_arg<zolv::Suit>(lead);
    return ffi::write_json_result(level1::follow_or_ruff(decoded_view, decoded_cards, decoded_lead));
  });
}

// This has the same shape as the level-1 export but returns the level-2 player's card.
extern "C" ZOLV_API char* choose_card_level2_json(const char* view) {
  return export_guard([&] {
    const auto decoded = ffi::read_json_arg<View>(view);
    return ffi::write_json_result(level2::choose_card_level2(decoded));
  });
}

// A plain integer goes in and out, with no JSON and no string to free.
extern "C" ZOLV_API uint32_t choose_cut_point_ffi(uint32_t n) {
  return export_guard([&] { return level1::choose_cut_point(n); });
}

// The trump decisions read only a JSON card list, the hand, and need no view of the match.
extern "C" ZOLV_API char* choose_trump_decision_json(const char* hand) {
  return export_guard([&] {
    const auto decoded = ffi::read_json_arg<Cards>(hand);
    return ffi::write_json_result(level1::choose_trump_decision(decoded));
  });
}

extern "C" ZOLV_API char* choose_trump_suit_json(const char* hand) {
  return export_guard([&] {
    const auto decoded = ffi::read_json_arg<Cards>(hand);
    return ffi::write_json_result(level1::choose_trump_suit(decoded));
  });
}

extern "C" ZOLV_API char* should_defer_trump_json(const char* hand) {
  return export_guard([&] {
    const auto decoded = ffi::read_json_arg<Cards>(hand);
    return ffi::write_json_result(level1::should_defer_trump(decoded));
  });
}

// The count is widened to size_t. The drawn names are written as a JSON array of strings.
extern "C" ZOLV_API char* get_random_bots_json(uint32_t n) {
  return export_guard([&] {
    const std::vector<std::string> names = zolv::bot_names::get_random_bots(static_cast<std::size_t>(n));
    return ffi::write_json_result(names);
  });
}
