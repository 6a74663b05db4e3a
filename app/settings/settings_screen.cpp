#include "settings/settings_screen.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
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
#include "settings/shell_inset.h"
#include "widgets/paint/theme.h"
#include "widgets/table/avatar_image.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/chrome_controls.h"
#include "widgets/chrome/chrome_scaffold.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/chrome/modal_overlay.h"
#include "widgets/paint/preferences.h"
#include "widgets/table/table_backdrop.h"
#include "widgets/table/table_background.h"

namespace zolv {

namespace {

constexpr int kSettingsPadding = 24;
constexpr int kCardPadding = 14;
constexpr double kCardRadius = 16;
constexpr int kConfirmMaxWidth = 340;
constexpr int kMaxListWidth = 680;
constexpr QRgb kCardFill = 0xFF15181D;

// Runs `ok` or `failed` (with the failure) once `future` settles, while
// `context` lives.
void settle(QFuture<void> future, QObject* context, std::function<void()> ok,
            std::function<void(std::exception_ptr)> failed) {
  whenDone(std::move(future), context, [ok = std::move(ok), failed = std::move(failed)](QFuture<void> done) {
    try {
      done.waitForFinished();
    } catch (...) {
      failed(std::current_exception());
      return;
    }
    ok();
  });
}

QFuture<void> attempt(const std::function<QFuture<void>()>& call) {
  try {
    return call();
  } catch (...) {
    return QtFuture::makeExceptionalFuture<void>(std::current_exception());
  }
}

// A rounded, bordered dark panel holding rows.
class SettingsCard : public QWidget {
 public:
  explicit SettingsCard(QWidget* parent = nullptr) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kCardPadding, kCardPadding / 2, kCardPadding, kCardPadding / 2);
    column->setSpacing(0);
  }
  QVBoxLayout* column() const { return static_cast<QVBoxLayout*>(layout()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    painter.fillPath(outline, QColor::fromRgba(kCardFill));
    painter.setPen(QPen(QColor::fromRgba(palette::hairline), 1));
    painter.drawPath(outline);
  }
};

// Holds the 56 x 56 preview inside a hairline, so that the matte style
// still shows its edge on the dark card.
class PreviewFrame : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(palette::hairline), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
  }
};

QLabel* sectionLabel(const QString& text) {
  QLabel* label = chromeLabel(text, 12, 700, palette::textSecondary);
  QFont font = label->font();
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
  label->setFont(font);
  label->setContentsMargins(4, 0, 0, 0);
  return label;
}

void addSection(QVBoxLayout* column, const QString& label, QWidget* card) {
  column->addSpacing(18);
  column->addWidget(sectionLabel(label));
  column->addSpacing(8);
  column->addWidget(card);
}

PhysicalButton* smallButton(const QString& label, std::function<void()> action) {
  ChromeButtonOptions options;
  options.label = label;
  options.height = 34;
  options.padding = QMarginsF(16, 0, 16, 0);
  options.fontSize = 14;
  auto* button = new ChromeSecondaryButton(std::move(action), options);
  button->setFixedHeight(34);
  return button;
}

// A round avatar picture of `size`.
QWidget* roundAvatar(const QString& assetPath, double size) {
  class RoundAvatar : public QWidget {
   public:
    RoundAvatar(QString path, double size) : path_(std::move(path)), size_(size) {
      setFixedSize(static_cast<int>(size), static_cast<int>(size));
    }

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      QPainterPath circle;
      circle.addEllipse(QRectF(0, 0, size_, size_));
      painter.fillPath(circle, QColor::fromRgba(palette::raisedSurface));
      painter.setClipPath(circle);
      paintCoverImage(painter, avatarAssetImage(path_.toStdString(), this, size_), QRectF(0, 0, size_, size_));
    }

   private:
    QString path_;
    double size_;
  };
  return new RoundAvatar(assetPath, size);
}

// A card row laid out left to right, and a fixed square that holds a
// picture which the page replaces as the settings change.
QHBoxLayout* cardLine(QWidget* row) {
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 10, 0, 10);
  line->setSpacing(12);
  return line;
}

QWidget* pictureHolder(QWidget* holder, int side, int inset) {
  holder->setFixedSize(side, side);
  auto* fill = new QVBoxLayout(holder);
  fill->setContentsMargins(inset, inset, inset, inset);
  return holder;
}

// A title and subtitle column beside a control.
QWidget* switchRow(const QString& title, QLabel** subtitle, ChromeSwitch* toggle) {
  auto* row = new QWidget;
  QHBoxLayout* line = cardLine(row);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(chromeLabel(title, 16, 700, palette::textPrimary));
  *subtitle = chromeLabel(QString(), 13, 500, palette::textSecondary);
  texts->addWidget(*subtitle);
  line->addLayout(texts, 1);
  line->addWidget(toggle, 0, Qt::AlignVCenter);
  toggle->setAccessibleName(title);
  return row;
}

class ScreenHeader : public QWidget {
 public:
  ScreenHeader(const QString& title, std::function<void()> onBack, PhysicalButton** back) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* label = chromeLabel(title, 28, 800, palette::textPrimary);
    label->setAlignment(Qt::AlignCenter);
    grid->addWidget(label, 0, 0, 1, 3);
    if (onBack) {
      *back = smallButton(QString::fromUtf8("\u2039 Back"), std::move(onBack));
      grid->addWidget(*back, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
      // The title stays centred and clear of the button on both sides.
      const int room = (*back)->sizeHint().width() + 8;
      label->setContentsMargins(room, 0, room, 0);
    }
    grid->setColumnStretch(1, 1);
  }
};

}  // namespace

TableBackgroundLabel tableBackgroundLabel(TableBackgroundStyle style) {
  switch (style) {
    case TableBackgroundStyle::black:
      return {QStringLiteral("Matte"), QStringLiteral("Ghost suits")};
    case TableBackgroundStyle::greenFelt:
      return {QStringLiteral("Green felt"), QStringLiteral("Royal green")};
    case TableBackgroundStyle::redFelt:
      return {QStringLiteral("Red felt"), QStringLiteral("Royal red")};
    case TableBackgroundStyle::engravedSuits:
      return {QStringLiteral("Engraved"), QStringLiteral("Suit pattern")};
  }
  throw std::logic_error("tableBackgroundLabel: unknown style");
}

OfflineLevelLabel offlineLevelLabel(int level) {
  switch (level) {
    case 1:
      return {QStringLiteral("Level 1"), QStringLiteral("Friendly"), QStringLiteral("1")};
    case 2:
      return {QStringLiteral("Level 2"), QStringLiteral("Sharp"), QStringLiteral("2")};
    case 3:
      return {QStringLiteral("Level 3"), QStringLiteral("Expert"), QStringLiteral("3")};
    default:
      throw std::logic_error("offlineLevelLabel: levels are 1 to 3");
  }
}

QString practiceDifficultyText(int level) {
  const OfflineLevelLabel top = offlineLevelLabel(3);
  const OfflineLevelLabel chosen = offlineLevelLabel(level);
  return QStringLiteral("Offline Game Center leaderboards and achievements only count on ") + top.label +
         QString::fromUtf8(" \u00B7 ") + top.name + QStringLiteral(".\n\n") + chosen.label +
         QString::fromUtf8(" \u00B7 ") + chosen.name +
         QString::fromUtf8(" is for practice \u2014 wins will not be submitted.");
}

bool deletionConfirmed(const QString& text) { return text.trimmed().toUpper() == QLatin1String("DELETE"); }

QString deletionFailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const AccountStateError& e) {
    return QStringLiteral("Bad state: ") + QString::fromUtf8(e.what());
  } catch (...) {
  }
  return failureText(failure, QStringLiteral("Unknown error"));
}

// --- SettingsRow ---

SettingsRow::SettingsRow(const QString& title, const QString& subtitle, QWidget* leading, bool chevron,
                         bool destructive, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), chevron_(chevron), destructive_(destructive) {
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(0, 12, chevron ? 22 : 0, 12);
  line->setSpacing(12);
  if (leading != nullptr) line->addWidget(leading, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_ = chromeLabel(title, 16, 700, destructive ? SettingsScreen::kDanger : palette::textPrimary);
  // A long text (a display name of 40 characters) wraps inside the row
  // instead of widening the list past a narrow window.
  const auto wrapping = [](QLabel* label) {
    label->setWordWrap(true);
    label->setMinimumWidth(0);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  };
  wrapping(title_);
  texts->addWidget(title_);
  if (!subtitle.isEmpty()) {
    subtitle_ = chromeLabel(subtitle, 13, 500, palette::textSecondary);
    wrapping(subtitle_);
    texts->addWidget(subtitle_);
  }
  line->addLayout(texts, 1);
  setAccessibleName(title);
  setOnTap(std::move(onTap));
}

QString SettingsRow::title() const { return title_->text(); }

QString SettingsRow::subtitle() const { return subtitle_ != nullptr ? subtitle_->text() : QString(); }

void SettingsRow::setOnTap(std::function<void()> onTap) {
  onTap_ = std::move(onTap);
  setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

void SettingsRow::tap() {
  if (onTap_) onTap_();
}

void SettingsRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (hovered_ && onTap_) {
    painter.fillRect(rect().adjusted(-kCardPadding + 2, 0, kCardPadding - 2, 0), QColor::fromRgbF(1, 1, 1, 0.03));
  }
  if (chevron_) {
    // A right chevron at the end of the row.
    const QPointF tip(width() - 6, height() / 2.0);
    painter.setPen(QPen(QColor::fromRgba(palette::textSecondary), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({tip + QPointF(-6, -6), tip, tip + QPointF(-6, 6)}));
  }
}

void SettingsRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

void SettingsRow::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void SettingsRow::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

// --- LevelChip ---

LevelChip::LevelChip(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), label_(label), selected_(selected), onTap_(std::move(onTap)) {
  setFixedSize(40, 32);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(label);
}

void LevelChip::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  update();
}

void LevelChip::tap() {
  if (onTap_) onTap_();
}

void LevelChip::paint(QPainter& painter, QSizeF size, const QString& label, bool selected, bool hovered) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(0.75, 0.75, size.width() - 1.5, size.height() - 1.5);
  painter.setBrush(selected ? withAlpha(palette::accent, 0.16) : QColor::fromRgbF(1, 1, 1, hovered ? 0.06 : 0.03));
  painter.setPen(QPen(selected ? QColor::fromRgba(palette::accent) : QColor::fromRgba(palette::hairline), 1.5));
  painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  fonts::TextStyle style;
  style.size = 15;
  style.weight = 800;
  fonts::paintCentred(painter, label, style, box.center(),
                      QColor::fromRgba(selected ? palette::accent : palette::textSecondary));
  painter.restore();
}

void LevelChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, size(), label_, selected_, underMouse());
}

void LevelChip::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

// --- Pages and services ---

SettingsPages defaultSettingsPages() {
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
  const SettingsPages defaults = defaultSettingsPages();
  if (!pages_.signIn) pages_.signIn = defaults.signIn;
  if (!pages_.onboarding) pages_.onboarding = defaults.onboarding;
  if (!pages_.accountForm) pages_.accountForm = defaults.accountForm;
  if (!services_.deleteAccount) {
    services_.deleteAccount = [] {
      return QtFuture::makeExceptionalFuture<void>(
          std::make_exception_ptr(AccountStateError("Account deletion is not available in this build")));
    };
  }
  if (!services_.openFeedback) services_.openFeedback = [](QWidget* anchor) { showFeedbackForm(anchor); };

  confirmation_ = new QLineEdit(this);
  confirmation_->setObjectName(QStringLiteral("deleteConfirmation"));
  confirmation_->setPlaceholderText(QStringLiteral("Type DELETE"));
  confirmation_->setMaxLength(64);
  confirmation_->hide();
  connect(confirmation_, &QLineEdit::textChanged, this, [this] { refreshConfirmation(); });

  stack_ = new QStackedLayout(this);
  stack_->setStackingMode(QStackedLayout::StackOne);
  mainPage_ = buildMainList();
  stack_->addWidget(mainPage_);

  snack_ = chromeLabel(QString(), 14, 700, palette::textPrimary, this);
  snack_->setWordWrap(true);
  snack_->setAlignment(Qt::AlignCenter);
  snack_->setContentsMargins(18, 12, 18, 12);
  snack_->setAutoFillBackground(true);
  snack_->hide();
  snackTimer_.setSingleShot(true);
  connect(&snackTimer_, &QTimer::timeout, snack_, &QWidget::hide);
  new ShellBottomInset(this, [this](int inset) {
    bottomInset_ = inset;
    placeSnack();
  });

  const auto refreshAll = [this] { rebuild(); };
  connect(&difficulty_, &OfflineAiDifficulty::changed, this, refreshAll);
  connect(&background_, &TableBackgroundPreference::changed, this, refreshAll);
  connect(&avatar_, &UserAvatarPreference::changed, this, refreshAll);
  connect(&sound_, &SoundPreference::changed, this, refreshAll);
  connect(&voice_, &VoiceChatPreference::changed, this, refreshAll);
  connect(&profiles_, &ProfileController::changed, this, refreshAll);
  followAuth();
  rebuild();
}

SettingsScreen::~SettingsScreen() = default;

bool SettingsScreen::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
    followAuth();
    rebuild();
  }
  return QWidget::event(event);
}

void SettingsScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeSnack();
}

void SettingsScreen::followAuth() {
  AuthController* auth = AuthScope::maybeOf(this);
  if (auth == auth_) return;
  if (auth_ != nullptr) disconnect(auth_, nullptr, this, nullptr);
  auth_ = auth;
  if (auth_ != nullptr) connect(auth_, &AuthController::changed, this, [this] { rebuild(); });
}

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
  refreshMainList();
  if (shown_ == Shown::account) refreshAccountView();
}

void SettingsScreen::showPage(Shown shown, const std::optional<QString>& key) {
  if (shown == shown_ && key == shownKey_ && (shown == Shown::mainList || otherPage_ != nullptr)) return;
  shown_ = shown;
  shownKey_ = key;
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
      return;
    case Shown::signIn:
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
  snack_->raise();
}

QWidget* SettingsScreen::scrollingPage(QWidget* content, QVBoxLayout** column) {
  auto* body = new QWidget;
  body->setAttribute(Qt::WA_TranslucentBackground);
  // The list keeps a readable width on a wide window.
  auto* inner = new QWidget;
  inner->setMaximumWidth(kMaxListWidth);
  inner->setAttribute(Qt::WA_TranslucentBackground);
  auto* list = new QVBoxLayout(inner);
  list->setContentsMargins(kSettingsPadding, kSettingsPadding, kSettingsPadding, kSettingsPadding);
  list->setSpacing(0);
  *column = list;
  auto* centre = new QHBoxLayout(content);
  centre->setContentsMargins(0, 0, 0, 0);
  centre->addStretch(1);
  centre->addWidget(inner, 100);
  centre->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setWidget(content);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(quietScrollAreaStyle());
  scroll->viewport()->setAutoFillBackground(false);
  content->setAttribute(Qt::WA_TranslucentBackground);
  auto* frame = new QVBoxLayout(body);
  frame->setContentsMargins(0, 0, 0, 0);
  frame->addWidget(scroll);
  new ShellBottomInset(content, [list](int inset) { list->setContentsMargins(kSettingsPadding, kSettingsPadding, kSettingsPadding, kSettingsPadding + inset); });
  return new ChromeScaffold(body);
}

QWidget* SettingsScreen::buildMainList() {
  auto* content = new QWidget;
  QVBoxLayout* column = nullptr;
  QWidget* page = scrollingPage(content, &column);
  PhysicalButton* noBack = nullptr;
  column->addWidget(new ScreenHeader(QStringLiteral("Settings"), nullptr, &noBack));

  accountCard_ = new SettingsCard;
  addSection(column, QStringLiteral("ACCOUNT"), accountCard_);

  auto* soundCard = new SettingsCard;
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
  auto* preview = previewHolder_->findChild<TableBackgroundPreview*>();
  if (preview == nullptr || preview->objectName() != previewName) {
    delete preview;
    preview = new TableBackgroundPreview(style, 56);
    preview->setObjectName(previewName);
    previewHolder_->layout()->addWidget(preview);
  }
  const TableBackgroundLabel labels = tableBackgroundLabel(style);
  backgroundSubtitle_->setText(labels.label + QString::fromUtf8(" \u00B7 ") + labels.description);

  const int level = isOfflineAiLevel(difficulty_.level()) ? difficulty_.level() : 3;
  const OfflineLevelLabel current = offlineLevelLabel(level);
  levelSubtitle_->setText(current.label + QString::fromUtf8(" \u00B7 ") + current.name);
  levelNote_->setVisible(level != 3);
  for (std::size_t i = 0; i < chips_.size(); ++i) chips_[i]->setSelected(static_cast<int>(i) + 1 == level);
}

void SettingsScreen::refreshAccountCard() {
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

void SettingsScreen::selectLevel(int level) {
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
  if (dialog == nullptr) return;
  cancel->setOnPressed([dialog] { dialog->finish(false); });
  use->setOnPressed([dialog] { dialog->finish(true); });
  whenDone(dialog->result(), this, [this, level](QFuture<bool> answer) {
    if (answer.result()) difficulty_.setLevel(level);
  });
}

QWidget* SettingsScreen::buildAccountView(const Profile& profile) {
  auto* view = new QWidget;
  auto* stack = new QStackedLayout(view);
  stack->setStackingMode(QStackedLayout::StackAll);

  auto* content = new QWidget;
  QVBoxLayout* column = nullptr;
  QWidget* page = scrollingPage(content, &column);
  column->addWidget(new ScreenHeader(QStringLiteral("Account"), [this] {
    accountView_ = false;
    rebuild();
  }, &back_));

  auto* profileCard = new SettingsCard;
  auto* avatarRow = new QWidget;
  QHBoxLayout* avatarLine = cardLine(avatarRow);
  avatarHolder_ = pictureHolder(new QWidget, 56, 0);
  avatarShown_.clear();
  avatarLine->addWidget(avatarHolder_);
  avatarLine->addWidget(chromeLabel(QStringLiteral("Avatar"), 16, 700, palette::textPrimary), 1);
  changeAvatar_ = smallButton(QStringLiteral("Change"), [this] { showChangeAvatarDialog(this, avatar_); });
  avatarLine->addWidget(changeAvatar_);
  profileCard->column()->addWidget(avatarRow);
  QWidget* form = pages_.accountForm(profile, [this] {
    settle(profiles_.refetch(), this,
           [this] {
             accountView_ = false;
             rebuild();
             showSnack(QStringLiteral("Profile saved"), false);
           },
           [](std::exception_ptr) {});
  });
  if (form != nullptr) {
    profileCard->column()->addSpacing(6);
    profileCard->column()->addWidget(form);
    profileCard->column()->addSpacing(8);
  }
  addSection(column, QStringLiteral("PROFILE"), profileCard);

  auto* signOutCard = new SettingsCard;
  signOutCard->column()->addWidget(new SettingsRow(QStringLiteral("Sign Out"), QString(), nullptr, false, false, [this] {
    if (auth_ == nullptr) return;
    settle(attempt([this] { return auth_->signOut(); }), this,
           [this] {
             accountView_ = false;
             rebuild();
           },
           [](std::exception_ptr) {});
  }));
  column->addSpacing(18);
  column->addWidget(signOutCard);

  auto* dangerCard = new SettingsCard;
  deleteRow_ = new SettingsRow(QStringLiteral("Delete Account"), QString(), nullptr, false, true, nullptr);
  dangerCard->column()->addWidget(deleteRow_);
  addSection(column, QStringLiteral("DANGER ZONE"), dangerCard);
  column->addStretch(1);
  stack->addWidget(page);

  // The confirmation panel covers the whole view.
  class Layer : public QWidget {
   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter painter(this);
      painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.6));
      if (QWidget* panel = findChild<QWidget*>(QStringLiteral("confirmPanel"))) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(panel->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
        painter.fillPath(outline, QColor::fromRgba(palette::raisedSurface));
        painter.setPen(QPen(QColor::fromRgba(palette::hairline), 1));
        painter.drawPath(outline);
      }
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  };
  confirmationLayer_ = new Layer;
  auto* centre = new QGridLayout(confirmationLayer_);
  centre->setContentsMargins(20, 20, 20, 20);
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("confirmPanel"));
  panel->setMaximumWidth(kConfirmMaxWidth);
  auto* panelColumn = new QVBoxLayout(panel);
  panelColumn->setContentsMargins(22, 22, 22, 20);
  panelColumn->setSpacing(12);
  panelColumn->addWidget(chromeLabel(QStringLiteral("Confirm Account Deletion"), 19, 800, palette::textPrimary));
  panelColumn->addWidget(chromeLabel(QStringLiteral("Type DELETE below, then confirm."), 14, 500, palette::textSecondary));
  confirmation_->setParent(panel);
  confirmation_->setStyleSheet(QStringLiteral(
      "QLineEdit { background: #15181D; color: #F2F0EB; border: 1px solid #2A2F38; border-radius: 12px;"
      " padding: 10px 12px; font-size: 15px; } QLineEdit:focus { border: 1px solid #F7F3EA; }"));
  panelColumn->addWidget(confirmation_);
  confirmation_->show();
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  cancelDelete_ = smallButton(QStringLiteral("Cancel"), nullptr);
  cancelDelete_->setFixedHeight(44);
  ChromeButtonOptions confirmOptions;
  confirmOptions.label = QStringLiteral("Confirm Delete");
  confirmOptions.height = 44;
  confirmOptions.expand = true;
  confirmOptions.padding = QMarginsF(0, 0, 0, 0);
  confirmOptions.labelColor = QColor::fromRgba(kDanger);
  confirmOptions.tinted = true;
  confirmDelete_ = new ChromeSecondaryButton(nullptr, confirmOptions);
  confirmDelete_->setFixedHeight(44);
  confirmDelete_->setProperty("danger", true);
  deleteSpinner_ = new ProgressSpinner(18, QColor::fromRgba(kDanger), confirmDelete_);
  deleteSpinner_->hide();
  buttons->addWidget(cancelDelete_, 1);
  buttons->addWidget(confirmDelete_, 1);
  panelColumn->addLayout(buttons);
  centre->addWidget(panel, 0, 0, Qt::AlignCenter);
  stack->addWidget(confirmationLayer_);
  confirmationLayer_->setVisible(confirmationOpen_);
  confirmationLayer_->raise();
  refreshConfirmation();
  return view;
}

void SettingsScreen::refreshAccountView() {
  if (avatarHolder_ != nullptr && avatarShown_ != avatar_.avatarKey()) {
    avatarShown_ = avatar_.avatarKey();
    while (QLayoutItem* item = avatarHolder_->layout()->takeAt(0)) {
      if (QWidget* widget = item->widget()) widget->deleteLater();
      delete item;
    }
    avatarHolder_->layout()->addWidget(roundAvatar(avatar_.assetPath(), 56));
  }
  if (deleteRow_ != nullptr) {
    deleteRow_->setOnTap(deleting_ ? std::function<void()>() : std::function<void()>([this] { openConfirmation(); }));
  }
  refreshConfirmation();
}

void SettingsScreen::openConfirmation() {
  if (deleting_) return;
  confirmation_->clear();
  confirmationOpen_ = true;
  refreshConfirmation();
  confirmation_->setFocus(Qt::OtherFocusReason);
}

void SettingsScreen::refreshConfirmation() {
  if (confirmationLayer_ == nullptr) return;
  confirmationLayer_->setVisible(confirmationOpen_);
  if (confirmationOpen_) confirmationLayer_->raise();
  cancelDelete_->setOnPressed(deleting_ ? std::function<void()>() : std::function<void()>([this] {
    confirmationOpen_ = false;
    refreshConfirmation();
  }));
  const bool canConfirm = !deleting_ && deletionConfirmed(confirmation_->text());
  confirmDelete_->setOnPressed(canConfirm ? std::function<void()>([this] { confirmDelete(); }) : std::function<void()>());
  confirmDelete_->setLabel(deleting_ ? QString() : QStringLiteral("Confirm Delete"));
  deleteSpinner_->move((confirmDelete_->width() - deleteSpinner_->width()) / 2,
                       (confirmDelete_->height() - deleteSpinner_->height()) / 2);
  deleteSpinner_->setVisible(deleting_);
}

void SettingsScreen::confirmDelete() {
  if (deleting_) return;
  confirmationOpen_ = false;
  deleting_ = true;
  refreshAccountView();
  confirmation_->clear();
  settle(attempt(services_.deleteAccount), this,
         [this] {
           accountView_ = false;
           deleting_ = false;
           rebuild();
           showSnack(QStringLiteral("Account deleted"), false);
         },
         [this](std::exception_ptr failure) {
           showSnack(deletionFailureText(failure), true);
           deleting_ = false;
           refreshAccountView();
         });
}

void SettingsScreen::showSnack(const QString& text, bool danger) {
  snackDanger_ = danger;
  snack_->setText(text);
  QPalette palette = snack_->palette();
  palette.setColor(QPalette::Window, danger ? QColor::fromRgba(kDanger) : QColor::fromRgba(palette::raisedSurface));
  palette.setColor(QPalette::WindowText, QColor::fromRgba(danger ? 0xFFFFFFFF : palette::textPrimary));
  snack_->setPalette(palette);
  snack_->show();
  snack_->raise();
  placeSnack();
  snackTimer_.start(kSnackMs);
}

QString SettingsScreen::snackText() const { return snack_->isVisibleTo(this) ? snack_->text() : QString(); }

void SettingsScreen::placeSnack() {
  if (snack_ == nullptr) return;
  const int width = std::min(this->width() - 32, 480);
  snack_->setFixedWidth(std::max(120, width));
  snack_->adjustSize();
  snack_->move((this->width() - snack_->width()) / 2, height() - bottomInset_ - 16 - snack_->height());
}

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

LevelChip* SettingsScreen::chip(int level) const {
  if (level < 1 || level > static_cast<int>(chips_.size())) return nullptr;
  return chips_[static_cast<std::size_t>(level - 1)];
}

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
