/*
 * Converts the six-player model types to and from the engine's JSON objects. Each fromJson first
 * checks the value is an object under a type label, then reads each key with the json_read helper
 * for a required or optional field. Each toJson writes the same keys back. Optional seats, suits
 * and the bid are written as explicit nulls, while RoundState's outcome and MatchState's winner
 * are left out when absent. Phases travel as snake_case strings; phaseFromJson inverts
 * roundPhaseToJson by trying every phase, so the two mappings stay in step.
 */
#include "engine/yorn/types.h"

namespace zolv::yorn {

using namespace json_read;

namespace {

// An empty optional becomes JSON null rather than a missing key, so the key is always present.
Json optionalIntToJson(const std::optional<int>& value) { return value ? Json(*value) : Json(nullptr); }

// The key is fixed as "highestBid", so RoundState, PlayerView and MatchView all share it. A null
// pointer from optionalObject gives no bid.
std::optional<Bid> optionalBid(const Json& json) {
  const Json* bid = optionalObject(json, "highestBid");
  return bid == nullptr ? std::nullopt : std::optional<Bid>(Bid::fromJson(*bid));
}

// Mirrors optionalBid: no bid is written as null under whatever key the caller assigns.
Json optionalBidToJson(const std::optional<Bid>& bid) { return bid ? bid->toJson() : Json(nullptr); }

}  // namespace

// Reads seat and amount with no range check; the seat and the 0..8 amount bound are checked later
// by the validation code.
Bid Bid::fromJson(const Json& json) {
  object(json, "Bid");
  const int seat = requiredInt(json, "seat");
  return Bid{seat, requiredInt(json, "amount")};
}

Json Bid::toJson() const {
  Json out = Json::object();
  out["seat"] = seat;
  out["amount"] = amount;
  return out;
}

// awardedTeam and points are required, while bidderSucceeded keeps none unless optional finds the
// key.
HandOutcome HandOutcome::fromJson(const Json& json) {
  object(json, "HandOutcome");
  HandOutcome outcome;
  outcome.awardedTeam = requiredInt(json, "awardedTeam");
  outcome.points = requiredInt(json, "points");
  // The value is converted with toBool under its own key name, so an error names the field.
  if (const Json* succeeded = optional(json, "bidderSucceeded")) {
    outcome.bidderSucceeded = toBool(*succeeded, "bidderSucceeded");
  }
  return outcome;
}

Json HandOutcome::toJson() const {
  Json out = Json::object();
  out["awardedTeam"] = awardedTeam;
  out["points"] = points;
  // The key is always written, as null for a hand without a bid.
  out["bidderSucceeded"] = bidderSucceeded ? Json(*bidderSucceeded) : Json(nullptr);
  return out;
}

// noBid breaks out to the final return, which also answers for any value outside the five
// enumerators.
std::string roundPhaseToJson(RoundPhase phase) {
  switch (phase) {
    case RoundPhase::awaitingCut: return "awaiting_cut";
    case RoundPhase::bidding: return "bidding";
    case RoundPhase::playing: return "playing";
    case RoundPhase::complete: return "complete";
    case RoundPhase::noBid: break;
  }
  return "no_bid";
}

// Tries each of the five phases through roundPhaseToJson. For example, "no_bid" matches only at
// the last step, and text such as "NoBid" matches none and throws.
RoundPhase phaseFromJson(const std::string& text) {
  for (RoundPhase phase :
       {RoundPhase::awaitingCut, RoundPhase::bidding, RoundPhase::playing, RoundPhase::complete, RoundPhase::noBid}) {
    if (roundPhaseToJson(phase) == text) {
      return phase;
    }
  }
  throw ArgumentError("unknown Yorn RoundPhase: " + text);
}

// Same shape as roundPhaseToJson: noBid and any stray value end at the last return.
std::string toString(RoundPhase phase) {
  switch (phase) {
    case RoundPhase::awaitingCut: return "RoundPhase.awaitingCut";
    case RoundPhase::bidding: return "RoundPhase.bidding";
    case RoundPhase::playing: return "RoundPhase.playing";
    case RoundPhase::complete: return "RoundPhase.complete";
    case RoundPhase::noBid: break;
  }
  return "RoundPhase.noBid";
}

// Reads the full hand, including every seat's cards, the undealt deck, trick history and per-seat
// void suits, which the views trim.
RoundState RoundState::fromJson(const Json& json) {
  object(json, "RoundState");
  RoundState r;
  r.handNumber = requiredInt(json, "handNumber");
  r.dealerSeat = requiredInt(json, "dealerSeat");
  // The text must be exactly one of the five phase strings, or phaseFromJson throws an
  // ArgumentError.
  r.phase = phaseFromJson(requiredText(json, "phase"));
  r.biddingRound = requiredInt(json, "biddingRound");
  r.bidMinimum = requiredInt(json, "bidMinimum");
  r.highestBid = optionalBid(json);
  r.bidOrder = requiredIntList(json, "bidOrder");
  r.bidStep = requiredInt(json, "bidStep");
  r.bidTurnSeat = requiredInt(json, "bidTurnSeat");
  r.bidderSeat = optionalInt(json, "bidderSeat");
  r.kavroSuit = optionalSuitFromJson(json, "kavroSuit");
  r.pendingKavroSeat = optionalInt(json, "pendingKavroSeat");
  // hands is a list of per-seat card lists, so it goes through the shared hands helper rather than
  // cardsFromJson.
  r.hands = handsFromJson(json, "hands");
  r.remainingDeck = cardsFromJson(requiredArray(json, "remainingDeck"), "remainingDeck");
  r.turnSeat = requiredInt(json, "turnSeat");
  r.currentTrick = CurrentTrick::fromJson(requiredObject(json, "currentTrick"));
  // Each entry of trickHistory is parsed by CompletedTrick::fromJson; an empty array gives an
  // empty history.
  r.trickHistory = requiredObjectList<CompletedTrick>(json, "trickHistory", CompletedTrick::fromJson);
  r.tricksWon = requiredIntList(json, "tricksWon");
  r.voidSuits = voidSuitsFromJson(json, "voidSuits");
  // Without an "outcome" object the field stays none; with one, all of HandOutcome's required keys
  // must be there.
  if (const Json* outcome = optionalObject(json, "outcome")) {
    r.outcome = HandOutcome::fromJson(*outcome);
  }
  return r;
}

// Writes every key fromJson reads. Unlike the other optionals, outcome is omitted rather than
// written as null when absent.
Json RoundState::toJson() const {
  Json out = Json::object();
  out["handNumber"] = handNumber;
  out["dealerSeat"] = dealerSeat;
  out["phase"] = roundPhaseToJson(phase);
  out["biddingRound"] = biddingRound;
  out["bidMinimum"] = bidMinimum;
  out["highestBid"] = optionalBidToJson(highestBid);
  out["bidOrder"] = listToJson(bidOrder);
  out["bidStep"] = bidStep;
  out["bidTurnSeat"] = bidTurnSeat;
  out["bidderSeat"] = optionalIntToJson(bidderSeat);
  out["kavroSuit"] = optionalSuitToJson(kavroSuit);
  out["pendingKavroSeat"] = optionalIntToJson(pendingKavroSeat);
  out["hands"] = listToJson(hands);
  out["remainingDeck"] = listToJson(remainingDeck);
  out["turnSeat"] = turnSeat;
  out["currentTrick"] = currentTrick.toJson();
  out["trickHistory"] = listToJson(trickHistory);
  out["tricksWon"] = listToJson(tricksWon);
  out["voidSuits"] = listToJson(voidSuits);
  // Leaving the key out keeps outcome none when read back, whatever optionalObject makes of a
  // null.
  if (outcome) {
    out["outcome"] = outcome->toJson();
  }
  return out;
}

// The players here are as the engine sent them; the match calls merge the roster's identity back
// afterwards.
MatchState MatchState::fromJson(const Json& json) {
  object(json, "MatchState");
  MatchState m;
  m.players = requiredObjectList<PlayerInfo>(json, "players", PlayerInfo::fromJson);
  m.dealerSeat = requiredInt(json, "dealerSeat");
  m.leadingTeam = requiredInt(json, "leadingTeam");
  m.lead = requiredInt(json, "lead");
  m.handNumber = requiredInt(json, "handNumber");
  m.status = matchStatusFromJson(requiredText(json, "status"));
  m.winner = optionalInt(json, "winner");
  m.round = RoundState::fromJson(requiredObject(json, "round"));
  // logFromJson takes the whole object and finds its own key; toJson writes the log back under
  // "log".
  m.log = logFromJson(json);
  return m;
}

Json MatchState::toJson() const {
  Json out = Json::object();
  out["players"] = listToJson(players);
  out["dealerSeat"] = dealerSeat;
  out["leadingTeam"] = leadingTeam;
  out["lead"] = lead;
  out["handNumber"] = handNumber;
  out["status"] = matchStatusToJson(status);
  // winner is left out, not written as null, when there is none.
  if (winner) {
    out["winner"] = *winner;
  }
  out["round"] = round.toJson();
  out["log"] = listToJson(log);
  return out;
}

// A narrower seat view: the viewer's own cards only, with no other hands, deck, trick history,
// hand sizes or void suits.
PlayerView PlayerView::fromJson(const Json& json) {
  object(json, "PlayerView");
  PlayerView v;
  v.seat = requiredInt(json, "seat");
  v.dealerSeat = requiredInt(json, "dealerSeat");
  v.phase = phaseFromJson(requiredText(json, "phase"));
  v.biddingRound = requiredInt(json, "biddingRound");
  v.bidMinimum = requiredInt(json, "bidMinimum");
  v.highestBid = optionalBid(json);
  v.bidTurnSeat = requiredInt(json, "bidTurnSeat");
  v.bidderSeat = optionalInt(json, "bidderSeat");
  v.kavroSuit = optionalSuitFromJson(json, "kavroSuit");
  v.pendingKavroSeat = optionalInt(json, "pendingKavroSeat");
  v.ownHand = cardsFromJson(requiredArray(json, "ownHand"), "ownHand");
  v.turnSeat = requiredInt(json, "turnSeat");
  v.currentTrick = CurrentTrick::fromJson(requiredObject(json, "currentTrick"));
  v.tricksWon = requiredIntList(json, "tricksWon");
  v.leadingTeam = requiredInt(json, "leadingTeam");
  v.lead = requiredInt(json, "lead");
  v.handNumber = requiredInt(json, "handNumber");
  return v;
}

// Writes the same keys fromJson reads, in the same order, with absent optionals as null.
Json PlayerView::toJson() const {
  Json out = Json::object();
  out["seat"] = seat;
  out["dealerSeat"] = dealerSeat;
  out["phase"] = roundPhaseToJson(phase);
  out["biddingRound"] = biddingRound;
  out["bidMinimum"] = bidMinimum;
  out["highestBid"] = optionalBidToJson(highestBid);
  out["bidTurnSeat"] = bidTurnSeat;
  out["bidderSeat"] = optionalIntToJson(bidderSeat);
  out["kavroSuit"] = optionalSuitToJson(kavroSuit);
  out["pendingKavroSeat"] = optionalIntToJson(pendingKavroSeat);
  out["ownHand"] = listToJson(ownHand);
  out["turnSeat"] = turnSeat;
  out["currentTrick"] = currentTrick.toJson();
  out["tricksWon"] = listToJson(tricksWon);
  out["leadingTeam"] = leadingTeam;
  out["lead"] = lead;
  out["handNumber"] = handNumber;
  return out;
}

// Extends what PlayerView carries with teammate seats, per-seat hand sizes, the trick history and
// void suits, but the viewer still sees only their own cards.
MatchView MatchView::fromJson(const Json& json) {
  object(json, "MatchView");
  MatchView v;
  v.seat = requiredInt(json, "seat");
  v.teammateSeats = requiredIntList(json, "teammateSeats");
  v.dealerSeat = requiredInt(json, "dealerSeat");
  v.phase = phaseFromJson(requiredText(json, "phase"));
  v.biddingRound = requiredInt(json, "biddingRound");
  v.bidMinimum = requiredInt(json, "bidMinimum");
  v.highestBid = optionalBid(json);
  v.bidTurnSeat = requiredInt(json, "bidTurnSeat");
  v.bidderSeat = optionalInt(json, "bidderSeat");
  v.kavroSuit = optionalSuitFromJson(json, "kavroSuit");
  v.pendingKavroSeat = optionalInt(json, "pendingKavroSeat");
  v.ownHand = cardsFromJson(requiredArray(json, "ownHand"), "ownHand");
  // Other seats appear only as card counts, one per seat.
  v.handSizes = requiredIntList(json, "handSizes");
  v.turnSeat = requiredInt(json, "turnSeat");
  v.currentTrick = CurrentTrick::fromJson(requiredObject(json, "currentTrick"));
  v.trickHistory = requiredObjectList<CompletedTrick>(json, "trickHistory", CompletedTrick::fromJson);
  v.tricksWon = requiredIntList(json, "tricksWon");
  v.voidSuits = voidSuitsFromJson(json, "voidSuits");
  v.leadingTeam = requiredInt(json, "leadingTeam");
  v.lead = requiredInt(json, "lead");
  v.handNumber = requiredInt(json, "handNumber");
  return v;
}

// Writes the same keys fromJson reads, so a view survives a round trip through JSON with every key
// present.
Json MatchView::toJson() const {
  Json out = Json::object();
  out["seat"] = seat;
  out["teammateSeats"] = listToJson(teammateSeats);
  out["dealerSeat"] = dealerSeat;
  out["phase"] = roundPhaseToJson(phase);
  out["biddingRound"] = biddingRound;
  out["bidMinimum"] = bidMinimum;
  out["highestBid"] = optionalBidToJson(highestBid);
  out["bidTurnSeat"] = bidTurnSeat;
  out["bidderSeat"] = optionalIntToJson(bidderSeat);
  out["kavroSuit"] = optionalSuitToJson(kavroSuit);
  out["pendingKavroSeat"] = optionalIntToJson(pendingKavroSeat);
  out["ownHand"] = listToJson(ownHand);
  out["handSizes"] = listToJson(handSizes);
  out["turnSeat"] = turnSeat;
  out["currentTrick"] = currentTrick.toJson();
  out["trickHistory"] = listToJson(trickHistory);
  out["tricksWon"] = listToJson(tricksWon);
  out["voidSuits"] = listToJson(voidSuits);
  out["leadingTeam"] = leadingTeam;
  out["lead"] = lead;
  out["handNumber"] = handNumber;
  return out;
}

}  // namespace zolv::yorn
