// The exports of the level-3 computer players of both games.
#include "bots/level3.h"
#include "ffi.h"
#include "view.h"
#include "yorn/bots/level3.h"
#include "yorn/view.h"
#include "zolv_engine.h"

using zolv::export_guard;
namespace ffi = zolv::ffi;

// Stateless: the whole four-player MatchView comes from the caller, not from a stored match. The
// reply is the level-3 bot's chosen card as JSON.
extern "C" ZOLV_API char* choose_card_level3_json(const char* view) {
  return export_guard([&] {
    const auto decoded = ffi::read_json_arg<zolv::view::MatchView>(view);
    return ffi::write_json_result(zolv::bots::level3::choose_card_level3(decoded));
  });
}

// The same flow for the yorn game, using that game's own view type and level-3 chooser under
// zolv::yorn.
extern "C" ZOLV_API char* yorn_choose_card_level3_json(const char* view) {
  return export_guard([&] {
    const auto decoded = ffi::read_json_arg<zolv::yorn::view::MatchView>(view);
    return ffi::write_json_result(zolv::yorn::bots::level3::choose_card_level3(decoded));
  });
}
