#pragma once

// The table's responsive metrics and card sizes, and the dealt packet.
//
// Every table piece sizes itself from the window: `GameLayout::of(widget)`
// reads the size of the widget's window and is computed on every call (pure
// arithmetic, nothing cached), so pieces may call it whenever they lay out.

#include <QPointer>
#include <QSizeF>

#include <functional>

#include "widgets/paint/table_item.h"

namespace zolv {

struct CardSize {
  double width = 0;
  double height = 0;

  // Width and height multiplied by `factor` (a factor of exactly 1 gives an
  // identical size).
  CardSize scaled(double factor) const;
  QSizeF toSize() const { return QSizeF(width, height); }

  friend bool operator==(const CardSize&, const CardSize&) = default;
};

inline constexpr CardSize kTableCardBase{60, 84};
inline constexpr CardSize kHandCardBase{66, 92.4};

struct GameLayout {
  double scale = 1;        // clamp(s, 0.72, 1): cards and card-based pieces
  double badgeSize = 36;   // trump badge, trump flights, score-line height, bid figure
  double dotSize = 16;     // dots of a team stack
  double dotGap = 6;       // gap between those dots
  double badgeGap = 14;    // gap between the score line's stacks and its badge
  double avatarScale = 1;  // clamp(s, 1, 1.25): seat avatars

  // The metrics for the window that holds `context` (a programming fault
  // without one).
  static GameLayout of(const QWidget* context);
  // The metrics for a window of `windowSize` logical pixels.
  static GameLayout forWindow(QSizeF windowSize);

  CardSize tableCard() const { return kTableCardBase.scaled(scale); }
  CardSize handCard() const { return kHandCardBase.scaled(scale); }
};

// Calls `onChange` when `widget` is shown and whenever the window that holds
// it is resized, so that a piece sized by `GameLayout::of` follows its
// window. It lives as the widget's child.
class WindowSizeFollower : public QObject {
  Q_OBJECT

 public:
  WindowSizeFollower(QWidget* widget, std::function<void()> onChange);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* widget_;
  QPointer<QWidget> window_;
  std::function<void()> onChange_;
};

// A small stack of three table-size card backs, as dealt or handed over: a
// box (w + d) x (h + d) with d = 6 * scale, the bottom back at (d, d), the
// middle one at (d / 2, d / 2) and the top one at (0, 0). It follows its
// window's size.
class DealPacketVisual : public TableItem {
  Q_OBJECT

 public:
  explicit DealPacketVisual(QWidget* parent = nullptr);

  // The packet's box for `layout`.
  static QSizeF boxSizeFor(const GameLayout& layout);
  // Paints the packet for `layout` with its box at the painter's origin.
  static void paint(QPainter& painter, const GameLayout& layout);

 protected:
  void paintItem(QPainter& painter) override;

 private:
  void relayout();

  GameLayout layout_;
};

}  // namespace zolv
