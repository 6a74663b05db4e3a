/*
 * Builds and drives SettingsScreen's account view. A StackAll stacked layout holds the scrolling
 * page of avatar, profile form, sign-out and delete rows, and above it a confirmation layer. The
 * state lives in screen members: confirmationOpen_, deleting_ and avatarShown_. refreshAccountView
 * and refreshConfirmation project that state onto the widgets, so they must run after each change.
 * Deletion goes in this order: the delete row opens the panel, typing DELETE arms Confirm, and
 * confirmDelete hides the panel, sets deleting_ and calls the service through attempt and settle.
 * Success rebuilds the screen, and failure shows a snack and re-arms the row.
 */
#include "settings/settings_screen.h"

// The account page of Settings and its deletion: the profile's rows, the
// sign-out, and the confirmation dialog that deletes the account.

#include <QApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <stdexcept>

#include "auth/auth_controller.h"
#include "widgets/chrome/centered_column.h"
#include "auth/auth_scope.h"
#include "auth/sign_in_screen.h"
#include "profile/profile_api.h"
#include "profile/profile_controller.h"
#include "profile/username_display_name_fields.h"
#include "platform/future_watch.h"
#include "settings/avatar_picker_dialog.h"
#include "settings/background_picker_dialog.h"
#include "settings/failure_text.h"
#include "settings/feedback_form.h"
#include "settings/settings_rows.h"
#include "settings/shell_inset.h"
#include "widgets/paint/theme.h"
#include "widgets/table/avatar_image.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/chrome_controls.h"
#include "widgets/chrome/chrome_scaffold.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/chrome/modal_overlay.h"
#include "widgets/paint/preferences.h"
#include "widgets/table/table_backdrop.h"
#include "widgets/table/table_background.h"

namespace zolv {

namespace {

constexpr int kConfirmMaxWidth = 340;

}  // namespace

// Example: " delete " trims to "delete" and uppercases to "DELETE", which is true. "DELETED" and
// "" are false.
bool deletionConfirmed(const QString& text) { return text.trimmed().toUpper() == QLatin1String("DELETE"); }

// An AccountStateError is caught first and gets the "Bad state: " prefix. Anything else goes to
// failureText: a runtime_error("timeout") gives "timeout", and a non-standard throw or an empty
// message gives "Unknown error".
QString deletionFailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const AccountStateError& e) {
    return QStringLiteral("Bad state: ") + QString::fromUtf8(e.what());
  } catch (...) {
  }
  return failureText(failure, QStringLiteral("Unknown error"));
}

QWidget* SettingsScreen::buildAccountView(const Profile& profile) {
  using namespace settings_page;
  auto* view = new QWidget;
  auto* stack = new QStackedLayout(view);
  // StackAll keeps both layers shown at once, so the confirmation layer covers the page instead of
  // replacing it.
  stack->setStackingMode(QStackedLayout::StackAll);

  auto* content = new QWidget;
  QVBoxLayout* column = nullptr;
  QWidget* page = scrollingPage(content, &column);
  column->addWidget(new ScreenHeader(QStringLiteral("Account"), [this] {
    accountView_ = false;
    rebuild();
  }, &back_));

  auto* profileCard = new SettingsCard;
  auto* avatarRow = new QWidget;
  QHBoxLayout* avatarLine = cardLine(avatarRow);
  avatarHolder_ = pictureHolder(new QWidget, 56, 0);
  // Clearing the shown key forces the next refreshAccountView to see a mismatch and fill the new
  // holder.
  avatarShown_.clear();
  avatarLine->addWidget(avatarHolder_);
  avatarLine->addWidget(chromeLabel(QStringLiteral("Avatar"), 16, 700, palette::textPrimary), 1);
  changeAvatar_ = smallButton(QStringLiteral("Change"), [this] { showChangeAvatarDialog(this, avatar_); });
  avatarLine->addWidget(changeAvatar_);
  profileCard->column()->addWidget(avatarRow);
  QWidget* form = pages_.accountForm(profile, [this] {
    // After a save the profile is refetched; only on success does the screen leave the account
    // view and show "Profile saved". A failed refetch has an empty handler.
    settle(profiles_.refetch(), this,
           [this] {
             accountView_ = false;
             rebuild();
             showSnack(QStringLiteral("Profile saved"), false);
           },
           [](std::exception_ptr) {});
  });
  if (form != nullptr) {
    profileCard->column()->addSpacing(6);
    profileCard->column()->addWidget(form);
    profileCard->column()->addSpacing(8);
  }
  addSection(column, QStringLiteral("PROFILE"), profileCard);

  auto* signOutCard = new SettingsCard;
  signOutCard->column()->addWidget(new SettingsRow(QStringLiteral("Sign Out"), QString(), nullptr, false, false, [this] {
    // Without an auth controller the row tap does nothing.
    if (auth_ == nullptr) return;
    // attempt turns a throw from signOut into a failed future. The failure handler is empty, so
    // the view stays put.
    settle(attempt([this] { return auth_->signOut(); }), this,
           [this] {
             accountView_ = false;
             rebuild();
           },
           [](std::exception_ptr) {});
  }));
  column->addSpacing(18);
  column->addWidget(signOutCard);

  auto* dangerCard = new SettingsCard;
  // Built with no action; refreshAccountView gives the row its tap unless a deletion is running.
  deleteRow_ = new SettingsRow(QStringLiteral("Delete Account"), QString(), nullptr, false, true, nullptr);
  dangerCard->column()->addWidget(deleteRow_);
  addSection(column, QStringLiteral("DANGER ZONE"), dangerCard);
  column->addStretch(1);
  stack->addWidget(page);

  // The confirmation panel covers the whole view.
  class Layer : public QWidget {
   protected:
    // Dims the whole view at 60% black, then draws the panel's rounded fill and hairline at the
    // panel's geometry, found by object name; the panel widget paints nothing itself.
    void paintEvent(QPaintEvent*) override {
      QPainter painter(this);
      painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.6));
      if (QWidget* panel = findChild<QWidget*>(QStringLiteral("confirmPanel"))) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.addRoundedRect(QRectF(panel->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
        painter.fillPath(outline, QColor::fromRgba(palette::raisedSurface));
        painter.setPen(QPen(QColor::fromRgba(palette::hairline), 1));
        painter.drawPath(outline);
      }
    }
    // Presses on the dimmed area are accepted so they do not reach the page underneath; they do
    // not close the dialog.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  };
  confirmationLayer_ = new Layer;
  auto* centre = new QGridLayout(confirmationLayer_);
  centre->setContentsMargins(20, 20, 20, 20);
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("confirmPanel"));
  panel->setMaximumWidth(kConfirmMaxWidth);
  auto* panelColumn = new QVBoxLayout(panel);
  panelColumn->setContentsMargins(22, 22, 22, 20);
  panelColumn->setSpacing(12);
  panelColumn->addWidget(chromeLabel(QStringLiteral("Confirm Account Deletion"), 19, 800, palette::textPrimary));
  panelColumn->addWidget(chromeLabel(QStringLiteral("Type DELETE below, then confirm."), 14, 500, palette::textSecondary));
  // confirmation_ outlives rebuilds and is re-parented into each new panel. Re-parenting hides a
  // widget, hence the explicit show below.
  confirmation_->setParent(panel);
  confirmation_->setStyleSheet(QStringLiteral(
      "QLineEdit { background: #15181D; color: #F2F0EB; border: 1px solid #2A2F38; border-radius: 12px;"
      " padding: 10px 12px; font-size: 15px; } QLineEdit:focus { border: 1px solid #F7F3EA; }"));
  panelColumn->addWidget(confirmation_);
  confirmation_->show();
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  cancelDelete_ = smallButton(QStringLiteral("Cancel"), nullptr);
  cancelDelete_->setFixedHeight(44);
  ChromeButtonOptions confirmOptions;
  confirmOptions.label = QStringLiteral("Confirm Delete");
  confirmOptions.height = 44;
  confirmOptions.expand = true;
  confirmOptions.padding = QMarginsF(0, 0, 0, 0);
  confirmOptions.labelColor = QColor::fromRgba(kDanger);
  confirmOptions.tinted = true;
  confirmDelete_ = new ChromeSecondaryButton(nullptr, confirmOptions);
  confirmDelete_->setFixedHeight(44);
  confirmDelete_->setProperty("danger", true);
  // The spinner is a child of the confirm button; refreshConfirmation centres it and shows it only
  // while deleting.
  deleteSpinner_ = new ProgressSpinner(18, QColor::fromRgba(kDanger), confirmDelete_);
  deleteSpinner_->hide();
  buttons->addWidget(cancelDelete_, 1);
  buttons->addWidget(confirmDelete_, 1);
  panelColumn->addLayout(buttons);
  centre->addWidget(panel, 0, 0, Qt::AlignCenter);
  stack->addWidget(confirmationLayer_);
  // Visibility comes from confirmationOpen_, so a rebuild keeps an open dialog open.
  confirmationLayer_->setVisible(confirmationOpen_);
  confirmationLayer_->raise();
  refreshConfirmation();
  return view;
}

void SettingsScreen::refreshAccountView() {
  using namespace settings_page;
  // The avatar widget is replaced only when the key changed. The old widgets are deleteLater'd and
  // their layout items deleted before the new round avatar goes in.
  if (avatarHolder_ != nullptr && avatarShown_ != avatar_.avatarKey()) {
    avatarShown_ = avatar_.avatarKey();
    while (QLayoutItem* item = avatarHolder_->layout()->takeAt(0)) {
      if (QWidget* widget = item->widget()) widget->deleteLater();
      delete item;
    }
    avatarHolder_->layout()->addWidget(roundAvatar(avatar_.assetPath(), 56));
  }
  if (deleteRow_ != nullptr) {
    // While deleting, the row has no action, so the panel cannot be reopened mid-request.
    deleteRow_->setOnTap(deleting_ ? std::function<void()>() : std::function<void()>([this] { openConfirmation(); }));
  }
  refreshConfirmation();
}

void SettingsScreen::openConfirmation() {
  if (deleting_) return;
  // Clearing the field stops text left over from an earlier attempt from arming Confirm at once.
  confirmation_->clear();
  confirmationOpen_ = true;
  refreshConfirmation();
  confirmation_->setFocus(Qt::OtherFocusReason);
}

void SettingsScreen::closeConfirmation() {
  // Closing is refused while a deletion is running, matching the Cancel button having no action
  // then.
  if (!confirmationOpen_ || deleting_) return;
  confirmationOpen_ = false;
  refreshConfirmation();
  // The field that had the keys is hidden: the screen takes them back.
  setFocus(Qt::OtherFocusReason);
}

void SettingsScreen::refreshConfirmation() {
  // Returns early until buildAccountView has created the layer, so calls made before that touch no
  // null widgets.
  if (confirmationLayer_ == nullptr) return;
  confirmationLayer_->setVisible(confirmationOpen_);
  if (confirmationOpen_) confirmationLayer_->raise();
  cancelDelete_->setOnPressed(deleting_ ? std::function<void()>() : std::function<void()>([this] { closeConfirmation(); }));
  // Confirm is armed only when nothing is in flight and the field reads DELETE after trimming and
  // uppercasing.
  const bool canConfirm = !deleting_ && deletionConfirmed(confirmation_->text());
  confirmDelete_->setOnPressed(canConfirm ? std::function<void()>([this] { confirmDelete(); }) : std::function<void()>());
  // The label is emptied while deleting so the centred spinner shows alone on the button.
  confirmDelete_->setLabel(deleting_ ? QString() : QStringLiteral("Confirm Delete"));
  // Example: with a 160×44 button and an 18×18 spinner, the spinner sits at (71, 13).
  deleteSpinner_->move((confirmDelete_->width() - deleteSpinner_->width()) / 2,
                       (confirmDelete_->height() - deleteSpinner_->height()) / 2);
  deleteSpinner_->setVisible(deleting_);
}

void SettingsScreen::confirmDelete() {
  using namespace settings_page;
  if (deleting_) return;
  // The open flag is cleared directly: refreshAccountView below then hides the layer through
  // refreshConfirmation, with deleting_ already set.
  confirmationOpen_ = false;
  deleting_ = true;
  refreshAccountView();
  confirmation_->clear();
  // attempt turns a synchronous throw from deleteAccount into a failed future, so the failure
  // branch handles it.
  settle(attempt(services_.deleteAccount), this,
         [this] {
           accountView_ = false;
           deleting_ = false;
           rebuild();
           showSnack(QStringLiteral("Account deleted"), false);
         },
         [this](std::exception_ptr failure) {
           // deleting_ is reset after the snack, and the refresh restores the delete row's tap.
           // The panel stays closed; the user must reopen it and retype DELETE.
           showSnack(deletionFailureText(failure), true);
           deleting_ = false;
           refreshAccountView();
         });
}

}  // namespace zolv
