#include "multiplayer/lobby_screen.h"

// The lobby's pages as widgets: the waiting, failure, join-form and lobby
// pages built once, and what each shows as the table changes.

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
// The lobby view's gaps: between its rows, between the code and its copy
// line, and between the code and Invite, one under the other or side by side.
constexpr int kLobbyGap = 4;
constexpr int kCodeLineGap = 2;
constexpr int kCodeInviteStackedGap = 6;
constexpr int kCodeInviteSideGap = 16;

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

// The invite code in the pixel face, centred; a tap copies it.
class InviteCodeView : public QWidget {
 public:
  inline static const PixelCodeStyle kStyle{28, 8, QColor::fromRgba(0xFFF2F0EB)};

  InviteCodeView(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    // The code's face is 28 high; with the copy line under it the two make
    // one tall tap target.
    setMinimumHeight(36);
  }
  void setCode(const QString& code) {
    if (code == code_) return;
    code_ = code;
    updateGeometry();
    update();
  }
  QSize sizeHint() const override {
    return QSize(static_cast<int>(std::ceil(pixelCodeWidth(code_, kStyle))), minimumHeight());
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

// Tells of its watched widgets' resizes.
class ResizeWatcher : public QObject {
 public:
  ResizeWatcher(std::function<void()> onResize, QObject* parent) : QObject(parent), onResize_(std::move(onResize)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) onResize_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> onResize_;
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

// --- building -------------------------------------------------------------------------

void LobbyScreen::buildViews() {
  auto* body = new QWidget;
  body->setAttribute(Qt::WA_TranslucentBackground, true);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 8, 16, 16);
  column->setSpacing(6);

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
    failureText_->setObjectName(QStringLiteral("failureText"));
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

  // The lobby: the code and Invite stand on top, the seats scroll under
  // them when the window is shorter than they need, and Start and Leave stay
  // pinned under the seats, so neither the code to share nor the way on is
  // ever out of view.
  {
    auto* lobby = new QWidget;
    lobbyPage_ = lobby;
    lobby->setAttribute(Qt::WA_TranslucentBackground);
    auto* lobbyColumn = new QVBoxLayout(lobby);
    lobbyColumn->setContentsMargins(0, 0, 0, 0);
    lobbyColumn->setSpacing(kLobbyGap);

    // The code with its copy line, then Invite: one under the other, or
    // side by side on a short window (fitLobbyTop), which leaves the seats
    // the room of a row.
    auto* top = new QWidget(lobby);
    top->setAttribute(Qt::WA_TranslucentBackground);
    top->setMaximumWidth(kLobbyWidth);
    codeRow_ = new QBoxLayout(QBoxLayout::TopToBottom, top);
    codeRow_->setContentsMargins(0, 0, 0, 0);
    codeRow_->setSpacing(kCodeInviteStackedGap);
    auto* codeColumn = new QVBoxLayout;
    codeColumn->setContentsMargins(0, 0, 0, 0);
    codeColumn->setSpacing(kCodeLineGap);
    code_ = new InviteCodeView([this] { copyCode(); }, top);
    copyLine_ = new TapLabel([this] { copyCode(); }, top);
    copyLine_->setTextFormat(Qt::PlainText);
    copyLine_->setAlignment(Qt::AlignCenter);
    copyLine_->setFont(fonts::font(12, 600));
    invite_ = new ChromeSecondaryButton([this] { shareCode(); }, secondaryOptions(QStringLiteral("Invite")), top,
                                        inputs_.clock);
    codeColumn->addWidget(code_);
    codeColumn->addWidget(copyLine_);
    // The stretches keep a row together in the middle; one under the
    // other they take no room.
    codeRow_->addStretch(1);
    codeRow_->addLayout(codeColumn);
    codeRow_->addWidget(invite_, 0, Qt::AlignCenter);
    codeRow_->addStretch(1);
    auto* topRow = new QHBoxLayout;
    topRow->addStretch(1);
    topRow->addWidget(top, 100);
    topRow->addStretch(1);
    lobbyColumn->addLayout(topRow);

    auto* scroll = new QScrollArea(lobby);
    lobbyScroll_ = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(quietScrollAreaStyle());
    scroll->viewport()->setAutoFillBackground(false);
    auto* page = new QWidget;
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = new QWidget(page);
    box->setMaximumWidth(kLobbyWidth);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // The top chip's label stands below the table's top edge: no gap.
    layout->setSpacing(0);
    hint_ = alignedChromeLabel(QString(), 13, 500, palette::textSecondary, box);
    hint_->setObjectName(QStringLiteral("seatHint"));
    table_ = new LobbyTable(session(),
                            match_ != nullptr ? &match_->voice() : nullptr,
                            mode(), ownAvatarPath(), box);
    layout->addWidget(hint_);
    layout->addWidget(table_, 1);
    outer->addWidget(box);
    setQuietScrollContent(scroll, page);
    lobbyColumn->addWidget(scroll, 1);

    // A new window size or a table of another size lays the page out anew:
    // the code row fits again and the own seat comes back into view (after
    // the layout has placed it).
    auto* watcher = new ResizeWatcher(
        [this] {
          fitLobbyTop();
          QTimer::singleShot(0, this, [this] { keepOwnSeatInView(); });
        },
        lobby);
    lobby->installEventFilter(watcher);
    scroll->viewport()->installEventFilter(watcher);
    table_->installEventFilter(watcher);

    // The bots note and a refused start stand outside the scroll, just
    // above Start: whatever the window's size, a start that fails says why
    // where the player is looking, not below the seats. They take the
    // lobby's width, not the footer's narrower inside.
    auto* notes = new QWidget(lobby);
    lobbyNotes_ = notes;
    notes->setAttribute(Qt::WA_TranslucentBackground);
    notes->setMaximumWidth(kLobbyWidth);
    auto* notesColumn = new QVBoxLayout(notes);
    notesColumn->setContentsMargins(0, 0, 0, 0);
    notesColumn->setSpacing(4);
    botsNote_ = alignedChromeLabel(QStringLiteral("Empty seats fill with bots when you start."), 13, 500,
                                   palette::textSecondary, notes);
    botsNote_->setObjectName(QStringLiteral("botsNote"));
    lobbyError_ = alignedChromeLabel(QString(), 13, 600, kRed, notes);
    lobbyError_->setObjectName(QStringLiteral("lobbyError"));
    notesColumn->addWidget(botsNote_);
    notesColumn->addWidget(lobbyError_);
    auto* notesRow = new QHBoxLayout;
    notesRow->addStretch(1);
    notesRow->addWidget(notes, 100);
    notesRow->addStretch(1);
    lobbyColumn->addLayout(notesRow);

    // The footer: the Start button's glow spreads past the button, so the
    // footer keeps that much room around it; a glow cut at the footer's
    // edges would show as a hard rectangle.
    auto* footer = new QWidget(lobby);
    lobbyFooter_ = footer;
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
    formError_->setObjectName(QStringLiteral("formError"));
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
      // Without either line the notes take no room between seats and Start.
      botsNote_->parentWidget()->setVisible(humanCount() <= 1 || !error.isEmpty());
      start_->setLabel(startLabel());
      start_->setOnPressed(busy ? std::function<void()>() : [this] { start(); });
      fitLobbyTop();
      // A seat taken or changed comes into view once the page is laid out
      // with it; a scroll of the player's own stays as long as the seat does.
      if (const int kept = s != nullptr && s->seat() ? *s->seat() : 0; seatKeptInView_ != kept) {
        seatKeptInView_ = kept;
        QTimer::singleShot(0, this, [this] { keepOwnSeatInView(); });
      }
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

void LobbyScreen::fitLobbyTop() {
  if (lobbyPage_ == nullptr || codeRow_ == nullptr || lobbyNotes_ == nullptr || lobbyFooter_ == nullptr) return;
  // Side by side when the page, laid out one under the other, could not
  // show the seats at their least height without a scroll.
  int fixed = lobbyFooter_->sizeHint().height() + kLobbyGap;
  if (lobbyNotes_->isVisibleTo(lobbyPage_)) fixed += lobbyNotes_->sizeHint().height() + kLobbyGap;
  const int stacked = code_->minimumHeight() + kCodeLineGap + copyLine_->sizeHint().height() + kCodeInviteStackedGap +
                      invite_->sizeHint().height() + kLobbyGap;
  const int seats = hint_->sizeHint().height() + table_->minimumSizeHint().height();
  const bool sideBySide = lobbyPage_->height() - fixed - stacked < seats;
  const QBoxLayout::Direction direction = sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
  if (codeRow_->direction() == direction) return;
  codeRow_->setDirection(direction);
  codeRow_->setSpacing(sideBySide ? kCodeInviteSideGap : kCodeInviteStackedGap);
}

void LobbyScreen::keepOwnSeatInView() {
  if (lobbyScroll_ == nullptr || table_ == nullptr || view_ != View::lobby) return;
  const MatchSessionController* s = session();
  LobbySeatChip* chip = table_->chipFor(s != nullptr && s->seat() ? *s->seat() : 0);
  if (chip == nullptr) return;
  lobbyScroll_->ensureWidgetVisible(chip, 0, 0);
}

}  // namespace zolv
