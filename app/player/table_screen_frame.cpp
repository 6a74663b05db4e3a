#include "player/table_screen_frame.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/analytics.h"
#include "platform/beat_scheduler.h"
#include "session/bot_avatar.h"
#include "player/presented_state.h"
#include "player/seat_room.h"
#include "session/emotes.h"
#include "session/stickers.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/table/cut_deck.h"
#include "widgets/table/options_menu.h"
#include "widgets/table/reaction_picker.h"
#include "widgets/table/reactions.h"
#include "widgets/table/seat_avatar.h"
#include "widgets/table/suit_select_prompt.h"
#include "widgets/table/game_layout.h"

namespace zolv {

namespace {

constexpr int kCornerRight = 4;

}  // namespace

TableScreenFrame::TableScreenFrame(TableScreenInputs inputs, std::unique_ptr<TablePlayerPort> port,
                                   const Playbook& playbook, const char* who, QWidget* parent)
    : QWidget(parent),
      inputs_(std::move(inputs)),
      port_(std::move(port)),
      who_(who),
      toast_(this, [this] { rebuild(); }) {
  if (!port_) throw std::invalid_argument(std::string(who_) + " needs a port");
  frames_ = inputs_.frames != nullptr ? inputs_.frames : FrameClock::shared();
  state_ = std::make_unique<PresentedState>();
  player_ = std::make_unique<EventPlayer>(playbook, *port_, *state_, inputs_.scheduler);
  // Reactions: other players' come through the port, the own through the
  // picker; the seats show them until they expire.
  if (inputs_.scheduler == nullptr) ownScheduler_ = std::make_unique<QtBeatScheduler>();
  reactions_ = std::make_unique<ReactionController>(inputs_.scheduler != nullptr ? *inputs_.scheduler : *ownScheduler_);
  connect(reactions_.get(), &ReactionController::changed, this, [this] { rebuild(); });
}

TableScreenFrame::~TableScreenFrame() { shutDown(); }

void TableScreenFrame::addChrome() {
  // Above the body, so that it can stand above a prompt too.
  corner_ = new GameOptionsCorner([this] { openMenu(); }, this);
  picker_ = new ReactionPicker([this](const QString& code) { showOwnReaction(code, false); },
                               [this](const QString& code) { showOwnReaction(code, true); },
                               inputs_.makeVoiceButton ? inputs_.makeVoiceButton() : nullptr, this);
  spinner_ = new TableSpinner(this);
}

void TableScreenFrame::shutDown() {
  stopOwnParts();
  toast_.stop();
  player_->dispose();
  if (detachReactions_) std::exchange(detachReactions_, PlayerPort::Detach())();
  disconnect(state_.get(), nullptr, this, nullptr);
  disconnect(reactions_.get(), nullptr, this, nullptr);
  reactions_->dispose();
}

std::optional<std::string> TableScreenFrame::start() {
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
    detachReactions_ = port_->attachReactions(std::move(handlers));
  }
  return std::nullopt;
}

QString TableScreenFrame::nameOf(std::optional<int> seat) const {
  if (!seat) return QStringLiteral("?");
  for (const PlayerInfo& player : port_->players()) {
    if (player.seat == *seat) return QString::fromStdString(shownPlayerName(player.name, player.isBot));
  }
  return QStringLiteral("Seat ") + QString::number(*seat);
}

CutDeckOverlay* TableScreenFrame::cutOverlay() const { return cut_.as<CutDeckOverlay>(); }

void TableScreenFrame::syncPicker(bool hasPayload) {
  // The own reaction on show hides the picker until it expires.
  picker_->setVisible(hasPayload && !reactions_->hasActiveReaction(mySeat()));
}

void TableScreenFrame::syncMenuAndToast() {
  const bool wasShown = menu_.menu() != nullptr;
  menu_.sync(this, [this] { return menuActions(); });
  toast_.sync();
  if (const bool shown = menu_.menu() != nullptr; shown != wasShown) Q_EMIT menuShown(shown);
}

void TableScreenFrame::resizeEvent(QResizeEvent*) { layoutFrame(); }

// Qt holds back the resize of a hidden widget's children until they are
// shown, and shows the children before this event: every piece has its
// place now, so the prompts are placed against them.
void TableScreenFrame::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  layoutFrame();
}

void TableScreenFrame::placeSpinner() {
  spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
  spinner_->raise();
}

void TableScreenFrame::placeCorner(const QRect& region) {
  const int side = static_cast<int>(GameOptionsButton::kSize);
  corner_->setGeometry(QRect(region.right() + 1 - kCornerRight - side, region.top(), side, side));
  corner_->raise();
  if (picker_ != nullptr && picker_->isOpen()) picker_->raise();
}

void TableScreenFrame::keepPickerClear(const std::vector<const SeatAvatar*>& seats) {
  std::vector<QRect> boxes;
  for (const SeatAvatar* seat : seats) {
    if (seat == nullptr || !seat->isVisibleTo(this)) continue;
    const QPointF at = picker_->mapFrom(this, seat->mapTo(this, seat->boxRect().topLeft()));
    boxes.push_back(seatKeepOut(seat->geometry(), at).toAlignedRect());
  }
  picker_->setKeepClear(QRect(picker_->mapFrom(this, corner_->pos()), corner_->size()), std::move(boxes));
}

void TableScreenFrame::placeSuitPrompt(SuitSelectPrompt* prompt, const std::vector<const SeatAvatar*>& seats,
                                       const SeatAvatar* topSeat, const std::vector<QRectF>& trick, double tableTop,
                                       double handTop, bool overHand) {
  // The prompt fills the screen, so its entrance from the asker, its exit
  // and its pick's flight to the badge show wherever they pass; only its
  // panel moves.
  const QRect whole = rect();
  prompt->setGeometry(whole);
  PromptRoom room;
  room.window = QRectF(whole);
  room.ceilY = tableTop;
  room.floorY = handTop - 4;
  for (const SeatAvatar* seat : seats) {
    if (seat == nullptr || !seat->isVisibleTo(this)) continue;
    room.seats.push_back(seatKeepOut(seat->geometry(), seat->mapTo(this, seat->boxRect().topLeft())));
  }
  room.seats.emplace_back(corner_->geometry());
  if (const QRect controls = picker_->controlsRect(); !controls.isEmpty()) {
    room.seats.emplace_back(controls.translated(picker_->pos()));
  }
  room.trick = trick;
  if (overHand) room.handFloorY = room.window.bottom();
  double ceilY = tableTop;
  if (topSeat != nullptr) ceilY = seatKeepOut(topSeat->geometry(), topSeat->mapTo(this, topSeat->boxRect().topLeft())).bottom();
  // Laid out in the whole screen; the fit moves it and, where it must,
  // draws it smaller (legibly where it can, its cards stacked two over two
  // where a row of four has no room), never with its suit cards narrower
  // than a finger's tap.
  const CardSize card = GameLayout::of(this).tableCard();
  const QSizeF area(whole.size());
  const auto shapeAt = [&](double scale, PromptForm form) {
    const SuitPromptLayout lay =
        form == PromptForm::uniform
            ? SuitSelectPrompt::layout(prompt->options(), area, card, scale)
            : SuitSelectPrompt::legibleLayout(prompt->options(), area, card, scale, form == PromptForm::stacked);
    return PromptShape{lay.panel, {lay.title, lay.subtitle}};
  };
  const double tappable = card.width > 0 ? SuitSelectPrompt::kMinCardWidth / card.width : 1;
  const PromptFit fit = fitStackablePrompt(shapeAt, room, ceilY, std::max(0.55, tappable), 0.3);
  // Moved by whole pixels: its text stays as crisp as at its own place.
  prompt->setPanelForm(SuitPromptForm{QPointF(fit.shift.toPoint()), fit.scale, fit.uniform, fit.stacked});
  prompt->raise();
}

bool TableScreenFrame::besidePanel(QPointF point, const QWidget* layer, const QRectF& panel) const {
  if (layer == nullptr || !layer->isVisible()) return false;
  const QWidget* at = childAt(point.toPoint());
  return at != nullptr && (at == layer || layer->isAncestorOf(at)) && !panel.contains(layer->mapFrom(this, point));
}

void TableScreenFrame::placeCut(const QRect& whole, const std::vector<const SeatAvatar*>& seats) {
  CutDeckOverlay* overlay = cutOverlay();
  if (overlay == nullptr) return;
  overlay->setGeometry(whole);
  // The table stays in view around the panel: its lines and deck keep off
  // the seats and the controls.
  std::vector<QRectF> keepClear;
  for (const SeatAvatar* seat : seats) {
    if (seat == nullptr || !seat->isVisibleTo(this)) continue;
    const QPointF at = overlay->mapFrom(this, seat->mapTo(this, seat->boxRect().topLeft()));
    keepClear.push_back(seatKeepOut(seat->geometry(), at));
  }
  if (corner_ != nullptr && corner_->isVisibleTo(this)) {
    keepClear.emplace_back(overlay->mapFrom(this, corner_->pos()), QSizeF(corner_->size()));
  }
  if (picker_ != nullptr && picker_->isVisibleTo(this)) {
    const QRect controls = picker_->controlsRect();
    if (!controls.isEmpty()) keepClear.emplace_back(QRectF(controls.translated(overlay->mapFrom(this, picker_->pos()))));
  }
  overlay->setKeepClear(std::move(keepClear));
  overlay->raise();
}

void TableScreenFrame::placeOnTop(const QRect& whole) {
  corner_->raise();
  // The picker stands over the cut, the prompts and the banners: closed, it
  // takes clicks only on its controls, which they all keep clear of, so the
  // reaction button answers whatever the table shows.
  picker_->raise();
  menu_.place(whole);
  toast_.place(width());
}

void TableScreenFrame::syncCut(const CutRequest& request) {
  std::optional<QString> key;
  switch (request.shown) {
    case CutShown::own: key = "cut-" + QString::number(request.roundNumber); break;
    case CutShown::waiting: key = "cut-waiting-" + QString::number(request.roundNumber); break;
    case CutShown::replay: key = "cut-replay-" + QString::number(state_->active()->id); break;
    case CutShown::none: break;
  }
  cut_.sync(key, [&]() -> QWidget* {
    CutDeckOptions options;
    options.deckLength = request.deckLength;
    options.showTitle = true;
    options.cutterName = nameOf(request.cutter);
    if (request.shown == CutShown::own) {
      options.interactive = true;
      options.onCut = request.onOwnCut;
      options.handoffTarget = request.handoff;
      options.directive = request.directive;
    } else if (request.shown == CutShown::waiting) {
      options.suppressAutoCut = true;
      options.onCut = [](int) {};
    } else {
      const std::int64_t beatId = state_->active()->id;
      const int index = request.replayIndex;
      options.chooseCutPoint = [index](std::int64_t) { return static_cast<std::int64_t>(index); };
      options.handoffTarget = request.handoff;
      QPointer<TableScreenFrame> self(this);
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
}

bool TableScreenFrame::reportRound(std::int64_t beatId, const char* gameType, bool matchComplete, bool won) {
  if (reportedRoundId_ == beatId) return false;
  reportedRoundId_ = beatId;
  track(QStringLiteral("round_completed"), {{"game_type", gameType}, {"mode", inputs_.mode}});
  if (matchComplete) {
    if (inputs_.onMatchFinished) inputs_.onMatchFinished();
    track(QStringLiteral("game_completed"), {{"game_type", gameType}, {"mode", inputs_.mode}, {"won", won}});
  }
  return true;
}

GcConnectivity TableScreenFrame::connectivity() const {
  return inputs_.mode == QLatin1String("online") ? GcConnectivity::online : GcConnectivity::offline;
}

void TableScreenFrame::openMenu() {
  menu_.open();
  rebuild();
}

bool TableScreenFrame::closeMenu() {
  if (!menu_.isOpen()) return false;
  menu_.close();
  rebuild();
  return true;
}

TableMenuActions TableScreenFrame::menuActions() {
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

// The own reaction shows on the own seat at once, then goes to the others.
void TableScreenFrame::showOwnReaction(const QString& code, bool sticker) {
  if (sticker) {
    reactions_->showSticker(mySeat(), code);
    port_->sendSticker(code.toStdString());
  } else {
    reactions_->showEmote(mySeat(), code);
    port_->sendEmote(code.toStdString());
  }
}

void TableScreenFrame::setToast(std::optional<QString> text, int ms) {
  toast_.show(std::move(text), ms);
  rebuild();
}

void TableScreenFrame::showKickedToast(int seat, const std::string& reason) {
  setToast(kickedToastText(port_->players(), seat, reason), kKickToastMs);
}

void TableScreenFrame::runShare(const QString& text, const QString& title) {
  if (sharing_) return;
  shareWhilePaused(
      this, *player_, body_, text, title,
      [this](bool sharing) {
        sharing_ = sharing;
        rebuild();
      },
      who_);
}

void TableScreenFrame::handleRestart() {
  menu_.close();
  finishedReplayId_.reset();
  reportedRoundId_.reset();
  resetForRestart();
  rebuild();
  if (inputs_.onRestart) inputs_.onRestart();
}

void TableScreenFrame::quit() {
  if (inputs_.onExit) inputs_.onExit();
}

}  // namespace zolv
