/*
 * The four-seat game screen. An event player feeds a presented state, and each change of that
 * state calls rebuild. rebuild first derives a decisions record from the payload and the active
 * beat, then syncs the keyed cut and trump overlays, the round or match banner, the menu and the
 * toast, and finally lays out and stacks every layer. Gestures from the hand, the cut overlay and
 * the trump prompt become actions passed to the event player. Sharing pauses the player until the
 * share future ends; shutDown, also run by the destructor, stops the timer, disposes the player,
 * detaches reactions and disconnects from the state.
 */
#include "player/player_game_screen.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/round.h"
#include "game_center/reporter.h"
#include "platform/analytics.h"
#include "player/event_player.h"
#include "player/presented_state.h"
#include "player/widgets/interactive_hand.h"
#include "theme.h"
#include "widgets/cut_deck.h"
#include "widgets/game_layout.h"
#include "widgets/kit_fonts.h"
#include "widgets/options_menu.h"
#include "widgets/playing_card.h"
#include "widgets/result_banners.h"
#include "widgets/score_panel.h"
#include "widgets/share_result.h"
#include "widgets/table_backdrop.h"
#include "widgets/top_banner.h"
#include "widgets/trump_prompt.h"

namespace zolv {

namespace {

constexpr int kTopGap = 8;
constexpr int kBodyGap = 8;
constexpr int kBottomGap = 6;
constexpr int kCornerRight = 4;
constexpr double kSpinnerSize = 36;

// Where a seat sits around the felt, counted from the own seat.
QPointF seatAnchor(int relative, QSizeF area) {
  // Relative 0 (the own seat) is bottom centre, 1 the right edge and 2 top centre. Every other
  // value, 3 included, gives the left edge, 26 or 70 px in from the border.
  switch (relative) {
    case 0:
      return {area.width() / 2, area.height() - 26};
    case 1:
      return {area.width() - 70, area.height() / 2};
    case 2:
      return {area.width() / 2, 26};
    default:
      return {70, area.height() / 2};
  }
}

// Adding 4 after the first % keeps negative differences in 0..3: seat 1 seen from seat 3 gives ((1
// - 3) % 4 + 4) % 4 = 2, the top.
int relativeSeat(int seat, int mySeat) { return ((seat - mySeat) % 4 + 4) % 4; }

}  // namespace

// The felt region: the four seats with their names and the trick in the
// middle.
class PlayerGameScreen::TableArea : public QWidget {
 public:
  // Transparent for mouse events, so taps over the felt reach the widgets beneath it.
  explicit TableArea(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

  struct Inputs {
    std::optional<PlayerView> view;
    std::vector<QString> names;
    int mySeat = 0;
    std::optional<int> activeSeat;
    std::optional<int> hiddenSlot;  // a card flies there right now
    std::optional<QString> trumpLabel;
  };

  void setInputs(Inputs inputs) {
    inputs_ = std::move(inputs);
    update();
  }

  // In this widget's coordinates; seatCenterGlobal maps it to global for the cut hand-off.
  QPointF seatCenter(int seat) const { return seatAnchor(relativeSeat(seat, inputs_.mySeat), size()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Nothing is drawn until the first view is set.
    if (!inputs_.view) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PlayerView& view = *inputs_.view;
    const GameLayout layout = GameLayout::of(this);
    const CardSize card = layout.tableCard();
    const QPointF middle(width() / 2.0, height() / 2.0);
    for (int seat = 0; seat < 4; ++seat) {
      const QPointF at = seatCenter(seat);
      const bool active = inputs_.activeSeat == seat;
      // Even seats use the team teal and odd seats the accent colour. The active seat instead gets
      // a thicker yellow outline.
      const QColor team = QColor::fromRgba((seat & 1) == 0 ? palette::teamTeal : palette::accent);
      const QRectF pill(at.x() - 62, at.y() - 15, 124, 30);
      painter.setPen(QPen(active ? QColor(0xFF, 0xCF, 0x40) : team, active ? 2.5 : 1.2));
      painter.setBrush(QColor(0, 0, 0, 110));
      painter.drawRoundedRect(pill, 15, 15);
      QString name = seat < static_cast<int>(inputs_.names.size()) ? inputs_.names[seat] : QString();
      if (seat == view.hakemSeat) name += QStringLiteral(" \u2605");
      fonts::TextStyle style{13, 700};
      // Font shrunk so the name fits the pill's 124 px less 16 px of padding.
      style = fonts::fittedToWidth(name, style, pill.width() - 16);
      fonts::paintCentred(painter, name, style, pill.center(), QColor::fromRgba(palette::textPrimary));
    }
    for (const TrickPlay& play : view.currentTrick.plays) {
      // The seat whose card is in flight is skipped, so that card is not drawn twice while it
      // animates.
      if (inputs_.hiddenSlot == play.seat) continue;
      const QPointF towards = seatCenter(play.seat) - middle;
      // Each trick card sits 38% of the way from the middle toward its seat's pill. With the own
      // seat at the bottom (y = h - 26), the own card lands 0.38 × (h/2 - 26) below the centre.
      const QPointF slot = middle + towards * 0.38;
      painter.save();
      painter.translate(slot - QPointF(card.width / 2, card.height / 2));
      PlayingCardFace::paint(painter, play.card, card, CardFaceFlags{false, false, true});
      painter.restore();
    }
    if (inputs_.trumpLabel) {
      fonts::paint(painter, *inputs_.trumpLabel, fonts::TextStyle{13, 700}, QPointF(12, 8),
                   QColor::fromRgba(palette::textPrimary));
    }
  }

 private:
  Inputs inputs_;
};

namespace {

// The spinner shown until the first snapshot.
class Spinner : public QWidget {
 public:
  explicit Spinner(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(static_cast<int>(kSpinnerSize), static_cast<int>(kSpinnerSize));
    // 16 ms ticks advancing 6° each: a full turn takes 60 ticks, about 0.96 s. The timer runs only
    // while the spinner is shown.
    timer_.setInterval(16);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      angle_ = (angle_ + 6) % 360;
      update();
    });
  }

 protected:
  void showEvent(QShowEvent*) override { timer_.start(); }
  void hideEvent(QHideEvent*) override { timer_.stop(); }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(PlayerGameScreen::kSpinnerColor), 3.5, Qt::SolidLine, Qt::RoundCap));
    // Qt arc angles are in sixteenths of a degree. The start angle decreases with each tick, so
    // the 270° arc turns clockwise.
    painter.drawArc(QRectF(3, 3, kSpinnerSize - 6, kSpinnerSize - 6), -angle_ * 16, 270 * 16);
  }

 private:
  QTimer timer_;
  int angle_ = 0;
};

}  // namespace

PlayerGameScreen::PlayerGameScreen(PlayerGameScreenInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)) {
  // The port is required before anything else, because the event player, decide and the overlays
  // all call through it.
  if (!inputs_.port) throw std::invalid_argument("PlayerGameScreen needs a port");
  state_ = std::make_unique<PresentedState>();
  // The player is given the playbook, port, presented state and scheduler. Every state change then
  // funnels into rebuild.
  player_ = std::make_unique<EventPlayer>(kavroPlaybook(), *inputs_.port, *state_, inputs_.scheduler);
  connect(state_.get(), &PresentedState::changed, this, [this] { rebuild(); });

  backdrop_ = new TableBackdrop(inputs_.tableBackground, this);
  body_ = new QWidget(this);
  body_->setAttribute(Qt::WA_TranslucentBackground);
  scorePanel_ = new ScorePanel(body_);
  table_ = new TableArea(body_);
  hand_ = new InteractiveHand(body_);
  // The release point is stored before acting, so it is already set while the action is handled.
  hand_->setPlayCallback([this](const Card& card, std::optional<QPointF> fromGlobal) {
    lastRelease_ = fromGlobal;
    onHandPlay(card);
  });
  corner_ = new GameOptionsCorner([this] { openMenu(); }, body_);
  spinner_ = new Spinner(this);
  toast_ = new TopToastBanner(QString(), this);
  toast_->hide();
  // Single-shot: when it fires, the text is cleared and the rebuild hides the toast.
  toastTimer_.setSingleShot(true);
  connect(&toastTimer_, &QTimer::timeout, this, [this] {
    toastText_.reset();
    rebuild();
  });
  // The first rebuild has no payload, so the spinner shows and the body stays hidden.
  rebuild();
}

PlayerGameScreen::~PlayerGameScreen() { shutDown(); }

void PlayerGameScreen::shutDown() {
  toastTimer_.stop();
  // The player is disposed before the state is disconnected.
  player_->dispose();
  // std::exchange empties detachReactions_ before calling the old detach, so the destructor's
  // shutDown after an explicit one does not detach twice.
  if (detachReactions_) std::exchange(detachReactions_, PlayerPort::Detach())();
  // After this, state changes no longer reach rebuild on this screen.
  disconnect(state_.get(), nullptr, this, nullptr);
}

std::optional<std::string> PlayerGameScreen::start() {
  // A player start failure is returned as is, and no reactions are attached.
  if (std::optional<std::string> failure = player_->start()) return failure;
  // Reactions only reach an online table; elsewhere this installs nothing.
  if (!detachReactions_) {
    ReactionHandlers handlers;
    handlers.onSeatKicked = [this](int seat, const std::string& reason) { showKickedToast(seat, reason); };
    detachReactions_ = inputs_.port->attachReactions(std::move(handlers));
  }
  return std::nullopt;
}

int PlayerGameScreen::mySeat() const { return inputs_.port->mySeat(); }

QString PlayerGameScreen::nameOf(std::optional<int> seat) const {
  // No seat gives "?"; a seat no listed player holds gives "Seat N", e.g. "Seat 2".
  if (!seat) return QStringLiteral("?");
  for (const PlayerInfo& player : inputs_.port->players()) {
    if (player.seat == *seat) return QString::fromStdString(player.name);
  }
  return QStringLiteral("Seat ") + QString::number(*seat);
}

// These return null when the slot is empty or holds another type. The round and match banners
// share one slot, so at most one of the two is non-null.
CutDeckOverlay* PlayerGameScreen::cutOverlay() const { return cut_.as<CutDeckOverlay>(); }
TrumpPrompt* PlayerGameScreen::trumpPrompt() const { return trump_.as<TrumpPrompt>(); }
RoundOverBanner* PlayerGameScreen::roundOverBanner() const { return roundEnd_.as<RoundOverBanner>(); }
MatchOverBanner* PlayerGameScreen::matchOverBanner() const { return roundEnd_.as<MatchOverBanner>(); }

std::optional<QPoint> PlayerGameScreen::handCardCenter(const Card& card) const {
  const std::optional<QPointF> global = hand_->globalCenterOf(card);
  if (!global) return std::nullopt;
  return mapFromGlobal(global->toPoint());
}

// Every per-rebuild flag comes from the payload and the active beat, and this method also feeds
// the table, score panel and hand. The later sync steps read decisions_ and the state. An
// unreadable view is handled like no payload, which keeps the spinner up.
void PlayerGameScreen::decide() {
  KavroScreenDecisions d;
  const std::optional<MatchViewPayload>& payload = state_->payload();
  d.hasPayload = payload.has_value();
  if (!payload) {
    decisions_ = std::move(d);
    return;
  }
  PlayerView view;
  try {
    view = PlayerView::fromJson(payload->view);
  } catch (const std::exception& error) {
    qWarning() << "PlayerGameScreen: unreadable view:" << error.what();
    d.hasPayload = false;
    decisions_ = std::move(d);
    return;
  }
  const std::optional<ActiveTween>& beat = state_->active();
  if (beat) d.play = std::dynamic_pointer_cast<const KavroPlay>(beat->play);
  // Silent plays are dropped, so no flag below reacts to them.
  if (d.play && d.play->kind == PlayKind::silent) d.play.reset();
  const bool canAct = player_->canAct();
  d.handEnabled = canAct && view.phase == RoundPhase::playing;
  // The own cut needs canAct. Waiting is shown only when no beat runs, so a beat such as another
  // seat's cut replay keeps the waiting overlay away.
  d.ownCut = canAct && view.phase == RoundPhase::awaitingCut;
  d.waitingCut = !d.ownCut && !beat && view.phase == RoundPhase::awaitingCut;
  d.trumpChoice = canAct && view.phase == RoundPhase::awaitingTrump;
  haptic_.update(d.handEnabled || d.trumpChoice);
  // The replay is shown until its overlay sets finishedReplayId_ to this beat's id. Without this
  // check, the replay would be offered again on every rebuild of the same beat.
  d.cutReplay = d.play && d.play->kind == PlayKind::deckCut && d.play->seat && *d.play->seat != mySeat() &&
                finishedReplayId_ != beat->id;
  // The lead suit is the first trick card's suit, and none for an empty trick.
  const std::optional<Suit> lead =
      view.currentTrick.plays.empty() ? std::nullopt : std::optional<Suit>(view.currentTrick.plays.front().card.suit);
  d.hand = suitOrder_.sort(view.ownHand);
  if (d.handEnabled) {
    d.legalCards = legalMoves(view.ownHand, lead);
    // The port may narrow the legal cards further; only cards present in both lists stay.
    if (const auto constrained = inputs_.port->constrainedLegalCards()) {
      std::erase_if(d.legalCards, [&](const Card& card) {
        return std::find(constrained->begin(), constrained->end(), card) == constrained->end();
      });
    }
  }
  if (const auto directive = inputs_.port->tutorialDirective()) d.directive = QString::fromStdString(*directive);
  if (d.play && d.play->kind == PlayKind::cardPlayed && d.play->seat == mySeat()) d.cardInFlight = d.play->card;
  // Shown only while no trump is set: position 11 reads "11th", and any other position "13th".
  if (!view.trumpSuit && view.deferredTrumpPosition) {
    d.deferredLabel = *view.deferredTrumpPosition == 11 ? QStringLiteral("11th") : QStringLiteral("13th");
  }
  d.roundWonBeat = d.play && d.play->kind == PlayKind::roundWon;
  d.holdBeat = d.play && d.play->kind == PlayKind::roundOverHold;
  // Both the round-won beat and its hold beat keep the round's play, so the round banner lasts
  // across the two beats.
  if (d.roundWonBeat || d.holdBeat) d.heldRoundPlay = d.play;
  // The match ends with this round when the beat's target is complete. At rest, the payload's own
  // status decides instead.
  d.matchEndsWithRound = d.heldRoundPlay && beat->target.status == MatchStatus::complete;
  d.matchOverAtRest = payload->status == MatchStatus::complete && !beat;
  decisions_ = std::move(d);

  // reportRoundIfNeeded guards on the beat id, so a rebuild during the same beat does not report
  // again.
  if (decisions_.roundWonBeat) reportRoundIfNeeded(*decisions_.play, beat->id, beat->target);
  if (decisions_.roundWonBeat && feedBeatId_ != beat->id) feedBeatId_ = beat->id;

  // The table region.
  TableArea::Inputs table;
  table.view = view;
  for (int seat = 0; seat < 4; ++seat) table.names.push_back(nameOf(seat));
  table.mySeat = mySeat();
  // Seats are highlighted only at rest: the hakem while a cut or trump is awaited, the turn seat
  // while playing, and none during a beat or in any other phase.
  if (!beat) {
    if (view.phase == RoundPhase::awaitingTrump || view.phase == RoundPhase::awaitingCut) {
      table.activeSeat = view.hakemSeat;
    } else if (view.phase == RoundPhase::playing) {
      table.activeSeat = view.turnSeat;
    }
  }
  if (decisions_.play && decisions_.play->kind == PlayKind::cardPlayed) table.hiddenSlot = decisions_.play->seat;
  if (view.trumpSuit) {
    table.trumpLabel = QStringLiteral("Trump: ") + QString::fromStdString(suitSymbol(*view.trumpSuit));
  } else if (decisions_.deferredLabel) {
    table.trumpLabel = QStringLiteral("Trump: ") + *decisions_.deferredLabel;
  }
  table_->setInputs(std::move(table));

  std::vector<int> roundWins = view.roundWins;
  // While a round's play is held, the score shows the target view's wins, which already include
  // that round.
  if (decisions_.heldRoundPlay) roundWins = PlayerView::fromJson(beat->target.view).roundWins;
  scorePanel_->setRoundWins(roundWins, mySeat());
  ScoringSide side = ScoringSide::none;
  if (decisions_.heldRoundPlay && decisions_.heldRoundPlay->team) {
    // Teams are seat parity: seats 0 and 2 are team 0, seats 1 and 3 team 1. The side is ours when
    // the held team equals mySeat() & 1.
    side = *decisions_.heldRoundPlay->team == (mySeat() & 1) ? ScoringSide::ours : ScoringSide::theirs;
  }
  scorePanel_->setScoringSide(side);
  InteractiveHandInputs hand;
  hand.cards = decisions_.hand;
  hand.inFlight = decisions_.cardInFlight;
  hand.legalCards = decisions_.legalCards;
  hand.enabled = decisions_.handEnabled;
  if (decisions_.handEnabled) hand.directive = decisions_.directive;
  hand_->setInputs(std::move(hand));
}

// Order matters: decide fills decisions_, which every sync reads. layoutFrame comes last so that
// overlays and banners created in this pass get their geometry and stacking.
void PlayerGameScreen::rebuild() {
  decide();
  spinner_->setVisible(!decisions_.hasPayload);
  body_->setVisible(decisions_.hasPayload);
  syncOverlays();
  syncRoundEnd();
  syncMenu();
  syncToast();
  layoutFrame();
}

void PlayerGameScreen::syncOverlays() {
  const std::optional<MatchViewPayload>& payload = state_->payload();
  std::optional<PlayerView> view;
  if (payload && decisions_.hasPayload) view = PlayerView::fromJson(payload->view);
  // Dealer 0 when there is no view. Only the own cut and the replay use the hand-off target.
  const int dealer = view ? view->dealerSeat : 0;
  const auto handoff = [this, dealer]() { return seatCenterGlobal(dealer); };

  // The key sets the overlay's lifetime. Own and waiting cuts are keyed by round number, so they
  // survive rebuilds within a round; a replay is keyed by beat id. Moving from waiting to own in
  // the same round changes the key and builds a fresh overlay.
  std::optional<QString> cutKey;
  if (view && decisions_.ownCut) {
    cutKey = "cut-" + QString::number(view->roundNumber);
  } else if (view && decisions_.waitingCut) {
    cutKey = "cut-waiting-" + QString::number(view->roundNumber);
  } else if (decisions_.cutReplay) {
    cutKey = "cut-replay-" + QString::number(state_->active()->id);
  }
  // make runs only when the key changes, and its reference captures are used only during this
  // call.
  cut_.sync(cutKey, [&]() -> QWidget* {
    CutDeckOptions options;
    options.deckLength = 52;
    options.showTitle = true;
    if (decisions_.ownCut) {
      options.cutterName = nameOf(view->hakemSeat);
      options.interactive = true;
      options.onCut = [this](int index) { act(CutDeckAction{index}); };
      options.handoffTarget = handoff;
      options.directive = decisions_.directive;
    } else if (decisions_.waitingCut) {
      options.cutterName = nameOf(view->hakemSeat);
      options.suppressAutoCut = true;
      // The waiting overlay gets a no-op callback, so it never sends an action.
      options.onCut = [](int) {};
    } else {
      const KavroPlay& play = *decisions_.play;
      const std::int64_t beatId = state_->active()->id;
      const int index = play.cutIndex.value_or(kReplayCutIndexWhenMissing);
      options.cutterName = nameOf(play.seat);
      options.chooseCutPoint = [index](std::int64_t) { return static_cast<std::int64_t>(index); };
      options.handoffTarget = handoff;
      QPointer<PlayerGameScreen> self(this);
      // The callback may come after the screen is gone; the QPointer then makes it return.
      // Otherwise, marking the beat finished clears cutReplay on the rebuild, and the key none
      // removes the overlay.
      options.onCut = [self, beatId](int) {
        if (!self) return;
        self->finishedReplayId_ = beatId;
        self->rebuild();
      };
    }
    auto* overlay = new CutDeckOverlay(std::move(options), this);
    overlay->show();
    return overlay;
  });

  std::optional<QString> trumpKey;
  // Keyed by state_->seq(): whenever seq changes while a choice is open, a fresh prompt replaces
  // the old one.
  if (decisions_.trumpChoice) trumpKey = "trump-" + QString::number(state_->seq());
  trump_.sync(trumpKey, [&]() -> QWidget* {
    const std::optional<std::vector<Suit>> allowed = inputs_.port->allowedTrumpSuits();
    std::function<void(int)> onDefer;
    // Deferring is offered only when the port gives no allowed-suit list; with a list, onDefer
    // stays empty.
    if (!allowed) onDefer = [this](int position) { act(DeferTrumpAction{position}); };
    auto* prompt = new TrumpPrompt([this](Suit suit) { act(DeclareTrumpAction{suit}); }, std::move(onDefer),
                                   std::nullopt, allowed, decisions_.directive, this);
    prompt->show();
    return prompt;
  });
}

void PlayerGameScreen::syncRoundEnd() {
  const std::optional<ActiveTween>& beat = state_->active();
  const int me = mySeat();
  // Offline is read from the presence of a restart callback. Offline banners offer "Play Again"
  // and a quit; online ones only "Back to Home".
  const bool offline = static_cast<bool>(inputs_.onRestart);
  const auto matchInputs = [&](std::array<int, 2> wins, int winner) {
    MatchOverBannerInputs inputs;
    inputs.winningTeam = winner;
    inputs.roundWins = wins;
    inputs.viewerSeat = me;
    if (offline) {
      inputs.primaryLabel = QStringLiteral("Play Again");
      inputs.onPrimary = [this] { handleRestart(); };
      inputs.onSecondary = [this] { quit(); };
    } else {
      inputs.primaryLabel = QStringLiteral("Back to Home");
      inputs.onPrimary = [this] { quit(); };
    }
    inputs.onShare = [this, wins, winner] { shareMatchResult(wins, winner); };
    inputs.busy = sharing_;
    return inputs;
  };
  const auto winsOf = [](const MatchViewPayload& payload) {
    const std::vector<int> wins = PlayerView::fromJson(payload.view).roundWins;
    // Missing entries count as 0: wins [3] gives {3, 0}.
    return std::array<int, 2>{wins.size() > 0 ? wins[0] : 0, wins.size() > 1 ? wins[1] : 0};
  };

  if (decisions_.heldRoundPlay && decisions_.matchEndsWithRound) {
    const std::array<int, 2> wins = winsOf(beat->target);
    // The winner is the target's, else the held play's team, else team 0.
    const int winner = beat->target.winner.value_or(decisions_.heldRoundPlay->team.value_or(0));
    MatchOverBannerInputs inputs = matchInputs(wins, winner);
    auto* banner = qobject_cast<MatchOverBanner*>(roundEnd_.sync(QStringLiteral("match"), [&]() -> QWidget* {
      return new MatchOverBanner(inputs, this);
    }));
    // The "match" key keeps one banner across rebuilds, and setInputs refreshes it, e.g. its busy
    // flag while a share runs.
    if (banner != nullptr) banner->setInputs(inputs);
  } else if (decisions_.heldRoundPlay) {
    const KavroPlay& play = *decisions_.heldRoundPlay;
    RoundOverBannerInputs inputs;
    inputs.winningTeam = play.team.value_or(me & 1);
    inputs.kot = play.kot;
    inputs.gKot = play.gKot;
    std::vector<int> tricks = play.tricks.value_or(PlayerView::fromJson(state_->payload()->view).tricksWon);
    inputs.tricks = {tricks.size() > 0 ? tricks[0] : 0, tricks.size() > 1 ? tricks[1] : 0};
    inputs.viewerSeat = me;
    const KavroPlayPtr held = decisions_.heldRoundPlay;
    inputs.onShare = [this, held] { shareRoundResult(*held); };
    inputs.onClose = [this] { player_->finishBeat(); };
    inputs.busy = sharing_;
    // A hold beat takes its id minus 1, so a hold beat with id 42 uses the key "round-41" of the
    // round-won beat before it. The same banner therefore stays instead of being rebuilt.
    auto* banner = qobject_cast<RoundOverBanner*>(
        roundEnd_.sync("round-" + QString::number(beat->id - (decisions_.holdBeat ? 1 : 0)),
                       [&]() -> QWidget* { return new RoundOverBanner(inputs, this); }));
    if (banner != nullptr) banner->setInputs(inputs);
  } else if (decisions_.matchOverAtRest) {
    const MatchViewPayload& payload = *state_->payload();
    MatchOverBannerInputs inputs = matchInputs(winsOf(payload), payload.winner.value_or(0));
    auto* banner = qobject_cast<MatchOverBanner*>(roundEnd_.sync(QStringLiteral("match"), [&]() -> QWidget* {
      return new MatchOverBanner(inputs, this);
    }));
    if (banner != nullptr) banner->setInputs(inputs);
  } else {
    // No round end: the key none clears the child, and the empty make is never called.
    roundEnd_.sync(std::nullopt, {});
  }
  if (QWidget* layer = roundEnd_.widget()) layer->show();
}

void PlayerGameScreen::syncMenu() {
  // Closing hides the menu at once and deletes it later, because dismissal arrives from inside the
  // menu's own callback.
  if (!menuOpen_) {
    if (menu_) {
      menu_->hide();
      menu_->deleteLater();
    }
    menu_ = nullptr;
    return;
  }
  // An already open menu is kept as it is.
  if (menu_) return;
  OptionsMenuInputs inputs;
  inputs.onDismiss = [this] {
    menuOpen_ = false;
    rebuild();
  };
  inputs.onShareInvite = inputs_.onShareInvite;
  if (inputs_.onRestart) inputs.onRestart = [this] { handleRestart(); };
  inputs.onLeave = [this] { quit(); };
  inputs.leaveLabel = inputs_.onRestart ? QStringLiteral("Quit") : QStringLiteral("Quit to Home");
  menu_ = new OptionsMenu(std::move(inputs), this);
  menu_->show();
}

void PlayerGameScreen::syncToast() {
  toast_->setVisible(toastText_.has_value());
  if (toastText_) toast_->setText(*toastText_);
}

void PlayerGameScreen::layoutFrame() {
  const QRect whole = rect();
  backdrop_->setGeometry(whole);
  backdrop_->lower();
  body_->setGeometry(whole);
  spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);

  const GameLayout layout = GameLayout::forWindow(QSizeF(size()));
  int y = kTopGap;
  const double panelWidth = std::min(width() - 32.0, 520.0);
  scorePanel_->setPanelWidth(panelWidth);
  scorePanel_->placeBox(QPointF((width() - panelWidth) / 2, y));
  y += static_cast<int>(ScorePanel::kHeight);
  // The score line is 36 px scaled by avatarScale, at least 16 px, plus 1.
  const int scoreLine = 1 + static_cast<int>(std::max(layout.avatarScale * 36, 16.0));
  y += scoreLine + kBodyGap;
  hand_->setScale(layout.scale);
  const int handHeight = hand_->sizeHint().height();
  const int handTop = height() - kBottomGap - handHeight;
  // The table fills the space between the score line and the hand, with a height of 0 when the
  // window is too short.
  tableRegion_ = QRect(0, y, width(), std::max(0, handTop - y));
  table_->setGeometry(tableRegion_);
  // The corner sits in a 200 px strip at the table's top right, 4 px in.
  corner_->setGeometry(QRect(tableRegion_.right() - kCornerRight - 200, tableRegion_.top(), 200,
                             static_cast<int>(GameOptionsButton::kSize)));
  hand_->setGeometry(QRect(0, handTop, width(), handHeight));

  // The raise order sets the stacking: the round-end layer, then the cut and trump overlays, then
  // the menu, with the toast on top.
  if (QWidget* layer = roundEnd_.widget()) {
    layer->setGeometry(tableRegion_);
    layer->raise();
  }
  for (QWidget* overlay : {cut_.widget(), trump_.widget()}) {
    if (overlay != nullptr) {
      overlay->setGeometry(whole);
      overlay->raise();
    }
  }
  if (menu_) {
    menu_->setGeometry(whole);
    menu_->raise();
  }
  toast_->setGeometry(0, 0, width(), toast_->sizeHint().height());
  toast_->raise();
}

void PlayerGameScreen::resizeEvent(QResizeEvent*) { layoutFrame(); }

// Empty: the backdrop widget draws the background.
void PlayerGameScreen::paintEvent(QPaintEvent*) {}

std::optional<QPointF> PlayerGameScreen::seatCenterGlobal(int seat) const {
  // None while the table is hidden or has no size, e.g. before the first payload, when the body is
  // hidden.
  if (!table_->isVisible() || table_->size().isEmpty()) return std::nullopt;
  return table_->mapToGlobal(table_->seatCenter(seat));
}

void PlayerGameScreen::onHandPlay(const Card& card) { act(PlayCardAction{card}); }

void PlayerGameScreen::act(KavroAction action) { player_->act(PlayerAction{std::move(action)}); }

QWidget* PlayerGameScreen::handWidget() const { return hand_; }

void PlayerGameScreen::openMenu() {
  menuOpen_ = true;
  rebuild();
}

// Each call restarts the timer. A none text clears the toast without starting the timer.
void PlayerGameScreen::setToast(std::optional<QString> text, int ms) {
  toastTimer_.stop();
  toastText_ = std::move(text);
  if (toastText_) toastTimer_.start(ms);
  rebuild();
}

void PlayerGameScreen::showKickedToast(int seat, const std::string& reason) {
  QString name = QStringLiteral("A player");
  for (const PlayerInfo& player : inputs_.port->players()) {
    if (player.seat == seat) {
      name = QString::fromStdString(player.name);
      break;
    }
  }
  // Only the reason "inactivity" is shown; any other reason adds no suffix.
  const QString suffix = reason == "inactivity" ? QStringLiteral(" (inactivity)") : QString();
  setToast(name + " got kicked" + suffix, kKickToastMs);
}

void PlayerGameScreen::reportRoundIfNeeded(const KavroPlay& play, std::int64_t beatId,
                                           const MatchViewPayload& target) {
  // decide runs on every rebuild, so this id check keeps it to one report per round beat.
  if (reportedRoundId_ == beatId) return;
  reportedRoundId_ = beatId;
  track(QStringLiteral("round_completed"), {{"game_type", "kavro"}, {"mode", inputs_.mode}});
  const std::vector<int> wins = PlayerView::fromJson(target.view).roundWins;
  const int myTeam = mySeat() & 1;
  const bool complete = target.status == MatchStatus::complete;
  if (complete) {
    // The match-finished callback fires while the completing round is reported.
    if (inputs_.onMatchFinished) inputs_.onMatchFinished();
    const int ours = myTeam < static_cast<int>(wins.size()) ? wins[static_cast<std::size_t>(myTeam)] : 0;
    // "won" is true when our team's round wins exceed 6.
    track(QStringLiteral("game_completed"),
          {{"game_type", "kavro"}, {"mode", inputs_.mode}, {"won", ours > 6}});
  }
  KavroRoundReport report;
  // Only the mode "online" counts as online; every other mode is reported as offline.
  report.connectivity = inputs_.mode == QLatin1String("online") ? GcConnectivity::online : GcConnectivity::offline;
  report.gKot = play.gKot;
  report.kot = play.kot;
  report.matchComplete = complete;
  report.matchKey = inputs_.gcMatchKey;
  report.ownTeam = myTeam;
  report.botLevel = inputs_.aiLevel;
  report.roundWins = {wins.size() > 0 ? wins[0] : 0, wins.size() > 1 ? wins[1] : 0};
  report.winningTeam = play.team.value_or(0);
  gameCenterReporter().reportKavroRound(report);
}

void PlayerGameScreen::shareMatchResult(std::array<int, 2> roundWins, int winnerTeam) {
  const int myTeam = mySeat() & 1;
  // Wins are passed own team first: with myTeam 1 and wins {4, 7}, the message gets {7, 4}.
  runShare(kavroMatchShareMessage(winnerTeam == myTeam,
                                  {roundWins[static_cast<std::size_t>(myTeam)],
                                   roundWins[static_cast<std::size_t>(1 - myTeam)]}));
}

void PlayerGameScreen::shareRoundResult(const KavroPlay& play) {
  const int myTeam = mySeat() & 1;
  std::vector<int> tricks;
  if (play.tricks) {
    tricks = *play.tricks;
  } else if (state_->payload()) {
    tricks = PlayerView::fromJson(state_->payload()->view).tricksWon;
  }
  // A team outside the tricks list counts 0 tricks.
  const auto at = [&](int team) { return team < static_cast<int>(tricks.size()) ? tricks[static_cast<std::size_t>(team)] : 0; };
  // A play without a team counts as won by our team.
  const bool won = play.team.value_or(myTeam) == myTeam;
  runShare(kavroRoundShareMessage(play.gKot, won, play.kot, {at(myTeam), at(1 - myTeam)}));
}

void PlayerGameScreen::runShare(const QString& text) {
  // Ignored while a share runs. The player stays paused, and banners show busy until finish runs.
  if (sharing_) return;
  player_->pause();
  sharing_ = true;
  rebuild();
  QPointer<PlayerGameScreen> self(this);
  const auto finish = [self] {
    if (!self) return;
    self->sharing_ = false;
    self->rebuild();
    self->player_->resume();
  };
  QFuture<void> future;
  // A synchronous throw becomes an exceptional future, so both failures take the same watcher
  // path.
  try {
    future = captureAndShareResult(body_, text);
  } catch (...) {
    future = QtFuture::makeExceptionalFuture<void>(std::current_exception());
  }
  // A failure is logged, not rethrown: it would end the process from the event loop.
  auto* watcher = new QFutureWatcher<void>(this);
  connect(watcher, &QFutureWatcher<void>::finished, this, [watcher, finish] {
    try {
      // Exceptions from the finished future are caught and only logged here.
      watcher->future().waitForFinished();
    } catch (const std::exception& error) {
      qWarning() << "PlayerGameScreen: sharing failed:" << error.what();
    } catch (...) {
      qWarning() << "PlayerGameScreen: sharing failed";
    }
    watcher->deleteLater();
    // finish checks the QPointer, so a screen deleted during the share is left alone.
    finish();
  });
  watcher->setFuture(future);
}

// The per-match ids are cleared so the new match's rounds are reported and its cut replays shown
// again. The menu closes before the host's restart callback runs.
void PlayerGameScreen::handleRestart() {
  menuOpen_ = false;
  feedBeatId_.reset();
  finishedReplayId_.reset();
  reportedRoundId_.reset();
  rebuild();
  if (inputs_.onRestart) inputs_.onRestart();
}

void PlayerGameScreen::quit() {
  if (inputs_.onExit) inputs_.onExit();
}

}  // namespace zolv
