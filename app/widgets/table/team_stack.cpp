/*
 * Lays out and paints a team's row of trick dots. The free functions fix the geometry: the slot
 * count, the box that is always 8 dots wide, each dot's centre (in the box, or on screen through
 * LocatorRegistry) and the stagger of the emergence. TeamStackMotion keeps an eased fill and scale
 * for each of the 8 possible dots. TeamStack feeds it on every setInputs and repaints when it
 * emits changed; paint combines those looks with the emergence shift and opacity, and paintDot
 * draws the glow, fill and border.
 */
#include "widgets/table/team_stack.h"

#include <QPainter>

#include <algorithm>

#include "widgets/paint/theme.h"
#include "widgets/paint/blur_effects.h"
#include "widgets/paint/curves.h"

namespace zolv {

namespace {

constexpr double kDotMs = 280;

}  // namespace

int teamStackSlots(std::optional<int> capacity, int length) {
  const int n = capacity && *capacity > 0 ? *capacity : length;
  return std::clamp(n, 1, kTeamStackMaxSlots);
}

double stackEmergeT(int index, int slots, double progress) {
  if (slots < 1) return 1;
  // The window is sized so the outermost dot, starting 0.07 × (slots − 1) late, ends exactly at
  // progress 1: with 8 slots the window is 0.51, dot 0 is done at 0.51, and dot 7 starts at 0.49
  // and ends at 1.0. The 0.22 floor only applies above 12 slots.
  const double window = std::max(1 - 0.07 * std::max(slots - 1, 0), 0.22);
  const double t = std::clamp(progress, 0.0, 1.0);
  return curves::easeOutCubic().valueForProgress(std::clamp((t - 0.07 * index) / window, 0.0, 1.0));
}

std::optional<QPointF> teamStackDotCenterGlobal(bool alignEnd, int dotIndex, int slots, const LocatorKey& key) {
  if (slots < 1) return std::nullopt;
  const std::optional<QRectF> box = LocatorRegistry::instance().globalRect(key);
  if (!box) return std::nullopt;
  const int i = std::clamp(dotIndex, 0, slots - 1);
  const double h = box->height();
  const double wb = box->width();
  // The gap is recovered from the laid-out width, because the box is always 8 dots and 7 gaps
  // wide: dots of 16 in a box of 170 give (170 − 128) / 7 = 6.
  const double gap = (wb - kTeamStackMaxSlots * h) / (kTeamStackMaxSlots - 1);
  // With alignEnd, dot 0 is the rightmost. For h 16, gap 6, 3 slots and i 0: x = 170 − 60 + 2 × 22
  // + 8 = 162, the centre of the last 16 px of the box. This matches dotCenter.
  const double x = alignEnd ? wb - (slots * h + (slots - 1) * gap) + (slots - 1 - i) * (h + gap) + h / 2
                            : i * (h + gap) + h / 2;
  return box->topLeft() + QPointF(x, h / 2);
}

QSizeF teamStackBoxSize(double dotSize, double dotGap) {
  return QSizeF(kTeamStackMaxSlots * dotSize + (kTeamStackMaxSlots - 1) * dotGap, dotSize);
}

// An empty dot keeps its ring but is drawn at 0.85 of the dot size.
DotLook settledDotLook(bool filled) { return filled ? DotLook{1, 1} : DotLook{0, 0.85}; }

// --- motion -------------------------------------------------------------------

struct TeamStackMotion::Dot {
  // Each dot starts empty, and every eased step of either value emits the owner's changed().
  Dot(TeamStackMotion* owner, FrameClock* clock)
      : fill(0.0, kDotMs, curves::easeOut(), owner, [owner] { Q_EMIT owner->changed(); }, clock),
        scale(0.85, kDotMs, curves::easeOutBack(), owner, [owner] { Q_EMIT owner->changed(); }, clock) {}
  EasedValue<double> fill;
  EasedValue<double> scale;
};

TeamStackMotion::TeamStackMotion(QObject* parent, FrameClock* clock) : QObject(parent) {
  for (auto& dot : dots_) dot = std::make_unique<Dot>(this, clock);
}

TeamStackMotion::~TeamStackMotion() = default;

void TeamStackMotion::setFilled(int slots, int filled) {
  for (int i = 0; i < kTeamStackMaxSlots; ++i) {
    // Dots beyond the slot count, or beyond the filled count, go back to the empty look, so
    // shrinking a stack eases its extra dots out.
    const DotLook target = settledDotLook(i < std::min(filled, slots));
    Dot& dot = *dots_[static_cast<std::size_t>(i)];
    if (shown_) {
      dot.fill.setTarget(target.fill);
      dot.scale.setTarget(target.scale);
    } else {
      dot.fill.jumpTo(target.fill);
      dot.scale.jumpTo(target.scale);
    }
  }
  shown_ = true;
  Q_EMIT changed();
}

std::vector<DotLook> TeamStackMotion::looks() const {
  std::vector<DotLook> out;
  out.reserve(dots_.size());
  // All 8 dots are returned whatever the slot count; paint reads only the first n.
  for (const auto& dot : dots_) out.push_back(DotLook{dot->fill.value(), dot->scale.value()});
  return out;
}

// --- the stack ----------------------------------------------------------------

TeamStack::TeamStack(QWidget* parent, FrameClock* clock) : TableItem(parent), motion_(nullptr, clock) {
  // The stack is only a display, so clicks go through to whatever lies underneath.
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  connect(&motion_, &TeamStackMotion::changed, this, qOverload<>(&QWidget::update));
  // This first setFilled is the one that jumps, so every later change of a TeamStack eases.
  setInputs(inputs_);
}

void TeamStack::setInputs(const TeamStackInputs& inputs) {
  inputs_ = inputs;
  const int n = teamStackSlots(inputs_.capacity, inputs_.count);
  motion_.setFilled(n, std::clamp(inputs_.count, 0, n));
  // At emergence 0, every dot sits at the inner dot's place, moved emergenceTravel towards the
  // badge. The travel plus the glow's reach is therefore all the overflow the box needs.
  const double reach = glowReach(inputs_.dotSize) + (inputs_.emergence ? inputs_.emergenceTravel : 0);
  setBox(teamStackBoxSize(inputs_.dotSize, inputs_.dotGap), uniformOverflow(reach));
  update();
}

void TeamStack::paintItem(QPainter& painter) {
  const std::vector<DotLook> looks = motion_.looks();
  paint(painter, inputs_, &looks);
}

double TeamStack::glowReach(double dotSize) {
  // This is the reach of the shadow that paintDot draws at full fill; the colour doesn't affect
  // the reach.
  return blur::shadowReach(blur::BoxShadow{Qt::black, {}, 0.75 * dotSize, 0.09 * dotSize});
}

QPointF TeamStack::dotCenter(const TeamStackInputs& inputs, int index) {
  const int n = teamStackSlots(inputs.capacity, inputs.count);
  const double d = inputs.dotSize;
  const double g = inputs.dotGap;
  const double boxWidth = teamStackBoxSize(d, g).width();
  const int i = std::clamp(index, 0, n - 1);
  const int place = inputs.alignEnd ? n - 1 - i : i;  // from the left
  // An end-aligned stack starts where its n dots and n − 1 gaps end flush with the box's right
  // edge.
  const double start = inputs.alignEnd ? boxWidth - (n * d + (n - 1) * g) : 0;
  return QPointF(start + place * (d + g) + d / 2, d / 2);
}

void TeamStack::paint(QPainter& painter, const TeamStackInputs& inputs, const std::vector<DotLook>* looks) {
  const int n = teamStackSlots(inputs.capacity, inputs.count);
  const int filled = std::clamp(inputs.count, 0, n);
  const double d = inputs.dotSize;
  const double g = inputs.dotGap;
  for (int i = 0; i < n; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    // A missing or short looks vector falls back to the settled look, so the static paint works
    // without any motion.
    const DotLook look = looks != nullptr && at < looks->size() ? (*looks)[at] : settledDotLook(i < filled);
    QPointF center = dotCenter(inputs, i);
    double opacity = 1;
    if (inputs.emergence) {
      const double e = stackEmergeT(i, n, *inputs.emergence);
      // Each dot is pushed back to the same start point: its own offset from the inner dot plus
      // the travel. As e rises, the shift falls to 0 and the opacity rises from 0.15 to 1.
      const double shift = (inputs.emergenceTravel + i * (d + g)) * (1 - e);
      center.rx() += inputs.alignEnd ? shift : -shift;
      opacity = std::clamp(0.15 + 0.85 * e, 0.0, 1.0);
    }
    paintDot(painter, center, inputs.color, d, look, opacity);
  }
}

void TeamStack::paintDot(QPainter& painter, QPointF center, const QColor& color, double size, const DotLook& look,
                         double opacity) {
  if (opacity <= 0 || size <= 0) return;
  const double f = std::clamp(look.fill, 0.0, 1.0);
  // A negative scale is clamped to 0, which gives an empty circle.
  const double side = size * std::max(look.scale, 0.0);
  const QRectF circle(center.x() - side / 2, center.y() - side / 2, side, side);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setOpacity(painter.opacity() * opacity);
  if (f > 0) {
    // The glow appears only once the dot has some fill, and its alpha grows with the fill. Its
    // blur follows the full dot size, not the scaled side.
    blur::paintBoxShadow(painter, circle, side / 2,
                         blur::BoxShadow{withAlpha(color, 0.55 * f), {}, 0.75 * size, 0.09 * size});
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(withAlpha(color, 0.12 + 0.88 * f));
  painter.drawEllipse(circle);
  // The ring fades out as the dot fills and is gone at fill 1. Insetting by half the 1.25 pen
  // keeps the stroke inside the circle.
  const double borderAlpha = 0.35 * (1 - f);
  if (borderAlpha > 0) {
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(color, borderAlpha), 1.25));
    painter.drawEllipse(circle.adjusted(0.625, 0.625, -0.625, -0.625));
  }
  painter.restore();
}

}  // namespace zolv
