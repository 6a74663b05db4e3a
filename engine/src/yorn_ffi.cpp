// The six-player exports of cards, seats, the deck and the match lifecycle.
#include "yorn_ffi.h"

#include "yorn/deck.h"
#include "yorn/match_engine.h"
#include "yorn/seats.h"
#include "yorn/types.h"
#include "zolv_engine.h"

using zolv::export_guard;
namespace frame = zolv::ffi;
namespace yorn = zolv::yorn;

namespace zolv::yorn::ffi {

// Branches on result.ok. A failed result keeps only its error and drops match and events; a
// successful one carries both into the envelope.
json::Generic match_result_envelope(const MatchResult& result) {
  if (!result.ok) return frame::error_envelope(result.error);
  return frame::match_envelope(result.match, result.events);
}

}  // namespace zolv::yorn::ffi

namespace {
using Players = std::array<yorn::PlayerInfo, yorn::kSeats>;
using Cards = std::vector<yorn::Card>;
}  // namespace

// Compares the decoded Card values with Card's ==, not the two input texts.
extern "C" ZOLV_API bool yorn_same_card_ffi(const char* a, const char* b) {
  return export_guard([&] {
    auto first = frame::read_json_arg<yorn::Card>(a);
    auto second = frame::read_json_arg<yorn::Card>(b);
    return first == second;
  });
}

// The seat math lives in the seats helpers. Like every export, the call runs inside export_guard.
extern "C" ZOLV_API uint8_t yorn_team_of_ffi(uint8_t seat) {
  return export_guard([&] { return yorn::seats::team_of(seat); });
}

extern "C" ZOLV_API uint8_t yorn_right_of_ffi(uint8_t seat) {
  return export_guard([&] { return yorn::seats::right_of(seat); });
}

// Both numbers go straight to seat_after; neither is range-checked here.
extern "C" ZOLV_API uint8_t yorn_seat_after_ffi(uint8_t seat, uint8_t n) {
  return export_guard([&] { return yorn::seats::seat_after(seat, n); });
}

// Returns an allocated C string holding the deck as JSON. The tests release such strings with
// free_string.
extern "C" ZOLV_API char* yorn_fresh_deck_json(void) {
  return export_guard([&] { return frame::write_json_result(yorn::deck::fresh_deck()); });
}

// Any decoded card list is accepted, not just a full deck, because no size is checked here.
extern "C" ZOLV_API char* yorn_shuffled_json(const char* cards) {
  return export_guard([&] {
    auto input = frame::read_json_arg<Cards>(cards);
    return frame::write_json_result(yorn::deck::shuffled(input));
  });
}

// Same decode-call-encode shape as yorn_shuffled_json, using light_shuffle instead.
extern "C" ZOLV_API char* yorn_light_shuffle_json(const char* cards) {
  return export_guard([&] {
    auto input = frame::read_json_arg<Cards>(cards);
    return frame::write_json_result(yorn::deck::light_shuffle(input));
  });
}

// The new match is written directly with write_json_result. Unlike yorn_apply_hand_result_json, it
// is not wrapped in an ok/error envelope.
extern "C" ZOLV_API char* yorn_create_match_json(const char* players) {
  return export_guard([&] {
    auto roster = frame::read_json_arg<Players>(players);
    return frame::write_json_result(yorn::match_engine::create_match(roster));
  });
}

// apply_hand_result returns a MatchResult, which may carry a rule error. So the answer goes
// through match_result_envelope and generic_to_c_string rather than write_json_result.
extern "C" ZOLV_API char* yorn_apply_hand_result_json(const char* match) {
  return export_guard([&] {
    auto state = frame::read_json_arg<yorn::MatchState>(match);
    return frame::generic_to_c_string(yorn::ffi::match_result_envelope(yorn::match_engine::apply_hand_result(state)));
  });
}

// Takes a RoundState, not a MatchState, and writes back whatever collect_cards_for_next_deck
// returns.
extern "C" ZOLV_API char* yorn_collect_cards_for_next_deck_json(const char* round) {
  return export_guard([&] {
    auto state = frame::read_json_arg<yorn::RoundState>(round);
    return frame::write_json_result(yorn::match_engine::collect_cards_for_next_deck(state));
  });
}
