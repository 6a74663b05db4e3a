/*
 * Builds the table-background dialog: a hand-laid grid with one swatch per style, inside a panel
 * that holds a pending style and a Save button. A swatch tap reports its style to the panel, which
 * records it and re-marks the grid. Save writes the pending style to the preference, and when the
 * write completes it calls the close function that showChangeBackgroundDialog hands to the panel
 * through openPicker.
 */
#include "settings/background_picker_dialog.h"

#include <QVBoxLayout>

#include <algorithm>

#include "settings/picker_support.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/table/table_backdrop.h"

namespace zolv {

namespace {

// Both the grid's preferred width and its maximum width in the panel.
constexpr int kBoxWidth = 320;

}  // namespace

BackgroundPickerGrid::BackgroundPickerGrid(TableBackgroundStyle selected,
                                           std::function<void(TableBackgroundStyle)> onSelected, QWidget* parent)
    : QWidget(parent) {
  for (TableBackgroundStyle style : kAllTableBackgroundStyles) {
    // style is captured by value, so each swatch reports its own style; a null onSelected makes
    // taps do nothing.
    swatches_.push_back(new TableBackgroundSwatch(
        style, style == selected, [onSelected, style] { if (onSelected) onSelected(style); }, this));
  }
  // Height-for-width in the size policy lets the layout give the grid the height its rows need at
  // the width it receives.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void BackgroundPickerGrid::setSelected(TableBackgroundStyle style) {
  // Exactly the matching swatch is marked, or none for a style with no swatch.
  for (TableBackgroundSwatch* swatch : swatches_) swatch->setSelected(swatch->style() == style);
}

TableBackgroundSwatch* BackgroundPickerGrid::swatch(TableBackgroundStyle style) const {
  for (TableBackgroundSwatch* swatch : swatches_) {
    if (swatch->style() == style) return swatch;
  }
  return nullptr;
}

std::vector<TableBackgroundStyle> BackgroundPickerGrid::markedStyles() const {
  std::vector<TableBackgroundStyle> marked;
  for (TableBackgroundSwatch* swatch : swatches_) {
    if (swatch->selected()) marked.push_back(swatch->style());
  }
  return marked;
}

int BackgroundPickerGrid::heightForWidth(int width) const {
  // Example: width 320, two columns and gap 14 give side (320 − 14) / 2 = 153; four swatches make
  // two rows, so the height is 2 × 153 + 14 = 320.
  const int side = std::max(1, (width - (kColumns - 1) * kGap) / kColumns);
  const int rows = static_cast<int>((swatches_.size() + kColumns - 1) / kColumns);
  return rows * side + (rows - 1) * kGap;
}

QSize BackgroundPickerGrid::sizeHint() const { return QSize(kBoxWidth, heightForWidth(kBoxWidth)); }

// The smallest size the grid offers: 120 wide, at the height its rows need for that width.
QSize BackgroundPickerGrid::minimumSizeHint() const { return QSize(120, heightForWidth(120)); }

void BackgroundPickerGrid::resizeEvent(QResizeEvent*) {
  const int side = std::max(1, (width() - (kColumns - 1) * kGap) / kColumns);
  const int used = kColumns * side + (kColumns - 1) * kGap;
  // Integer division can leave up to kColumns − 1 pixels unused; half of them go on the left so
  // the swatches sit centred.
  const int left = (width() - used) / 2;
  for (std::size_t i = 0; i < swatches_.size(); ++i) {
    const int row = static_cast<int>(i) / kColumns;
    const int column = static_cast<int>(i) % kColumns;
    // Placement is row-major: with two columns, index 2 lands at row 1, column 0.
    swatches_[i]->setGeometry(left + column * (side + kGap), row * (side + kGap), side, side);
  }
}

BackgroundPickerPanel::BackgroundPickerPanel(TableBackgroundPreference& background, QWidget* parent)
    : QWidget(parent), background_(background), pending_(background.style()) {
  auto* column = pickerColumn(this, QStringLiteral("Change table background"), QStringLiteral("In-game and lobby only"));
  // The grid only reports taps; the panel owns the pending style and tells the grid which swatch
  // to mark.
  grid_ = new BackgroundPickerGrid(pending_, [this](TableBackgroundStyle style) {
    pending_ = style;
    grid_->setSelected(style);
  });
  grid_->setMaximumWidth(kBoxWidth);
  column->addWidget(grid_, 0, Qt::AlignHCenter);
  save_ = pickerButton(column, QStringLiteral("Save"), [this] {
    // Closes once stored; a failed write keeps the dialog open.
    background_.setStyle(pending_).then(this, [this] {
      if (onStored_) onStored_();
    });
  });
}

QFuture<void> showChangeBackgroundDialog(QWidget* anchor, TableBackgroundPreference& background) {
  auto* panel = new BackgroundPickerPanel(background);
  // Only the object name is changed from the shared picker options.
  ModalOptions options = pickerModalOptions();
  options.objectName = QString::fromLatin1(kChangeBackgroundDialogName);
  // The lambda stores the close function that openPicker passes as the panel's onStored_, which a
  // completed Save then calls.
  return openPicker(anchor, panel, options, [panel](std::function<void()> close) { panel->setOnStored(close); });
}

}  // namespace zolv
