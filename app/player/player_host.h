#pragma once

// The page that owns one match for as long as the player stays at the
// table: it takes or makes the session, saves an unfinished offline match
// when the app is paused or the page goes away, turns the session's refusals
// into short toasts, reports the start and abandonment of games, shows the
// connection-lost overlay and builds the game screen over a player port.
// `KavroPlayerHost` is the four-player host; the six-player one shares all of
// this and differs only in its session, draft and screen.

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <cstdint>
#include <string>

#include "multiplayer/protocol/link_policy.h"
#include "multiplayer/protocol/wire.h"
#include "player/keyed_child.h"
#include "player/table_match_controller.h"
#include "offline/offline_match_store.h"
#include "session/game_session.h"
#include "widgets/table/table_background.h"

namespace zolv {

class BeatScheduler;
class SeatVoiceSource;
class TableMatchController;
class VoiceChatPreference;
class TopToastBanner;

struct PlayerHostInputs {
  std::optional<OfflineMatchDraft> offlineDraft;  // a stored match to resume
  OfflineMatchStore* offlineStore = nullptr;      // given for offline matches of the app
  TableMatchController* matchController = nullptr;  // online tables only
  int aiLevel = 3;
  TableBackgroundStyle tableBackground = TableBackgroundStyle::greenFelt;
  std::optional<QString> userAvatarAsset;
  std::optional<std::string> userAvatarId;
  std::optional<std::string> userDisplayName;
  std::function<void()> onExit;
  // The kicked dialog of the online layer; none: nothing is shown. The host
  // calls it only while the root page stack exists.
  std::function<void(const std::string& reason)> showKickedDialog;
  // The online layer forgets the table the player has left (its quit, or a
  // page over it, gave up the seat), so that home no longer offers to
  // continue it; called once. None offline.
  std::function<void()> onLeftTable;
  // The online layer's connection banner for a status, with its retry; none:
  // no banner. Connected and disconnected tables show none anyway.
  std::function<QWidget*(SocketConnectionStatus status, std::function<void()> onRetry, QWidget* parent)>
      connectionBanner;
  // Tells a banner made above the link's new status (it animates the
  // change); none: a new banner is made for each status.
  std::function<void(QWidget* banner, SocketConnectionStatus status)> updateConnectionBanner;
  // The online table's voice chat as the table sees it (the seats' marks,
  // the menu's "Voice Chat" row, a player card's mute), the stored setting
  // and the microphone button above the reaction picker; none offline.
  SeatVoiceSource* voice = nullptr;
  VoiceChatPreference* voicePreference = nullptr;
  std::function<QWidget*()> makeVoiceButton;
  // Beats on this scheduler (tests and tools); real time when none.
  BeatScheduler* scheduler = nullptr;
};

class PlayerHost : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRejectionToastMs = 3000;
  static constexpr QRgb kOverlayCard = 0xFF1C2027;

  ~PlayerHost() override;

  // "online" with a match controller, else "offline" (the tutorial too).
  QString mode() const;
  const std::string& gcMatchKey() const { return gcMatchKey_; }
  bool isTornDown() const { return tornDown_; }
  bool isFinished() const { return finished_; }
  std::optional<QString> toastText() const { return toastText_; }
  // Rejection toasts shown so far (for tests).
  int toastsShown() const { return toastsShown_; }
  bool connectionLostShown() const;
  QWidget* connectionLostOverlay() const { return lostOverlay_; }
  QWidget* connectionBanner() const { return banner_.widget(); }
  bool kickHandled() const { return kickHandled_; }

  // Leaves the table: "match_abandoned" unless finished, the table
  // forgotten, the session's leave, then the exit callback.
  void quit();
  // The back action (Esc, the mouse's back button). The table's menu, when
  // open, closes first. With nothing open an offline table (the lesson too)
  // is left at once, its match stored; an online table opens its menu
  // instead, so that one key press never abandons a table of other players:
  // its "Quit to Home" leaves. Under the connection-lost overlay (which has
  // its own "Quit") nothing happens.
  void back();
  // A new match in the same offline session.
  void restart();
  // Once only: stops the session, saves the draft, ends the online table.
  // Unless told to leave, an online seat is kept: removing the host (the
  // window closed, the app exiting) must not give up a seat that "Continue
  // your match" sits down in again; "Quit to Home" has left the table by
  // then already. Told to leave, the table is forgotten too.
  void teardown(SeatOnDisposal seat = SeatOnDisposal::keep);
  // Stores the unfinished offline match (or clears a complete one); never
  // waits for the store.
  QFuture<void> saveDraft();
  // The rejection toast's text for a refusal.
  static QString rejectionText(const MatchRejection& rejection);
  // Shares the online table's invite (nothing without a code).
  void shareInvite();
  // Opens the player card of another seat: its name, picture, username and,
  // online, the local mute of its voice. The own seat opens nothing.
  void showSeatProfile(int seat);
  // The online table's invite code, none offline or when it is empty.
  std::optional<std::string> inviteCode() const;

 protected:
  explicit PlayerHost(PlayerHostInputs inputs, QWidget* parent = nullptr);

  // Called once by the game's host when its session is in place.
  void begin();

  virtual GameSession& session() const = 0;
  virtual QString gameType() const = 0;  // "kavro" or "yorn"
  // The draft of an offline session's match and whether it is complete;
  // none for sessions that are never saved (tutorial, online).
  virtual std::optional<OfflineMatchDraft> draftNow() const = 0;
  virtual bool matchComplete() const = 0;
  // Whether an offline session's match has reached a new point of its hand
  // since the last one noted (a cut, a bid or pass, the trump named,
  // deferred, revealed, asked for or given, a trick or a hand ended), and
  // notes it. Cards laid within the trick in play are no new point. Always
  // false for sessions that are never saved.
  virtual bool noteHandPoint() = 0;
  virtual std::optional<MatchRejection> sessionRejection() const = 0;
  // Builds the game screen over a new port and starts it; a failure of the
  // session while starting comes back.
  virtual std::optional<std::string> buildScreen() = 0;
  virtual QWidget* screen() const = 0;
  // The game screen's options menu: closes it when open (true), or opens it.
  virtual bool closeScreenMenu() = 0;
  virtual void openScreenMenu() = 0;
  virtual void destroyScreen() = 0;
  // A resumed draft that does not play: the game's host seats the player at
  // a new match instead.
  virtual void replaceRefusedSession() = 0;

  // For the game screen.
  bool onMatchFinished() {
    finished_ = true;
    return true;
  }

  const PlayerHostInputs& inputs() const { return inputs_; }
  bool isOnline() const { return inputs_.matchController != nullptr; }

  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void onSessionChanged();
  void onMatchAdvanced();
  void followConnection();
  void handleKick();
  // Once: the online seat is given up, and the table forgotten.
  void leftTable();
  void startScreen();
  // Follows the advances of the session there is now and builds the screen
  // over it; the screen's failure, if any.
  std::optional<std::string> attachScreen();
  void layoutChildren();
  void trackStarted();

  PlayerHostInputs inputs_;
  std::string gcMatchKey_;
  bool tornDown_ = false;
  bool finished_ = false;
  std::optional<QString> toastText_;
  int toastsShown_ = 0;
  QTimer toastTimer_;
  std::optional<std::string> lastRejectionId_;
  std::optional<OfflineMatchStore::FlushToken> flushToken_;
  QMetaObject::Connection sessionConnection_;
  QMetaObject::Connection advanceConnection_;
  QMetaObject::Connection lifecycleConnection_;
  TopToastBanner* toast_ = nullptr;
  QWidget* lostOverlay_ = nullptr;
  KeyedChild banner_;
  bool kickHandled_ = false;
  int routeToken_ = 0;
};

}  // namespace zolv
