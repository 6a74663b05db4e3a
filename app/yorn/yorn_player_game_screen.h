#pragma once

// The six-player game screen: one running 3v3 match shown to the local
// player, who cuts, bids or passes, names the trump after winning the bid,
// and plays cards from it. Like the four-player screen it owns the
// presentation (a PresentedState fed by an EventPlayer over the six-player
// playbook), rebuilds on every presentation step and sends every decision
// through `EventPlayer::act`. Its own pieces: the ledger in place of the
// score panel, the score line whose stacks are capped by the bid, six seats
// round the viewer, the bid panel and "Bidding…", the trump-ask prompt, the
// effect layer of each beat and the hand-over and match-over banners.

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/format.h"
#include "engine/yorn/types.h"
#include "game_center/reporter.h"
#include "platform/haptic_feedback.h"
#include "player/keyed_child.h"
#include "player/table_screen_parts.h"
#include "yorn/yorn_playbook.h"
#include "yorn/yorn_score_caps.h"
#include "yorn/yorn_session_player_port.h"
#include "yorn/yorn_table_area.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/table/locator_keys.h"
#include "widgets/table/options_menu.h"
#include "widgets/table/table_background.h"

namespace zolv {

class BeatScheduler;
class BidPanel;
class CutDeckOverlay;
class EventPlayer;
class GameOptionsCorner;
class InteractiveHand;
class LedgerPanel;
class PresentedState;
class ReactionController;
class SeatVoiceSource;
class VoiceChatPreference;
class ReactionPicker;
class RoundScoreLine;
class TableBackdrop;
class TopToastBanner;
class YornFxLayer;
class YornHandOverBanner;
class YornKavroPrompt;
class YornMatchOverBanner;

struct YornPlayerGameScreenInputs {
  std::unique_ptr<YornSessionPlayerPort> port;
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
  // Beats on this scheduler (tests and tools); real time when none.
  BeatScheduler* scheduler = nullptr;
  // Ticks the beat-driven frames and every piece's own motion (the shared
  // clock when none).
  FrameClock* frames = nullptr;
  // Where each finished hand is reported (the app's reporter when empty).
  std::function<void(const YornHandReport&)> reportHand;
  // The voice control put above the reaction picker's trigger (the online
  // shell's voice-chat button); none when empty or when it makes none.
  std::function<QWidget*()> makeVoiceButton;
  // A tap on another seat's avatar (the shell opens the player's profile).
  std::function<void(int seat)> onSeatTap;
  // Online: the table's voice chat (the seats' marks, the menu's row) and the
  // stored setting; none offline.
  SeatVoiceSource* voice = nullptr;
  VoiceChatPreference* voicePreference = nullptr;
};

// What one rebuild decided, for the frame and for tests.
struct YornScreenDecisions {
  bool hasPayload = false;
  bool handEnabled = false;
  bool ownCut = false;
  bool waitingCut = false;
  bool ownBid = false;
  bool ownTrumpPick = false;
  bool cutReplay = false;
  bool handWonBeat = false;
  bool holdBeat = false;
  bool matchOverAtRest = false;
  bool trickSweep = false;
  bool scoreLineShown = false;
  bool biddingLabel = false;
  std::vector<Card> hand;
  std::vector<Card> legalCards;
  std::optional<Card> cardInFlight;
  YornPlayPtr play;
  YornPlayPtr handOverPlay;
};

class YornPlayerGameScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kBiddingLabelColor = 0xFF8A8F99;
  static constexpr int kKickToastMs = 4000;
  static constexpr int kReplayCutIndexWhenMissing = 24;
  static constexpr int kDeckSize = 48;

  explicit YornPlayerGameScreen(YornPlayerGameScreenInputs inputs, QWidget* parent = nullptr);
  ~YornPlayerGameScreen() override;

  // Attaches the presentation to the session; a failure of the session while
  // attaching comes back, with the presentation stopped.
  std::optional<std::string> start();
  // Stops the presentation and detaches from the port for good.
  void shutDown();

  // --- for the host, tools and tests ------------------------------------
  EventPlayer& eventPlayer() const { return *player_; }
  PresentedState& presentedState() const { return *state_; }
  YornSessionPlayerPort& port() const { return *inputs_.port; }
  const YornScreenDecisions& decisions() const { return decisions_; }
  bool spinnerShown() const { return !decisions_.hasPayload; }
  CutDeckOverlay* cutOverlay() const;
  BidPanel* bidPanel() const;
  QString bidPanelKey() const { return bid_.key(); }
  YornKavroPrompt* kavroPrompt() const;
  YornHandOverBanner* handOverBanner() const;
  YornMatchOverBanner* matchOverBanner() const;
  QWidget* biddingLabel() const { return biddingLabel_; }
  YornTableArea* tableArea() const { return table_; }
  RoundScoreLine* scoreLine() const { return scoreLine_; }
  YornFxLayer* fxLayer() const { return fx_; }
  OptionsMenu* optionsMenu() const { return menu_.menu(); }
  ReactionController& reactions() const { return *reactions_; }
  ReactionPicker* reactionPicker() const { return picker_; }
  std::optional<QString> toastText() const { return toast_.text(); }
  bool isSharing() const { return sharing_; }
  QWidget* captureWidget() const { return body_; }
  QWidget* handWidget() const;
  std::optional<QPoint> handCardCenter(const Card& card) const;
  const BidCapMemory& capMemory() const { return caps_; }
  QPointF feedVector() const { return feedVector_; }
  // The running beat's progress 0..1 (0 without a beat), from the event
  // player's remaining beat time: a paused beat (while sharing) holds still.
  double beatProgress() const;

  void openMenu();
  // Closes the options menu when it is open (true), else does nothing.
  bool closeMenu();
  GameOptionsCorner* optionsCorner() const { return corner_; }
  void showKickedToast(int seat, const std::string& reason);
  void shareMatchResult(int winnerTeam);
  void shareHandResult(const YornPlay& play);
  void handleRestart();
  void quit();

  QString nameOf(std::optional<int> seat) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // A click on the own bid's layer beside its panel (the layer spans the
  // table's width) still reaches the seat under it.
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void rebuild();
  void decide();
  void syncOverlays();
  void syncHandOver();
  void syncMenu();
  void syncScoreLine();
  void syncFx();
  void layoutFrame();
  void onFrame();
  void syncTicker();
  void measureFeedVector(std::int64_t beatId, std::optional<int> team, int points);
  void reportHandIfNeeded(const MatchViewPayload& target, const YornPlay& play, std::int64_t beatId);
  void runShare(const QString& text);
  void showOwnReaction(const QString& code, bool sticker);
  void placeBidPanel(int rowTop);
  void setToast(std::optional<QString> text, int ms);
  TableMenuActions menuActions();
  void onHandPlay(const Card& card, std::optional<QPointF> fromGlobal);
  void act(YornAction action);
  int mySeat() const;

  // Lookups in the screen's coordinates; none when not laid out.
  std::optional<QPointF> centerOf(const LocatorKey& key) const;
  std::optional<QPointF> flightOrigin(int seat) const;

  YornPlayerGameScreenInputs inputs_;
  std::unique_ptr<PresentedState> state_;
  std::unique_ptr<EventPlayer> player_;
  std::unique_ptr<BeatScheduler> ownScheduler_;  // the reactions' timers when no scheduler is given
  std::unique_ptr<ReactionController> reactions_;
  TurnPlayHaptic haptic_;
  HandSuitOrder suitOrder_;
  YornScreenDecisions decisions_;
  std::optional<yorn::PlayerView> view_;  // the last good view
  std::optional<yorn::MatchState> display_;

  bool sharing_ = false;
  std::optional<std::int64_t> finishedReplayId_;
  std::optional<std::int64_t> reportedHandId_;
  std::optional<std::int64_t> feedBeatId_;
  QPointF feedVector_;
  BidCapMemory caps_;
  std::optional<QPointF> releasePoint_;
  PlayerPort::Detach detachReactions_;

  FrameClock* frames_ = nullptr;
  FrameClock::ListenerId ticker_ = 0;

  YornTableKeys seatKeys_;
  std::array<LocatorKey, 2> stackKeys_;
  LocatorKey badgeKey_;
  LocatorKey ledgerBarKey_;
  LocatorKey handKey_;

  TableBackdrop* backdrop_ = nullptr;
  QWidget* body_ = nullptr;
  LedgerPanel* ledger_ = nullptr;
  RoundScoreLine* scoreLine_ = nullptr;
  YornTableArea* table_ = nullptr;
  InteractiveHand* hand_ = nullptr;
  GameOptionsCorner* corner_ = nullptr;
  ReactionPicker* picker_ = nullptr;
  YornFxLayer* fx_ = nullptr;
  QWidget* spinner_ = nullptr;
  QWidget* biddingLabel_ = nullptr;
  KeyedChild cut_;
  KeyedChild bid_;
  KeyedChild kavro_;
  KeyedChild handOver_;
  TableMenu menu_;
  TableToast toast_;
  QRect tableRegion_;
};

}  // namespace zolv
