/*
 * Reads and writes the card records and the four-player game records in the engine's JSON form.
 * Each struct's `fromJson` starts with `object()` and the type's name, then pulls its fields one
 * by one through the `json_read` helpers, so a failing field ends the read with an exception and
 * no partial record is returned. Each `toJson` builds the matching object, nesting records through
 * their own `toJson` and lists through `listToJson`. `deferredTrumpPosition`, `winningTeam`,
 * `winner`, `kot` and `gKot` are written only when set, while `trumpSuit` is always written, as
 * null when unset. The readers check form only: whether a state can occur is left to the
 * validation checks, and names that `PlayerInfo::toJson` drops are put back with
 * `mergeRosterIdentity`.
 */
#include "engine/types.h"

namespace zolv {

using namespace json_read;

// Every enumerator returns inside the switch, so the throw is reached only by a value outside the
// four, such as one cast from a bad integer.
std::string suitToJson(Suit suit) {
  switch (suit) {
    case Suit::s: return "S";
    case Suit::h: return "H";
    case Suit::d: return "D";
    case Suit::c: return "C";
  }
  throw ArgumentError("unknown suit");
}

// Compares the text against each suit's letter in turn, so the match is exact and case-sensitive:
// "H" gives `Suit::h`, but "h" or "Hearts" falls through to the throw.
Suit suitFromJson(const std::string& text) {
  for (Suit suit : kAllSuits) {
    if (suitToJson(suit) == text) {
      return suit;
    }
  }
  throw StateError("No element");
}

std::string toString(Suit suit) {
  switch (suit) {
    case Suit::s: return "Suit.s";
    case Suit::h: return "Suit.h";
    case Suit::d: return "Suit.d";
    case Suit::c: return "Suit.c";
  }
  // Reached only by a value outside the four enumerators; diagnostics get a placeholder here
  // rather than an exception.
  return "Suit.?";
}

Card Card::fromJson(const Json& json) {
  object(json, "Card");
  // Any integer is taken as the rank here. The range check against the game's lowest rank and 14
  // happens in the validation's `Problems::card`.
  return Card{suitFromJson(requiredText(json, "suit")), requiredInt(json, "rank")};
}

Json Card::toJson() const {
  Json out = Json::object();
  out["suit"] = suitToJson(suit);
  out["rank"] = rank;
  return out;
}

std::string matchStatusToJson(MatchStatus status) {
  return status == MatchStatus::inProgress ? "in_progress" : "complete";
}

MatchStatus matchStatusFromJson(const std::string& text) {
  return text == "in_progress" ? MatchStatus::inProgress : MatchStatus::complete;
}

std::string toString(MatchStatus status) {
  return status == MatchStatus::inProgress ? "MatchStatus.inProgress" : "MatchStatus.complete";
}

// --- suit sets -------------------------------------------------------------

SuitSet::SuitSet(std::initializer_list<Suit> suits) {
  // Goes through `insert`, so repeats collapse: {s, h, s} holds two suits, in the order s, h.
  for (Suit suit : suits) {
    insert(suit);
  }
}

void SuitSet::insert(Suit suit) {
  // A linear scan is enough, because `insert` never adds a suit twice and so the list holds at
  // most four suits.
  if (!contains(suit)) {
    suits_.push_back(suit);
  }
}

bool SuitSet::contains(Suit suit) const {
  for (Suit held : suits_) {
    if (held == suit) {
      return true;
    }
  }
  return false;
}

SuitSet SuitSet::fromJson(const Json& json) {
  // Testing for an array first gives a non-array this message, instead of a failure from iterating
  // over it.
  if (!json.is_array()) {
    throw TypeError("expected an array of suit letters");
  }
  SuitSet set;
  for (const Json& letter : json) {
    // "voidSuits" labels `toText`'s error for a non-text element; the letter then goes through
    // `suitFromJson`'s exact match.
    set.insert(suitFromJson(toText(letter, "voidSuits")));
  }
  return set;
}

Json SuitSet::toJson() const {
  Json out = Json::array();
  // Written in first-insertion order, so reading ["H","S"] and writing it back gives ["H","S"],
  // not a sorted list.
  for (Suit suit : suits_) {
    out.push_back(suitToJson(suit));
  }
  return out;
}

bool operator==(const SuitSet& a, const SuitSet& b) {
  // Neither set holds a repeat, so equal sizes plus every suit of `a` being found in `b` amounts
  // to set equality: {s, h} equals {h, s}, though they are written in different orders.
  if (a.size() != b.size()) {
    return false;
  }
  for (Suit suit : a) {
    if (!b.contains(suit)) {
      return false;
    }
  }
  return true;
}

// --- list readers ------------------------------------------------------------

std::vector<Card> cardsFromJson(const Json& array, std::string_view key) {
  // Both checks name the caller's key, so a non-array or a non-object element in, say,
  // "remainingDeck" is reported under that key before `Card::fromJson` runs.
  if (!array.is_array()) {
    throw TypeError("expected an array of cards in \"" + std::string(key) + "\"");
  }
  return listOf(array, [key](const Json& element) {
    if (!element.is_object()) {
      throw TypeError("expected a card object in \"" + std::string(key) + "\"");
    }
    return Card::fromJson(element);
  });
}

std::vector<std::vector<Card>> handsFromJson(const Json& object, std::string_view key) {
  // The outer key is passed on to each inner hand's reader, so a bad card in any hand is reported
  // under "hands".
  return requiredList(object, key, [key](const Json& hand) { return cardsFromJson(hand, key); });
}

std::vector<SuitSet> voidSuitsFromJson(const Json& object, std::string_view key) {
  return requiredList(object, key, SuitSet::fromJson);
}

std::vector<std::string> logFromJson(const Json& object) {
  const Json* value = optional(object, "log");
  if (value == nullptr) {
    return {};
  }
  // A present "log" that is not an array is a `TypeError`, and each line must be text.
  if (!value->is_array()) {
    throw TypeError("expected an array in \"log\"");
  }
  return listOf(*value, [](const Json& line) { return toText(line, "log"); });
}

std::optional<Suit> optionalSuitFromJson(const Json& object, std::string_view key) {
  const Json* value = optional(object, key);
  if (value == nullptr) {
    return std::nullopt;
  }
  // A present value must be one of the four letters, or `suitFromJson` throws.
  return suitFromJson(toText(*value, key));
}

Json optionalSuitToJson(const std::optional<Suit>& suit) {
  // Writing null instead of leaving the key out keeps "trumpSuit" present in every written round
  // and view.
  return suit ? Json(suitToJson(*suit)) : Json(nullptr);
}

// --- small records -----------------------------------------------------------

PlayerInfo PlayerInfo::fromJson(const Json& json) {
  object(json, "PlayerInfo");
  PlayerInfo player;
  player.seat = requiredInt(json, "seat");
  if (const Json* name = optional(json, "name")) {
    player.name = toText(*name, "name");
  }
  player.isBot = requiredBool(json, "isBot");
  return player;
}

Json PlayerInfo::toJson() const {
  Json out = Json::object();
  out["seat"] = seat;
  out["isBot"] = isBot;
  return out;
}

TrickPlay TrickPlay::fromJson(const Json& json) {
  object(json, "TrickPlay");
  // The seat is read before the card, so a record that is wrong in both reports the seat.
  const int seat = requiredInt(json, "seat");
  return TrickPlay{seat, Card::fromJson(requiredObject(json, "card"))};
}

Json TrickPlay::toJson() const {
  Json out = Json::object();
  out["seat"] = seat;
  out["card"] = card.toJson();
  return out;
}

CurrentTrick CurrentTrick::fromJson(const Json& json) {
  object(json, "CurrentTrick");
  CurrentTrick trick;
  trick.leadSeat = requiredInt(json, "leadSeat");
  // Plays keep the order they were read in; the in-play check relies on this to follow turns from
  // `leadSeat`.
  trick.plays = requiredObjectList<TrickPlay>(json, "plays", TrickPlay::fromJson);
  return trick;
}

Json CurrentTrick::toJson() const {
  Json out = Json::object();
  out["leadSeat"] = leadSeat;
  out["plays"] = listToJson(plays);
  return out;
}

CompletedTrick CompletedTrick::fromJson(const Json& json) {
  object(json, "CompletedTrick");
  CompletedTrick trick;
  trick.leadSeat = requiredInt(json, "leadSeat");
  trick.winnerSeat = requiredInt(json, "winnerSeat");
  trick.plays = requiredObjectList<TrickPlay>(json, "plays", TrickPlay::fromJson);
  return trick;
}

Json CompletedTrick::toJson() const {
  Json out = Json::object();
  out["leadSeat"] = leadSeat;
  out["winnerSeat"] = winnerSeat;
  out["plays"] = listToJson(plays);
  return out;
}

std::vector<PlayerInfo> mergeRosterIdentity(const std::vector<PlayerInfo>& enginePlayers,
                                            const std::vector<PlayerInfo>& roster) {
  std::vector<PlayerInfo> merged;
  // The output has one entry per engine player. Roster entries for seats the engine does not list
  // are dropped, and the roster's own order does not matter.
  merged.reserve(enginePlayers.size());
  for (const PlayerInfo& enginePlayer : enginePlayers) {
    // Defaults to the engine's own entry, so a seat with no roster match keeps the name and avatar
    // the engine record already carries.
    const PlayerInfo* local = &enginePlayer;
    for (const PlayerInfo& entry : roster) {
      if (entry.seat == enginePlayer.seat) {
        local = &entry;
        // Stopping at the first match means a repeated seat in the roster uses its earliest entry.
        break;
      }
    }
    // For example, engine {seat 2, bot} with roster {seat 2, name "N", avatar "a", not bot} gives
    // {2, "N", bot, "a"}.
    merged.push_back(PlayerInfo{enginePlayer.seat, local->name, enginePlayer.isBot, local->avatarId});
  }
  return merged;
}

// --- four-player round, match and views ---------------------------------------

std::string roundPhaseToJson(RoundPhase phase) {
  switch (phase) {
    case RoundPhase::awaitingCut: return "awaiting_cut";
    case RoundPhase::awaitingTrump: return "awaiting_trump";
    case RoundPhase::awaitingDeferredReveal: return "awaiting_deferred_reveal";
    case RoundPhase::playing: return "playing";
    // `complete` breaks to the shared return below, which also catches any out-of-range value.
    case RoundPhase::complete: break;
  }
  return "complete";
}

RoundPhase phaseFromJson(const std::string& text) {
  // Inverts `roundPhaseToJson` by trying each phase's written form in turn.
  for (RoundPhase phase : {RoundPhase::awaitingCut, RoundPhase::awaitingTrump, RoundPhase::awaitingDeferredReveal,
                           RoundPhase::playing, RoundPhase::complete}) {
    if (roundPhaseToJson(phase) == text) {
      return phase;
    }
  }
  throw ArgumentError("unknown RoundPhase: " + text);
}

std::string toString(RoundPhase phase) {
  switch (phase) {
    case RoundPhase::awaitingCut: return "RoundPhase.awaitingCut";
    case RoundPhase::awaitingTrump: return "RoundPhase.awaitingTrump";
    case RoundPhase::awaitingDeferredReveal: return "RoundPhase.awaitingDeferredReveal";
    case RoundPhase::playing: return "RoundPhase.playing";
    case RoundPhase::complete: break;
  }
  return "RoundPhase.complete";
}

RoundState RoundState::fromJson(const Json& json) {
  object(json, "RoundState");
  // Only presence and types are checked here. Whether hands, deck and tricks hold one deck between
  // them and fit the phase is left to `roundProblem`, which `readCheckedRound` runs after this
  // read.
  RoundState r;
  r.roundNumber = requiredInt(json, "roundNumber");
  r.dealerSeat = requiredInt(json, "dealerSeat");
  r.hakemSeat = requiredInt(json, "hakemSeat");
  r.trumpSuit = optionalSuitFromJson(json, "trumpSuit");
  r.deferredTrumpPosition = optionalInt(json, "deferredTrumpPosition");
  r.hands = handsFromJson(json, "hands");
  // `remainingDeck` is one flat card list, unlike `hands`, so it goes straight to `cardsFromJson`
  // once `requiredArray` has found it.
  r.remainingDeck = cardsFromJson(requiredArray(json, "remainingDeck"), "remainingDeck");
  r.phase = phaseFromJson(requiredText(json, "phase"));
  r.turnSeat = requiredInt(json, "turnSeat");
  r.currentTrick = CurrentTrick::fromJson(requiredObject(json, "currentTrick"));
  r.trickHistory = requiredObjectList<CompletedTrick>(json, "trickHistory", CompletedTrick::fromJson);
  r.tricksWon = requiredIntList(json, "tricksWon");
  r.voidSuits = voidSuitsFromJson(json, "voidSuits");
  r.winningTeam = optionalInt(json, "winningTeam");
  // Read through `flag`; `toJson` writes these two only when true, so a false value and an absent
  // key look the same in written output.
  r.kot = flag(json, "kot");
  r.gKot = flag(json, "gKot");
  return r;
}

Json RoundState::toJson() const {
  Json out = Json::object();
  out["roundNumber"] = roundNumber;
  out["dealerSeat"] = dealerSeat;
  out["hakemSeat"] = hakemSeat;
  out["trumpSuit"] = optionalSuitToJson(trumpSuit);
  // Left out when unset, like `winningTeam` below.
  if (deferredTrumpPosition) {
    out["deferredTrumpPosition"] = *deferredTrumpPosition;
  }
  out["hands"] = listToJson(hands);
  out["remainingDeck"] = listToJson(remainingDeck);
  out["phase"] = roundPhaseToJson(phase);
  out["turnSeat"] = turnSeat;
  out["currentTrick"] = currentTrick.toJson();
  out["trickHistory"] = listToJson(trickHistory);
  out["tricksWon"] = listToJson(tricksWon);
  // Each `SuitSet` is written through its own `toJson` as an array of letters, in insertion order.
  out["voidSuits"] = listToJson(voidSuits);
  if (winningTeam) {
    out["winningTeam"] = *winningTeam;
  }
  if (kot) {
    out["kot"] = true;
  }
  if (gKot) {
    out["gKot"] = true;
  }
  return out;
}

MatchState MatchState::fromJson(const Json& json) {
  object(json, "MatchState");
  MatchState m;
  // A roster written by `toJson` carries no names, because `PlayerInfo::toJson` writes only seat
  // and isBot.
  m.players = requiredObjectList<PlayerInfo>(json, "players", PlayerInfo::fromJson);
  m.dealerSeat = requiredInt(json, "dealerSeat");
  m.roundWins = requiredIntList(json, "roundWins");
  m.roundNumber = requiredInt(json, "roundNumber");
  m.status = matchStatusFromJson(requiredText(json, "status"));
  m.winner = optionalInt(json, "winner");
  m.round = RoundState::fromJson(requiredObject(json, "round"));
  m.log = logFromJson(json);
  return m;
}

Json MatchState::toJson() const {
  Json out = Json::object();
  // Names and avatars are dropped here; after reading the match back, `mergeRosterIdentity`
  // restores them from a local roster.
  out["players"] = listToJson(players);
  out["dealerSeat"] = dealerSeat;
  out["roundWins"] = listToJson(roundWins);
  out["roundNumber"] = roundNumber;
  out["status"] = matchStatusToJson(status);
  if (winner) {
    out["winner"] = *winner;
  }
  out["round"] = round.toJson();
  // Always written, even when empty.
  out["log"] = listToJson(log);
  return out;
}

PlayerView PlayerView::fromJson(const Json& json) {
  object(json, "PlayerView");
  // Carries only the seat's own hand, the trick in progress and the counts; trick history, void
  // suits and hand sizes belong to `MatchView`.
  PlayerView v;
  v.seat = requiredInt(json, "seat");
  v.dealerSeat = requiredInt(json, "dealerSeat");
  v.hakemSeat = requiredInt(json, "hakemSeat");
  v.trumpSuit = optionalSuitFromJson(json, "trumpSuit");
  v.deferredTrumpPosition = optionalInt(json, "deferredTrumpPosition");
  // The hand is not checked here; `readCheckedPlayerView` runs `playerViewProblem` afterwards for
  // ranks, size and repeated cards.
  v.ownHand = cardsFromJson(requiredArray(json, "ownHand"), "ownHand");
  v.phase = phaseFromJson(requiredText(json, "phase"));
  v.turnSeat = requiredInt(json, "turnSeat");
  v.currentTrick = CurrentTrick::fromJson(requiredObject(json, "currentTrick"));
  v.tricksWon = requiredIntList(json, "tricksWon");
  v.roundWins = requiredIntList(json, "roundWins");
  v.roundNumber = requiredInt(json, "roundNumber");
  return v;
}

Json PlayerView::toJson() const {
  Json out = Json::object();
  out["seat"] = seat;
  out["dealerSeat"] = dealerSeat;
  out["hakemSeat"] = hakemSeat;
  out["trumpSuit"] = optionalSuitToJson(trumpSuit);
  if (deferredTrumpPosition) {
    out["deferredTrumpPosition"] = *deferredTrumpPosition;
  }
  out["ownHand"] = listToJson(ownHand);
  out["phase"] = roundPhaseToJson(phase);
  out["turnSeat"] = turnSeat;
  out["currentTrick"] = currentTrick.toJson();
  out["tricksWon"] = listToJson(tricksWon);
  out["roundWins"] = listToJson(roundWins);
  out["roundNumber"] = roundNumber;
  return out;
}

MatchView MatchView::fromJson(const Json& json) {
  object(json, "MatchView");
  // Reads `PlayerView`'s fields plus `teammateSeat`, `handSizes`, `trickHistory` and `voidSuits`.
  // Like the other readers, it does not check them against each other.
  MatchView v;
  v.seat = requiredInt(json, "seat");
  v.teammateSeat = requiredInt(json, "teammateSeat");
  v.dealerSeat = requiredInt(json, "dealerSeat");
  v.hakemSeat = requiredInt(json, "hakemSeat");
  v.trumpSuit = optionalSuitFromJson(json, "trumpSuit");
  v.deferredTrumpPosition = optionalInt(json, "deferredTrumpPosition");
  v.ownHand = cardsFromJson(requiredArray(json, "ownHand"), "ownHand");
  v.handSizes = requiredIntList(json, "handSizes");
  v.phase = phaseFromJson(requiredText(json, "phase"));
  v.turnSeat = requiredInt(json, "turnSeat");
  v.currentTrick = CurrentTrick::fromJson(requiredObject(json, "currentTrick"));
  v.trickHistory = requiredObjectList<CompletedTrick>(json, "trickHistory", CompletedTrick::fromJson);
  v.tricksWon = requiredIntList(json, "tricksWon");
  v.roundWins = requiredIntList(json, "roundWins");
  v.roundNumber = requiredInt(json, "roundNumber");
  v.voidSuits = voidSuitsFromJson(json, "voidSuits");
  return v;
}

Json MatchView::toJson() const {
  Json out = Json::object();
  out["seat"] = seat;
  out["teammateSeat"] = teammateSeat;
  out["dealerSeat"] = dealerSeat;
  out["hakemSeat"] = hakemSeat;
  out["trumpSuit"] = optionalSuitToJson(trumpSuit);
  if (deferredTrumpPosition) {
    out["deferredTrumpPosition"] = *deferredTrumpPosition;
  }
  out["ownHand"] = listToJson(ownHand);
  out["handSizes"] = listToJson(handSizes);
  out["phase"] = roundPhaseToJson(phase);
  out["turnSeat"] = turnSeat;
  out["currentTrick"] = currentTrick.toJson();
  out["trickHistory"] = listToJson(trickHistory);
  out["tricksWon"] = listToJson(tricksWon);
  out["roundWins"] = listToJson(roundWins);
  out["roundNumber"] = roundNumber;
  out["voidSuits"] = listToJson(voidSuits);
  return out;
}

}  // namespace zolv
