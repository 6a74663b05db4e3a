#pragma once

// The four-player table between the score panel and the hand: the four seats
// placed around the felt relative to the viewer, and the felt with the
// current trick, one slot per seat.
//
// Both are views without state of their own: the table view rebuilds them
// from the presented payload and the running beat, and owns every key they
// carry. The seat rings and trick slots they lay out are the anchors that the
// effect layer measures, so the slots exist even when empty.

#include <QObject>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "engine/types.h"
#include "multiplayer/protocol/payload.h"
#include "kavro/kavro_playbook.h"
#include "player/banner_room.h"
#include "widgets/table/game_layout.h"
#include "widgets/table/locator_keys.h"
#include "widgets/table/reaction_bubbles.h"
#include "widgets/table/seat_avatar.h"
#include "widgets/table/seat_voice_source.h"

namespace zolv {

// The seat at `relative` places from `mySeat` ((seat - mySeat) & 3): 0 me at
// the bottom, 1 left, 2 across at the top, 3 right.
int seatAt(int mySeat, int relative);
// Where the seat's card lies on the felt (a point of the unit square).
QPointF trickSlotAlignment(int seat, int mySeat);

struct KavroTableAreaInputs {
  PlayerView view;                    // the presented view
  KavroPlayPtr play;                  // the running beat's play, none between beats
  std::optional<PlayerView> beatTarget;  // the running beat's target view
  std::optional<TurnInfo> turn;
  int mySeat = 0;
  std::vector<PlayerInfo> players;
  std::optional<QString> ownAvatarPath;
  bool trickCollect = false;          // a trickWon beat with a winner runs
  std::optional<int> sweepTeam;       // the team whose kot or gKot is being shown
  std::map<int, ActiveEmote> emotes;
  std::map<int, ActiveSticker> stickers;
  std::map<int, QString> userIds;
  std::map<int, bool> muted;
  const SeatVoiceSource* voice = nullptr;
};

// What a seat shows, as decided from the inputs (tests read it).
struct SeatLook {
  QString name;
  bool isBot = false;
  bool active = false;
  bool hakem = false;
  std::optional<std::int64_t> expiresAt;
  std::optional<std::int64_t> durationMs;
  bool glow = false;
  bool speaking = false;
  bool muted = false;
  bool locallyMuted = false;
};
// The active seat: only between beats; the hakem while cutting or choosing
// trump, the turn seat while playing.
std::optional<int> kavroActiveSeat(const KavroTableAreaInputs& in);
SeatLook kavroSeatLook(const KavroTableAreaInputs& in, int seat);
// The card each seat shows on the felt now (none: the slot is empty), and
// whether it carries the gold glow.
struct FeltCard {
  Card card;
  bool gold = false;
};
std::map<int, FeltCard> kavroFeltCards(const KavroTableAreaInputs& in);

// The own seat's halo gives way to the match banner's lines
// (`OwnMarkUnderBanner`).
class KavroTableArea : public QWidget, public OwnMarkUnderBanner {
  Q_OBJECT

 public:
  explicit KavroTableArea(QWidget* parent = nullptr);

  // Keys made once by the table view: the seats' avatar rings and trick slots.
  void setKeys(std::array<LocatorKey, 4> ringKeys, std::array<LocatorKey, 4> slotKeys);
  void setLayout(const GameLayout& layout);
  void setInputs(KavroTableAreaInputs inputs);
  const KavroTableAreaInputs& inputs() const { return inputs_; }

  SeatAvatar* seatWidget(int seat) const;
  // Seat slot boxes in this widget's coordinates.
  QRectF slotRect(int seat) const;
  QRectF feltRect() const { return felt_; }
  // The seats' scale: the layout's, or less in a short table.
  double seatScale() const { return seatScale_; }
  // What the own seat shows (its portrait, its name as written and the role
  // mark above it), in this widget's coordinates.
  QRectF ownSeatShown() const;

 Q_SIGNALS:
  // The seats were placed or changed what they show.
  void seatsChanged();

 public:

  // Called with the seat when another seat is tapped.
  std::function<void(int seat)> onSeatTap;
  // A tap at `point` (this widget's coordinates): true when it lands on
  // another seat's avatar, which is then reported through `onSeatTap`.
  bool tapAt(QPointF point);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The seats let the pointer through (their bubbles reach over the table),
  // so a click on one arrives here.
  void mouseReleaseEvent(QMouseEvent* event) override;
  const SeatAvatar* ownSeat() const override;
  void showSeats() override;

 private:
  void relayout();
  void applySeats();

  KavroTableAreaInputs inputs_;
  GameLayout layout_;
  std::array<SeatAvatar*, 4> seats_{};
  std::optional<std::array<LocatorKey, 4>> ringKeys_;
  std::optional<std::array<LocatorKey, 4>> slotKeys_;
  QRectF felt_;
  double seatScale_ = 1;
  double reachX_ = 0;  // how far the cards may stand from the felt's centre
  double reachY_ = 0;
};

}  // namespace zolv
