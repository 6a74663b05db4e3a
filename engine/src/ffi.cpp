// The four-player exports of cards, seats and the match lifecycle.
#include "zolv_engine.h"

#include "deck.h"
#include "ffi.h"
#include "match_engine.h"
#include "types.h"

using zolv::export_guard;
namespace ffi = zolv::ffi;
namespace match_engine = zolv::match_engine;

namespace {

using Players = std::array<zolv::PlayerInfo, zolv::kSeats>;
using Cards = std::vector<zolv::Card>;

// A failed result becomes {"error":...,"ok":false} text for the caller to handle. A successful one
// becomes an envelope holding the match and its events, with keys sorted at every depth.
char* envelope_result(const match_engine::MatchResult& result) {
  if (!result.ok) return ffi::generic_to_c_string(ffi::error_envelope(result.error));
  return ffi::generic_to_c_string(ffi::match_envelope(result.value.match, result.value.events));
}

}  // namespace

// Both arguments are decoded as JSON cards. A null or malformed argument ends the process through
// the guard; it does not yield false.
extern "C" ZOLV_API bool same_card_ffi(const char* a, const char* b) {
  return export_guard([&] {
    auto first = ffi::read_json_arg<zolv::Card>(a);
    auto second = ffi::read_json_arg<zolv::Card>(b);
    return first == second;
  });
}

// The seat helpers take and return raw bytes with no JSON. Any fault the helper raises ends the
// process through the guard.
extern "C" ZOLV_API uint8_t team_of_ffi(uint8_t seat) {
  return export_guard([&] { return zolv::team_of(seat); });
}

extern "C" ZOLV_API uint8_t partner_of_ffi(uint8_t seat) {
  return export_guard([&] { return zolv::partner_of(seat); });
}

extern "C" ZOLV_API uint8_t left_of_ffi(uint8_t seat) {
  return export_guard([&] { return zolv::left_of(seat); });
}

extern "C" ZOLV_API uint8_t counter_clockwise_of_ffi(uint8_t seat) {
  return export_guard([&] { return zolv::counter_clockwise_of(seat); });
}

extern "C" ZOLV_API uint8_t seat_after_ffi(uint8_t seat, uint8_t n) {
  return export_guard([&] { return zolv::seat_after(seat, n); });
}

// The new match is written directly in declaration order, not wrapped in an envelope, unlike the
// deck variant below.
extern "C" ZOLV_API char* create_match_json(const char* players) {
  return export_guard([&] {
    auto roster = ffi::read_json_arg<Players>(players);
    return ffi::write_json_result(match_engine::create_match(roster));
  });
}

// An envelope is returned here, so a failure that the match engine reports comes back as ok:false
// text. Bad JSON in either argument still ends the process.
extern "C" ZOLV_API char* create_match_with_deck_json(const char* players, uint8_t dealer, const char* deck) {
  return export_guard([&] {
    auto roster = ffi::read_json_arg<Players>(players);
    auto cards = ffi::read_json_arg<Cards>(deck);
    return envelope_result(match_engine::create_match_with_deck(roster, dealer, cards));
  });
}

// The whole match state arrives as JSON. The next state and its events come back in an envelope.
extern "C" ZOLV_API char* apply_round_result_json(const char* match) {
  return export_guard([&] {
    auto state = ffi::read_json_arg<zolv::MatchState>(match);
    return envelope_result(match_engine::apply_round_result(state));
  });
}

// The round state is decoded in full, and the collected cards are written straight back as a JSON
// list.
extern "C" ZOLV_API char* collect_cards_for_next_deck_json(const char* round) {
  return export_guard([&] {
    auto state = ffi::read_json_arg<zolv::RoundState>(round);
    return ffi::write_json_result(match_engine::collect_cards_for_next_deck(state));
  });
}

// The ordered pack is returned as newly allocated text, which the caller releases with
// free_string.
extern "C" ZOLV_API char* fresh_deck_json(void) {
  return export_guard([&] { return ffi::write_json_result(zolv::deck::fresh_deck()); });
}

// The decoded list is shuffled as a copy using this thread's generator. Any list is accepted, not
// only a full pack.
extern "C" ZOLV_API char* shuffled_json(const char* cards) {
  return export_guard([&] {
    auto input = ffi::read_json_arg<Cards>(cards);
    return ffi::write_json_result(zolv::deck::shuffled(input));
  });
}
