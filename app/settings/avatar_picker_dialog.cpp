#include "settings/avatar_picker_dialog.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "session/avatar_catalog.h"
#include "widgets/chrome/centered_column.h"
#include "settings/picker_support.h"
#include "widgets/paint/theme.h"
#include "widgets/table/avatar_image.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/chrome_controls.h"
#include "widgets/chrome/modal_overlay.h"
#include "widgets/paint/preferences.h"

namespace zolv {

namespace {

constexpr int kBoxSide = 320;

// One avatar: its picture in a circle, ringed in the accent (3 wide) when
// selected and in grey (1.5 wide) otherwise; the circle takes the tap.
class AvatarOption : public QWidget {
 public:
  AvatarOption(QString id, std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), id_(std::move(id)), path_(QString::fromStdString(avatarCatalogAssetPath(id_.toStdString()))),
        onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(id_);
  }

  const QString& id() const { return id_; }
  bool selected() const { return selected_; }
  void setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    const double ring = selected_ ? 3 : 1.5;
    const QRectF picture = box.adjusted(ring, ring, -ring, -ring);
    QPainterPath circle;
    circle.addEllipse(picture);
    painter.save();
    painter.setClipPath(circle);
    painter.fillPath(circle, QColor::fromRgba(palette::surface));
    paintCoverImage(painter, avatarAssetImage(path_.toStdString(), this, picture.width()), picture);
    painter.restore();
    painter.setPen(QPen(QColor::fromRgba(selected_ ? palette::accent : palette::textTertiary), ring));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(box.adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    const double side = std::min(width(), height());
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QPointF d = event->position() - centre;
    if (event->button() == Qt::LeftButton && d.x() * d.x() + d.y() * d.y() <= side * side / 4 && onTap_) onTap_();
  }

 private:
  QString id_;
  QString path_;
  std::function<void()> onTap_;
  bool selected_ = false;
};

}  // namespace

AvatarPickerGrid::AvatarPickerGrid(QString selectedId, std::function<void(const QString&)> onSelected,
                                   QWidget* parent)
    : QWidget(parent), selected_(std::move(selectedId)) {
  // The scroll box around the grid reads the height for its width from the
  // size policy: without it the grid is squeezed to the box and the rows
  // below the box can never be scrolled to.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  for (const std::string& id : avatarCatalogIds()) {
    const QString qid = QString::fromStdString(id);
    auto* option = new AvatarOption(qid, [onSelected, qid] { if (onSelected) onSelected(qid); }, this);
    option->setSelected(qid == selected_);
    cells_.push_back(option);
  }
}

void AvatarPickerGrid::setSelected(const QString& id) {
  selected_ = id;
  for (QWidget* cell : cells_) {
    auto* option = static_cast<AvatarOption*>(cell);
    option->setSelected(option->id() == id);
  }
}

QStringList AvatarPickerGrid::markedIds() const {
  QStringList ids;
  for (QWidget* cell : cells_) {
    auto* option = static_cast<AvatarOption*>(cell);
    if (option->selected()) ids << option->id();
  }
  return ids;
}

QWidget* AvatarPickerGrid::cell(const QString& id) const {
  for (QWidget* cell : cells_) {
    if (static_cast<AvatarOption*>(cell)->id() == id) return cell;
  }
  return nullptr;
}

int AvatarPickerGrid::heightForWidth(int width) const {
  const int side = std::max(1, (width - (kColumns - 1) * kGap) / kColumns);
  const int rows = static_cast<int>((cells_.size() + kColumns - 1) / kColumns);
  return rows * side + std::max(0, rows - 1) * kGap;
}

QSize AvatarPickerGrid::sizeHint() const { return QSize(kBoxSide, heightForWidth(kBoxSide)); }

void AvatarPickerGrid::resizeEvent(QResizeEvent*) {
  const int side = std::max(1, (width() - (kColumns - 1) * kGap) / kColumns);
  const int used = kColumns * side + (kColumns - 1) * kGap;
  const int left = (width() - used) / 2;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const int row = static_cast<int>(i) / kColumns;
    const int column = static_cast<int>(i) % kColumns;
    cells_[i]->setGeometry(left + column * (side + kGap), row * (side + kGap), side, side);
  }
}

AvatarPickerPanel::AvatarPickerPanel(UserAvatarPreference& avatar, const QString& title, const QString& line,
                                     const QString& buttonLabel, QWidget* parent)
    : QWidget(parent), avatar_(avatar), pending_(avatar.avatarKey()) {
  auto* column = pickerColumn(this, title, line);
  grid_ = new AvatarPickerGrid(pending_, [this](const QString& id) {
    pending_ = id;
    grid_->setSelected(id);
  });
  auto* box = new QScrollArea;
  box->setObjectName(QStringLiteral("avatarGridBox"));
  box->setWidget(grid_);
  box->setWidgetResizable(true);
  box->setFrameShape(QFrame::NoFrame);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Where the rows run past the box (a short window), the thin bar of the
  // pages shows that they scroll, not the platform's light slab.
  box->setStyleSheet(quietScrollAreaStyle() +
                     QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  box->setMaximumSize(kBoxSide, kBoxSide);
  box->setMinimumHeight(120);
  box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  column->addWidget(box, 1, Qt::AlignHCenter);
  confirm_ = pickerButton(column, buttonLabel, [this] { confirm(); });
}

void AvatarPickerPanel::confirm() {
  // The dialog closes once the choice is stored; a failed write keeps it open,
  // except where nothing else could close it (the first run's picker, which
  // ignores a press outside and the back action): there the choice holds for
  // the run (the preference says in the log why it was not stored), and the
  // player goes on rather than being held at a button that does nothing.
  avatar_.setAvatarKey(pending_)
      .then(this, [this] {
        if (onStored_) onStored_();
      })
      .onFailed(this, [this](const std::exception&) {
        if (goOnUnstored_ && onStored_) onStored_();
      });
}

namespace {

QFuture<void> showAvatarDialog(QWidget* anchor, UserAvatarPreference& avatar, bool firstRun) {
  auto* panel = firstRun ? new AvatarPickerPanel(avatar, QStringLiteral("Pick your avatar"),
                                                 QStringLiteral("You can change this later in Account settings"),
                                                 QStringLiteral("Continue"))
                         : new AvatarPickerPanel(avatar, QStringLiteral("Change avatar"), QString(),
                                                 QStringLiteral("Save"));
  ModalOptions options = pickerModalOptions();
  options.dismissible = !firstRun;
  panel->setGoOnUnstored(firstRun);
  options.objectName = QString::fromLatin1(firstRun ? kAvatarPickerDialogName : kChangeAvatarDialogName);
  return openPicker(anchor, panel, options, [panel](std::function<void()> close) { panel->setOnStored(close); });
}

}  // namespace

QFuture<void> showAvatarPickerDialog(QWidget* anchor, UserAvatarPreference& avatar) {
  return showAvatarDialog(anchor, avatar, true);
}

QFuture<void> showChangeAvatarDialog(QWidget* anchor, UserAvatarPreference& avatar) {
  return showAvatarDialog(anchor, avatar, false);
}

}  // namespace zolv
