/*
 * Small helpers shared by the table screens: a spinner that turns itself, the wording of the kick
 * toast, an options menu that lives as long as an open flag, a timed banner at the top, and a
 * share action that pauses the event player. TableMenu and TableToast only hold state. The screen
 * pushes that state to their widgets through sync and place, so nothing changes on screen until
 * sync runs after open, close or show. shareWhilePaused links a pause to the end of a future
 * through a watcher owned by the calling widget.
 */
#include "player/table_screen_parts.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QPainter>
#include <QPointer>

#include <exception>

#include "player/event_player.h"
#include "widgets/chrome/share_result.h"
#include "widgets/table/options_menu.h"
#include "widgets/table/top_banner.h"
#include "widgets/paint/table_speed.h"

namespace zolv {

namespace {

// Six degrees every 16 ms turns the arc once in 60 frames, just under a second.
constexpr int kSpinnerFrameMs = 16;
constexpr int kSpinnerStepDegrees = 6;

}  // namespace

TableSpinner::TableSpinner(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedSize(static_cast<int>(kSize), static_cast<int>(kSize));
  timer_.setInterval(kSpinnerFrameMs);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] {
    // Wraps at 360 so the angle never grows without bound.
    angle_ = (angle_ + kSpinnerStepDegrees) % 360;
    update();
  });
}

// The timer runs only while the spinner is visible, so a hidden spinner causes no repaints.
void TableSpinner::showEvent(QShowEvent*) { timer_.start(); }

void TableSpinner::hideEvent(QHideEvent*) { timer_.stop(); }

void TableSpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor::fromRgba(kColor), 3.5, Qt::SolidLine, Qt::RoundCap));
  // Qt arc angles are in sixteenths of a degree. The negated start turns the 270-degree arc
  // clockwise as angle_ grows, leaving a 90-degree gap. The 3-pixel inset keeps the 3.5-wide
  // round-capped pen inside the widget.
  painter.drawArc(QRectF(3, 3, kSize - 6, kSize - 6), -angle_ * 16, 270 * 16);
}

QString kickedToastText(const std::vector<PlayerInfo>& players, int seat, const std::string& reason) {
  QString name = QStringLiteral("A player");
  // The first roster entry with this seat supplies the name.
  for (const PlayerInfo& player : players) {
    if (player.seat == seat) {
      name = QString::fromStdString(player.name);
      break;
    }
  }
  const QString suffix = reason == "inactivity" ? QStringLiteral(" (inactivity)") : QString();
  return name + " got kicked" + suffix;
}

OptionsMenu* openTableMenu(QWidget* parent, TableMenuActions actions) {
  OptionsMenuInputs inputs;
  inputs.onDismiss = std::move(actions.onDismiss);
  inputs.onShareInvite = std::move(actions.onShareInvite);
  // The label is chosen before onRestart is moved out below, while the function can still be
  // tested.
  inputs.leaveLabel = actions.onRestart ? QStringLiteral("Quit") : QStringLiteral("Quit to Home");
  inputs.onRestart = std::move(actions.onRestart);
  inputs.onLeave = std::move(actions.onLeave);
  inputs.voice = actions.voice;
  inputs.voicePreference = actions.voicePreference;
  auto* menu = new OptionsMenu(std::move(inputs), parent);
  menu->show();
  return menu;
}

void TableMenu::sync(QWidget* screen, const std::function<TableMenuActions()>& actions) {
  if (!open_) {
    // menu_ is a QPointer, so a menu already deleted elsewhere reads as null here and is skipped.
    if (menu_) {
      // Keys go back to the table, not to whatever follows the menu's
      // focused control in the window.
      if (menu_->isAncestorOf(screen->window()->focusWidget())) screen->setFocus(Qt::OtherFocusReason);
      menu_->hide();
      // Deleting later keeps the object valid for any event still being delivered to it.
      menu_->deleteLater();
    }
    menu_ = nullptr;
    return;
  }
  // actions() is called only when a new menu is built, not on every sync.
  if (!menu_) menu_ = openTableMenu(screen, actions());
}

void TableMenu::place(const QRect& whole) {
  if (!menu_) return;
  menu_->setGeometry(whole);
  menu_->raise();
}

TableToast::TableToast(QWidget* screen, std::function<void()> expired) : banner_(new TopToastBanner(QString(), screen)) {
  banner_->hide();
  timer_.setSingleShot(true);
  // With screen as the context, the connection is dropped when the screen is destroyed. The banner
  // keeps showing its old text until the next sync; expired is the hook that gets that sync to
  // happen.
  QObject::connect(&timer_, &QTimer::timeout, screen, [this, expired = std::move(expired)] {
    text_.reset();
    if (expired) expired();
  });
}

void TableToast::show(std::optional<QString> text, int ms) {
  timer_.stop();
  text_ = std::move(text);
  // On the table's time, as every other duration of the table.
  if (text_) timer_.start(static_cast<int>(ms / tableSpeed()));
}

void TableToast::sync() {
  // Only here does text_ reach the banner; show and the timeout change text_ alone.
  banner_->setVisible(text_.has_value());
  if (text_) banner_->setText(*text_);
}

void TableToast::place(int width) {
  banner_->setGeometry(0, 0, width, banner_->sizeHint().height());
  banner_->raise();
}

void shareWhilePaused(QWidget* owner, EventPlayer& player, QWidget* capture, const QString& text,
                      const QString& title, const std::function<void(bool sharing)>& onSharing, const char* who) {
  player.pause();
  onSharing(true);
  QPointer<QWidget> alive(owner);
  const auto finish = [alive, &player, onSharing] {
    // The owner check gates both the sharing callback and the resume.
    if (!alive) return;
    onSharing(false);
    player.resume();
  };
  QFuture<void> future;
  try {
    future = captureAndShareResult(capture, text, title);
  } catch (...) {
    // A throw while the share starts becomes a failed future, so both outcomes end in the same
    // handler below.
    future = QtFuture::makeExceptionalFuture<void>(std::current_exception());
  }
  // A failure is logged, not rethrown: it would end the process from the event loop.
  auto* watcher = new QFutureWatcher<void>(owner);
  QObject::connect(watcher, &QFutureWatcher<void>::finished, owner, [watcher, finish, who] {
    try {
      // waitForFinished rethrows the exception held by a failed future, and the catches below turn
      // it into a warning.
      watcher->future().waitForFinished();
    } catch (const std::exception& error) {
      qWarning() << who << ": sharing failed:" << error.what();
    } catch (...) {
      qWarning() << who << ": sharing failed";
    }
    watcher->deleteLater();
    finish();
  });
  // Set after the connect, so even a future that has already finished reaches the handler.
  watcher->setFuture(future);
}

}  // namespace zolv
