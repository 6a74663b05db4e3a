#pragma once

// Choosing the user's avatar: the first-run picker (it cannot be dismissed,
// only confirmed) and the change dialog of the account view. Each dialog
// keeps a pending choice of its own, starting at the preference's value; a
// tap in the grid only moves it, and only the button writes it.

#include <QFuture>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QScrollArea;

namespace zolv {

class PhysicalButton;
class UserAvatarPreference;

// Every catalogue avatar in catalogue order, four per row, the selected one
// ringed in the accent colour. It keeps no state: a tap reports the avatar
// and the owner sets the selection.
class AvatarPickerGrid : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kColumns = 4;
  static constexpr int kGap = 12;

  AvatarPickerGrid(QString selectedId, std::function<void(const QString&)> onSelected, QWidget* parent = nullptr);

  void setSelected(const QString& id);
  const QString& selected() const { return selected_; }
  // The ids whose cell carries the selected mark (none for an id outside
  // the catalogue).
  QStringList markedIds() const;
  // The cell of `id` (tests tap it), or null.
  QWidget* cell(const QString& id) const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString selected_;
  std::vector<QWidget*> cells_;
};

// The dialog's content: title, optional line, the grid in a 320 x 320
// scrolling box and the confirm button.
class AvatarPickerPanel : public QWidget {
  Q_OBJECT

 public:
  AvatarPickerPanel(UserAvatarPreference& avatar, const QString& title, const QString& line,
                    const QString& buttonLabel, QWidget* parent = nullptr);

  const QString& pending() const { return pending_; }
  AvatarPickerGrid* grid() const { return grid_; }
  PhysicalButton* confirmButton() const { return confirm_; }
  // Runs when the choice has been stored.
  void setOnStored(std::function<void()> onStored) { onStored_ = std::move(onStored); }
  // Whether a choice that could not be stored also closes the dialog (held
  // for the run only); otherwise a failed write keeps it open.
  void setGoOnUnstored(bool goOn) { goOnUnstored_ = goOn; }

 private:
  void confirm();

  UserAvatarPreference& avatar_;
  QString pending_;
  AvatarPickerGrid* grid_;
  PhysicalButton* confirm_;
  std::function<void()> onStored_;
  bool goOnUnstored_ = false;
};

inline constexpr const char* kAvatarPickerDialogName = "avatarPickerDialog";
inline constexpr const char* kChangeAvatarDialogName = "changeAvatarDialog";

// The first-run picker: "Pick your avatar", "Continue"; a press outside and
// the back action do nothing, and a choice that cannot be stored closes it
// too, holding for the run. Completes when it has closed.
QFuture<void> showAvatarPickerDialog(QWidget* anchor, UserAvatarPreference& avatar);
// "Change avatar", "Save"; a press outside or the back action closes it
// without a change.
QFuture<void> showChangeAvatarDialog(QWidget* anchor, UserAvatarPreference& avatar);

}  // namespace zolv
