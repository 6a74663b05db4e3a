#pragma once

// The six-player table's beat lengths, in milliseconds at normal pace.
//
//   event                      beat
//   -------------------------  ---------------------------------------------
//   card_played (own / other)  kOwnCardMs / kOtherCardMs
//   trick_won                  kTrickWonMs
//   hand_won                   kHandWonMs, then kHandOverHoldMs
//   no_bid                     kNoBidMs
//   deck_cut (own)             kDealMs
//   deck_cut (other seat)      the cut replay, then kDealMs
//   dealt_more_cards           kDealMs
//   bid_made (own / other)     kOwnBidMs / kOtherBidMs
//   bid_passed                 kPassMs
//   kavro_asked                kKavroAskedMs
//   bidding_won                kBiddingWonMs
//   hand_started               kHandStartedMs
//   kavro_declared (own/other) kOwnKavroDeclaredMs / kOtherKavroDeclaredMs
//
// Shared numbers come from `TableDurations`; the ones below with a value are
// this table's own.

#include "engine/json_read.h"
#include "widgets/table/table_durations.h"

#include <string>

namespace zolv {

struct YornPresentationBeats : TableDurations {
  static constexpr int kHandWonMs = kDealWonMs;
  static constexpr int kHandOverHoldMs = kDealOverHoldMs;
  static constexpr int kHandStartedMs = kDealStartedMs;
  static constexpr int kOtherKavroDeclaredMs = kOtherAnnounceMs;
  // The auction dying with no bid.
  static constexpr int kNoBidMs = 400;
  // A deal: the one after the cut, and the later one of more cards.
  static constexpr int kDealMs = 1180;
  // A bid chip placed by the local player / by another seat.
  static constexpr int kOwnBidMs = 780;
  static constexpr int kOtherBidMs = 1200;
  // The parts of a bid beat: another seat's amount flying to its mark, the
  // orb flying to the badge, the stacks changing to their new caps. The own
  // bid has no lead-in (its panel already flew the amount).
  static constexpr int kBidLeadInMs = 420;
  static constexpr int kBidOrbMs = 360;
  static constexpr int kBidCapChangeMs = 420;
  static_assert(kOwnBidMs == kBidOrbMs + kBidCapChangeMs);
  static_assert(kOtherBidMs == kBidLeadInMs + kBidOrbMs + kBidCapChangeMs);
  // Inside a card beat the card flies this long, then rests in its slot.
  static constexpr int kCardFlightMs = 400;
  // Inside a trick sweep: the cards rest, fly to the winner, then the score
  // packet flies to the winner's stack.
  static constexpr int kSweepRestMs = 800;
  static constexpr int kSweepFlyMs = 420;
  static constexpr int kSweepPacketStartMs = 1220;
  static constexpr int kSweepPacketMs = 480;
  // The deal burst at the end of a cut or deal beat: one packet per seat,
  // leaving this far apart and flying this long.
  static constexpr int kDealPacketGapMs = 130;
  static constexpr int kDealPacketFlightMs = 380;
  // A pass shown at a seat.
  static constexpr int kPassMs = 630;
  // The bidder asked to name the kavro.
  static constexpr int kKavroAskedMs = 1125;
  // The auction's winner marked.
  static constexpr int kBiddingWonMs = 250;
  // The local bidder's own kavro settling (another seat's is announced).
  static constexpr int kOwnKavroDeclaredMs = 250;
  // The cut replay tells a cut at either end by the deck's size.
  static constexpr int kDeckSize = 48;

  // The beat length of `type` in `event`, seen from `mySeat`; hand_won gives
  // the total of the play and its hold.
  static int durationMsFor(const Json& event, int mySeat, const std::string& type, double pace = 1.0);
};

}  // namespace zolv
