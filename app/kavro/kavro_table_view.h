#pragma once

// The four-player table as the player watches it for a whole match: the
// score panel, the round's score line, the four seats around the felt with
// the trick, the hand, the round and match banners, and the effect layer that
// animates each beat over all of it.
//
// The game screen places one `KavroTableView` and keeps the pipeline
// (PresentedState + EventPlayer over kavroPlaybook); the view reads both:
// it redraws whenever the presented state changes, asks the event player
// whether the own seat may act, and derives every beat's progress from the
// event player's remaining beat time (one beat clock: a paused beat holds
// still here too). Prompts, cut overlays, menus and reactions stay the
// screen's; they go over the view.
//
// Inputs (`KavroTableViewInputs`, set again whenever they change):
//   roster, own seat, own avatar, voice maps and voice source, reactions on
//   show, the tutorial's directive and constrained cards, the sharing flag,
//   the background style.
// Callbacks (`KavroTableViewCallbacks`):
//   onHandPlay(card, fromGlobal)  a card played from the hand; when empty the
//                                 view acts with PlayCardAction itself
//   onCloseRound()                the round banner's close (the screen calls
//                                 EventPlayer::finishBeat); when empty the
//                                 view calls it itself
//   onPrimaryMatchAction / primaryMatchLabel / onSecondaryMatchAction
//                                 the match banner's buttons ("Play Again" +
//                                 "Back to Home" offline; "Back to Home" only
//                                 online and in the tutorial)
//   onShareRound(), onShareMatch() the banners' share buttons (none: hidden)
//   onSeatTap(seat)               a tap on another seat (profile sheet)
//
// A view that cannot be decoded is logged and the last good frame stays:
// online views come from the server, and an exception escaping a Qt event
// handler would end the process.

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/format.h"
#include "engine/types.h"
#include "kavro/kavro_fx_layer.h"
#include "kavro/kavro_table_area.h"
#include "player/widgets/interactive_hand.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/table/locator_keys.h"
#include "widgets/table/result_banners.h"
#include "widgets/table/score_panel.h"
#include "widgets/table/table_background.h"

namespace zolv {

class EventPlayer;
class InteractiveHand;
class RoundScoreLine;
class ScorePanel;
class TableBackdrop;

struct KavroTableViewInputs {
  std::vector<PlayerInfo> players;
  int mySeat = 0;
  std::optional<QString> ownAvatarPath;
  std::map<int, QString> userIds;
  std::map<int, QString> usernames;
  std::map<int, bool> muted;
  const SeatVoiceSource* voice = nullptr;  // none offline
  std::map<int, ActiveEmote> emotes;
  std::map<int, ActiveSticker> stickers;
  std::optional<QString> directive;
  std::optional<std::vector<Card>> constrainedLegalCards;  // the tutorial's
  bool sharing = false;
  TableBackgroundStyle background = TableBackgroundStyle::greenFelt;
  friend bool operator==(const KavroTableViewInputs&, const KavroTableViewInputs&) = default;
};

struct KavroTableViewCallbacks {
  std::function<void(const Card& card, std::optional<QPointF> fromGlobal)> onHandPlay;
  std::function<void()> onCloseRound;
  std::function<void()> onPrimaryMatchAction;
  QString primaryMatchLabel = QStringLiteral("Back to Home");
  std::function<void()> onSecondaryMatchAction;
  std::function<void()> onShareRound;
  std::function<void()> onShareMatch;
  std::function<void(int seat)> onSeatTap;
};

// What one rebuild shows, decided from the presented state before any piece
// is touched.
struct KavroTableDecision {
  PlayerView view;
  std::optional<PlayerView> targetView;  // the running beat's
  KavroPlayPtr play;                     // the running beat's, none when silent
  std::optional<std::int64_t> beatId;
  double beatMs = 0;
  InteractiveHandInputs hand;
  // The round's end: its play (round won or its hold), whether the match
  // ends with it, and a finished match with no beat.
  KavroPlayPtr held;
  bool roundWon = false;
  bool matchEnds = false;
  bool matchOverAtRest = false;
  // The match banner shows: a finished match at rest, or the round won
  // that ends it.
  bool matchBannerShown = false;
  bool trickCollect = false;
  ScoringSide scoringSide = ScoringSide::none;
  // Empty during a hold and while awaiting the cut, unless a round-won beat
  // runs.
  bool showScoreLine = true;
  std::optional<int> sweepTeam;
};

class KavroTableView : public QWidget {
  Q_OBJECT

 public:
  // `frames` ticks the beat-driven frames (the shared clock by default).
  explicit KavroTableView(EventPlayer& player, QWidget* parent = nullptr, FrameClock* frames = nullptr);
  ~KavroTableView() override;

  void setInputs(KavroTableViewInputs inputs);
  void setCallbacks(KavroTableViewCallbacks callbacks);
  const KavroTableViewInputs& inputs() const { return inputs_; }
  // The source of a sweep celebration's burst (a fixed one for pictures and
  // benchmarks; none: each celebration seeded from the system).
  void setBurstRandom(BurstRandom random) { burstRandom_ = std::move(random); }

  // Redraws from the presented state (also done on each of its changes);
  // `rebuilt` follows each redraw, so a screen over the view can decide from
  // what the view shows.
  void rebuild();
  // What the presented state asks the table to show; none without a
  // payload or when a view cannot be decoded (the last frame stays).
  std::optional<KavroTableDecision> decide();

  // The running beat's progress 0..1 (none without a beat). The test hook
  // freezes it at `t` until cleared.
  std::optional<double> beatProgress() const;
  void freezeBeatAt(std::optional<double> t);

  // Keys made once.
  const LocatorKey& rootKey() const { return rootKey_; }
  const LocatorKey& handKey() const { return handKey_; }
  const LocatorKey& badgeKey() const { return badgeKey_; }
  const LocatorKey& ringKey(int seat) const { return ringKeys_[static_cast<std::size_t>(seat & 3)]; }
  const LocatorKey& slotKey(int seat) const { return slotKeys_[static_cast<std::size_t>(seat & 3)]; }
  const LocatorKey& stackKey(int team) const { return stackKeys_[static_cast<std::size_t>(team & 1)]; }
  const LocatorKey& roundBannerKey() const { return roundBannerKey_; }

  // Position lookups in this view's coordinates (none: not laid out).
  std::optional<QPointF> centerOf(const LocatorKey& key) const;  // global
  std::optional<QPointF> rootLocal(QPointF global) const;
  std::optional<QPointF> ringCenter(int seat) const;
  std::optional<QPointF> slotCenter(int seat) const;
  std::optional<QPointF> badgeCenter() const;
  std::optional<QPointF> handCenter() const;
  std::optional<QPointF> stackDotCenter(int team, int dotIndex, int slots, bool alignEnd) const;
  std::optional<QPointF> flightOrigin(int seat) const;

  // The pieces (for tests and tools).
  InteractiveHand* hand() const { return hand_; }
  KavroTableArea* tableArea() const { return area_; }
  KavroFxLayer* fxLayer() const { return fx_; }
  RoundScoreLine* scoreLine() const { return scoreLine_; }
  ScorePanel* scorePanel() const { return panel_; }
  RoundOverBanner* roundBanner() const { return roundBanner_; }
  MatchOverBanner* matchBanner() const { return matchBanner_; }
  // The feed vector measured for the running round-won beat.
  QPointF feedVector() const { return feedVector_; }
  // The region between the score line and the hand (seats, felt, banners).
  QRect tableRegion() const;
  // The screen's controls over the table (the menu's button, the reaction
  // picker's), in this view's coordinates: the banners keep their column
  // off them as off the seats and the hand.
  void setBannerControls(std::vector<QRect> controls);

 Q_SIGNALS:
  void rebuilt();
  // The pieces were placed anew (a new size, new inputs).
  void laidOut();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void relayout();
  void onHandPlay(const Card& card, std::optional<QPointF> fromGlobal);
  void onFrame();
  void syncTicker();
  void applyProgress();
  void measureFeed(std::int64_t beatId, int team);
  void applyHand(const KavroTableDecision& d);
  // Tells the hand where the own seat stands, for the lesson's instruction.
  void keepDirectiveOffOwnSeat();
  void applyScores(const KavroTableDecision& d);
  void applyTable(const KavroTableDecision& d);
  void applyFx(const KavroTableDecision& d);
  void syncBanners(const PlayerView& view, const KavroPlayPtr& play, bool matchEnds, bool matchOverAtRest);
  // The banners' room: clear of the seats, the hand and the controls.
  void placeBanners();

  EventPlayer& player_;
  FrameClock* frames_;
  FrameClock::ListenerId ticker_ = 0;
  std::optional<double> frozenT_;
  KavroTableViewInputs inputs_;
  KavroTableViewCallbacks callbacks_;
  BurstRandom burstRandom_;
  std::vector<QRect> bannerControls_;
  HandSuitOrder suitOrder_;

  LocatorKey rootKey_{QStringLiteral("table-root")};
  LocatorKey handKey_{QStringLiteral("table-hand")};
  LocatorKey badgeKey_{QStringLiteral("table-trump-badge")};
  LocatorKey ourTrackKey_{QStringLiteral("table-our-track")};
  LocatorKey theirTrackKey_{QStringLiteral("table-their-track")};
  LocatorKey roundBannerKey_{QStringLiteral("table-round-banner")};
  std::array<LocatorKey, 4> ringKeys_;
  std::array<LocatorKey, 4> slotKeys_;
  std::array<LocatorKey, 2> stackKeys_;

  TableBackdrop* backdrop_ = nullptr;
  ScorePanel* panel_ = nullptr;
  RoundScoreLine* scoreLine_ = nullptr;
  KavroTableArea* area_ = nullptr;
  InteractiveHand* hand_ = nullptr;
  KavroFxLayer* fx_ = nullptr;
  QPointer<RoundOverBanner> roundBanner_;
  QPointer<MatchOverBanner> matchBanner_;
  std::int64_t bannerBeatId_ = -1;
  MatchOverBannerInputs matchInputs_;
  bool showScoreLine_ = true;

  // The last good frame's decoded state.
  std::optional<PlayerView> view_;
  std::optional<std::int64_t> beatId_;
  double beatMs_ = 0;
  KavroPlayPtr play_;
  bool matchEnds_ = false;

  // The hand's last release point (view coordinates) and the card it released.
  std::optional<std::pair<Card, QPointF>> release_;
  std::optional<std::int64_t> feedBeatId_;
  QPointF feedVector_;
};

}  // namespace zolv
