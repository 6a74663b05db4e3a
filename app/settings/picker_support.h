#pragma once

// What the avatar and background dialogs share: their column of title, line,
// grid and full-width button, and how they open.

#include <QFuture>
#include <QString>

#include <functional>

#include "widgets/chrome/modal_overlay.h"

class QVBoxLayout;
class QWidget;

namespace zolv {

class PhysicalButton;

// A column on `panel` headed by `title` and, when not empty, `line`.
QVBoxLayout* pickerColumn(QWidget* panel, const QString& title, const QString& line);
// The full-width confirm button (48 high) at the end of the column.
PhysicalButton* pickerButton(QVBoxLayout* column, const QString& label, std::function<void()> onPressed);
ModalOptions pickerModalOptions();
// Opens `panel`; `bind` receives the action that closes the dialog once the
// choice is stored. Completes when the dialog has closed.
QFuture<void> openPicker(QWidget* anchor, QWidget* panel, const ModalOptions& options,
                         const std::function<void(std::function<void()> close)>& bind);

}  // namespace zolv
