/*
 * Maps a six-player round's state to what the engine waits for and which seat must supply it,
 * turns a seat player's answers into actions, and applies them through the engine. A move goes
 * through ask or actingSeat, then decide with a seat player (bot builds one from the engine's
 * choosers), then applied. applied runs apply and rebuilds the match from the engine's result.
 * automaticStep lets the engine alone move a finished hand on. eventMaps reduces an engine event
 * array to its objects.
 */
#include "session/yorn_seat_rules.h"

#include "ai/yorn/level1.h"
#include "ai/yorn/levels.h"
#include "engine/engine_bridge.h"
#include "engine/yorn/match.h"
#include "engine/yorn/view.h"

namespace zolv {

std::optional<YornAsk> YornSeatRules::ask(yorn::RoundPhase phase, bool kavroAsked) {
  switch (phase) {
    case yorn::RoundPhase::awaitingCut:
      return YornAsk::cut;
    case yorn::RoundPhase::bidding:
      return YornAsk::bid;
    case yorn::RoundPhase::playing:
      return kavroAsked ? YornAsk::kavro : YornAsk::card;
    case yorn::RoundPhase::complete:
    case yorn::RoundPhase::noBid:
      // In a complete or noBid round nothing is asked, so these phases fall through to nullopt.
      break;
  }
  return std::nullopt;
}

std::optional<YornAsk> YornSeatRules::ask(const yorn::RoundState& round) {
  // As the engine's seat loop: with no bidding order nobody cuts, and a
  // kavro asked of no bidder is asked of nobody (neither state is valid).
  if (round.phase == yorn::RoundPhase::awaitingCut && round.bidOrder.empty()) return std::nullopt;
  if (round.phase == yorn::RoundPhase::playing && round.pendingKavroSeat && !round.bidderSeat) return std::nullopt;
  return ask(round.phase, round.pendingKavroSeat.has_value());
}

std::optional<int> YornSeatRules::actingSeat(const yorn::RoundState& round) {
  const std::optional<YornAsk> asked = ask(round);
  if (!asked) return std::nullopt;
  switch (*asked) {
    case YornAsk::cut:
      // front() needs a non-empty bidding order, which ask(round) has already required for a cut.
      return round.bidOrder.front();
    case YornAsk::bid:
      return round.bidTurnSeat;
    // The bidderSeat dereference below relies on ask(round) returning nothing for a pending kavro
    // with no bidder.
    case YornAsk::kavro:
      // While the engine waits for the kavro suit, the turn is the bidder's.
      return *round.bidderSeat;
    case YornAsk::card:
      break;
  }
  // A card ask goes to the seat on turn.
  return round.turnSeat;
}

bool YornSeatRules::asks(const yorn::RoundState& round, const YornAction& action) {
  const std::optional<YornAsk> asked = ask(round);
  // Only the kind of action is matched against the ask; the seat, the amount and the card are left
  // to the engine in apply.
  return asked && std::visit(Overloaded{
                                 [&](const PlayCardAction&) { return *asked == YornAsk::card; },
                                 [&](const CutDeckAction&) { return *asked == YornAsk::cut; },
                                 [&](const PlaceBidAction&) { return *asked == YornAsk::bid; },
                                 [&](const PassBidAction&) { return *asked == YornAsk::bid; },
                                 [&](const DeclareKavroAction&) { return *asked == YornAsk::kavro; },
                             },
                             action);
}

YornAction YornSeatRules::decide(YornAsk ask, const YornSeatPlayer& player) {
  switch (ask) {
    case YornAsk::cut:
      return CutDeckAction{player.cutIndex()};
    case YornAsk::bid:
      // A player that answers no amount passes.
      if (const std::optional<int> amount = player.bid()) return PlaceBidAction{*amount};
      return PassBidAction{};
    case YornAsk::kavro:
      return DeclareKavroAction{player.kavro()};
    case YornAsk::card:
      break;
  }
  return PlayCardAction{player.card()};
}

YornSeatPlayer YornSeatRules::bot(const yorn::MatchState& match, int seat, int level) {
  // Each lambda captures match by reference, so the player reads the match as it is when asked and
  // must not outlive it.
  return YornSeatPlayer{
      [&match] {
        // The cut index is drawn from the size of the deck still undealt.
        return static_cast<int>(engineYornChooseCut(static_cast<std::int64_t>(match.round.remainingDeck.size())));
      },
      [&match, seat] { return yorn::chooseBid(yorn::getMatchView(match, seat)); },
      [&match, seat] { return yorn::chooseKavro(match.round.hands.at(static_cast<std::size_t>(seat))); },
      [&match, seat, level] { return yorn::cardChooserForLevel(level)(yorn::getMatchView(match, seat)); },
  };
}

yorn::RoundActionResult YornSeatRules::apply(const yorn::RoundState& round, int seat, const YornAction& action) {
  return std::visit(Overloaded{
                        [&](const PlayCardAction& a) { return yorn::playCard(round, seat, a.card); },
                        [&](const CutDeckAction& a) { return yorn::cutDeck(round, seat, a.cutIndex); },
                        [&](const PlaceBidAction& a) { return yorn::placeBid(round, seat, a.amount); },
                        [&](const PassBidAction&) { return yorn::passBid(round, seat); },
                        [&](const DeclareKavroAction& a) { return yorn::declareKavro(round, seat, a.suit); },
                    },
                    action);
}

SeatStep<yorn::MatchState> YornSeatRules::applied(const yorn::MatchState& match,
                                                  const yorn::RoundActionResult& result) {
  // A refused action throws StateError carrying the engine's error; *result.round is read only
  // after this check.
  if (!result.isOk()) {
    throw StateError(*result.error);
  }
  // The step starts from a copy of the whole match, so every field except round carries over
  // unchanged.
  SeatStep<yorn::MatchState> step{match, eventMaps(result.events)};
  step.match.round = *result.round;
  return step;
}

SeatStep<yorn::MatchState> YornSeatRules::automaticStep(const yorn::MatchState& match) {
  yorn::MatchWithEvents next = yorn::applyHandResult(match);
  return SeatStep<yorn::MatchState>{std::move(next.match), eventMaps(next.events)};
}

std::vector<Json> YornSeatRules::eventMaps(const Json& events) {
  std::vector<Json> maps;
  // A reply that is not an array yields no events; inside one, non-object entries are skipped, so
  // [{…}, 3, {…}] gives two maps.
  if (!events.is_array()) return maps;
  for (const Json& event : events) {
    if (event.is_object()) maps.push_back(event);
  }
  return maps;
}

}  // namespace zolv
