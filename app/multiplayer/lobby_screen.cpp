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
#include <utility>

#include "kavro/kavro_player_host.h"
#include "multiplayer/connection_banner.h"
#include "multiplayer/kicked_dialog.h"
#include "multiplayer/lobby_table.h"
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

constexpr QRgb kRed = 0xFFE2574C;
constexpr int kFailureWidth = 360;
constexpr int kLobbyWidth = 420;

QPushButton* textButton(const QString& text, QRgb color, std::function<void()> action, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  AppChrome::bareTextButtonStyle(QColor::fromRgba(color)).applyTo(button);
  button->setFont(fonts::font(14, 700));
  QObject::connect(button, &QPushButton::clicked, parent, std::move(action));
  return button;
}

ChromeButtonOptions secondaryOptions(const QString& label) {
  ChromeButtonOptions options;
  options.label = label;
  options.height = 46;
  return options;
}

// Both failures share one page.
int pageIndex(LobbyScreen::View view) {
  switch (view) {
    case LobbyScreen::View::nothing: return 0;
    case LobbyScreen::View::createFailure:
    case LobbyScreen::View::joinFailure: return 1;
    case LobbyScreen::View::waiting: return 2;
    case LobbyScreen::View::lobby: return 3;
    case LobbyScreen::View::joinForm: return 4;
  }
  return 0;
}

std::string gameTypeName(std::optional<GameType> type) { return gameTypeToJson(type.value_or(GameType::kavro)); }

// The invite code in the pixel face, centred; a tap copies it.
class InviteCodeView : public QWidget {
 public:
  inline static const PixelCodeStyle kStyle{28, 8, QColor::fromRgba(0xFFF2F0EB)};

  InviteCodeView(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(44);
  }
  void setCode(const QString& code) {
    if (code == code_) return;
    code_ = code;
    update();
  }
  const QString& code() const { return code_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const double width = pixelCodeWidth(code_, kStyle);
    paintPixelCode(painter, code_, kStyle, QPointF((this->width() - width) / 2, (height() - kStyle.size) / 2));
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onTap_();
  }

 private:
  std::function<void()> onTap_;
  QString code_;
};

// A label that runs an action when tapped ("Tap code to copy").
class TapLabel : public QLabel {
 public:
  TapLabel(std::function<void()> onTap, QWidget* parent) : QLabel(parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

}  // namespace

QLineEdit* inviteCodeField(QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setPlaceholderText(QStringLiteral("INVITE"));
  field->setFont(fonts::font(16, 700));
  field->setMinimumHeight(44);
  field->setStyleSheet(QStringLiteral("QLineEdit { background: #15181D; color: #F2F0EB; border: 1px solid #2A2F38;"
                                      " border-radius: 12px; padding: 0 12px; letter-spacing: 2px; }"));
  QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString& text) {
    const int cursor = field->cursorPosition();
    field->setText(text.toUpper());
    field->setCursorPosition(cursor);
  });
  return field;
}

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

// --- building -------------------------------------------------------------------------

void LobbyScreen::buildViews() {
  auto* body = new QWidget;
  body->setAttribute(Qt::WA_TranslucentBackground, true);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 12, 16, 16);
  column->setSpacing(8);

  // The header: back, title, voice.
  auto* header = new QHBoxLayout;
  auto* back = textButton(QStringLiteral("\u2190"), 0xFFF2F0EB, [this] { leave(); }, body);
  back->setFont(fonts::font(22, 700));
  back->setAccessibleName(QStringLiteral("Back"));
  back->setFixedSize(44, 44);
  title_ = alignedChromeLabel(QString(), 18, 800, 0xFFF2F0EB, body);
  title_->setWordWrap(false);
  voiceSlot_ = new QWidget(body);
  // The slot keeps the button's size while the button hides: the title
  // stays centred and the page does not move when the button appears.
  voiceSlot_->setFixedSize(static_cast<int>(kVoiceButtonSize), static_cast<int>(kVoiceButtonSize));
  auto* voiceLayout = new QHBoxLayout(voiceSlot_);
  voiceLayout->setContentsMargins(0, 0, 0, 0);
  if (match_ != nullptr) {
    QPointer<VoiceChatPreference> preference = inputs_.voicePreference;
    voiceLayout->addWidget(new VoiceChatButton(
        &match_->voice(),
        [preference](bool on) {
          if (preference) (void)preference->setEnabled(on);
        },
        voiceSlot_, inputs_.clock));
  }
  header->addWidget(back);
  header->addWidget(title_, 1);
  header->addWidget(voiceSlot_);
  column->addLayout(header);

  auto* stackHolder = new QWidget(body);
  views_ = new QStackedLayout(stackHolder);
  column->addWidget(stackHolder, 1);

  // Nothing (torn down).
  views_->addWidget(new QWidget);

  // Failure.
  {
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    auto* box = new QWidget(page);
    box->setMaximumWidth(kFailureWidth);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(12);
    failureTitle_ = alignedChromeLabel(QString(), 20, 800, 0xFFF2F0EB, box);
    failureText_ = alignedChromeLabel(QString(), 14, 500, palette::textSecondary, box);
    retry_ = new ChromeSecondaryButton([this] { retry(); }, secondaryOptions(QStringLiteral("Retry")), box,
                                       inputs_.clock);
    layout->addWidget(failureTitle_);
    layout->addWidget(failureText_);
    layout->addWidget(retry_, 0, Qt::AlignHCenter);
    layout->addWidget(textButton(QStringLiteral("Go back"), palette::textSecondary, [this] { leave(); }, box), 0, Qt::AlignHCenter);
    // The card is 360 wide where the page allows (narrower only on a narrow
    // page), centred, so its texts wrap at its width and not at their own.
    box->setObjectName(QStringLiteral("failureBox"));
    outer->setContentsMargins(0, 0, 0, 0);
    auto* across = new QHBoxLayout;
    across->setSpacing(0);
    across->addStretch(1);
    across->addWidget(box, 100);
    across->addStretch(1);
    outer->addStretch(1);
    outer->addLayout(across);
    outer->addStretch(1);
    views_->addWidget(page);
  }

  // Waiting.
  {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(new BrandSpadeLoader(40, page, inputs_.clock), 0, Qt::AlignHCenter);
    waitingLine_ = alignedChromeLabel(QString(), 15, 600, palette::textSecondary, page);
    layout->addWidget(waitingLine_);
    layout->addStretch(1);
    layout->addWidget(textButton(QStringLiteral("Cancel"), palette::textSecondary, [this] { leave(); }, page), 0, Qt::AlignHCenter);
    views_->addWidget(page);
  }

  // The lobby: the code, the invite and the seats scroll when the window is
  // shorter than they need; Start and Leave stay pinned under them, so the
  // way on is never below the fold.
  {
    auto* lobby = new QWidget;
    lobby->setAttribute(Qt::WA_TranslucentBackground);
    auto* lobbyColumn = new QVBoxLayout(lobby);
    lobbyColumn->setContentsMargins(0, 0, 0, 0);
    lobbyColumn->setSpacing(6);
    auto* scroll = new QScrollArea(lobby);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(quietScrollAreaStyle());
    scroll->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    page->setAttribute(Qt::WA_TranslucentBackground);
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QWidget(page);
    box->setMaximumWidth(kLobbyWidth);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    code_ = new InviteCodeView([this] { copyCode(); }, box);
    copyLine_ = new TapLabel([this] { copyCode(); }, box);
    copyLine_->setTextFormat(Qt::PlainText);
    copyLine_->setAlignment(Qt::AlignCenter);
    copyLine_->setFont(fonts::font(12, 600));
    invite_ = new ChromeSecondaryButton([this] { shareCode(); }, secondaryOptions(QStringLiteral("Invite")), box,
                                        inputs_.clock);
    hint_ = alignedChromeLabel(QString(), 13, 500, palette::textSecondary, box);
    table_ = new LobbyTable(session(),
                            match_ != nullptr ? &match_->voice() : nullptr,
                            mode(), ownAvatarPath(), box);
    botsNote_ = alignedChromeLabel(QStringLiteral("Empty seats fill with bots when you start."), 13, 500, palette::textSecondary, box);
    lobbyError_ = alignedChromeLabel(QString(), 13, 600, kRed, box);
    layout->addWidget(code_);
    layout->addWidget(copyLine_);
    layout->addWidget(invite_, 0, Qt::AlignHCenter);
    layout->addWidget(hint_);
    layout->addWidget(table_, 1);
    layout->addWidget(botsNote_);
    layout->addWidget(lobbyError_);
    outer->addWidget(box);
    scroll->setWidget(page);
    lobbyColumn->addWidget(scroll, 1);

    // The footer: the Start button's glow spreads past the button, so the
    // footer keeps that much room around it; a glow cut at the footer's
    // edges would show as a hard rectangle.
    auto* footer = new QWidget(lobby);
    footer->setAttribute(Qt::WA_TranslucentBackground);
    start_ = new ChromePrimaryButton([this] { start(); }, QString(), 52, footer, inputs_.clock);
    const int glow = static_cast<int>(std::ceil(PhysicalButton::underlayReach(start_->options())));
    footer->setMaximumWidth(kLobbyWidth + 2 * glow);
    auto* footerColumn = new QVBoxLayout(footer);
    footerColumn->setSpacing(10);
    footerColumn->addWidget(start_);
    QPushButton* leaveLobby = textButton(QStringLiteral("Leave lobby"), kRed, [this] { quitLobby(); }, footer);
    footerColumn->addWidget(leaveLobby, 0, Qt::AlignHCenter);
    // "Leave lobby" (transparent) lies in the glow's way down.
    const int below = std::max(0, glow - footerColumn->spacing() - leaveLobby->sizeHint().height());
    footerColumn->setContentsMargins(glow, 6, glow, below);
    auto* footerRow = new QHBoxLayout;
    footerRow->addStretch(1);
    footerRow->addWidget(footer, 100);
    footerRow->addStretch(1);
    lobbyColumn->addLayout(footerRow);
    views_->addWidget(lobby);
  }

  // The join form.
  {
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    auto* box = new QWidget(page);
    box->setMaximumWidth(kFailureWidth);
    auto* layout = new QVBoxLayout(box);
    formError_ = alignedChromeLabel(QString(), 13, 600, kRed, box);
    layout->addWidget(formError_);
    layout->addWidget(alignedChromeLabel(QStringLiteral("Enter invite code"), 15, 700, 0xFFF2F0EB, box));
    auto* row = new QHBoxLayout;
    codeInput_ = inviteCodeField(box);
    connect(codeInput_, &QLineEdit::returnPressed, this, [this] { joinTyped(codeInput_->text()); });
    ChromeButtonOptions joinOptions;
    joinOptions.label = QStringLiteral("Join");
    joinOptions.height = 44;
    formJoin_ = new ChromeSecondaryButton([this] { joinTyped(codeInput_->text()); }, joinOptions, box, inputs_.clock);
    row->addWidget(codeInput_, 1);
    row->addWidget(formJoin_);
    layout->addLayout(row);
    outer->addStretch(1);
    outer->addWidget(box, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    views_->addWidget(page);
  }

  scaffold_ = new ChromeScaffold(body, inputs_.tableBackground, inputs_.tableBackground != nullptr, this,
                                 inputs_.clock);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->addWidget(scaffold_);
}

void LobbyScreen::render() {
  view_ = decideView();
  if (views_ == nullptr) return;
  views_->setCurrentIndex(pageIndex(view_));
  scaffold_->setVisible(view_ != View::nothing);
  if (view_ == View::nothing) return;
  const MatchSessionController* s = session();
  const bool busy = s != nullptr && s->busy();
  const QString error = s != nullptr && s->error() ? QString::fromStdString(*s->error()) : QString();
  title_->setText(title());
  switch (view_) {
    case View::createFailure:
    case View::joinFailure:
      failureTitle_->setText(view_ == View::createFailure ? QStringLiteral("Couldn't create table")
                                                          : QStringLiteral("Couldn't join table"));
      failureText_->setText(error);
      retry_->setOnPressed(busy ? std::function<void()>() : [this] { retry(); });
      break;
    case View::waiting: waitingLine_->setText(waitingText()); break;
    case View::lobby: {
      table_->setMode(mode());
      const QString code = s != nullptr && s->inviteCode() ? QString::fromStdString(*s->inviteCode()) : QString();
      static_cast<InviteCodeView*>(code_)->setCode(code);
      copyLine_->setText(copied_ ? QStringLiteral("Copied") : QStringLiteral("Tap code to copy"));
      setLabelColour(copyLine_, QColor::fromRgba(copied_ ? palette::accentPink : palette::textSecondary));
      invite_->setOnPressed(code.isEmpty() ? std::function<void()>() : [this] { shareCode(); });
      hint_->setText(s != nullptr && s->seat() ? QStringLiteral("Tap an empty seat to move")
                                               : QStringLiteral("Tap an empty seat to choose where you sit"));
      botsNote_->setVisible(humanCount() <= 1);
      lobbyError_->setText(error);
      lobbyError_->setVisible(!error.isEmpty());
      start_->setLabel(startLabel());
      start_->setOnPressed(busy ? std::function<void()>() : [this] { start(); });
      break;
    }
    case View::joinForm:
      formError_->setText(error);
      formError_->setVisible(!error.isEmpty());
      formJoin_->setOnPressed(busy ? std::function<void()>() : [this] { joinTyped(codeInput_->text()); });
      break;
    case View::nothing: break;
  }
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
                                                        if (self) self->dispose();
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
  dispose();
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
  if (s->phase() != MatchPhase::idle && s->phase() != MatchPhase::connecting) return;
  autoCreateStarted_ = true;
  createTable();
}

void LobbyScreen::createTable() {
  MatchSessionController* s = session();
  if (s == nullptr || tornDown_ || !inputs_.gameType) return;
  s->create(*inputs_.gameType, avatarId(), displayName())
      .then(this, [this](const Json&) { rememberCurrent(); })
      .onFailed(this, [](const std::exception&) {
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

void LobbyScreen::rememberCurrent() { rememberTable(session(), inputs_.recentTables, resolvedGameType()); }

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
              rememberTable(controller, recent, type);
              track(QStringLiteral("invite_joined"), {{QStringLiteral("source"), source},
                                                      {QStringLiteral("game_type"),
                                                       QString::fromStdString(gameTypeName(type))}});
              if (self && !self->tornDown_) {
                self->joining_ = false;
                self->render();
              }
            })
      .onFailed(qApp, [self](const std::exception&) {
        if (self && !self->tornDown_) {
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
              rememberTable(controller, recent, type);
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
        self->render();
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
  s->startMatch().onFailed(this, [](const std::exception&) {
    // The controller's error text shows in the lobby view.
  });
}

void LobbyScreen::leave() {
  MatchSessionController* s = session();
  const std::function<void()> onExit = inputs_.onExit;
  if (s != nullptr && !tornDown_ && (s->phase() == MatchPhase::lobby || s->phase() == MatchPhase::playing)) {
    s->quit().then(this, [onExit] {
      if (onExit) onExit();
    });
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
  s->quit().then(this, [onExit] {
    if (onExit) onExit();
  });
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

void LobbyScreen::dispose() {
  if (tornDown_) return;
  tornDown_ = true;
  if (routeToken_ != 0) matchRouteObserver().unsubscribe(routeToken_);
  routeToken_ = 0;
  if (MatchSessionController* s = session()) disconnect(s, nullptr, this, nullptr);
  if (table_ != nullptr) table_->detach();
  if (match_ != nullptr) {
    disconnect(&match_->voice(), nullptr, this, nullptr);
    if (!handedOver_) match_->end();
  }
  if (!destroying_) render();
}

}  // namespace zolv
