#include "player/player_host.h"

#include "widgets/paint/cache_census.h"

#include <QDateTime>
#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "game_center/reporter.h"
#include "session/match_session_controller.h"
#include "platform/analytics.h"
#include "platform/app_lifecycle.h"
#include "session/avatar_catalog.h"
#include "session/bot_avatar.h"
#include "player/table_match_controller.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/page_stack.h"
#include "widgets/chrome/share_invite.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/table/avatar_image.h"
#include "widgets/table/player_profile_sheet.h"
#include "widgets/table/top_banner.h"
#include "widgets/paint/table_speed.h"

namespace zolv {

namespace {

constexpr int kOverlayMaxWidth = 320;

QString trimmed(const std::optional<std::string>& text) {
  return text ? QString::fromStdString(*text).trimmed() : QString();
}

// The full-page dim layer with the "Connection lost" card.
class ConnectionLostOverlay : public QWidget {
 public:
  ConnectionLostOverlay(std::function<void()> onRetry, std::function<void()> onQuit, QWidget* parent)
      : QWidget(parent) {
    card_ = new QWidget(this);
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    const auto text = [&](const QString& value, int size, int weight) {
      auto* label = new QLabel(value);
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignCenter);
      label->setFont(fonts::font(size, weight));
      QPalette palette = label->palette();
      palette.setColor(QPalette::WindowText, QColor(0xF2, 0xF0, 0xEB));
      label->setPalette(palette);
      column->addWidget(label);
    };
    text(QStringLiteral("Connection lost"), 18, 800);
    text(kNetworkHint, 14, 500);
    hint_ = qobject_cast<QLabel*>(column->itemAt(column->count() - 1)->widget());
    column->addWidget(new ChromePrimaryButton(std::move(onRetry), QStringLiteral("Retry"), 44));
    ChromeButtonOptions quit;
    quit.label = QStringLiteral("Quit");
    quit.height = 44;
    quit.expand = true;
    column->addWidget(new ChromeSecondaryButton(std::move(onQuit), quit));
  }

  // The server's own words when it refused this client's version (plain
  // text), else the network hint.
  void setServerMessage(const std::optional<std::string>& message) {
    const QString text = message && !trimmed(message).isEmpty() ? trimmed(message) : kNetworkHint;
    if (hint_ != nullptr && hint_->text() != text) {
      hint_->setText(text);
      resizeEvent(nullptr);
    }
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    const int width = std::min(kOverlayMaxWidth, this->width() - 32);
    card_->setFixedWidth(width);
    const int height = card_->sizeHint().height();
    card_->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(PlayerHost::kOverlayCard));
    painter.drawRoundedRect(QRectF(card_->geometry()), 16, 16);
  }

 private:
  static inline const QString kNetworkHint = QStringLiteral("Check your network and try again.");
  QWidget* card_;
  QLabel* hint_ = nullptr;
};

}  // namespace

PlayerHost::PlayerHost(PlayerHostInputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs)) {
  setFocusPolicy(Qt::StrongFocus);
  toastTimer_.setSingleShot(true);
  connect(&toastTimer_, &QTimer::timeout, this, [this] {
    toastText_.reset();
    if (toast_ != nullptr) toast_->hide();
  });
}

PlayerHost::~PlayerHost() {
  // The game's host tears down in its own destructor, while its session and
  // screen still exist; this is only the last guard.
  disconnect(lifecycleConnection_);
  cache_census::release();
}

QString PlayerHost::mode() const { return isOnline() ? QStringLiteral("online") : QStringLiteral("offline"); }

bool PlayerHost::connectionLostShown() const { return lostOverlay_ != nullptr && lostOverlay_->isVisible(); }

void PlayerHost::begin() {
  // An online match counts once under its match id, however often the
  // player comes back to it; an offline one per host.
  const MatchSessionController* controller = isOnline() ? session().controller() : nullptr;
  if (controller != nullptr && controller->matchId() && !controller->matchId()->empty()) {
    gcMatchKey_ = *controller->matchId();
  } else {
    gcMatchKey_ = "offline-" + gameType().toStdString() + "-" + std::to_string(reinterpret_cast<std::uintptr_t>(this));
  }
  lifecycleConnection_ = connect(&appLifecycle(), &AppLifecycle::pausedChanged, this, [this](bool paused) {
    if (paused && !tornDown_) saveDraft();
  });
  if (inputs_.offlineStore != nullptr) {
    flushToken_ = inputs_.offlineStore->registerFlush([this] { return saveDraft(); });
  }
  gameCenterReporter().resetMatch(gcMatchKey_);
  trackStarted();
  toast_ = new TopToastBanner(QString(), this);
  toast_->hide();
  // Another full page pushed over the table ends it, as closing it does;
  // an online seat is given up then, since the player went elsewhere.
  routeToken_ =
      matchRouteObserver().subscribe(this, {[this] { teardown(SeatOnDisposal::leave); }, {}, {}});
  startScreen();
  followConnection();
}

std::optional<std::string> PlayerHost::attachScreen() {
  // The screen's first look at the session runs the computer players up to
  // the local player's first decision (a new match's cut, bids and trump,
  // or a resumed one's moves still due): the host hears of that run as of
  // any later one, so the match is stored before the player's first move.
  // One connection, to the session there is now (a refused one's
  // replacement is another object).
  disconnect(advanceConnection_);
  advanceConnection_ = connect(&session(), &GameSession::advanced, this, [this] { onMatchAdvanced(); });
  return buildScreen();
}

void PlayerHost::startScreen() {
  if (const std::optional<std::string> failure = attachScreen()) {
    // A resumed match that fails on its first steps: the draft is refused
    // and the player sits down at a new match.
    qWarning() << "PlayerHost: the resumed match failed:" << QString::fromStdString(*failure);
    if (inputs_.offlineStore != nullptr) inputs_.offlineStore->refuse(*failure);
    destroyScreen();
    replaceRefusedSession();
    if (const std::optional<std::string> again = attachScreen()) {
      qWarning() << "PlayerHost: a new match failed too:" << QString::fromStdString(*again);
    }
  }
  sessionConnection_ = connect(&session(), &GameSession::changed, this, [this] { onSessionChanged(); });
  layoutChildren();
}

void PlayerHost::trackStarted() {
  AnalyticsProperties properties{{"game_type", gameType()}, {"mode", mode()}};
  if (!isOnline()) properties["ai_level"] = inputs_.aiLevel;
  track(QStringLiteral("game_started"), properties);
}

QString PlayerHost::rejectionText(const MatchRejection& rejection) {
  const QString text = trimmed(rejection.error);
  if (!text.isEmpty()) return text;
  return rejection.reason == "stale" ? QStringLiteral("Action was out of date.") : QStringLiteral("Illegal move.");
}

std::optional<std::string> PlayerHost::inviteCode() const {
  if (!isOnline() || tornDown_) return std::nullopt;
  const MatchSessionController* controller = session().controller();
  if (controller == nullptr || !controller->inviteCode() || controller->inviteCode()->empty()) return std::nullopt;
  return controller->inviteCode();
}

void PlayerHost::shareInvite() {
  if (const std::optional<std::string> code = inviteCode()) {
    shareMatchInvite(QString::fromStdString(*code), gameType());
  }
}

void PlayerHost::showSeatProfile(int seat) {
  if (tornDown_ || seat == session().mySeat()) return;
  PlayerInfo entry{seat, "Seat " + std::to_string(seat), true, std::nullopt};
  for (const PlayerInfo& player : session().players()) {
    if (player.seat == seat) {
      entry = player;
      break;
    }
  }
  QImage picture;
  if (const std::optional<std::string> path = resolvedAvatarAssetPath(entry.avatarId)) {
    picture = avatarAssetImage(*path, this, 80);
  }
  const std::map<int, std::string> userIds = session().seatUserIds();
  const std::map<int, std::string> usernames = session().seatUsernames();
  std::optional<QString> identity;
  if (const auto id = userIds.find(seat); id != userIds.end() && !entry.isBot) identity = QString::fromStdString(id->second);
  const auto username = usernames.find(seat);
  const QString shownName = QString::fromStdString(shownPlayerName(entry.name, entry.isBot));
  (void)showPlayerProfileSheet(this, shownName, entry.isBot, picture, identity,
                               username != usernames.end() ? QString::fromStdString(username->second) : QString(),
                               inputs_.voice);
}

// The online table's link: the banner at the top while it is being set up,
// re-established or lost, the connection-lost overlay while it is lost, and
// the kick.
void PlayerHost::followConnection() {
  const MatchSessionController* controller = isOnline() && !tornDown_ ? session().controller() : nullptr;
  const SocketConnectionStatus status =
      controller != nullptr ? controller->socketStatus() : SocketConnectionStatus::connected;
  const bool shown = status == SocketConnectionStatus::connecting ||
                     status == SocketConnectionStatus::reconnecting || status == SocketConnectionStatus::failed;
  std::optional<QString> key;
  if (shown && inputs_.connectionBanner) {
    // One banner follows the link while there is something to say, so that
    // a change of status animates in place.
    key = inputs_.updateConnectionBanner ? QStringLiteral("link") : QString::number(static_cast<int>(status));
  }
  QWidget* banner = banner_.sync(key, [&]() -> QWidget* {
    QWidget* made = inputs_.connectionBanner(status, [this] { session().retryConnection(); }, this);
    if (made != nullptr) made->show();
    return made;
  });
  if (banner != nullptr && inputs_.updateConnectionBanner) inputs_.updateConnectionBanner(banner, status);
  const bool lost = status == SocketConnectionStatus::failed;
  if (lost && lostOverlay_ == nullptr) {
    lostOverlay_ = new ConnectionLostOverlay([this] { session().retryConnection(); }, [this] { quit(); }, this);
  }
  if (lostOverlay_ != nullptr) {
    static_cast<ConnectionLostOverlay*>(lostOverlay_)
        ->setServerMessage(controller != nullptr ? controller->upgradeMessage() : std::nullopt);
    lostOverlay_->setVisible(lost);
  }
  if (controller != nullptr && controller->kicked() && !kickHandled_) handleKick();
}

// Once: the table closes after this frame and the kicked dialog opens over
// the root page stack after the next one (nothing when that stack is gone).
void PlayerHost::handleKick() {
  kickHandled_ = true;
  const MatchSessionController* controller = session().controller();
  const std::string reason = controller != nullptr ? controller->kickReason().value_or(std::string()) : std::string();
  QPointer<PlayerHost> self(this);
  const std::function<void(const std::string&)> showDialog = inputs_.showKickedDialog;
  QTimer::singleShot(0, this, [self, showDialog, reason] {
    if (self) {
      self->teardown();
      if (self->inputs_.onExit) self->inputs_.onExit();
    }
    QTimer::singleShot(0, [showDialog, reason] {
      if (showDialog && sentryNavigatorKey().currentState() != nullptr) showDialog(reason);
    });
  });
}

// An offline match is stored from its first state on (a new match when the
// screen first runs its computer players up to the local player's first
// decision) and again each time its hand moves to a new point (the cut, each
// bid, the trump named, deferred or asked for, the ask answered) and each
// time a trick ends, so that a crash or a killed app costs at most the trick
// in play, before the player's first move as after it. Each write replaces
// the whole stored file, so there is at most one per run of the match (the
// player's decision and the bots' moves after it, or the bots' moves when
// the screen attaches), and none for a card laid within a trick.
void PlayerHost::onMatchAdvanced() {
  if (tornDown_ || !noteHandPoint()) return;
  saveDraft();
}

void PlayerHost::onSessionChanged() {
  if (tornDown_) return;
  followConnection();
  const std::optional<MatchRejection> rejection = sessionRejection();
  if (rejection && rejection->requestId != lastRejectionId_) {
    lastRejectionId_ = rejection->requestId;
    toastText_ = rejectionText(*rejection);
    ++toastsShown_;
    toastTimer_.start(static_cast<int>(kRejectionToastMs / tableSpeed()));
    toast_->setText(*toastText_);
    toast_->show();
  }
  layoutChildren();
}

QFuture<void> PlayerHost::saveDraft() {
  if (inputs_.offlineStore == nullptr) return QtFuture::makeReadyFuture();
  std::optional<OfflineMatchDraft> draft = draftNow();
  if (!draft) return QtFuture::makeReadyFuture();
  if (matchComplete()) return inputs_.offlineStore->clear();
  return inputs_.offlineStore->save(std::move(*draft));
}

void PlayerHost::teardown(SeatOnDisposal seat) {
  if (tornDown_) return;
  tornDown_ = true;
  toastTimer_.stop();
  if (routeToken_ != 0) matchRouteObserver().unsubscribe(std::exchange(routeToken_, 0));
  banner_.clear();
  if (inputs_.offlineStore != nullptr && flushToken_) inputs_.offlineStore->unregisterFlush(*flushToken_);
  flushToken_.reset();
  saveDraft();
  disconnect(sessionConnection_);
  disconnect(advanceConnection_);
  disconnect(lifecycleConnection_);
  destroyScreen();
  session().dispose();
  if (seat == SeatOnDisposal::leave) leftTable();
  if (inputs_.matchController != nullptr) inputs_.matchController->end(seat);
}

// Home must never offer to continue a table whose seat is given up: the
// server would answer "not seated".
void PlayerHost::leftTable() {
  if (const std::function<void()> forget = std::exchange(inputs_.onLeftTable, nullptr)) forget();
}

void PlayerHost::quit() {
  if (!finished_) track(QStringLiteral("match_abandoned"), {{"game_type", gameType()}, {"mode", mode()}});
  leftTable();
  QPointer<PlayerHost> self(this);
  // The exit runs from the event loop: the page that leaves may delete this
  // host, which must not happen inside one of its screen's callbacks.
  session().leaveMatch().then(this, [self] {
    QTimer::singleShot(0, self, [self] {
      if (self && self->inputs_.onExit) self->inputs_.onExit();
    });
  });
}

void PlayerHost::restart() {
  if (tornDown_) return;
  finished_ = false;
  // The restarted session counts its requests from "1" again.
  lastRejectionId_.reset();
  gameCenterReporter().resetMatch(gcMatchKey_);
  trackStarted();
  session().restart();
}

void PlayerHost::layoutChildren() {
  if (QWidget* shown = screen()) shown->setGeometry(rect());
  // The connection-lost overlay covers the table; the banners stand above
  // everything, so the banner's Retry stays in reach.
  if (lostOverlay_ != nullptr) {
    lostOverlay_->setGeometry(rect());
    lostOverlay_->raise();
  }
  // The top column: the connection banner, then the toast under it.
  int top = 0;
  if (QWidget* banner = banner_.widget()) {
    const int height = banner->sizeHint().height();
    banner->setGeometry(0, 0, width(), height);
    banner->raise();
    top += banner->isVisible() ? height : 0;
  }
  if (toast_ != nullptr) {
    toast_->setGeometry(0, top, width(), toast_->sizeHint().height());
    toast_->raise();
  }
}

void PlayerHost::resizeEvent(QResizeEvent*) { layoutChildren(); }

void PlayerHost::back() {
  if (tornDown_ || connectionLostShown()) return;
  if (closeScreenMenu()) {
    setFocus(Qt::OtherFocusReason);
    return;
  }
  if (inputs_.matchController != nullptr) {
    openScreenMenu();
    return;
  }
  quit();
}

// The back action: Esc, or the mouse's back button. In a full-screen window
// Esc closes the open menu first, then gives the window back, and only then
// leaves the table (or opens an online table's menu).
void PlayerHost::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && !tornDown_ && !connectionLostShown() && closeScreenMenu()) {
    setFocus(Qt::OtherFocusReason);
    return;
  }
  if (event->key() == Qt::Key_Escape && leaveFullScreen(this)) return;
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
    back();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PlayerHost::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::BackButton) {
    back();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace zolv
