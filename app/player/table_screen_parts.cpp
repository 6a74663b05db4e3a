#include "player/table_screen_parts.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QPainter>
#include <QPointer>

#include <exception>

#include "player/event_player.h"
#include "widgets/options_menu.h"
#include "widgets/share_result.h"

namespace zolv {

namespace {

constexpr int kSpinnerFrameMs = 16;
constexpr int kSpinnerStepDegrees = 6;

}  // namespace

TableSpinner::TableSpinner(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedSize(static_cast<int>(kSize), static_cast<int>(kSize));
  timer_.setInterval(kSpinnerFrameMs);
  QObject::connect(&timer_, &QTimer::timeout, this, [this] {
    angle_ = (angle_ + kSpinnerStepDegrees) % 360;
    update();
  });
}

void TableSpinner::showEvent(QShowEvent*) { timer_.start(); }

void TableSpinner::hideEvent(QHideEvent*) { timer_.stop(); }

void TableSpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor::fromRgba(kColor), 3.5, Qt::SolidLine, Qt::RoundCap));
  painter.drawArc(QRectF(3, 3, kSize - 6, kSize - 6), -angle_ * 16, 270 * 16);
}

QString kickedToastText(const std::vector<PlayerInfo>& players, int seat, const std::string& reason) {
  QString name = QStringLiteral("A player");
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
  inputs.leaveLabel = actions.onRestart ? QStringLiteral("Quit") : QStringLiteral("Quit to Home");
  inputs.onRestart = std::move(actions.onRestart);
  inputs.onLeave = std::move(actions.onLeave);
  auto* menu = new OptionsMenu(std::move(inputs), parent);
  menu->show();
  return menu;
}

void shareWhilePaused(QWidget* owner, EventPlayer& player, QWidget* capture, const QString& text,
                      const QString& title, const std::function<void(bool sharing)>& onSharing, const char* who) {
  player.pause();
  onSharing(true);
  QPointer<QWidget> alive(owner);
  const auto finish = [alive, &player, onSharing] {
    if (!alive) return;
    onSharing(false);
    player.resume();
  };
  QFuture<void> future;
  try {
    future = captureAndShareResult(capture, text, title);
  } catch (...) {
    future = QtFuture::makeExceptionalFuture<void>(std::current_exception());
  }
  // A failure is logged, not rethrown: it would end the process from the event loop.
  auto* watcher = new QFutureWatcher<void>(owner);
  QObject::connect(watcher, &QFutureWatcher<void>::finished, owner, [watcher, finish, who] {
    try {
      watcher->future().waitForFinished();
    } catch (const std::exception& error) {
      qWarning() << who << ": sharing failed:" << error.what();
    } catch (...) {
      qWarning() << who << ": sharing failed";
    }
    watcher->deleteLater();
    finish();
  });
  watcher->setFuture(future);
}

}  // namespace zolv
