// The six-player exports of the hand rules (cut, bidding, kavro, trick play)
// and of the seat views.
#include <optional>
#include <vector>

#include "ffi.h"
#include "yorn/round.h"
#include "yorn/types.h"
#include "yorn/view.h"
#include "zolv_engine.h"

using zolv::export_guard;
namespace ffi = zolv::ffi;
namespace yorn = zolv::yorn;

// Stateless counterpart of the handle exports: the whole RoundState comes in as text, and
// cut_deck's result is written back. Nothing is kept between calls.
extern "C" ZOLV_API char* yorn_cut_deck_json(const char* round_text, uint8_t seat, uint32_t cut_index) {
  return export_guard([&] {
    auto state = ffi::read_json_arg<yorn::RoundState>(round_text);
    return ffi::write_json_result(yorn::round::cut_deck(state, seat, cut_index));
  });
}

// Same decode-call-encode shape as the cut; the amount goes to place_bid unchecked here.
extern "C" ZOLV_API char* yorn_place_bid_json(const char* round_text, uint8_t seat, uint32_t amount) {
  return export_guard([&] {
    auto state = ffi::read_json_arg<yorn::RoundState>(round_text);
    return ffi::write_json_result(yorn::round::place_bid(state, seat, amount));
  });
}

// Only the round and the seat are needed to pass.
extern "C" ZOLV_API char* yorn_pass_bid_json(const char* round_text, uint8_t seat) {
  return export_guard([&] {
    auto state = ffi::read_json_arg<yorn::RoundState>(round_text);
    return ffi::write_json_result(yorn::round::pass_bid(state, seat));
  });
}

// suit_text is a JSON string such as "H", decoded after the round.
extern "C" ZOLV_API char* yorn_declare_kavro_json(const char* round_text, uint8_t seat, const char* suit_text) {
  return export_guard([&] {
    auto state = ffi::read_json_arg<yorn::RoundState>(round_text);
    auto suit = ffi::read_json_arg<yorn::Suit>(suit_text);
    return ffi::write_json_result(yorn::round::declare_kavro(state, seat, suit));
  });
}

// The card arrives as a JSON object and is decoded after the round.
extern "C" ZOLV_API char* yorn_play_card_json(const char* round_text, uint8_t seat, const char* card_text) {
  return export_guard([&] {
    auto state = ffi::read_json_arg<yorn::RoundState>(round_text);
    auto card = ffi::read_json_arg<yorn::Card>(card_text);
    return ffi::write_json_result(yorn::round::play_card(state, seat, card));
  });
}

// The lead is optional: the JSON text null becomes nullopt, meaning no lead suit is set yet.
extern "C" ZOLV_API char* yorn_legal_moves_json(const char* hand_text, const char* lead_text) {
  return export_guard([&] {
    auto hand = ffi::read_json_arg<std::vector<yorn::Card>>(hand_text);
    auto lead = ffi::read_json_arg<std::optional<yorn::Suit>>(lead_text);
    return ffi::write_json_result(yorn::round::legal_moves(hand, lead));
  });
}

// Only trick.plays reaches current_trick_leader; kavro_text may be null when no kavro suit is set.
extern "C" ZOLV_API char* yorn_current_trick_leader_json(const char* trick_text, const char* kavro_text) {
  return export_guard([&] {
    auto trick = ffi::read_json_arg<yorn::CurrentTrick>(trick_text);
    auto kavro = ffi::read_json_arg<std::optional<yorn::Suit>>(kavro_text);
    // A TrickPlay object, or null for a trick without plays.
    return ffi::write_json_result(yorn::round::current_trick_leader(trick.plays, kavro));
  });
}

// The caller must send the full match text; the answer holds only what the given seat may know.
extern "C" ZOLV_API char* yorn_get_match_view_json(const char* match_text, uint8_t seat) {
  return export_guard([&] {
    auto match = ffi::read_json_arg<yorn::MatchState>(match_text);
    return ffi::write_json_result(yorn::view::get_match_view(match, seat));
  });
}

// Same input as the export above, but it answers with the reduced PlayerView.
extern "C" ZOLV_API char* yorn_get_player_view_json(const char* match_text, uint8_t seat) {
  return export_guard([&] {
    auto match = ffi::read_json_arg<yorn::MatchState>(match_text);
    return ffi::write_json_result(yorn::view::get_player_view(match, seat));
  });
}
