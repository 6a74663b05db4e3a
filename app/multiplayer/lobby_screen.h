#pragma once

// The pre-game page of one online table. It creates or joins the table
// through its match controller's session, shows the invite code and the seat
// picture, lets the player change seat, start the match or leave, and, when
// the server reports the match as playing, puts the game's player host in
// its place; the host then owns the match controller for the rest of the
// game. Leaving, a kick, removal of the page or another page pushed over it
// end the table (and the match controller) unless it was handed over.
//
// What the page needs of the shell's account (the signed-in state, the
// profile's display name and onboarded flag, the sign-in and onboarding
// pages) reaches it through `OnlineAccount`, which the shell installs.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "engine/types.h"
#include "multiplayer/online_account.h"
#include "multiplayer/saved_match.h"
#include "session/match_session_controller.h"

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedLayout;

namespace zolv {

class BeatScheduler;
class ChromePrimaryButton;
class ChromeSecondaryButton;
class FrameClock;
class LobbyTable;
class MatchController;
class MatchSessionController;
class TableBackgroundPreference;
class UserAvatarPreference;
class VoiceChatPreference;

// What the lobby is made of; the pages of the online entry fill it.
struct LobbyScreenInputs {
  MatchController* matchController = nullptr;  // taken over by the lobby
  VoiceChatPreference* voicePreference = nullptr;
  OnlineAccount* account = nullptr;  // none: no display name is sent
  std::optional<GameType> gameType;  // the mode to create
  TableBackgroundPreference* tableBackground = nullptr;
  UserAvatarPreference* avatar = nullptr;
  LastOnlineMatch* recentTables = nullptr;
  bool autoCreate = false;
  std::optional<QString> inviteCode;
  std::optional<SavedMatch> savedMatch;
  std::function<void()> onExit;
  // Tests and tools: beats of the game page and frames of the pieces.
  BeatScheduler* scheduler = nullptr;
  FrameClock* clock = nullptr;
};

class LobbyScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCopiedMs = 1500;

  enum class View { nothing, createFailure, joinFailure, waiting, lobby, joinForm };

  explicit LobbyScreen(LobbyScreenInputs inputs, QWidget* parent = nullptr);
  ~LobbyScreen() override;

  View view() const { return view_; }
  QString title() const;
  QString startLabel() const;
  QString waitingText() const;
  bool copied() const { return copied_; }
  bool joining() const { return joining_; }
  bool handedOver() const { return handedOver_; }
  bool tornDown() const { return tornDown_; }
  MatchSessionController* session() const;
  LobbyTable* lobbyTable() const { return table_; }
  // The game page once handed over.
  QWidget* gamePage() const { return gamePage_; }
  // Whether the "Empty seats fill with bots when you start." line shows.
  bool botsNoteShown() const;
  // The error text the current view shows, if any.
  std::optional<QString> errorShown() const;

  // What the page's buttons do.
  void start();
  void leave();
  void quitLobby();
  void copyCode();
  void shareCode();
  void retry();
  void joinTyped(const QString& text);

  // The human count of the seats.
  int humanCount() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void quitThenExit(MatchSessionController* s, const std::function<void()>& onExit);
  void buildViews();
  void onSession();
  void maybeAutoCreate();
  void createTable();
  void joinCode(const QString& code, const QString& source);
  void resumeSaved(const SavedMatch& saved);
  void rememberCurrent();
  void openGame();
  void leaveWhenCovered();
  void handleKick();
  // Once: ends the table unless it was handed to the game. The seat is kept
  // (the page went with the window, or a failed resume closed it) unless
  // told to leave; leaving by a button has already quit.
  void dispose(SeatOnDisposal seat = SeatOnDisposal::keep);
  // The page left its stack (Esc, the back button, a link) or was covered:
  // the seat is given up and the table forgotten.
  void leaveTable();
  // Marks the table left and forgets it.
  void forgetLeftTable();
  // Whether the table the answer seated the player at may be remembered.
  bool mayRemember() const { return !left_; }
  void render();
  // On a short window the code and Invite stand side by side.
  void fitLobbyTop();
  // Scrolls the seats, as little as it takes, so that the own seat (seat 0,
  // the creator's, while the own one is unknown) is wholly in view.
  void keepOwnSeatInView();
  View decideView() const;
  bool inLobby() const;
  std::optional<GameType> resolvedGameType() const;
  GameType mode() const;
  QString ownAvatarPath() const;
  std::optional<std::string> displayName() const;
  std::string avatarId() const;
  // Only a retry revives a socket that gave up.
  void reviveSocketIfFailed();

  LobbyScreenInputs inputs_;
  // The table's controllers; gone some time after the teardown ended them.
  QPointer<MatchController> match_;
  bool started_ = false;
  bool autoCreateStarted_ = false;
  bool joining_ = false;
  bool copied_ = false;
  int copyGeneration_ = 0;
  bool kickHandled_ = false;
  bool handedOver_ = false;
  bool tornDown_ = false;
  bool destroying_ = false;
  // A join went unanswered: the table is remembered once it seats the player.
  bool rememberWhenSeated_ = false;
  // The player left the table: an answer that comes after that (a create or
  // join whose continuation runs late) never puts it back among the recent
  // tables.
  bool left_ = false;
  int routeToken_ = 0;
  View view_ = View::joinForm;
  QPointer<QWidget> gamePage_;

  QStackedLayout* views_ = nullptr;
  QWidget* scaffold_ = nullptr;
  QLabel* title_ = nullptr;
  QWidget* voiceSlot_ = nullptr;
  // Failure.
  QLabel* failureTitle_ = nullptr;
  QLabel* failureText_ = nullptr;
  ChromeSecondaryButton* retry_ = nullptr;
  // Waiting.
  QLabel* waitingLine_ = nullptr;
  // Lobby.
  QWidget* lobbyPage_ = nullptr;
  QBoxLayout* codeRow_ = nullptr;
  QScrollArea* lobbyScroll_ = nullptr;
  QWidget* lobbyNotes_ = nullptr;
  QWidget* lobbyFooter_ = nullptr;
  std::optional<int> seatKeptInView_;
  QWidget* code_ = nullptr;
  QLabel* copyLine_ = nullptr;
  ChromeSecondaryButton* invite_ = nullptr;
  QLabel* hint_ = nullptr;
  LobbyTable* table_ = nullptr;
  QLabel* botsNote_ = nullptr;
  QLabel* lobbyError_ = nullptr;
  ChromePrimaryButton* start_ = nullptr;
  // Join form.
  QLabel* formError_ = nullptr;
  QLineEdit* codeInput_ = nullptr;
  ChromeSecondaryButton* formJoin_ = nullptr;
};

// The invite-code field: hinted "INVITE", upper-casing as the player types.
QLineEdit* inviteCodeField(QWidget* parent);

// "Start · 1 human, 3 bots" for `humans` people at a table of the mode;
// "Starting…" while busy.
QString lobbyStartLabel(bool busy, int humans, GameType mode);

}  // namespace zolv
