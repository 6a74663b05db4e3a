#pragma once

// The timing of both tables in one place, in milliseconds at normal pace.
// A designer changing how the table feels changes a number here and nowhere
// else: the playbooks and the cut replay read these names, and each game's
// table (`KavroPresentationBeats`, `YornPresentationBeats`) lists which of
// them it uses and the few that are its own.
//
// What both tables share:
//
//   name                    ms    what it times
//   ----------------------  ----  ------------------------------------------
//   kOwnCardMs               400  the local player's card flying to the trick
//   kOtherCardMs             650  another seat's card flying to the trick
//   kTrickWonMs             1700  the trick gathered towards its winner
//   kDealWonMs              1550  the round or hand result shown
//   kDealOverHoldMs         2800  the pause on the result before the next deal
//   kDealStartedMs           250  a new round or hand opening
//   kOtherAnnounceMs         420  another seat's trump choice announced
//
// The replay of another seat's cut, played before that table's deal:
//
//   kCutDelayMs              400  the pause before the automatic cut starts
//   kCutSlideMs              480  the cut packet sliding out
//   kCutEndBumpMs            250  the bump of a cut at either end of the deck
//   kCutSwapMs               340  the two packets swapping on a real cut
//   kCutHoldMs               700  the cut deck held in view
//   kCutHandOffMs            450  the deck handed to the dealer

namespace zolv {

struct TableDurations {
  static constexpr int kOwnCardMs = 400;
  static constexpr int kOtherCardMs = 650;
  static constexpr int kTrickWonMs = 1700;
  static constexpr int kDealWonMs = 1550;
  static constexpr int kDealOverHoldMs = 2800;
  static constexpr int kDealStartedMs = 250;
  static constexpr int kOtherAnnounceMs = 420;

  static constexpr int kCutDelayMs = 400;
  static constexpr int kCutSlideMs = 480;
  static constexpr int kCutEndBumpMs = 250;
  static constexpr int kCutSwapMs = 340;
  static constexpr int kCutHoldMs = 700;
  static constexpr int kCutHandOffMs = 450;
  static constexpr int kCutDelayAndSlideMs = kCutDelayMs + kCutSlideMs;
};

}  // namespace zolv
