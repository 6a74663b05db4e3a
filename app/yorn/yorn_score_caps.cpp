/*
 * Implements the score line's arithmetic: each team's trick cap for a bid, the timing split of a
 * bid beat, the lead after a hand, where the hand's feed orb lands on the ledger bar, and the cap
 * memory kept across bid beats.
 */
#include "yorn/yorn_score_caps.h"

#include "yorn/yorn_durations.h"
#include "yorn/widgets/ledger_panel.h"

#include <algorithm>
#include <cstdlib>

namespace zolv {

namespace {

constexpr int kTricksPerHand = 8;
// The filled part's middle when nothing is filled yet.
constexpr double kEmptyFill = 0.02;

// Caps-like split of a lead: the leader's side holds it.
StackCaps splitLead(LedgerLead lead, int ownTeam) {
  // A zero lead fills neither side.
  if (lead.lead == 0) return StackCaps{0, 0};
  return lead.leadingTeam == ownTeam ? StackCaps{0, lead.lead} : StackCaps{lead.lead, 0};
}

}  // namespace

StackCaps capsForBid(int amount, int ownTeam, int bidderSeat) {
  // A hand has 8 tricks, so the other team's cap is 9 minus the bid: a bid of 5 gives the bidder's
  // team 5 and the other 4.
  const int other = kTricksPerHand + 1 - amount;
  // StackCaps lists them first, so our team bidding gives us the amount.
  if (ownTeam == (bidderSeat & 1)) return StackCaps{other, amount};
  return StackCaps{amount, other};
}

StackCaps stackCapacities(const yorn::PlayerView& view, int ownTeam) {
  if (!view.highestBid) return {};
  const int bidder = view.bidderSeat.value_or(view.highestBid->seat);
  return capsForBid(view.highestBid->amount, ownTeam, bidder);
}

BidBeatSplit bidBeatSplit(bool ownBid) {
  using Beats = YornPresentationBeats;
  // Our own bid skips the lead-in, so the orb and the cap change take the whole beat.
  const double leadIn = ownBid ? 0 : Beats::kBidLeadInMs;
  const double total = leadIn + Beats::kBidOrbMs + Beats::kBidCapChangeMs;
  return BidBeatSplit{leadIn / total, (leadIn + Beats::kBidOrbMs) / total};
}

std::optional<double> capChangeProgress(double t, bool ownBid) {
  const double b = bidBeatSplit(ownBid).capStart;
  if (t <= b) return std::nullopt;
  // The divisor is floored at 1e-6 so a split at 1 cannot divide by zero. With B 0.6 and t 0.8 the
  // change is at 0.5.
  return std::clamp((t - b) / std::clamp(1 - b, 0.000001, 1.0), 0.0, 1.0);
}

LedgerLead ledgerAfterHand(LedgerLead before, int awardedTeam, int points) {
  if (awardedTeam == before.leadingTeam) return LedgerLead{before.leadingTeam, before.lead + points};
  const int left = before.lead - points;
  // Team 0 leading by 10, team 1 taking 15: left is -5, so team 1 now leads by 5.
  if (left < 0) return LedgerLead{awardedTeam, -left};
  return LedgerLead{before.leadingTeam, left};
}

LedgerFeedTarget ledgerFeedTarget(LedgerLead before, int awardedTeam, int points, int ownTeam) {
  LedgerFeedTarget target;
  target.ours = viewerProgressTrackIsUs(awardedTeam, before.lead, before.leadingTeam, ownTeam, points);
  const StackCaps was = splitLead(before, ownTeam);
  const StackCaps will = splitLead(ledgerAfterHand(before, awardedTeam, points), ownTeam);
  if (target.ours) {
    // The orb aims at the side's existing fill when it has at least 1 point, else at the fill it
    // will have after the hand.
    target.fill = *was.us >= 1 ? *was.us : *will.us;
  } else {
    target.fill = *was.them >= 1 ? *was.them : *will.them;
  }
  return target;
}

QPointF filledLedgerPoint(QSizeF size, bool fromRight, int lead) {
  // A lead of 25 out of 50 on a bar 200 wide: r is 0.5 and half is 50, so the point sits at x 50,
  // or at 150 from the right.
  double r = std::clamp(lead / static_cast<double>(kLedgerTarget), 0.0, 1.0);
  if (r <= 0) r = kEmptyFill;
  const double half = size.width() * r / 2;
  return QPointF(fromRight ? size.width() - half : half, size.height() / 2);
}

void BidCapMemory::sync(int ownTeam, std::optional<std::int64_t> bidBeatId, std::optional<int> bidSeat,
                        std::optional<int> bidAmount, const yorn::PlayerView& view) {
  if (bidBeatId && bidSeat && bidAmount) {
    // Repeated syncs of the same bid beat return here, so before_ is not overwritten with caps
    // taken mid-beat.
    if (preparedBeat_ == bidBeatId) return;
    preparedBeat_ = bidBeatId;
    before_ = settled_.value_or(StackCaps{});
    after_ = capsForBid(*bidAmount, ownTeam, *bidSeat);
    return;
  }
  preparedBeat_.reset();
  before_.reset();
  after_.reset();
  const StackCaps caps = stackCapacities(view, ownTeam);
  // A view without a bid keeps the previous settled caps.
  if (caps.known()) settled_ = caps;
}

}  // namespace zolv
