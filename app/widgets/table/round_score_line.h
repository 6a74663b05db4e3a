#pragma once

// The round's score line: the two teams' trick stacks on either side of the
// trump badge, the viewer's team on the left.
//
// Three modes: still; emerging (the stacks grow out of the badge when a bid
// sets their caps, redrawn at each progress given); and feeding (at the end
// of a round the line fades, the winning stack condenses into a bright orb
// and the orb travels along the feed vector to the score panel). Every motion
// is a pure function of the progress the screen hands in; only the dots'
// changes of look are eased by themselves. The line stands kInset from each
// side of the table; its row is scaled down, never up, to fit its width.

#include <QColor>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QString>

#include <optional>

#include "engine/types.h"
#include "widgets/table/locator_keys.h"
#include "widgets/table/team_stack.h"

class QPainter;

namespace zolv {

struct RoundScoreLineInputs {
  QColor leftColor;
  QColor rightColor;
  int leftCount = 0;
  int rightCount = 0;
  std::optional<int> leftCapacity;
  std::optional<int> rightCapacity;
  std::optional<Suit> trumpSuit;
  std::optional<QString> badgeLabel;   // shown without a suit ("11th", "13th")
  std::optional<double> feedProgress;  // the round-end feed
  QPointF feedVector;                  // from the fed stack's centre to the target (screen pixels)
  std::optional<bool> feedFromLeft;    // none: the left stack
  std::optional<double> emergence;     // the stacks' emergence from the badge
};

// The row's measures for a table's layout.
struct RoundScoreLineMetrics {
  double badge = 36;   // U
  double badgeGap = 14;  // P
  double dot = 16;     // D
  double dotGap = 6;   // g

  double stackWidth() const;   // S = 8 D + 7 g
  double rowHeight() const;    // R = max(D, U)
  double naturalWidth() const; // 2 S + 2 P + U
  // k = min(available / natural, 1)
  double fitScale(double availableWidth) const;
};

// The feed at progress t: line fade A, condense F, travel M, and the orb's opacity.
struct RoundFeedFrame {
  double fade = 0;
  double condense = 0;
  double travel = 0;
  double orbOpacity = 0;
  bool orbShown = false;
};
RoundFeedFrame roundFeedFrame(double progress);

class RoundScoreLine : public QWidget {
  Q_OBJECT

 public:
  explicit RoundScoreLine(QWidget* parent = nullptr, FrameClock* clock = nullptr);
  ~RoundScoreLine() override;

  void setInputs(const RoundScoreLineInputs& inputs);
  const RoundScoreLineInputs& inputs() const { return inputs_; }
  void setKeys(std::optional<LocatorKey> leftStack, std::optional<LocatorKey> rightStack,
               std::optional<LocatorKey> badge);

  // The line's box on a table `tableWidth` wide: kInset from each side,
  // `height` high from `top`.
  static QRect slotIn(int tableWidth, int top, int height);
  static constexpr int kInset = 46;

  RoundScoreLineMetrics metrics() const;
  // The row's scale and where its natural box stands in the widget.
  double fitScale() const;
  QPointF rowOrigin() const;
  // In the widget's coordinates (after scaling).
  QRectF leftStackRect() const;
  QRectF rightStackRect() const;
  QRectF badgeRect() const;

  QSize sizeHint() const override;

  // Paints the line in a box `width` wide at the painter's origin (dots
  // settled, the orb drawn wherever the feed puts it).
  static void paint(QPainter& painter, double width, const RoundScoreLineMetrics& metrics,
                    const RoundScoreLineInputs& inputs, const std::vector<DotLook>* leftLooks = nullptr,
                    const std::vector<DotLook>* rightLooks = nullptr, bool drawOrb = true);
  // The feed's orb alone, for a line whose box starts at `lineOrigin`.
  static void paintFeedOrb(QPainter& painter, QPointF lineOrigin, double width, const RoundScoreLineMetrics& metrics,
                           const RoundScoreLineInputs& inputs);
  // Where the feed's orb is centred, in the same coordinates; none while it
  // is not shown.
  static std::optional<QPointF> feedOrbCenter(double width, const RoundScoreLineMetrics& metrics,
                                              const RoundScoreLineInputs& inputs);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  class OrbLayer;
  void syncOrbLayer();

  RoundScoreLineInputs inputs_;
  TeamStackMotion leftDots_;
  TeamStackMotion rightDots_;
  std::optional<LocatorKey> leftKey_;
  std::optional<LocatorKey> rightKey_;
  std::optional<LocatorKey> badgeKey_;
  QPointer<OrbLayer> orbLayer_;
};

}  // namespace zolv
