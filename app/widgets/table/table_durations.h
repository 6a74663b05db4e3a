#pragma once

// The timing of both tables in one place, in milliseconds at normal pace.
// A designer changing how the table feels changes a number here and nowhere
// else: the playbooks (kavro/kavro_durations.h, yorn/yorn_durations.h list
// each table's events with these names and the few lengths of their own) and
// the table pieces that draw a beat read the same names.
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
//   kTrumpRevealedMs        2150  a deferred trump card turned face up
//                                 (four-player; the reveal overlay's beat)
//
// The beats of a cut, as the cut-deck overlay plays them; the same numbers,
// added up, are the beat of another seat's cut replayed before a deal:
//
//   kCutDelayMs              400  the pause before an automatic cut starts
//   kCutSlideMs              480  the automatic cut sliding to its point
//   kCutEndBumpMs            250  the bump of a cut at either end of the deck
//   kCutSwapMs               340  the two packets swapping on a real cut
//   kCutHoldMs               700  the cut deck held in view after an
//                                 automatic cut
//   kCutHandOffMs            450  the deck handed on to the deal

namespace zolv {

struct CutReplayDurations {
  static constexpr int kCutDelayMs = 400;
  static constexpr int kCutSlideMs = 480;
  static constexpr int kCutEndBumpMs = 250;
  static constexpr int kCutSwapMs = 340;
  static constexpr int kCutHoldMs = 700;
  static constexpr int kCutHandOffMs = 450;
  static constexpr int kCutDelayAndSlideMs = kCutDelayMs + kCutSlideMs;
};

struct TableDurations : CutReplayDurations {
  static constexpr int kOwnCardMs = 400;
  static constexpr int kOtherCardMs = 650;
  static constexpr int kTrickWonMs = 1700;
  static constexpr int kDealWonMs = 1550;
  static constexpr int kDealOverHoldMs = 2800;
  static constexpr int kDealStartedMs = 250;
  static constexpr int kOtherAnnounceMs = 420;
  static constexpr int kTrumpRevealedMs = 2150;
};

}  // namespace zolv
