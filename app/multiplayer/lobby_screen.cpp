#include "multiplayer/lobby_screen.h"

#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string_view>
#include <utility>

#include "kavro/kavro_player_host.h"
#include "multiplayer/connection_banner.h"
#include "multiplayer/kicked_dialog.h"
#include "multiplayer/lobby_table.h"
#include "multiplayer/match_lobby_requests.h"
#include "multiplayer/match_controller.h"
#include "multiplayer/pixel_code_font.h"
#include "multiplayer/voice_chat_button.h"
#include "multiplayer/voice_chat_seat_source.h"
#include "platform/analytics.h"
#include "platform/beat_scheduler.h"
#include "session/avatar_catalog.h"
#include "session/online_sessions.h"
#include "widgets/chrome/centered_column.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/chrome_controls.h"
#include "widgets/chrome/chrome_scaffold.h"
#include "widgets/chrome/page_stack.h"
#include "widgets/chrome/share_invite.h"
#include "widgets/paint/brand_spade.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/paint/preferences.h"
#include "widgets/paint/theme.h"
#include "widgets/table/table_background.h"
#include "yorn/yorn_player_host.h"


namespace zolv {

namespace {

std::string gameTypeName(std::optional<GameType> type) { return gameTypeToJson(type.value_or(GameType::kavro)); }

}  // namespace

QString lobbyStartLabel(bool busy, int humans, GameType mode) {
  if (busy) return QStringLiteral("Starting\u2026");
  const int bots = (mode == GameType::yorn ? 6 : 4) - humans;
  const QString people = humans == 1 ? QStringLiteral("1 human") : QStringLiteral("%1 humans").arg(humans);
  const QString fill = bots == 1 ? QStringLiteral("1 bot") : QStringLiteral("%1 bots").arg(bots);
  return QStringLiteral("Start \u00B7 ") + people + QStringLiteral(", ") + fill;
}

LobbyScreen::LobbyScreen(LobbyScreenInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), match_(inputs_.matchController) {
  if (match_) match_->setParent(this);
  buildViews();
  render();
}

LobbyScreen::~LobbyScreen() {
  destroying_ = true;
  dispose();
}

MatchSessionController* LobbyScreen::session() const {
  return match_ != nullptr ? &match_->session() : nullptr;
}

// --- derived values -------------------------------------------------------------------

std::optional<GameType> LobbyScreen::resolvedGameType() const {
  if (const MatchSessionController* s = session(); s != nullptr && s->gameType()) return s->gameType();
  return inputs_.gameType;
}

GameType LobbyScreen::mode() const { return resolvedGameType().value_or(GameType::kavro); }

bool LobbyScreen::inLobby() const {
  const MatchSessionController* s = session();
  return s != nullptr && s->phase() == MatchPhase::lobby && s->matchId().has_value();
}

int LobbyScreen::humanCount() const {
  const MatchSessionController* s = session();
  if (s == nullptr) return 0;
  int humans = 0;
  for (const LobbySeat& seat : s->seats()) {
    if (!seat.isBot) ++humans;
  }
  return humans;
}

QString LobbyScreen::ownAvatarPath() const {
  return QString::fromStdString(avatarCatalogAssetPath(avatarId()));
}

std::string LobbyScreen::avatarId() const {
  return inputs_.avatar != nullptr ? inputs_.avatar->avatarKey().toStdString() : std::string("male_1");
}

std::optional<std::string> LobbyScreen::displayName() const {
  if (inputs_.account == nullptr || !inputs_.account->profileLoaded()) return std::nullopt;
  return inputs_.account->displayName();
}

QString LobbyScreen::title() const {
  const std::optional<GameType> type = resolvedGameType();
  if (!type) return QStringLiteral("Join table");
  if (*type == GameType::yorn) return inLobby() ? QStringLiteral("3v3 \u00B7 Lobby") : QStringLiteral("3v3 \u00B7 Bidding");
  return inLobby() ? QStringLiteral("2v2 \u00B7 Lobby") : QStringLiteral("2v2");
}

QString LobbyScreen::startLabel() const {
  const MatchSessionController* s = session();
  return lobbyStartLabel(s != nullptr && s->busy(), humanCount(), mode());
}

QString LobbyScreen::waitingText() const {
  if (inputs_.autoCreate) return QStringLiteral("Creating table\u2026");
  if (inputs_.inviteCode || joining_) return QStringLiteral("Joining table\u2026");
  return QStringLiteral("Connecting\u2026");
}

bool LobbyScreen::botsNoteShown() const { return view_ == View::lobby && humanCount() <= 1; }

std::optional<QString> LobbyScreen::errorShown() const {
  const MatchSessionController* s = session();
  if (s == nullptr || !s->error() || view_ == View::waiting || view_ == View::nothing) return std::nullopt;
  return QString::fromStdString(*s->error());
}

LobbyScreen::View LobbyScreen::decideView() const {
  if (tornDown_) return View::nothing;
  const MatchSessionController* s = session();
  const bool busy = s != nullptr && s->busy();
  const bool hasError = s != nullptr && s->error().has_value();
  const bool lobby = inLobby();
  if (inputs_.autoCreate && !lobby && !busy && hasError) return View::createFailure;
  if (inputs_.inviteCode && !lobby && !joining_ && !busy && hasError) return View::joinFailure;
  if (!lobby && (inputs_.autoCreate || inputs_.inviteCode || joining_ || busy)) return View::waiting;
  if (lobby) return View::lobby;
  return View::joinForm;
}

// --- start-up and the controller's notifications --------------------------------------

void LobbyScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (started_ || tornDown_) return;
  started_ = true;
  MatchSessionController* s = session();
  if (s == nullptr) return;
  connect(s, &MatchSessionController::changed, this, &LobbyScreen::onSession);
  connect(&match_->voice(), &VoiceChatController::changed, this, &LobbyScreen::onSession);
  s->start();
  QPointer<LobbyScreen> self = this;
  if (inputs_.savedMatch) {
    joining_ = true;
    const SavedMatch saved = *inputs_.savedMatch;
    QTimer::singleShot(0, this, [this, saved] { resumeSaved(saved); });
  } else if (inputs_.inviteCode) {
    joining_ = true;
    const QString code = *inputs_.inviteCode;
    QTimer::singleShot(0, this, [this, code] { joinCode(code, QStringLiteral("deeplink")); });
  } else if (inputs_.autoCreate) {
    QTimer::singleShot(0, this, [this] { maybeAutoCreate(); });
  }
  routeToken_ = matchRouteObserver().subscribe(this, {[self] {
                                                        if (self) self->leaveWhenCovered();
                                                      },
                                                      {},
                                                      [self] {
                                                        if (self) self->leaveTable();
                                                      }});
  render();
}

namespace {

// A table the player cannot go back to leaves the recent tables (and so the
// home's continue card); a storage failure only costs the entry.
void forgetTable(LastOnlineMatch* recent, const std::optional<std::string>& matchId) {
  if (recent == nullptr || !matchId) return;
  try {
    recent->forget(*matchId);
  } catch (const std::exception& error) {
    qWarning() << "LobbyScreen: could not forget the table:" << error.what();
  }
}

}  // namespace

void LobbyScreen::onSession() {
  if (tornDown_) return;
  render();
  MatchSessionController* s = session();
  if (s == nullptr) return;
  if (rememberWhenSeated_ && s->matchId() && s->inviteCode()) {
    rememberWhenSeated_ = false;
    rememberCurrent();
  }
  if (s->kicked() && !kickHandled_) {
    kickHandled_ = true;
    handleKick();
    return;
  }
  if (!handedOver_ && s->phase() == MatchPhase::playing && s->matchId() && s->seat()) openGame();
}

// A page pushed over the lobby (a join link, another table) ends its table;
// the lobby's page goes too, so that coming back never shows a lobby that
// has already left its table.
void LobbyScreen::leaveWhenCovered() {
  if (tornDown_) return;
  leaveTable();
  const std::function<void()> onExit = inputs_.onExit;
  QTimer::singleShot(0, qApp, [onExit] {
    if (onExit) onExit();
  });
}

void LobbyScreen::handleKick() {
  const QString reason = QString::fromStdString(session()->kickReason().value_or(std::string()));
  // The kick state decides, not the server's words: the table is gone for
  // this player, whether it was the one being resumed or the one at hand.
  if (inputs_.savedMatch) forgetTable(inputs_.recentTables, inputs_.savedMatch->matchId);
  forgetTable(inputs_.recentTables, session()->matchId());
  QTimer::singleShot(0, this, [this, reason] {
    dispose();
    const std::function<void()> onExit = inputs_.onExit;
    if (onExit) onExit();
    // The dialog stands over the root stack, after the lobby has gone.
    QTimer::singleShot(0, qApp, [reason] {
      if (PageStack* root = sentryNavigatorKey().currentState()) showKickedDialog(root->window(), reason);
    });
  });
}

void LobbyScreen::maybeAutoCreate() {
  const MatchSessionController* s = session();
  if (autoCreateStarted_ || tornDown_ || s == nullptr) return;
  // A link that failed already (no address, or one the token may not travel
  // to) creates all the same: the request fails, and the failure view with
  // its Retry replaces "Creating table…", which would otherwise stay.
  if (s->phase() != MatchPhase::idle && s->phase() != MatchPhase::connecting && s->phase() != MatchPhase::failed) {
    return;
  }
  autoCreateStarted_ = true;
  createTable();
}

void LobbyScreen::createTable() {
  MatchSessionController* s = session();
  if (s == nullptr || tornDown_ || !inputs_.gameType) return;
  // The application is the continuations' context and the lobby is
  // guarded: a request may end after the lobby is gone (leaving disposes the
  // session, which fails what is pending), and a context that died first
  // would leave the future's continuation without one.
  QPointer<LobbyScreen> self = this;
  s->create(*inputs_.gameType, avatarId(), displayName())
      .then(qApp, [self](const Json&) {
        if (self) self->rememberCurrent();
      })
      .onFailed(qApp, [](const std::exception&) {
        // The controller keeps the error text, which shows the failure view.
      });
}

namespace {

// Remembers the table the session sits at; runs also after the lobby has
// given way to the game (a join of a running table hands over at once).
void rememberTable(const MatchSessionController* s, LastOnlineMatch* recent, std::optional<GameType> type) {
  if (s == nullptr || !s->matchId() || !s->inviteCode() || !type || recent == nullptr) return;
  try {
    recent->remember(*type, *s->inviteCode(), *s->matchId(), s->seat());
  } catch (const std::exception& error) {
    qWarning() << "LobbyScreen: could not remember the table:" << error.what();
  }
}

}  // namespace

void LobbyScreen::rememberCurrent() {
  if (mayRemember()) rememberTable(session(), inputs_.recentTables, resolvedGameType());
}

void LobbyScreen::joinCode(const QString& rawCode, const QString& source) {
  MatchSessionController* s = session();
  const QString code = rawCode.trimmed().toUpper();
  if (code.isEmpty() || s == nullptr || tornDown_) return;
  // The answer may come after the game page took the lobby's place: what
  // follows the join must not depend on the lobby still being there.
  QPointer<LobbyScreen> self = this;
  QPointer<MatchSessionController> controller = s;
  QPointer<LastOnlineMatch> recent = inputs_.recentTables;
  const std::optional<GameType> pageType = inputs_.gameType;
  s->join(code.toStdString(), avatarId(), displayName())
      .then(qApp,
            [self, controller, recent, pageType, source](const Json&) {
              const std::optional<GameType> type =
                  controller && controller->gameType() ? controller->gameType() : pageType;
              if (!self || self->mayRemember()) rememberTable(controller, recent, type);
              track(QStringLiteral("invite_joined"), {{QStringLiteral("source"), source},
                                                      {QStringLiteral("game_type"),
                                                       QString::fromStdString(gameTypeName(type))}});
              if (self && !self->tornDown_) {
                self->joining_ = false;
                self->render();
              }
            })
      .onFailed(qApp, [self](const std::exception& failure) {
        if (self && !self->tornDown_) {
          // Unanswered is not refused: the seat may still come (the answer
          // late, or the controller's own asking again).
          if (std::string_view(failure.what()) == MatchLobbyRequests::kTimedOut) self->rememberWhenSeated_ = true;
          self->joining_ = false;
          self->render();
        }
      });
}

void LobbyScreen::resumeSaved(const SavedMatch& saved) {
  MatchSessionController* s = session();
  if (s == nullptr || tornDown_) return;
  QPointer<LobbyScreen> self = this;
  QPointer<MatchSessionController> controller = s;
  QPointer<LastOnlineMatch> recent = inputs_.recentTables;
  const std::function<void()> onExit = inputs_.onExit;
  s->join(saved.inviteCode, avatarId(), displayName())
      .then(qApp,
            [self, controller, recent, saved](const Json&) {
              const GameType type = controller && controller->gameType() ? *controller->gameType() : saved.gameType;
              if (!self || self->mayRemember()) rememberTable(controller, recent, type);
              track(QStringLiteral("match_resumed"),
                    {{QStringLiteral("game_type"), QString::fromStdString(gameTypeToJson(type))}});
              if (self && !self->tornDown_) {
                self->joining_ = false;
                self->render();
              }
            })
      .onFailed(qApp, [self, controller, recent, saved, onExit](const std::exception& failure) {
        static const QRegularExpression gone(QStringLiteral("ended|No match|not seated|complete"),
                                             QRegularExpression::CaseInsensitiveOption);
        const bool kicked = controller && controller->kicked();
        if (kicked || gone.match(QString::fromUtf8(failure.what())).hasMatch()) forgetTable(recent, saved.matchId);
        // A kick closes the lobby and tells the player itself.
        if (!self || self->tornDown_ || self->kickHandled_) return;
        self->joining_ = false;
        // The lobby closes by itself: a seat the table may still hold stays
        // the player's, as the remembered table does.
        self->dispose(SeatOnDisposal::keep);
        if (onExit) onExit();
      });
}

void LobbyScreen::openGame() {
  handedOver_ = true;
  MatchSessionController& s = *session();
  MatchController* match = match_;
  const GameType gameMode = mode();
  PlayerHostInputs host;
  host.matchController = match;
  host.aiLevel = 3;
  host.tableBackground =
      inputs_.tableBackground != nullptr ? inputs_.tableBackground->style() : TableBackgroundStyle::greenFelt;
  host.userAvatarAsset = ownAvatarPath();
  host.scheduler = inputs_.scheduler;
  host.connectionBanner = [](SocketConnectionStatus status, std::function<void()> onRetry, QWidget* parent) {
    return static_cast<QWidget*>(new ConnectionBanner(status, std::move(onRetry), parent));
  };
  host.updateConnectionBanner = [](QWidget* banner, SocketConnectionStatus status) {
    if (auto* connection = qobject_cast<ConnectionBanner*>(banner)) connection->setStatus(status);
  };
  // The table's voice chat goes with the table: the seats' marks, the menu's
  // row, the players' cards and the microphone above the reaction picker.
  host.voice = new VoiceChatSeatSource(&match->voice(), match);
  host.voicePreference = inputs_.voicePreference;
  host.makeVoiceButton = [voice = QPointer<VoiceChatController>(&match->voice()),
                          preference = QPointer<VoiceChatPreference>(inputs_.voicePreference),
                          clock = inputs_.clock]() -> QWidget* {
    if (!voice) return nullptr;
    return new VoiceChatButton(
        voice,
        [preference](bool on) {
          if (preference) (void)preference->setEnabled(on);
        },
        nullptr, clock);
  };
  host.showKickedDialog = [recent = QPointer<LastOnlineMatch>(inputs_.recentTables), matchId = s.matchId()](
                              const std::string& reason) {
    forgetTable(recent, matchId);
    if (PageStack* root = sentryNavigatorKey().currentState())
      showKickedDialog(root->window(), QString::fromStdString(reason));
  };
  // Leaving the game leaves the table as leaving the lobby does.
  host.onLeftTable = [recent = QPointer<LastOnlineMatch>(inputs_.recentTables), matchId = s.matchId()] {
    forgetTable(recent, matchId);
  };
  auto page = std::make_shared<QPointer<QWidget>>();
  host.onExit = [page] {
    if (!*page) return;
    if (PageStack* stack = PageStack::of(*page); stack != nullptr && stack->contains(*page)) stack->popToFirst();
  };
  QWidget* hostPage = nullptr;
  if (gameMode == GameType::yorn) {
    hostPage = new YornPlayerHost(
        std::move(host), std::make_unique<OnlineYornSession>(s, s.inviteCode(), *s.matchId(), *s.seat()));
  } else {
    hostPage = new KavroPlayerHost(
        std::move(host), std::make_unique<OnlineKavroSession>(s, s.inviteCode(), *s.matchId(), *s.seat()));
  }
  *page = hostPage;
  gamePage_ = hostPage;
  match->setParent(hostPage);  // the host owns the table from now on
  if (PageStack* stack = PageStack::of(this); stack != nullptr && stack->contains(this)) {
    stack->replace(hostPage, this);
  } else {
    qWarning() << "LobbyScreen: no page stack to open the game in";
  }
}

// --- the page's actions ---------------------------------------------------------------

void LobbyScreen::reviveSocketIfFailed() {
  MatchSessionController* s = session();
  if (s != nullptr && s->socketStatus() == SocketConnectionStatus::failed) s->retry();
}

void LobbyScreen::start() {
  MatchSessionController* s = session();
  if (s == nullptr || tornDown_) return;
  reviveSocketIfFailed();
  s->clearError();
  s->startMatch().onFailed(qApp, [](const std::exception&) {
    // The controller's error text shows in the lobby view.
  });
}

// Leaves the table, then the page, unless the page went meanwhile (its
// own way out already ran).
void LobbyScreen::quitThenExit(MatchSessionController* s, const std::function<void()>& onExit) {
  QPointer<LobbyScreen> self = this;
  s->quit().then(qApp, [self, onExit] {
    if (self && onExit) onExit();
  });
}

void LobbyScreen::leave() {
  MatchSessionController* s = session();
  const std::function<void()> onExit = inputs_.onExit;
  if (s != nullptr && !tornDown_ && (s->phase() == MatchPhase::lobby || s->phase() == MatchPhase::playing)) {
    forgetLeftTable();
    quitThenExit(s, onExit);
    return;
  }
  if (onExit) onExit();
}

void LobbyScreen::quitLobby() {
  MatchSessionController* s = session();
  const std::function<void()> onExit = inputs_.onExit;
  if (s == nullptr || tornDown_) {
    if (onExit) onExit();
    return;
  }
  forgetLeftTable();
  quitThenExit(s, onExit);
}

void LobbyScreen::copyCode() {
  const MatchSessionController* s = session();
  if (s == nullptr || !s->inviteCode() || tornDown_) return;
  QApplication::clipboard()->setText(QString::fromStdString(*s->inviteCode()));
  copied_ = true;
  render();
  QPointer<LobbyScreen> self = this;
  auto expire = [self] {
    if (!self || self->tornDown_) return;
    self->copied_ = false;
    self->render();
  };
  // Every copy runs its own timer: the first one ends "Copied".
  if (inputs_.scheduler != nullptr) {
    inputs_.scheduler->startOneShot(BeatDuration(kCopiedMs), expire);
  } else {
    QTimer::singleShot(kCopiedMs, this, expire);
  }
}

void LobbyScreen::shareCode() {
  const MatchSessionController* s = session();
  if (s == nullptr || !s->inviteCode()) return;
  (void)shareMatchInvite(QString::fromStdString(*s->inviteCode()),
                         QString::fromStdString(gameTypeName(resolvedGameType())));
}

void LobbyScreen::retry() {
  MatchSessionController* s = session();
  if (s == nullptr || tornDown_) return;
  reviveSocketIfFailed();
  if (view_ == View::createFailure) {
    s->clearError();
    createTable();
  } else if (inputs_.inviteCode) {
    s->clearError();
    joining_ = true;
    render();
    joinCode(*inputs_.inviteCode, QStringLiteral("deeplink"));
  }
}

void LobbyScreen::joinTyped(const QString& text) {
  const MatchSessionController* s = session();
  if (s != nullptr && s->busy()) return;
  joinCode(text, QStringLiteral("manual"));
}

// --- teardown -------------------------------------------------------------------------

// Every way out of the lobby but closing the window leaves the table as its
// back arrow does: Esc and the mouse's back button pop the page, a join link
// or another table covers or replaces it. The seat is given up (the others
// see it free at once) and the table leaves the recent tables.
void LobbyScreen::leaveTable() {
  if (tornDown_) return;
  forgetLeftTable();
  dispose(SeatOnDisposal::leave);
}

// Home never offers to continue a table the player has left.
void LobbyScreen::forgetLeftTable() {
  // A lobby that gave way to the game has left no table: the game has it.
  if (handedOver_) return;
  left_ = true;
  const MatchSessionController* s = session();
  if (s == nullptr || s->kicked()) return;
  forgetTable(inputs_.recentTables, s->matchId());
}

void LobbyScreen::dispose(SeatOnDisposal seat) {
  if (tornDown_) return;
  tornDown_ = true;
  if (routeToken_ != 0) matchRouteObserver().unsubscribe(routeToken_);
  routeToken_ = 0;
  if (MatchSessionController* s = session()) disconnect(s, nullptr, this, nullptr);
  if (table_ != nullptr) table_->detach();
  if (match_ != nullptr) {
    disconnect(&match_->voice(), nullptr, this, nullptr);
    if (!handedOver_) match_->end(seat);
  }
  if (!destroying_) render();
}

}  // namespace zolv
