#pragma once

// The turn clock drawn around a seat's portrait: an ivory arc from twelve
// o'clock, clockwise, whose sweep is the share of the turn that remains.
//
// The ring reads the wall clock only when it is told a new expiry or length
// (`sync`): it sets its controller to the remaining share and runs it down
// to 0 over the remaining milliseconds, so the arc empties exactly at the
// expiry. Both the epoch clock and the frame clock can be injected, so a test
// steps a turn to any millisecond.

#include <QColor>
#include <QRgb>

#include <cstdint>
#include <functional>
#include <optional>

#include "widgets/paint/table_item.h"

class QPainter;

namespace zolv {

class AnimationController;
class FrameClock;

// Milliseconds since the epoch.
using EpochClock = std::function<std::int64_t()>;

struct TurnRingStyle {
  QColor color = QColor::fromRgba(0xFFF7F3EA);
  QColor trackColor = Qt::transparent;
  double strokeWidth = 2;
};

class TurnCountdownRing : public TableItem {
  Q_OBJECT

 public:
  // `clock` defaults to the system's epoch time, `frames` to the shared
  // frame clock.
  explicit TurnCountdownRing(double size, QWidget* parent = nullptr, EpochClock clock = {},
                             FrameClock* frames = nullptr);
  ~TurnCountdownRing() override;

  // Sets the turn; a change of either value restarts the countdown from the
  // clock's present time.
  void setTurn(std::optional<std::int64_t> expiresAt, std::optional<std::int64_t> durationMs);
  void setStyle(const TurnRingStyle& style);
  void setRingSize(double size);

  // The remaining share of the turn now shown (0..1).
  double fraction() const;

  // The share of a turn of `durationMs` that remains at `nowMs` when it
  // expires at `expiresAt`: clamp(max(expiresAt - now, 0) / max(duration, 1), 0, 1).
  static double remainingFraction(std::int64_t expiresAt, std::int64_t durationMs, std::int64_t nowMs);

  // Paints the ring of `fraction` in a `size` square at the origin.
  static void paint(QPainter& painter, double size, double fraction, const TurnRingStyle& style = {});

 Q_SIGNALS:
  void fractionChanged(double fraction);

 protected:
  void paintItem(QPainter& painter) override;

 private:
  void sync();

  double size_;
  EpochClock clock_;
  TurnRingStyle style_;
  AnimationController* controller_;
  std::optional<std::int64_t> expiresAt_;
  std::optional<std::int64_t> durationMs_;
};

}  // namespace zolv
