/*
 * Works out what the round asks and of which seat, checks that an action answers that ask, and
 * turns a seat player's answers into actions. It applies an action through the engine's round
 * calls and folds the accepted round back into the match. When the phase asks nothing,
 * `automaticStep` moves the match on with no seat involved.
 */
#include "session/kavro_seat_rules.h"

#include "ai/level1.h"
#include "ai/levels.h"
#include "engine/engine_bridge.h"
#include "engine/match.h"
#include "engine/view.h"

namespace zolv {

// The deferred reveal and the complete round ask nothing of any seat; `automaticStep` advances
// those phases.
std::optional<KavroAsk> KavroSeatRules::ask(RoundPhase phase) {
  switch (phase) {
    case RoundPhase::awaitingCut:
      return KavroAsk::cut;
    case RoundPhase::awaitingTrump:
      return KavroAsk::trump;
    case RoundPhase::playing:
      return KavroAsk::card;
    case RoundPhase::awaitingDeferredReveal:
    case RoundPhase::complete:
      break;
  }
  return std::nullopt;
}

std::optional<int> KavroSeatRules::actingSeat(const RoundState& round) {
  const std::optional<KavroAsk> asked = ask(round);
  if (!asked) return std::nullopt;
  // The hakem answers both the cut and the trump; only card play follows `turnSeat`. For example,
  // in `awaitingTrump` with hakemSeat 2 and turnSeat 0, the result is 2.
  return *asked == KavroAsk::card ? round.turnSeat : round.hakemSeat;
}

bool KavroSeatRules::asks(const RoundState& round, const KavroAction& action) {
  const std::optional<KavroAsk> asked = ask(round);
  // In a phase with no ask this is false for every action; otherwise the action's kind must match
  // the ask.
  return asked && std::visit(Overloaded{
                                 [&](const PlayCardAction&) { return *asked == KavroAsk::card; },
                                 [&](const CutDeckAction&) { return *asked == KavroAsk::cut; },
                                 [&](const DeclareTrumpAction&) { return *asked == KavroAsk::trump; },
                                 [&](const DeferTrumpAction& defer) {
                                   // Even while the trump is asked, a deferral at any position
                                   // other than 11 or 13 counts as not asked.
                                   return *asked == KavroAsk::trump && (defer.position == 11 || defer.position == 13);
                                 },
                             },
                             action);
}

// Only the one function for the ask is called. The card case breaks out so that the final return
// serves it.
KavroAction KavroSeatRules::decide(KavroAsk ask, const KavroSeatPlayer& player) {
  switch (ask) {
    case KavroAsk::cut:
      return CutDeckAction{player.cutIndex()};
    case KavroAsk::trump:
      return player.trump();
    case KavroAsk::card:
      break;
  }
  return PlayCardAction{player.card()};
}

// The lambdas hold `match` by reference and read it on each call, so the match must outlive the
// player. Each answer reflects the match as it stands at that moment.
KavroSeatPlayer KavroSeatRules::bot(const MatchState& match, int seat, int level) {
  return KavroSeatPlayer{
      [&match] {
        return static_cast<int>(engineChooseCutPoint(static_cast<std::int64_t>(match.round.remainingDeck.size())));
      },
      [&match, seat]() -> KavroAction {
        // `at` throws for a seat outside the hands.
        const TrumpDecision decision = chooseTrumpDecision(match.round.hands.at(static_cast<std::size_t>(seat)));
        if (const auto* defer = std::get_if<TrumpDefer>(&decision)) return DeferTrumpAction{defer->position};
        // Any decision that is not a deferral is read as a declaration; `std::get` throws if it is
        // neither.
        return DeclareTrumpAction{std::get<TrumpDeclare>(decision).suit};
      },
      [&match, seat, level] { return cardChooserForLevel(level)(getMatchView(match, seat)); },
  };
}

// Dispatches to the engine's round call for the action's kind and returns its result unchecked;
// `applied` does the checking.
RoundActionResult KavroSeatRules::apply(const RoundState& round, int seat, const KavroAction& action) {
  return std::visit(Overloaded{
                        [&](const PlayCardAction& a) { return playCard(round, seat, a.card); },
                        [&](const CutDeckAction& a) { return cutDeck(round, seat, a.cutIndex); },
                        [&](const DeclareTrumpAction& a) { return declareTrump(round, seat, a.suit); },
                        [&](const DeferTrumpAction& a) { return deferTrump(round, seat, a.position); },
                    },
                    action);
}

SeatStep<MatchState> KavroSeatRules::applied(const MatchState& match, const RoundActionResult& result) {
  // A refusal reaches the caller as a StateError carrying the engine's error text.
  if (!result.isOk()) {
    throw StateError(*result.error);
  }
  // The match is copied and only its round is replaced; the step's events pass through unchanged.
  SeatStep<MatchState> step{match, result.events};
  step.match.round = *result.round;
  return step;
}

SeatStep<MatchState> KavroSeatRules::automaticStep(const MatchState& match) {
  // Only the deferred reveal is applied here, and a refused reveal throws through `applied`. Every
  // other phase goes to `applyRoundResult`.
  if (match.round.phase == RoundPhase::awaitingDeferredReveal) {
    return applied(match, revealDeferredTrump(match.round));
  }
  MatchWithEvents next = applyRoundResult(match);
  return SeatStep<MatchState>{std::move(next.match), std::move(next.events)};
}

}  // namespace zolv
