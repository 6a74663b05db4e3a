/*
 * Frames a body widget over a backdrop chosen by mode(): a TableBackdrop, a MenuBackdrop, or none
 * inside the shell. rebuild() creates or deletes backdrop children to match the mode, stacks the
 * backdrop under the body and records the result in built_. event() runs this check again on show
 * and reparent, and the preference's changed signal triggers it too. resizeEvent keeps the
 * backdrop and body at full size, and paintEvent fills the page colour unless it is transparent.
 */
#include "widgets/chrome/chrome_scaffold.h"

#include <QEvent>
#include <QPainter>

#include <stdexcept>

#include "widgets/paint/theme.h"
#include "widgets/chrome/main_tab_shell_scope.h"
#include "widgets/chrome/menu_backdrop.h"
#include "widgets/table/table_backdrop.h"
#include "widgets/table/table_background.h"

namespace zolv {

ChromeScaffold::ChromeScaffold(QWidget* body, TableBackgroundPreference* tableBackground, bool useTableBackground,
                               QWidget* parent, FrameClock* clock)
    : QWidget(parent),
      body_(body),
      tableBackground_(tableBackground),
      useTableBackground_(useTableBackground),
      clock_(clock) {
  // The body is adopted first: a refused construction still deletes it
  // (the widget base takes its children along when the throw unwinds it).
  if (body_ != nullptr) body_->setParent(this);
  // Throws only after the body has been adopted, so the body is not leaked.
  if (useTableBackground && tableBackground == nullptr) {
    throw std::invalid_argument("ChromeScaffold: useTableBackground needs a tableBackground preference");
  }
  if (useTableBackground_) {
    // Only a table-background scaffold follows style changes; in the other modes the preference is
    // ignored.
    connect(tableBackground_, &TableBackgroundPreference::changed, this, [this] { rebuild(); });
  }
  rebuild();
}

ChromeScaffold::Mode ChromeScaffold::mode() const {
  // tableBackground_ is a QPointer, so a destroyed preference reads as null and the mode falls
  // through to the shell or menu check.
  if (useTableBackground_ && tableBackground_ != nullptr) return Mode::tableBackground;
  if (MainTabShellScope::maybeOf(this) != nullptr) return Mode::inShell;
  return Mode::menu;
}

QColor ChromeScaffold::pageColorFor(TableBackgroundStyle style) {
  switch (style) {
    // Only the two felts get their own dark tone; black and engravedSuits fall through to the app
    // background.
    case TableBackgroundStyle::greenFelt: return QColor::fromRgba(kGreenFelt.dark);
    case TableBackgroundStyle::redFelt: return QColor::fromRgba(kRedFelt.dark);
    case TableBackgroundStyle::black:
    case TableBackgroundStyle::engravedSuits: break;
  }
  return QColor::fromRgba(palette::appBackground);
}

QColor ChromeScaffold::pageColor() const {
  switch (mode()) {
    case Mode::tableBackground: return pageColorFor(tableBackground_->style());
    case Mode::inShell: return Qt::transparent;
    case Mode::menu: break;
  }
  return QColor::fromRgba(palette::appBackground);
}

void ChromeScaffold::rebuild() {
  const Mode m = mode();
  if (m == Mode::tableBackground) {
    // An existing backdrop is reused and only restyled, so a style change does not rebuild the
    // widget.
    if (table_ == nullptr) table_ = new TableBackdrop(tableBackground_->style(), this);
    table_->setStyle(tableBackground_->style());
  } else {
    delete table_;
    table_ = nullptr;
  }
  if (m == Mode::menu) {
    if (menu_ == nullptr) menu_ = new MenuBackdrop(true, this, clock_);
  } else {
    delete menu_;
    menu_ = nullptr;
  }
  built_ = m;
  // At most one backdrop exists here, because each mode deletes the other one; inside the shell
  // both are null.
  QWidget* backdrop = table_ != nullptr ? static_cast<QWidget*>(table_) : menu_;
  if (backdrop != nullptr) {
    backdrop->setGeometry(rect());
    // Lowering the backdrop and raising the body keeps the body on top, whichever child was
    // created last.
    backdrop->lower();
    backdrop->show();
  }
  if (body_ != nullptr) {
    body_->setGeometry(rect());
    body_->raise();
  }
  update();
}

void ChromeScaffold::paintEvent(QPaintEvent*) {
  const QColor page = pageColor();
  // Inside the shell the colour is transparent, so nothing is painted and the shell shows through.
  if (page.alpha() == 0) return;
  QPainter painter(this);
  painter.fillRect(rect(), page);
}

void ChromeScaffold::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (menu_ != nullptr) menu_->setGeometry(rect());
  if (table_ != nullptr) table_->setGeometry(rect());
  if (body_ != nullptr) body_->setGeometry(rect());
}

bool ChromeScaffold::event(QEvent* event) {
  // The base class handles the event first; the mode is then checked again, because the enclosing
  // shell can only be found once the parent chain is in place.
  const bool handled = QWidget::event(event);
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
    if (mode() != built_) rebuild();
  }
  return handled;
}

}  // namespace zolv
