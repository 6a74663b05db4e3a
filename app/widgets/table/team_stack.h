#pragma once

// A team's tricks of the round as a row of dots: the stacks on either side of
// the trump badge in the round score line.
//
// Dot index 0 is the inner dot, beside the badge, so a stack fills from the
// badge outwards. The left-hand stack is packed against its right end
// (`alignEnd`), the right-hand one against its left end; the box always has
// room for 8 dots. In the six-player game the stacks take the bid's caps as
// their sizes and can emerge from the badge when a bid is made.

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QSizeF>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "widgets/paint/eased_value.h"
#include "widgets/table/locator_keys.h"
#include "widgets/paint/table_item.h"

class QPainter;

namespace zolv {

inline constexpr int kTeamStackMaxSlots = 8;

// The number of dots: the capacity when given and above 0, else the length,
// clamped to 1..8.
int teamStackSlots(std::optional<int> capacity, int length);
// The emergence (0..1) of dot `index` of `slots` at emergence `progress`:
// each dot starts 0.07 of the progress after the one inside it.
double stackEmergeT(int index, int slots, double progress);
// The screen point of the centre of dot `dotIndex` (clamped to the slots) of
// the stack laid out behind `key`, or none when it is not laid out or
// `slots` < 1.
std::optional<QPointF> teamStackDotCenterGlobal(bool alignEnd, int dotIndex, int slots, const LocatorKey& key);

// The box of a stack: 8 dots and 7 gaps wide, one dot high.
QSizeF teamStackBoxSize(double dotSize, double dotGap);

struct TeamStackInputs {
  QColor color;
  int count = 0;
  std::optional<int> capacity;
  bool alignEnd = false;
  double dotSize = 16;
  double dotGap = 6;
  std::optional<double> emergence;  // progress of the emergence from the badge
  double emergenceTravel = 0;       // from the inner dot to the badge's centre
};

// A dot between empty (0) and filled (1), and its scale.
struct DotLook {
  double fill = 0;
  double scale = 0.85;
};
DotLook settledDotLook(bool filled);

// The eased looks of a stack's dots (280 ms: colour and border ease-out, the
// scale ease-out-back), indexed from the inner dot.
class TeamStackMotion : public QObject {
  Q_OBJECT

 public:
  explicit TeamStackMotion(QObject* parent = nullptr, FrameClock* clock = nullptr);
  ~TeamStackMotion() override;

  // The first call shows its looks at once; later ones ease.
  void setFilled(int slots, int filled);
  std::vector<DotLook> looks() const;

 Q_SIGNALS:
  void changed();

 private:
  struct Dot;
  std::array<std::unique_ptr<Dot>, kTeamStackMaxSlots> dots_;
  bool shown_ = false;
};

class TeamStack : public TableItem {
  Q_OBJECT

 public:
  explicit TeamStack(QWidget* parent = nullptr, FrameClock* clock = nullptr);

  void setInputs(const TeamStackInputs& inputs);
  const TeamStackInputs& inputs() const { return inputs_; }
  std::vector<DotLook> dotLooks() const { return motion_.looks(); }

  // Paints the stack's box at the origin; `looks` (from the inner dot) are
  // the eased dots, none for the settled ones.
  static void paint(QPainter& painter, const TeamStackInputs& inputs, const std::vector<DotLook>* looks = nullptr);
  // One dot centred on `center`.
  static void paintDot(QPainter& painter, QPointF center, const QColor& color, double size, const DotLook& look,
                       double opacity = 1);
  // The centre of dot `index` in the stack's box (no emergence).
  static QPointF dotCenter(const TeamStackInputs& inputs, int index);
  static double glowReach(double dotSize);

 protected:
  void paintItem(QPainter& painter) override;

 private:
  TeamStackInputs inputs_;
  TeamStackMotion motion_;
};

}  // namespace zolv
