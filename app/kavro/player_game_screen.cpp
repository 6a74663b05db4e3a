#include "kavro/player_game_screen.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <utility>

#include "game_center/reporter.h"
#include "platform/analytics.h"
#include "player/event_player.h"
#include "kavro/kavro_table_view.h"
#include "player/presented_state.h"
#include "player/seat_room.h"
#include "player/table_screen_parts.h"
#include "player/widgets/interactive_hand.h"
#include "platform/beat_scheduler.h"
#include "session/emotes.h"
#include "session/stickers.h"
#include "widgets/chrome/share_result.h"
#include "widgets/paint/theme.h"
#include "widgets/table/cut_deck.h"
#include "widgets/table/options_menu.h"
#include "widgets/table/reaction_picker.h"
#include "widgets/table/reactions.h"
#include "widgets/table/result_banners.h"
#include "widgets/table/seat_avatar.h"
#include "widgets/table/top_banner.h"
#include "widgets/table/trump_prompt.h"

namespace zolv {

namespace {

constexpr int kCornerRight = 4;

}  // namespace

PlayerGameScreen::PlayerGameScreen(PlayerGameScreenInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), toast_(this, [this] { rebuild(); }) {
  if (!inputs_.port) throw std::invalid_argument("PlayerGameScreen needs a port");
  state_ = std::make_unique<PresentedState>();
  player_ = std::make_unique<EventPlayer>(kavroPlaybook(), *inputs_.port, *state_, inputs_.scheduler);

  // The body is what result pictures are taken from: the table, without the
  // screen's options corner, prompts, menu and toast.
  body_ = new QWidget(this);
  view_ = new KavroTableView(*player_, body_, inputs_.frames);
  view_->setInputs(tableInputs());
  setTableCallbacks();
  // The view redraws on every presentation step; the screen decides after it,
  // from what it shows.
  connect(view_, &KavroTableView::rebuilt, this, [this] { rebuild(); });
  // Above the body, so that it can stand above a prompt too.
  corner_ = new GameOptionsCorner([this] { openMenu(); }, this);
  connect(view_, &KavroTableView::laidOut, this, [this] { placeCorner(); });
  // Reactions: other players' come through the port, the own through the
  // picker; the seats show them until they expire.
  if (inputs_.scheduler == nullptr) ownScheduler_ = std::make_unique<QtBeatScheduler>();
  reactions_ = std::make_unique<ReactionController>(inputs_.scheduler != nullptr ? *inputs_.scheduler : *ownScheduler_);
  connect(reactions_.get(), &ReactionController::changed, this, [this] { rebuild(); });
  picker_ = new ReactionPicker([this](const QString& code) { showOwnReaction(code, false); },
                               [this](const QString& code) { showOwnReaction(code, true); },
                               inputs_.makeVoiceButton ? inputs_.makeVoiceButton() : nullptr, this);
  spinner_ = new TableSpinner(this);
  rebuild();
}

PlayerGameScreen::~PlayerGameScreen() { shutDown(); }

void PlayerGameScreen::shutDown() {
  toast_.stop();
  player_->dispose();
  if (detachReactions_) std::exchange(detachReactions_, PlayerPort::Detach())();
  disconnect(view_, nullptr, this, nullptr);
  disconnect(reactions_.get(), nullptr, this, nullptr);
  reactions_->dispose();
}

std::optional<std::string> PlayerGameScreen::start() {
  if (std::optional<std::string> failure = player_->start()) return failure;
  // Reactions only reach an online table; elsewhere this installs nothing.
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

int PlayerGameScreen::mySeat() const { return inputs_.port->mySeat(); }

QString PlayerGameScreen::nameOf(std::optional<int> seat) const {
  if (!seat) return QStringLiteral("?");
  for (const PlayerInfo& player : inputs_.port->players()) {
    if (player.seat == *seat) return QString::fromStdString(player.name);
  }
  return QStringLiteral("Seat ") + QString::number(*seat);
}

CutDeckOverlay* PlayerGameScreen::cutOverlay() const { return cut_.as<CutDeckOverlay>(); }
TrumpPrompt* PlayerGameScreen::trumpPrompt() const { return trump_.as<TrumpPrompt>(); }
RoundOverBanner* PlayerGameScreen::roundOverBanner() const { return view_->roundBanner(); }
MatchOverBanner* PlayerGameScreen::matchOverBanner() const { return view_->matchBanner(); }

std::optional<QPoint> PlayerGameScreen::handCardCenter(const Card& card) const {
  const InteractiveHand* hand = view_->hand();
  const std::optional<QPointF> at = hand->tapPointOf(card);
  if (!at) return std::nullopt;
  return hand->mapTo(this, at->toPoint());
}

KavroTableViewInputs PlayerGameScreen::tableInputs() const {
  KavroTableViewInputs in;
  in.players = inputs_.port->players();
  in.mySeat = mySeat();
  in.ownAvatarPath = inputs_.userAvatarAsset;
  const auto texts = [](const std::map<int, std::string>& byseat) {
    std::map<int, QString> out;
    for (const auto& [seat, text] : byseat) out[seat] = QString::fromStdString(text);
    return out;
  };
  in.userIds = texts(inputs_.seatUserIds);
  in.usernames = texts(inputs_.seatUsernames);
  in.muted = inputs_.seatMuted;
  in.voice = inputs_.voice;
  if (reactions_) {
    in.emotes = reactions_->emotes();
    in.stickers = reactions_->stickers();
  }
  if (const auto directive = inputs_.port->tutorialDirective()) in.directive = QString::fromStdString(*directive);
  in.constrainedLegalCards = inputs_.port->constrainedLegalCards();
  in.sharing = sharing_;
  in.background = inputs_.tableBackground;
  return in;
}

void PlayerGameScreen::setTableCallbacks() {
  KavroTableViewCallbacks callbacks;
  callbacks.onHandPlay = [this](const Card& card, std::optional<QPointF>) { onHandPlay(card); };
  callbacks.onCloseRound = [this] { player_->finishBeat(); };
  if (inputs_.onRestart) {
    callbacks.onPrimaryMatchAction = [this] { handleRestart(); };
    callbacks.primaryMatchLabel = QStringLiteral("Play Again");
    callbacks.onSecondaryMatchAction = [this] { quit(); };
  } else {
    callbacks.onPrimaryMatchAction = [this] { quit(); };
    callbacks.primaryMatchLabel = QStringLiteral("Back to Home");
  }
  callbacks.onShareRound = [this] {
    if (decisions_.heldRoundPlay) shareRoundResult(*decisions_.heldRoundPlay);
  };
  callbacks.onShareMatch = [this] { shareMatchFromBanner(); };
  callbacks.onSeatTap = [this](int seat) {
    if (seat != mySeat() && inputs_.onSeatTap) inputs_.onSeatTap(seat);
  };
  view_->setCallbacks(std::move(callbacks));
}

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
    // The table keeps its last good frame; so do the screen's decisions.
    qWarning() << "PlayerGameScreen: unreadable view:" << error.what();
    return;
  }
  const std::optional<ActiveTween>& beat = state_->active();
  if (beat) d.play = std::dynamic_pointer_cast<const KavroPlay>(beat->play);
  if (d.play && d.play->kind == PlayKind::silent) d.play.reset();
  const bool canAct = player_->canAct();
  // The hand as the table shows it (the view sorts it and finds the legal
  // cards, with the tutorial's constraint).
  const InteractiveHandInputs& hand = view_->hand()->inputs();
  d.handEnabled = hand.enabled;
  d.hand = hand.cards;
  d.legalCards = hand.legalCards;
  d.cardInFlight = hand.inFlight;
  d.ownCut = canAct && view.phase == RoundPhase::awaitingCut;
  d.waitingCut = !d.ownCut && !beat && view.phase == RoundPhase::awaitingCut;
  d.trumpChoice = canAct && view.phase == RoundPhase::awaitingTrump;
  haptic_.update(d.handEnabled || d.trumpChoice);
  d.cutReplay = d.play && d.play->kind == PlayKind::deckCut && d.play->seat && *d.play->seat != mySeat() &&
                finishedReplayId_ != beat->id;
  if (const auto directive = inputs_.port->tutorialDirective()) d.directive = QString::fromStdString(*directive);
  d.roundWonBeat = d.play && d.play->kind == PlayKind::roundWon;
  d.holdBeat = d.play && d.play->kind == PlayKind::roundOverHold;
  if (d.roundWonBeat || d.holdBeat) d.heldRoundPlay = d.play;
  d.matchEndsWithRound = d.heldRoundPlay && beat->target.status == MatchStatus::complete;
  d.matchOverAtRest = payload->status == MatchStatus::complete && !beat;
  decisions_ = std::move(d);

  if (decisions_.roundWonBeat) reportRoundIfNeeded(*decisions_.play, beat->id, beat->target);
}

void PlayerGameScreen::rebuild() {
  // New inputs make the view redraw, and its redraw brings the screen back
  // here with them in place.
  if (KavroTableViewInputs in = tableInputs(); !(in == view_->inputs())) {
    view_->setInputs(std::move(in));
    return;
  }
  decide();
  spinner_->setVisible(!decisions_.hasPayload);
  corner_->setVisible(decisions_.hasPayload);
  // The own reaction on show hides the picker until it expires.
  picker_->setVisible(decisions_.hasPayload && !reactions_->hasActiveReaction(mySeat()));
  syncOverlays();
  syncMenu();
  toast_.sync();
  layoutFrame();
}

void PlayerGameScreen::syncOverlays() {
  const std::optional<MatchViewPayload>& payload = state_->payload();
  std::optional<PlayerView> view;
  if (payload && decisions_.hasPayload) view = PlayerView::fromJson(payload->view);
  const int dealer = view ? view->dealerSeat : 0;
  // The cut deck goes to the dealer's avatar ring on the table.
  const auto handoff = [this, dealer]() { return view_->centerOf(view_->ringKey(dealer)); };

  std::optional<QString> cutKey;
  if (view && decisions_.ownCut) {
    cutKey = "cut-" + QString::number(view->roundNumber);
  } else if (view && decisions_.waitingCut) {
    cutKey = "cut-waiting-" + QString::number(view->roundNumber);
  } else if (decisions_.cutReplay) {
    cutKey = "cut-replay-" + QString::number(state_->active()->id);
  }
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
      options.onCut = [](int) {};
    } else {
      const KavroPlay& play = *decisions_.play;
      const std::int64_t beatId = state_->active()->id;
      const int index = play.cutIndex.value_or(kReplayCutIndexWhenMissing);
      options.cutterName = nameOf(play.seat);
      options.chooseCutPoint = [index](std::int64_t) { return static_cast<std::int64_t>(index); };
      options.handoffTarget = handoff;
      QPointer<PlayerGameScreen> self(this);
      options.onCut = [self, beatId](int) {
        if (!self) return;
        self->finishedReplayId_ = beatId;
        self->rebuild();
      };
    }
    auto* overlay = new CutDeckOverlay(std::move(options), this, inputs_.frames);
    overlay->show();
    return overlay;
  });

  std::optional<QString> trumpKey;
  if (decisions_.trumpChoice) trumpKey = "trump-" + QString::number(state_->seq());
  trump_.sync(trumpKey, [&]() -> QWidget* {
    const std::optional<std::vector<Suit>> allowed = inputs_.port->allowedTrumpSuits();
    std::function<void(int)> onDefer;
    if (!allowed) onDefer = [this](int position) { act(DeferTrumpAction{position}); };
    // The picked suit flies to the trump badge in the score line.
    auto* prompt = new TrumpPrompt([this](Suit suit) { act(DeclareTrumpAction{suit}); }, std::move(onDefer),
                                   view_->badgeKey(), allowed, decisions_.directive, this, inputs_.frames);
    prompt->show();
    return prompt;
  });
}

void PlayerGameScreen::syncMenu() {
  menu_.sync(this, [this] { return menuActions(); });
}

TableMenuActions PlayerGameScreen::menuActions() {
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

void PlayerGameScreen::layoutFrame() {
  const QRect whole = rect();
  body_->setGeometry(whole);
  view_->setGeometry(body_->rect());
  spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
  spinner_->raise();
  placeCorner();
  // The picker's closed area lets taps through to the table under it.
  picker_->setGeometry(whole);
  picker_->raise();

  if (QWidget* overlay = cut_.widget()) {
    overlay->setGeometry(whole);
    overlay->raise();
  }
  // The trump prompt stands over the table under the top seat and above the
  // hand: the player picks the trump looking at the first cards, which it
  // must not cover. Its widget moves with the panel (the wash around the
  // panel reaches past the screen's edge rather than stop at a line).
  if (auto* prompt = qobject_cast<SuitSelectPrompt*>(trump_.widget())) {
    prompt->setGeometry(whole);
    const InteractiveHand* hand = view_->hand();
    const double rowTop = hand->mapTo(this, QPointF(0, hand->rowTop())).y();
    const KavroTableArea* area = view_->tableArea();
    const SeatAvatar* top = area->seatWidget(seatAt(mySeat(), 2));
    const double ceilY = seatKeepOut(top->geometry(), top->mapTo(this, top->boxRect().topLeft())).bottom();
    const double shift = promptShift(prompt->currentLayout().panel, ceilY, rowTop - 4);
    prompt->setGeometry(whole.translated(0, static_cast<int>(std::round(shift))));
    prompt->raise();
  }
  // The menu's button stays usable while a prompt waits for the player; the
  // open reaction tray stands over it.
  corner_->raise();
  if (picker_->isOpen()) picker_->raise();
  menu_.place(whole);
  toast_.place(width());
}

// The options corner sits at the top right of the table region.
void PlayerGameScreen::placeCorner() {
  const QRect region = view_->tableRegion();
  const int side = static_cast<int>(GameOptionsButton::kSize);
  corner_->setGeometry(QRect(region.right() + 1 - kCornerRight - side, region.top(), side, side));
  corner_->raise();
  if (picker_ != nullptr && picker_->isOpen()) picker_->raise();
}

void PlayerGameScreen::resizeEvent(QResizeEvent*) { layoutFrame(); }

void PlayerGameScreen::onHandPlay(const Card& card) { act(PlayCardAction{card}); }

void PlayerGameScreen::act(KavroAction action) { player_->act(PlayerAction{std::move(action)}); }

QWidget* PlayerGameScreen::handWidget() const { return view_->hand(); }

void PlayerGameScreen::openMenu() {
  menu_.open();
  rebuild();
}

bool PlayerGameScreen::closeMenu() {
  if (!menu_.isOpen()) return false;
  menu_.close();
  rebuild();
  return true;
}

// The own reaction shows on the own seat at once, then goes to the others.
void PlayerGameScreen::showOwnReaction(const QString& code, bool sticker) {
  if (sticker) {
    reactions_->showSticker(mySeat(), code);
    inputs_.port->sendSticker(code.toStdString());
  } else {
    reactions_->showEmote(mySeat(), code);
    inputs_.port->sendEmote(code.toStdString());
  }
}

void PlayerGameScreen::setToast(std::optional<QString> text, int ms) {
  toast_.show(std::move(text), ms);
  rebuild();
}

void PlayerGameScreen::showKickedToast(int seat, const std::string& reason) {
  setToast(kickedToastText(inputs_.port->players(), seat, reason), kKickToastMs);
}

void PlayerGameScreen::reportRoundIfNeeded(const KavroPlay& play, std::int64_t beatId,
                                           const MatchViewPayload& target) {
  if (reportedRoundId_ == beatId) return;
  reportedRoundId_ = beatId;
  track(QStringLiteral("round_completed"), {{"game_type", "kavro"}, {"mode", inputs_.mode}});
  const std::vector<int> wins = PlayerView::fromJson(target.view).roundWins;
  const int myTeam = mySeat() & 1;
  const bool complete = target.status == MatchStatus::complete;
  if (complete) {
    if (inputs_.onMatchFinished) inputs_.onMatchFinished();
    const int ours = myTeam < static_cast<int>(wins.size()) ? wins[static_cast<std::size_t>(myTeam)] : 0;
    track(QStringLiteral("game_completed"),
          {{"game_type", "kavro"}, {"mode", inputs_.mode}, {"won", ours > 6}});
  }
  KavroRoundReport report;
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

// The match banner's share: during the round-won beat that ends the match
// the beat's target tells the score, at rest the presented match does.
void PlayerGameScreen::shareMatchFromBanner() {
  const std::optional<MatchViewPayload>& payload = state_->payload();
  const std::optional<ActiveTween>& beat = state_->active();
  if (!payload) return;
  const bool ending = decisions_.heldRoundPlay && decisions_.matchEndsWithRound && beat;
  const MatchViewPayload& source = ending ? beat->target : *payload;
  std::vector<int> wins;
  try {
    wins = PlayerView::fromJson(source.view).roundWins;
  } catch (const std::exception& error) {
    qWarning() << "PlayerGameScreen: unreadable view, nothing shared:" << error.what();
    return;
  }
  const int winner = ending ? source.winner.value_or(decisions_.heldRoundPlay->team.value_or(0))
                            : source.winner.value_or(0);
  const auto at = [&](std::size_t team) { return team < wins.size() ? wins[team] : 0; };
  shareMatchResult({at(0), at(1)}, winner);
}

void PlayerGameScreen::shareMatchResult(std::array<int, 2> roundWins, int winnerTeam) {
  const int myTeam = mySeat() & 1;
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
  const auto at = [&](int team) { return team < static_cast<int>(tricks.size()) ? tricks[static_cast<std::size_t>(team)] : 0; };
  const bool won = play.team.value_or(myTeam) == myTeam;
  runShare(kavroRoundShareMessage(play.gKot, won, play.kot, {at(myTeam), at(1 - myTeam)}));
}

void PlayerGameScreen::runShare(const QString& text) {
  if (sharing_) return;
  shareWhilePaused(
      this, *player_, body_, text, QStringLiteral("Zolv"),
      [this](bool sharing) {
        sharing_ = sharing;
        rebuild();
      },
      "PlayerGameScreen");
}

void PlayerGameScreen::handleRestart() {
  menu_.close();
  finishedReplayId_.reset();
  reportedRoundId_.reset();
  rebuild();
  if (inputs_.onRestart) inputs_.onRestart();
}

void PlayerGameScreen::quit() {
  if (inputs_.onExit) inputs_.onExit();
}

}  // namespace zolv
