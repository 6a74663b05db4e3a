#pragma once

// The six-player table region: the six seats placed around the viewer, with
// their bids, turn mark and countdown, and one trick slot per seat holding
// that seat's card of the current trick. The area has no state of its own:
// the screen hands it every input on each rebuild and keeps the keys, so the
// effect layer can measure the rings, role marks and slots across rebuilds.

#include "engine/yorn/types.h"
#include "multiplayer/protocol/payload.h"
#include "player/banner_room.h"
#include "widgets/table/locator_keys.h"
#include "widgets/table/reaction_bubbles.h"
#include "widgets/table/seat_voice_source.h"
#include "yorn/yorn_playbook.h"

#include <QPointF>
#include <QSizeF>
#include <QWidget>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zolv {

class PlayingCardFace;
class SeatAvatar;

// The six places round the table, in the order the turn travels (each next
// seat sits one place further against the clock).
enum class YornSeatPos { bottom, bottomRight, topRight, top, topLeft, bottomLeft };
inline constexpr std::array<YornSeatPos, 6> kYornSeatPositions = {
    YornSeatPos::bottom, YornSeatPos::bottomRight, YornSeatPos::topRight,
    YornSeatPos::top,    YornSeatPos::topLeft,     YornSeatPos::bottomLeft};

// The seat shown at `pos` for a viewer at `mySeat`.
int yornSeatAt(YornSeatPos pos, int mySeat);

// Where a place's avatar and trick slot stand (box alignments of the region:
// -1 the left or top edge, 1 the right or bottom edge) and which way its
// reactions lean (toward the middle).
struct YornSeatPlacement {
  QPointF avatar;
  QPointF slot;
  QPointF nudge;
};
const YornSeatPlacement& yornSeatPlacement(YornSeatPos pos);

// The top-left corner of a `child`-sized box aligned at `align` in `region`:
// ((x + 1)/2 (W - w), (y + 1)/2 (H - h)), so a box at the edges stays inside.
QPointF boxAlignedTopLeft(QSizeF region, QSizeF child, QPointF align);

// The bid shown while a beat runs: the new bid during a bid beat, else the
// view's standing one.
std::optional<yorn::Bid> presentedHighestBid(const yorn::PlayerView& view, const YornPlay* play);

// The seat whose move the table waits for (or whose beat runs): the beat's
// seat for a bid, a pass or a trump ask; with no beat, the cutter, the bidder
// to speak, the player to play, or the bidder while a trump is asked.
std::optional<int> yornActiveSeat(const yorn::PlayerView& view, const YornPlay* play, bool beatRunning);

// The bid amount shown at `seat`: the bidder's once bidding is over, else
// the presented highest bid's seat; never at the seat whose bid is still in
// flight.
std::optional<int> yornShownBid(int seat, const yorn::PlayerView& view, const std::optional<yorn::Bid>& presented,
                                std::optional<int> animatingBidder);

struct YornTableAreaInputs {
  yorn::PlayerView view;
  const YornPlay* play = nullptr;  // the running beat's play, if any
  bool beatRunning = false;
  std::optional<yorn::PlayerView> targetView;  // the running beat's target view
  std::optional<TurnInfo> turn;
  int mySeat = 0;
  std::vector<PlayerInfo> roster;
  std::optional<std::string> ownAvatarAsset;
  bool trickSweep = false;
  std::optional<yorn::Bid> presentedHighestBid;
  std::optional<int> animatingBidder;
  std::map<int, ActiveEmote> emotes;
  std::map<int, ActiveSticker> stickers;
  // Voice (online): each seat's voice identity and its server mute flag, and
  // the table's voice chat; none offline, and then no seat shows voice.
  std::map<int, QString> userIds;
  std::map<int, bool> muted;
  const SeatVoiceSource* voice = nullptr;
};

// A seat's voice marks: speaking, its microphone off (a seat with an identity
// but no flag counts as off) and muted by the user here; all false for a
// seat without a voice identity.
struct YornSeatVoice {
  bool speaking = false;
  bool muted = false;
  bool locallyMuted = false;
};
YornSeatVoice yornSeatVoice(const YornTableAreaInputs& in, int seat);

// Keys the screen makes once, by seat 0..5.
struct YornTableKeys {
  std::array<LocatorKey, 6> ring;
  std::array<LocatorKey, 6> roleMark;
  std::array<LocatorKey, 6> slot;
};

// The own seat's bid gives way to the match banner's lines
// (`OwnMarkUnderBanner`).
class YornTableArea : public QWidget, public OwnMarkUnderBanner {
  Q_OBJECT

 public:
  YornTableArea(const YornTableKeys& keys, QWidget* parent = nullptr);

  void setInputs(YornTableAreaInputs inputs);
  const YornTableAreaInputs& inputs() const { return inputs_; }

  SeatAvatar* seatWidget(int seat) const;
  // The slot box of a seat (always present) and its card, if shown.
  QWidget* slotWidget(int seat) const;
  std::optional<Card> slotCard(int seat) const;
  // A tap at `point` (this widget's coordinates): true when it lands on
  // another seat's avatar, which is then reported as tapped.
  bool tapAt(QPointF point);

 Q_SIGNALS:
  // A tap on another seat's avatar.
  void seatTapped(int seat);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The seats let the pointer through (their bubbles reach over the table),
  // so a click on one arrives here.
  void mouseReleaseEvent(QMouseEvent* event) override;
  const SeatAvatar* ownSeat() const override;
  void showSeats() override { rebuild(); }

 private:
  void rebuild();
  void relayout();

  YornTableKeys keys_;
  YornTableAreaInputs inputs_;
  std::array<SeatAvatar*, 6> seats_{};
  std::array<QWidget*, 6> slots_{};
  std::array<PlayingCardFace*, 6> cards_{};
  std::array<std::optional<Card>, 6> slotCards_{};
  double seatScale_ = 1;
};

}  // namespace zolv
