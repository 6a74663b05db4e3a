/*
 * Paints and drives the shared pill buttons and the decorations they are built from. BoxDecoration
 * turns a gradient fill, a border, a radius and shadows into paint, and its lerp mixes a look
 * between two token states by an eased progress. PhysicalButton keeps two flags, pressed and
 * hovered, each driving an AnimationController; their values are read back into a ChromeButtonLook
 * at paint time. The static paint and paintUnderlay turn options plus a look into pixels: the body
 * comes from paintEvent, and the shadow or glow outside the box comes through an
 * OverhangUnderlayHolder that calls paintUnderlay. Mouse and key events move the flags, and only a
 * completed tap or an activation key runs the action.
 */
#include "widgets/chrome/chrome_buttons.h"

#include <QAbstractButton>
#include <QDataStream>
#include <QIODevice>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPen>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "widgets/paint/animation_controller.h"
#include "widgets/paint/curves.h"
#include "widgets/paint/eased_value.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/paint/overhang_underlay.h"
#include "widgets/paint/paint_layers.h"
#include "widgets/paint/theme.h"

namespace zolv {

namespace {

constexpr QRgb kGlassShadowPink = 0xFFFF66A3;
// Press animation lengths in milliseconds per look. The hover controller reuses the inverted value
// for every look.
constexpr double kPrimaryPressMs = 160;
constexpr double kInvertedMs = 70;
constexpr double kGlassSecondaryMs = 100;
// Sigmas handed to blur::blurBackdrop for the primary and the secondary glass.
constexpr double kPrimarySigma = 16;
constexpr double kSecondarySigma = 12;

// Offset, blur radius and spread mix linearly at t. The colour is mixed by lerpValue.
blur::BoxShadow lerpShadow(const blur::BoxShadow& a, const blur::BoxShadow& b, double t) {
  return blur::BoxShadow{lerpValue(a.color, b.color, t), a.offset + (b.offset - a.offset) * t,
                         a.blurRadius + (b.blurRadius - a.blurRadius) * t, a.spread + (b.spread - a.spread) * t};
}

// Keeps the geometry and drops the colour to alpha 0, so a shadow present on only one side of a
// lerp fades in place instead of jumping.
blur::BoxShadow withoutColour(blur::BoxShadow s) {
  s.color = withAlpha(s.color, 0);
  return s;
}

// Caps the corner radius at half the shorter side and raises negatives to 0; this is what turns
// the token radius 999 into a full pill. Example: a 200×52 box with radius 999 gets 26.
double effectiveRadius(double radius, const QRectF& box) {
  return std::clamp(radius, 0.0, std::min(box.width(), box.height()) / 2);
}

fonts::TextStyle labelStyle(const ChromeButtonOptions& o) {
  fonts::TextStyle style;
  style.size = o.fontSize;
  style.weight = o.fontWeight;
  return style;
}

// The return after the switch covers a value outside the three listed kinds.
double pressDuration(ChromeButtonLookKind kind) {
  switch (kind) {
    case ChromeButtonLookKind::glassPrimary: return kPrimaryPressMs;
    case ChromeButtonLookKind::inverted: return kInvertedMs;
    case ChromeButtonLookKind::glassSecondary: return kGlassSecondaryMs;
  }
  return kPrimaryPressMs;
}

// Controller progress is linear; it is clamped to 0..1 and run through an ease-out cubic, so each
// look moves fast at first and settles.
double eased(double linear) { return curves::easeOutCubic().valueForProgress(std::clamp(linear, 0.0, 1.0)); }

// The inverted pill's look at a moment: fill and shadow follow the press,
// the border the hover.
BoxDecoration invertedAt(double radius, const ChromeButtonLook& look) {
  // The pressed token carries no shadow, so lerp fades the raised shadow's colour out as the press
  // advances.
  BoxDecoration d = BoxDecoration::lerp(ChromeButtonTokens::invertedDecoration(radius, false, false),
                                        ChromeButtonTokens::invertedDecoration(radius, false, true),
                                        eased(look.pressProgress));
  // The border is mixed from tokens that differ only in hover, so a press in the middle of a hover
  // leaves the border's mix alone.
  d.borderColor = lerpValue(ChromeButtonTokens::invertedDecoration(radius, false, false).borderColor,
                            ChromeButtonTokens::invertedDecoration(radius, true, false).borderColor,
                            eased(look.hoverProgress));
  return d;
}

// Runs from 1.0 at rest to 0.98 fully pressed; an eased progress of 0.5 gives 0.99.
double primaryScale(const ChromeButtonLook& look) { return 1.0 - 0.02 * eased(look.pressProgress); }

// Scaling about the centre keeps the shrinking pill in place rather than pulling it towards the
// top-left corner.
void scaleAboutCentre(QPainter& painter, QSizeF size, double scale) {
  painter.translate(size.width() / 2, size.height() / 2);
  painter.scale(scale, scale);
  painter.translate(-size.width() / 2, -size.height() / 2);
}

// Places the measured label in the padded box. It sits left by default, or centred or
// right-aligned per the horizontal flags, and is always centred vertically. Example: a 200 px wide
// box with padding 20 on each side and text 60 px wide gives x = 20 + (160 − 60) / 2 = 70.
void paintLabel(QPainter& painter, QSizeF size, const ChromeButtonOptions& o, const ChromeButtonLook& look) {
  if (o.label.isEmpty()) return;
  const fonts::TextStyle style = labelStyle(o);
  const fonts::TextBox text = fonts::measure(o.label, style);
  const QRectF inner = QRectF(QPointF(0, 0), size).marginsRemoved(o.padding);
  double x = inner.left();
  if (o.alignment & Qt::AlignHCenter) x = inner.left() + (inner.width() - text.width) / 2;
  else if (o.alignment & Qt::AlignRight) x = inner.right() - text.width;
  const double y = inner.top() + (inner.height() - text.height) / 2;
  // A disabled button ignores any label colour given in the options.
  const QColor colour = look.enabled ? o.enabledLabelColor() : QColor::fromRgba(kDisabledLabelColor);
  fonts::paint(painter, o.label, style, QPointF(x, y), colour);
}

}  // namespace

// --- decorations --------------------------------------------------------------

QPainterPath BoxDecoration::shape(const QRectF& box) const {
  QPainterPath path;
  const double r = effectiveRadius(radius, box);
  path.addRoundedRect(box, r, r);
  return path;
}

// Saved and restored so that antialiasing and the fill do not leak into the caller's painter
// state.
void BoxDecoration::paint(QPainter& painter, const QRectF& box) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const double r = effectiveRadius(radius, box);
  for (const blur::BoxShadow& s : shadows) {
    // Fully transparent shadows, such as those faded out by lerp, skip the shadow pass entirely.
    if (s.color.alpha() > 0) blur::paintBoxShadow(painter, box, r, s);
  }
  // The gradient runs from the box's top edge to its bottom edge, so fillTop and fillBottom are
  // the colours at those edges.
  QLinearGradient fill(box.topLeft(), box.bottomLeft());
  fill.setColorAt(0, fillTop);
  fill.setColorAt(1, fillBottom);
  painter.fillPath(shape(box), fill);
  if (borderWidth > 0 && borderColor.alpha() > 0) {
    // A stroke is centred on its path, so the outline is inset by half the width to keep the whole
    // stroke inside the box. The radius shrinks by the same amount so the stroke follows the
    // fill's curve.
    const double half = borderWidth / 2;
    const QRectF edge = box.adjusted(half, half, -half, -half);
    const double er = std::max(0.0, r - half);
    QPainterPath border;
    border.addRoundedRect(edge, er, er);
    painter.strokePath(border, QPen(borderColor, borderWidth));
  }
  painter.restore();
}

// The result has as many shadows as the longer list, paired by index. Example: lerping a token
// with one shadow to one with none at t = 0.5 gives that shadow with unchanged geometry and its
// colour mixed halfway to transparent.
BoxDecoration BoxDecoration::lerp(const BoxDecoration& a, const BoxDecoration& b, double t) {
  BoxDecoration out;
  out.fillTop = lerpValue(a.fillTop, b.fillTop, t);
  out.fillBottom = lerpValue(a.fillBottom, b.fillBottom, t);
  out.borderColor = lerpValue(a.borderColor, b.borderColor, t);
  out.borderWidth = a.borderWidth + (b.borderWidth - a.borderWidth) * t;
  out.radius = a.radius + (b.radius - a.radius) * t;
  const std::size_t n = std::max(a.shadows.size(), b.shadows.size());
  for (std::size_t i = 0; i < n; ++i) {
    const blur::BoxShadow from = i < a.shadows.size() ? a.shadows[i] : withoutColour(b.shadows[i]);
    const blur::BoxShadow to = i < b.shadows.size() ? b.shadows[i] : withoutColour(a.shadows[i]);
    out.shadows.push_back(lerpShadow(from, to, t));
  }
  return out;
}

// Compares every field exactly. Shadows are compared pairwise in order, and lists of different
// lengths are unequal.
bool operator==(const BoxDecoration& a, const BoxDecoration& b) {
  auto sameShadow = [](const blur::BoxShadow& x, const blur::BoxShadow& y) {
    return x.color == y.color && x.offset == y.offset && x.blurRadius == y.blurRadius && x.spread == y.spread;
  };
  return a.fillTop == b.fillTop && a.fillBottom == b.fillBottom && a.borderColor == b.borderColor &&
         a.borderWidth == b.borderWidth && a.radius == b.radius &&
         std::equal(a.shadows.begin(), a.shadows.end(), b.shadows.begin(), b.shadows.end(), sameShadow);
}

namespace ChromeButtonTokens {

namespace {
// The single raised shadow: 2 px down, blur 4, no spread. Pressed tokens omit it, which is what
// makes a pill look sunk.
blur::BoxShadow raisedShadow() { return {withAlpha(0xFF000000, 0.45), QPointF(0, 2), 4, 0}; }
}  // namespace

// With inverted set, this defers to the cream token. When pressed, the top fill equals the bottom
// one, so the pill's gradient goes flat.
BoxDecoration decoration(double radius, bool hovered, bool pressed, bool inverted) {
  if (inverted) return invertedDecoration(radius, hovered, pressed);
  BoxDecoration d;
  d.fillTop = QColor::fromRgba(pressed ? 0xFF101010 : 0xFF141414);
  d.fillBottom = QColor::fromRgba(0xFF101010);
  d.borderColor = hovered ? withAlpha(0xFFFFFFFF, 0.10) : QColor::fromRgba(0x0DFFFFFF);
  d.borderWidth = 1;
  d.radius = radius;
  if (!pressed) d.shadows.push_back(raisedShadow());
  return d;
}

BoxDecoration invertedDecoration(double radius, bool hovered, bool pressed) {
  BoxDecoration d;
  // Pressed gives top and bottom the same colour, flattening the gradient; the raised shadow is
  // dropped below for the same state.
  d.fillTop = QColor::fromRgba(pressed ? 0xFFE8E4DB : 0xFFFAF7F0);
  d.fillBottom = QColor::fromRgba(pressed ? 0xFFE8E4DB : 0xFFF7F3EA);
  d.borderColor = QColor::fromRgba(hovered ? 0x26000000 : 0x14000000);
  d.borderWidth = 1;
  d.radius = radius;
  if (!pressed) d.shadows.push_back(raisedShadow());
  return d;
}

BoxDecoration glassDecoration(double radius) {
  BoxDecoration d;
  // Top and bottom share one colour, so the glass is flat. It has no shadows, since the glow comes
  // separately from glassShadow.
  d.fillTop = d.fillBottom = QColor::fromRgba(0x12FFFFFF);
  d.borderColor = QColor::fromRgba(0x14FFFFFF);
  d.borderWidth = 1;
  d.radius = radius;
  return d;
}

std::vector<blur::BoxShadow> glassShadow(bool pressed) {
  // One shadow 10 px down with blur 30. Only its alpha depends on the press, so the glow brightens
  // without moving.
  return {blur::BoxShadow{withAlpha(kGlassShadowPink, pressed ? 0.28 : 0.18), QPointF(0, 10), 30, 0}};
}

BoxDecoration glassSecondaryDecoration(double radius, bool pressed, bool tinted) {
  BoxDecoration d;
  // Fill varies with pressed and tinted, the border matches the primary glass, and there are no
  // shadows, which is why underlayReach is 0 for this look.
  const QRgb fill = tinted ? (pressed ? 0x1FFF66A3 : 0x0FFF66A3) : (pressed ? 0x14FFFFFF : 0x08FFFFFF);
  d.fillTop = d.fillBottom = QColor::fromRgba(fill);
  d.borderColor = QColor::fromRgba(0x14FFFFFF);
  d.borderWidth = 1;
  d.radius = radius;
  return d;
}

}  // namespace ChromeButtonTokens

// A null button is ignored. setFlat applies only to QPushButton; other button types get their
// transparent background from the style sheet alone. The colour is written with alpha so that a
// translucent foreground keeps its transparency.
void BareTextButtonStyle::applyTo(QAbstractButton* button) const {
  if (button == nullptr) return;
  if (auto* push = qobject_cast<QPushButton*>(button)) push->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setContentsMargins(0, 0, 0, 0);
  button->setMinimumSize(0, 0);
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  button->setStyleSheet(QStringLiteral("QAbstractButton { color: %1; background: transparent; border: none; "
                                       "padding: 0px; margin: 0px; min-width: 0px; min-height: 0px; }")
                            .arg(foreground.name(QColor::HexArgb)));
}

BareTextButtonStyle AppChrome::bareTextButtonStyle(std::optional<QColor> foregroundColor) {
  // Without a colour given, the palette's secondary text colour is used.
  return BareTextButtonStyle{foregroundColor.value_or(QColor::fromRgba(palette::textSecondary))};
}

// --- options ----------------------------------------------------------------------

ChromeButtonLookKind ChromeButtonOptions::kind() const {
  // glassPrimary is checked first, so it wins when inverted is also set.
  if (glassPrimary) return ChromeButtonLookKind::glassPrimary;
  return inverted ? ChromeButtonLookKind::inverted : ChromeButtonLookKind::glassSecondary;
}

QColor ChromeButtonOptions::enabledLabelColor() const {
  if (labelColor) return *labelColor;
  if (glassPrimary) return QColor::fromRgba(0xFFFFFFFF);
  return inverted ? QColor::fromRgba(palette::textSecondary) : withAlpha(0xFFFFFFFF, 0.70);
}

// --- the button ------------------------------------------------------------------

PhysicalButton::PhysicalButton(ChromeButtonOptions options, std::function<void()> onPressed, QWidget* parent,
                               FrameClock* clock)
    : QWidget(parent),
      options_(std::move(options)),
      onPressed_(std::move(onPressed)),
      press_(new AnimationController(pressDuration(options_.kind()), this, clock)),
      hover_(new AnimationController(kInvertedMs, this, clock)),
      underlay_(this, underlayReach(options_),
                [this](QPainter& p) {
                  // The holder paints outside the button, so this shifts to the pill's origin and
                  // passes the current look. It runs only the underlay, never the body.
                  const QRectF pill = pillRect();
                  p.translate(pill.topLeft());
                  paintUnderlay(p, pill.size(), options_, look());
                }) {
  // Hover attribute and mouse tracking deliver hover and move events with no button held.
  setAttribute(Qt::WA_Hover);
  setMouseTracking(true);
  setSizePolicy(options_.expand ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAccessibleName(options_.label);
  // Each animation tick only schedules a repaint; the look is read back from the controllers at
  // paint time through look().
  connect(press_, &AnimationController::valueChanged, this, [this] { update(); });
  connect(hover_, &AnimationController::valueChanged, this, [this] { update(); });
  // Sets the cursor and focus policy from whether an action was given.
  updateCursor();
}

PhysicalButton::~PhysicalButton() = default;

// enabled comes solely from having an action; the progress values are the controllers' raw linear
// values.
ChromeButtonLook PhysicalButton::look() const {
  ChromeButtonLook look;
  look.enabled = enabledAction();
  look.hovered = hovered_;
  look.pressed = pressed_;
  look.pressProgress = press_->value();
  look.hoverProgress = hover_->value();
  return look;
}

// Clearing the action also drops any press or hover in progress and resets both controllers, so a
// disabled button shows no leftover look. Setting an action changes only the cursor and focus.
void PhysicalButton::setOnPressed(std::function<void()> onPressed) {
  onPressed_ = std::move(onPressed);
  if (!onPressed_) {
    pressed_ = false;
    hovered_ = false;
    press_->reset();
    hover_->reset();
  }
  updateCursor();
  update();
}

// The label feeds both the size hint and the accessible name, so both are refreshed.
void PhysicalButton::setLabel(const QString& label) {
  options_.label = label;
  setAccessibleName(label);
  updateGeometry();
  update();
}

void PhysicalButton::setSize(std::optional<double> height, double fontSize, QMarginsF padding) {
  options_.height = height;
  options_.fontSize = fontSize;
  options_.padding = padding;
  updateGeometry();
  update();
}

// Touch margins enlarge the size hint while pillRect subtracts them again, so the painted pill
// keeps its size.
void PhysicalButton::setTouchMargins(QMarginsF margins) {
  touchMargins_ = margins;
  updateGeometry();
  update();
}

// Focus follows the action too: a disabled button cannot be tabbed to, and so cannot be triggered
// by key.
void PhysicalButton::updateCursor() {
  setCursor(enabledAction() ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setFocusPolicy(enabledAction() ? Qt::StrongFocus : Qt::NoFocus);
}

// Measures the largest state of each look's shadow: the primary's pressed glow and the inverted
// pill's raised shadow. Radius 0 is passed for the token because only its shadow is read. The
// secondary glass has no shadow.
double PhysicalButton::underlayReach(const ChromeButtonOptions& options) {
  switch (options.kind()) {
    case ChromeButtonLookKind::glassPrimary:
      return blur::shadowReach(ChromeButtonTokens::glassShadow(true).front());
    case ChromeButtonLookKind::inverted:
      return blur::shadowReach(ChromeButtonTokens::invertedDecoration(0, false, false).shadows.front());
    case ChromeButtonLookKind::glassSecondary: return 0;
  }
  return 0;
}

// Applies the same transform as the body (the primary's scale or the inverted pill's offset), so
// the shadow stays aligned with the pill through a press.
void PhysicalButton::paintUnderlay(QPainter& painter, QSizeF size, const ChromeButtonOptions& o,
                                   const ChromeButtonLook& look) {
  const QRectF box(QPointF(0, 0), size);
  const double r = effectiveRadius(o.borderRadius, box);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  switch (o.kind()) {
    case ChromeButtonLookKind::glassPrimary:
      scaleAboutCentre(painter, size, primaryScale(look));
      for (const blur::BoxShadow& s : glowAt(o, look)) {
        blur::paintBoxShadow(painter, box, r, s);
      }
      break;
    case ChromeButtonLookKind::inverted:
      painter.translate(0, pressOffset(o, look));
      for (const blur::BoxShadow& s : surfaceAt(o, look).shadows) {
        // The inverted pill's shadow fades out as the press goes on, so fully transparent ones are
        // skipped.
        if (s.color.alpha() > 0) blur::paintBoxShadow(painter, box, r, s);
      }
      break;
    case ChromeButtonLookKind::glassSecondary: break;
  }
  painter.restore();
}

namespace {

// The glass's face over its blur (fill, border, highlight, label) stands
// still between presses: it is painted once per look and size and kept (see
// paintKeptLayer), and drawn under the body's clip as it would be painted.
QByteArray glassFaceKey(QSizeF size, const ChromeButtonOptions& o, const ChromeButtonLook& look) {
  // Every option that changes the face's pixels is streamed into the key, so a changed key
  // repaints the layer and an equal key reuses it. The primary's press is left out because it acts
  // through the painter's scale, not the face.
  QByteArray key("glass-face");
  QDataStream out(&key, QIODevice::Append);
  out << static_cast<qint32>(o.kind()) << o.label << o.borderRadius << o.padding.left() << o.padding.top()
      << o.padding.right() << o.padding.bottom() << (look.enabled ? o.enabledLabelColor() : QColor()).rgba()
      << look.enabled << o.tinted << static_cast<qint32>(o.alignment) << o.fontSize << static_cast<qint32>(o.fontWeight)
      << size;
  // Only the secondary glass's fill follows the press.
  if (o.kind() == ChromeButtonLookKind::glassSecondary) out << static_cast<qint64>(std::llround(look.pressProgress * 4096));
  return key;
}

// Paints the pill over whatever the painter already holds. The glass looks clip to the pill's
// shape before blurring, so neither the blur nor the kept face spills past the rounded edge.
void paintBody(QPainter& painter, QSizeF size, const ChromeButtonOptions& o, const ChromeButtonLook& look,
               blur::BackdropBlurCache* cache) {
  const QRectF box(QPointF(0, 0), size);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  switch (o.kind()) {
    case ChromeButtonLookKind::glassPrimary: {
      // The scale goes on before the clip, so the clip, the blur and the face all shrink together.
      scaleAboutCentre(painter, size, primaryScale(look));
      const BoxDecoration d = ChromeButtonTokens::glassDecoration(o.borderRadius);
      const QPainterPath shape = d.shape(box);
      painter.setClipPath(shape, Qt::IntersectClip);
      blur::blurBackdrop(painter, shape, kPrimarySigma, cache);
      paintKeptLayer(painter, glassFaceKey(size, o, look), box, [&](QPainter& face) {
        d.paint(face, box);
        // One-pixel line along the top edge, drawn under the clip, so the rounded corners trim its
        // ends.
        face.fillRect(QRectF(0, 0, size.width(), 1), QColor::fromRgba(0x38FFFFFF));
        paintLabel(face, size, o, look);
      });
      break;
    }
    case ChromeButtonLookKind::inverted: {
      // The offset runs from 0 to 1 px with the eased press, sinking the pill.
      painter.translate(0, PhysicalButton::pressOffset(o, look));
      BoxDecoration d = PhysicalButton::surfaceAt(o, look);
      d.shadows.clear();  // painted underneath
      d.paint(painter, box);
      // Only the label is clipped to the pill; the surface above was painted without this clip.
      painter.setClipPath(d.shape(box), Qt::IntersectClip);
      paintLabel(painter, size, o, look);
      break;
    }
    case ChromeButtonLookKind::glassSecondary: {
      // Secondary surface mixes with the press, which is why its face key carries the press
      // progress.
      const BoxDecoration d = PhysicalButton::surfaceAt(o, look);
      const QPainterPath shape = d.shape(box);
      painter.setClipPath(shape, Qt::IntersectClip);
      blur::blurBackdrop(painter, shape, kSecondarySigma, cache);
      paintKeptLayer(painter, glassFaceKey(size, o, look), box, [&](QPainter& face) {
        d.paint(face, box);
        paintLabel(face, size, o, look);
      });
      break;
    }
  }
  painter.restore();
}

}  // namespace

double PhysicalButton::pressScale(const ChromeButtonOptions& options, const ChromeButtonLook& look) {
  return options.kind() == ChromeButtonLookKind::glassPrimary ? primaryScale(look) : 1.0;
}

// The inverted pill sinks by the eased progress in pixels: 0 at rest, 1 fully pressed.
double PhysicalButton::pressOffset(const ChromeButtonOptions& options, const ChromeButtonLook& look) {
  return options.kind() == ChromeButtonLookKind::inverted ? eased(look.pressProgress) : 0.0;
}

// The secondary glass falls through the switch and mixes its rest and pressed tokens by the eased
// press; hover does not change it.
BoxDecoration PhysicalButton::surfaceAt(const ChromeButtonOptions& o, const ChromeButtonLook& look) {
  switch (o.kind()) {
    case ChromeButtonLookKind::glassPrimary: return ChromeButtonTokens::glassDecoration(o.borderRadius);
    case ChromeButtonLookKind::inverted: return invertedAt(o.borderRadius, look);
    case ChromeButtonLookKind::glassSecondary: break;
  }
  return BoxDecoration::lerp(ChromeButtonTokens::glassSecondaryDecoration(o.borderRadius, false, o.tinted),
                             ChromeButtonTokens::glassSecondaryDecoration(o.borderRadius, true, o.tinted),
                             eased(look.pressProgress));
}

std::vector<blur::BoxShadow> PhysicalButton::glowAt(const ChromeButtonOptions& options, const ChromeButtonLook& look) {
  if (options.kind() != ChromeButtonLookKind::glassPrimary) return {};
  // The glow switches on the pressed flag, not on the progress.
  return ChromeButtonTokens::glassShadow(look.pressed);
}

void PhysicalButton::paint(QPainter& painter, QSizeF size, const ChromeButtonOptions& options,
                           const ChromeButtonLook& look, blur::BackdropBlurCache* cache) {
  // Underlay first, so the shadow or glow lies beneath the body. The widget itself paints these
  // two apart, the underlay through its holder.
  paintUnderlay(painter, size, options, look);
  paintBody(painter, size, options, look, cache);
}

// Width is the label plus horizontal padding. Height is the fixed height when set, else the label
// plus vertical padding. Touch margins are added to both, and the sums are rounded up. Example:
// text 60×20 with padding 20/12/20/12, no height and no margins gives 100×44.
QSize PhysicalButton::sizeHint() const {
  const fonts::TextBox text = fonts::measure(options_.label, labelStyle(options_));
  const double w = text.width + options_.padding.left() + options_.padding.right();
  const double h = options_.height.value_or(text.height + options_.padding.top() + options_.padding.bottom());
  return QSize(static_cast<int>(std::ceil(w + touchMargins_.left() + touchMargins_.right())),
               static_cast<int>(std::ceil(h + touchMargins_.top() + touchMargins_.bottom())));
}

QSize PhysicalButton::minimumSizeHint() const {
  // An expanding button may shrink to no width so that the layout decides it; its height stays
  // fixed.
  return options_.expand ? QSize(0, sizeHint().height()) : sizeHint();
}

void PhysicalButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF pill = pillRect();
  painter.translate(pill.topLeft());
  // Only the body is painted here; the glow belongs to the underlay. The widget's own cache is
  // passed so the blur keeps its state between frames.
  paintBody(painter, pill.size(), options_, look(), &blurCache_);
  // The ring shows only when focus arrived by keyboard, as recorded on FocusIn, so a mouse click
  // does not draw it.
  if (hasFocus() && property("zolvKeyboardFocus").toBool()) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Inset by 1 px so the 1.5 px ring stays inside the pill.
    const QRectF box = QRectF(QPointF(0, 0), pill.size()).adjusted(1, 1, -1, -1);
    const double r = effectiveRadius(options_.borderRadius, box);
    painter.setPen(QPen(QColor::fromRgba(palette::accent), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, r, r);
  }
}

bool PhysicalButton::event(QEvent* event) {
  if (OverhangUnderlay::followsGeometry(event)) {
    // QWidget handles these events first and the underlay sees them afterwards, so the underlay
    // reads the owner's state after the change.
    const bool handled = QWidget::event(event);
    underlay_.onOwnerEvent(event);
    return handled;
  }
  switch (event->type()) {
    case QEvent::FocusIn: {
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      // Tab, Backtab and shortcut focus count as keyboard focus; every other reason clears the
      // flag.
      setProperty("zolvKeyboardFocus", reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                           reason == Qt::ShortcutFocusReason);
      update();
      break;
    }
    // Repaints so that the focus ring goes away.
    case QEvent::FocusOut: update(); break;
    default: break;
  }
  return QWidget::event(event);
}

void PhysicalButton::setPressed(bool value) {
  // Ignored without an action, and when unchanged, so a repeated press does not restart the
  // animation.
  if (!enabledAction() || pressed_ == value) return;
  pressed_ = value;
  if (value) press_->forward();
  else press_->reverse();
  update();
  // The underlay is repainted too, because its shadow and glow change with the press.
  underlay_.update();
}

void PhysicalButton::setHovered(bool value) {
  if (hovered_ == value) return;
  hovered_ = value;
  if (value) hover_->forward();
  else hover_->reverse();
  update();
}

void PhysicalButton::enterEvent(QEnterEvent* event) {
  if (enabledAction()) setHovered(true);
  QWidget::enterEvent(event);
}

void PhysicalButton::leaveEvent(QEvent* event) {
  // Leaving clears both flags, also on a disabled button.
  if (pressed_) {
    pressed_ = false;
    // Reverses the press directly rather than through setPressed, which would refuse on a disabled
    // button.
    press_->reverse();
  }
  setHovered(false);
  update();
  // The underlay is repainted because a press may just have been cancelled.
  underlay_.update();
  QWidget::leaveEvent(event);
}

void PhysicalButton::mousePressEvent(QMouseEvent* event) {
  // Only the left button presses; other buttons go to QWidget's handling.
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  setPressed(true);
  event->accept();
}

void PhysicalButton::mouseMoveEvent(QMouseEvent* event) {
  // While the mouse is held Qt sends no leave event; moving out cancels the tap.
  if ((pressed_ || hovered_) && !rect().contains(event->position().toPoint())) {
    // A synthetic leave reuses the leave handling, ending both press and hover. The later release
    // then finds pressed_ false and runs nothing.
    QEvent leave(QEvent::Leave);
    leaveEvent(&leave);
  }
  event->accept();
}

void PhysicalButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  // The action runs only if the press is still held and the release lands inside rect(), which
  // includes the touch margins. Pressing, dragging out, coming back and releasing does nothing,
  // because dragging out already cleared the press.
  const bool completed = pressed_ && rect().contains(event->position().toPoint());
  setPressed(false);
  event->accept();
  if (completed && onPressed_) {
    const std::function<void()> action = onPressed_;  // the action may replace or delete the button
    action();
  }
}

// Space, Return and Enter run the action at once, with no press animation. Auto-repeat is ignored
// so that a held key fires only once.
void PhysicalButton::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if ((key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) && !event->isAutoRepeat() &&
      enabledAction()) {
    event->accept();
    // Copied before the call for the same reason as on release.
    const std::function<void()> action = onPressed_;
    action();
    return;
  }
  QWidget::keyPressEvent(event);
}

ChromePrimaryButton::ChromePrimaryButton(std::function<void()> onPressed, const QString& label, double height,
                                         QWidget* parent, FrameClock* clock)
    : PhysicalButton(
          [&] {
            // Built in a lambda so that the base class receives the finished options in its
            // initialiser. The padding is zero because the height is fixed and the width comes
            // from the layout through expand.
            ChromeButtonOptions o;
            o.label = label;
            o.height = height;
            o.borderRadius = 999;
            o.padding = QMarginsF(0, 0, 0, 0);
            o.alignment = Qt::AlignCenter;
            o.glassPrimary = true;
            o.labelColor = QColor::fromRgba(0xFFFFFFFF);
            o.expand = true;
            o.fontSize = 16;
            o.fontWeight = 800;
            return o;
          }(),
          std::move(onPressed), parent, clock) {}

ChromeSecondaryButton::ChromeSecondaryButton(std::function<void()> onPressed, ChromeButtonOptions options,
                                             QWidget* parent, FrameClock* clock)
    : PhysicalButton(
          [&] {
            // Clearing glassPrimary leaves the caller's inverted flag to choose between the cream
            // pill and the secondary glass.
            options.glassPrimary = false;
            return options;
          }(),
          std::move(onPressed), parent, clock) {}

}  // namespace zolv
