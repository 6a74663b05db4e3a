#pragma once

// The frame both game screens stand in: what a player sees and does at any
// table whatever the game. It owns the port, the presentation (a
// PresentedState fed by an EventPlayer over the game's playbook) and around
// the game's own table: the spinner before the first snapshot, the options
// corner and menu, the toast, the reactions and their picker (with the voice
// control above it), the cut overlay, sharing a result, the kick toast, quit
// and restart, and the round's report. A game's screen derives from it and
// keeps only its own table and prompts: it decides and lays out in
// `rebuild` and `layoutFrame`, and calls the frame's helpers for the rest.

#include <QPointer>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game_center/catalog.h"
#include "platform/haptic_feedback.h"
#include "player/event_player.h"
#include "player/keyed_child.h"
#include "player/session_player_port.h"
#include "player/table_screen_parts.h"
#include "widgets/table/options_menu.h"
#include "widgets/table/table_background.h"

namespace zolv {

class BeatScheduler;
class CutDeckOverlay;
class FrameClock;
class GameOptionsCorner;
class OptionsMenu;
class PresentedState;
class ReactionController;
class ReactionPicker;
class SeatAvatar;
class SuitSelectPrompt;
class SeatVoiceSource;
class VoiceChatPreference;

// What the host gives any table's screen; each game's inputs add its port.
struct TableScreenInputs {
  std::function<void()> onExit;
  std::function<void()> onRestart;  // offline matches only
  TableBackgroundStyle tableBackground = TableBackgroundStyle::greenFelt;
  std::optional<QString> userAvatarAsset;
  std::map<int, std::string> seatUserIds;
  std::map<int, std::string> seatUsernames;
  std::map<int, bool> seatMuted;
  std::function<void()> onShareInvite;  // online tables with an invite code
  QString mode = QStringLiteral("offline");
  std::optional<int> aiLevel;  // offline only
  std::string gcMatchKey;
  std::function<bool()> onMatchFinished;
  // Online: the table's voice chat (the seats' marks, the menu's row), the
  // stored setting, and the microphone put above the reaction picker's
  // trigger (none when empty or when it makes none); none offline.
  SeatVoiceSource* voice = nullptr;
  VoiceChatPreference* voicePreference = nullptr;
  std::function<QWidget*()> makeVoiceButton;
  // A tap on another seat's avatar (the host opens that player's card).
  std::function<void(int seat)> onSeatTap;
  // Beats on this scheduler (tests and tools); real time when none.
  BeatScheduler* scheduler = nullptr;
  // The table's frames and every piece's own motion on this clock (tests and
  // tools); the shared one when none.
  FrameClock* frames = nullptr;
};

// Which cut the table shows: the own (the player cuts), another's awaited
// (a still deck) or another's replayed from its beat.
enum class CutShown { none, own, waiting, replay };

struct CutRequest {
  CutShown shown = CutShown::none;
  int deckLength = 52;
  int roundNumber = 0;  // own and awaited cuts: one overlay per round
  std::optional<int> cutter;
  std::optional<QString> directive;  // own cut only
  int replayIndex = 0;               // the replayed cut's index
  std::function<void(int index)> onOwnCut;
  // Where the cut deck flies (the dealer's seat), global.
  std::function<std::optional<QPointF>()> handoff;
};

class TableScreenFrame : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kKickToastMs = 4000;

  ~TableScreenFrame() override;

  // Attaches the presentation to the session. A failure of the session while
  // attaching (a resumed draft that does not play) comes back here, with the
  // screen's presentation stopped.
  std::optional<std::string> start();
  // Stops the presentation and detaches from the port and its session for
  // good (the host calls it before it disposes the session).
  void shutDown();

  // --- for the host, tools and tests ------------------------------------
  EventPlayer& eventPlayer() const { return *player_; }
  PresentedState& presentedState() const { return *state_; }
  CutDeckOverlay* cutOverlay() const;
  QString cutOverlayKey() const { return cut_.key(); }
  OptionsMenu* optionsMenu() const { return menu_.menu(); }
  GameOptionsCorner* optionsCorner() const { return corner_; }
  std::optional<QString> toastText() const { return toast_.text(); }
  int toastRemainingMs() const { return toast_.remainingMs(); }
  bool isSharing() const { return sharing_; }
  // The repaint boundary that result pictures are taken from: the table,
  // without the frame's corner, prompts, menu and toast.
  QWidget* captureWidget() const { return body_; }
  // The reactions on show by seat, and the picker that sends the own.
  ReactionController& reactions() const { return *reactions_; }
  ReactionPicker* reactionPicker() const { return picker_; }

  void openMenu();
  // Closes the options menu when it is open (true), else does nothing.
  bool closeMenu();
  void showKickedToast(int seat, const std::string& reason);
  // The restart of the menu and the match-over banner (offline only).
  void handleRestart();
  void quit();

  // The seat's name: "?" for none, the roster's name, else "Seat N".
  QString nameOf(std::optional<int> seat) const;

 Q_SIGNALS:
  // The options menu came on screen (true) or left it.
  void menuShown(bool shown);

 protected:
  // `who` names the screen in faults and log lines.
  TableScreenFrame(TableScreenInputs inputs, std::unique_ptr<TablePlayerPort> port, const Playbook& playbook,
                   const char* who, QWidget* parent);

  // Decides what to show and shows it; every change of the presentation, the
  // reactions, the menu, the toast or a share comes here.
  virtual void rebuild() = 0;
  virtual void layoutFrame() = 0;
  // What a restart clears besides the frame's own records.
  virtual void resetForRestart() {}
  // What the screen stops before the frame lets go of the presentation.
  virtual void stopOwnParts() {}

  void resizeEvent(QResizeEvent* event) override;
  // A screen built hidden (a resumed match, a table handed over with its
  // snapshot) laid its prompts out against pieces that had not laid
  // themselves out yet; once shown, they have, and the frame lays out again.
  void showEvent(QShowEvent* event) override;

  // The corner, the picker and the spinner, made once the game's table
  // stands (so that they stand over it).
  void addChrome();
  // Shows the picker unless the own reaction is on show.
  void syncPicker(bool hasPayload);
  // Builds the menu while open (removes it once closed) and shows the toast.
  void syncMenuAndToast();
  void placeSpinner();
  // The options corner at the top right of the table region.
  void placeCorner(const QRect& tableRegion);
  // The cut overlay over the whole screen, its panel clear of these seats,
  // the menu's button and the picker's controls (call once they stand).
  void placeCut(const QRect& whole, const std::vector<const SeatAvatar*>& seats);
  // The corner (usable while a prompt waits), the reaction picker (its
  // button usable during a cut, a prompt or a banner; its tray when open),
  // the menu and the toast over everything.
  void placeOnTop(const QRect& whole);
  // The picker's voice button and open tray keep off the menu's button and
  // these seats (call once the corner and the seats stand).
  void keepPickerClear(const std::vector<const SeatAvatar*>& seats);
  // A trump prompt over the table: between the top of the table (`tableTop`)
  // and the hand (`handTop`), under the top seat where it has room, clear of
  // every seat and the corner's controls, leaving the trick's cards (`trick`,
  // in the screen's coordinates) in view; drawn smaller, or with its suit
  // cards stacked two over two, where it fits no other way; where even that
  // has no room and the hand takes no taps meanwhile (`overHand`), over the
  // hand's upper part, its lines above the hand. Only where nothing leaves
  // the trick in view does its panel cover a card, its lines never. Call
  // once the corner and the picker stand.
  void placeSuitPrompt(SuitSelectPrompt* prompt, const std::vector<const SeatAvatar*>& seats,
                       const SeatAvatar* topSeat, const std::vector<QRectF>& trick, double tableTop, double handTop,
                       bool overHand = false);

  // Whether a click at `point` (in the screen) lands on `layer`, a prompt
  // standing over the table, beside its `panel` (in the layer's
  // coordinates): such a click is the table's, as if the layer were not
  // there (a tap on a seat opens its profile).
  bool besidePanel(QPointF point, const QWidget* layer, const QRectF& panel) const;

  void syncCut(const CutRequest& request);
  bool replayFinished(std::int64_t beatId) const { return finishedReplayId_ == beatId; }

  // The first call for a beat tells analytics and, when the match is over,
  // the host; later calls for the same beat do nothing (false).
  bool reportRound(std::int64_t beatId, const char* gameType, bool matchComplete, bool won);
  bool roundReported(std::int64_t beatId) const { return reportedRoundId_ == beatId; }
  GcConnectivity connectivity() const;

  void runShare(const QString& text, const QString& title);
  void showOwnReaction(const QString& code, bool sticker);
  int mySeat() const { return port_->mySeat(); }
  TablePlayerPort& tablePort() const { return *port_; }
  FrameClock* frames() const { return frames_; }

  TableScreenInputs inputs_;
  std::unique_ptr<TablePlayerPort> port_;
  std::unique_ptr<PresentedState> state_;
  std::unique_ptr<EventPlayer> player_;
  FrameClock* frames_ = nullptr;
  TurnPlayHaptic haptic_;
  bool sharing_ = false;

  QWidget* body_ = nullptr;  // the game's table, made by the screen
  GameOptionsCorner* corner_ = nullptr;
  ReactionPicker* picker_ = nullptr;
  QWidget* spinner_ = nullptr;

 private:
  TableMenuActions menuActions();
  void setToast(std::optional<QString> text, int ms);

  const char* who_;
  std::optional<std::int64_t> finishedReplayId_;
  std::optional<std::int64_t> reportedRoundId_;
  PlayerPort::Detach detachReactions_;
  std::unique_ptr<BeatScheduler> ownScheduler_;  // the reactions' timers when no scheduler is given
  std::unique_ptr<ReactionController> reactions_;
  KeyedChild cut_;
  TableMenu menu_;
  TableToast toast_;
};

}  // namespace zolv
