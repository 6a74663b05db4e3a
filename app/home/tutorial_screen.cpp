#include "home/tutorial_screen.h"

#include <QDebug>
#include <QResizeEvent>

#include <algorithm>
#include <memory>
#include <vector>

#include "kavro/kavro_player_host.h"
#include "kavro/kavro_table_area.h"
#include "kavro/kavro_table_view.h"
#include "platform/analytics.h"
#include "player/widgets/interactive_hand.h"
#include "session/avatar_catalog.h"
#include "tutorial/persistence.h"
#include "tutorial/tutorial_coach_copy.h"
#include "widgets/paint/preferences.h"
#include "widgets/table/table_background.h"
#include "widgets/table/reaction_picker.h"
#include "widgets/table/seat_avatar.h"
#include "widgets/table/cut_deck.h"
#include "widgets/table/tutorial_coach.h"

namespace zolv {

TutorialScreen::TutorialScreen(TableBackgroundPreference& tableBackground, UserAvatarPreference& userAvatar,
                               std::function<void()> onDone, QWidget* parent, BeatScheduler* scheduler,
                               KeyValueStore* store)
    : QWidget(parent), store_(store), onDone_(std::move(onDone)) {
  auto session = std::make_unique<TutorialKavroSession>();
  session_ = session.get();
  sessionConnection_ = connect(session_, &GameSession::changed, this, [this] { onSession(); });

  const std::string avatarId = userAvatar.avatarKey().toStdString();
  PlayerHostInputs inputs;
  inputs.aiLevel = 3;
  inputs.tableBackground = tableBackground.style();
  inputs.userAvatarAsset = QString::fromStdString(avatarCatalogAssetPath(avatarId));
  inputs.userAvatarId = avatarId;
  inputs.onExit = [this] { leave(false); };
  inputs.scheduler = scheduler;
  host_ = new KavroPlayerHost(std::move(inputs), std::move(session), this);
  host_->setGeometry(rect());
  onSession();
}

TutorialScreen::~TutorialScreen() { disconnect(sessionConnection_); }

void TutorialScreen::onSession() {
  if (session_ == nullptr) return;
  const TutorialBeat beat = session_->beat();
  if (coachBeat_ == beat && coach_ != nullptr) return;
  const std::optional<TutorialCoachCopy> copy = tutorialCoachCopy(beat);
  if (coach_ != nullptr) {
    coach_->hide();
    coach_->deleteLater();
    coach_ = nullptr;
  }
  coachBeat_ = beat;
  if (!copy) return;
  CoachCardText text{QString::fromStdString(copy->title), QString::fromStdString(copy->body),
                     QString::fromStdString(copy->buttonLabel), copy->showSkip, tutorialCoachEndsWithAction(beat)};
  std::function<void()> skip;
  if (beat == TutorialBeat::coachWelcome) skip = [this] { onSkip(); };
  coach_ = new TutorialCoach(std::move(text), [this] { onCoachContinue(); }, std::move(skip), kCaption, this);
  coach_->setGeometry(rect());
  focusCoach();
  const auto* screen = host_->findChild<PlayerGameScreen*>();
  coach_->setVisible(screen == nullptr || screen->optionsMenu() == nullptr);
  coach_->raise();
}

void TutorialScreen::focusCoach() {
  if (coach_ == nullptr) return;
  // The cards on the felt (the trick a card may talk about, as "Clubs were
  // led") stay in view beside the card.
  std::optional<QRectF> trick;
  auto* screen = host_ != nullptr ? host_->findChild<PlayerGameScreen*>() : nullptr;
  if (screen != nullptr && screen != watchedScreen_) {
    // The table's menu stands under the card's dim: while it is open the
    // card steps aside, and comes back when it closes.
    watchedScreen_ = screen;
    connect(screen, &TableScreenFrame::menuShown, this, [this](bool shown) {
      if (coach_ != nullptr) coach_->setVisible(!shown);
    });
    // The card follows the controls when the table lays them out anew.
    if (QWidget* corner = screen->optionsCorner()) corner->installEventFilter(this);
    // A cut overlay comes as the table's child once the round's cut shows.
    screen->installEventFilter(this);
    if (QWidget* picker = screen->reactionPicker()) picker->installEventFilter(this);
  }
  if (screen != nullptr) {
    // The menu's button and the reaction trigger stay in view beside the
    // card; the menu's button takes its clicks, so the lesson can be left
    // at any step.
    std::optional<QRectF> menu;
    std::vector<QRectF> others;
    if (const QWidget* corner = screen->optionsCorner(); corner != nullptr && corner->isVisibleTo(screen)) {
      menu = QRectF(corner->mapTo(this, QPoint(0, 0)), QSizeF(corner->size()));
    }
    if (const ReactionPicker* picker = screen->reactionPicker(); picker != nullptr && picker->isVisibleTo(screen)) {
      const QRect controls = picker->controlsRect();
      if (!controls.isEmpty()) others.emplace_back(controls.translated(picker->mapTo(this, QPoint(0, 0))));
    }
    coach_->setTableControls(menu, std::move(others));
  }
  std::vector<QRectF> seats;
  // What the words speak of: the seats they name, then the cards.
  std::vector<QRectF> spoken;
  const std::vector<int> namedSeats = coachBeat_ ? tutorialCoachNamedSeats(*coachBeat_) : std::vector<int>{};
  if (screen != nullptr) {
    const KavroTableArea* area = screen->tableView() != nullptr ? screen->tableView()->tableArea() : nullptr;
    if (area != nullptr && area->isVisible()) {
      // Each seat's portrait, name and role mark (the leader's halo): the
      // card leaves all of them whole where the window has room, and those
      // its words name wherever it can.
      for (int seat = 0; seat < 4; ++seat) {
        const SeatAvatar* avatar = area->seatWidget(seat);
        if (avatar == nullptr || !avatar->isVisible()) continue;
        const QRectF shown = seatShownBox(*avatar).translated(avatar->mapTo(this, QPoint(0, 0)));
        seats.push_back(shown);
        if (std::find(namedSeats.begin(), namedSeats.end(), seat) != namedSeats.end()) spoken.push_back(shown);
      }
      const std::map<int, FeltCard> felt = kavroFeltCards(area->inputs());
      for (const TrickPlay& play : area->inputs().view.currentTrick.plays) {
        if (!felt.count(play.seat)) continue;
        const QRectF card = area->slotRect(play.seat).translated(area->mapTo(this, QPoint(0, 0)));
        trick = trick ? trick->united(card) : card;
      }
    }
    // The deck a card about cutting talks about: its panel (title, deck and
    // hint) stays in view beside the card.
    if (CutDeckOverlay* cut = screen->cutOverlay(); !trick && cut != nullptr && cut->isVisibleTo(screen)) {
      if (cut != watchedCut_) {
        watchedCut_ = cut;
        connect(cut, &CutDeckOverlay::changed, this, [this] { focusCoach(); });
      }
      const CutDeckOverlay::PanelLayout& shown = cut->panelLayout();
      if (!shown.panel.isEmpty()) {
        const QRectF panel(shown.panel.topLeft(), shown.panel.size() * shown.scale);
        trick = panel.translated(cut->mapTo(this, QPoint(0, 0)));
      }
    }
  }
  // The hand's cards, one of which the next step may ask for; those the
  // words name stay in view (the part of each that the next card leaves
  // uncovered, with its rank).
  std::vector<QRectF> hand;
  const std::vector<Card> namedCards = coachBeat_ ? tutorialCoachNamedCards(*coachBeat_) : std::vector<Card>{};
  if (screen != nullptr && screen->tableView() != nullptr) {
    InteractiveHand* watched = screen->tableView()->hand();
    if (watched != nullptr && watched != watchedHand_) {
      // The hand lays its cards out anew when its size changes: the card
      // learns where they went.
      watchedHand_ = watched;
      watched->installEventFilter(this);
    }
    if (const InteractiveHand* row = watched; row != nullptr && row->isVisible()) {
      const QSizeF size = row->cardSize().toSize();
      const QPoint at = row->mapTo(this, QPoint(0, 0));
      const std::vector<Card>& shown = row->shownCards();
      for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
        const QRectF card(row->cardTopLeft(i) + QPointF(at), size);
        hand.push_back(card);
        const Card& c = shown[static_cast<std::size_t>(i)];
        const bool isNamed = std::any_of(namedCards.begin(), namedCards.end(),
                                         [&](const Card& n) { return n.suit == c.suit && n.rank == c.rank; });
        if (!isNamed) continue;
        QRectF inView = card;
        if (i + 1 < static_cast<int>(shown.size())) inView.setRight(row->cardTopLeft(i + 1).x() + at.x());
        spoken.push_back(inView);
      }
    }
  }
  coach_->setHand(std::move(hand));
  coach_->setSpokenOf(std::move(spoken));
  coach_->setSeats(std::move(seats));
  coach_->setFocusArea(trick);
}

void TutorialScreen::onCoachContinue() {
  if (left_ || session_ == nullptr) return;
  if (session_->beat() == TutorialBeat::coachDone) {
    leave(true);
    return;
  }
  session_->continueCoach();
}

void TutorialScreen::onSkip() { leave(true); }

void TutorialScreen::leave(bool completed) {
  if (left_) return;
  left_ = true;
  completed_ = completed;
  if (completed) {
    QFuture<void> stored = store_ != nullptr ? setTutorialCompleted(*store_) : setTutorialCompleted();
    auto report = [done = onDone_] {
      track(QStringLiteral("tutorial_completed"));
      if (done) done();
    };
    // The flag is written before the end is reported, so that the app root
    // reads it as completed; a failing store is logged and the lesson still ends.
    stored.then(this, report).onFailed(this, [report](const std::exception& error) {
      qWarning() << "TutorialScreen: storing the completed flag failed:" << error.what();
      report();
    });
    return;
  }
  track(QStringLiteral("tutorial_exited"));
  if (onDone_) onDone_();
}

bool TutorialScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedScreen_) {
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved) {
      // The new child is not built yet: look at it once it is.
      QMetaObject::invokeMethod(this, [this] { focusCoach(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
  }
  if (watched == watchedHand_) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::Hide) {
      // The hand places its cards in its own handler, after this filter.
      QMetaObject::invokeMethod(this, [this] { focusCoach(); }, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
  }
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      focusCoach();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void TutorialScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (host_ != nullptr) host_->setGeometry(rect());
  if (coach_ != nullptr) {
    coach_->setGeometry(rect());
    focusCoach();
  }
}

}  // namespace zolv
