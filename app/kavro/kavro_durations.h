#pragma once

// The four-player table's beat lengths, in milliseconds at normal pace.
//
//   event                      beat
//   -------------------------  ---------------------------------------------
//   card_played (own / other)  kOwnCardMs / kOtherCardMs
//   trick_won                  kTrickWonMs
//   round_won                  kRoundWonMs, then kRoundOverHoldMs
//   deck_cut (own)             kDealBurstMs
//   deck_cut (other seat)      the cut replay, then kDealBurstMs
//   trump_declared / deferred  kTrumpAnnounceMs (not for the own), then
//                              kDealBurstMs
//   trump_revealed             kTrumpRevealedMs
//   round_started              kRoundStartedMs
//
// Shared numbers come from `TableDurations`; the ones below with a value are
// this table's own.

#include "engine/json_read.h"
#include "widgets/table/table_durations.h"

#include <string>

namespace zolv {

struct KavroPresentationBeats : TableDurations {
  static constexpr int kRoundWonMs = kDealWonMs;
  static constexpr int kRoundOverHoldMs = kDealOverHoldMs;
  static constexpr int kRoundStartedMs = kDealStartedMs;
  static constexpr int kTrumpAnnounceMs = kOtherAnnounceMs;
  // The deal that follows the cut and the trump.
  static constexpr int kDealBurstMs = 920;
  // Inside the beats, as the effect layer draws them: a card flies at most
  // kCardFlightMs (then lies on its slot); a won trick rests, flies to the
  // winner, and its score packet takes the rest of kTrickWonMs; the deal's
  // four packets leave kPacketStaggerMs apart and fly kPacketFlyMs each.
  static constexpr int kCardFlightMs = kOwnCardMs;
  static constexpr int kTrickRestMs = 800;
  static constexpr int kTrickFlyMs = 420;
  static constexpr int kPacketStaggerMs = 130;
  static constexpr int kPacketFlyMs = 380;
  // The cut replay tells a cut at either end by the deck's size.
  static constexpr int kDeckSize = 52;

  // The beat length of `type` (the event's "type") in `event`, seen from
  // `mySeat`; trump events and round_won give the total of play and trail.
  static int durationMsFor(const Json& event, int mySeat, const std::string& type, double pace = 1.0);
};

}  // namespace zolv
