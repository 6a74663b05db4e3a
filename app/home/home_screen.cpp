#include "home/home_screen.h"

#include "widgets/table/top_banner.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>

#include "platform/haptic_feedback.h"
#include "platform/stored_files.h"
#include "widgets/paint/theme.h"
#include "widgets/chrome/active_session_card.h"
#include "widgets/paint/animation_controller.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/chrome_scaffold.h"
#include "widgets/paint/curves.h"
#include "widgets/table/cut_deck.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/chrome/main_tab_shell_scope.h"
#include "widgets/chrome/splash_handoff.h"
#include "widgets/chrome/zolv_brand_logo.h"

namespace zolv {

namespace {

constexpr double kCaptionHeight = 16;
constexpr double kCaptionGap = 8;
constexpr double kRowGap = 8;
constexpr double kTextButtonHeight = 22;
constexpr double kLogoBlockHeight = HomeScreen::kLogoMargin + 68;
constexpr double kLogoBlockWidth = HomeScreen::kLogoWidth + 2 * HomeScreen::kLogoMargin;

// A secondary pill with a bold label and an optional smaller grey line.
class QuickPlayButton final : public ChromeSecondaryButton {
 public:
  QuickPlayButton(QString label, QString secondLine, std::function<void()> onPressed, QWidget* parent,
                  FrameClock* clock)
      : ChromeSecondaryButton(std::move(onPressed), options(), parent, clock),
        label_(std::move(label)),
        second_(std::move(secondLine)) {
    setAccessibleName(label_);
    setAccessibleDescription(second_);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    PhysicalButton::paintEvent(event);
    QPainter painter(this);
    const fonts::TextStyle labelStyle{17, 800};
    const fonts::TextStyle secondStyle{12, 500};
    const fonts::TextBox labelBox = fonts::measure(label_, labelStyle);
    const double secondHeight = second_.isEmpty() ? 0 : fonts::measure(second_, secondStyle).height + 1;
    const double top = (height() - labelBox.height - secondHeight) / 2;
    fonts::paintCentred(painter, label_, labelStyle, QPointF(width() / 2.0, top + labelBox.height / 2),
                        QColor::fromRgba(palette::textPrimary));
    if (!second_.isEmpty()) {
      fonts::paintCentred(painter, second_, secondStyle,
                          QPointF(width() / 2.0, top + labelBox.height + 1 + (secondHeight - 1) / 2),
                          QColor::fromRgba(palette::textSecondary));
    }
  }

 private:
  static ChromeButtonOptions options() {
    ChromeButtonOptions o;
    o.height = HomeScreen::kQuickPlayHeight;
    o.expand = true;
    return o;
  }

  QString label_;
  QString second_;
};

// The black veil under the hidden cut demonstration: it takes every press,
// so only the demonstration's "Close" ends it.
class Scrim final : public QWidget {
 public:
  explicit Scrim(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_NoSystemBackground); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), withAlpha(0xFF000000, HomeScreen::kScrimOpacity));
  }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
};

void setOpacity(QWidget* widget, double opacity) {
  if (widget == nullptr) return;
  opacity = std::clamp(opacity, 0.0, 1.0);
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
  if (opacity >= 1) {
    // Fully shown: no effect, so glass buttons blur the real backdrop again.
    if (effect != nullptr) widget->setGraphicsEffect(nullptr);
    return;
  }
  if (effect == nullptr) {
    effect = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(effect);
  }
  effect->setOpacity(opacity);
}

QRect scaledAbout(const QRectF& box, double scale) {
  const QSizeF size = box.size() * scale;
  return QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size).toRect();
}

}  // namespace

HomeScreen::HomeScreen(HomeScreenInputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs)) {
  page_ = new QWidget;
  page_->setAttribute(Qt::WA_TranslucentBackground);
  auto* scaffold = new ChromeScaffold(page_, inputs_.tableBackground, false, this, inputs_.clock);
  scaffold->setObjectName(QStringLiteral("home-scaffold"));
  page_->installEventFilter(this);
  logoHolder_ = new QWidget(page_);
  logoHolder_->setFixedSize(static_cast<int>(kLogoBlockWidth), static_cast<int>(kLogoBlockHeight));

  entrance_ = new AnimationController(kEntranceMs, this, inputs_.clock);
  connect(entrance_, &AnimationController::valueChanged, this, [this] { applyEntrance(); });
  busyTimer_.setSingleShot(true);
  busyTimer_.setTimerType(Qt::PreciseTimer);
  connect(&busyTimer_, &QTimer::timeout, this, [this] { continueBusy_ = false; });
  ageTimer_.setSingleShot(true);
  ageTimer_.setTimerType(Qt::PreciseTimer);
  connect(&ageTimer_, &QTimer::timeout, this, [this] { refreshContinueCard(); });

  if (inputs_.lastOnlineMatch != nullptr) {
    connect(inputs_.lastOnlineMatch, &LastOnlineMatch::changed, this, [this] { refreshContinueCard(); });
  }
  if (inputs_.offlineMatch != nullptr) {
    connect(inputs_.offlineMatch, &OfflineMatchStore::changed, this, [this] {
      refreshContinueCard();
      tellStorageTrouble();
    });
  }
  if (inputs_.keptFiles != nullptr) {
    connect(inputs_.keptFiles, &KeptFileNotices::noted, this, [this] { tellStorageTrouble(); }, Qt::QueuedConnection);
  }
  storageNotice_ = new TopToastBanner(QString(), this);
  storageNotice_->setObjectName(QStringLiteral("home-storage-notice"));
  storageNotice_->hide();
  storageNoticeTimer_.setSingleShot(true);
  connect(&storageNoticeTimer_, &QTimer::timeout, storageNotice_, &QWidget::hide);
  rebuildLogo();
  buildMenu();
  refreshContinueCard();
  watchScope();
}

HomeScreen::~HomeScreen() {
  // The demo's layers may belong to the tab shell: they go with the screen.
  delete cutDemo_.data();
  delete scrim_.data();
}

std::int64_t HomeScreen::now() const {
  if (inputs_.nowMs) return inputs_.nowMs();
  static QElapsedTimer clock = [] {
    QElapsedTimer started;
    started.start();
    return started;
  }();
  return clock.elapsed();
}

std::int64_t HomeScreen::wallClock() const {
  return inputs_.wallClockMs ? inputs_.wallClockMs() : QDateTime::currentMSecsSinceEpoch();
}

double HomeScreen::entranceValue() const { return entrance_->value(); }
double HomeScreen::logoEnter() const { return curves::interval(entrance_->value(), 0, 0.28, curves::easeOutCubic()); }
double HomeScreen::continueEnter() const {
  return curves::interval(entrance_->value(), 0.22, 0.5, curves::easeOutCubic());
}
double HomeScreen::playEnter() const { return curves::interval(entrance_->value(), 0.44, 0.72, curves::easeOutCubic()); }

std::optional<std::int64_t> HomeScreen::latestSavedAt(const std::optional<OfflineMatchDraft>& draft,
                                                      const std::vector<SavedMatch>& tables) {
  std::optional<std::int64_t> latest;
  if (draft) latest = draft->savedAt;
  for (const SavedMatch& table : tables) {
    if (!latest || table.savedAt > *latest) latest = table.savedAt;
  }
  return latest;
}

// --- building ----------------------------------------------------------------------

void HomeScreen::rebuildLogo() {
  const double wordmark = handoff_ ? handoff_->wordmarkReveal() : 1.0;
  const double spade = handoff_ && handoff_->overlayVisible() ? 0.0 : 1.0;
  if (logo_ != nullptr && wordmark == logoWordmarkOpacity_ && spade == logoSpadeOpacity_) return;
  logoWordmarkOpacity_ = wordmark;
  logoSpadeOpacity_ = spade;
  if (logo_ != nullptr) {
    logo_->hide();
    logo_->deleteLater();
  }
  logo_ = new ZolvBrandLogo(SplashHandoff::spadeKey(), wordmark, spade, [this] { onTitleTap(); }, kLogoWidth,
                            logoHolder_, inputs_.clock);
  logo_->move(static_cast<int>(kLogoMargin), static_cast<int>(kLogoMargin));
  logo_->show();
}

void HomeScreen::buildMenu() {
  // The menu's pieces stand directly on the page, so that the primary
  // button's glow is not clipped by a box around the menu.
  for (QWidget* widget : menuWidgets_) {
    widget->hide();
    widget->deleteLater();
  }
  menuWidgets_.clear();
  QWidget* menu = page_;
  playOnline_ = start_ = play3v3_ = play2v2_ = nullptr;
  offlineCaption_ = nullptr;
  howToPlay_ = nullptr;
  auto call = [](const std::function<void()>& action) {
    return [action] {
      if (action) action();
    };
  };
  if (inputs_.needsOnboarding == false) {
    playOnline_ = new ChromePrimaryButton(call(inputs_.onPlayOnline), QStringLiteral("Play Online"), kPrimaryHeight,
                                          menu, inputs_.clock);
    offlineCaption_ = new QLabel(QStringLiteral("Offline"), menu);
    offlineCaption_->setTextFormat(Qt::PlainText);
    offlineCaption_->setAlignment(Qt::AlignCenter);
    offlineCaption_->setFont(fonts::font(13, 600));
    offlineCaption_->setStyleSheet(QStringLiteral("color: #8A8F99; background: transparent;"));
    play3v3_ = new QuickPlayButton(QStringLiteral("3v3"), QStringLiteral("Bidding"), call(inputs_.onPlay3v3), menu,
                                   inputs_.clock);
    play2v2_ = new QuickPlayButton(QStringLiteral("2v2"), QString(), call(inputs_.onPlay2v2), menu, inputs_.clock);
    howToPlay_ = new QPushButton(QStringLiteral("How to Play"), menu);
    AppChrome::bareTextButtonStyle().applyTo(howToPlay_);
    howToPlay_->setFont(fonts::font(14, 600));
    connect(howToPlay_, &QPushButton::clicked, this, call(inputs_.onOpenTutorial));
    menuWidgets_ = {playOnline_, offlineCaption_, play3v3_, play2v2_, howToPlay_};
  } else if (inputs_.needsOnboarding == true) {
    start_ = new ChromePrimaryButton(call(inputs_.onStartOnboarding), QStringLiteral("Start"), kPrimaryHeight, menu,
                                     inputs_.clock);
    menuWidgets_ = {start_};
  }
  for (QWidget* widget : menuWidgets_) widget->show();
  applyEntrance();
}

void HomeScreen::refreshContinueCard() {
  std::optional<std::int64_t> latest;
  if (inputs_.needsOnboarding == false) {
    latest = latestSavedAt(inputs_.offlineMatch != nullptr ? inputs_.offlineMatch->draft() : std::nullopt,
                           inputs_.lastOnlineMatch != nullptr ? inputs_.lastOnlineMatch->matches()
                                                              : std::vector<SavedMatch>{});
  }
  cardSavedAt_ = latest;
  if (!latest) {
    ageTimer_.stop();
    if (continueCard_ != nullptr) {
      continueCard_->hide();
      continueCard_->deleteLater();
      continueCard_ = nullptr;
    }
    return;
  }
  const QString age = QString::fromStdString(formatSavedAtRelative(*latest, wallClock()));
  if (continueCard_ == nullptr) {
    continueCard_ = new ActiveSessionCard(age, [this] { onContinueTap(); }, page_, inputs_.clock);
    continueCard_->setObjectName(QStringLiteral("home-continue"));
    continueCard_->show();
  } else {
    continueCard_->setAgeText(age);
  }
  layoutPage();
  scheduleAgeRefresh();
}

std::optional<int> HomeScreen::ageRefreshDueInMs() const {
  if (!ageTimer_.isActive()) return std::nullopt;
  return ageTimer_.remainingTime();
}

void HomeScreen::scheduleAgeRefresh() {
  // The age text steps at whole minutes, hours and days of age: read it again
  // at the next step, and at least once a minute (the wall clock may jump).
  if (!cardSavedAt_ || continueCard_ == nullptr || !isVisible()) {
    ageTimer_.stop();
    return;
  }
  constexpr std::int64_t minute = 60 * 1000;
  constexpr std::int64_t hour = 60 * minute;
  constexpr std::int64_t day = 24 * hour;
  const std::int64_t now = wallClock();
  // Outside data: a time in the future reads as "just now", and the
  // difference is taken without overflow.
  const std::uint64_t age =
      *cardSavedAt_ >= now ? 0 : static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(*cardSavedAt_);
  const std::uint64_t step = age < static_cast<std::uint64_t>(hour) ? minute
                             : age < static_cast<std::uint64_t>(day) ? hour
                                                                     : day;
  const std::uint64_t untilNext = step - age % step;
  ageTimer_.start(static_cast<int>(std::clamp<std::uint64_t>(untilNext, 1, minute)));
}

// A stored match that could not be read, or a save that failed, is a loss
// the player would otherwise never learn of: it is told once, when home is
// on screen (a loss while a table covers home waits for home to show).
TopToastBanner* HomeScreen::storageNotice() const {
  return storageNotice_ != nullptr && storageNotice_->isVisibleTo(this) ? storageNotice_ : nullptr;
}

QString HomeScreen::keptFilesText(const QStringList& paths) {
  if (paths.isEmpty()) return {};
  // A path may break after each folder on a narrow window.
  QStringList keptAt;
  for (QString path : paths) keptAt << path.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
  if (keptAt.size() == 1) {
    return QStringLiteral("Some saved settings were damaged and have been reset. The old file was kept at %1.")
        .arg(keptAt.first());
  }
  return QStringLiteral("Some saved settings were damaged and have been reset. The old files were kept at %1.")
      .arg(keptAt.join(QStringLiteral(", ")));
}

void HomeScreen::tellStorageTrouble() {
  if (!isVisible()) return;
  QStringList parts;
  // A damaged settings file that was reset, and where its old copy lies.
  if (inputs_.keptFiles != nullptr) {
    const QString kept = keptFilesText(inputs_.keptFiles->take());
    if (!kept.isEmpty()) parts << kept;
  }
  const OfflineMatchStore::DraftTrouble trouble =
      inputs_.offlineMatch != nullptr ? inputs_.offlineMatch->takeTrouble() : OfflineMatchStore::DraftTrouble::none;
  if (trouble != OfflineMatchStore::DraftTrouble::none) {
    parts << (trouble == OfflineMatchStore::DraftTrouble::unreadable ? kUnreadableMatchText : kMatchNotSavedText);
  }
  if (parts.isEmpty()) return;
  // One still on screen is not lost: the new words follow it.
  if (storageNotice() != nullptr) parts.prepend(storageNotice_->text());
  storageNotice_->setText(parts.join(QLatin1Char('\n')));
  layoutPage();
  storageNotice_->show();
  storageNotice_->raise();
  storageNoticeTimer_.start(kStorageNoticeMs);
}

void HomeScreen::setNeedsOnboarding(std::optional<bool> needsOnboarding) {
  if (needsOnboarding == inputs_.needsOnboarding) return;
  const bool wasFirstRun = inputs_.needsOnboarding != false;
  inputs_.needsOnboarding = needsOnboarding;
  buildMenu();
  refreshContinueCard();
  // The first run is over: the menu and the card enter (the logo is there).
  // Only an entrance that has already run plays again: before it is armed
  // (the flag is read at start-up, under the splash) the one entrance, armed
  // by the hand-off, brings the menu in; while it runs it brings in the new
  // menu too. Starting it here as well would show the menu, hide it again
  // when the hand-off restarts the entrance, and show it once more.
  if (wasFirstRun && needsOnboarding == false && entranceArmed_ && entrance_->value() >= 1) entrance_->forward(0.28);
  applyEntrance();
}

// --- layout and entrance ------------------------------------------------------------

void HomeScreen::watchScope() {
  disconnect(scopeConnection_);
  if (MainTabShellScope* scope = MainTabShellScope::maybeOf(this)) {
    scopeConnection_ = connect(scope, &MainTabShellScope::changed, this, [this] { layoutPage(); });
  }
}

void HomeScreen::layoutPage() {
  if (page_ == nullptr) return;
  const QRectF area = QRectF(page_->rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
  const double columnWidth = std::max(0.0, std::min(kMaxColumnWidth, area.width()));
  const double band = MainTabShellScope::scrollBottomInset(this);
  double menuHeight = 0;
  if (inputs_.needsOnboarding == false) {
    menuHeight = kPrimaryHeight + kGap + kCaptionHeight + kCaptionGap + kQuickPlayHeight + kGap + kTextButtonHeight;
  } else if (inputs_.needsOnboarding == true) {
    menuHeight = kPrimaryHeight;
  }
  const double total = kLogoBlockHeight + (menuHeight > 0 ? kGap + menuHeight : 0);
  const double top = area.top() + std::max(0.0, (area.height() - band - total) / 2);
  const double centerX = area.center().x();

  const double logoDrop = handoff_ ? 0 : (1 - logoEnter()) * 8;
  logoHolder_->move(static_cast<int>(std::round(centerX - kLogoBlockWidth / 2)),
                    static_cast<int>(std::round(top + logoDrop)));

  const QPointF menuAt(centerX - columnWidth / 2, top + kLogoBlockHeight + kGap);
  const double w = columnWidth;
  const double primaryScale = 0.96 + 0.04 * playEnter();
  const QRectF primaryBox(menuAt, QSizeF(w, kPrimaryHeight));
  if (playOnline_ != nullptr) {
    playOnline_->setGeometry(scaledAbout(primaryBox, primaryScale));
    double y = menuAt.y() + kPrimaryHeight + kGap;
    offlineCaption_->setGeometry(QRectF(menuAt.x(), y, w, kCaptionHeight).toRect());
    y += kCaptionHeight + kCaptionGap;
    const double half = (w - kRowGap) / 2;
    play3v3_->setGeometry(QRectF(menuAt.x(), y, half, kQuickPlayHeight).toRect());
    play2v2_->setGeometry(QRectF(menuAt.x() + half + kRowGap, y, half, kQuickPlayHeight).toRect());
    y += kQuickPlayHeight + kGap;
    const double textWidth = std::min(w, howToPlay_->sizeHint().width() + 16.0);
    howToPlay_->setGeometry(QRectF(centerX - textWidth / 2, y, textWidth, kTextButtonHeight).toRect());
  }
  if (start_ != nullptr) start_->setGeometry(scaledAbout(primaryBox, primaryScale));

  if (continueCard_ != nullptr) {
    const double cardWidth = std::max(0.0, std::min(ActiveSessionCard::kMaxWidth, area.width()));
    const double bottom = page_->height() - kMargin - (MainTabShellScope::tabBarTop(this) + 16);
    const double drop = (1 - continueEnter()) * 10;
    continueCard_->setGeometry(QRectF(centerX - cardWidth / 2, bottom - ActiveSessionCard::kHeight + drop, cardWidth,
                                      ActiveSessionCard::kHeight)
                                   .toRect());
  }
  if (storageNotice_ != nullptr) {
    // A notice of two or three lines (a long path) takes the height it needs.
    const int noticeHeight = storageNotice_->hasHeightForWidth() ? storageNotice_->heightForWidth(width())
                                                                 : storageNotice_->sizeHint().height();
    storageNotice_->setGeometry(0, 0, width(), std::max(noticeHeight, storageNotice_->sizeHint().height()));
  }
  layoutCutDemo();
}

QWidget* HomeScreen::demoHost() {
  // Over the whole tab shell, so that its bar takes no tap while the demo is
  // open; over this screen alone when it stands outside a shell.
  if (MainTabShellScope* scope = MainTabShellScope::maybeOf(this)) return scope;
  return this;
}

void HomeScreen::layoutCutDemo() {
  if (!demoHost_) return;
  const QRect area = demoHost_->rect();
  if (scrim_) scrim_->setGeometry(area);
  if (cutDemo_) cutDemo_->setGeometry(area);
}

void HomeScreen::applyEntrance() {
  setOpacity(logoHolder_, handoff_ ? 1.0 : logoEnter());
  // Before its part of the entrance the primary button is not shown at all,
  // so its glow (drawn beside it) does not show either.
  for (QWidget* primary : {static_cast<QWidget*>(playOnline_), static_cast<QWidget*>(start_)}) {
    if (primary == nullptr) continue;
    primary->setVisible(playEnter() > 0);
    setOpacity(primary, playEnter());
  }
  setOpacity(continueCard_, continueEnter());
  layoutPage();
}

void HomeScreen::armEntrance() {
  if (entranceArmed_) return;
  if (handoff_ && handoff_->overlayVisible()) {
    QPointer<HomeScreen> self(this);
    handoff_->whenComplete([self] {
      if (!self || self->entranceArmed_) return;
      self->entranceArmed_ = true;
      self->entrance_->forward(0.28);
    });
    return;
  }
  entranceArmed_ = true;
  entrance_->forward(0);
}

void HomeScreen::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  watchScope();
  // Back on the Play tab (or back from a page above): the age is read anew.
  refreshContinueCard();
  tellStorageTrouble();
  if (!firstShow_) return;
  firstShow_ = false;
  handoff_ = SplashHandoff::maybeOf(this);
  if (handoff_) {
    connect(handoff_, &SplashHandoff::changed, this, [this] {
      rebuildLogo();
      applyEntrance();
    });
  }
  rebuildLogo();
  applyEntrance();
  QPointer<HomeScreen> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) self->armEntrance();
  });
}

void HomeScreen::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  ageTimer_.stop();
  // A toast belongs to the moment: covered, home drops it.
  storageNoticeTimer_.stop();
  if (storageNotice_ != nullptr) storageNotice_->hide();
}

void HomeScreen::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) && cutDemoShown()) {
    closeCutDemo();
    return;
  }
  QWidget::keyPressEvent(event);
}

void HomeScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (QWidget* child : findChildren<ChromeScaffold*>(Qt::FindDirectChildrenOnly)) child->setGeometry(rect());
  layoutPage();
}

bool HomeScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == page_ && event->type() == QEvent::Resize) layoutPage();
  if (watched == demoHost_.data() && event->type() == QEvent::Resize) layoutCutDemo();
  // The event's type is asked first: the demo sends events while it is being
  // destroyed, when reading the QPointer (a cast to the overlay's type) would
  // be undefined.
  if (event->type() == QEvent::KeyPress && cutDemoShown() &&
      (watched == cutDemo_.data() || watched == scrim_.data())) {
    // Esc closes the demo, the topmost layer, first.
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape || key == Qt::Key_Back) {
      closeCutDemo();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// --- hidden cut demonstration --------------------------------------------------------

void HomeScreen::onTitleTap() {
  if (cutDemo_ != nullptr) return;
  const std::int64_t at = now();
  while (!titleTaps_.empty() && at - titleTaps_.front() >= kTitleTapWindowMs) titleTaps_.pop_front();
  const std::size_t earlier = titleTaps_.size();
  titleTaps_.push_back(at);
  if (earlier < 4) return;
  titleTaps_.clear();
  haptics().mediumImpact();
  demoHost_ = demoHost();
  if (demoHost_ != this) demoHost_->installEventFilter(this);
  scrim_ = new Scrim(demoHost_);
  scrim_->setObjectName(QStringLiteral("cut-demo-scrim"));
  scrim_->installEventFilter(this);
  CutDeckOptions options;
  options.deckLength = 52;
  options.cutterName = QStringLiteral("You");
  options.interactive = true;
  options.showTitle = false;
  options.headline = kCutDemoPrompt;
  options.repeat = true;
  options.onCut = [](int) {};
  options.onClose = [this] { closeCutDemo(); };
  cutDemo_ = new CutDeckOverlay(std::move(options), demoHost_, inputs_.clock);
  cutDemo_->installEventFilter(this);
  layoutCutDemo();
  scrim_->show();
  cutDemo_->show();
  scrim_->raise();
  cutDemo_->raise();
  cutDemo_->setFocus(Qt::PopupFocusReason);
}

void HomeScreen::closeCutDemo() {
  if (!cutDemo_) return;
  // "Close" is pressed inside the overlay: it goes once control is back in the loop.
  cutDemo_->hide();
  cutDemo_->deleteLater();
  cutDemo_ = nullptr;
  if (scrim_) {
    scrim_->hide();
    scrim_->deleteLater();
    scrim_ = nullptr;
  }
  if (demoHost_ && demoHost_ != this) demoHost_->removeEventFilter(this);
  demoHost_ = nullptr;
}

// --- continue ------------------------------------------------------------------------

void HomeScreen::onContinueTap() {
  if (continueBusy_) return;
  std::vector<SavedMatch> tables =
      inputs_.lastOnlineMatch != nullptr ? inputs_.lastOnlineMatch->matches() : std::vector<SavedMatch>{};
  std::optional<OfflineMatchDraft> draft =
      inputs_.offlineMatch != nullptr ? inputs_.offlineMatch->draft() : std::nullopt;
  const std::size_t items = tables.size() + (draft ? 1 : 0);
  if (items == 0) return;
  if (items == 1) {
    if (draft) launchOfflineResume(*draft);
    else launchRejoin(tables.front());
    return;
  }
  continueBusy_ = true;
  if (!inputs_.openRecentMatches || inputs_.lastOnlineMatch == nullptr) {
    continueBusy_ = false;
    return;
  }
  QPointer<HomeScreen> self(this);
  inputs_.openRecentMatches(*inputs_.lastOnlineMatch, draft, [self](RecentMatchChoice choice) {
    if (!self) return;
    if (const auto* table = std::get_if<SavedMatch>(&choice)) return self->launchRejoin(*table);
    if (const auto* chosen = std::get_if<OfflineMatchDraft>(&choice)) return self->launchOfflineResume(*chosen);
    self->continueBusy_ = false;
  });
}

void HomeScreen::launchRejoin(const SavedMatch& table) {
  // Busy from the launch on, also with a single item: a second tap must not
  // open a second table while the first is being pushed.
  continueBusy_ = true;
  if (inputs_.onResumeOnline) inputs_.onResumeOnline(table);
  endBusyLater(kRejoinBusyMs);
}

void HomeScreen::launchOfflineResume(const OfflineMatchDraft& draft) {
  continueBusy_ = true;
  if (inputs_.onResumeOffline) inputs_.onResumeOffline(draft);
  endBusyLater(kResumeBusyMs);
}

void HomeScreen::endBusyLater(int ms) {
  // The timer belongs to this screen: it never fires after the screen is gone.
  busyTimer_.start(ms);
}

}  // namespace zolv
