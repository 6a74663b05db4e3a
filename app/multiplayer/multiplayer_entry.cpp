/*
 * Builds the way into online play out of three widgets. MultiplayerEntry works out a step from the
 * account, the saved match and the invite code, shows that step's page in its own layout, and
 * rebuilds it whenever the account reports a change that alters the step. ChooseGame pushes a new
 * LobbyScreen above the entry for a chosen mode or a typed code. LobbyOpeningHost shows a loader,
 * then puts the lobby for the saved match or invite code in the entry's place in the page stack.
 * Both paths fill the lobby's inputs through lobbyInputs and closesItself, so each lobby gets a
 * fresh match controller and can remove its own page.
 */
#include "multiplayer/multiplayer_entry.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

#include "multiplayer/match_controller.h"
#include "widgets/paint/theme.h"
#include "widgets/paint/brand_spade.h"
#include "widgets/chrome/centered_column.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/chrome_controls.h"
#include "widgets/chrome/chrome_scaffold.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/chrome/page_stack.h"
#include "widgets/paint/preferences.h"

namespace zolv {

namespace {


// A 44 by 44 arrow button that runs `action` when clicked; an empty action makes the click do
// nothing.
QPushButton* backArrow(std::function<void()> action, QWidget* parent) {
  auto* back = new QPushButton(QStringLiteral("\u2190"), parent);
  AppChrome::bareTextButtonStyle(QColor::fromRgba(palette::textPrimary)).applyTo(back);
  back->setFont(fonts::font(22, 700));
  back->setAccessibleName(QStringLiteral("Back"));
  back->setFixedSize(44, 44);
  // With `parent` as the context object, the connection ends when the parent is destroyed.
  QObject::connect(back, &QPushButton::clicked, parent, [action = std::move(action)] {
    if (action) action();
  });
  return back;
}

// A large secondary button with a bold title over a grey second line.
ChromeSecondaryButton* onlineAction(const QString& title, const QString& subtitle, std::function<void()> action,
                                    QWidget* parent, FrameClock* clock) {
  ChromeButtonOptions options;
  options.height = 76;
  options.borderRadius = 18;
  options.alignment = Qt::AlignLeft | Qt::AlignVCenter;
  options.expand = true;
  auto* button = new ChromeSecondaryButton(std::move(action), options, parent, clock);
  button->setAccessibleName(title);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* lines = new QVBoxLayout(button);
  lines->setContentsMargins(22, 12, 22, 12);
  lines->setSpacing(2);
  for (QLabel* label : {alignedChromeLabel(title, 17, 800, palette::textPrimary, button, Qt::AlignLeft | Qt::AlignVCenter),
                        alignedChromeLabel(subtitle, 13, 500, palette::textSecondary, button, Qt::AlignLeft | Qt::AlignVCenter)}) {
    // Clicks on the two labels pass through to the button underneath, so the whole area stays
    // clickable.
    label->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    lines->addWidget(label);
  }
  return button;
}


// The table-background flag is true only when a preference object was supplied.
QWidget* onTableBackdrop(QWidget* body, const OnlineEntryInputs& inputs, QWidget* parent) {
  return new ChromeScaffold(body, inputs.tableBackground, inputs.tableBackground != nullptr, parent, inputs.clock);
}

// Zero margins let the child cover the whole page.
void fill(QWidget* page, QWidget* child) {
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
}

// What every lobby of the entry shares: a new table's match controller and
// the entry's preferences, stores and test hooks.
LobbyScreenInputs lobbyInputs(const OnlineEntryInputs& inputs) {
  LobbyScreenInputs lobby;
  // Each call makes a new controller, so two lobbies never share one.
  lobby.matchController = makeTableMatchController(inputs);
  lobby.voicePreference = inputs.voicePreference;
  lobby.account = inputs.account;
  lobby.tableBackground = inputs.tableBackground;
  lobby.avatar = inputs.avatar;
  lobby.recentTables = inputs.recentTables;
  lobby.scheduler = inputs.scheduler;
  lobby.clock = inputs.clock;
  return lobby;
}

// The lobby's exit removes its own page while it is still in a stack; the
// returned pointer is to be set to that page.
std::shared_ptr<QPointer<QWidget>> closesItself(LobbyScreenInputs& lobby) {
  // The slot is shared between the exit callback and the caller, which fills it in once the screen
  // exists; the QPointer turns null when the page is deleted, so a later exit does nothing.
  auto page = std::make_shared<QPointer<QWidget>>();
  lobby.onExit = [page] {
    if (!*page) return;
    // The page is removed only while its stack still holds it, so an exit after the page was
    // replaced or already removed has no effect.
    if (PageStack* owner = PageStack::of(*page); owner != nullptr && owner->contains(*page)) owner->remove(*page);
  };
  return page;
}

}  // namespace

MatchController* makeTableMatchController(const OnlineEntryInputs& inputs) {
  if (inputs.makeMatchController) return inputs.makeMatchController(*inputs.voicePreference);
  return MatchController::create(*inputs.voicePreference);
}

// --- the entry --------------------------------------------------------------------------

MultiplayerEntry::MultiplayerEntry(OnlineEntryInputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (inputs_.account != nullptr) connect(inputs_.account, &OnlineAccount::changed, this, &MultiplayerEntry::choose);
  choose();
}

MultiplayerEntry::~MultiplayerEntry() = default;

MultiplayerEntry::Step MultiplayerEntry::decide(const OnlineAccount& account, bool hasSavedMatch,
                                                bool hasInviteCode) {
  // Onboarding is shown only once the profile has loaded; a signed-in account whose profile has
  // not loaded yet goes straight on to resume, join or choose.
  if (!account.signedIn()) return Step::signIn;
  if (account.profileLoaded() && !account.onboarded()) return Step::onboarding;
  if (hasSavedMatch) return Step::resume;
  if (hasInviteCode) return Step::join;
  return Step::choose;
}

void MultiplayerEntry::choose() {
  // Without an account no page is built and the layout stays empty.
  if (inputs_.account == nullptr) return;
  const Step next = decide(*inputs_.account, inputs_.savedMatch.has_value(), inputs_.inviteCode.has_value());
  // An account change that leaves the step the same keeps the existing page, along with anything
  // typed into it.
  if (current_ != nullptr && next == step_) return;
  step_ = next;
  if (current_ != nullptr) {
    current_->hide();
    // Deletion waits for the event loop, so the old page survives when this runs from a signal
    // raised inside that page.
    current_->deleteLater();
  }
  // The onboarding callback may run after the account is gone; the QPointer makes it do nothing
  // then.
  QPointer<OnlineAccount> account = inputs_.account;
  switch (step_) {
    case Step::signIn: current_ = inputs_.account->makeSignInPage(inputs_.onExit); break;
    case Step::onboarding:
      current_ = inputs_.account->makeOnboardingPage([account] {
        if (account) account->refetchProfile();
      });
      break;
    case Step::resume:
    // This entry is passed as the page the host will replace; resume and join differ only in the
    // inputs the host reads.
    case Step::join: current_ = new LobbyOpeningHost(inputs_, this); break;
    case Step::choose: current_ = new ChooseGame(inputs_); break;
  }
  // An account page factory may return null; an empty widget keeps `current_` set so the check
  // above keeps working.
  if (current_ == nullptr) current_ = new QWidget;
  layout()->addWidget(current_);
  current_->show();
}

// --- the chooser ------------------------------------------------------------------------

ChooseGame::ChooseGame(OnlineEntryInputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs)) {
  auto* body = new QWidget;
  auto* page = new QVBoxLayout(body);
  page->setContentsMargins(16, 12, 16, 0);
  page->addWidget(backArrow(inputs_.onExit, body), 0, Qt::AlignLeft);
  auto* column = new CenteredColumn(420, 8, body);
  page->addWidget(column, 1);
  QVBoxLayout* rows = column->column();
  QWidget* host = column->columnWidget();
  rows->setSpacing(12);
  rows->addWidget(alignedChromeLabel(QStringLiteral("Play Online"), 28, 900, palette::textPrimary, host));
  rows->addWidget(alignedChromeLabel(
      QStringLiteral("Private tables with an invite code. Empty seats fill with bots when you start."), 14, 500,
      palette::textSecondary, host));
  rows->addSpacing(8);
  // Both mode buttons open a lobby that creates the table itself (autoCreate true) with no invite
  // code.
  rows->addWidget(onlineAction(QStringLiteral("Start 3v3 \u00B7 Bidding"), QStringLiteral("6 players"),
                               [this] { startSix(); }, host, inputs_.clock));
  rows->addWidget(onlineAction(QStringLiteral("Start 2v2"), QStringLiteral("4 players"), [this] { startFour(); },
                               host, inputs_.clock));
  auto* divider = new QHBoxLayout;
  auto line = [host] {
    auto* rule = new QFrame(host);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: #2A2F38;"));
    return rule;
  };
  divider->addWidget(line(), 1);
  divider->addWidget(alignedChromeLabel(QStringLiteral("or join with code"), 12, 600, palette::textSecondary, host));
  divider->addWidget(line(), 1);
  rows->addSpacing(8);
  rows->addLayout(divider);
  auto* joinRow = new QHBoxLayout;
  codeInput_ = inviteCodeField(host);
  // Pressing Enter and clicking Join take the same path.
  connect(codeInput_, &QLineEdit::returnPressed, this, [this] { joinWithCode(codeInput_->text()); });
  ChromeButtonOptions joinOptions;
  joinOptions.label = QStringLiteral("Join");
  joinOptions.height = 44;
  auto* join = new ChromeSecondaryButton([this] { joinWithCode(codeInput_->text()); }, joinOptions, host,
                                         inputs_.clock);
  joinRow->addWidget(codeInput_, 1);
  joinRow->addWidget(join);
  rows->addLayout(joinRow);
  fill(this, onTableBackdrop(body, inputs_, this));
}

void ChooseGame::startSix() { openLobby(GameType::yorn, true, std::nullopt); }
void ChooseGame::startFour() { openLobby(GameType::kavro, true, std::nullopt); }

void ChooseGame::joinWithCode(const QString& text) {
  // For example, " ab12 " becomes "AB12"; text that is empty after trimming opens nothing.
  const QString code = text.trimmed().toUpper();
  if (code.isEmpty()) return;
  openLobby(std::nullopt, false, code);
}

void ChooseGame::openLobby(std::optional<GameType> gameType, bool autoCreate, std::optional<QString> inviteCode) {
  // The chooser has to sit inside a PageStack; otherwise it only logs a warning.
  PageStack* stack = PageStack::of(this);
  if (stack == nullptr) {
    qWarning() << "ChooseGame: no page stack to open the lobby in";
    return;
  }
  LobbyScreenInputs lobby = lobbyInputs(inputs_);
  lobby.gameType = gameType;
  lobby.autoCreate = autoCreate;
  lobby.inviteCode = std::move(inviteCode);
  auto page = closesItself(lobby);
  auto* screen = new LobbyScreen(std::move(lobby));
  *page = screen;
  // Held as a QPointer, so openLobbyPage returns null once this lobby is deleted.
  lobby_ = screen;
  // Pushed above the entry, so leaving the lobby returns to the chooser.
  stack->push(screen);
}

// --- the join and resume hosts ----------------------------------------------------------

LobbyOpeningHost::LobbyOpeningHost(OnlineEntryInputs inputs, QWidget* entryPage, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), entryPage_(entryPage) {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->addStretch(1);
  layout->addWidget(new BrandSpadeLoader(40, body, inputs_.clock), 0, Qt::AlignHCenter);
  layout->addSpacing(16);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), body);
  AppChrome::bareTextButtonStyle(QColor::fromRgba(palette::textSecondary)).applyTo(cancel);
  cancel->setFont(fonts::font(14, 700));
  connect(cancel, &QPushButton::clicked, this, [this] {
    if (inputs_.onExit) inputs_.onExit();
  });
  layout->addWidget(cancel, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  fill(this, onTableBackdrop(body, inputs_, this));
}

void LobbyOpeningHost::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The lobby opens only on the first show, however often the host is shown again.
  if (opened_) return;
  opened_ = true;
  QPointer<LobbyOpeningHost> self = this;
  // The zero-delay timer waits for the event loop, so the loader is shown before the lobby is
  // built; the guarded pointer skips the call if the host was deleted in the meantime.
  QTimer::singleShot(0, this, [self] {
    if (self) self->open();
  });
}

void LobbyOpeningHost::open() {
  PageStack* stack = entryPage_ ? PageStack::of(entryPage_) : nullptr;
  // The QPointer is null once the entry is deleted, and the entry may also have left the stack; in
  // either case no lobby opens.
  if (stack == nullptr || !stack->contains(entryPage_)) return;  // the entry went meanwhile
  LobbyScreenInputs lobby = lobbyInputs(inputs_);
  if (inputs_.savedMatch) lobby.gameType = inputs_.savedMatch->gameType;
  lobby.savedMatch = inputs_.savedMatch;
  // A saved match takes priority, as in decide: the invite code is passed on only when there is no
  // saved match.
  if (!inputs_.savedMatch) lobby.inviteCode = inputs_.inviteCode;
  auto page = closesItself(lobby);
  auto* screen = new LobbyScreen(std::move(lobby));
  *page = screen;
  // The lobby takes the entry's place, so leaving it goes back past the entry rather than to it.
  stack->replace(screen, entryPage_);
}

}  // namespace zolv
