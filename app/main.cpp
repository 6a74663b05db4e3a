// The desktop client. `--offline kavro` opens the four-player table over an
// offline match; without options the window shows the brand and the four
// aces drawn by the table kit. `--help` lists the options.
#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <iostream>
#include <variant>

#include "app_window_lifecycle.h"
#include "engine/engine_bridge.h"
#include "offline_table.h"
#include "sentry_bootstrap.h"
#include "shell_services.h"
#include "theme.h"
#include "widgets/cut_deck.h"
#include "widgets/game_layout.h"
#include "widgets/playing_card.h"
#include "widgets/reaction_bubble_views.h"
#include "widgets/zolv_brand_logo.h"

namespace {

class WelcomeWindow : public QWidget {
 public:
  WelcomeWindow() {
    setWindowTitle("Zolv");
    resize(960, 600);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor::fromRgba(zolv::palette::appBackground));

    const double logoHeight = height() * 0.16;
    const double logoWidth = logoHeight * 3.4807;
    zolv::paintEngravedZolvWordmark(painter, QPointF((width() - logoWidth) / 2, height() * 0.12), logoHeight);

    const zolv::CardSize size = zolv::kTableCardBase.scaled(height() / 300.0);
    const auto& suits = zolv::kAllSuits;
    const double gap = size.width * 0.25;
    const double total = 4 * size.width + 3 * gap;
    for (int i = 0; i < 4; ++i) {
      painter.save();
      painter.translate((width() - total) / 2 + i * (size.width + gap), height() * 0.45);
      zolv::PlayingCardFace::paint(painter, zolv::Card{suits[i], 14}, size, zolv::CardFaceFlags{});
      painter.restore();
    }

    painter.setPen(QColor::fromRgba(zolv::palette::textSecondary));
    QFont font = painter.font();
    font.setPointSizeF(13);
    painter.setFont(font);
    painter.drawText(QRectF(0, height() * 0.86, width(), height() * 0.08), Qt::AlignCenter,
                     QStringLiteral("2v2  ·  3v3 · Bidding"));
  }
};

}  // namespace

int main(int argc, char** argv) {
  // The command line is read before the window system is reached, so a bad
  // option gets its one-line answer anywhere.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const zolv::AppCommand command = zolv::parseAppCommand(arguments);
  if (const auto* error = std::get_if<zolv::UsageError>(&command)) {
    std::cerr << error->message.toStdString() << "\n";
    return 2;
  }
  if (std::holds_alternative<zolv::ShowHelp>(command)) {
    std::cout << zolv::appHelpText().toStdString();
    return 0;
  }
  zolv::ReportingApplication application(argc, argv);
  QApplication::setOrganizationName("Zolv");
  QApplication::setApplicationName("Zolv");
  zolv::bootstrapSentry();
  // A second start hands its link to the running app and leaves (the table
  // tool's runs with options stand alone).
  zolv::ShellServices services(QApplication::arguments(), std::holds_alternative<zolv::ShowWelcome>(command));
  if (services.handedOff()) return 0;
  // The table kit cannot reach the engine: an automatic cut without a chooser
  // of its own takes the engine's cut point.
  zolv::setDefaultCutPointChooser(zolv::engineChooseCutPoint);
  // Seats show reactions in the animated emote and sticker bubbles.
  zolv::installReactionBubbles();
  if (const auto* table = std::get_if<zolv::OfflineTableOptions>(&command)) return zolv::runOfflineTable(*table);
  WelcomeWindow window;
  // Minimising pauses; closing runs the exit handlers first.
  new zolv::AppWindowLifecycle(&window, zolv::appLifecycle());
  window.show();
  services.setActivationHandler([&window] {
    window.showNormal();
    window.raise();
    window.activateWindow();
  });
  return QApplication::exec();
}
