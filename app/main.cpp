// The desktop client. The game table is not part of this build yet, so the
// window shows the brand and the four aces drawn by the table kit.
#include <QApplication>
#include <QPainter>
#include <QWidget>

#include "engine/engine_bridge.h"
#include "theme.h"
#include "widgets/cut_deck.h"
#include "widgets/game_layout.h"
#include "widgets/playing_card.h"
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
  QApplication application(argc, argv);
  QApplication::setOrganizationName("Zolv");
  QApplication::setApplicationName("Zolv");
  // The table kit cannot reach the engine: an automatic cut without a chooser
  // of its own takes the engine's cut point.
  zolv::setDefaultCutPointChooser(zolv::engineChooseCutPoint);
  WelcomeWindow window;
  window.show();
  return QApplication::exec();
}
