#pragma once

// The six-player score line's numbers: each team's trick cap for a standing
// bid, the settled caps kept across a bid beat so the stacks can change size
// after the bid's orb lands, and where a hand's points meet the ledger bar.
// Pure arithmetic, so the screen, the effect layer and the tests share it.

#include "engine/yorn/types.h"

#include <QPointF>
#include <QSizeF>

#include <cstdint>
#include <optional>

namespace zolv {

// A team's cap is the trick count that ends the hand for it: the bid for the
// bidder's team, 9 minus the bid for the other (a hand has 8 tricks). Both
// none: no bid stands, the stacks size themselves by the tricks.
struct StackCaps {
  std::optional<int> them;
  std::optional<int> us;

  bool known() const { return them.has_value() && us.has_value(); }
  friend bool operator==(const StackCaps&, const StackCaps&) = default;
};

StackCaps capsForBid(int amount, int ownTeam, int bidderSeat);
// The caps of the view's standing bid: its bidder once decided, else the
// seat of the highest bid; none while nobody has bid.
StackCaps stackCapacities(const yorn::PlayerView& view, int ownTeam);

// The split of a bid beat, as fractions of it: before A the amount flies to
// the bidder's mark (another seat's bid only), from A to B the orb flies to
// the badge, after B the stacks change to their new caps.
struct BidBeatSplit {
  double orbStart = 0;  // A
  double capStart = 0;  // B
};
BidBeatSplit bidBeatSplit(bool ownBid);
// The cap change's progress at beat progress `t`, none while the old caps
// still stand (t <= B).
std::optional<double> capChangeProgress(double t, bool ownBid);

// The running lead: the team holding it and its size in points.
struct LedgerLead {
  int leadingTeam = 0;
  int lead = 0;
  friend bool operator==(const LedgerLead&, const LedgerLead&) = default;
};
// The lead after `points` go to `awardedTeam`: the leader adds them; the
// other team takes them off, and passes the leader once it goes below 0 (at
// exactly 0 the old leader keeps the empty lead).
LedgerLead ledgerAfterHand(LedgerLead before, int awardedTeam, int points);

// Where the hand's feed orb goes: which end of the bar (ours or theirs) and
// the lead whose filled part it aims at.
struct LedgerFeedTarget {
  bool ours = true;
  int fill = 0;
  friend bool operator==(const LedgerFeedTarget&, const LedgerFeedTarget&) = default;
};
LedgerFeedTarget ledgerFeedTarget(LedgerLead before, int awardedTeam, int points, int ownTeam);

// The middle of the filled part of a bar of `size` for `lead` (out of 50),
// filled from the right end when `fromRight`; an empty fill aims 2 % in.
QPointF filledLedgerPoint(QSizeF size, bool fromRight, int lead);

// The screen's memory of the caps across bid beats. `sync` runs on every
// rebuild: a new bid beat is set up once (caps before = the settled ones,
// caps after = the bid's); any other state forgets the bid beat and takes the
// view's caps as settled when it has a bid.
class BidCapMemory {
 public:
  void sync(int ownTeam, std::optional<std::int64_t> bidBeatId, std::optional<int> bidSeat,
            std::optional<int> bidAmount, const yorn::PlayerView& view);
  // The cap change reached its end: its caps become the settled ones.
  void settle(const StackCaps& caps) { settled_ = caps; }
  void reset() { *this = BidCapMemory{}; }

  const std::optional<StackCaps>& settled() const { return settled_; }
  const std::optional<std::int64_t>& preparedBeat() const { return preparedBeat_; }
  const std::optional<StackCaps>& before() const { return before_; }
  const std::optional<StackCaps>& after() const { return after_; }

 private:
  std::optional<StackCaps> settled_;
  std::optional<std::int64_t> preparedBeat_;
  std::optional<StackCaps> before_;
  std::optional<StackCaps> after_;
};

}  // namespace zolv
