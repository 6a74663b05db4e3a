#pragma once

// The animation of the running beat of the four-player table, drawn over the
// whole table view: a card flying from a hand to its trick slot, the trick
// flying to its winner and scoring, the deal packets, the trump flying to its
// badge and the reveal of a deferred trump.
//
// It keeps no state: every frame is `paint(painter, inputs, lookups, t)` with
// t the running beat's progress (0..1). Positions come from the table's
// lookups in the layer's own coordinates and are asked again on every frame;
// an effect with a position that is none draws nothing for that frame.

#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "engine/types.h"
#include "multiplayer/protocol/payload.h"
#include "kavro/kavro_playbook.h"
#include "widgets/table/game_layout.h"

namespace zolv {

// Where things are, in the effect layer's coordinates (none: not laid out).
struct KavroFxLookups {
  std::function<std::optional<QPointF>(int seat)> flightOrigin;
  std::function<std::optional<QPointF>(int seat)> slotCenter;
  std::function<std::optional<QPointF>(int seat)> ringCenter;
  std::function<std::optional<QPointF>(int team, int dotIndex, int slots, bool alignEnd)> stackDotCenter;
  std::function<std::optional<QPointF>()> badgeCenter;
  std::function<std::optional<QPointF>()> handCenter;
};

struct KavroFxInputs {
  KavroPlayPtr play;           // the running beat's play (none: nothing drawn)
  MatchViewPayload target;     // the beat's target payload
  double durationMs = 0;       // the beat as armed (after pacing)
  int mySeat = 0;
  int dealerSeat = 0;          // of the presented view
  int hakemSeat = 0;
  std::vector<int> tricksWon;  // of the presented view, by team
  std::vector<int> trickPaintOrder;  // seats, bottom first
  std::map<int, Card> trickCards;    // the presented trick by seat
  GameLayout layout;
};

// The effect a play shows.
enum class KavroFx { none, cardFlight, trickCollect, dealBurst, trumpFlight, deferredReveal };
KavroFx kavroFxFor(const KavroPlay& play, int mySeat);

// The deal burst's start as a share of its beat: the last 920 ms of a longer
// beat, at once for a beat of at most 920 ms.
double dealBurstStart(double durationMs);

// A card's flight at beat progress t: flight progress p, eased e, scale and
// opacity (another seat's card fades in over the first quarter).
struct CardFlightFrame {
  double p = 0;
  double e = 0;
  double scale = 1;
  double opacity = 1;
};
CardFlightFrame cardFlightFrame(double durationMs, double t, bool mine, const GameLayout& layout);

// A won trick at beat progress t: the cards' flight q (0 while they rest) and
// the score packet's progress r.
struct TrickCollectFrame {
  double q = 0;
  double r = 0;
};
TrickCollectFrame trickCollectFrame(double t);

class KavroFxLayer : public QWidget {
  Q_OBJECT

 public:
  explicit KavroFxLayer(QWidget* parent = nullptr);

  void setInputs(KavroFxInputs inputs, KavroFxLookups lookups);
  void setProgress(double t);
  double progress() const { return t_; }
  const KavroFxInputs& inputs() const { return inputs_; }

  static void paint(QPainter& painter, QSizeF box, const KavroFxInputs& inputs, const KavroFxLookups& lookups,
                    double t);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  KavroFxInputs inputs_;
  KavroFxLookups lookups_;
  double t_ = 0;
};

}  // namespace zolv
