#pragma once

// The way into online play: the page that home pushes for "Play Online",
// for continuing a remembered table and for a join link. It makes sure the
// player is signed in and onboarded (showing the account's pages inside
// itself, and moving on by itself once they are done), then shows the game
// chooser, or opens the lobby of the invite code or the remembered table in
// its own place.
//
// Page stack: home -> entry (sign-in, onboarding or chooser inside it) ->
// lobby (pushed above the entry by the chooser, put in the entry's place by
// the join and resume hosts) -> game (put in the lobby's place).

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "multiplayer/lobby_screen.h"
#include "multiplayer/saved_match.h"

class QLineEdit;
class QStackedLayout;

namespace zolv {

class BeatScheduler;
class FrameClock;
class MatchController;
class TableBackgroundPreference;
class UserAvatarPreference;
class VoiceChatPreference;

// Makes one table's match controller from the voice-chat preference; the
// default uses the services the shell installed for match controllers.
using MatchControllerFactory = std::function<MatchController*(const VoiceChatPreference& voice)>;

struct OnlineEntryInputs {
  OnlineAccount* account = nullptr;  // required
  TableBackgroundPreference* tableBackground = nullptr;
  UserAvatarPreference* avatar = nullptr;
  VoiceChatPreference* voicePreference = nullptr;  // required
  LastOnlineMatch* recentTables = nullptr;
  std::function<void()> onExit;  // closes the entry (the caller pops it)
  std::optional<SavedMatch> savedMatch;
  std::optional<QString> inviteCode;
  MatchControllerFactory makeMatchController;  // none: MatchController::create
  // Tests and tools.
  BeatScheduler* scheduler = nullptr;
  FrameClock* clock = nullptr;
};

class MultiplayerEntry : public QWidget {
  Q_OBJECT

 public:
  enum class Step { signIn, onboarding, resume, join, choose };

  explicit MultiplayerEntry(OnlineEntryInputs inputs, QWidget* parent = nullptr);
  ~MultiplayerEntry() override;

  Step step() const { return step_; }
  QWidget* current() const { return current_; }
  const std::optional<QString>& inviteCode() const { return inputs_.inviteCode; }

  // The first rule that holds: signed out, not onboarded, a saved table, an
  // invite code, else the chooser.
  static Step decide(const OnlineAccount& account, bool hasSavedMatch, bool hasInviteCode);

 private:
  void choose();

  OnlineEntryInputs inputs_;
  Step step_ = Step::choose;
  bool shown_ = false;
  QWidget* current_ = nullptr;
};

// The game chooser: the two modes and the join-by-code row.
class ChooseGame : public QWidget {
  Q_OBJECT

 public:
  explicit ChooseGame(OnlineEntryInputs inputs, QWidget* parent = nullptr);

  QLineEdit* codeInput() const { return codeInput_; }
  void startSix();
  void startFour();
  void joinWithCode(const QString& text);
  // The lobby page it pushed last, while it is open.
  LobbyScreen* openLobbyPage() const { return lobby_; }

 private:
  void openLobby(std::optional<GameType> gameType, bool autoCreate, std::optional<QString> inviteCode);

  OnlineEntryInputs inputs_;
  QLineEdit* codeInput_ = nullptr;
  QPointer<LobbyScreen> lobby_;
};

// Shown while a join link's or a remembered table's lobby is on its way: it
// puts the lobby in the entry page's place after its first frame.
class LobbyOpeningHost : public QWidget {
  Q_OBJECT

 public:
  // `entryPage` is the page to replace (the entry).
  LobbyOpeningHost(OnlineEntryInputs inputs, QWidget* entryPage, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void open();

  OnlineEntryInputs inputs_;
  QPointer<QWidget> entryPage_;
  bool opened_ = false;
};

// The join host (an invite code) and the resume host (a remembered table).
using JoinHost = LobbyOpeningHost;
using ResumeHost = LobbyOpeningHost;

// The match controller of a new table, by the factory or the installed
// services.
MatchController* makeTableMatchController(const OnlineEntryInputs& inputs);

}  // namespace zolv
