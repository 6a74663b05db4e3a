/*
 * Turns the presented payload into one `YornScreenDecisions` and pushes it into the screen's
 * pieces. `decide` decodes the payload into `view_` and `display_`, which stay at the last
 * decodable frame. From the phase, the turn and the running beat it works out what the local
 * player may do and which beat effects apply. `rebuild` calls `decide`, then feeds the ledger,
 * table, hand and "Bidding…" label, then syncs the cut, bid and trump prompts, and lays out. Every
 * choice from the hand, cut, bid panel or trump prompt goes through `act` to the event player. A
 * hand-won beat also reports the hand once per beat id and measures the feed vector once per beat
 * id.
 */
#include "yorn/yorn_player_game_screen.h"

#include <QDebug>
#include <QPainter>
#include <QPointer>

#include <exception>
#include <optional>
#include <utility>

#include "engine/yorn/round.h"
#include "game_center/reporter.h"
#include "multiplayer/protocol/yorn_adapt_view.h"
#include "player/event_player.h"
#include "player/presented_state.h"
#include "player/widgets/interactive_hand.h"
#include "widgets/chrome/share_result.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/table/cut_deck.h"
#include "widgets/table/locator_keys.h"
#include "widgets/table/reactions.h"
#include "widgets/table/round_score_line.h"
#include "widgets/table/seat_voice_source.h"
#include "widgets/table/table_backdrop.h"
#include "yorn/yorn_fx_layer.h"
#include "yorn/yorn_screen_parts.h"
#include "yorn/widgets/bid_panel.h"
#include "yorn/widgets/kavro_prompt.h"
#include "yorn/widgets/ledger_panel.h"
#include "yorn/widgets/yorn_result_banners.h"

namespace zolv {

namespace {

// "Bidding…" in the middle of the table while others bid.
class BiddingLabel : public QWidget {
 public:
  // Takes no mouse events, so a tap on the label's rectangle still reaches the table under it.
  explicit BiddingLabel(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

 protected:
  // Draws the text centred in its own rectangle, so where the label shows depends only on the
  // geometry the layout gives it.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fonts::TextStyle style;
    style.size = 13;
    style.weight = 600;
    style.letterSpacing = 0.5;
    fonts::paintCentred(painter, QStringLiteral("Bidding\u2026"), style, QRectF(rect()).center(),
                        QColor::fromRgba(YornPlayerGameScreen::kBiddingLabelColor));
  }
};

}  // namespace

// Reads a per-team value with a bounds check: a negative team, or team 2 with a two-entry vector,
// gives 0.
int teamValue(const std::vector<int>& perTeam, int team) {
  return team >= 0 && team < static_cast<int>(perTeam.size()) ? perTeam[static_cast<std::size_t>(team)] : 0;
}

// Any std::exception thrown while decoding becomes nullopt plus a warning, so callers treat an
// undecodable view as absent.
std::optional<yorn::PlayerView> readView(const MatchViewPayload& payload) {
  try {
    return yorn::PlayerView::fromJson(payload.view);
  } catch (const std::exception& error) {
    qWarning() << "YornPlayerGameScreen: unreadable view:" << error.what();
    return std::nullopt;
  }
}

// The base receives only the TableScreenInputs part of `inputs`, so `reportHand` is still intact
// when it is moved into `reportHand_`. `fx_` and the bidding label are created after the chrome so
// that, as later siblings, they stack above it. The final rebuild shows the initial state.
YornPlayerGameScreen::YornPlayerGameScreen(YornPlayerGameScreenInputs inputs, QWidget* parent)
    : TableScreenFrame(static_cast<TableScreenInputs&&>(inputs), std::move(inputs.port), yornPlaybook(),
                       "YornPlayerGameScreen", parent),
      reportHand_(std::move(inputs.reportHand)) {
  connect(state_.get(), &PresentedState::changed, this, [this] { rebuild(); });
  backdrop_ = new TableBackdrop(inputs_.tableBackground, this);
  body_ = new QWidget(this);
  body_->setAttribute(Qt::WA_TranslucentBackground);
  ledger_ = new LedgerPanel(body_, frames_);
  ledger_->setTrackKey(ledgerBarKey_);
  scoreLine_ = new RoundScoreLine(body_, frames_);
  table_ = new YornTableArea(seatKeys_, body_);
  // A tap on the viewer's own seat is ignored; other seats are forwarded only when the host gave
  // an onSeatTap callback.
  connect(table_, &YornTableArea::seatTapped, this, [this](int seat) {
    if (seat != mySeat() && inputs_.onSeatTap) inputs_.onSeatTap(seat);
  });
  hand_ = new InteractiveHand(body_, frames_);
  hand_->attachRowKey(handKey_);
  // Plays are routed through onHandPlay so that the release point is kept for the card's flight.
  hand_->setPlayCallback([this](const Card& card, std::optional<QPointF> from) { onHandPlay(card, from); });
  if (inputs_.voice != nullptr) connect(inputs_.voice, &SeatVoiceSource::changed, this, [this] { rebuild(); });
  addChrome();
  fx_ = new YornFxLayer(this);
  biddingLabel_ = new BiddingLabel(this);
  biddingLabel_->hide();
  rebuild();
}

YornPlayerGameScreen::~YornPlayerGameScreen() { shutDown(); }

// std::exchange zeroes `ticker_` before unsubscribing, so a second call (e.g. from the destructor)
// does nothing.
void YornPlayerGameScreen::stopOwnParts() {
  if (ticker_ != 0) frames_->unsubscribe(std::exchange(ticker_, 0));
}

BidPanel* YornPlayerGameScreen::bidPanel() const { return bid_.as<BidPanel>(); }
YornKavroPrompt* YornPlayerGameScreen::kavroPrompt() const { return kavro_.as<YornKavroPrompt>(); }
YornHandOverBanner* YornPlayerGameScreen::handOverBanner() const { return handOver_.as<YornHandOverBanner>(); }
// Reads the same keyed child as handOverBanner, only cast to the other banner type.
YornMatchOverBanner* YornPlayerGameScreen::matchOverBanner() const { return handOver_.as<YornMatchOverBanner>(); }
QWidget* YornPlayerGameScreen::handWidget() const { return hand_; }

// The tap point comes in the hand's coordinates and is mapped into the screen's; none when the
// card is not in the row.
std::optional<QPoint> YornPlayerGameScreen::handCardCenter(const Card& card) const {
  const std::optional<QPointF> at = hand_->tapPointOf(card);
  if (!at) return std::nullopt;
  return hand_->mapTo(this, at->toPoint());
}

void YornPlayerGameScreen::decide() {
  YornScreenDecisions d;
  const std::optional<MatchViewPayload>& payload = state_->payload();
  if (!payload) {
    decisions_ = std::move(d);
    return;
  }
  // An undecodable view keeps the last good frame.
  if (std::optional<yorn::PlayerView> view = readView(*payload)) {
    view_ = std::move(view);
    try {
      // Rebuilt only when the view decoded. If this conversion throws, the previous `display_`
      // stays, so `view_` and `display_` can come from different payloads.
      display_ = yornToDisplayMatch(port().players(), *payload);
    } catch (const std::exception& error) {
      qWarning() << "YornPlayerGameScreen: no display match:" << error.what();
    }
  }
  // Until both have decoded once, hasPayload stays false and the spinner shows.
  if (!view_ || !display_) {
    decisions_ = std::move(d);
    return;
  }
  d.hasPayload = true;
  const yorn::PlayerView& view = *view_;
  const int me = mySeat();
  const std::optional<ActiveTween>& beat = state_->active();
  // A beat whose play is not a YornPlay casts to null. Silent plays are dropped from `d.play`, but
  // `beat` still counts as running for the at-rest checks below.
  if (beat) d.play = std::dynamic_pointer_cast<const YornPlay>(beat->play);
  if (d.play && d.play->kind == YornPlayKind::silent) d.play.reset();
  const bool canAct = player_->canAct();
  using Phase = yorn::RoundPhase;
  // The hand takes taps only in the playing phase on the viewer's own turn, and never while a
  // trump ask is pending.
  d.handEnabled = canAct && view.phase == Phase::playing && !view.pendingKavroSeat && view.turnSeat == me;
  d.ownCut = canAct && view.phase == Phase::awaitingCut;
  // Another seat's cut is shown as waiting only at rest; while a beat runs, the cut replay takes
  // its place.
  d.waitingCut = !d.ownCut && !beat && view.phase == Phase::awaitingCut && view.turnSeat != me;
  d.ownBid = canAct && view.phase == Phase::bidding && view.bidTurnSeat == me;
  // The trump prompt is offered to the bid winner while an ask is pending, and only with no beat
  // running.
  d.ownTrumpPick = canAct && !beat && view.phase == Phase::playing && view.pendingKavroSeat && view.bidderSeat == me;
  d.cutReplay = d.play && d.play->kind == YornPlayKind::deckCut && d.play->seat && *d.play->seat != me &&
                !replayFinished(beat->id);
  d.handWonBeat = d.play && d.play->kind == YornPlayKind::handWon;
  d.holdBeat = d.play && d.play->kind == YornPlayKind::handOverHold;
  if (d.handWonBeat || d.holdBeat) d.handOverPlay = d.play;
  d.matchOverAtRest = payload->status == MatchStatus::complete && !beat;
  d.trickSweep = d.play && d.play->kind == YornPlayKind::trickWon && d.play->winnerSeat;
  // The score line hides during the hold beat and in the cut and no-bid phases, except while a
  // hand-won beat still runs.
  d.scoreLineShown =
      !d.holdBeat && ((view.phase != Phase::awaitingCut && view.phase != Phase::noBid) || d.handWonBeat);
  d.biddingLabel = view.phase == Phase::bidding && !d.handOverPlay && !d.matchOverAtRest && !d.ownBid;
  haptic_.update(d.handEnabled || d.ownBid || d.ownTrumpPick);
  // The lead suit is the first card of the current trick; an empty trick passes no lead to
  // legalMoves.
  const std::optional<Suit> lead =
      view.currentTrick.plays.empty() ? std::nullopt : std::optional<Suit>(view.currentTrick.plays.front().card.suit);
  d.hand = suitOrder_.sort(view.ownHand);
  if (d.handEnabled) d.legalCards = yorn::legalMoves(view.ownHand, lead);
  if (d.play && d.play->kind == YornPlayKind::cardPlayed && d.play->seat == me) d.cardInFlight = d.play->card;
  decisions_ = std::move(d);

  // Runs only after `decisions_` is stored. Reporting reads the beat's target, because the
  // presented payload is still the one from before the hand.
  if (decisions_.handWonBeat) reportHandIfNeeded(beat->target, *decisions_.play, beat->id);
  if (payload->status == MatchStatus::complete && inputs_.onMatchFinished) inputs_.onMatchFinished();
  // The feed vector is measured once per beat id. A missing team or points value is filled from
  // the outcome computed from the view, and points fall back to 0.
  if (decisions_.handWonBeat && feedBeatId_ != beat->id) {
    std::optional<int> team = decisions_.play->team;
    std::optional<int> points = decisions_.play->points;
    if (!team || !points) {
      if (const auto outcome = yornComputeOutcome(view)) {
        if (!team) team = outcome->awardedTeam;
        if (!points) points = outcome->points;
      }
    }
    measureFeedVector(beat->id, team, points.value_or(0));
  }
  // Caps across bid beats.
  const YornPlay* play = decisions_.play.get();
  // `me & 1` is the viewer's team (seat 3 → team 1). The caps receive a bidder and amount only
  // during a bidMade beat; every other call syncs with none.
  if (play && play->kind == YornPlayKind::bidMade && play->seat && play->amount) {
    caps_.sync(me & 1, beat->id, play->seat, play->amount, view);
  } else {
    caps_.sync(me & 1, std::nullopt, std::nullopt, std::nullopt, view);
  }
}

// decide must run first, since everything below reads `decisions_` and `view_`. syncOverlays runs
// before layoutFrame, so a bid panel or prompt it has just created is placed in the same pass.
void YornPlayerGameScreen::rebuild() {
  decide();
  spinner_->setVisible(!decisions_.hasPayload);
  body_->setVisible(decisions_.hasPayload);
  syncTicker();
  if (decisions_.hasPayload) {
    // Safe to dereference: hasPayload is set only after `view_` exists.
    const yorn::PlayerView& view = *view_;
    const int me = mySeat();
    const std::optional<ActiveTween>& beat = state_->active();
    const YornPlay* play = decisions_.play.get();

    LedgerStanding standing{view.dealerSeat, view.leadingTeam, view.lead};
    ledger_->setStanding(standing, me);
    ledger_->setHighlighted(decisions_.holdBeat);

    YornTableAreaInputs table;
    table.view = view;
    table.play = play;
    table.beatRunning = beat.has_value();
    // Stays nullopt when the beat's target payload does not decode.
    if (beat) table.targetView = readView(beat->target);
    table.turn = state_->payload()->turn;
    table.mySeat = me;
    table.roster = port().players();
    table.emotes = reactions().emotes();
    table.stickers = reactions().stickers();
    for (const auto& [seat, id] : inputs_.seatUserIds) table.userIds[seat] = QString::fromStdString(id);
    table.muted = inputs_.seatMuted;
    table.voice = inputs_.voice;
    if (inputs_.userAvatarAsset) table.ownAvatarAsset = inputs_.userAvatarAsset->toStdString();
    table.trickSweep = decisions_.trickSweep;
    table.presentedHighestBid = presentedHighestBid(view, play);
    // The animating bidder is set only for other seats; the viewer's own bid gets none.
    if (play && play->kind == YornPlayKind::bidMade && play->seat && *play->seat != me) {
      table.animatingBidder = play->seat;
    }
    table_->setInputs(std::move(table));

    std::vector<Card> shown = decisions_.hand;
    hand_->setInputs(InteractiveHandInputs{shown, decisions_.cardInFlight, decisions_.legalCards,
                                           decisions_.handEnabled, std::nullopt});
  }
  biddingLabel_->setVisible(decisions_.hasPayload && decisions_.biddingLabel);
  syncPicker(decisions_.hasPayload);
  syncOverlays();
  syncHandOver();
  syncMenuAndToast();
  layoutFrame();
  syncScoreLine();
  syncFx();
}

void YornPlayerGameScreen::syncOverlays() {
  // Without a payload every overlay sees no view, so no bid or trump key is formed.
  std::optional<yorn::PlayerView> view = decisions_.hasPayload ? view_ : std::nullopt;
  const int dealer = view ? view->dealerSeat : 0;
  const auto handoff = [this, dealer]() {
    // The double modulo keeps a negative dealer in range: dealer −1 → ((−1 % 6) + 6) % 6 = 5.
    return LocatorRegistry::instance().globalCenter(seatKeys_.ring[static_cast<std::size_t>(((dealer % 6) + 6) % 6)]);
  };

  CutRequest cut;
  cut.deckLength = kDeckSize;
  if (view && decisions_.ownCut) {
    cut.shown = CutShown::own;
  } else if (view && decisions_.waitingCut) {
    cut.shown = CutShown::waiting;
  } else if (decisions_.cutReplay) {
    cut.shown = CutShown::replay;
  }
  if (view) {
    cut.roundNumber = view->handNumber;
    cut.cutter = view->turnSeat;
  }
  // A replay takes the cutter and index from the beat's play; with no index it cuts at
  // kReplayCutIndexWhenMissing (24).
  if (cut.shown == CutShown::replay) {
    cut.cutter = decisions_.play->seat;
    cut.replayIndex = decisions_.play->cutIndex.value_or(kReplayCutIndexWhenMissing);
  }
  cut.onOwnCut = [this](int index) { act(CutDeckAction{index}); };
  cut.handoff = handoff;
  syncCut(cut);

  std::optional<QString> bidKey;
  // The key carries the state's sequence number, so each new presented state gives a new key. The
  // factory below dereferences `view`, which exists whenever a key is formed.
  if (view && decisions_.ownBid) bidKey = "bid-" + QString::number(state_->seq());
  bid_.sync(bidKey, [&]() -> QWidget* {
    auto* panel = new BidPanel([this](int amount) { act(PlaceBidAction{amount}); },
                               [this] { act(PassBidAction{}); }, this, frames_);
    BidPanelInputs inputs;
    inputs.biddingRound = view->biddingRound;
    // The minimum is one above the highest bid (highest 7 → 8), else the view's bidMinimum.
    inputs.minimum = view->highestBid ? view->highestBid->amount + 1 : view->bidMinimum;
    if (view->highestBid) {
      inputs.currentBid = view->highestBid->amount;
      inputs.bidderName = nameOf(view->highestBid->seat);
    }
    inputs.targetKey = seatKeys_.roleMark[static_cast<std::size_t>(mySeat() % 6)];
    panel->setInputs(inputs);
    panel->show();
    return panel;
  });

  std::optional<QString> kavroKey;
  if (view && decisions_.ownTrumpPick) kavroKey = "kavro-" + QString::number(state_->seq());
  kavro_.sync(kavroKey, [&]() -> QWidget* {
    std::optional<LocatorKey> asker;
    // The asker is pointed at only for a seat in 0..5; any other value leaves the prompt without
    // one.
    if (view->pendingKavroSeat && *view->pendingKavroSeat >= 0 && *view->pendingKavroSeat < 6) {
      asker = seatKeys_.ring[static_cast<std::size_t>(*view->pendingKavroSeat)];
    }
    auto* prompt = new YornKavroPrompt([this](Suit suit) { act(DeclareKavroAction{suit}); }, badgeKey_, asker, this, frames_);
    prompt->show();
    return prompt;
  });
}

// The release point is cleared first so an old one is never reused, then converted from global
// coordinates only while the screen is visible.
void YornPlayerGameScreen::onHandPlay(const Card& card, std::optional<QPointF> release) {
  releasePoint_.reset();
  if (release && isVisible()) releasePoint_ = fromGlobal(this, *release);
  act(PlayCardAction{card});
}

void YornPlayerGameScreen::act(YornAction action) { player_->act(PlayerAction{std::move(action)}); }

void YornPlayerGameScreen::reportHandIfNeeded(const MatchViewPayload& target, const YornPlay& play,
                                              std::int64_t beatId) {
  // Each beat id is reported at most once.
  if (roundReported(beatId)) return;
  std::optional<int> team = play.team;
  std::optional<int> points = play.points;
  if (!team || !points) {
    if (const auto outcome = yornComputeOutcome(*view_)) {
      if (!team) team = outcome->awardedTeam;
      if (!points) points = outcome->points;
    }
  }
  // Nothing is reported when neither the play nor the computed outcome yields a team and points.
  if (!team || !points) return;
  const int myTeam = mySeat() & 1;
  // The running beat's target: the presented payload is still the one before the hand.
  const bool complete = target.status == MatchStatus::complete;
  // Whether the viewer won is judged by the target's match winner when it has one, else by the
  // hand's awarded team.
  reportRound(beatId, "yorn", complete, myTeam == target.winner.value_or(*team));
  // `display_` is still the state from before the hand; ledgerAfterHand derives the state after it
  // from the awarded team and points.
  const LedgerLead before{display_->leadingTeam, display_->lead};
  const LedgerLead after = ledgerAfterHand(before, *team, *points);
  YornHandReport report;
  report.awardedTeam = *team;
  report.connectivity = connectivity();
  report.lead = after.lead;
  report.previousLead = before.lead;
  report.leadingTeam = after.leadingTeam;
  report.previousLeadingTeam = before.leadingTeam;
  report.matchComplete = complete;
  report.matchKey = inputs_.gcMatchKey;
  report.matchWinner = target.winner;
  report.ownTeam = myTeam;
  report.botLevel = inputs_.aiLevel;
  // An injected reporter replaces the game center reporter entirely.
  if (reportHand_) {
    reportHand_(report);
  } else {
    gameCenterReporter().reportYornHand(report);
  }
}

void YornPlayerGameScreen::shareMatchResult(int winnerTeam) {
  runShare(yornMatchShareMessage(winnerTeam == (mySeat() & 1)), QStringLiteral("3v3"));
}

void YornPlayerGameScreen::shareHandResult(const YornPlay& play) {
  // Shares nothing without a team, points or a display match, since the copy needs the current
  // leading team.
  if (!play.team || !play.points || !display_) return;
  const bool won = *play.team == (mySeat() & 1);
  const bool leads = *play.team == display_->leadingTeam;
  runShare(yornHandShareMessage(handEffectCopy(won, leads, *play.points), won, leads, *play.points),
           QStringLiteral("3v3"));
}

// Clears the feed vector, its beat id and the bid caps so a restarted match starts without the
// last match's beat memory.
void YornPlayerGameScreen::resetForRestart() {
  feedVector_ = QPointF();
  feedBeatId_.reset();
  caps_.reset();
}

}  // namespace zolv
