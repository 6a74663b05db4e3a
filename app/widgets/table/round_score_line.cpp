/*
 * Paints a row of two team dot stacks on either side of a trump badge, scaled down to fit a given
 * width, and animates the round-end feed, where the fed stack condenses into an orb that travels
 * along a vector. The static paint, paintFeedOrb and feedOrbCenter work only from metrics and
 * inputs. The widget adds metrics from GameLayout and dot looks from two TeamStackMotion objects,
 * and it publishes its stack and badge rectangles to the LocatorRegistry. While the orb is shown,
 * an OrbLayer over the whole window paints it, and the line paints only the row.
 */
#include "widgets/table/round_score_line.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "widgets/paint/curves.h"
#include "widgets/table/energy_orb.h"
#include "widgets/table/game_layout.h"
#include "widgets/table/suit_bid_badge.h"

namespace zolv {

namespace {

// The progress is clamped to [0, 1], so a phase value before or after its window stays at the
// curve's start or end.
double eased(const QEasingCurve& curve, double x) { return curve.valueForProgress(std::clamp(x, 0.0, 1.0)); }

// Builds one side's TeamStack inputs. Only the left stack is end-aligned. Emergence is copied only
// when asked for. The travel is half a badge plus one gap, which is 36 / 2 + 14 = 32 with the
// default metrics.
TeamStackInputs stackInputs(const RoundScoreLineMetrics& m, const RoundScoreLineInputs& in, bool left,
                            bool withEmergence) {
  TeamStackInputs s;
  s.color = left ? in.leftColor : in.rightColor;
  s.count = left ? in.leftCount : in.rightCount;
  s.capacity = left ? in.leftCapacity : in.rightCapacity;
  s.alignEnd = left;
  s.dotSize = m.dot;
  s.dotGap = m.dotGap;
  if (withEmergence) s.emergence = in.emergence;
  s.emergenceTravel = m.badge / 2 + m.badgeGap;
  return s;
}

// When no side is given, the left stack is the fed one.
bool feedsLeft(const RoundScoreLineInputs& in) { return in.feedFromLeft.value_or(true); }

// The fed stack's centre in the row's natural coordinates.
QPointF fedStackCenter(const RoundScoreLineMetrics& m, bool left) {
  const double s = m.stackWidth();
  // The right stack starts after the left stack, a gap, the badge and a second gap. Its centre is
  // half a stack width further on.
  const double x = left ? s / 2 : s + m.badgeGap + m.badge + m.badgeGap + s / 2;
  return QPointF(x, m.rowHeight() / 2);
}

// The row in natural coordinates at the origin; opacities per part.
void paintRow(QPainter& painter, const RoundScoreLineMetrics& m, const RoundScoreLineInputs& in,
              const std::vector<DotLook>* leftLooks, const std::vector<DotLook>* rightLooks, double leftOpacity,
              double badgeOpacity, double rightOpacity, bool withEmergence) {
  const double r = m.rowHeight();
  const double s = m.stackWidth();
  // Opacity is multiplied, not set, so a caller's opacity still applies. A part at zero opacity is
  // skipped. The dots are centred vertically in the row height.
  const auto stack = [&](bool left, double x, double opacity, const std::vector<DotLook>* looks) {
    if (opacity <= 0) return;
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.translate(x, (r - m.dot) / 2);
    TeamStack::paint(painter, stackInputs(m, in, left, withEmergence), looks);
    painter.restore();
  };
  stack(true, 0, leftOpacity, leftLooks);
  // This offset, S + 2P + U, must match rightStackRect, or registered locations drift from what is
  // drawn.
  stack(false, s + 2 * m.badgeGap + m.badge, rightOpacity, rightLooks);
  if (badgeOpacity > 0) {
    painter.save();
    painter.setOpacity(painter.opacity() * badgeOpacity);
    // The badge sits one gap past the left stack, centred vertically in the row.
    painter.translate(s + m.badgeGap, (r - m.badge) / 2);
    BadgeContent content;
    content.suit = in.trumpSuit;
    content.label = in.badgeLabel;
    SuitBidBadge::paint(painter, content, m.badge);
    painter.restore();
  }
}

}  // namespace

double RoundScoreLineMetrics::stackWidth() const { return teamStackBoxSize(dot, dotGap).width(); }
double RoundScoreLineMetrics::rowHeight() const { return std::max(dot, badge); }
double RoundScoreLineMetrics::naturalWidth() const { return 2 * stackWidth() + 2 * badgeGap + badge; }
// The scale is never above 1. For example, a natural width of 400 in 300 available gives 0.75. A
// zero natural width gives 1 rather than dividing by zero.
double RoundScoreLineMetrics::fitScale(double availableWidth) const {
  const double natural = naturalWidth();
  return natural > 0 ? std::min(availableWidth / natural, 1.0) : 1.0;
}

// Each phase eases over its own window of t. Fade runs from 0.06 to 0.34, condense from 0.08 to
// 0.22, and travel from 0.18 to 0.61. For example, at t = 0.15 condense is easeIn(0.5).
RoundFeedFrame roundFeedFrame(double progress) {
  const double t = std::clamp(progress, 0.0, 1.0);
  RoundFeedFrame f;
  f.fade = eased(curves::easeIn(), (t - 0.06) / 0.28);
  f.condense = eased(curves::easeIn(), (t - 0.08) / 0.14);
  f.travel = eased(curves::easeInOutCubic(), (t - 0.18) / 0.43);
  f.orbShown = f.condense > 0 && f.travel < 1;
  // While condensing, the orb's opacity follows condense. It then stays at 1 until travel reaches
  // 0.78, and after that it falls linearly, reaching 0 when travel is 1. For example, travel 0.89
  // gives 1 - 0.11 / 0.22 = 0.5.
  f.orbOpacity = f.condense < 1 ? f.condense : 1 - std::clamp((f.travel - 0.78) / 0.22, 0.0, 1.0);
  return f;
}

void RoundScoreLine::paint(QPainter& painter, double width, const RoundScoreLineMetrics& m,
                           const RoundScoreLineInputs& in, const std::vector<DotLook>* leftLooks,
                           const std::vector<DotLook>* rightLooks, bool drawOrb) {
  const double k = m.fitScale(width);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Centres the scaled row. With a natural width of 400, a width of 500 gives k = 1 and an offset
  // of 50. A width of 300 gives k = 0.75 and an offset of 0.
  painter.translate((width - m.naturalWidth() * k) / 2, 0);
  painter.scale(k, k);
  if (!in.feedProgress) {
    // Without a feed, every part is fully opaque and emergence applies.
    paintRow(painter, m, in, leftLooks, rightLooks, 1, 1, 1, true);
  } else {
    const RoundFeedFrame f = roundFeedFrame(*in.feedProgress);
    const bool left = feedsLeft(in);
    // The fed stack fades as it condenses. The other stack and the badge follow the line's fade.
    // Emergence is left out during a feed.
    const double fed = std::clamp(1 - f.condense, 0.0, 1.0);
    const double rest = std::clamp(1 - f.fade, 0.0, 1.0);
    paintRow(painter, m, in, leftLooks, rightLooks, left ? fed : rest, rest, left ? rest : fed, false);
  }
  painter.restore();
  // The orb is drawn after the restore because paintFeedOrb applies its own translation and scale
  // for the same width.
  if (drawOrb) paintFeedOrb(painter, QPointF(0, 0), width, m, in);
}

void RoundScoreLine::paintFeedOrb(QPainter& painter, QPointF lineOrigin, double width,
                                  const RoundScoreLineMetrics& m, const RoundScoreLineInputs& in) {
  const auto center = feedOrbCenter(width, m, in);
  if (!center) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Dereferencing feedProgress here holds because a centre is only returned when a feed is in
  // progress.
  painter.setOpacity(painter.opacity() * roundFeedFrame(*in.feedProgress).orbOpacity);
  painter.translate(lineOrigin + *center);
  const double k = m.fitScale(width);
  painter.scale(k, k);
  EnergyOrb::paintCentered(painter, QPointF(0, 0), feedsLeft(in) ? in.leftColor : in.rightColor, 1.5 * m.dot, false);
  painter.restore();
}

std::optional<QPointF> RoundScoreLine::feedOrbCenter(double width, const RoundScoreLineMetrics& m,
                                                     const RoundScoreLineInputs& in) {
  if (!in.feedProgress) return std::nullopt;
  const RoundFeedFrame f = roundFeedFrame(*in.feedProgress);
  if (!f.orbShown) return std::nullopt;
  const double k = m.fitScale(width);
  // feedVector is in screen pixels, so dividing by k converts it to the row's natural units, and
  // the final scale by k restores it. For example, with k = 0.5 a vector of (100, 0) becomes (200,
  // 0) naturally and comes out as 100 pixels. A near-zero k skips the division.
  const QPointF vector = k <= 0.000001 ? in.feedVector : in.feedVector / k;
  const QPointF natural = fedStackCenter(m, feedsLeft(in)) + vector * f.travel;
  return QPointF((width - m.naturalWidth() * k) / 2, 0) + natural * k;
}

// --- the widget ---------------------------------------------------------------

// The feed's orb flies out of the line towards the score panel, so it is drawn
// on a layer over the whole window rather than inside the line's box.
class RoundScoreLine::OrbLayer : public QWidget {
 public:
  OrbLayer(RoundScoreLine* line, QWidget* host) : QWidget(host), line_(line) {
    // The layer takes no mouse input, so clicks reach the widgets under it.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (line_ == nullptr) return;
    QPainter painter(this);
    // The line's origin goes through global coordinates because the layer's parent is the window,
    // not the line.
    paintFeedOrb(painter, mapFromGlobal(line_->mapToGlobal(QPointF(0, 0))), line_->width(), line_->metrics(),
                 line_->inputs());
  }

 private:
  // A QPointer, so when the line is destroyed it becomes null and paintEvent stops drawing.
  QPointer<RoundScoreLine> line_;
};

RoundScoreLine::RoundScoreLine(QWidget* parent, FrameClock* clock)
    : QWidget(parent), leftDots_(nullptr, clock), rightDots_(nullptr, clock) {
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  setAttribute(Qt::WA_NoSystemBackground, true);
  connect(&leftDots_, &TeamStackMotion::changed, this, qOverload<>(&QWidget::update));
  connect(&rightDots_, &TeamStackMotion::changed, this, qOverload<>(&QWidget::update));
  // Runs setInputs on the default inputs so that both dot motions get their initial slot counts.
  setInputs(inputs_);
}

RoundScoreLine::~RoundScoreLine() {
  // Detaches the registry callbacks, which capture this, before the object goes away.
  setKeys(std::nullopt, std::nullopt, std::nullopt);
  // The layer's parent is the window, not this widget, so it is deleted explicitly. A null
  // QPointer makes this a no-op.
  delete orbLayer_.data();
}

RoundScoreLineMetrics RoundScoreLine::metrics() const {
  RoundScoreLineMetrics m;
  // Without a window, the struct's default measures are used.
  if (window() == nullptr) return m;
  const GameLayout layout = GameLayout::of(this);
  m.badge = layout.badgeSize;
  m.badgeGap = layout.badgeGap;
  m.dot = layout.dotSize;
  m.dotGap = layout.dotGap;
  return m;
}

QRect RoundScoreLine::slotIn(int tableWidth, int top, int height) {
  // For example, a table 500 wide gives x 46 and width 408. Tables narrower than 92 give a width
  // of 0.
  return QRect(kInset, top, std::max(0, tableWidth - 2 * kInset), height);
}

double RoundScoreLine::fitScale() const { return metrics().fitScale(width()); }

QPointF RoundScoreLine::rowOrigin() const {
  const RoundScoreLineMetrics m = metrics();
  return QPointF((width() - m.naturalWidth() * fitScale()) / 2, 0);
}

QRectF RoundScoreLine::leftStackRect() const {
  const RoundScoreLineMetrics m = metrics();
  const double k = fitScale();
  // Matches the left stack's placement in paintRow: natural offsets are scaled by k and added to
  // the row origin.
  return QRectF(rowOrigin() + QPointF(0, (m.rowHeight() - m.dot) / 2) * k, teamStackBoxSize(m.dot, m.dotGap) * k);
}

QRectF RoundScoreLine::rightStackRect() const {
  const RoundScoreLineMetrics m = metrics();
  const double k = fitScale();
  const QPointF at(m.stackWidth() + 2 * m.badgeGap + m.badge, (m.rowHeight() - m.dot) / 2);
  return QRectF(rowOrigin() + at * k, teamStackBoxSize(m.dot, m.dotGap) * k);
}

QRectF RoundScoreLine::badgeRect() const {
  const RoundScoreLineMetrics m = metrics();
  const double k = fitScale();
  // Matches the badge translation in paintRow.
  const QPointF at(m.stackWidth() + m.badgeGap, (m.rowHeight() - m.badge) / 2);
  return QRectF(rowOrigin() + at * k, QSizeF(m.badge, m.badge) * k);
}

QSize RoundScoreLine::sizeHint() const {
  const RoundScoreLineMetrics m = metrics();
  return QSize(static_cast<int>(std::ceil(m.naturalWidth())), static_cast<int>(std::ceil(m.rowHeight())));
}

void RoundScoreLine::setInputs(const RoundScoreLineInputs& inputs) {
  inputs_ = inputs;
  const int leftSlots = teamStackSlots(inputs_.leftCapacity, inputs_.leftCount);
  const int rightSlots = teamStackSlots(inputs_.rightCapacity, inputs_.rightCount);
  // The filled count is clamped into [0, slots], so a negative or overflowing count cannot exceed
  // the stack.
  leftDots_.setFilled(leftSlots, std::clamp(inputs_.leftCount, 0, leftSlots));
  rightDots_.setFilled(rightSlots, std::clamp(inputs_.rightCount, 0, rightSlots));
  // New inputs may start or end a feed, so the layer's visibility is rechecked.
  syncOrbLayer();
  update();
}

void RoundScoreLine::setKeys(std::optional<LocatorKey> leftStack, std::optional<LocatorKey> rightStack,
                             std::optional<LocatorKey> badge) {
  LocatorRegistry& registry = LocatorRegistry::instance();
  // Old keys are detached first, so the registry never keeps a provider for a replaced key.
  for (const auto* key : {&leftKey_, &rightKey_, &badgeKey_}) {
    if (*key) registry.detach(**key, this);
  }
  leftKey_ = std::move(leftStack);
  rightKey_ = std::move(rightStack);
  badgeKey_ = std::move(badge);
  if (leftKey_) registry.attach(*leftKey_, this, [this] { return leftStackRect(); });
  if (rightKey_) registry.attach(*rightKey_, this, [this] { return rightStackRect(); });
  if (badgeKey_) registry.attach(*badgeKey_, this, [this] { return badgeRect(); });
}

void RoundScoreLine::syncOrbLayer() {
  // The layer is needed only while the widget is visible and the orb is currently shown.
  const bool wanted = isVisible() && feedOrbCenter(width(), metrics(), inputs_).has_value();
  if (!wanted) {
    if (orbLayer_ != nullptr) orbLayer_->hide();
    return;
  }
  QWidget* host = window();
  // A top-level line gets no layer. paintEvent then sees no layer and draws the orb itself.
  if (host == this) return;
  // A layer left on a previous window after reparenting is replaced.
  if (orbLayer_ == nullptr || orbLayer_->parentWidget() != host) {
    delete orbLayer_.data();
    orbLayer_ = new OrbLayer(this, host);
  }
  // The layer covers the whole window and is raised above its siblings, so the orb can fly outside
  // the line's box.
  orbLayer_->setGeometry(host->rect());
  orbLayer_->show();
  orbLayer_->raise();
  orbLayer_->update();
}

void RoundScoreLine::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  syncOrbLayer();
}

void RoundScoreLine::hideEvent(QHideEvent* event) {
  // Hides the layer so the orb does not linger after the line disappears.
  if (orbLayer_ != nullptr) orbLayer_->hide();
  QWidget::hideEvent(event);
}

void RoundScoreLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const std::vector<DotLook> left = leftDots_.looks();
  const std::vector<DotLook> right = rightDots_.looks();
  // While the orb flies it is the layer's; the line draws the row only.
  const bool layerDraws = orbLayer_ != nullptr && orbLayer_->isVisible();
  // The orb is drawn here only when no visible layer draws it, so it never appears twice.
  paint(painter, width(), metrics(), inputs_, &left, &right, !layerDraws);
}

}  // namespace zolv
