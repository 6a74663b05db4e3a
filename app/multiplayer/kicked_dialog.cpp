#include "multiplayer/kicked_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "theme.h"
#include "widgets/kit_fonts.h"

namespace zolv {

namespace {

constexpr int kRadius = 16;
constexpr int kButtonHeight = 44;

class KickedDialog final : public QDialog {
 public:
  KickedDialog(QWidget* parent, const QString& reason) : QDialog(parent) {
    setObjectName(QStringLiteral("kickedDialog"));
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(20);
    auto* title = new QLabel(kickedDialogTitle(reason));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setFont(fonts::font(18, 800));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(palette::textPrimary));
    title->setPalette(palette);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setFixedHeight(kButtonHeight);
    ok->setCursor(Qt::PointingHandCursor);
    ok->setFont(fonts::font(15, 700));
    ok->setStyleSheet(QStringLiteral("QPushButton { background: rgba(242,240,235,0.08); color: #F2F0EB;"
                                     " border: 1px solid #2A2F38; border-radius: %1px; }")
                          .arg(kButtonHeight / 2));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(title);
    layout->addWidget(ok);
    setFixedWidth(340);
  }

  // Escape and closing requests do nothing: only "OK" closes.
  void reject() override {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(palette::hairline), 1));
    p.setBrush(QColor::fromRgba(palette::raisedSurface));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
  }
};

}  // namespace

QString kickedDialogTitle(const QString& reason) {
  return reason == QLatin1String("inactivity") ? QStringLiteral("You've been kicked for inactivity.")
                                               : QStringLiteral("You have been kicked from the match.");
}

QDialog* makeKickedDialog(QWidget* parent, const QString& reason) { return new KickedDialog(parent, reason); }

QDialog* showKickedDialog(QWidget* root, const QString& reason) {
  QDialog* dialog = makeKickedDialog(root, reason);
  dialog->setWindowModality(Qt::WindowModal);
  dialog->open();
  return dialog;
}

}  // namespace zolv
