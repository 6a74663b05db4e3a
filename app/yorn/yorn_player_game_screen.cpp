#include "yorn/yorn_player_game_screen.h"

#include "player/seat_room.h"
#include "widgets/table/seat_avatar.h"

#include <QDebug>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <exception>
#include <optional>
#include <utility>

#include "engine/yorn/round.h"
#include "game_center/reporter.h"
#include "multiplayer/protocol/yorn_adapt_view.h"
#include "platform/analytics.h"
#include "player/beat_scheduler.h"
#include "player/event_player.h"
#include "player/presented_state.h"
#include "player/table_screen_parts.h"
#include "player/widgets/interactive_hand.h"
#include "widgets/chrome/share_result.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/paint/theme.h"
#include "widgets/table/cut_deck.h"
#include "widgets/table/game_layout.h"
#include "widgets/table/reaction_picker.h"
#include "widgets/table/reactions.h"
#include "widgets/table/round_score_line.h"
#include "widgets/table/seat_avatar.h"
#include "widgets/table/seat_voice_source.h"
#include "widgets/table/table_backdrop.h"
#include "widgets/table/team_stack.h"
#include "widgets/table/top_banner.h"
#include "widgets/table/trick_card.h"
#include "yorn/yorn_fx_layer.h"
#include "yorn/widgets/bid_panel.h"
#include "yorn/widgets/kavro_prompt.h"
#include "yorn/widgets/ledger_panel.h"
#include "yorn/widgets/yorn_result_banners.h"

namespace zolv {

namespace {

constexpr int kTopGap = 8;
constexpr int kBodyGap = 8;
constexpr int kBottomGap = 6;
constexpr int kCornerRight = 4;
// The bidding panel's place down the screen, and the least room it leaves
// above the own seat.
constexpr double kBidPanelAlignY = 0.4;
constexpr double kBidPanelSeatGap = 8;
constexpr double kLedgerMaxWidth = 520;

// "Bidding…" in the middle of the table while others bid.
class BiddingLabel : public QWidget {
 public:
  explicit BiddingLabel(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

 protected:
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

int teamValue(const std::vector<int>& perTeam, int team) {
  return team >= 0 && team < static_cast<int>(perTeam.size()) ? perTeam[static_cast<std::size_t>(team)] : 0;
}

std::optional<yorn::PlayerView> readView(const MatchViewPayload& payload) {
  try {
    return yorn::PlayerView::fromJson(payload.view);
  } catch (const std::exception& error) {
    qWarning() << "YornPlayerGameScreen: unreadable view:" << error.what();
    return std::nullopt;
  }
}

}  // namespace

YornPlayerGameScreen::YornPlayerGameScreen(YornPlayerGameScreenInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), toast_(this, [this] { rebuild(); }) {
  if (!inputs_.port) throw std::invalid_argument("YornPlayerGameScreen needs a port");
  frames_ = inputs_.frames != nullptr ? inputs_.frames : FrameClock::shared();
  state_ = std::make_unique<PresentedState>();
  player_ = std::make_unique<EventPlayer>(yornPlaybook(), *inputs_.port, *state_, inputs_.scheduler);
  connect(state_.get(), &PresentedState::changed, this, [this] { rebuild(); });
  if (inputs_.scheduler == nullptr) ownScheduler_ = std::make_unique<QtBeatScheduler>();
  reactions_ = std::make_unique<ReactionController>(inputs_.scheduler != nullptr ? *inputs_.scheduler : *ownScheduler_);
  connect(reactions_.get(), &ReactionController::changed, this, [this] { rebuild(); });

  backdrop_ = new TableBackdrop(inputs_.tableBackground, this);
  body_ = new QWidget(this);
  body_->setAttribute(Qt::WA_TranslucentBackground);
  ledger_ = new LedgerPanel(body_, frames_);
  ledger_->setTrackKey(ledgerBarKey_);
  scoreLine_ = new RoundScoreLine(body_, frames_);
  table_ = new YornTableArea(seatKeys_, body_);
  connect(table_, &YornTableArea::seatTapped, this, [this](int seat) {
    if (seat != mySeat() && inputs_.onSeatTap) inputs_.onSeatTap(seat);
  });
  hand_ = new InteractiveHand(body_, frames_);
  hand_->attachRowKey(handKey_);
  hand_->setPlayCallback([this](const Card& card, std::optional<QPointF> from) { onHandPlay(card, from); });
  // Above the body, so that it can stand above a prompt too.
  corner_ = new GameOptionsCorner([this] { openMenu(); }, this);
  if (inputs_.voice != nullptr) connect(inputs_.voice, &SeatVoiceSource::changed, this, [this] { rebuild(); });
  picker_ = new ReactionPicker([this](const QString& code) { showOwnReaction(code, false); },
                               [this](const QString& code) { showOwnReaction(code, true); },
                               inputs_.makeVoiceButton ? inputs_.makeVoiceButton() : nullptr, this);
  fx_ = new YornFxLayer(this);
  biddingLabel_ = new BiddingLabel(this);
  biddingLabel_->hide();
  spinner_ = new TableSpinner(this);
  rebuild();
}

YornPlayerGameScreen::~YornPlayerGameScreen() { shutDown(); }

void YornPlayerGameScreen::shutDown() {
  toast_.stop();
  if (ticker_ != 0) frames_->unsubscribe(std::exchange(ticker_, 0));
  player_->dispose();
  if (detachReactions_) std::exchange(detachReactions_, PlayerPort::Detach())();
  disconnect(state_.get(), nullptr, this, nullptr);
  disconnect(reactions_.get(), nullptr, this, nullptr);
  reactions_->dispose();
}

std::optional<std::string> YornPlayerGameScreen::start() {
  if (std::optional<std::string> failure = player_->start()) return failure;
  if (!detachReactions_) {
    ReactionHandlers handlers;
    handlers.onSeatKicked = [this](int seat, const std::string& reason) { showKickedToast(seat, reason); };
    // Codes come from other players: only the catalogue's are shown.
    handlers.onEmote = [this](int seat, const std::string& code) {
      const QString text = QString::fromStdString(code);
      if (isEmoteCode(text)) reactions_->showEmote(seat, text);
    };
    handlers.onSticker = [this](int seat, const std::string& code) {
      const QString text = QString::fromStdString(code);
      if (isStickerCode(text)) reactions_->showSticker(seat, text);
    };
    detachReactions_ = inputs_.port->attachReactions(std::move(handlers));
  }
  return std::nullopt;
}

int YornPlayerGameScreen::mySeat() const { return inputs_.port->mySeat(); }

QString YornPlayerGameScreen::nameOf(std::optional<int> seat) const {
  if (!seat) return QStringLiteral("?");
  for (const PlayerInfo& player : inputs_.port->players()) {
    if (player.seat == *seat) return QString::fromStdString(player.name);
  }
  return QStringLiteral("Seat ") + QString::number(*seat);
}

CutDeckOverlay* YornPlayerGameScreen::cutOverlay() const { return cut_.as<CutDeckOverlay>(); }
BidPanel* YornPlayerGameScreen::bidPanel() const { return bid_.as<BidPanel>(); }
YornKavroPrompt* YornPlayerGameScreen::kavroPrompt() const { return kavro_.as<YornKavroPrompt>(); }
YornHandOverBanner* YornPlayerGameScreen::handOverBanner() const { return handOver_.as<YornHandOverBanner>(); }
YornMatchOverBanner* YornPlayerGameScreen::matchOverBanner() const { return handOver_.as<YornMatchOverBanner>(); }
QWidget* YornPlayerGameScreen::handWidget() const { return hand_; }

std::optional<QPoint> YornPlayerGameScreen::handCardCenter(const Card& card) const {
  const std::optional<QPointF> at = hand_->tapPointOf(card);
  if (!at) return std::nullopt;
  return hand_->mapTo(this, at->toPoint());
}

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
  if (running && ticker_ == 0) {
    ticker_ = frames_->subscribe([this](double) { onFrame(); });
  } else if (!running && ticker_ != 0) {
    frames_->unsubscribe(std::exchange(ticker_, 0));
  }
}

void YornPlayerGameScreen::onFrame() {
  if (!state_->active()) {
    syncTicker();
    return;
  }
  syncFx();
  syncScoreLine();
  // The entering hand-over banner follows the beat.
  if (decisions_.handWonBeat) syncHandOver();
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
      display_ = yornToDisplayMatch(inputs_.port->players(), *payload);
    } catch (const std::exception& error) {
      qWarning() << "YornPlayerGameScreen: no display match:" << error.what();
    }
  }
  if (!view_ || !display_) {
    decisions_ = std::move(d);
    return;
  }
  d.hasPayload = true;
  const yorn::PlayerView& view = *view_;
  const int me = mySeat();
  const std::optional<ActiveTween>& beat = state_->active();
  if (beat) d.play = std::dynamic_pointer_cast<const YornPlay>(beat->play);
  if (d.play && d.play->kind == YornPlayKind::silent) d.play.reset();
  const bool canAct = player_->canAct();
  using Phase = yorn::RoundPhase;
  d.handEnabled = canAct && view.phase == Phase::playing && !view.pendingKavroSeat && view.turnSeat == me;
  d.ownCut = canAct && view.phase == Phase::awaitingCut;
  d.waitingCut = !d.ownCut && !beat && view.phase == Phase::awaitingCut && view.turnSeat != me;
  d.ownBid = canAct && view.phase == Phase::bidding && view.bidTurnSeat == me;
  d.ownTrumpPick = canAct && !beat && view.phase == Phase::playing && view.pendingKavroSeat && view.bidderSeat == me;
  d.cutReplay = d.play && d.play->kind == YornPlayKind::deckCut && d.play->seat && *d.play->seat != me &&
                finishedReplayId_ != beat->id;
  d.handWonBeat = d.play && d.play->kind == YornPlayKind::handWon;
  d.holdBeat = d.play && d.play->kind == YornPlayKind::handOverHold;
  if (d.handWonBeat || d.holdBeat) d.handOverPlay = d.play;
  d.matchOverAtRest = payload->status == MatchStatus::complete && !beat;
  d.trickSweep = d.play && d.play->kind == YornPlayKind::trickWon && d.play->winnerSeat;
  d.scoreLineShown =
      !d.holdBeat && ((view.phase != Phase::awaitingCut && view.phase != Phase::noBid) || d.handWonBeat);
  d.biddingLabel = view.phase == Phase::bidding && !d.handOverPlay && !d.matchOverAtRest && !d.ownBid;
  haptic_.update(d.handEnabled || d.ownBid || d.ownTrumpPick);
  const std::optional<Suit> lead =
      view.currentTrick.plays.empty() ? std::nullopt : std::optional<Suit>(view.currentTrick.plays.front().card.suit);
  d.hand = suitOrder_.sort(view.ownHand);
  if (d.handEnabled) d.legalCards = yorn::legalMoves(view.ownHand, lead);
  if (d.play && d.play->kind == YornPlayKind::cardPlayed && d.play->seat == me) d.cardInFlight = d.play->card;
  decisions_ = std::move(d);

  if (decisions_.handWonBeat) reportHandIfNeeded(beat->target, *decisions_.play, beat->id);
  if (payload->status == MatchStatus::complete && inputs_.onMatchFinished) inputs_.onMatchFinished();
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
  if (play && play->kind == YornPlayKind::bidMade && play->seat && play->amount) {
    caps_.sync(me & 1, beat->id, play->seat, play->amount, view);
  } else {
    caps_.sync(me & 1, std::nullopt, std::nullopt, std::nullopt, view);
  }
}

void YornPlayerGameScreen::measureFeedVector(std::int64_t beatId, std::optional<int> team, int points) {
  feedBeatId_ = beatId;
  feedVector_ = QPointF();
  if (!team) return;
  const int awarded = *team;
  QPointer<YornPlayerGameScreen> self(this);
  QTimer::singleShot(0, this, [self, beatId, awarded, points] {
    if (!self || !self->view_) return;
    const std::optional<ActiveTween>& beat = self->state_->active();
    if (!beat || beat->id != beatId) return;
    const yorn::PlayerView& view = *self->view_;
    const int own = self->mySeat() & 1;
    const LedgerLead before{view.leadingTeam, view.lead};
    const LedgerFeedTarget target = ledgerFeedTarget(before, awarded, points, own);
    const auto origin = LocatorRegistry::instance().globalCenter(self->stackKeys_[static_cast<std::size_t>(awarded)]);
    const auto bar = LocatorRegistry::instance().globalRect(self->ledgerBarKey_);
    if (!origin || !bar) return;
    const QPointF end = bar->topLeft() + filledLedgerPoint(bar->size(), !target.ours, target.fill);
    self->feedVector_ = end - *origin;
    self->syncScoreLine();
  });
}

void YornPlayerGameScreen::rebuild() {
  decide();
  spinner_->setVisible(!decisions_.hasPayload);
  body_->setVisible(decisions_.hasPayload);
  syncTicker();
  if (decisions_.hasPayload) {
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
    if (beat) table.targetView = readView(beat->target);
    table.turn = state_->payload()->turn;
    table.mySeat = me;
    table.roster = inputs_.port->players();
    table.emotes = reactions_->emotes();
    table.stickers = reactions_->stickers();
    for (const auto& [seat, id] : inputs_.seatUserIds) table.userIds[seat] = QString::fromStdString(id);
    table.muted = inputs_.seatMuted;
    table.voice = inputs_.voice;
    if (inputs_.userAvatarAsset) table.ownAvatarAsset = inputs_.userAvatarAsset->toStdString();
    table.trickSweep = decisions_.trickSweep;
    table.presentedHighestBid = presentedHighestBid(view, play);
    if (play && play->kind == YornPlayKind::bidMade && play->seat && *play->seat != me) {
      table.animatingBidder = play->seat;
    }
    table_->setInputs(std::move(table));

    std::vector<Card> shown = decisions_.hand;
    hand_->setInputs(InteractiveHandInputs{shown, decisions_.cardInFlight, decisions_.legalCards,
                                           decisions_.handEnabled, std::nullopt});
  }
  biddingLabel_->setVisible(decisions_.hasPayload && decisions_.biddingLabel);
  // The own reaction on show hides the picker until it expires.
  picker_->setVisible(decisions_.hasPayload && !reactions_->hasActiveReaction(mySeat()));
  syncOverlays();
  syncHandOver();
  syncMenu();
  toast_.sync();
  layoutFrame();
  syncScoreLine();
  syncFx();
}

void YornPlayerGameScreen::syncScoreLine() {
  scoreLine_->setVisible(decisions_.hasPayload && decisions_.scoreLineShown);
  if (!decisions_.hasPayload || !decisions_.scoreLineShown) return;
  const yorn::PlayerView& view = *view_;
  const int own = mySeat() & 1;
  const YornPlay* play = decisions_.play.get();
  const double t = beatProgress();

  StackCaps caps = stackCapacities(view, own);
  std::optional<double> emergence;
  const bool capChange = play && play->kind == YornPlayKind::bidMade && play->seat && play->amount && caps_.after();
  if (capChange) {
    const bool ownBid = *play->seat == mySeat();
    if (const auto c = capChangeProgress(t, ownBid)) {
      caps = *caps_.after();
      emergence = *c;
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
  if (decisions_.handWonBeat) {
    inputs.feedProgress = t;
    std::optional<int> team = play->team;
    if (!team) {
      if (const auto outcome = yornComputeOutcome(view)) team = outcome->awardedTeam;
    }
    inputs.feedFromLeft = team.value_or(own) == own;
  }
  inputs.emergence = emergence;
  scoreLine_->setKeys(stackKeys_[static_cast<std::size_t>(own)], stackKeys_[static_cast<std::size_t>(1 - own)],
                      badgeKey_);
  scoreLine_->setInputs(inputs);
}

std::optional<QPointF> YornPlayerGameScreen::centerOf(const LocatorKey& key) const {
  const std::optional<QRectF> box = LocatorRegistry::instance().rectIn(key, this);
  if (!box) return std::nullopt;
  return box->center();
}

std::optional<QPointF> YornPlayerGameScreen::flightOrigin(int seat) const {
  if (seat != mySeat()) return centerOf(seatKeys_.ring[static_cast<std::size_t>(seat % 6)]);
  const YornPlay* play = decisions_.play.get();
  if (play && play->kind == YornPlayKind::cardPlayed && play->seat == seat && releasePoint_) return releasePoint_;
  return centerOf(handKey_);
}

void YornPlayerGameScreen::syncFx() {
  const std::optional<ActiveTween>& beat = state_->active();
  if (!decisions_.hasPayload || !beat || !decisions_.play) {
    fx_->hide();
    return;
  }
  const yorn::PlayerView& view = *view_;
  YornFxInputs in;
  in.play = decisions_.play;
  in.durationMs = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(beat->duration).count());
  in.targetView = readView(beat->target);
  in.mySeat = mySeat();
  in.dealerSeat = view.dealerSeat;
  in.tricksWon = view.tricksWon;
  in.caps = stackCapacities(view, mySeat() & 1);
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
  in.at.stackDotCenter = [this](int team, int dot, int slots, bool alignEnd) -> std::optional<QPointF> {
    if (team < 0 || team > 1) return std::nullopt;
    const auto global = teamStackDotCenterGlobal(alignEnd, dot, slots, stackKeys_[static_cast<std::size_t>(team)]);
    if (!global) return std::nullopt;
    return fromGlobal(this, *global);
  };
  in.at.badgeCenter = [this] { return centerOf(badgeKey_); };
  in.at.handCenter = [this] { return centerOf(handKey_); };
  std::vector<int> playOrder;
  for (const TrickPlay& p : view.currentTrick.plays) {
    playOrder.push_back(p.seat);
    in.trickCards[p.seat] = p.card;
  }
  std::vector<int> positions;
  for (YornSeatPos pos : kYornSeatPositions) positions.push_back(yornSeatAt(pos, mySeat()));
  in.trickPaintOrder = trickCardPaintOrder(playOrder, positions);
  in.layout = GameLayout::of(this);
  fx_->setInputs(std::move(in));
  fx_->setProgress(beatProgress());
  fx_->show();
  fx_->raise();
}

void YornPlayerGameScreen::syncOverlays() {
  std::optional<yorn::PlayerView> view = decisions_.hasPayload ? view_ : std::nullopt;
  const int dealer = view ? view->dealerSeat : 0;
  const auto handoff = [this, dealer]() {
    return LocatorRegistry::instance().globalCenter(seatKeys_.ring[static_cast<std::size_t>(((dealer % 6) + 6) % 6)]);
  };

  std::optional<QString> cutKey;
  if (view && decisions_.ownCut) {
    cutKey = "cut-" + QString::number(view->handNumber);
  } else if (view && decisions_.waitingCut) {
    cutKey = "cut-waiting-" + QString::number(view->handNumber);
  } else if (decisions_.cutReplay) {
    cutKey = "cut-replay-" + QString::number(state_->active()->id);
  }
  cut_.sync(cutKey, [&]() -> QWidget* {
    CutDeckOptions options;
    options.deckLength = kDeckSize;
    options.showTitle = true;
    if (decisions_.ownCut) {
      options.cutterName = nameOf(view->turnSeat);
      options.interactive = true;
      options.onCut = [this](int index) { act(CutDeckAction{index}); };
      options.handoffTarget = handoff;
    } else if (decisions_.waitingCut) {
      options.cutterName = nameOf(view->turnSeat);
      options.suppressAutoCut = true;
      options.onCut = [](int) {};
    } else {
      const YornPlay& play = *decisions_.play;
      const std::int64_t beatId = state_->active()->id;
      const int index = play.cutIndex.value_or(kReplayCutIndexWhenMissing);
      options.cutterName = nameOf(play.seat);
      options.chooseCutPoint = [index](std::int64_t) { return static_cast<std::int64_t>(index); };
      options.handoffTarget = handoff;
      QPointer<YornPlayerGameScreen> self(this);
      options.onCut = [self, beatId](int) {
        if (!self) return;
        self->finishedReplayId_ = beatId;
        self->rebuild();
      };
    }
    auto* overlay = new CutDeckOverlay(std::move(options), this, frames_);
    overlay->show();
    return overlay;
  });

  std::optional<QString> bidKey;
  if (view && decisions_.ownBid) bidKey = "bid-" + QString::number(state_->seq());
  bid_.sync(bidKey, [&]() -> QWidget* {
    auto* panel = new BidPanel([this](int amount) { act(PlaceBidAction{amount}); },
                               [this] { act(PassBidAction{}); }, this, frames_);
    BidPanelInputs inputs;
    inputs.biddingRound = view->biddingRound;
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
    if (view->pendingKavroSeat && *view->pendingKavroSeat >= 0 && *view->pendingKavroSeat < 6) {
      asker = seatKeys_.ring[static_cast<std::size_t>(*view->pendingKavroSeat)];
    }
    auto* prompt = new YornKavroPrompt([this](Suit suit) { act(DeclareKavroAction{suit}); }, badgeKey_, asker, this, frames_);
    prompt->show();
    return prompt;
  });
}

void YornPlayerGameScreen::syncHandOver() {
  const std::optional<ActiveTween>& beat = state_->active();
  const int me = mySeat();
  const bool offline = static_cast<bool>(inputs_.onRestart);
  if (!decisions_.hasPayload || (!decisions_.handOverPlay && !decisions_.matchOverAtRest)) {
    handOver_.sync(std::nullopt, {});
    return;
  }
  const yorn::PlayerView& view = *view_;
  const yorn::MatchState& match = *display_;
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
    const int winner = payload.winner.value_or(0);
    inputs.onShare = [this, winner] { shareMatchResult(winner); };
    inputs.busy = sharing_;
    auto* banner = qobject_cast<YornMatchOverBanner*>(
        handOver_.sync(QStringLiteral("match"), [&]() -> QWidget* { return new YornMatchOverBanner(inputs, this, frames_); }));
    if (banner != nullptr) banner->setInputs(inputs);
    if (QWidget* layer = handOver_.widget()) layer->show();
    return;
  }
  const YornPlay& play = *decisions_.handOverPlay;
  HandOverInfo info;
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
  info.awardedLeads = info.awardedTeam == match.leadingTeam;
  YornHandOverBannerInputs inputs;
  inputs.info = info;
  inputs.viewerSeat = me;
  if (decisions_.handWonBeat) inputs.entrance = beatProgress();
  const YornPlayPtr held = decisions_.handOverPlay;
  inputs.onShare = [this, held] { shareHandResult(*held); };
  inputs.onClose = [this] { player_->finishBeat(); };
  inputs.busy = sharing_;
  // One banner from the hand-won beat into its hold (the hold is its trail).
  const std::int64_t handId = beat->id - (decisions_.holdBeat ? 1 : 0);
  auto* banner = qobject_cast<YornHandOverBanner*>(handOver_.sync(
      "handover-" + QString::number(handId), [&]() -> QWidget* { return new YornHandOverBanner(inputs, this, frames_); }));
  if (banner != nullptr) banner->setInputs(inputs);
  if (QWidget* layer = handOver_.widget()) layer->show();
}

void YornPlayerGameScreen::syncMenu() {
  menu_.sync(this, [this] { return menuActions(); });
}

TableMenuActions YornPlayerGameScreen::menuActions() {
  TableMenuActions actions;
  actions.onDismiss = [this] {
    menu_.close();
    rebuild();
  };
  actions.onShareInvite = inputs_.onShareInvite;
  if (inputs_.onRestart) actions.onRestart = [this] { handleRestart(); };
  actions.onLeave = [this] { quit(); };
  actions.voice = inputs_.voice;
  actions.voicePreference = inputs_.voicePreference;
  return actions;
}

void YornPlayerGameScreen::layoutFrame() {
  const QRect whole = rect();
  backdrop_->setGeometry(whole);
  backdrop_->lower();
  body_->setGeometry(whole);
  spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);

  const GameLayout layout = GameLayout::forWindow(QSizeF(size()));
  int y = kTopGap;
  const double ledgerWidth = std::min(width() - 32.0, kLedgerMaxWidth);
  ledger_->setPanelWidth(ledgerWidth);
  ledger_->placeBox(QPointF((width() - ledgerWidth) / 2, y));
  y += static_cast<int>(LedgerPanel::kHeight);
  // The score line's slot: 1 + the larger of the avatar unit and the first gap.
  const int lineHeight = 1 + static_cast<int>(std::max(layout.badgeSize, 16.0));
  scoreLine_->setGeometry(QRect(16, y, std::max(0, width() - 32), lineHeight));
  y += lineHeight + kBodyGap;
  hand_->setScale(layout.scale);
  // The gap under the row holds the disabled row's sink, so a sunken hand
  // keeps its cards' bottom edges inside the window.
  const int handHeight =
      static_cast<int>(std::ceil(hand_->handHeight() + std::max<double>(kBottomGap, hand_->disabledSink())));
  const int handTop = height() - handHeight;
  tableRegion_ = QRect(0, y, width(), std::max(0, handTop - y));
  table_->setGeometry(tableRegion_);
  const int side = static_cast<int>(GameOptionsButton::kSize);
  corner_->setGeometry(QRect(tableRegion_.right() + 1 - kCornerRight - side, tableRegion_.top(), side, side));
  hand_->placeRow(QRectF(0, handTop, width(), hand_->handHeight()));
  fx_->setGeometry(whole);
  fx_->raise();
  biddingLabel_->setGeometry(QRect(tableRegion_.center().x() - 80, tableRegion_.center().y() - 12, 160, 24));
  biddingLabel_->raise();
  // The banners stand over the whole screen: their wash and a sweep's
  // confetti would be cut at straight lines at the table region's edges.
  if (QWidget* layer = handOver_.widget()) {
    layer->setGeometry(whole);
    layer->raise();
  }
  // The bid panel and the trump prompt stand over the table, clear of the
  // hand the player looks at while choosing.
  // The picker is laid out first: the bid panel keeps clear of its controls.
  picker_->setGeometry(whole);
  const int rowTop = static_cast<int>(std::floor(hand_->mapTo(this, QPointF(0, hand_->rowTop())).y()));
  placeBidPanel(rowTop);
  if (auto* prompt = qobject_cast<SuitSelectPrompt*>(kavro_.widget())) {
    prompt->setGeometry(whole);
    double ceilY = tableRegion_.top();
    if (const SeatAvatar* top = table_->seatWidget(yornSeatAt(YornSeatPos::top, mySeat()))) {
      ceilY = seatKeepOut(top->geometry(), top->mapTo(this, top->boxRect().topLeft())).bottom();
    }
    const double shift = promptShift(prompt->currentLayout().panel, ceilY, rowTop - 4);
    prompt->setGeometry(whole.translated(0, static_cast<int>(std::round(shift))));
    prompt->raise();
  }
  // The picker (its closed area lets taps through to the table and banners)
  // stands over the prompts: the own bid never takes it away. The cut
  // overlay is a dialog and stands over it.
  picker_->raise();
  if (QWidget* overlay = cut_.widget()) {
    overlay->setGeometry(whole);
    overlay->raise();
  }
  // The menu's button stays usable while a prompt waits for the player; the
  // open reaction tray stands over it.
  corner_->raise();
  if (picker_->isOpen()) picker_->raise();
  menu_.place(whole);
  toast_.place(width());
}

void YornPlayerGameScreen::resizeEvent(QResizeEvent*) { layoutFrame(); }

void YornPlayerGameScreen::mouseReleaseEvent(QMouseEvent* event) {
  QWidget* layer = bid_.widget();
  const BidPanel* panel = bidPanel();
  QWidget* at = childAt(event->position().toPoint());
  const bool besidePanel =
      layer != nullptr && at != nullptr && (at == layer || layer->isAncestorOf(at)) &&
      (panel == nullptr || !panel->currentLayout().panel.contains(panel->mapFrom(this, event->position())));
  if (besidePanel && event->button() == Qt::LeftButton && table_->tapAt(table_->mapFrom(this, event->position()))) {
    event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void YornPlayerGameScreen::onHandPlay(const Card& card, std::optional<QPointF> release) {
  releasePoint_.reset();
  if (release && isVisible()) releasePoint_ = fromGlobal(this, *release);
  act(PlayCardAction{card});
}

void YornPlayerGameScreen::act(YornAction action) { player_->act(PlayerAction{std::move(action)}); }

void YornPlayerGameScreen::openMenu() {
  menu_.open();
  rebuild();
}

bool YornPlayerGameScreen::closeMenu() {
  if (!menu_.isOpen()) return false;
  menu_.close();
  rebuild();
  return true;
}

// The bidding panel stands at the alignment (0, 0.4) of the table where it
// fits: inside the band between the top seat and the own seat, clear of the
// whole own seat (a gap above it) where the band has room, else over the own
// seat's strip while that strip is empty; always clear of the menu's button
// and the reaction picker's controls, which stay usable during the own bid.
// A band too short for the panel gets it in its middle.
void YornPlayerGameScreen::placeBidPanel(int rowTop) {
  QWidget* overlay = bid_.widget();
  if (overlay == nullptr) return;
  double bandTop = tableRegion_.top();
  double clearBottom = rowTop;  // clear of the whole own seat
  double bandBottom = rowTop;   // clear of what the own seat shows
  const SeatAvatar* top = table_->seatWidget(yornSeatAt(YornSeatPos::top, mySeat()));
  const SeatAvatar* own = table_->seatWidget(yornSeatAt(YornSeatPos::bottom, mySeat()));
  if (top != nullptr && own != nullptr) {
    bandTop = seatKeepOut(top->geometry(), top->mapTo(this, top->boxRect().topLeft())).bottom();
    const QPointF ownAt = own->mapTo(this, own->boxRect().topLeft());
    const QRectF ownRoom = seatKeepOut(own->geometry(), ownAt);
    // The own seat's strip is empty unless it shows its bid.
    bandBottom = own->options().showRoleMark ? ownRoom.top() : ownAt.y() + own->geometry().stripHeight;
    clearBottom = std::min(ownAt.y(), bandBottom) - kBidPanelSeatGap;
  }
  // The widget keeps room on both sides of the band's middle for the wash
  // around the panel.
  const double middle = (bandTop + bandBottom) / 2;
  const double half = std::max(0.0, std::min(middle, rowTop - middle));
  overlay->setGeometry(QRectF(0, middle - half, width(), 2 * half).toAlignedRect());
  overlay->raise();
  BidPanel* panel = bidPanel();
  if (panel == nullptr) return;
  const QRectF box = bidPanelLayout(QSizeF(size()), GameLayout::of(this).badgeSize).panel;
  const double aligned = tableRegion_.top() + (tableRegion_.height() - box.height()) / 2 * (1 + kBidPanelAlignY);
  // The corner and the picker's controls stand at the sides: one in the
  // panel's column takes the band's top or bottom off.
  const std::array<QRect, 2> controls{corner_->geometry(),
                                      picker_->controlsRect().translated(picker_->pos())};
  const auto placedIn = [&](double from, double to) -> std::optional<double> {
    const QRectF column(box.left() - kBidPanelSeatGap, from, box.width() + 2 * kBidPanelSeatGap,
                        std::max(0.0, to - from));
    const double centre = (from + to) / 2;
    for (const QRect& control : controls) {
      if (control.isEmpty() || !column.intersects(QRectF(control))) continue;
      if (control.center().y() < centre) {
        from = std::max(from, control.bottom() + 1 + kBidPanelSeatGap);
      } else {
        to = std::min(to, control.top() - kBidPanelSeatGap);
      }
    }
    if (box.height() > to - from) return std::nullopt;
    return std::clamp(aligned, from, to - box.height());
  };
  std::optional<double> panelTop = placedIn(bandTop, clearBottom);
  if (!panelTop) panelTop = placedIn(bandTop, bandBottom);
  if (!panelTop) panelTop = (bandTop + bandBottom - box.height()) / 2;
  panel->setPanelTop(*panelTop - overlay->y());
}

void YornPlayerGameScreen::setToast(std::optional<QString> text, int ms) {
  toast_.show(std::move(text), ms);
  rebuild();
}

void YornPlayerGameScreen::showKickedToast(int seat, const std::string& reason) {
  setToast(kickedToastText(inputs_.port->players(), seat, reason), kKickToastMs);
}

void YornPlayerGameScreen::reportHandIfNeeded(const MatchViewPayload& target, const YornPlay& play,
                                              std::int64_t beatId) {
  if (reportedHandId_ == beatId) return;
  std::optional<int> team = play.team;
  std::optional<int> points = play.points;
  if (!team || !points) {
    if (const auto outcome = yornComputeOutcome(*view_)) {
      if (!team) team = outcome->awardedTeam;
      if (!points) points = outcome->points;
    }
  }
  if (!team || !points) return;
  reportedHandId_ = beatId;
  track(QStringLiteral("round_completed"), {{"game_type", "yorn"}, {"mode", inputs_.mode}});
  const int myTeam = mySeat() & 1;
  // The running beat's target: the presented payload is still the one before the hand.
  const bool complete = target.status == MatchStatus::complete;
  if (complete) {
    if (inputs_.onMatchFinished) inputs_.onMatchFinished();
    track(QStringLiteral("game_completed"),
          {{"game_type", "yorn"}, {"mode", inputs_.mode}, {"won", myTeam == target.winner.value_or(*team)}});
  }
  const LedgerLead before{display_->leadingTeam, display_->lead};
  const LedgerLead after = ledgerAfterHand(before, *team, *points);
  YornHandReport report;
  report.awardedTeam = *team;
  report.connectivity = inputs_.mode == QLatin1String("online") ? GcConnectivity::online : GcConnectivity::offline;
  report.lead = after.lead;
  report.previousLead = before.lead;
  report.leadingTeam = after.leadingTeam;
  report.previousLeadingTeam = before.leadingTeam;
  report.matchComplete = complete;
  report.matchKey = inputs_.gcMatchKey;
  report.matchWinner = target.winner;
  report.ownTeam = myTeam;
  report.botLevel = inputs_.aiLevel;
  if (inputs_.reportHand) {
    inputs_.reportHand(report);
  } else {
    gameCenterReporter().reportYornHand(report);
  }
}

void YornPlayerGameScreen::shareMatchResult(int winnerTeam) {
  runShare(yornMatchShareMessage(winnerTeam == (mySeat() & 1)));
}

void YornPlayerGameScreen::shareHandResult(const YornPlay& play) {
  if (!play.team || !play.points || !display_) return;
  const bool won = *play.team == (mySeat() & 1);
  const bool leads = *play.team == display_->leadingTeam;
  runShare(yornHandShareMessage(handEffectCopy(won, leads, *play.points), won, leads, *play.points));
}

void YornPlayerGameScreen::runShare(const QString& text) {
  if (sharing_) return;
  shareWhilePaused(
      this, *player_, body_, text, QStringLiteral("3v3"),
      [this](bool sharing) {
        sharing_ = sharing;
        rebuild();
      },
      "YornPlayerGameScreen");
}

void YornPlayerGameScreen::showOwnReaction(const QString& code, bool sticker) {
  if (sticker) {
    reactions_->showSticker(mySeat(), code);
    inputs_.port->sendSticker(code.toStdString());
  } else {
    reactions_->showEmote(mySeat(), code);
    inputs_.port->sendEmote(code.toStdString());
  }
}

void YornPlayerGameScreen::handleRestart() {
  menu_.close();
  finishedReplayId_.reset();
  feedVector_ = QPointF();
  feedBeatId_.reset();
  caps_.reset();
  reportedHandId_.reset();
  rebuild();
  if (inputs_.onRestart) inputs_.onRestart();
}

void YornPlayerGameScreen::quit() {
  if (inputs_.onExit) inputs_.onExit();
}

}  // namespace zolv
