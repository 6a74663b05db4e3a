#pragma once

// Choosing the table background: a dialog over the four styles, two per row.
// It keeps a pending choice that starts at the preference's style; a tap
// only moves it, and "Save" writes it (also when it is unchanged).

#include <QFuture>
#include <QWidget>

#include <functional>
#include <vector>

#include "widgets/table/table_background.h"

namespace zolv {

class PhysicalButton;
class TableBackgroundSwatch;

// One swatch per style in the styles' order, two per row, the given style
// marked. As tall as it needs; it does not scroll and keeps no state.
class BackgroundPickerGrid : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kColumns = 2;
  static constexpr int kGap = 14;

  BackgroundPickerGrid(TableBackgroundStyle selected, std::function<void(TableBackgroundStyle)> onSelected,
                       QWidget* parent = nullptr);

  void setSelected(TableBackgroundStyle style);
  TableBackgroundSwatch* swatch(TableBackgroundStyle style) const;
  // The styles whose swatch is marked selected.
  std::vector<TableBackgroundStyle> markedStyles() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::vector<TableBackgroundSwatch*> swatches_;
};

class BackgroundPickerPanel : public QWidget {
  Q_OBJECT

 public:
  explicit BackgroundPickerPanel(TableBackgroundPreference& background, QWidget* parent = nullptr);

  TableBackgroundStyle pending() const { return pending_; }
  BackgroundPickerGrid* grid() const { return grid_; }
  PhysicalButton* saveButton() const { return save_; }
  void setOnStored(std::function<void()> onStored) { onStored_ = std::move(onStored); }


 private:
  TableBackgroundPreference& background_;
  TableBackgroundStyle pending_;
  BackgroundPickerGrid* grid_;
  PhysicalButton* save_;
  std::function<void()> onStored_;
};

inline constexpr const char* kChangeBackgroundDialogName = "changeBackgroundDialog";

// "Change table background"; a press outside or the back action closes it
// without a change. Completes when it has closed.
QFuture<void> showChangeBackgroundDialog(QWidget* anchor, TableBackgroundPreference& background);

}  // namespace zolv
