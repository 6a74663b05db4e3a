#pragma once

// Flights into the trump badge.
//
// TrumpFlyOverlay: a badge, or a large glowing number, flying from one point
// to another as its progress runs from 0 to 1 (ease-in-out cubic). A suit or
// a label flies as a trump badge that shrinks from max(1.4 x badge size, 56)
// to the badge size; an amount alone (a bid) flies as the number, shrinking
// to 28. The trump prompts fly their pick with it, the bid panel a bid, and
// the game screens the declarations and deferrals of other players.
//
// BidOrbFlyOverlay: a small bright white orb that carries a six-player bid
// into the badge, shrinking on the way and fading out over the last 15 % of
// its eased path.
//
// Both are layers over the table in whose coordinates `from` and `to` are
// given; they ignore pointers.

#include <QPointF>

#include "widgets/table/progress_overlay.h"
#include "widgets/table/suit_bid_badge.h"

namespace zolv {

class TrumpFlyOverlay : public ProgressOverlay {
  Q_OBJECT

 public:
  TrumpFlyOverlay(BadgeContent content, QPointF from, QPointF to, QWidget* parent = nullptr);

  const BadgeContent& content() const { return content_; }
  QPointF from() const { return from_; }
  QPointF to() const { return to_; }
  void setContent(const BadgeContent& content);
  void setEnds(QPointF from, QPointF to);

  // An amount with neither suit nor label flies as a bare number.
  static bool amountMode(const BadgeContent& content);

  struct Frame {
    QPointF center;
    double size = 0;  // side of the flying square
  };
  // Where the flight is at `progress` (clamped to 0..1) for a table whose
  // badge size is `badgeSize`.
  static Frame frameAt(const BadgeContent& content, double progress, QPointF from, QPointF to, double badgeSize);
  // Font size of the flying number in a square of side `size`.
  static double amountTextSize(double size);

  static void paint(QPainter& painter, const BadgeContent& content, double progress, QPointF from, QPointF to,
                    double badgeSize);

 protected:
  void paintOverlay(QPainter& painter, double progress) override;

 private:
  BadgeContent content_;
  QPointF from_;
  QPointF to_;
};

class BidOrbFlyOverlay : public ProgressOverlay {
  Q_OBJECT

 public:
  // The six-player screen flies an orb from 18 across down to 10.
  BidOrbFlyOverlay(QPointF from, QPointF to, double startDiameter = 18, double endDiameter = 10,
                   QWidget* parent = nullptr);

  void setEnds(QPointF from, QPointF to);

  struct Frame {
    QPointF center;
    double diameter = 0;
    double opacity = 0;
  };
  static Frame frameAt(double progress, QPointF from, QPointF to, double startDiameter, double endDiameter);

  static void paint(QPainter& painter, double progress, QPointF from, QPointF to, double startDiameter,
                    double endDiameter);

 protected:
  void paintOverlay(QPainter& painter, double progress) override;

 private:
  QPointF from_;
  QPointF to_;
  double startDiameter_;
  double endDiameter_;
};

}  // namespace zolv
