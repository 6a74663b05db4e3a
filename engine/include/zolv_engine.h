// The C interface of the Zolv engine: JSON text in, JSON text out.
// Every returned text must be released exactly once with free_string.
#ifndef ZOLV_ENGINE_H
#define ZOLV_ENGINE_H

#include <stdbool.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(ZOLV_ENGINE_BUILDING)
#    define ZOLV_API __declspec(dllexport)
#  else
#    define ZOLV_API __declspec(dllimport)
#  endif
#else
#  define ZOLV_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

ZOLV_API void free_string(char* text);

/* Cards and seats. Seat arithmetic works on any 8-bit value, unchecked. */
ZOLV_API bool same_card_ffi(const char* a, const char* b);
ZOLV_API uint8_t team_of_ffi(uint8_t seat);
ZOLV_API uint8_t partner_of_ffi(uint8_t seat);
ZOLV_API uint8_t left_of_ffi(uint8_t seat);
ZOLV_API uint8_t counter_clockwise_of_ffi(uint8_t seat);
ZOLV_API uint8_t seat_after_ffi(uint8_t seat, uint8_t n);

/* Four-player round rules. Each rule export returns an ActionResult:
   {"ok":true,"round":...,"events":[...]} or {"ok":false,"error":"..."}. */
ZOLV_API char* cut_deck_json(const char* round, uint8_t seat, uint32_t cut_index);
ZOLV_API char* declare_trump_json(const char* round, uint8_t seat, const char* suit);
ZOLV_API char* defer_trump_json(const char* round, uint8_t seat, uint8_t position);
ZOLV_API char* reveal_deferred_trump_json(const char* round);
ZOLV_API char* play_card_json(const char* round, uint8_t seat, const char* card);
ZOLV_API char* legal_moves_json(const char* hand, const char* lead_suit);
ZOLV_API char* current_trick_leader_json(const char* trick, const char* trump_suit);

/* Four-player match lifecycle. */
ZOLV_API char* create_match_json(const char* players);
ZOLV_API char* create_match_with_deck_json(const char* players, uint8_t dealer, const char* deck);
ZOLV_API char* apply_round_result_json(const char* match);
ZOLV_API char* collect_cards_for_next_deck_json(const char* round);
ZOLV_API char* fresh_deck_json(void);
ZOLV_API char* shuffled_json(const char* cards);

/* Four-player seat views of a match (seat 0..3; a larger seat ends the process). */
ZOLV_API char* get_match_view_json(const char* match, uint8_t seat);
ZOLV_API char* get_player_view_json(const char* match, uint8_t seat);

/* Four-player matches kept by the engine under handles (a second, stateful
   form of the same rules). Handles start at 1 and are never reused. The rule
   exports return {"events":[...],"match":{...},"ok":true},
   {"error":"...","ok":false} or {"error":"unknown match handle","ok":false};
   bot levels are a JSON array of four integers 0..255 (1, 2, else level 3). */
ZOLV_API char* kavro_create_match_json(const char* players);
ZOLV_API uint64_t kavro_hydrate_match_json(const char* match);
ZOLV_API void kavro_set_match_state_json(uint64_t handle, const char* match);
ZOLV_API void kavro_destroy_match(uint64_t handle);
ZOLV_API char* kavro_get_player_view_json(uint64_t handle, uint8_t seat);
ZOLV_API char* kavro_cut_deck_json(uint64_t handle, uint8_t seat, uint32_t cut_index);
ZOLV_API char* kavro_declare_trump_json(uint64_t handle, uint8_t seat, const char* suit);
ZOLV_API char* kavro_defer_trump_json(uint64_t handle, uint8_t seat, uint8_t position);
ZOLV_API char* kavro_reveal_deferred_trump_json(uint64_t handle);
ZOLV_API char* kavro_play_card_json(uint64_t handle, uint8_t seat, const char* card);
ZOLV_API char* kavro_advance_round_json(uint64_t handle);
ZOLV_API char* kavro_take_default_action_json(uint64_t handle, uint8_t seat, const char* levels);
ZOLV_API char* kavro_resolve_next_bot_step_json(uint64_t handle, const char* levels);

/* Four-player computer players. The card choices read a MatchView; the
   trump decision is {"kind":"declare","suit":"S"} or {"kind":"defer","position":11}. */
ZOLV_API char* choose_card_level1_json(const char* view);
ZOLV_API char* follow_or_ruff_json(const char* view, const char* cards, const char* lead_suit);
ZOLV_API char* choose_card_level2_json(const char* view);
ZOLV_API char* choose_card_level3_json(const char* view);
ZOLV_API uint32_t choose_cut_point_ffi(uint32_t n);
ZOLV_API char* choose_trump_decision_json(const char* hand);
ZOLV_API char* choose_trump_suit_json(const char* hand);
ZOLV_API char* should_defer_trump_json(const char* hand);

/* Display names for a table's bots (both games): a JSON array of n distinct names. */
ZOLV_API char* get_random_bots_json(uint32_t n);

/* Six-player cards, seats and deck. Seat arithmetic works on any 8-bit value,
   unchecked; every seat result lies in 0..5. */
ZOLV_API bool yorn_same_card_ffi(const char* a, const char* b);
ZOLV_API uint8_t yorn_team_of_ffi(uint8_t seat);
ZOLV_API uint8_t yorn_right_of_ffi(uint8_t seat);
ZOLV_API uint8_t yorn_seat_after_ffi(uint8_t seat, uint8_t n);
ZOLV_API char* yorn_fresh_deck_json(void);
ZOLV_API char* yorn_shuffled_json(const char* cards);
ZOLV_API char* yorn_light_shuffle_json(const char* cards);

/* Six-player hand rules. Each rule export returns an ActionResult:
   {"ok":true,"round":...,"events":[...]} or {"ok":false,"error":"..."}. */
ZOLV_API char* yorn_cut_deck_json(const char* round, uint8_t seat, uint32_t cut_index);
ZOLV_API char* yorn_place_bid_json(const char* round, uint8_t seat, uint32_t amount);
ZOLV_API char* yorn_pass_bid_json(const char* round, uint8_t seat);
ZOLV_API char* yorn_declare_kavro_json(const char* round, uint8_t seat, const char* suit);
ZOLV_API char* yorn_play_card_json(const char* round, uint8_t seat, const char* card);
ZOLV_API char* yorn_legal_moves_json(const char* hand, const char* lead_suit);
ZOLV_API char* yorn_current_trick_leader_json(const char* trick, const char* kavro_suit);

/* Six-player match lifecycle. */
ZOLV_API char* yorn_create_match_json(const char* players);
ZOLV_API char* yorn_apply_hand_result_json(const char* match);
ZOLV_API char* yorn_collect_cards_for_next_deck_json(const char* round);

/* Six-player seat views of a match (seat 0..5; a larger seat ends the process). */
ZOLV_API char* yorn_get_match_view_json(const char* match, uint8_t seat);
ZOLV_API char* yorn_get_player_view_json(const char* match, uint8_t seat);

/* Six-player matches kept by the engine under handles: its own registry,
   separate from the four-player one, with the same envelopes; bot levels are
   a JSON array of six integers 0..255. */
ZOLV_API char* yorn_create_match_instance_json(const char* players);
ZOLV_API uint64_t yorn_hydrate_match_json(const char* match);
ZOLV_API void yorn_set_match_state_json(uint64_t handle, const char* match);
ZOLV_API void yorn_destroy_match(uint64_t handle);
ZOLV_API char* yorn_get_player_view_instance_json(uint64_t handle, uint8_t seat);
ZOLV_API char* yorn_cut_deck_instance_json(uint64_t handle, uint8_t seat, uint32_t cut_index);
ZOLV_API char* yorn_place_bid_instance_json(uint64_t handle, uint8_t seat, uint32_t amount);
ZOLV_API char* yorn_pass_bid_instance_json(uint64_t handle, uint8_t seat);
ZOLV_API char* yorn_declare_kavro_instance_json(uint64_t handle, uint8_t seat, const char* suit);
ZOLV_API char* yorn_play_card_instance_json(uint64_t handle, uint8_t seat, const char* card);
ZOLV_API char* yorn_advance_hand_json(uint64_t handle);
ZOLV_API char* yorn_take_default_action_json(uint64_t handle, uint8_t seat, const char* levels);
ZOLV_API char* yorn_resolve_next_bot_step_json(uint64_t handle, const char* levels);

/* Six-player computer players. The bid is a JSON number, or null for a pass. */
ZOLV_API char* yorn_choose_bid_json(const char* view);
ZOLV_API char* yorn_choose_kavro_json(const char* hand);
ZOLV_API uint32_t yorn_choose_cut_ffi(uint32_t n);
ZOLV_API char* yorn_choose_card_level1_json(const char* view);
ZOLV_API char* yorn_follow_or_ruff_json(const char* view, const char* cards, const char* lead_suit);
ZOLV_API char* yorn_choose_card_level2_json(const char* view);
ZOLV_API char* yorn_choose_card_level3_json(const char* view);

#ifdef __cplusplus
}
#endif

#endif
