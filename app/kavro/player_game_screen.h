#pragma once

// The four-player game screen: one running match shown to the local player,
// who cuts, names or defers the trump and plays cards from it. The screen
// owns the presentation (a PresentedState fed by an EventPlayer over the
// four-player playbook), rebuilds on every presentation step and sends every
// decision through `EventPlayer::act`; it never calls the session itself.
//
// The table itself (backdrop, score panel and line, seats and felt, hand,
// banners, effect layer) is one `KavroTableView` over the event player; the
// screen puts its own pieces over it: the spinner before the first snapshot,
// the options corner, the cut overlays, the trump prompt, the options menu
// and the toast. The keyed children, the kick toast, the share flow and the
// options wiring are written once here.

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/format.h"
#include "engine/types.h"
#include "platform/haptic_feedback.h"
#include "player/keyed_child.h"
#include "player/table_screen_parts.h"
#include "kavro/kavro_session_player_port.h"
#include "kavro/kavro_playbook.h"
#include "widgets/table/options_menu.h"
#include "widgets/table/table_background.h"

namespace zolv {

class BeatScheduler;
class CutDeckOverlay;
class EventPlayer;
class FrameClock;
class GameOptionsCorner;
class KavroTableView;
class MatchOverBanner;
class PresentedState;
class ReactionController;
class ReactionPicker;
class RoundOverBanner;
class SeatVoiceSource;
class VoiceChatPreference;
class TopToastBanner;
class TrumpPrompt;
struct KavroTableViewInputs;

struct PlayerGameScreenInputs {
  std::unique_ptr<KavroSessionPlayerPort> port;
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
  // trigger; none offline.
  SeatVoiceSource* voice = nullptr;
  VoiceChatPreference* voicePreference = nullptr;
  std::function<QWidget*()> makeVoiceButton;
  // A tap on another seat's avatar (the host opens that player's card).
  std::function<void(int seat)> onSeatTap;
  // Beats on this scheduler (tests and tools); real time when none.
  BeatScheduler* scheduler = nullptr;
  // The table's frames on this clock (tests and tools); the shared one when none.
  FrameClock* frames = nullptr;
};

// What one rebuild decided, for the frame and for tests.
struct KavroScreenDecisions {
  bool hasPayload = false;
  bool handEnabled = false;
  bool ownCut = false;
  bool waitingCut = false;
  bool trumpChoice = false;
  bool cutReplay = false;
  bool roundWonBeat = false;
  bool holdBeat = false;
  bool matchEndsWithRound = false;
  bool matchOverAtRest = false;
  // The hand as the table shows it: sorted for display, what may be played,
  // the own card on its way to the trick.
  std::vector<Card> hand;
  std::vector<Card> legalCards;
  std::optional<Card> cardInFlight;
  std::optional<QString> directive;
  KavroPlayPtr play;
  KavroPlayPtr heldRoundPlay;
};

class PlayerGameScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kKickToastMs = 4000;
  static constexpr int kReplayCutIndexWhenMissing = 26;

  explicit PlayerGameScreen(PlayerGameScreenInputs inputs, QWidget* parent = nullptr);
  ~PlayerGameScreen() override;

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
  KavroSessionPlayerPort& port() const { return *inputs_.port; }
  const KavroScreenDecisions& decisions() const { return decisions_; }
  bool spinnerShown() const { return !decisions_.hasPayload; }
  CutDeckOverlay* cutOverlay() const;
  QString cutOverlayKey() const { return cut_.key(); }
  TrumpPrompt* trumpPrompt() const;
  QString trumpPromptKey() const { return trump_.key(); }
  KavroTableView* tableView() const { return view_; }
  OptionsMenu* optionsMenu() const { return menu_.menu(); }
  GameOptionsCorner* optionsCorner() const { return corner_; }
  RoundOverBanner* roundOverBanner() const;
  MatchOverBanner* matchOverBanner() const;
  std::optional<QString> toastText() const { return toast_.text(); }
  int toastRemainingMs() const { return toast_.remainingMs(); }
  bool isSharing() const { return sharing_; }
  // The repaint boundary that result pictures are taken from.
  QWidget* captureWidget() const { return body_; }
  // The hand's widget and where a card of it is, in the screen's coordinates.
  QWidget* handWidget() const;
  std::optional<QPoint> handCardCenter(const Card& card) const;

  void openMenu();
  // Closes the options menu when it is open (true), else does nothing.
  bool closeMenu();
  // The reactions on show by seat, and the picker that sends the own.
  ReactionController& reactions() const { return *reactions_; }
  ReactionPicker* reactionPicker() const { return picker_; }
  void showKickedToast(int seat, const std::string& reason);
  void shareMatchResult(std::array<int, 2> roundWins, int winnerTeam);
  void shareRoundResult(const KavroPlay& play);
  // The restart of the menu and the match-over banner (offline only).
  void handleRestart();
  void quit();

  // The seat's name: "?" for none, the roster's name, else "Seat N".
  QString nameOf(std::optional<int> seat) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuild();
  KavroTableViewInputs tableInputs() const;
  void setTableCallbacks();
  void decide();
  void syncOverlays();
  void syncMenu();
  void layoutFrame();
  void placeCorner();
  void reportRoundIfNeeded(const KavroPlay& play, std::int64_t beatId, const MatchViewPayload& target);
  void shareMatchFromBanner();
  void runShare(const QString& text);
  void setToast(std::optional<QString> text, int ms);
  TableMenuActions menuActions();
  void showOwnReaction(const QString& code, bool sticker);
  void onHandPlay(const Card& card);
  void act(KavroAction action);
  int mySeat() const;

  PlayerGameScreenInputs inputs_;
  std::unique_ptr<PresentedState> state_;
  std::unique_ptr<EventPlayer> player_;
  TurnPlayHaptic haptic_;
  KavroScreenDecisions decisions_;

  bool sharing_ = false;
  std::optional<std::int64_t> finishedReplayId_;
  std::optional<std::int64_t> reportedRoundId_;
  PlayerPort::Detach detachReactions_;
  std::unique_ptr<BeatScheduler> ownScheduler_;  // the reactions' timers when no scheduler is given
  std::unique_ptr<ReactionController> reactions_;

  QWidget* body_ = nullptr;
  ReactionPicker* picker_ = nullptr;
  KavroTableView* view_ = nullptr;
  GameOptionsCorner* corner_ = nullptr;
  QWidget* spinner_ = nullptr;
  KeyedChild cut_;
  KeyedChild trump_;
  TableMenu menu_;
  TableToast toast_;
};

}  // namespace zolv
