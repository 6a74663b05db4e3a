#pragma once

// The moving parts of one six-player beat, drawn over the whole screen: a
// card flying into its slot, a won trick sweeping to its winner and its
// score packet to the stack, the deal's packets, a bid flying to the badge,
// the "Pass" and "trump?" chips and another bidder's trump flying to the
// badge. Every frame is a pure function of the beat's progress and of the
// positions the screen measures, so the layer keeps no state of its own.

#include "engine/yorn/types.h"
#include "yorn/yorn_playbook.h"
#include "yorn/yorn_score_caps.h"
#include "widgets/table/game_layout.h"

#include <QPointF>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QPainter;

namespace zolv {

// Positions in the layer's coordinates, none when not laid out.
struct YornFxLookups {
  std::function<std::optional<QPointF>(int seat)> flightOrigin;
  std::function<std::optional<QPointF>(int seat)> slotCenter;
  std::function<std::optional<QPointF>(int seat)> ringCenter;
  std::function<std::optional<QPointF>(int seat)> roleCenter;
  std::function<std::optional<QPointF>(int team, int dotIndex, int slots, bool alignEnd)> stackDotCenter;
  std::function<std::optional<QPointF>()> badgeCenter;
  std::function<std::optional<QPointF>()> handCenter;
};

struct YornFxInputs {
  YornPlayPtr play;
  int durationMs = 0;
  std::optional<yorn::PlayerView> targetView;  // the beat's target
  int mySeat = 0;
  int dealerSeat = 0;
  std::vector<int> tricksWon;  // per team, of the presented view
  StackCaps caps;
  YornFxLookups at;
  std::vector<int> trickPaintOrder;
  std::map<int, Card> trickCards;
  GameLayout layout;
};

// The speech chip's box: 56 x 28 for a short word ("Pass"), 72 x 28 else.
QSizeF yornSpeechChipSize(const QString& text);
// The chip at full size with its box centred on the origin.
void paintYornSpeechChip(QPainter& painter, const QString& text);

// Draws the beat at progress `t` (0..1) in the layer's coordinates.
void paintYornFx(QPainter& painter, const YornFxInputs& inputs, double t);

class YornFxLayer : public QWidget {
  Q_OBJECT

 public:
  explicit YornFxLayer(QWidget* parent = nullptr);

  void setInputs(YornFxInputs inputs);
  void setProgress(double t);
  double progress() const { return t_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  YornFxInputs inputs_;
  double t_ = 0;
};

}  // namespace zolv
