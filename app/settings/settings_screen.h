#pragma once

// The Settings tab: the player's own switches (sound, voice chat), the table
// background, the offline computer players' level, the tutorial again and
// feedback; the account row leading to the account view with the profile
// form, sign-out and a guarded account deletion. Depending on the sign-in
// and profile state it shows the sign-in page, the onboarding page, the main
// list or the account view. The tab shell keeps it alive across tab
// switches, so which view is open and a running deletion survive them.

#include <QFuture>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

#include "friends/friends_screen.h"
#include "profile/profile.h"

class QLineEdit;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace zolv {

class AuthController;
class ChromeSwitch;
class OfflineAiDifficulty;
class PhysicalButton;
class ProfileController;
class ProgressSpinner;
class SoundPreference;
class TableBackgroundPreference;
class UserAvatarPreference;
class VoiceChatPreference;
enum class TableBackgroundStyle;

// The fixed labels of the settings.
struct TableBackgroundLabel {
  QString label;
  QString description;
};
TableBackgroundLabel tableBackgroundLabel(TableBackgroundStyle style);
struct OfflineLevelLabel {
  QString label;  // "Level 1"
  QString name;   // "Friendly"
  QString chip;   // "1"
};
// Levels 1 to 3 (anything else is a programming fault).
OfflineLevelLabel offlineLevelLabel(int level);
// The text of the "Practice difficulty" dialog for level `n`.
QString practiceDifficultyText(int level);
// Whether the confirmation text allows deleting the account: trimmed and
// upper-cased it is "DELETE".
bool deletionConfirmed(const QString& text);
// What a failed step of the deletion shows: "Bad state: " + the message for
// the account call's own refusals, else the failure's text.
QString deletionFailureText(const std::exception_ptr& failure);

// A row of a settings card: title, optional subtitle, optional leading
// picture, a chevron, the danger colour for a destructive row, and a tap
// action (a row without one does not react).
class SettingsRow : public QWidget {
  Q_OBJECT

 public:
  SettingsRow(const QString& title, const QString& subtitle, QWidget* leading, bool chevron, bool destructive,
              std::function<void()> onTap, QWidget* parent = nullptr);

  QString title() const;
  QString subtitle() const;
  bool chevron() const { return chevron_; }
  bool destructive() const { return destructive_; }
  bool tappable() const { return static_cast<bool>(onTap_); }
  void setOnTap(std::function<void()> onTap);
  QLabel* titleLabel() const { return title_; }
  // What a tap does (tests).
  void tap();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QLabel* title_;
  QLabel* subtitle_ = nullptr;
  bool chevron_;
  bool destructive_;
  std::function<void()> onTap_;
  bool hovered_ = false;
};

// A level chip: accent border, label and a light accent fill when selected.
class LevelChip : public QWidget {
  Q_OBJECT

 public:
  LevelChip(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
  const QString& label() const { return label_; }
  bool selected() const { return selected_; }
  void setSelected(bool selected);
  void tap();
  static void paint(QPainter& painter, QSizeF size, const QString& label, bool selected, bool hovered);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString label_;
  bool selected_;
  std::function<void()> onTap_;
};

// Pages that the accounts part of the app provides.
struct SettingsPages {
  // The sign-in page with its back and signed-in actions.
  std::function<QWidget*(std::function<void()> back, std::function<void()> signedIn)> signIn;
  OnboardingPageFactory onboarding;
  // The account view's profile form (display name editable, username not)
  // for `profile`, running `saved` after a save.
  std::function<QWidget*(const Profile& profile, std::function<void()> saved)> accountForm;
};
// The app's own pages.
SettingsPages defaultSettingsPages();

// Outside calls of the screen.
struct SettingsServices {
  // The account deletion: the game server deletes the account, then the
  // app's stored state goes, then the session is signed out, stopping at the
  // first failure (the run's AccountServices::deleteAccount). Without one the
  // deletion fails and says so.
  std::function<QFuture<void>()> deleteAccount;
  // Opens the feedback form over the screen's window (default: the app's form).
  std::function<void(QWidget* anchor)> openFeedback;
};

class SettingsScreen : public QWidget {
  Q_OBJECT

 public:
  enum class Shown { signIn, onboarding, mainList, account };
  static constexpr int kSnackMs = 4000;
  static constexpr QRgb kDanger = 0xFFE2574C;
  // The snack bar's own surface (a lighter grey than the cards) and its
  // text on the danger colour.
  static constexpr QRgb kSnackSurface = 0xFF343A45;
  static constexpr QRgb kSnackDangerText = 0xFFFFFFFF;
  static constexpr double kSnackRadius = 10;

  SettingsScreen(OfflineAiDifficulty& difficulty, TableBackgroundPreference& background,
                 UserAvatarPreference& avatar, SoundPreference& sound, VoiceChatPreference& voice,
                 ProfileController& profiles, std::function<void()> onOpenTutorialFromSettings,
                 SettingsPages pages = {}, SettingsServices services = {}, QWidget* parent = nullptr);
  ~SettingsScreen() override;

  Shown shown() const { return shown_; }
  bool deleting() const { return deleting_; }
  bool confirmationOpen() const { return confirmationOpen_; }

  // Test and tool access to the page shown.
  SettingsRow* row(const QString& title) const;
  LevelChip* chip(int level) const;
  ChromeSwitch* soundSwitch() const { return soundSwitch_; }
  ChromeSwitch* voiceSwitch() const { return voiceSwitch_; }
  // Every text on the page shown (labels, rows, buttons), top to bottom.
  QStringList texts() const;
  QLineEdit* confirmationField() const { return confirmation_; }
  PhysicalButton* confirmDeleteButton() const { return confirmDelete_; }
  PhysicalButton* cancelDeleteButton() const { return cancelDelete_; }
  PhysicalButton* changeBackgroundButton() const { return changeBackground_; }
  PhysicalButton* changeAvatarButton() const { return changeAvatar_; }
  PhysicalButton* backButton() const { return back_; }
  // The snack bar's text while shown ("" otherwise) and whether it is red.
  QString snackText() const;
  bool snackIsDanger() const { return snackDanger_; }
  QWidget* snackBar() const { return snack_; }
  // Shows `text` in the snack bar for 4 s, on the danger colour for a failure.
  void showSnack(const QString& text, bool danger);

  // The chip's action (the level dialog first when lowering from... any
  // level to 1 or 2).
  void selectLevel(int level);

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // Esc: the deletion panel closes (as "Cancel"); then, in a full-screen
  // window, full screen ends; then the account view goes back to the list.
  // The sign-in page takes its own Esc.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void closeConfirmation();
  void followAuth();
  void rebuild();
  void showPage(Shown shown, const std::optional<QString>& key);
  QWidget* buildMainList();
  QWidget* buildAccountView(const Profile& profile);
  void refreshMainList();
  void refreshAccountCard();
  void refreshAccountView();
  void refreshConfirmation();
  void openConfirmation();
  void confirmDelete();
  void placeSnack();
  QWidget* scrollingPage(QWidget* content, QVBoxLayout** column);

  OfflineAiDifficulty& difficulty_;
  TableBackgroundPreference& background_;
  UserAvatarPreference& avatar_;
  SoundPreference& sound_;
  VoiceChatPreference& voice_;
  ProfileController& profiles_;
  std::function<void()> onOpenTutorial_;
  SettingsPages pages_;
  SettingsServices services_;

  QPointer<AuthController> auth_;
  QStackedLayout* stack_ = nullptr;
  Shown shown_ = Shown::mainList;
  std::optional<QString> shownKey_;
  QWidget* mainPage_ = nullptr;
  QPointer<QWidget> otherPage_;

  // State that survives rebuilds.
  bool signInShown_ = false;
  bool accountView_ = false;
  bool deleting_ = false;
  bool confirmationOpen_ = false;
  QLineEdit* confirmation_ = nullptr;

  // The main list's live parts.
  QWidget* accountCard_ = nullptr;
  QString accountCardKey_;
  QLabel* soundSubtitle_ = nullptr;
  ChromeSwitch* soundSwitch_ = nullptr;
  QLabel* voiceSubtitle_ = nullptr;
  ChromeSwitch* voiceSwitch_ = nullptr;
  QWidget* previewHolder_ = nullptr;
  QLabel* backgroundSubtitle_ = nullptr;
  PhysicalButton* changeBackground_ = nullptr;
  QLabel* levelSubtitle_ = nullptr;
  QLabel* levelNote_ = nullptr;
  std::vector<LevelChip*> chips_;

  // The account view's live parts.
  QWidget* avatarHolder_ = nullptr;
  QString avatarShown_;
  PhysicalButton* changeAvatar_ = nullptr;
  PhysicalButton* back_ = nullptr;
  SettingsRow* deleteRow_ = nullptr;
  QWidget* confirmationLayer_ = nullptr;
  PhysicalButton* confirmDelete_ = nullptr;
  PhysicalButton* cancelDelete_ = nullptr;
  ProgressSpinner* deleteSpinner_ = nullptr;

  QLabel* snack_ = nullptr;
  bool snackDanger_ = false;
  QTimer snackTimer_;
  int bottomInset_ = 0;
};

}  // namespace zolv
