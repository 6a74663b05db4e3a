/*
 * Drives the table's visuals while a beat runs, once per display frame. syncTicker subscribes
 * onFrame to the frame source while a beat is active and drops the subscription when none is. Each
 * frame, beatProgress (the elapsed share of the beat, 0 to 1) is pushed into the effect layer, the
 * score line and, on a hand-won beat, the entering hand-over banner. measureFeedVector measures,
 * one event-loop turn later, the path from the awarded team's stack to the ledger bar, and the
 * score line uses it. Everything reads the shared decisions_, view_, caps_ and feedVector_ that
 * the screen's rebuild keeps current.
 */
#include "yorn/yorn_player_game_screen.h"

// What follows a running beat on the six-player table: the frame ticker, the
// effect layer, the score line (its stacks capped by the bid, fed into the
// ledger at a hand's end) and the hand-over and match-over banners.

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

#include "player/event_player.h"
#include "player/presented_state.h"
#include "widgets/paint/theme.h"
#include "widgets/table/game_layout.h"
#include "widgets/table/round_score_line.h"
#include "widgets/table/team_stack.h"
#include "widgets/table/trick_card.h"
#include "yorn/yorn_fx_layer.h"
#include "yorn/yorn_screen_parts.h"
#include "yorn/widgets/ledger_panel.h"
#include "yorn/widgets/yorn_result_banners.h"

namespace zolv {

// Progress is 1 minus remaining over duration, clamped to 0..1: an 800 ms beat with 200 ms left
// gives 0.75. With no beat or no remaining time it is 0; a zero or negative duration reads as
// finished (1), so an instant beat never divides by zero.
double YornPlayerGameScreen::beatProgress() const {
  const std::optional<ActiveTween>& beat = state_->active();
  const std::optional<BeatDuration> remaining = player_->beatRemaining();
  if (!beat || !remaining) return 0;
  const double duration = std::chrono::duration<double, std::milli>(beat->duration).count();
  if (duration <= 0) return 1;
  const double left = std::chrono::duration<double, std::milli>(*remaining).count();
  return std::clamp(1 - left / duration, 0.0, 1.0);
}

void YornPlayerGameScreen::syncTicker() {
  // A paused beat keeps the ticker: the event player does not announce its
  // resume, and its frozen remaining time keeps the frames still meanwhile.
  const bool running = state_->active().has_value();
  // ticker_ 0 means no subscription, so a second call while running does not subscribe again; the
  // returned id is kept for the later unsubscribe.
  if (running && ticker_ == 0) {
    ticker_ = frames_->subscribe([this](double) { onFrame(); });
  } else if (!running && ticker_ != 0) {
    // std::exchange zeroes ticker_ as it hands over the id, so the next running beat subscribes
    // afresh.
    frames_->unsubscribe(std::exchange(ticker_, 0));
  }
}

void YornPlayerGameScreen::onFrame() {
  // The beat ended between frames: drop the ticker rather than paint a beat that is gone.
  if (!state_->active()) {
    syncTicker();
    return;
  }
  syncFx();
  syncScoreLine();
  // The entering hand-over banner follows the beat.
  if (decisions_.handWonBeat) syncHandOver();
}

void YornPlayerGameScreen::measureFeedVector(std::int64_t beatId, std::optional<int> team, int points) {
  // The id is recorded and the old vector cleared at once, so the score line never aims this
  // hand's orb along the previous hand's path. With no awarded team the vector stays zero.
  feedBeatId_ = beatId;
  feedVector_ = QPointF();
  if (!team) return;
  const int awarded = *team;
  // The guard stops the deferred lambda from touching a screen destroyed before the zero-delay
  // timer fires.
  QPointer<YornPlayerGameScreen> self(this);
  QTimer::singleShot(0, this, [self, beatId, awarded, points] {
    if (!self || !self->view_) return;
    const std::optional<ActiveTween>& beat = self->state_->active();
    // If the beat has moved on by the time the timer fires, the measurement belongs to no running
    // beat and is dropped.
    if (!beat || beat->id != beatId) return;
    const yorn::PlayerView& view = *self->view_;
    const int own = self->mySeat() & 1;
    // The lead before this hand decides which end of the bar the orb heads for and which filled
    // part it aims at (see ledgerFeedTarget).
    const LedgerLead before{view.leadingTeam, view.lead};
    const LedgerFeedTarget target = ledgerFeedTarget(before, awarded, points, own);
    const auto origin = LocatorRegistry::instance().globalCenter(self->stackKeys_[static_cast<std::size_t>(awarded)]);
    const auto bar = LocatorRegistry::instance().globalRect(self->ledgerBarKey_);
    if (!origin || !bar) return;
    // Our side fills from the left, so a target on their side is measured from the right end.
    const QPointF end = bar->topLeft() + filledLedgerPoint(bar->size(), !target.ours, target.fill);
    // Both points are global, so the difference is a screen-space offset from the stack's centre
    // to the bar's fill point.
    self->feedVector_ = end - *origin;
    self->syncScoreLine();
  });
}

void YornPlayerGameScreen::syncScoreLine() {
  // The line is hidden and left untouched unless a payload exists and the decisions ask for it.
  scoreLine_->setVisible(decisions_.hasPayload && decisions_.scoreLineShown);
  if (!decisions_.hasPayload || !decisions_.scoreLineShown) return;
  const yorn::PlayerView& view = *view_;
  const int own = mySeat() & 1;
  const YornPlay* play = decisions_.play.get();
  const double t = beatProgress();

  // By default the caps come from the view's standing bid; a bid-made beat with prepared
  // after-caps overrides them below.
  StackCaps caps = stackCapacities(view, own);
  std::optional<double> emergence;
  const bool capChange = play && play->kind == YornPlayKind::bidMade && play->seat && play->amount && caps_.after();
  if (capChange) {
    const bool ownBid = *play->seat == mySeat();
    // Before the beat reaches the cap-change point the old caps (or none) still stand; after it
    // the bid's caps show, growing in by emergence.
    if (const auto c = capChangeProgress(t, ownBid)) {
      caps = *caps_.after();
      emergence = *c;
      // Once the change completes its caps become the settled ones, so the next bid beat starts
      // from them.
      if (*c >= 1) caps_.settle(*caps_.after());
    } else {
      caps = caps_.before().value_or(StackCaps{});
    }
  }
  RoundScoreLineInputs inputs;
  inputs.leftColor = teamColor(own);
  inputs.rightColor = teamColor(1 - own);
  inputs.leftCount = teamValue(view.tricksWon, own);
  inputs.rightCount = teamValue(view.tricksWon, 1 - own);
  inputs.leftCapacity = caps.us;
  inputs.rightCapacity = caps.them;
  inputs.trumpSuit = view.kavroSuit;
  inputs.feedVector = feedVector_;
  // On the hand-won beat the feed follows the beat. The awarded team comes from the play, else
  // from the computed outcome; with neither it counts as ours, so the orb starts on the left,
  // where our stack sits.
  if (decisions_.handWonBeat) {
    inputs.feedProgress = t;
    std::optional<int> team = play->team;
    if (!team) {
      if (const auto outcome = yornComputeOutcome(view)) team = outcome->awardedTeam;
    }
    inputs.feedFromLeft = team.value_or(own) == own;
  }
  inputs.emergence = emergence;
  // Own team's stack is always passed as the left key, matching leftColor and leftCount above.
  scoreLine_->setKeys(stackKeys_[static_cast<std::size_t>(own)], stackKeys_[static_cast<std::size_t>(1 - own)],
                      badgeKey_);
  scoreLine_->setInputs(inputs);
}

std::optional<QPointF> YornPlayerGameScreen::centerOf(const LocatorKey& key) const {
  // The rect is in this widget's coordinates; a key with no registered rect gives none.
  const std::optional<QRectF> box = LocatorRegistry::instance().rectIn(key, this);
  if (!box) return std::nullopt;
  return box->center();
}

std::optional<QPointF> YornPlayerGameScreen::flightOrigin(int seat) const {
  // Other seats' cards and bids start from their ring avatar.
  if (seat != mySeat()) return centerOf(seatKeys_.ring[static_cast<std::size_t>(seat % 6)]);
  const YornPlay* play = decisions_.play.get();
  // Our own card play starts where the card was released, if known; anything else of ours starts
  // from the hand's centre.
  if (play && play->kind == YornPlayKind::cardPlayed && play->seat == seat && releasePoint_) return releasePoint_;
  return centerOf(handKey_);
}

void YornPlayerGameScreen::syncFx() {
  const std::optional<ActiveTween>& beat = state_->active();
  // Without a payload, a running beat and a play there is nothing to animate, so the layer hides.
  if (!decisions_.hasPayload || !beat || !decisions_.play) {
    fx_->hide();
    return;
  }
  const yorn::PlayerView& view = *view_;
  YornFxInputs in;
  in.play = decisions_.play;
  // The beat's duration is truncated to whole milliseconds for the layer.
  in.durationMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(beat->duration).count());
  in.targetView = readView(beat->target);
  in.mySeat = mySeat();
  in.dealerSeat = view.dealerSeat;
  in.tricksWon = view.tricksWon;
  in.caps = stackCapacities(view, mySeat() & 1);
  // Every seat lookup is range-checked to 0..5, so an out-of-range seat yields none instead of
  // indexing past the six-entry key arrays.
  const auto seatOk = [](int seat) { return seat >= 0 && seat < 6; };
  in.at.flightOrigin = [this, seatOk](int seat) { return seatOk(seat) ? flightOrigin(seat) : std::nullopt; };
  in.at.slotCenter = [this, seatOk](int seat) {
    return seatOk(seat) ? centerOf(seatKeys_.slot[static_cast<std::size_t>(seat)]) : std::nullopt;
  };
  in.at.ringCenter = [this, seatOk](int seat) {
    return seatOk(seat) ? centerOf(seatKeys_.ring[static_cast<std::size_t>(seat)]) : std::nullopt;
  };
  in.at.roleCenter = [this, seatOk](int seat) {
    return seatOk(seat) ? centerOf(seatKeys_.roleMark[static_cast<std::size_t>(seat)]) : std::nullopt;
  };
  // Dot centres are computed globally and mapped into this widget; teams other than 0 and 1 give
  // none.
  in.at.stackDotCenter = [this](int team, int dot, int slots, bool alignEnd) -> std::optional<QPointF> {
    if (team < 0 || team > 1) return std::nullopt;
    const auto global = teamStackDotCenterGlobal(alignEnd, dot, slots, stackKeys_[static_cast<std::size_t>(team)]);
    if (!global) return std::nullopt;
    return fromGlobal(this, *global);
  };
  in.at.badgeCenter = [this] { return centerOf(badgeKey_); };
  in.at.handCenter = [this] { return centerOf(handKey_); };
  std::vector<int> playOrder;
  // Trick cards are keyed by seat, and the play order together with the seats at each
  // viewer-relative position gives their paint order.
  for (const TrickPlay& p : view.currentTrick.plays) {
    playOrder.push_back(p.seat);
    in.trickCards[p.seat] = p.card;
  }
  std::vector<int> positions;
  for (YornSeatPos pos : kYornSeatPositions) positions.push_back(yornSeatAt(pos, mySeat()));
  in.trickPaintOrder = trickCardPaintOrder(playOrder, positions);
  in.layout = GameLayout::of(this);
  fx_->setInputs(std::move(in));
  // Progress is set after the inputs so it applies to this beat's play; raise keeps the layer
  // above the table.
  fx_->setProgress(beatProgress());
  fx_->show();
  fx_->raise();
}

void YornPlayerGameScreen::syncHandOver() {
  const std::optional<ActiveTween>& beat = state_->active();
  const int me = mySeat();
  // An onRestart callback marks the offline table, which gets a Play Again choice.
  const bool offline = static_cast<bool>(inputs_.onRestart);
  // With neither a hand-over play nor a match at rest over, syncing with no key removes any
  // banner.
  if (!decisions_.hasPayload || (!decisions_.handOverPlay && !decisions_.matchOverAtRest)) {
    handOver_.sync(std::nullopt, {});
    return;
  }
  const yorn::PlayerView& view = *view_;
  const yorn::MatchState& match = *display_;
  // No hand-over play here means the match is over at rest: the match banner shows.
  if (!decisions_.handOverPlay) {
    const MatchViewPayload& payload = *state_->payload();
    YornMatchOverBannerInputs inputs;
    inputs.match = match;
    inputs.viewerSeat = me;
    if (offline) {
      inputs.primaryLabel = QStringLiteral("Play Again");
      inputs.onPrimary = [this] { handleRestart(); };
      inputs.onSecondary = [this] { quit(); };
    } else {
      inputs.primaryLabel = QStringLiteral("Back to Home");
      inputs.onPrimary = [this] { quit(); };
    }
    // A payload without a winner shares as team 0.
    const int winner = payload.winner.value_or(0);
    inputs.onShare = [this, winner] { shareMatchResult(winner); };
    inputs.busy = sharing_;
    auto* banner = qobject_cast<YornMatchOverBanner*>(
        handOver_.sync(QStringLiteral("match"), [&]() -> QWidget* {
          auto* made = new YornMatchOverBanner(inputs, this, frames_);
          // Each time the banner is placed, the table rechecks whether the viewer's own bid mark
          // sits under it.
          connect(made, &ResultBanner::placed, this, [this] { table_->checkOwnMark(matchOverBanner()); });
          return made;
        }));
    if (banner != nullptr) banner->setInputs(inputs);
    if (QWidget* layer = handOver_.widget()) layer->show();
    return;
  }
  const YornPlay& play = *decisions_.handOverPlay;
  HandOverInfo info;
  // Points carried by the play win; otherwise they are computed from the view; with neither there
  // is no banner to show.
  if (play.team && play.points) {
    info.awardedTeam = *play.team;
    info.points = *play.points;
    info.bidderSucceeded = play.bidderSucceeded;
  } else if (const auto outcome = yornComputeOutcome(view)) {
    info.awardedTeam = outcome->awardedTeam;
    info.points = outcome->points;
    info.bidderSucceeded = outcome->bidderSucceeded;
  } else {
    handOver_.sync(std::nullopt, {});
    return;
  }
  if (view.bidderSeat) info.bidderLabel = nameOf(view.bidderSeat);
  if (view.highestBid) info.bidAmount = view.highestBid->amount;
  info.tricksWon = {teamValue(view.tricksWon, 0), teamValue(view.tricksWon, 1)};
  // Compared against the displayed match's leading team, not the view's.
  info.awardedLeads = info.awardedTeam == match.leadingTeam;
  YornHandOverBannerInputs inputs;
  inputs.info = info;
  inputs.viewerSeat = me;
  // The entrance animation follows the beat only on the hand-won beat; during the hold the banner
  // is at rest.
  if (decisions_.handWonBeat) inputs.entrance = beatProgress();
  // The shared pointer is captured so the share callback still has the play after the decisions
  // change.
  const YornPlayPtr held = decisions_.handOverPlay;
  inputs.onShare = [this, held] { shareHandResult(*held); };
  // Closing the banner ends the current beat early.
  inputs.onClose = [this] { player_->finishBeat(); };
  inputs.busy = sharing_;
  // One banner from the hand-won beat into its hold (the hold is its trail).
  const std::int64_t handId = beat->id - (decisions_.holdBeat ? 1 : 0);
  auto* banner = qobject_cast<YornHandOverBanner*>(handOver_.sync(
      "handover-" + QString::number(handId), [&]() -> QWidget* { return new YornHandOverBanner(inputs, this, frames_); }));
  if (banner != nullptr) banner->setInputs(inputs);
  if (QWidget* layer = handOver_.widget()) layer->show();
}

}  // namespace zolv
