// The four-player exports of the round rules and the seat views.
#include <optional>
#include <vector>

#include "ffi.h"
#include "round.h"
#include "types.h"
#include "view.h"
#include "zolv_engine.h"

using zolv::export_guard;
namespace ffi = zolv::ffi;
namespace view = zolv::view;

// Stateless counterpart of the handle exports. The round is decoded into a local state, the rule
// runs on it, and the whole ActionResult is written back. Nothing is kept between calls, so the
// caller must keep the returned round for the next call.
extern "C" ZOLV_API char* cut_deck_json(const char* round_text, uint8_t seat, uint32_t cut_index) {
  return export_guard([&] {
    auto state = ffi::read_json_arg<zolv::RoundState>(round_text);
    return ffi::write_json_result(zolv::round::cut_deck(state, seat, cut_index));
  });
}

extern "C" ZOLV_API char* declare_trump_json(const char* round_text, uint8_t seat, const char* suit_text) {
  return export_guard([&] {
    // Both texts are decoded before the rule runs, so malformed suit text fails without any rule
    // being applied.
    auto state = ffi::read_json_arg<zolv::RoundState>(round_text);
    auto suit = ffi::read_json_arg<zolv::Suit>(suit_text);
    return ffi::write_json_result(zolv::round::declare_trump(state, seat, suit));
  });
}

extern "C" ZOLV_API char* defer_trump_json(const char* round_text, uint8_t seat, uint8_t position) {
  return export_guard([&] {
    auto state = ffi::read_json_arg<zolv::RoundState>(round_text);
    // The position is forwarded unchanged; round::defer_trump alone judges whether it is
    // acceptable.
    return ffi::write_json_result(zolv::round::defer_trump(state, seat, position));
  });
}

extern "C" ZOLV_API char* reveal_deferred_trump_json(const char* round_text) {
  return export_guard([&] {
    auto state = ffi::read_json_arg<zolv::RoundState>(round_text);
    // There is no seat argument, because the reveal depends only on the round passed in.
    return ffi::write_json_result(zolv::round::reveal_deferred_trump(state));
  });
}

extern "C" ZOLV_API char* play_card_json(const char* round_text, uint8_t seat, const char* card_text) {
  return export_guard([&] {
    // The card is decoded from its own JSON text, independently of the round text.
    auto state = ffi::read_json_arg<zolv::RoundState>(round_text);
    auto card = ffi::read_json_arg<zolv::Card>(card_text);
    return ffi::write_json_result(zolv::round::play_card(state, seat, card));
  });
}

extern "C" ZOLV_API char* legal_moves_json(const char* hand_text, const char* lead_text) {
  // Works on a bare hand and an optional lead suit, with no round state at all. The reply is the
  // list of cards the rules allow.
  return export_guard([&] {
    auto hand = ffi::read_json_arg<std::vector<zolv::Card>>(hand_text);
    auto lead = ffi::read_json_arg<std::optional<zolv::Suit>>(lead_text);
    return ffi::write_json_result(zolv::round::legal_moves(hand, lead));
  });
}

extern "C" ZOLV_API char* current_trick_leader_json(const char* trick_text, const char* trump_text) {
  return export_guard([&] {
    // The trick and the optional trump are decoded separately. Any trick can therefore be judged
    // without a full round.
    auto trick = ffi::read_json_arg<zolv::CurrentTrick>(trick_text);
    auto trump = ffi::read_json_arg<std::optional<zolv::Suit>>(trump_text);
    // A TrickPlay object, or null for an empty trick.
    return ffi::write_json_result(zolv::round::current_trick_leader(trick, trump));
  });
}

extern "C" ZOLV_API char* get_match_view_json(const char* match_text, uint8_t seat) {
  return export_guard([&] {
    // The match view for the seat, computed from a caller-supplied match. It is the same view the
    // bots choose their cards from.
    auto match = ffi::read_json_arg<zolv::MatchState>(match_text);
    return ffi::write_json_result(view::get_match_view(match, seat));
  });
}

extern "C" ZOLV_API char* get_player_view_json(const char* match_text, uint8_t seat) {
  return export_guard([&] {
    // The PlayerView form, the same one kavro_get_player_view_json returns for a stored match,
    // here built from a match the caller passes in.
    auto match = ffi::read_json_arg<zolv::MatchState>(match_text);
    return ffi::write_json_result(view::get_player_view(match, seat));
  });
}
