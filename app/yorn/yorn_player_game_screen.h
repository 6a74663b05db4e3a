#pragma once

// The six-player game screen: one running 3v3 match shown to the local
// player, who cuts, bids or passes, names the trump after winning the bid,
// and plays cards from it. Like the four-player screen it stands in the
// table frame (`TableScreenFrame`), rebuilds on every presentation step and
// sends every decision through `EventPlayer::act`. Its code is in three
// files: this one's (deciding, the table and the prompts), `_motion` (what
// follows a running beat: effects, score line, banners) and `_layout`.
// Its own pieces: the ledger in place of the score panel, the score line
// whose stacks are capped by the bid, six seats round the viewer, the bid
// panel and "Bidding…", the trump-ask prompt, the effect layer of each beat
// and the hand-over and match-over banners.

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/format.h"
#include "engine/yorn/types.h"
#include "game_center/reporter.h"
#include "player/keyed_child.h"
#include "player/table_screen_frame.h"
#include "yorn/yorn_playbook.h"
#include "yorn/yorn_score_caps.h"
#include "yorn/yorn_session_player_port.h"
#include "yorn/yorn_table_area.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/table/locator_keys.h"

namespace zolv {

class BidPanel;
class InteractiveHand;
class LedgerPanel;
class RoundScoreLine;
class TableBackdrop;
class YornFxLayer;
class YornHandOverBanner;
class YornKavroPrompt;
class YornMatchOverBanner;

struct YornPlayerGameScreenInputs : TableScreenInputs {
  std::unique_ptr<YornSessionPlayerPort> port;
  // Where each finished hand is reported (the app's reporter when empty).
  std::function<void(const YornHandReport&)> reportHand;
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

class YornPlayerGameScreen : public TableScreenFrame {
  Q_OBJECT

 public:
  static constexpr QRgb kBiddingLabelColor = 0xFF8A8F99;
  static constexpr int kReplayCutIndexWhenMissing = 24;
  static constexpr int kDeckSize = 48;

  explicit YornPlayerGameScreen(YornPlayerGameScreenInputs inputs, QWidget* parent = nullptr);
  ~YornPlayerGameScreen() override;

  // --- for the host, tools and tests ------------------------------------
  YornSessionPlayerPort& port() const { return static_cast<YornSessionPlayerPort&>(tablePort()); }
  const YornScreenDecisions& decisions() const { return decisions_; }
  bool spinnerShown() const { return !decisions_.hasPayload; }
  BidPanel* bidPanel() const;
  QString bidPanelKey() const { return bid_.key(); }
  YornKavroPrompt* kavroPrompt() const;
  YornHandOverBanner* handOverBanner() const;
  YornMatchOverBanner* matchOverBanner() const;
  QWidget* biddingLabel() const { return biddingLabel_; }
  YornTableArea* tableArea() const { return table_; }
  RoundScoreLine* scoreLine() const { return scoreLine_; }
  YornFxLayer* fxLayer() const { return fx_; }
  QWidget* handWidget() const;
  std::optional<QPoint> handCardCenter(const Card& card) const;
  const BidCapMemory& capMemory() const { return caps_; }
  QPointF feedVector() const { return feedVector_; }
  // The running beat's progress 0..1 (0 without a beat), from the event
  // player's remaining beat time: a paused beat (while sharing) holds still.
  double beatProgress() const;

  void shareMatchResult(int winnerTeam);
  void shareHandResult(const YornPlay& play);

 protected:
  void rebuild() override;
  void layoutFrame() override;
  void resetForRestart() override;
  void stopOwnParts() override;
  // A click on the own bid's layer beside its panel (the layer spans the
  // table's width) still reaches the seat under it.
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void decide();
  void syncTable();
  void syncOverlays();
  void syncHandOver();
  void syncScoreLine();
  void syncFx();
  void onFrame();
  void syncTicker();
  void measureFeedVector(std::int64_t beatId, std::optional<int> team, int points);
  void reportHandIfNeeded(const MatchViewPayload& target, const YornPlay& play, std::int64_t beatId);
  void placeBidPanel(int rowTop);
  void placeHandOver(int rowTop);
  void onHandPlay(const Card& card, std::optional<QPointF> fromGlobal);
  void act(YornAction action);

  // Lookups in the screen's coordinates; none when not laid out.
  std::optional<QPointF> centerOf(const LocatorKey& key) const;
  std::optional<QPointF> flightOrigin(int seat) const;

  std::function<void(const YornHandReport&)> reportHand_;
  HandSuitOrder suitOrder_;
  YornScreenDecisions decisions_;
  std::optional<yorn::PlayerView> view_;  // the last good view
  std::optional<yorn::MatchState> display_;

  std::optional<std::int64_t> feedBeatId_;
  QPointF feedVector_;
  BidCapMemory caps_;
  std::optional<QPointF> releasePoint_;

  FrameClock::ListenerId ticker_ = 0;

  YornTableKeys seatKeys_;
  std::array<LocatorKey, 2> stackKeys_;
  LocatorKey badgeKey_;
  LocatorKey ledgerBarKey_;
  LocatorKey handKey_;

  TableBackdrop* backdrop_ = nullptr;
  LedgerPanel* ledger_ = nullptr;
  RoundScoreLine* scoreLine_ = nullptr;
  YornTableArea* table_ = nullptr;
  InteractiveHand* hand_ = nullptr;
  YornFxLayer* fx_ = nullptr;
  QWidget* biddingLabel_ = nullptr;
  KeyedChild bid_;
  KeyedChild kavro_;
  KeyedChild handOver_;
  QRect tableRegion_;
};

}  // namespace zolv
