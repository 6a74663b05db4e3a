#pragma once

// The display name and username form of the onboarding page and the account
// view. The username field keeps only a-z, 0-9 and "_" (upper case folded),
// at most 20; a new valid username is looked up 400 ms after the last
// keystroke, and only the answer for the text still in the field counts. The
// save button writes only what changed (after reading the row again), and a
// username taken in the meantime shows "That username was just taken — try
// another.". In the account view the username cannot be edited.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "platform/beat_scheduler.h"

class QLabel;
class QLineEdit;

namespace zolv {

class BackendClient;
class ChromeSecondaryButton;
class FrameClock;
class ProgressSpinner;

class UsernameDisplayNameFields : public QWidget {
  Q_OBJECT

 public:
  enum class Availability { unchanged, checking, available, taken, invalid };

  static constexpr int kCheckDelayMs = 400;
  static constexpr int kDisplayNameMaxLength = 40;
  static constexpr int kStatusHeight = 18;
  static constexpr int kSaveButtonHeight = 52;

  struct Options {
    QString userId;
    QString currentUsername;
    QString currentDisplayName;
    QString saveLabel;
    // Saved with the fields when set (true on the onboarding page).
    std::optional<bool> onboarded;
    std::function<void()> onSaved;
    bool usernameEditable = true;
    // The backend client; the run's ready one when not given.
    std::function<BackendClient*()> backend;
    // The debounce timer's clock; a real-time one of the form's own when null.
    BeatScheduler* timers = nullptr;
  };

  explicit UsernameDisplayNameFields(Options options, QWidget* parent = nullptr, FrameClock* clock = nullptr);
  ~UsernameDisplayNameFields() override;

  Availability availability() const { return availability_; }
  bool saving() const { return saving_; }
  const std::optional<QString>& errorText() const { return error_; }
  bool canSave() const;

  QLineEdit* displayNameField() const { return displayName_; }
  QLineEdit* usernameField() const { return username_; }
  QLabel* statusLabel() const { return status_; }
  ProgressSpinner* checkingRing() const { return checking_; }
  ChromeSecondaryButton* saveButton() const { return save_; }
  QLabel* errorLabel() const { return errorLabel_; }

  // The status line's words for an availability (none for `unchanged` and
  // `checking`); in the account view always "Can't be changed after setup".
  static QString statusText(Availability availability, bool usernameEditable);
  // Whether a save failure means the username was taken meanwhile.
  static bool isDuplicateUsernameError(const QString& text);
  // The username field's content after one edit turned `before` (a name the
  // field held) into `after`: the stretch the edit put in is filtered first
  // and then cut to the room that the kept rest leaves (20 in all), so a
  // pasted text loses its other characters before any of its letters, and a
  // full field refuses what is typed into it.
  static QString usernameAfterEdit(const QString& before, const QString& after);

 private:
  void onUsernameEdited(const QString& typed);
  void onUsernameChanged();
  void checkAvailability(const QString& name);
  void save();
  void finishSave(const std::optional<QString>& failure);
  void render();
  static void inputDecoration(QLineEdit* field, const QString& hint);

  Options options_;
  std::unique_ptr<BeatScheduler> ownTimers_;
  BeatScheduler* timers_;
  BeatScheduler::TimerId pendingCheck_ = 0;
  Availability availability_ = Availability::unchanged;
  bool saving_ = false;
  std::optional<QString> error_;

  QLineEdit* displayName_;
  QLineEdit* username_;
  // The last content of the username field that was a whole name.
  QString usernameKept_;
  QLabel* status_;
  ProgressSpinner* checking_;
  ChromeSecondaryButton* save_;
  ProgressSpinner* savingRing_;
  QLabel* errorLabel_;
};

}  // namespace zolv
