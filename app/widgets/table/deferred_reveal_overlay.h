#pragma once

// The reveal of a deferred trump on the four-player table.
//
// The card that fixes the trump (the hakem's 11th or 13th) travels from the
// hakem to the middle of the table, rests there, and travels back, while its
// large pip lifts off and flies into the trump badge, turning from the card's
// suit colour and tilt into the badge's ink and upright glyph, so that it
// lands looking exactly like the trump badge. The screen drives it with the
// progress of the reveal beat (`TableDurations::kTrumpRevealedMs`); it
// ignores pointers.

#include <QColor>
#include <QPointF>

#include <optional>

#include "engine/types.h"
#include "widgets/table/game_layout.h"
#include "widgets/table/progress_overlay.h"
#include "widgets/table/table_durations.h"

namespace zolv {

class DeferredRevealOverlay : public ProgressOverlay {
  Q_OBJECT

 public:
  DeferredRevealOverlay(const Card& card, QPointF from, QPointF middle, QPointF to, QWidget* parent = nullptr);

  const Card& card() const { return card_; }
  void setCard(const Card& card);
  void setPoints(QPointF from, QPointF middle, QPointF to);

  // The card arrives at 650 ms and leaves at 1350 ms of the beat
  // (`TableDurations::kTrumpRevealedMs`).
  static constexpr double kArrive = 650.0 / TableDurations::kTrumpRevealedMs;
  static constexpr double kLeave = 1350.0 / TableDurations::kTrumpRevealedMs;

  struct Pip {
    QPointF center;     // before the optical drop
    double size = 0;
    QColor color;
    double scale = 1;
    double rotation = 0;  // radians
    double drop = 0;      // moved down by this much
  };
  struct Frame {
    QPointF cardCenter;
    std::optional<Pip> pip;  // only once the card has left the middle
  };
  // The moment `progress` (clamped to 0..1) of a reveal with `card` cards of
  // the table's card size and its badge size.
  static Frame frameAt(const Card& card, double progress, QPointF from, QPointF middle, QPointF to, CardSize cardSize,
                       double badgeSize);

  static void paint(QPainter& painter, const Card& card, double progress, QPointF from, QPointF middle, QPointF to,
                    CardSize cardSize, double badgeSize);

 protected:
  void paintOverlay(QPainter& painter, double progress) override;

 private:
  Card card_;
  QPointF from_;
  QPointF middle_;
  QPointF to_;
};

}  // namespace zolv
