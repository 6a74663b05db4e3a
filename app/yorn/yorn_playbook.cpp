/*
 * Turns six-player stream events into timed plays for the shared player. describe maps an event
 * type to a YornPlay kind with its fields and beat length from durationMsFor. keyframeFor picks
 * the match view the table shows while that beat plays. planYornAct turns the viewer's own action
 * into an immediate play and view. yornPlaybook bundles these three into the Playbook the player
 * runs.
 */
#include "yorn/yorn_playbook.h"

#include "engine/format.h"
#include "engine/yorn/seats.h"
#include "engine/yorn/types.h"
#include "player/play_support.h"

namespace zolv {

using namespace plays;
using Beats = YornPresentationBeats;

namespace {

// The six-seat table with yorn::rightOf as its neighbour rule, handed to the shared card helpers.
const TableSeats kYornSeats{6, &yorn::rightOf};

std::shared_ptr<YornPlay> makePlay(YornPlayKind kind, std::string type, int ms) {
  return plays::makePlay<YornPlay>(kind, std::move(type), ms);
}

}  // namespace

// Only card_played, bid_made and another seat's cut replay scale with pace; every other beat has a
// fixed length. An unknown type gets 0.
int YornPresentationBeats::durationMsFor(const Json& event, int mySeat, const std::string& type, double pace) {
  if (type == "card_played") {
    return paced(isOwn(event, "seat", mySeat) ? kOwnCardMs : kOtherCardMs, pace);
  }
  if (type == "trick_won") {
    return kTrickWonMs;
  }
  if (type == "hand_won") {
    // The total covers the play and its hold, while describe splits the two into a chain.
    return kHandWonMs + kHandOverHoldMs;
  }
  if (type == "no_bid") {
    return kNoBidMs;
  }
  if (type == "deck_cut") {
    if (isOwn(event, "seat", mySeat)) {
      return kDealMs;
    }
    return cutReplayMs<Beats>(event, kDealMs, pace);
  }
  if (type == "dealt_more_cards") {
    return kDealMs;
  }
  if (type == "bid_made") {
    return paced(isOwn(event, "seat", mySeat) ? kOwnBidMs : kOtherBidMs, pace);
  }
  if (type == "bid_passed") {
    return kPassMs;
  }
  if (type == "kavro_asked") {
    return kKavroAskedMs;
  }
  if (type == "bidding_won") {
    return kBiddingWonMs;
  }
  if (type == "hand_started") {
    return kHandStartedMs;
  }
  if (type == "kavro_declared") {
    // Here ownership is read from bidderSeat, not seat.
    return isOwn(event, "bidderSeat", mySeat) ? kOwnKavroDeclaredMs : kOtherKavroDeclaredMs;
  }
  return 0;
}

std::string YornPlay::label() const {
  switch (kind) {
    case YornPlayKind::cardPlayed:
      return "card_played · seat " + textOf(seat) + " · " + (card ? cardLabel(*card) : "?");
    case YornPlayKind::trickWon:
      return "trick_won · seat " + textOf(winnerSeat) + " takes it";
    case YornPlayKind::handWon:
      return "hand_won";
    case YornPlayKind::handOverHold:
      return "hand_over_hold";
    case YornPlayKind::noBid:
      return "no_bid · auction died";
    case YornPlayKind::deckCut:
      return "deck_cut · seat " + textOf(seat) + " @ " + textOf(cutIndex);
    case YornPlayKind::dealtMoreCards:
      return "dealt_more_cards";
    case YornPlayKind::bidMade:
      return "bid_made · seat " + textOf(seat) + " bids " + textOf(amount);
    case YornPlayKind::bidPassed:
      return "bid_passed · seat " + textOf(seat);
    case YornPlayKind::biddingWon:
      return "bidding_won · seat " + textOf(bidderSeat);
    case YornPlayKind::kavroAsked:
      return "kavro_asked · seat " + textOf(seat);
    case YornPlayKind::handStarted:
      return "hand_started";
    case YornPlayKind::kavroDeclared:
      return "kavro_declared · " + (suit ? suitSymbol(*suit) : std::string("?"));
    case YornPlayKind::silent:
      break;
  }
  // silent, and any kind outside the switch, is labelled with its raw event type.
  return type;
}

YornPlayPtr YornPlay::describe(const StreamEvent& streamEvent, int mySeat) {
  const Json& event = streamEvent.event;
  const std::string type = eventType(event);
  // The length is taken at normal pace.
  const int ms = Beats::durationMsFor(event, mySeat, type);
  std::shared_ptr<YornPlay> play;
  if (type == "card_played") {
    play = makePlay(YornPlayKind::cardPlayed, type, ms);
    play->seat = intOrNone(event, "seat");
    play->card = cardOrNone(event, "card");
  } else if (type == "trick_won") {
    play = makePlay(YornPlayKind::trickWon, type, ms);
    play->winnerSeat = intOrNone(event, "winnerSeat");
  } else if (type == "hand_won") {
    // The hand_won play itself lasts only kHandWonMs. The hold is chained as its trail only while
    // the match goes on, so the last hand skips the hold.
    play = makePlay(YornPlayKind::handWon, type, Beats::kHandWonMs);
    play->team = intOrNone(event, "team");
    play->points = intOrNone(event, "points");
    play->bidderSucceeded = boolOrNone(event, "bidderSucceeded");
    if (streamEvent.payload.status != MatchStatus::complete) {
      auto hold = makePlay(YornPlayKind::handOverHold, "hand_over_hold", Beats::kHandOverHoldMs);
      hold->team = play->team;
      hold->points = play->points;
      hold->bidderSucceeded = play->bidderSucceeded;
      play->trail = hold;
    }
  } else if (type == "no_bid") {
    play = makePlay(YornPlayKind::noBid, type, ms);
  } else if (type == "deck_cut") {
    play = makePlay(YornPlayKind::deckCut, type, ms);
    play->seat = intOrNone(event, "seat");
    play->cutIndex = intOrNone(event, "cutIndex");
  } else if (type == "dealt_more_cards") {
    play = makePlay(YornPlayKind::dealtMoreCards, type, ms);
  } else if (type == "bid_made") {
    play = makePlay(YornPlayKind::bidMade, type, ms);
    play->seat = intOrNone(event, "seat");
    play->amount = intOrNone(event, "amount");
  } else if (type == "bid_passed") {
    play = makePlay(YornPlayKind::bidPassed, type, ms);
    play->seat = intOrNone(event, "seat");
  } else if (type == "bidding_won") {
    play = makePlay(YornPlayKind::biddingWon, type, ms);
    // The winner may arrive under seat or under bidderSeat; seat is preferred.
    play->bidderSeat = event.contains("seat") ? intOrNone(event, "seat") : intOrNone(event, "bidderSeat");
  } else if (type == "kavro_asked") {
    play = makePlay(YornPlayKind::kavroAsked, type, ms);
    play->seat = intOrNone(event, "seat");
  } else if (type == "hand_started") {
    play = makePlay(YornPlayKind::handStarted, type, ms);
  } else if (type == "kavro_declared") {
    play = makePlay(YornPlayKind::kavroDeclared, type, ms);
    play->bidderSeat = intOrNone(event, "bidderSeat");
    play->suit = suitOrNone(event, "suit");
  } else {
    // Unknown event types become a silent play of 0 ms.
    play = makePlay(YornPlayKind::silent, type, 0);
  }
  return play;
}

MatchViewPayload YornPlay::keyframeFor(const StreamEvent& streamEvent,
                                       const std::optional<MatchViewPayload>& presented) {
  // With nothing presented yet, or at a step's end, the event's own payload is shown as is.
  if (!presented || streamEvent.stepEnd) {
    return streamEvent.payload;
  }
  const Json& event = streamEvent.event;
  const std::string type = eventType(event);
  const Json& eventView = streamEvent.payload.view;
  // Bids and trump declarations show the new view at once.
  if (type == "bid_made" || type == "kavro_declared") {
    return streamEvent.payload;
  }
  if (type == "hand_won") {
    // The presented view stays, but it takes the new ledger lead and leading team.
    Json view = presented->view;
    copyKey(view, eventView, "leadingTeam");
    copyKey(view, eventView, "lead");
    return withView(streamEvent.payload, std::move(view));
  }
  if (type == "card_played") {
    // The presented view gets the card applied. It also takes the dealer, own hand and ledger from
    // the event's view, and the presented status is kept.
    Json view = viewWithCardPlayed<yorn::PlayerView>(presented->view, event, kYornSeats);
    for (const char* key : {"dealerSeat", "ownHand", "leadingTeam", "lead"}) {
      copyKey(view, eventView, key);
    }
    return withPresentedStatus(withView(streamEvent.payload, std::move(view)), *presented);
  }
  // Any other event keeps the presented view and status while taking the rest of the event's
  // payload.
  return withPresentedStatus(withView(streamEvent.payload, presented->view), *presented);
}

MatchViewPayload optimisticYornCardPlayed(const MatchViewPayload& presented, int seat, const Card& card) {
  return optimisticCardOn<yorn::PlayerView>(presented, seat, card, kYornSeats);
}

std::optional<ActPlan> planYornAct(const PlayerAction& action, const MatchViewPayload& presented, int mySeat) {
  const auto* mine = std::get_if<YornAction>(&action);
  // Actions of other games give no plan.
  if (mine == nullptr) {
    return std::nullopt;
  }
  return std::visit(
      Overloaded{
          [&](const PlayCardAction& play) {
            return ownCardPlan<YornPlay, yorn::PlayerView>(YornPlayKind::cardPlayed, Beats::kOwnCardMs, presented,
                                                           mySeat, play.card, kYornSeats);
          },
          [&](const CutDeckAction& cut) { return cutDeckPlan(cut, presented); },
          [&](const PlaceBidAction& bid) {
            MatchViewPayload shown = closeTurn(presented);
            // The turn is closed and the viewer's bid is shown as the highest at once. A silent
            // play only labels the action.
            shown.view["highestBid"] = Json{{"seat", mySeat}, {"amount", bid.amount}};
            return ActPlan{std::make_shared<SilentPlay>("act · place_bid " + std::to_string(bid.amount)), shown, {}};
          },
          [&](const PassBidAction&) {
            return ActPlan{std::make_shared<SilentPlay>("act · pass_bid"), closeTurn(presented), {}};
          },
          [&](const DeclareKavroAction& kavro) {
            MatchViewPayload shown = closeTurn(presented);
            // The declared suit is shown as the trump right away.
            shown.view["kavroSuit"] = suitToJson(kavro.suit);
            return ActPlan{std::make_shared<SilentPlay>("act · declare_kavro " + suitSymbol(kavro.suit)), shown, {}};
          },
      },
      *mine);
}

const Playbook& yornPlaybook() {
  // A function-local static, so a single playbook is built on first use and shared by every
  // caller.
  static const Playbook playbook{
      [](const StreamEvent& event, int mySeat) -> GamePlayPtr { return YornPlay::describe(event, mySeat); },
      &YornPlay::keyframeFor,
      &planYornAct,
  };
  return playbook;
}

}  // namespace zolv
