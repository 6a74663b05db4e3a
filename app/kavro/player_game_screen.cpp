#include "kavro/player_game_screen.h"

#include <QDebug>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <utility>

#include "game_center/reporter.h"
#include "kavro/kavro_table_view.h"
#include "player/event_player.h"
#include "player/presented_state.h"
#include "player/seat_room.h"
#include "player/widgets/interactive_hand.h"
#include "widgets/chrome/share_result.h"
#include "widgets/table/cut_deck.h"
#include "widgets/table/options_menu.h"
#include "widgets/table/reaction_picker.h"
#include "widgets/table/reactions.h"
#include "widgets/table/result_banners.h"
#include "widgets/table/seat_avatar.h"
#include "widgets/table/trump_prompt.h"

namespace zolv {

PlayerGameScreen::PlayerGameScreen(PlayerGameScreenInputs inputs, QWidget* parent)
    : TableScreenFrame(static_cast<TableScreenInputs&&>(inputs), std::move(inputs.port), kavroPlaybook(),
                       "PlayerGameScreen", parent) {
  // The body is what result pictures are taken from: the table, without the
  // screen's options corner, prompts, menu and toast.
  body_ = new QWidget(this);
  view_ = new KavroTableView(*player_, body_, inputs_.frames);
  view_->setInputs(tableInputs());
  setTableCallbacks();
  // The view redraws on every presentation step; the screen decides after it,
  // from what it shows.
  connect(view_, &KavroTableView::rebuilt, this, [this] { rebuild(); });
  addChrome();
  connect(view_, &KavroTableView::laidOut, this, [this] {
    placeCorner(view_->tableRegion());
    placeBanners();
  });
  rebuild();
}

PlayerGameScreen::~PlayerGameScreen() { shutDown(); }

void PlayerGameScreen::stopOwnParts() { disconnect(view_, nullptr, this, nullptr); }

TrumpPrompt* PlayerGameScreen::trumpPrompt() const { return trump_.as<TrumpPrompt>(); }
RoundOverBanner* PlayerGameScreen::roundOverBanner() const { return view_->roundBanner(); }
MatchOverBanner* PlayerGameScreen::matchOverBanner() const { return view_->matchBanner(); }
QWidget* PlayerGameScreen::handWidget() const { return view_->hand(); }

std::optional<QPoint> PlayerGameScreen::handCardCenter(const Card& card) const {
  const InteractiveHand* hand = view_->hand();
  const std::optional<QPointF> at = hand->tapPointOf(card);
  if (!at) return std::nullopt;
  return hand->mapTo(this, at->toPoint());
}

KavroTableViewInputs PlayerGameScreen::tableInputs() const {
  KavroTableViewInputs in;
  in.players = port().players();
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
  in.emotes = reactions().emotes();
  in.stickers = reactions().stickers();
  if (const auto directive = port().tutorialDirective()) in.directive = QString::fromStdString(*directive);
  in.constrainedLegalCards = port().constrainedLegalCards();
  in.sharing = sharing_;
  in.background = inputs_.tableBackground;
  return in;
}

void PlayerGameScreen::setTableCallbacks() {
  KavroTableViewCallbacks callbacks;
  callbacks.onHandPlay = [this](const Card& card, std::optional<QPointF>) { act(PlayCardAction{card}); };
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
                !replayFinished(beat->id);
  if (const auto directive = port().tutorialDirective()) d.directive = QString::fromStdString(*directive);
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
  syncPicker(decisions_.hasPayload);
  syncOverlays();
  syncMenuAndToast();
  layoutFrame();
}

void PlayerGameScreen::syncOverlays() {
  const std::optional<MatchViewPayload>& payload = state_->payload();
  std::optional<PlayerView> view;
  if (payload && decisions_.hasPayload) view = PlayerView::fromJson(payload->view);
  CutRequest cut;
  cut.deckLength = 52;
  if (view && decisions_.ownCut) {
    cut.shown = CutShown::own;
  } else if (view && decisions_.waitingCut) {
    cut.shown = CutShown::waiting;
  } else if (decisions_.cutReplay) {
    cut.shown = CutShown::replay;
  }
  if (view) {
    cut.roundNumber = view->roundNumber;
    cut.cutter = view->hakemSeat;
  }
  if (cut.shown == CutShown::replay) {
    cut.cutter = decisions_.play->seat;
    cut.replayIndex = decisions_.play->cutIndex.value_or(kReplayCutIndexWhenMissing);
  }
  cut.directive = decisions_.directive;
  cut.onOwnCut = [this](int index) { act(CutDeckAction{index}); };
  // The cut deck goes to the dealer's avatar ring on the table.
  const int dealer = view ? view->dealerSeat : 0;
  cut.handoff = [this, dealer]() { return view_->centerOf(view_->ringKey(dealer)); };
  syncCut(cut);

  std::optional<QString> trumpKey;
  if (decisions_.trumpChoice) trumpKey = "trump-" + QString::number(state_->seq());
  trump_.sync(trumpKey, [&]() -> QWidget* {
    const std::optional<std::vector<Suit>> allowed = port().allowedTrumpSuits();
    std::function<void(int)> onDefer;
    if (!allowed) onDefer = [this](int position) { act(DeferTrumpAction{position}); };
    // The picked suit flies to the trump badge in the score line.
    auto* prompt = new TrumpPrompt([this](Suit suit) { act(DeclareTrumpAction{suit}); }, std::move(onDefer),
                                   view_->badgeKey(), allowed, decisions_.directive, this, inputs_.frames);
    prompt->show();
    return prompt;
  });
}

void PlayerGameScreen::layoutFrame() {
  const QRect whole = rect();
  body_->setGeometry(whole);
  view_->setGeometry(body_->rect());
  placeSpinner();
  placeCorner(view_->tableRegion());
  // The picker's closed area lets taps through to the table, the cut, the
  // prompt and the banners under it (it stands over them all: placeOnTop).
  picker_->setGeometry(whole);
  std::vector<const SeatAvatar*> seats;
  for (int seat = 0; seat < 4; ++seat) seats.push_back(view_->tableArea()->seatWidget(seat));
  keepPickerClear(seats);
  placeCut(whole, seats);
  // The trump prompt stands over the table under the top seat and above the
  // hand: the player picks the trump looking at the first cards, which it
  // must not cover, nor any card on the table. Where the table has no room
  // for it beside them, it may stand over the upper part of a hand that
  // takes no taps meanwhile.
  if (auto* prompt = qobject_cast<SuitSelectPrompt*>(trump_.widget())) {
    const InteractiveHand* hand = view_->hand();
    const double rowTop = hand->mapTo(this, QPointF(0, hand->rowTop())).y();
    const KavroTableArea* area = view_->tableArea();
    std::vector<QRectF> trick;
    for (const auto& [seat, card] : kavroFeltCards(area->inputs())) {
      trick.push_back(area->slotRect(seat).translated(area->mapTo(this, QPointF(0, 0))));
    }
    const double tableTop = view_->mapTo(this, view_->tableRegion().topLeft()).y();
    placeSuitPrompt(prompt, seats, area->seatWidget(seatAt(mySeat(), 2)), trick, tableTop, rowTop,
                    !hand->inputs().enabled);
  }
  placeBanners();
  placeOnTop(whole);
}

void PlayerGameScreen::mouseReleaseEvent(QMouseEvent* event) {
  const SuitSelectPrompt* prompt = trumpPrompt();
  KavroTableArea* area = view_->tableArea();
  const QPointF at = event->position();
  const bool beside = prompt != nullptr && besidePanel(at, prompt, prompt->currentLayout().panel);
  if (beside && event->button() == Qt::LeftButton && area->tapAt(area->mapFrom(this, at))) {
    event->accept();
    return;
  }
  TableScreenFrame::mouseReleaseEvent(event);
}

// The banners keep their column off the menu's button and the reaction
// picker's controls as off the seats and the hand (the view places them).
void PlayerGameScreen::placeBanners() {
  const QPoint offset = view_->mapTo(this, QPoint(0, 0));
  view_->setBannerControls({corner_->geometry().translated(-offset),
                            picker_->controlsRect().translated(picker_->pos() - offset)});
}

void PlayerGameScreen::act(KavroAction action) { player_->act(PlayerAction{std::move(action)}); }

void PlayerGameScreen::reportRoundIfNeeded(const KavroPlay& play, std::int64_t beatId,
                                           const MatchViewPayload& target) {
  if (roundReported(beatId)) return;
  const std::vector<int> wins = PlayerView::fromJson(target.view).roundWins;
  const int myTeam = mySeat() & 1;
  const bool complete = target.status == MatchStatus::complete;
  const int ours = myTeam < static_cast<int>(wins.size()) ? wins[static_cast<std::size_t>(myTeam)] : 0;
  reportRound(beatId, "kavro", complete, ours > 6);
  KavroRoundReport report;
  report.connectivity = connectivity();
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
                                   roundWins[static_cast<std::size_t>(1 - myTeam)]}),
           QStringLiteral("Zolv"));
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
  runShare(kavroRoundShareMessage(play.gKot, won, play.kot, {at(myTeam), at(1 - myTeam)}), QStringLiteral("Zolv"));
}

}  // namespace zolv
