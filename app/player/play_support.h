#pragma once

// Small readers and writers shared by both games' playbooks. Event maps come
// from a session or a server, so the lenient readers here turn a missing or
// mistyped key into "none" instead of failing: such a key only leaves a field
// of a play empty.

#include "engine/json_read.h"
#include "engine/types.h"
#include "multiplayer/protocol/payload.h"
#include "multiplayer/protocol/wire.h"
#include "player/beat_scheduler.h"
#include "player/game_play.h"
#include "session/player_action.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zolv::plays {

// The event's "type"; missing or not a text: the empty text.
std::string eventType(const Json& event);
// An integer value, else none.
std::optional<int> intOrNone(const Json& event, std::string_view key);
// A boolean value, else false.
bool flagOrFalse(const Json& event, std::string_view key);
// A boolean value, else none.
std::optional<bool> boolOrNone(const Json& event, std::string_view key);
// A card when the value is a map, else none (a malformed map fails).
std::optional<Card> cardOrNone(const Json& event, std::string_view key);
// A suit when the value is a suit letter, else none.
std::optional<Suit> suitOrNone(const Json& event, std::string_view key);

// Log text of an optional value: the value, or "null".
std::string textOf(const std::optional<int>& value);

// Copies `key` of `from` into `into`; a key missing in `from` is removed.
void copyKey(Json& into, const Json& from, std::string_view key);

// The presented status and winner on `base` (winner none when the presented
// one is none).
MatchViewPayload withPresentedStatus(MatchViewPayload base, const MatchViewPayload& presented);

inline BeatDuration msToBeat(int ms) { return std::chrono::milliseconds(ms); }

// The seat under `key` is the local one.
inline bool isOwn(const Json& event, std::string_view key, int mySeat) { return intOrNone(event, key) == mySeat; }
// A beat length scaled by the presentation pace, rounded to milliseconds.
inline int paced(double ms, double pace) { return static_cast<int>(std::lround(ms * pace)); }

// The beat of another seat's cut replayed before a deal of `dealMs`: the
// bump of a cut at either end of the deck (or with no index) or the swap of
// a real cut, with the table's delay, slide, hold and hand-off, all paced.
template <typename Beats>
int cutReplayMs(const Json& event, int dealMs, double pace) {
  const std::optional<int> cut = intOrNone(event, "cutIndex");
  const int bump = (!cut || *cut == 0 || *cut == Beats::kDeckSize) ? Beats::kCutEndBumpMs : Beats::kCutSwapMs;
  return paced(bump + Beats::kCutDelayAndSlideMs + Beats::kCutHoldMs + Beats::kCutHandOffMs + dealMs, pace);
}

// A new play of a game's play type, with its kind, event type and length.
template <typename Play, typename Kind>
std::shared_ptr<Play> makePlay(Kind kind, std::string type, int ms) {
  auto play = std::make_shared<Play>();
  play->kind = kind;
  play->type = std::move(type);
  play->length = msToBeat(ms);
  return play;
}

// `payload` showing `view` instead of its own.
inline MatchViewPayload withView(MatchViewPayload payload, Json view) {
  payload.view = std::move(view);
  return payload;
}

// A table's seats: how many, and the seat that plays after a seat.
struct TableSeats {
  int count;
  int (*next)(int);
};

// A game's player view (with `currentTrick`, `turnSeat` and `ownHand`) with
// `card` of `seat` in the trick in place of an earlier play of the seat; the
// turn passes to the next seat. A seat the table does not have is a state
// error (a server's event, skipped by the event player).
template <typename View>
void putCardInTrick(View& view, int seat, const Card& card, const TableSeats& seats) {
  if (seat < 0 || seat >= seats.count) {
    throw StateError("no seat " + std::to_string(seat) + " at this table");
  }
  auto& plays = view.currentTrick.plays;
  std::erase_if(plays, [&](const TrickPlay& p) { return p.seat == seat; });
  plays.push_back(TrickPlay{seat, card});
  view.turnSeat = seats.next(seat);
}

// The presented view with the card of a "card_played" event added to the
// trick (the lead seat is kept).
template <typename View>
Json viewWithCardPlayed(const Json& view, const Json& event, const TableSeats& seats) {
  View v = View::fromJson(view);
  const int seat = json_read::requiredInt(event, "seat");
  const Card card = Card::fromJson(json_read::requiredObject(event, "card"));
  putCardInTrick(v, seat, card, seats);
  return v.toJson();
}

// The optimistic presentation of the local player's card: out of the hand,
// into the trick (leading it when the trick is empty), no turn open.
template <typename View>
MatchViewPayload optimisticCardOn(const MatchViewPayload& presented, int seat, const Card& card,
                                  const TableSeats& seats) {
  View v = View::fromJson(presented.view);
  std::erase(v.ownHand, card);
  if (v.currentTrick.plays.empty()) {
    v.currentTrick.leadSeat = seat;
  }
  putCardInTrick(v, seat, card, seats);
  MatchViewPayload out = withView(presented, v.toJson());
  out.turn.reset();
  return out;
}

// The stream's "card_played" report of `card` by `mySeat`.
bool isOwnCardEcho(const StreamEvent& event, int mySeat, const Card& card);

// The plan of the local player's card at either table: the card's beat, the
// optimistic trick and the echo that confirms it.
template <typename Play, typename View, typename Kind>
ActPlan ownCardPlan(Kind kind, int ownCardMs, const MatchViewPayload& presented, int mySeat, const Card& card,
                    const TableSeats& seats) {
  auto shown = makePlay<Play>(kind, "act · play_card", ownCardMs);
  shown->seat = mySeat;
  shown->card = card;
  auto isEcho = [mySeat, card](const StreamEvent& e) { return isOwnCardEcho(e, mySeat, card); };
  return ActPlan{shown, optimisticCardOn<View>(presented, mySeat, card, seats), isEcho};
}

// The plan of the local cut, the same at both tables.
ActPlan cutDeckPlan(const CutDeckAction& cut, const MatchViewPayload& presented);

}  // namespace zolv::plays
