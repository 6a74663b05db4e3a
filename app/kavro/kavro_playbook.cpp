/*
 * Turns each four-player stream event into a KavroPlay with its beat length, picks the payload
 * that beat animates to, and plans the local player's own moves before the session confirms them.
 * durationMsFor sets every length from KavroPresentationBeats. describe builds the play and any
 * trail play that follows it. keyframeFor merges the event's payload with the one already
 * presented, and planKavroAct builds the optimistic view of a local action. kavroPlaybook bundles
 * describe, keyframeFor and planKavroAct into one Playbook that the player side calls for each
 * event.
 */
#include "kavro/kavro_playbook.h"

#include "engine/format.h"
#include "player/play_support.h"

#include <algorithm>

namespace zolv {

using namespace plays;
using Beats = KavroPresentationBeats;

namespace {

// The seat after `seat` in the four-player order.
int nextKavroSeat(int seat) { return (seat + 3) & 3; }
// Four seats stepped by nextKavroSeat, which counts down by one and wraps: seat 2 is followed by
// 1, and seat 0 by 3.
constexpr TableSeats kKavroSeats{4, &nextKavroSeat};

std::shared_ptr<KavroPlay> makePlay(PlayKind kind, std::string type, int ms) {
  return plays::makePlay<KavroPlay>(kind, std::move(type), ms);
}

// A missing suit shows as a question mark in labels.
std::string suitGlyphOr(const std::optional<Suit>& suit) { return suit ? suitSymbol(*suit) : "?"; }

}  // namespace

// Gives an event's whole beat in ms, trails included; an unknown type gets 0. Only card_played and
// another seat's deck_cut take the pace, and every other length is fixed.
int KavroPresentationBeats::durationMsFor(const Json& event, int mySeat, const std::string& type, double pace) {
  if (type == "card_played") {
    return paced(isOwn(event, "seat", mySeat) ? kOwnCardMs : kOtherCardMs, pace);
  }
  if (type == "trick_won") {
    return kTrickWonMs;
  }
  if (type == "round_won") {
    // The sum covers the round's own beat plus the hold that describe may trail after it.
    return kRoundWonMs + kRoundOverHoldMs;
  }
  if (type == "deck_cut") {
    if (isOwn(event, "seat", mySeat)) {
      return kDealBurstMs;
    }
    return cutReplayMs<Beats>(event, kDealBurstMs, pace);
  }
  if (type == "trump_declared" || type == "trump_deferred") {
    // A trump chosen by the local player skips the announcement. With kTrumpAnnounceMs as A and
    // kDealBurstMs as D, the local hakem gets D and any other seat gets A + D.
    return (isOwn(event, "hakemSeat", mySeat) ? 0 : kTrumpAnnounceMs) + kDealBurstMs;
  }
  if (type == "trump_revealed") {
    return kTrumpRevealedMs;
  }
  if (type == "round_started") {
    return kRoundStartedMs;
  }
  return 0;
}

std::string KavroPlay::label() const {
  switch (kind) {
    case PlayKind::cardPlayed:
      return "card_played · seat " + textOf(seat) + " · " + (card ? cardLabel(*card) : "?");
    case PlayKind::trickWon:
      return "trick_won · seat " + textOf(winnerSeat) + " takes it";
    case PlayKind::roundWon:
      // KOT is shown over G-KOT when both flags are set.
      return "round_won · team " + textOf(team) + (kot ? " · KOT" : gKot ? " · G-KOT" : "");
    case PlayKind::roundOverHold:
      return "round_over_hold · team " + textOf(team);
    case PlayKind::deckCut:
      return "deck_cut · seat " + textOf(seat) + " @ " + textOf(cutIndex);
    case PlayKind::trumpDeclared:
      return "trump_declared · seat " + textOf(hakemSeat) + " · " + suitGlyphOr(suit);
    case PlayKind::trumpDeferred:
      return "trump_deferred · seat " + textOf(hakemSeat) + " · card " + textOf(position);
    case PlayKind::trumpRevealed:
      return "trump_revealed · " + suitGlyphOr(suit) + (card ? " (" + cardLabel(*card) + ")" : "");
    case PlayKind::dealBurst:
      return "deal_burst";
    case PlayKind::roundStarted:
      return "round_started";
    case PlayKind::matchWon:
      return "match_won";
    case PlayKind::silent:
      break;
  }
  // Silent plays, and any kind the switch does not return for, show their raw event type.
  return type;
}

KavroPlayPtr KavroPlay::describe(const StreamEvent& streamEvent, int mySeat) {
  const Json& event = streamEvent.event;
  const std::string type = eventType(event);
  // ms is the event's full length. round_won and the trump events set shorter head lengths below
  // because their trails carry the rest.
  const int ms = Beats::durationMsFor(event, mySeat, type);
  std::shared_ptr<KavroPlay> play;
  if (type == "card_played") {
    play = makePlay(PlayKind::cardPlayed, type, ms);
    play->seat = intOrNone(event, "seat");
    play->card = cardOrNone(event, "card");
  } else if (type == "trick_won") {
    play = makePlay(PlayKind::trickWon, type, ms);
    play->winnerSeat = intOrNone(event, "winnerSeat");
  } else if (type == "round_won") {
    play = makePlay(PlayKind::roundWon, type, Beats::kRoundWonMs);
    play->team = intOrNone(event, "team");
    play->kot = flagOrFalse(event, "kot");
    play->gKot = flagOrFalse(event, "gKot");
    // tricks is taken only when it is an array whose entries are all integers. An empty array
    // gives an empty vector, and anything else leaves it none.
    const Json* tricks = event.contains("tricks") ? &event["tricks"] : nullptr;
    if (tricks && tricks->is_array() &&
        std::all_of(tricks->begin(), tricks->end(), [](const Json& t) { return t.is_number_integer(); })) {
      std::vector<int> counts;
      for (const Json& t : *tricks) {
        counts.push_back(t.get<int>());
      }
      play->tricks = counts;
    }
    // The hold trail follows a round only while the match goes on; a round that ends the match
    // gets no hold.
    if (streamEvent.payload.status != MatchStatus::complete) {
      auto hold = makePlay(PlayKind::roundOverHold, "round_over_hold", Beats::kRoundOverHoldMs);
      hold->team = play->team;
      hold->kot = play->kot;
      hold->gKot = play->gKot;
      hold->tricks = play->tricks;
      play->trail = hold;
    }
  } else if (type == "deck_cut") {
    play = makePlay(PlayKind::deckCut, type, ms);
    play->seat = intOrNone(event, "seat");
    play->cutIndex = intOrNone(event, "cutIndex");
  } else if (type == "trump_declared" || type == "trump_deferred") {
    const bool declared = type == "trump_declared";
    const std::optional<int> hakem = intOrNone(event, "hakemSeat");
    play = makePlay(declared ? PlayKind::trumpDeclared : PlayKind::trumpDeferred, type,
                    hakem == mySeat ? 0 : Beats::kTrumpAnnounceMs);
    play->hakemSeat = hakem;
    if (declared) {
      play->suit = suitOrNone(event, "suit");
    } else {
      play->position = intOrNone(event, "position");
    }
    play->trail = makePlay(PlayKind::dealBurst, "deal_burst", Beats::kDealBurstMs);
    // The deal burst animates to the event's own payload, while the head keeps the merged view
    // from keyframeFor.
    play->trailPayload = streamEvent.payload;
  } else if (type == "trump_revealed") {
    play = makePlay(PlayKind::trumpRevealed, type, ms);
    play->hakemSeat = intOrNone(event, "hakemSeat");
    play->suit = suitOrNone(event, "suit");
    play->card = cardOrNone(event, "revealedCard");
    play->position = intOrNone(event, "position");
  } else if (type == "round_started") {
    play = makePlay(PlayKind::roundStarted, type, ms);
  } else if (type == "match_won") {
    play = makePlay(PlayKind::matchWon, type, ms);
  } else {
    play = makePlay(PlayKind::silent, type, 0);
  }
  return play;
}

MatchViewPayload KavroPlay::keyframeFor(const StreamEvent& streamEvent,
                                        const std::optional<MatchViewPayload>& presented) {
  // With nothing presented yet, the event's payload is shown as it is.
  if (!presented) {
    return streamEvent.payload;
  }
  const Json& event = streamEvent.event;
  const std::string type = eventType(event);
  const Json& eventView = streamEvent.payload.view;
  // Trump events copy only the trump keys into the presented view. They are handled before the
  // stepEnd check, so even a step's last trump event does not replace the whole view.
  if (type == "trump_declared" || type == "trump_deferred") {
    Json view = presented->view;
    if (type == "trump_declared") {
      copyKey(view, eventView, "trumpSuit");
    }
    copyKey(view, eventView, "deferredTrumpPosition");
    return withPresentedStatus(withView(streamEvent.payload, std::move(view)), *presented);
  }
  // At a step's end the event's payload is used whole.
  if (streamEvent.stepEnd) {
    return streamEvent.payload;
  }
  if (type == "card_played") {
    // The presented view gains the played card, plus the dealer, hakem, own hand and round wins
    // taken from the event's view.
    Json view = viewWithCardPlayed<PlayerView>(presented->view, event, kKavroSeats);
    for (const char* key : {"dealerSeat", "hakemSeat", "ownHand", "roundWins"}) {
      copyKey(view, eventView, key);
    }
    return withPresentedStatus(withView(streamEvent.payload, std::move(view)), *presented);
  }
  if (type == "round_won") {
    Json view = presented->view;
    copyKey(view, eventView, "roundWins");
    // Unlike the other branches, round_won keeps the event's status rather than the presented one.
    return withView(streamEvent.payload, std::move(view));
  }
  // Any other event takes the event's payload but keeps the presented view and status.
  return withPresentedStatus(withView(streamEvent.payload, presented->view), *presented);
}

MatchViewPayload optimisticCardPlayed(const MatchViewPayload& presented, int seat, const Card& card) {
  return optimisticCardOn<PlayerView>(presented, seat, card, kKavroSeats);
}

std::optional<ActPlan> planKavroAct(const PlayerAction& action, const MatchViewPayload& presented, int mySeat) {
  const auto* mine = std::get_if<KavroAction>(&action);
  // Actions of the other game have no plan here.
  if (mine == nullptr) {
    return std::nullopt;
  }
  return std::visit(
      Overloaded{
          [&](const PlayCardAction& play) {
            return ownCardPlan<KavroPlay, PlayerView>(PlayKind::cardPlayed, Beats::kOwnCardMs, presented, mySeat,
                                                      play.card, kKavroSeats);
          },
          [&](const CutDeckAction& cut) { return cutDeckPlan(cut, presented); },
          [&](const DeclareTrumpAction& declare) {
            MatchViewPayload shown = closeTurn(presented);
            shown.view["trumpSuit"] = suitToJson(declare.suit);
            // Declaring a trump clears any deferred position.
            shown.view["deferredTrumpPosition"] = nullptr;
            return ActPlan{std::make_shared<SilentPlay>("act · declare_trump " + suitSymbol(declare.suit)), shown, {}};
          },
          [&](const DeferTrumpAction& defer) {
            MatchViewPayload shown = closeTurn(presented);
            // Deferring sets only the position, and the trump suit stays as presented.
            shown.view["deferredTrumpPosition"] = defer.position;
            return ActPlan{std::make_shared<SilentPlay>("act · defer_trump " + std::to_string(defer.position)), shown,
                           {}};
          },
      },
      *mine);
}

const Playbook& kavroPlaybook() {
  // A function-local static, so it is built on the first call and the same object is returned
  // after that.
  static const Playbook playbook{
      [](const StreamEvent& event, int mySeat) -> GamePlayPtr { return KavroPlay::describe(event, mySeat); },
      &KavroPlay::keyframeFor,
      &planKavroAct,
  };
  return playbook;
}

}  // namespace zolv
