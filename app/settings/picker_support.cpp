/*
 * Shared pieces for the picker dialogs. pickerColumn installs the panel's vertical layout with a
 * centred heading and an optional line; it must run first, because pickerButton appends to that
 * column. openPicker shows the panel in a ModalOverlay and gives the caller, through bind, a close
 * action guarded against the overlay's destruction.
 */
#include "settings/picker_support.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "widgets/paint/theme.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/chrome_controls.h"

namespace zolv {

namespace {

constexpr double kButtonHeight = 48;

}  // namespace

QVBoxLayout* pickerColumn(QWidget* panel, const QString& title, const QString& line) {
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  auto* heading = chromeLabel(title, 20, 800, palette::textPrimary);
  heading->setAlignment(Qt::AlignHCenter);
  column->addWidget(heading);
  // With an empty line, no subtitle label is created and the heading goes straight to the 4-px
  // gap.
  if (!line.isEmpty()) {
    auto* sub = chromeLabel(line, 13, 500, palette::textSecondary);
    sub->setAlignment(Qt::AlignHCenter);
    column->addWidget(sub);
  }
  column->addSpacing(4);
  return column;
}

PhysicalButton* pickerButton(QVBoxLayout* column, const QString& label, std::function<void()> onPressed) {
  column->addSpacing(4);
  ChromeButtonOptions options;
  options.label = label;
  options.height = kButtonHeight;
  options.expand = true;
  options.inverted = true;
  // Inverted buttons draw their label in this fixed colour instead of the option default.
  options.labelColor = QColor::fromRgba(0xFF0B0D10);
  options.padding = QMarginsF(0, 0, 0, 0);
  auto* button = new ChromeSecondaryButton(std::move(onPressed), options);
  button->setFixedHeight(static_cast<int>(kButtonHeight));
  column->addWidget(button);
  return button;
}

ModalOptions pickerModalOptions() {
  ModalOptions options;
  options.maxWidth = 368;
  return options;
}

QFuture<void> openPicker(QWidget* anchor, QWidget* panel, const ModalOptions& options,
                         const std::function<void(std::function<void()> close)>& bind) {
  ModalOverlay* overlay = ModalOverlay::open(anchor, panel, options);
  // If the overlay cannot open, bind is never called and an already-finished future is returned.
  if (overlay == nullptr) return QtFuture::makeReadyFuture();
  QPointer<ModalOverlay> guard(overlay);
  // The close action checks the guard first, so calling it after the overlay is destroyed is a
  // no-op.
  bind([guard] {
    if (guard) guard->finish(true);
  });
  return overlay->result().then([](bool) {});
}

}  // namespace zolv
