#pragma once

// The four-player game screen: one running match shown to the local player,
// who cuts, names or defers the trump and plays cards from it. It stands in
// the table frame (`TableScreenFrame`: presentation, menu, toast, reactions,
// cut overlay, share, quit and restart) and sends every decision through
// `EventPlayer::act`; it never calls the session itself.
//
// The table itself (backdrop, score panel and line, seats and felt, hand,
// banners, effect layer) is one `KavroTableView` over the event player; the
// screen puts its own prompt over it: the trump choice.

#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "engine/format.h"
#include "engine/types.h"
#include "player/keyed_child.h"
#include "player/table_screen_frame.h"
#include "kavro/kavro_session_player_port.h"
#include "kavro/kavro_playbook.h"

namespace zolv {

class KavroTableView;
class MatchOverBanner;
class RoundOverBanner;
class TrumpPrompt;
struct KavroTableViewInputs;

struct PlayerGameScreenInputs : TableScreenInputs {
  std::unique_ptr<KavroSessionPlayerPort> port;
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

class PlayerGameScreen : public TableScreenFrame {
  Q_OBJECT

 public:
  static constexpr int kReplayCutIndexWhenMissing = 26;

  explicit PlayerGameScreen(PlayerGameScreenInputs inputs, QWidget* parent = nullptr);
  ~PlayerGameScreen() override;

  // --- for the host, tools and tests ------------------------------------
  KavroSessionPlayerPort& port() const { return static_cast<KavroSessionPlayerPort&>(tablePort()); }
  const KavroScreenDecisions& decisions() const { return decisions_; }
  bool spinnerShown() const { return !decisions_.hasPayload; }
  TrumpPrompt* trumpPrompt() const;
  QString trumpPromptKey() const { return trump_.key(); }
  KavroTableView* tableView() const { return view_; }
  RoundOverBanner* roundOverBanner() const;
  MatchOverBanner* matchOverBanner() const;
  // The hand's widget and where a card of it is, in the screen's coordinates.
  QWidget* handWidget() const;
  std::optional<QPoint> handCardCenter(const Card& card) const;

  void shareMatchResult(std::array<int, 2> roundWins, int winnerTeam);
  void shareRoundResult(const KavroPlay& play);

 protected:
  void rebuild() override;
  void layoutFrame() override;
  void stopOwnParts() override;
  // Beside the trump prompt's panel, a click is the table's.
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void placeBanners();
  KavroTableViewInputs tableInputs() const;
  void setTableCallbacks();
  void decide();
  void syncOverlays();
  void reportRoundIfNeeded(const KavroPlay& play, std::int64_t beatId, const MatchViewPayload& target);
  void shareMatchFromBanner();
  void act(KavroAction action);

  KavroScreenDecisions decisions_;
  KavroTableView* view_ = nullptr;
  KeyedChild trump_;
};

}  // namespace zolv
