/*
 * The Settings tab's screen keeps one main list, built once, and one other page (sign-in,
 * onboarding or account view) in a single-page stacked layout, swapping the other page in and out.
 * Every preference, profile and auth change calls rebuild, which picks the page to show through
 * showPage and then refreshes the main list's live labels, switches, chips and account card in
 * place. showPage builds a new other page only when the page kind or the profile id changes, and
 * the account card is rebuilt only when a key built from its shown values changes. A snack bar
 * owned by the screen floats above whichever page is current, and the test accessors search only
 * the visible widgets of that page.
 */
#include "settings/settings_screen.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <stdexcept>

#include "auth/auth_controller.h"
#include "widgets/chrome/centered_column.h"
#include "auth/auth_scope.h"
#include "auth/sign_in_screen.h"
#include "profile/profile_api.h"
#include "profile/profile_controller.h"
#include "profile/username_display_name_fields.h"
#include "platform/future_watch.h"
#include "settings/avatar_picker_dialog.h"
#include "settings/background_picker_dialog.h"
#include "settings/failure_text.h"
#include "settings/feedback_form.h"
#include "settings/settings_rows.h"
#include "settings/shell_inset.h"
#include "widgets/paint/theme.h"
#include "widgets/table/avatar_image.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/chrome_controls.h"
#include "widgets/chrome/chrome_scaffold.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/chrome/modal_overlay.h"
#include "widgets/chrome/page_stack.h"
#include "widgets/paint/preferences.h"
#include "widgets/table/table_backdrop.h"
#include "widgets/table/table_background.h"

namespace zolv {

namespace {

// Cap on the list column's width; on a wider window the two side stretches in scrollingPage share
// the rest, so the column stays centred.
constexpr int kMaxListWidth = 680;

// The snack bar draws its own rounded surface under its text, so that it
// reads over whatever row lies below it.
class SnackBar : public QLabel {
 public:
  // Plain text, so a message is shown as typed rather than read as markup; the translucent
  // background leaves only the rounded fill painted below.
  explicit SnackBar(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setFont(fonts::font(14, 700));
    setContentsMargins(18, 12, 18, 12);
    setAttribute(Qt::WA_TranslucentBackground);
  }

  // Colours arrive as QRgb with alpha; update() repaints the fill, which the label's own repaint
  // would not cover.
  void setColours(QRgb fill, QRgb text) {
    fill_ = QColor::fromRgba(fill);
    setLabelColour(this, QColor::fromRgba(text));
    update();
  }

 protected:
  // The inner scope ends this painter before QLabel::paintEvent opens its own on the same widget,
  // so the text is drawn on top of the finished fill.
  void paintEvent(QPaintEvent* event) override {
    {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrush(fill_);
      painter.drawRoundedRect(QRectF(rect()), SettingsScreen::kSnackRadius, SettingsScreen::kSnackRadius);
    }
    QLabel::paintEvent(event);
  }

 private:
  // Starts on the same surface that showSnack uses for a non-danger message.
  QColor fill_ = QColor::fromRgba(SettingsScreen::kSnackSurface);
};

}  // namespace

// --- Pages and services ---

SettingsPages defaultSettingsPages() {
  // Each factory builds a new widget on every call; showPage adds it to the stack and deletes it
  // when the page changes.
  SettingsPages pages;
  pages.onboarding = defaultOnboardingPage();
  pages.signIn = [](std::function<void()> back, std::function<void()> signedIn) -> QWidget* {
    return new SignInScreen(std::move(back), std::move(signedIn));
  };
  pages.accountForm = [](const Profile& profile, std::function<void()> saved) -> QWidget* {
    // Only the display name can change here; the username is shown as it is.
    UsernameDisplayNameFields::Options options;
    options.userId = profile.id;
    options.currentUsername = profile.username;
    options.currentDisplayName = profile.displayName;
    options.saveLabel = QStringLiteral("Save Changes");
    options.onSaved = std::move(saved);
    options.usernameEditable = false;
    return new UsernameDisplayNameFields(std::move(options));
  };
  return pages;
}

// --- SettingsScreen ---

SettingsScreen::SettingsScreen(OfflineAiDifficulty& difficulty, TableBackgroundPreference& background,
                               UserAvatarPreference& avatar, SoundPreference& sound, VoiceChatPreference& voice,
                               ProfileController& profiles, std::function<void()> onOpenTutorialFromSettings,
                               SettingsPages pages, SettingsServices services, QWidget* parent)
    : QWidget(parent), difficulty_(difficulty), background_(background), avatar_(avatar), sound_(sound),
      voice_(voice), profiles_(profiles), onOpenTutorial_(std::move(onOpenTutorialFromSettings)),
      pages_(std::move(pages)), services_(std::move(services)) {
  // Each missing factory is filled on its own, so a caller may replace only one of them and keep
  // the app's pages for the rest.
  const SettingsPages defaults = defaultSettingsPages();
  if (!pages_.signIn) pages_.signIn = defaults.signIn;
  if (!pages_.onboarding) pages_.onboarding = defaults.onboarding;
  if (!pages_.accountForm) pages_.accountForm = defaults.accountForm;
  // Without a deletion service the call still yields a future, an already failed one, so the
  // deletion runs through its normal failure handling instead of calling an empty function.
  if (!services_.deleteAccount) {
    services_.deleteAccount = [] {
      return QtFuture::makeExceptionalFuture<void>(
          std::make_exception_ptr(AccountStateError("Account deletion is not available in this build")));
    };
  }
  if (!services_.openFeedback) services_.openFeedback = [](QWidget* anchor) { showFeedbackForm(anchor); };

  // The confirmation field belongs to the screen, not to the account page, so its text survives
  // page rebuilds; showPage moves it back here before a page is deleted.
  confirmation_ = new QLineEdit(this);
  confirmation_->setObjectName(QStringLiteral("deleteConfirmation"));
  confirmation_->setPlaceholderText(QStringLiteral("Type DELETE"));
  confirmation_->setMaxLength(64);
  confirmation_->hide();
  connect(confirmation_, &QLineEdit::textChanged, this, [this] { refreshConfirmation(); });

  // Only one page is visible at a time; the main list is added once and never removed.
  stack_ = new QStackedLayout(this);
  stack_->setStackingMode(QStackedLayout::StackOne);
  mainPage_ = buildMainList();
  stack_->addWidget(mainPage_);

  // The snack bar is a child of the screen, not of a page, so a page swap does not destroy it;
  // each showSnack restarts the single-shot timer, so a new message gets its full time.
  snack_ = new SnackBar(this);
  snack_->hide();
  snackTimer_.setSingleShot(true);
  connect(&snackTimer_, &QTimer::timeout, snack_, &QWidget::hide);
  // The callback stores the reported bottom inset and moves the snack bar at once so it stays
  // above that inset.
  new ShellBottomInset(this, [this](int inset) {
    bottomInset_ = inset;
    placeSnack();
  });

  // Every change signal goes through rebuild; its page and card keys keep repeated calls from
  // recreating widgets.
  const auto refreshAll = [this] { rebuild(); };
  connect(&difficulty_, &OfflineAiDifficulty::changed, this, refreshAll);
  connect(&background_, &TableBackgroundPreference::changed, this, refreshAll);
  connect(&avatar_, &UserAvatarPreference::changed, this, refreshAll);
  connect(&sound_, &SoundPreference::changed, this, refreshAll);
  connect(&voice_, &VoiceChatPreference::changed, this, refreshAll);
  connect(&profiles_, &ProfileController::changed, this, refreshAll);
  // followAuth runs first so rebuild can read the session from the current controller.
  followAuth();
  rebuild();
}

SettingsScreen::~SettingsScreen() = default;

// Finding the controller depends on where the screen sits, so a new parent or a show re-checks it
// and refreshes the page.
bool SettingsScreen::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
    followAuth();
    rebuild();
  }
  return QWidget::event(event);
}

// Only Esc and Back are handled here; they are checked in order: the deletion panel, then full
// screen (Esc only), then the account view.
void SettingsScreen::keyPressEvent(QKeyEvent* event) {
  const bool escape = event->key() == Qt::Key_Escape;
  if (!escape && event->key() != Qt::Key_Back) {
    QWidget::keyPressEvent(event);
    return;
  }
  if (confirmationOpen_) {
    closeConfirmation();  // nothing while a deletion runs, as "Cancel"
    return;
  }
  // If leaveFullScreen reports that it handled the key, the account view stays open.
  if (escape && leaveFullScreen(this)) return;
  // Clearing accountView_ and rebuilding brings back the main list.
  if (shown_ == Shown::account) {
    accountView_ = false;
    rebuild();
    return;
  }
  // The list and the onboarding page have no way back: the tab shell decides.
  event->ignore();
}

void SettingsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeSnack();
}

// Each switch of controller first disconnects every connection from the old one, so a stale
// controller can no longer trigger rebuilds; auth_ is a QPointer and turns null if the controller
// is destroyed.
void SettingsScreen::followAuth() {
  AuthController* auth = AuthScope::maybeOf(this);
  if (auth == auth_) return;
  if (auth_ != nullptr) disconnect(auth_, nullptr, this, nullptr);
  auth_ = auth;
  if (auth_ != nullptr) connect(auth_, &AuthController::changed, this, [this] { rebuild(); });
}

// Pages are chosen by priority: a pending sign-in, then onboarding for a signed-in, not yet
// onboarded profile, then the account view, then the list; for example, after a sign-out
// accountView_ stays true, so signing in again reopens the account view.
void SettingsScreen::rebuild() {
  const bool signedIn = auth_ != nullptr && auth_->hasSession();
  const std::optional<Profile>& profile = profiles_.profile();
  if (signInShown_) {
    showPage(Shown::signIn, std::nullopt);
  } else if (signedIn && profile && !profile->onboarded) {
    showPage(Shown::onboarding, profile->id);
  } else if (accountView_ && signedIn && profile) {
    showPage(Shown::account, profile->id);
  } else {
    showPage(Shown::mainList, std::nullopt);
  }
  // The list is refreshed even while another page is shown, so it is current when the user
  // returns.
  refreshMainList();
  if (shown_ == Shown::account) refreshAccountView();
}

void SettingsScreen::showPage(Shown shown, const std::optional<QString>& key) {
  using namespace settings_page;
  // The other page is a QPointer, so if it was destroyed the same kind and key still rebuild it;
  // the main list has no other page to check.
  if (shown == shown_ && key == shownKey_ && (shown == Shown::mainList || otherPage_ != nullptr)) return;
  shown_ = shown;
  shownKey_ = key;
  // Views of the old page are cleared here because they die with it; deleteLater defers the
  // destruction to the event loop, so a call started from a widget on that page can return first.
  if (otherPage_ != nullptr) {
    // The confirmation buffer belongs to the screen, not to the page.
    confirmation_->hide();
    confirmation_->setParent(this);
    stack_->removeWidget(otherPage_);
    otherPage_->hide();
    otherPage_->deleteLater();
    otherPage_ = nullptr;
    avatarHolder_ = nullptr;
    changeAvatar_ = nullptr;
    back_ = nullptr;
    deleteRow_ = nullptr;
    confirmationLayer_ = nullptr;
    confirmDelete_ = nullptr;
    cancelDelete_ = nullptr;
    deleteSpinner_ = nullptr;
  }
  QWidget* page = nullptr;
  switch (shown) {
    case Shown::mainList:
      stack_->setCurrentWidget(mainPage_);
      // Focus left on the removed page moves to the screen, so Esc and Back still reach
      // keyPressEvent.
      if (isAncestorOf(window()->focusWidget())) setFocus(Qt::OtherFocusReason);
      return;
    case Shown::signIn:
      // Both callbacks clear signInShown_; only the signed-in one then fetches the profile again,
      // once thanks to the guard.
      page = pages_.signIn([this] {
                              signInShown_ = false;
                              rebuild();
                            },
                            [this] {
                              // Called on every notification while signed in: once is enough.
                              if (!signInShown_) return;
                              signInShown_ = false;
                              rebuild();
                              profiles_.refetch();
                            });
      break;
    case Shown::onboarding: {
      // Precondition: rebuild only asks for onboarding or the account view with a profile present,
      // so these dereferences have a value; after a failed refetch the onboarding page simply
      // stays.
      page = pages_.onboarding(*profiles_.profile(), [this] {
        settle(profiles_.refetch(), this, [this] { rebuild(); }, [](std::exception_ptr) {});
      });
      break;
    }
    case Shown::account:
      page = buildAccountView(*profiles_.profile());
      break;
  }
  otherPage_ = page;
  stack_->addWidget(page);
  stack_->setCurrentWidget(page);
  // The new page was added above the snack bar, so the snack bar is raised again.
  snack_->raise();
  // The keys follow the page shown (Esc goes back from it), unless they are
  // elsewhere in the window.
  QWidget* focused = window()->focusWidget();
  // With no focus anywhere, or focus on the screen or inside it, the new page takes the focus;
  // focus elsewhere in the window is left alone.
  if ((focused == nullptr && isVisible()) || focused == this || isAncestorOf(focused)) {
    page->setFocus(Qt::OtherFocusReason);
  }
}

// Builds scaffold, body, scroll area, content, centred inner column, and hands back the column
// through `column` for the caller to fill; stretch factors 1, 100, 1 give the inner column nearly
// all the width until its maximum caps it.
QWidget* SettingsScreen::scrollingPage(QWidget* content, QVBoxLayout** column) {
  auto* body = new QWidget;
  body->setAttribute(Qt::WA_TranslucentBackground);
  // The list keeps a readable width on a wide window.
  auto* inner = new QWidget;
  inner->setMaximumWidth(kMaxListWidth);
  inner->setAttribute(Qt::WA_TranslucentBackground);
  auto* list = new QVBoxLayout(inner);
  list->setContentsMargins(kPagePadding, kPagePadding, kPagePadding, kPagePadding);
  list->setSpacing(0);
  *column = list;
  auto* centre = new QHBoxLayout(content);
  centre->setContentsMargins(0, 0, 0, 0);
  centre->addStretch(1);
  centre->addWidget(inner, 100);
  centre->addStretch(1);
  auto* scroll = new QScrollArea;
  setQuietScrollContent(scroll, content);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(quietScrollAreaStyle());
  scroll->viewport()->setAutoFillBackground(false);
  auto* frame = new QVBoxLayout(body);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->addWidget(scroll);
  // The bottom padding grows by the shell inset so the last card can scroll clear of it: an inset
  // of 60 makes the bottom margin kPagePadding + 60.
  new ShellBottomInset(content, [list](int inset) { list->setContentsMargins(kPagePadding, kPagePadding, kPagePadding, kPagePadding + inset); });
  return new ChromeScaffold(body);
}

// Built once; the pointers it stores (switches, subtitles, preview holder, chips) are what
// refreshMainList updates afterwards.
QWidget* SettingsScreen::buildMainList() {
  using namespace settings_page;
  auto* content = new QWidget;
  QVBoxLayout* column = nullptr;
  QWidget* page = scrollingPage(content, &column);
  PhysicalButton* noBack = nullptr;
  column->addWidget(new ScreenHeader(QStringLiteral("Settings"), nullptr, &noBack));

  accountCard_ = new SettingsCard;
  addSection(column, QStringLiteral("ACCOUNT"), accountCard_);

  auto* soundCard = new SettingsCard;
  // The switch shows "on" for not muted, and its callback inverts back when it stores the setting.
  soundSwitch_ = new ChromeSwitch(!sound_.muted(), [this](bool on) { sound_.setMuted(!on); });
  soundCard->column()->addWidget(switchRow(QStringLiteral("Sound Effects"), &soundSubtitle_, soundSwitch_));
  addSection(column, QStringLiteral("SOUND"), soundCard);

  auto* voiceCard = new SettingsCard;
  voiceSwitch_ = new ChromeSwitch(voice_.enabled(), [this](bool on) { voice_.setEnabled(on); });
  voiceCard->column()->addWidget(switchRow(QStringLiteral("Voice chat"), &voiceSubtitle_, voiceSwitch_));
  addSection(column, QStringLiteral("VOICE CHAT"), voiceCard);

  auto* uiCard = new SettingsCard;
  auto* uiRow = new QWidget;
  QHBoxLayout* uiLine = cardLine(uiRow);
  // The holder side is the 56 preview plus the 1 inset on each side: 56 + 2 = 58.
  previewHolder_ = pictureHolder(new PreviewFrame, 58, 1);
  uiLine->addWidget(previewHolder_, 0, Qt::AlignVCenter);
  auto* uiTexts = new QVBoxLayout;
  uiTexts->setSpacing(2);
  uiTexts->addWidget(chromeLabel(QStringLiteral("Table background"), 16, 700, palette::textPrimary));
  backgroundSubtitle_ = chromeLabel(QString(), 13, 500, palette::textSecondary);
  uiTexts->addWidget(backgroundSubtitle_);
  uiTexts->addWidget(chromeLabel(QStringLiteral("In-game & lobby only"), 12, 500, palette::textTertiary));
  uiLine->addLayout(uiTexts, 1);
  changeBackground_ = smallButton(QStringLiteral("Change"), [this] { showChangeBackgroundDialog(this, background_); });
  uiLine->addWidget(changeBackground_, 0, Qt::AlignVCenter);
  uiCard->column()->addWidget(uiRow);
  addSection(column, QStringLiteral("UI"), uiCard);

  auto* levelCard = new SettingsCard;
  auto* levelRow = new QWidget;
  QHBoxLayout* levelLine = cardLine(levelRow);
  auto* levelTexts = new QVBoxLayout;
  levelTexts->setSpacing(2);
  levelTexts->addWidget(chromeLabel(QStringLiteral("AI Difficulty"), 16, 700, palette::textPrimary));
  levelSubtitle_ = chromeLabel(QString(), 13, 500, palette::textSecondary);
  levelTexts->addWidget(levelSubtitle_);
  levelNote_ = chromeLabel(QStringLiteral("Leaderboards & achievements: Level 3 only"), 12, 500, palette::textTertiary);
  levelTexts->addWidget(levelNote_);
  levelLine->addLayout(levelTexts, 1);
  // chips_[i] holds level i + 1, the mapping chip() and refreshMainList rely on; a tap goes
  // through selectLevel, which may ask first.
  for (int level = 1; level <= 3; ++level) {
    auto* chip = new LevelChip(offlineLevelLabel(level).chip, difficulty_.level() == level,
                               [this, level] { selectLevel(level); });
    chips_.push_back(chip);
    levelLine->addWidget(chip, 0, Qt::AlignVCenter);
  }
  levelCard->column()->addWidget(levelRow);
  addSection(column, QStringLiteral("OFFLINE PLAY"), levelCard);

  auto* tutorialCard = new SettingsCard;
  tutorialCard->column()->addWidget(new SettingsRow(QStringLiteral("Replay Tutorial"), QString(), nullptr, true, false,
                                                    [this] { if (onOpenTutorial_) onOpenTutorial_(); }));
  addSection(column, QStringLiteral("HOW TO PLAY"), tutorialCard);

  auto* supportCard = new SettingsCard;
  supportCard->column()->addWidget(new SettingsRow(QStringLiteral("Send Feedback"), QString(), nullptr, true, false,
                                                   [this] { services_.openFeedback(this); }));
  addSection(column, QStringLiteral("SUPPORT"), supportCard);
  column->addStretch(1);
  return page;
}

void SettingsScreen::refreshMainList() {
  refreshAccountCard();
  soundSubtitle_->setText(sound_.muted() ? QStringLiteral("Table and sticker sounds off")
                                         : QStringLiteral("Table and sticker sounds on"));
  soundSwitch_->setOn(!sound_.muted());
  voiceSubtitle_->setText(voice_.enabled() ? QStringLiteral("Hear your tablemates as soon as you sit down")
                                           : QString::fromUtf8("Off \u2014 never connects to voice"));
  voiceSwitch_->setOn(voice_.enabled());

  const TableBackgroundStyle style = background_.style();
  const auto previewName = tableBackgroundStyleName(style);
  // The preview's object name records its style, so it is replaced only when the style name
  // differs.
  auto* preview = previewHolder_->findChild<TableBackgroundPreview*>();
  if (preview == nullptr || preview->objectName() != previewName) {
    delete preview;
    preview = new TableBackgroundPreview(style, 56);
    preview->setObjectName(previewName);
    previewHolder_->layout()->addWidget(preview);
  }
  const TableBackgroundLabel labels = tableBackgroundLabel(style);
  backgroundSubtitle_->setText(labels.label + QString::fromUtf8(" \u00B7 ") + labels.description);

  // A level outside the valid range is shown as level 3; the leaderboard note shows only below
  // level 3.
  const int level = isOfflineAiLevel(difficulty_.level()) ? difficulty_.level() : 3;
  const OfflineLevelLabel current = offlineLevelLabel(level);
  levelSubtitle_->setText(current.label + QString::fromUtf8(" \u00B7 ") + current.name);
  levelNote_->setVisible(level != 3);
  for (std::size_t i = 0; i < chips_.size(); ++i) chips_[i]->setSelected(static_cast<int>(i) + 1 == level);
}

// The key holds every value the card shows, so an unchanged state returns early; a changed display
// name changes the key and rebuilds the row.
void SettingsScreen::refreshAccountCard() {
  using namespace settings_page;
  const bool signedIn = auth_ != nullptr && auth_->hasSession();
  const std::optional<Profile>& profile = profiles_.profile();
  QString key;
  if (!signedIn) {
    key = QStringLiteral("out");
  } else if (profiles_.loading() && !profile) {
    key = QStringLiteral("loading");
  } else if (!profile) {
    key = QStringLiteral("none|") + auth_->session()->user.email;
  } else {
    key = QStringLiteral("profile|") + profile->displayName + QLatin1Char('|') + profile->username +
          QLatin1Char('|') + avatar_.avatarKey();
  }
  if (key == accountCardKey_) return;
  accountCardKey_ = key;
  QVBoxLayout* column = static_cast<SettingsCard*>(accountCard_)->column();
  // Each widget is hidden at once, so it neither paints nor shows in row() or texts() while
  // waiting for deleteLater; deleting the item frees only the layout item.
  while (QLayoutItem* item = column->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
  if (!signedIn) {
    column->addWidget(new SettingsRow(QStringLiteral("Sign In"), QString(), nullptr, true, false, [this] {
      signInShown_ = true;
      rebuild();
    }));
  } else if (profiles_.loading() && !profile) {
    auto* holder = new QWidget;
    auto* line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 14, 0, 14);
    line->addWidget(new ProgressSpinner(22), 0, Qt::AlignCenter);
    column->addWidget(holder);
  } else if (!profile) {
    const QString email = auth_->session()->user.email;
    // An empty email falls back to "Signed in"; tapping this row fetches the profile again.
    column->addWidget(new SettingsRow(email.isEmpty() ? QStringLiteral("Signed in") : email,
                                      QStringLiteral("Profile unavailable"), nullptr, false, false,
                                      [this] { profiles_.refetch(); }));
  } else {
    column->addWidget(new SettingsRow(profile->displayName, QStringLiteral("@") + profile->username,
                                      roundAvatar(avatar_.assetPath(), 44), true, false, [this] {
                                        accountView_ = true;
                                        rebuild();
                                      }));
  }
}

// Same or invalid levels are ignored; level 3 is set at once, while 1 or 2 needs the practice
// dialog's "Use" first.
void SettingsScreen::selectLevel(int level) {
  using namespace settings_page;
  if (level == difficulty_.level() || !isOfflineAiLevel(level)) return;
  if (level == 3) {
    difficulty_.setLevel(level);
    return;
  }
  auto* panel = new QWidget;
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(chromeLabel(QStringLiteral("Practice difficulty"), 20, 800, palette::textPrimary));
  QLabel* text = chromeLabel(practiceDifficultyText(level), 14, 500, palette::textSecondary);
  text->setObjectName(QStringLiteral("practiceText"));
  column->addWidget(text);
  column->addSpacing(6);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  PhysicalButton* cancel = smallButton(QStringLiteral("Cancel"), nullptr);
  PhysicalButton* use = smallButton(QStringLiteral("Use ") + offlineLevelLabel(level).label, nullptr);
  actions->addWidget(cancel);
  actions->addWidget(use);
  column->addLayout(actions);
  ModalOptions options;
  options.objectName = QStringLiteral("practiceDifficultyDialog");
  ModalOverlay* dialog = ModalOverlay::open(this, panel, options);
  // When ModalOverlay::open returns null no dialog is shown and the level stays unchanged.
  if (dialog == nullptr) return;
  // The buttons are wired after open because their actions need the dialog pointer.
  cancel->setOnPressed([dialog] { dialog->finish(false); });
  use->setOnPressed([dialog] { dialog->finish(true); });
  // The level changes only for a true answer, which only the "Use" button gives; `this` as context
  // drops the callback if the screen is gone.
  whenDone(dialog->result(), this, [this, level](QFuture<bool> answer) {
    if (answer.result()) difficulty_.setLevel(level);
  });
}


// Text and colours are set before placeSnack, so adjustSize measures the new message.
void SettingsScreen::showSnack(const QString& text, bool danger) {
  snackDanger_ = danger;
  snack_->setText(text);
  static_cast<SnackBar*>(snack_)->setColours(danger ? kDanger : kSnackSurface,
                                             danger ? kSnackDangerText : palette::textPrimary);
  snack_->show();
  snack_->raise();
  placeSnack();
  snackTimer_.start(kSnackMs);
}

// isVisibleTo(this) checks the snack bar relative to the screen, so the text is reported even when
// the screen itself is hidden.
QString SettingsScreen::snackText() const { return snack_->isVisibleTo(this) ? snack_->text() : QString(); }

// Width is the screen less 32, at most 480 and at least 120: a 400 wide screen gives 368, a 100
// wide one 120; the bar sits 16 above the bottom inset.
void SettingsScreen::placeSnack() {
  if (snack_ == nullptr) return;
  const int width = std::min(this->width() - 32, 480);
  snack_->setFixedWidth(std::max(120, width));
  snack_->adjustSize();
  snack_->move((this->width() - snack_->width()) / 2, height() - bottomInset_ - 16 - snack_->height());
}

// Returns the first visible row with that title on the current page; hidden rows still waiting for
// deleteLater are skipped.
SettingsRow* SettingsScreen::row(const QString& title) const {
  QWidget* page = stack_->currentWidget();
  if (page == nullptr) return nullptr;
  for (SettingsRow* found : page->findChildren<SettingsRow*>()) {
    if (found->title() == title && found->isVisibleTo(page)) {
      return found;
    }
  }
  return nullptr;
}

// Levels are 1-based; anything outside 1 to the chip count gives null.
LevelChip* SettingsScreen::chip(int level) const {
  if (level < 1 || level > static_cast<int>(chips_.size())) return nullptr;
  return chips_[static_cast<std::size_t>(level - 1)];
}

// Collects non-empty label texts and button labels of visible widgets on the current page; other
// widget kinds add nothing.
QStringList SettingsScreen::texts() const {
  QStringList found;
  QWidget* page = stack_->currentWidget();
  if (page == nullptr) return found;
  for (QWidget* widget : page->findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(page)) continue;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      if (!label->text().isEmpty()) found << label->text();
    } else if (auto* button = qobject_cast<PhysicalButton*>(widget)) {
      if (!button->options().label.isEmpty()) found << button->options().label;
    }
  }
  return found;
}

}  // namespace zolv
