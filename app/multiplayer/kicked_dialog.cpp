/*
 * Builds and opens the notice shown when the server removes the player from a table.
 * kickedDialogTitle picks the words, and makeKickedDialogContent places them above a full-width OK
 * button. showKickedDialog wraps that content in a ModalOverlay that cannot be dismissed and wires
 * OK to finish it with a true result.
 */
#include "multiplayer/kicked_dialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/modal_overlay.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/paint/theme.h"

namespace zolv {

namespace {

constexpr int kRadius = 16;
constexpr int kButtonHeight = 44;
constexpr double kMaxWidth = 340;

}  // namespace

QString kickedDialogTitle(const QString& reason) {
  // Only the exact string "inactivity" gets its own wording; any other reason, empty included,
  // gets the general one.
  return reason == QLatin1String("inactivity") ? QStringLiteral("You've been kicked for inactivity.")
                                               : QStringLiteral("You have been kicked from the match.");
}

QWidget* makeKickedDialogContent(const QString& reason) {
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(20);
  auto* title = new QLabel(kickedDialogTitle(reason));
  title->setObjectName(QStringLiteral("kickedTitle"));
  title->setTextFormat(Qt::PlainText);
  title->setWordWrap(true);
  title->setFont(fonts::font(18, 800));
  QPalette palette = title->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgba(palette::textPrimary));
  title->setPalette(palette);
  ChromeButtonOptions ok;
  ok.label = QStringLiteral("OK");
  ok.height = kButtonHeight;
  ok.expand = true;
  auto* button = new ChromeSecondaryButton(nullptr, ok);
  button->setObjectName(QStringLiteral("kickedOk"));
  layout->addWidget(title);
  layout->addWidget(button);
  return content;
}

ModalOverlay* showKickedDialog(QWidget* anchor, const QString& reason) {
  QWidget* content = makeKickedDialogContent(reason);
  // The button is found by the object name given to it when the content was built, before the
  // overlay takes the content.
  auto* ok = content->findChild<ChromeSecondaryButton*>(QStringLiteral("kickedOk"));
  ModalOptions options;
  // Not dismissible: a press outside the card or Escape leaves the dialog open, so OK is the only
  // way out.
  options.dismissible = false;
  options.maxWidth = kMaxWidth;
  options.radius = kRadius;
  options.card = 0xFF1C2027;
  options.border = 0xFF2A2F38;
  options.objectName = QString::fromLatin1(kKickedDialogName);
  ModalOverlay* overlay = ModalOverlay::open(anchor, content, options);
  if (overlay == nullptr) return nullptr;
  // The press handler is attached only after open returns, because it must capture the overlay it
  // finishes.
  if (ok != nullptr) ok->setOnPressed([overlay] { overlay->finish(true); });
  return overlay;
}

}  // namespace zolv
