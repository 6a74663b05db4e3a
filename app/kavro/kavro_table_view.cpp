/*
 * Turns the event player's presented state into the score panel, the round score line, the
 * four-seat table area, the interactive hand, the effect layer and the round and match banners.
 * Every change of presented state, inputs, callbacks or voice runs rebuild: decide decodes the
 * payload and the running beat into a KavroTableDecision, then applyHand, applyScores, applyTable,
 * applyFx and syncBanners push it into the children, and applyProgress sets their timing. While a
 * beat with a play runs, a frame ticker repeats applyProgress every frame. Children find each
 * other's positions through LocatorRegistry keys. The effect layer reads those positions through
 * lookup lambdas bound to this view.
 */
#include "kavro/kavro_table_view.h"

#include <QLoggingCategory>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "engine/round.h"
#include "player/banner_room.h"
#include "player/event_player.h"
#include "player/presented_state.h"
#include "player/widgets/interactive_hand.h"
#include "session/player_action.h"
#include "widgets/paint/theme.h"
#include "widgets/table/result_banners.h"
#include "widgets/table/round_score_line.h"
#include "widgets/table/score_panel.h"
#include "widgets/table/suit_bid_badge.h"
#include "widgets/table/table_backdrop.h"
#include "widgets/table/team_stack.h"
#include "widgets/table/trick_card.h"

namespace zolv {

namespace {

// Used for the warning that decide logs when a view cannot be decoded.
Q_LOGGING_CATEGORY(lcTable, "zolv.table")

constexpr double kTopGap = 8;
constexpr double kRegionGap = 8;
constexpr double kBottomGap = 6;
constexpr double kPanelMargin = 16;
// Each team's side of the round score line holds this many trick dots.
constexpr int kRoundDots = 7;

// Maps the key's registered global centre into root's coordinates; nullopt when the key has no
// centre or there is no root.
std::optional<QPointF> centerIn(const QWidget* root, const LocatorKey& key) {
  const std::optional<QPointF> global = LocatorRegistry::instance().globalCenter(key);
  if (!global || root == nullptr) return std::nullopt;
  return root->mapFromGlobal(*global);
}

// Reads a per-team count with a bounds check, so short or empty vectors give 0: counts {3} with
// team 1 gives 0.
int teamValue(const std::vector<int>& counts, int team) {
  return team >= 0 && team < static_cast<int>(counts.size()) ? counts[static_cast<std::size_t>(team)] : 0;
}

}  // namespace

// Order matters here: the keys exist before area_->setKeys copies them, the fx layer is created
// after the other children so it sits above them, and relayout runs before rebuild so children
// have geometry when first filled.
KavroTableView::KavroTableView(EventPlayer& player, QWidget* parent, FrameClock* frames)
    : QWidget(parent), player_(player), frames_(frames != nullptr ? frames : FrameClock::shared()) {
  // Keys are named by absolute seat index, not by the seat's place relative to the viewer.
  for (int seat = 0; seat < 4; ++seat) {
    ringKeys_[static_cast<std::size_t>(seat)] = LocatorKey(QStringLiteral("table-ring-%1").arg(seat));
    slotKeys_[static_cast<std::size_t>(seat)] = LocatorKey(QStringLiteral("table-slot-%1").arg(seat));
  }
  stackKeys_ = {LocatorKey(QStringLiteral("table-stack-0")), LocatorKey(QStringLiteral("table-stack-1"))};

  // Created first, so the backdrop is the lowest sibling and paints under everything else.
  backdrop_ = new TableBackdrop(inputs_.background, this);
  panel_ = new ScorePanel(this, frames_);
  panel_->setTrackKeys(ourTrackKey_, theirTrackKey_);
  scoreLine_ = new RoundScoreLine(this, frames_);
  area_ = new KavroTableArea(this);
  area_->setKeys(ringKeys_, slotKeys_);
  // The lesson's instruction over the hand keeps off the own seat and its
  // "Your turn", wherever the seat stands and whatever it shows.
  connect(area_, &KavroTableArea::seatsChanged, this, [this] { keepDirectiveOffOwnSeat(); });
  // The callback is read at tap time, so a later setCallbacks takes effect without reconnecting.
  area_->onSeatTap = [this](int seat) {
    if (callbacks_.onSeatTap) callbacks_.onSeatTap(seat);
  };
  hand_ = new InteractiveHand(this, frames_);
  hand_->setPlayCallback([this](const Card& card, std::optional<QPointF> from) { onHandPlay(card, from); });
  hand_->attachRowKey(handKey_);
  // Registers this widget under the root key.
  LocatorRegistry::instance().attach(rootKey_, this);
  fx_ = new KavroFxLayer(this);
  fx_->hide();

  // Each change of the presented state redraws the whole table.
  connect(&player_.state(), &PresentedState::changed, this, [this] { rebuild(); });
  relayout();
  rebuild();
}

KavroTableView::~KavroTableView() {
  // A ticker id of 0 means no frame subscription is held.
  if (ticker_ != 0) frames_->unsubscribe(ticker_);
}

void KavroTableView::setInputs(KavroTableViewInputs inputs) {
  // Reconnects only when the voice source pointer changes, so the old source stops triggering
  // rebuilds and the same source is never connected twice.
  if (inputs.voice != inputs_.voice) {
    if (inputs_.voice != nullptr) disconnect(inputs_.voice, nullptr, this, nullptr);
    if (inputs.voice != nullptr) connect(inputs.voice, &SeatVoiceSource::changed, this, [this] { rebuild(); });
  }
  inputs_ = std::move(inputs);
  backdrop_->setStyle(inputs_.background);
  relayout();
  rebuild();
}

void KavroTableView::setCallbacks(KavroTableViewCallbacks callbacks) {
  callbacks_ = std::move(callbacks);
  rebuild();
}

void KavroTableView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

// Stacks the regions top to bottom: score panel, round score line, table band, then the hand
// pinned to the bottom edge.
void KavroTableView::relayout() {
  const GameLayout layout = GameLayout::forWindow(size());
  const double w = width(), h = height();
  backdrop_->setGeometry(rect());
  fx_->setGeometry(rect());

  double y = kTopGap;
  // Panel width is the window width minus margins, clamped to 120..520: a 400 px window gives 368,
  // a 1000 px window gives 520.
  panel_->setPanelWidth(std::max(120.0, std::min(520.0, w - 2 * kPanelMargin)));
  panel_->placeBox(QPointF((w - panel_->boxSize().width()) / 2, y));
  y += panel_->boxSize().height();

  // The line is as tall as the larger of badge and dot, plus one pixel.
  const double lineH = 1 + std::max(layout.badgeSize, layout.dotSize);
  scoreLine_->setGeometry(
      RoundScoreLine::slotIn(width(), static_cast<int>(std::round(y)), static_cast<int>(std::ceil(lineH))));
  y += lineH + kRegionGap;

  hand_->setScale(layout.scale);
  const double handH = hand_->handHeight();
  // The gap under the row holds the disabled row's sink, so a sunken hand
  // keeps its cards' bottom edges inside the window.
  const double handTop = h - std::max(kBottomGap, hand_->disabledSink()) - handH;
  // The hand row spans the full width at the computed top.
  hand_->placeRow(QRectF(0, handTop, w, handH));

  area_->setLayout(layout);
  // The table keeps its room while the lesson's instruction shows over the
  // hand: the instruction stands beside the own seat instead (see
  // InteractiveHand::setDirectiveKeepOff), so the seats stay where play
  // puts them.
  const double regionBottom = handTop;
  // Height clamps at 0 when the hand top lies above the band's start in a very short window.
  const QRect region(0, static_cast<int>(std::round(y)), static_cast<int>(w),
                     std::max(0, static_cast<int>(regionBottom - y)));
  area_->setGeometry(region);
  // The own seat may have moved with the band, so the instruction's keep-off rect is recomputed.
  keepDirectiveOffOwnSeat();
  // The banners stand over the whole table: their wash and a sweep's confetti
  // spread past the band between the score line and the hand, so they would
  // be cut at straight lines there. Their column stays near the band's
  // middle (the two differ by a few pixels).
  if (roundBanner_) roundBanner_->setGeometry(rect());
  if (matchBanner_) matchBanner_->setGeometry(rect());
  placeBanners();
  // Puts the effect layer above the other children as they stand after this layout.
  fx_->raise();
  // Tells listeners that geometry is settled, so locator centres can be measured again.
  Q_EMIT laidOut();
}

// A frozen value takes precedence. Otherwise progress is 1 - remaining/beatMs clamped to 0..1: a
// 400 ms beat with 100 ms left gives 0.75. Nullopt when no beat runs or its duration is not
// positive.
std::optional<double> KavroTableView::beatProgress() const {
  if (frozenT_) return frozenT_;
  const std::optional<BeatDuration> remaining = player_.beatRemaining();
  if (!remaining || beatMs_ <= 0) return std::nullopt;
  const double left = std::chrono::duration<double, std::milli>(*remaining).count();
  return std::clamp(1 - left / beatMs_, 0.0, 1.0);
}

// Passing nullopt unfreezes. applyProgress redraws right away; the ticker is stopped or restarted
// by the next syncTicker.
void KavroTableView::freezeBeatAt(std::optional<double> t) {
  frozenT_ = t;
  applyProgress();
}

std::optional<QPointF> KavroTableView::centerOf(const LocatorKey& key) const {
  return LocatorRegistry::instance().globalCenter(key);
}

std::optional<QPointF> KavroTableView::rootLocal(QPointF global) const {
  // Refuses the mapping only when the widget is neither visible nor created.
  if (!isVisible() && !testAttribute(Qt::WA_WState_Created)) return std::nullopt;
  return mapFromGlobal(global);
}

std::optional<QPointF> KavroTableView::ringCenter(int seat) const { return centerIn(this, ringKey(seat)); }
std::optional<QPointF> KavroTableView::slotCenter(int seat) const { return centerIn(this, slotKey(seat)); }
std::optional<QPointF> KavroTableView::badgeCenter() const { return centerIn(this, badgeKey_); }
std::optional<QPointF> KavroTableView::handCenter() const { return centerIn(this, handKey_); }

// Asks the team's stack for the dot's global centre and maps it into this widget.
std::optional<QPointF> KavroTableView::stackDotCenter(int team, int dotIndex, int slots, bool alignEnd) const {
  const std::optional<QPointF> global = teamStackDotCenterGlobal(alignEnd, dotIndex, slots, stackKey(team));
  if (!global) return std::nullopt;
  return mapFromGlobal(*global);
}

std::optional<QPointF> KavroTableView::flightOrigin(int seat) const {
  // Other seats' cards fly from their avatar rings. The own card flies from where it was released,
  // or else from the hand's centre.
  if (seat != (inputs_.mySeat & 3)) return ringCenter(seat);
  // The stored release point serves only the beat of the card it released.
  if (release_ && play_ && play_->kind == PlayKind::cardPlayed && play_->seat == seat && play_->card &&
      *play_->card == release_->first) {
    return release_->second;
  }
  return handCenter();
}

void KavroTableView::onHandPlay(const Card& card, std::optional<QPointF> fromGlobal) {
  // Each play clears the previous release point, so a point from an earlier card is never reused.
  release_.reset();
  if (fromGlobal) {
    if (const std::optional<QPointF> local = rootLocal(*fromGlobal)) release_ = std::make_pair(card, *local);
  }
  // A host callback replaces the default of sending a play-card action through the event player.
  if (callbacks_.onHandPlay) {
    callbacks_.onHandPlay(card, fromGlobal);
  } else {
    player_.act(KavroAction{PlayCardAction{card}});
  }
}

// Returns nullopt without a payload or when either view fails to decode; rebuild then leaves every
// child showing its last frame.
std::optional<KavroTableDecision> KavroTableView::decide() {
  const PresentedState& state = player_.state();
  const std::optional<MatchViewPayload>& payload = state.payload();
  if (!payload) return std::nullopt;
  KavroTableDecision d;
  const std::optional<ActiveTween>& beat = state.active();
  try {
    d.view = PlayerView::fromJson(payload->view);
    if (beat) d.targetView = PlayerView::fromJson(beat->target.view);
  } catch (const std::exception& error) {
    qCWarning(lcTable) << "table view: undecodable view kept the last frame:" << error.what();
    return std::nullopt;
  }
  const PlayerView& view = d.view;
  if (beat) {
    d.play = std::dynamic_pointer_cast<const KavroPlay>(beat->play);
    // A silent play counts as no play, so no effect or held state follows from it.
    if (d.play && d.play->kind == PlayKind::silent) d.play.reset();
    d.beatId = beat->id;
    d.beatMs = std::chrono::duration<double, std::milli>(beat->duration).count();
  }
  const KavroPlayPtr& play = d.play;
  // The seat is masked to 0..3, and its parity is the team: seats 0 and 2 form team 0, seats 1 and
  // 3 form team 1.
  const int mySeat = inputs_.mySeat & 3;
  const int myTeam = mySeat & 1;

  // The hand takes input only when the player may act and the round is in its playing phase.
  const bool handEnabled = player_.canAct() && view.phase == RoundPhase::playing;
  const std::optional<Suit> leadSuit =
      view.currentTrick.plays.empty() ? std::nullopt : std::optional<Suit>(view.currentTrick.plays.front().card.suit);
  std::vector<Card> legal;
  if (handEnabled) {
    legal = legalMoves(view.ownHand, leadSuit);
    // A constraint list narrows the legal cards to those it also contains, keeping legalMoves'
    // order; an empty constraint leaves no legal card.
    if (inputs_.constrainedLegalCards) {
      std::vector<Card> kept;
      for (const Card& card : legal) {
        if (std::find(inputs_.constrainedLegalCards->begin(), inputs_.constrainedLegalCards->end(), card) !=
            inputs_.constrainedLegalCards->end()) {
          kept.push_back(card);
        }
      }
      legal = std::move(kept);
    }
  }
  d.hand.cards = suitOrder_.sort(view.ownHand);
  // During the own seat's cardPlayed beat, that card is marked in flight.
  if (play && play->kind == PlayKind::cardPlayed && play->seat == mySeat) d.hand.inFlight = play->card;
  d.hand.legalCards = legal;
  d.hand.enabled = handEnabled;
  if (handEnabled) d.hand.directive = inputs_.directive;

  d.roundWon = play && play->kind == PlayKind::roundWon;
  // A round-won play or its hold becomes the held play that drives the banners and the scoring
  // side.
  const bool hold = play && play->kind == PlayKind::roundOverHold;
  d.held = d.roundWon || hold ? play : nullptr;
  // The match ends with this held play when the running beat's target status is complete.
  d.matchEnds = d.held && beat && beat->target.status == MatchStatus::complete;
  // Without a running beat, a complete payload means the match is already over.
  d.matchOverAtRest = payload->status == MatchStatus::complete && !beat;
  d.matchBannerShown = d.matchOverAtRest || (d.roundWon && d.matchEnds);
  d.trickCollect = play && play->kind == PlayKind::trickWon && play->winnerSeat;
  if (d.held && d.held->team) d.scoringSide = *d.held->team == myTeam ? ScoringSide::ours : ScoringSide::theirs;
  // The score line hides during the hold and while awaiting the cut, but always shows during the
  // round-won beat itself.
  d.showScoreLine = d.roundWon || !(hold || view.phase == RoundPhase::awaitingCut);
  // A sweep team is set only for a kot or gKot with a known team.
  if (d.held && d.held->team && (d.held->kot || d.held->gKot)) d.sweepTeam = *d.held->team;
  return d;
}

void KavroTableView::rebuild() {
  const bool hasPayload = player_.state().payload().has_value();
  panel_->setVisible(hasPayload);
  area_->setVisible(hasPayload);
  hand_->setVisible(hasPayload);
  // Without a payload only the backdrop stays visible, and listeners still hear rebuilt.
  if (!hasPayload) {
    scoreLine_->hide();
    fx_->hide();
    Q_EMIT rebuilt();
    return;
  }
  std::optional<KavroTableDecision> decision = decide();
  // An undecodable frame returns before rebuilt is emitted.
  if (!decision) return;
  const KavroTableDecision& d = *decision;
  // Duration is taken only when the beat id changes, so repeated rebuilds within one beat keep its
  // progress base.
  if (d.beatId != beatId_) {
    beatId_ = d.beatId;
    beatMs_ = d.beatMs;
  }
  view_ = d.view;
  play_ = d.play;
  matchEnds_ = d.matchEnds;
  applyHand(d);
  applyScores(d);
  applyTable(d);
  applyFx(d);
  syncBanners(d.view, d.held, matchEnds_, d.matchOverAtRest);
  applyProgress();
  syncTicker();
  Q_EMIT rebuilt();
}

void KavroTableView::keepDirectiveOffOwnSeat() {
  // Guards calls made before both children exist, as during construction.
  if (hand_ == nullptr || area_ == nullptr) return;
  // The own seat's shown rect moves from area coordinates to this view's by the area's offset.
  hand_->setDirectiveKeepOff(area_->ownSeatShown().translated(QPointF(area_->pos())));
}

void KavroTableView::applyHand(const KavroTableDecision& d) {
  hand_->setInputs(d.hand);
}

void KavroTableView::applyScores(const KavroTableDecision& d) {
  const int myTeam = inputs_.mySeat & 1;
  panel_->setRoundWins(d.view.roundWins, inputs_.mySeat & 3);
  panel_->setScoringSide(d.scoringSide);
  showScoreLine_ = d.showScoreLine;
  scoreLine_->setVisible(showScoreLine_);
  scoreLine_->setKeys(stackKeys_[static_cast<std::size_t>(myTeam)], stackKeys_[static_cast<std::size_t>(1 - myTeam)],
                      badgeKey_);
  // Measured once per round-won beat. The zero-delay timer waits until the rebuilt widgets have
  // reported their positions.
  if (d.roundWon && d.beatId && feedBeatId_ != d.beatId) {
    feedBeatId_ = d.beatId;
    feedVector_ = QPointF();
    if (d.held->team) {
      const std::int64_t id = *d.beatId;
      const int team = *d.held->team;
      QTimer::singleShot(0, this, [this, id, team] { measureFeed(id, team); });
    }
  }
}

void KavroTableView::applyTable(const KavroTableDecision& d) {
  KavroTableAreaInputs areaIn;
  areaIn.view = d.view;
  areaIn.play = d.play;
  areaIn.beatTarget = d.targetView;
  // Safe to dereference: rebuild returns earlier when there is no payload.
  areaIn.turn = player_.state().payload()->turn;
  areaIn.mySeat = inputs_.mySeat & 3;
  areaIn.players = inputs_.players;
  areaIn.ownAvatarPath = inputs_.ownAvatarPath;
  areaIn.trickCollect = d.trickCollect;
  areaIn.sweepTeam = d.sweepTeam;
  areaIn.emotes = inputs_.emotes;
  areaIn.stickers = inputs_.stickers;
  areaIn.userIds = inputs_.userIds;
  areaIn.muted = inputs_.muted;
  areaIn.voice = inputs_.voice;
  area_->setInputs(std::move(areaIn));
}

void KavroTableView::applyFx(const KavroTableDecision& d) {
  const std::optional<ActiveTween>& beat = player_.state().active();
  // Without a play or a running beat the effect layer hides rather than showing stale effects.
  if (!d.play || !beat) {
    fx_->hide();
    return;
  }
  KavroFxInputs fxIn;
  fxIn.play = d.play;
  fxIn.target = beat->target;
  fxIn.durationMs = beatMs_;
  fxIn.mySeat = inputs_.mySeat & 3;
  fxIn.dealerSeat = d.view.dealerSeat;
  fxIn.hakemSeat = d.view.hakemSeat;
  fxIn.tricksWon = d.view.tricksWon;
  std::vector<int> playOrder;
  for (const TrickPlay& p : d.view.currentTrick.plays) {
    playOrder.push_back(p.seat);
    fxIn.trickCards[p.seat] = p.card;
  }
  // Cards paint in the order they were played in the trick.
  fxIn.trickPaintOrder = trickCardPaintOrder(playOrder, {0, 1, 2, 3});
  fxIn.layout = GameLayout::forWindow(size());
  KavroFxLookups at;
  at.flightOrigin = [this](int seat) { return flightOrigin(seat); };
  at.slotCenter = [this](int seat) { return slotCenter(seat); };
  at.ringCenter = [this](int seat) { return ringCenter(seat); };
  at.stackDotCenter = [this](int team, int dot, int slots, bool end) { return stackDotCenter(team, dot, slots, end); };
  at.badgeCenter = [this] { return badgeCenter(); };
  at.handCenter = [this] { return handCenter(); };
  fx_->setInputs(std::move(fxIn), std::move(at));
  fx_->show();
  fx_->raise();
}

QRect KavroTableView::tableRegion() const { return area_->geometry(); }

void KavroTableView::measureFeed(std::int64_t beatId, int team) {
  // A measurement for a beat that has since changed is dropped.
  if (beatId_ != beatId || feedBeatId_ != beatId) return;
  const int myTeam = inputs_.mySeat & 1;
  const std::optional<QPointF> track = centerOf(team == myTeam ? ourTrackKey_ : theirTrackKey_);
  const std::optional<QPointF> stack = centerOf(stackKeys_[static_cast<std::size_t>(team & 1)]);
  if (!track || !stack) return;
  // The feed moves from the team's trick stack to its score track on the panel.
  feedVector_ = *track - *stack;
  applyProgress();
}

void KavroTableView::syncBanners(const PlayerView& view, const KavroPlayPtr& held, bool matchEnds,
                                 bool matchOverAtRest) {
  const int mySeat = inputs_.mySeat & 3;
  // A match banner wins over a round banner; the round banner shows only for a held play when no
  // match banner is wanted.
  const bool wantMatch = matchOverAtRest || (held && held->kind == PlayKind::roundWon && matchEnds);
  const bool wantRound = held && !wantMatch;

  const PresentedState& state = player_.state();
  MatchOverBannerInputs matchIn;
  if (wantMatch) {
    std::vector<int> wins = view.roundWins;
    // The winner comes from the payload, or during a beat from the target's winner, falling back
    // to the held team and then 0.
    int winner = state.payload() && state.payload()->winner ? *state.payload()->winner : 0;
    if (held && state.active()) {
      try {
        // If the target view fails to decode, the presented view's round wins are kept.
        wins = PlayerView::fromJson(state.active()->target.view).roundWins;
      } catch (const std::exception&) {
      }
      winner = state.active()->target.winner.value_or(held->team.value_or(0));
    }
    matchIn.winningTeam = winner;
    matchIn.roundWins = {teamValue(wins, 0), teamValue(wins, 1)};
    matchIn.viewerSeat = mySeat;
    matchIn.onPrimary = callbacks_.onPrimaryMatchAction;
    matchIn.primaryLabel = callbacks_.primaryMatchLabel;
    matchIn.onSecondary = callbacks_.onSecondaryMatchAction;
    matchIn.onShare = callbacks_.onShareMatch;
    matchIn.busy = inputs_.sharing;
    // During the round-won beat the banner's entrance follows the beat's progress.
    if (held && held->kind == PlayKind::roundWon) matchIn.entrance = beatProgress().value_or(0);
    matchInputs_ = matchIn;
  }
  if (wantMatch) {
    if (roundBanner_) roundBanner_->hide();
    if (!matchBanner_) {
      matchBanner_ = new MatchOverBanner(matchIn, this, frames_);
      // Each time the banner is placed, the own seat's halo is rechecked against it.
      connect(matchBanner_, &ResultBanner::placed, this, [this] { area_->checkOwnMark(matchBanner_); });
    } else {
      matchBanner_->setInputs(matchIn);
    }
    matchBanner_->setGeometry(rect());
    placeBanners();
    matchBanner_->show();
    matchBanner_->raise();
    return;
  }
  if (matchBanner_) {
    matchBanner_->hide();
    // Deleted later rather than now, since a signal of the banner may be running.
    matchBanner_->deleteLater();
    matchBanner_ = nullptr;
    // With no match banner, the own seat's mark is shown again.
    area_->checkOwnMark(nullptr);
  }
  // The event player steps from the round-won beat to its hold through a
  // moment without a beat: the round banner only hides then, so that the
  // hold brings back the banner that entered.
  if (!wantRound) {
    if (roundBanner_) roundBanner_->hide();
    // Its key is released, so lookups no longer find the hidden banner.
    LocatorRegistry::instance().detach(roundBannerKey_);
    return;
  }
  RoundOverBannerInputs roundIn;
  roundIn.winningTeam = held->team.value_or(0);
  roundIn.kot = held->kot;
  roundIn.gKot = held->gKot;
  const std::vector<int> tricks = held->tricks.value_or(view.tricksWon);
  roundIn.tricks = {teamValue(tricks, 0), teamValue(tricks, 1)};
  roundIn.viewerSeat = mySeat;
  roundIn.onShare = callbacks_.onShareRound;
  roundIn.onClose = [this] {
    if (callbacks_.onCloseRound) {
      callbacks_.onCloseRound();
    } else {
      player_.finishBeat();
    }
  };
  roundIn.busy = inputs_.sharing;
  // One banner from the round-won beat into its hold: a new round-won beat
  // starts a new banner, the hold keeps the one that entered.
  const bool fresh = held->kind == PlayKind::roundWon && bannerBeatId_ != beatId_.value_or(-1);
  if (fresh && roundBanner_) {
    roundBanner_->hide();
    roundBanner_->deleteLater();
    roundBanner_ = nullptr;
  }
  if (held->kind == PlayKind::roundWon) bannerBeatId_ = beatId_.value_or(-1);
  if (held->kind == PlayKind::roundWon) roundIn.entrance = beatProgress().value_or(0);
  if (!roundBanner_) {
    roundBanner_ = new RoundOverBanner(roundIn, this, frames_, burstRandom_);
  } else {
    roundBanner_->setInputs(roundIn);
  }
  // The round banner's key points at the current banner, whether new or reused.
  LocatorRegistry::instance().attach(roundBannerKey_, roundBanner_);
  roundBanner_->setGeometry(rect());
  placeBanners();
  roundBanner_->show();
  roundBanner_->raise();
}

void KavroTableView::setBannerControls(std::vector<QRect> controls) {
  // Equal controls skip re-placing the banners.
  if (controls == bannerControls_) return;
  bannerControls_ = std::move(controls);
  placeBanners();
}

// The round and match banners keep their column off the seats, the hand and
// the table's controls: centred where that is clear, else moved between the
// top seat and the own seat and, where even that band is short, smaller. The
// match banner stays centred, smaller where it must, and may lie over the
// own seat and the cards left, which take no part any more.
void KavroTableView::placeBanners() {
  // Nothing to place when no banner exists.
  if (!roundBanner_ && !matchBanner_) return;
  std::vector<const SeatAvatar*> seats;
  for (int seat = 0; seat < 4; ++seat) seats.push_back(area_->seatWidget(seat));
  // A hand played out leaves its row to the banners; at the end of the
  // match the hand is out of play and the match banner may stand over it.
  std::optional<double> handTop;
  // Only a hand with cards left keeps its row from the banners.
  if (!hand_->inputs().cards.empty()) handTop = hand_->mapTo(this, QPointF(0, hand_->rowTop())).y();
  if (roundBanner_ != nullptr) {
    roundBanner_->setRoom(tableBannerRoom(*roundBanner_, *this, seats, QRectF(area_->geometry()), handTop, bannerControls_));
  }
  if (matchBanner_ != nullptr) {
    matchBanner_->setRoom(
        tableBannerRoom(*matchBanner_, *this, seats, QRectF(area_->geometry()), handTop, bannerControls_, true,
                        area_->seatWidget(inputs_.mySeat & 3)));
  }
  // Recomputed each time, since placing may move the match banner onto or off the own seat.
  area_->checkOwnMark(matchBanner_);
}

void KavroTableView::applyProgress() {
  const std::optional<double> t = beatProgress();
  // Without a beat the effect layer is set to progress 0.
  fx_->setProgress(t.value_or(0));
  if (!view_) return;
  const PlayerView& view = *view_;
  const int myTeam = inputs_.mySeat & 1;
  const bool roundWon = play_ && play_->kind == PlayKind::roundWon;
  RoundScoreLineInputs line;
  line.leftColor = teamColor(myTeam);
  line.rightColor = teamColor(1 - myTeam);
  line.leftCount = teamValue(view.tricksWon, myTeam);
  line.rightCount = teamValue(view.tricksWon, 1 - myTeam);
  line.leftCapacity = kRoundDots;
  line.rightCapacity = kRoundDots;
  std::optional<QString> deferredLabel;
  // Before trump is chosen, a deferred position labels the badge: 11 gives "11th", any other value
  // gives "13th", and the suit is left out.
  if (!view.trumpSuit && view.deferredTrumpPosition) {
    deferredLabel = *view.deferredTrumpPosition == 11 ? QStringLiteral("11th") : QStringLiteral("13th");
  }
  if (!deferredLabel) line.trumpSuit = view.trumpSuit;
  line.badgeLabel = deferredLabel;
  if (roundWon) {
    line.feedProgress = t.value_or(0);
    // The feed runs from the left when the winning team is ours, or when the play names no team.
    line.feedFromLeft = play_->team.value_or(myTeam) == myTeam;
  }
  line.feedVector = feedVector_;
  scoreLine_->setInputs(line);

  // During the round-won beat both banners' entrance follows the same progress as the score line's
  // feed.
  if (matchBanner_ && roundWon) {
    matchInputs_.entrance = t.value_or(0);
    matchBanner_->setInputs(matchInputs_);
  }
  if (roundBanner_ && roundWon) {
    RoundOverBannerInputs in = roundBanner_->inputs();
    in.entrance = t.value_or(0);
    roundBanner_->setInputs(in);
  }
}

void KavroTableView::syncTicker() {
  // A paused beat keeps the ticker: the event player does not announce its
  // resume, and the frozen remaining time keeps the frames still meanwhile.
  const bool running = play_ && player_.state().active().has_value() && !frozenT_;
  if (running && ticker_ == 0) {
    // Subscribes once; the id is kept so the destructor and later calls can unsubscribe.
    ticker_ = frames_->subscribe([this](double) { onFrame(); });
  } else if (!running && ticker_ != 0) {
    frames_->unsubscribe(ticker_);
    ticker_ = 0;
  }
}

// Checking the ticker on every frame stops it soon after the beat ends, even with no rebuild.
void KavroTableView::onFrame() {
  applyProgress();
  syncTicker();
}

}  // namespace zolv
