// The six-player handle exports. Text arguments are decoded before the
// registry is touched, and envelopes are encoded after its lock is released:
// the registry operations return copies.
#include <array>

#include "yorn/instance.h"
#include "yorn/types.h"
#include "ffi_instance.h"
#include "zolv_engine.h"

using zolv::export_guard;
namespace frame = zolv::ffi;
namespace yorn = zolv::yorn;
namespace instance = zolv::yorn::instance;

namespace {

using Players = std::array<yorn::PlayerInfo, yorn::kSeats>;

}  // namespace

// The roster is decoded in full first. created_json encodes what the registry's create_match
// returns.
extern "C" ZOLV_API char* yorn_create_match_instance_json(const char* players) {
  return export_guard([&] {
    const auto roster = frame::read_json_arg<Players>(players);
    return frame::created_json(instance::create_match(roster));
  });
}

// Answers a bare handle number rather than JSON text.
extern "C" ZOLV_API uint64_t yorn_hydrate_match_json(const char* match) {
  return export_guard([&] { return instance::hydrate_match(frame::read_json_arg<yorn::MatchState>(match)); });
}

// Returns nothing, so a failure can only show through export_guard.
extern "C" ZOLV_API void yorn_set_match_state_json(uint64_t handle, const char* match) {
  export_guard([&] { instance::set_match_state(handle, frame::read_json_arg<yorn::MatchState>(match)); });
}

// After this call the handle should not be passed to the other exports.
extern "C" ZOLV_API void yorn_destroy_match(uint64_t handle) {
  export_guard([&] { instance::destroy_match(handle); });
}

// The view is computed from the match stored under the handle. Compare yorn_get_player_view_json,
// which takes the match as text.
extern "C" ZOLV_API char* yorn_get_player_view_instance_json(uint64_t handle, uint8_t seat) {
  return export_guard([&] {
    return frame::player_view_json(instance::get_player_view(handle, seat));
  });
}

// Every move export has this shape: the registry operation on handle and seat, with its result
// encoded by instance_result_json. cut_index reaches the engine unchecked here.
extern "C" ZOLV_API char* yorn_cut_deck_instance_json(uint64_t handle, uint8_t seat, uint32_t cut_index) {
  return export_guard([&] { return frame::instance_result_json(instance::cut_deck(handle, seat, cut_index)); });
}

// amount is passed as a plain number; any range rule is left to the engine.
extern "C" ZOLV_API char* yorn_place_bid_instance_json(uint64_t handle, uint8_t seat, uint32_t amount) {
  return export_guard([&] { return frame::instance_result_json(instance::place_bid(handle, seat, amount)); });
}

extern "C" ZOLV_API char* yorn_pass_bid_instance_json(uint64_t handle, uint8_t seat) {
  return export_guard([&] { return frame::instance_result_json(instance::pass_bid(handle, seat)); });
}

// The suit text is decoded first, so a bad suit fails before the registry is reached.
extern "C" ZOLV_API char* yorn_declare_kavro_instance_json(uint64_t handle, uint8_t seat, const char* suit) {
  return export_guard([&] {
    const auto decoded = frame::read_json_arg<yorn::Suit>(suit);
    return frame::instance_result_json(instance::declare_kavro(handle, seat, decoded));
  });
}

// The card is decoded first, in the same order as for the suit above.
extern "C" ZOLV_API char* yorn_play_card_instance_json(uint64_t handle, uint8_t seat, const char* card) {
  return export_guard([&] {
    const auto decoded = frame::read_json_arg<yorn::Card>(card);
    return frame::instance_result_json(instance::play_card(handle, seat, decoded));
  });
}

// Takes no seat: it works on the stored match as a whole.
extern "C" ZOLV_API char* yorn_advance_hand_json(uint64_t handle) {
  return export_guard([&] { return frame::instance_result_json(instance::advance_hand(handle)); });
}

// BotLevels arrives as JSON; the default action is taken for the given seat only.
extern "C" ZOLV_API char* yorn_take_default_action_json(uint64_t handle, uint8_t seat, const char* levels) {
  return export_guard([&] {
    const auto decoded = frame::read_json_arg<instance::BotLevels>(levels);
    return frame::instance_result_json(instance::take_default_action(handle, seat, decoded));
  });
}

// Unlike take_default_action, no seat is given: the registry picks the next step itself. The
// answer uses step_json, not the encoder for move results.
extern "C" ZOLV_API char* yorn_resolve_next_bot_step_json(uint64_t handle, const char* levels) {
  return export_guard([&] {
    const auto decoded = frame::read_json_arg<instance::BotLevels>(levels);
    return frame::step_json(instance::resolve_next_bot_step(handle, decoded));
  });
}
