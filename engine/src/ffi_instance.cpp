// The four-player handle exports. Text arguments are decoded before the
// registry is touched, and envelopes are encoded after its lock is released:
// the registry operations return copies.
#include <array>

#include "ffi_instance.h"
#include "instance.h"
#include "types.h"
#include "zolv_engine.h"

using zolv::export_guard;
namespace ffi = zolv::ffi;
namespace instance = zolv::instance;

namespace {

using Players = std::array<zolv::PlayerInfo, zolv::kSeats>;

}  // namespace

// The roster is a JSON array of exactly kSeats PlayerInfo values, decoded in full before
// create_match runs, so the registry is reached only with a complete roster. The reply carries the
// new handle beside the dealt match and its events.
extern "C" ZOLV_API char* kavro_create_match_json(const char* players) {
  return export_guard([&] {
    const auto roster = ffi::read_json_arg<Players>(players);
    return ffi::created_json(instance::create_match(roster));
  });
}

extern "C" ZOLV_API uint64_t kavro_hydrate_match_json(const char* match) {
  // Returns the bare handle rather than an envelope. Registry handles start at 1, so a stored
  // match never has handle 0. The state is stored without any rule check.
  return export_guard([&] { return instance::hydrate_match(ffi::read_json_arg<zolv::MatchState>(match)); });
}

extern "C" ZOLV_API void kavro_set_match_state_json(uint64_t handle, const char* match) {
  // Nothing comes back. An unknown handle is silently ignored, so the caller cannot tell whether a
  // match was replaced.
  export_guard([&] { instance::set_match_state(handle, ffi::read_json_arg<zolv::MatchState>(match)); });
}

extern "C" ZOLV_API void kavro_destroy_match(uint64_t handle) {
  // Erasing a handle that is already gone does nothing, so a repeated destroy has no effect.
  export_guard([&] { instance::destroy_match(handle); });
}

extern "C" ZOLV_API char* kavro_get_player_view_json(uint64_t handle, uint8_t seat) {
  return export_guard([&] {
    // A missing match yields {"error":...} with no "ok" key, unlike the rule envelopes. The seat
    // is passed on unchecked.
    return ffi::player_view_json(instance::get_player_view(handle, seat));
  });
}

extern "C" ZOLV_API char* kavro_cut_deck_json(uint64_t handle, uint8_t seat, uint32_t cut_index) {
  // Each of the three registry outcomes becomes its own envelope. A refused cut leaves the stored
  // match exactly as it was.
  return export_guard([&] { return ffi::instance_result_json(instance::cut_deck(handle, seat, cut_index)); });
}

extern "C" ZOLV_API char* kavro_declare_trump_json(uint64_t handle, uint8_t seat, const char* suit) {
  return export_guard([&] {
    // The suit is JSON text, decoded into zolv::Suit before the registry is touched.
    const auto decoded = ffi::read_json_arg<zolv::Suit>(suit);
    return ffi::instance_result_json(instance::declare_trump(handle, seat, decoded));
  });
}

extern "C" ZOLV_API char* kavro_defer_trump_json(uint64_t handle, uint8_t seat, uint8_t position) {
  return export_guard([&] { return ffi::instance_result_json(instance::defer_trump(handle, seat, position)); });
}

extern "C" ZOLV_API char* kavro_reveal_deferred_trump_json(uint64_t handle) {
  // There is no seat argument, because the reveal acts on whatever round is stored.
  return export_guard([&] { return ffi::instance_result_json(instance::reveal_deferred_trump(handle)); });
}

extern "C" ZOLV_API char* kavro_play_card_json(uint64_t handle, uint8_t seat, const char* card) {
  return export_guard([&] {
    const auto decoded = ffi::read_json_arg<zolv::Card>(card);
    return ffi::instance_result_json(instance::play_card(handle, seat, decoded));
  });
}

extern "C" ZOLV_API char* kavro_advance_round_json(uint64_t handle) {
  // Unlike the round operations, a success here replaces the whole stored match, not just its
  // round.
  return export_guard([&] { return ffi::instance_result_json(instance::advance_round(handle)); });
}

extern "C" ZOLV_API char* kavro_take_default_action_json(uint64_t handle, uint8_t seat, const char* levels) {
  return export_guard([&] {
    // The levels are a JSON array of one byte per seat. A seat that is not the one to act gets ok
    // with no events.
    const auto decoded = ffi::read_json_arg<instance::BotLevels>(levels);
    return ffi::instance_result_json(instance::take_default_action(handle, seat, decoded));
  });
}

extern "C" ZOLV_API char* kavro_resolve_next_bot_step_json(uint64_t handle, const char* levels) {
  return export_guard([&] {
    const auto decoded = ffi::read_json_arg<instance::BotLevels>(levels);
    // The reply includes "stepped". It is false with no events when a human is to act or the match
    // is over.
    return ffi::step_json(instance::resolve_next_bot_step(handle, decoded));
  });
}
