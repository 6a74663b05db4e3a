/*
 * Paints the floating three-slot tab bar and its icons, and lays transparent TabItem buttons over
 * the slots for clicks and accessibility. ChromeTabBar keeps selected_ plus per-change start
 * values (moveFrom_, iconFrom_) and animation controllers. look() blends these into a TabBarLook
 * snapshot, which the static paint draws. Clicks only call onSelect_; setSelected starts the
 * indicator move, glow pulse and icon fades from whatever is on screen at that moment, so an
 * interrupted move carries on without a jump.
 */
#include "widgets/chrome/main_tab_bar.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <QResizeEvent>
#include <QTransform>

#include <algorithm>
#include <cmath>

#include "widgets/paint/theme.h"
#include "widgets/paint/animation_controller.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/paint/curves.h"
#include "widgets/paint/suit_paths.h"

namespace zolv {

QString mainTabLabel(MainTab tab) {
  switch (tab) {
    case MainTab::play: return QStringLiteral("Play");
    case MainTab::friends: return QStringLiteral("Friends");
    case MainTab::settings: return QStringLiteral("Settings");
  }
  // Any value outside the three tabs yields an empty label, and then a bare "main-tab-" key.
  return QString();
}

QString mainTabKey(MainTab tab) { return QStringLiteral("main-tab-") + mainTabLabel(tab).toLower(); }

// Clamped, so even an out-of-range cast value indexes the three-element arrays inside bounds.
int mainTabIndex(MainTab tab) { return std::clamp(static_cast<int>(tab), 0, 2); }

// --- icons -----------------------------------------------------------------------

namespace tab_icons {

namespace {

// The icons are drawn in a 24-unit box.
constexpr double kUnits = 24;

// Rounds a rect stretched down by `radius`, then cuts it back to `box`, so only the top corners
// end up rounded and the bottom stays square.
QPainterPath topRounded(const QRectF& box, double radius) {
  QPainterPath rounded;
  rounded.addRoundedRect(box.adjusted(0, 0, 0, radius), radius, radius);
  QPainterPath cut;
  cut.addRect(box);
  return rounded.intersected(cut);
}

QPainterPath frontPerson() {
  QPainterPath path;
  path.addEllipse(QPointF(9, 8.2), 3.5, 3.5);
  path.addPath(topRounded(QRectF(2.2, 13.6, 13.6, 6.4), 4.6));
  // Simplifying merges the head and shoulders into one outline, which makes strokes and unions
  // clean.
  return path.simplified();
}

QPainterPath backPerson() {
  QPainterPath path;
  path.addEllipse(QPointF(16.6, 7.8), 3.0, 3.0);
  path.addPath(topRounded(QRectF(13.2, 13.2, 9.0, 6.8), 3.8));
  return path.simplified();
}

// The front figure with a gap around it, cut out of the back one.
QPainterPath frontGap() {
  // A 3.2-wide stroke reaches 1.6 units on each side of the outline; united with the figure, it
  // gives the figure grown by 1.6.
  QPainterPathStroker stroker;
  stroker.setWidth(3.2);
  return stroker.createStroke(frontPerson()).united(frontPerson());
}

QPainterPath gearOutline() {
  QPainterPath body;
  body.addEllipse(QPointF(12, 12), 7.2, 7.2);
  // Eight teeth are placed 45 degrees apart. Each spans y -10.6 to -5.6 from the centre, so it
  // overlaps the 7.2 body and reaches 1.4 units from the box edge.
  for (int i = 0; i < 8; ++i) {
    QPainterPath tooth;
    tooth.addRoundedRect(QRectF(-1.9, -10.6, 3.8, 5), 0.8, 0.8);
    QTransform t;
    t.translate(12, 12);
    t.rotate(i * 45.0);
    body = body.united(t.map(tooth));
  }
  return body.simplified();
}

QPainterPath gearHole() {
  QPainterPath hole;
  hole.addEllipse(QPointF(12, 12), 3.1, 3.1);
  return hole;
}

}  // namespace

// The brand spade is laid out in a 100-unit box, and this maps that box's centre onto `box`'s
// centre: a side of 22 scales by 0.22.
void paintFlatSpade(QPainter& painter, const QRectF& box, const QColor& color) {
  const double side = std::min(box.width(), box.height());
  if (side <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.translate(box.center());
  painter.scale(side / 100.0, side / 100.0);
  painter.translate(-50, -50);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawPath(brandSpadePath());
  painter.restore();
}

void paint(QPainter& painter, MainTab tab, const QRectF& box, const QColor& color, bool filled) {
  // Play has no outlined variant, so `filled` is ignored for it.
  if (tab == MainTab::play) return paintFlatSpade(painter, box, color);
  const double side = std::min(box.width(), box.height());
  if (side <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.translate(box.center());
  painter.scale(side / kUnits, side / kUnits);
  painter.translate(-kUnits / 2, -kUnits / 2);
  const QPen outline(color, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  if (tab == MainTab::friends) {
    // The paths are static, so they are built once on the first call and reused afterwards.
    static const QPainterPath front = frontPerson();
    // Subtracting the grown front figure leaves a gap, so the two filled figures never touch.
    static const QPainterPath back = backPerson().subtracted(frontGap());
    if (filled) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawPath(front);
      painter.drawPath(back);
    } else {
      painter.setBrush(Qt::NoBrush);
      painter.setPen(outline);
      painter.drawPath(front);
      QPainterPath outside;
      outside.addRect(QRectF(-2, -2, kUnits + 4, kUnits + 4));
      // Clips the gap area away, so the back outline stops short of the front figure; restore()
      // later clears the clip.
      painter.setClipPath(outside.subtracted(frontGap()));
      painter.drawPath(backPerson());
    }
  } else {
    static const QPainterPath gear = gearOutline();
    // The filled gear has the hole cut out, while the outlined gear strokes the outer shape and
    // the hole as two separate paths.
    static const QPainterPath solid = gear.subtracted(gearHole());
    if (filled) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawPath(solid);
    } else {
      painter.setBrush(Qt::NoBrush);
      painter.setPen(outline);
      painter.drawPath(gear);
      painter.drawPath(gearHole());
    }
  }
  painter.restore();
}

}  // namespace tab_icons

// --- indicator -------------------------------------------------------------------

void FrostedIndicator::paint(QPainter& painter, const QRectF& box, double pulse) {
  if (box.width() <= 0 || box.height() <= 0) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath shape;
  shape.addRoundedRect(box, kRadius, kRadius);
  // Pulse 0 gives a glow opacity of 0.10, and pulse 1 gives 0.22.
  const double glowOpacity = 0.10 + 0.12 * std::clamp(pulse, 0.0, 1.0);
  QRadialGradient glow(box.center(), 0.9 * std::min(box.width(), box.height()));
  glow.setColorAt(0, withAlpha(kGlow, glowOpacity));
  glow.setColorAt(1, withAlpha(kGlow, 0));
  painter.setPen(Qt::NoPen);
  painter.setBrush(glow);
  painter.drawPath(shape);
  painter.setBrush(withAlpha(0xFFFFFFFF, 0.08));
  painter.drawPath(shape);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(withAlpha(0xFFFFFFFF, 0.06), 1));
  // The half-pixel inset puts the 1 px border on the pixel grid, and the radius shrinks by the
  // same amount so the border follows the fill.
  painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
  painter.restore();
}

// --- items -----------------------------------------------------------------------

TabItem::TabItem(MainTab tab, QWidget* parent) : QAbstractButton(parent), tab_(tab) {
  setCheckable(true);
  // The bar sets the checked state of every item itself, so Qt's exclusive grouping is left off.
  setAutoExclusive(false);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(mainTabLabel(tab));
  setObjectName(mainTabKey(tab));
}

// Left empty on purpose, because the bar paints everything, including the slot under each item.
void TabItem::paintEvent(QPaintEvent*) {}

// --- bar -------------------------------------------------------------------------

ChromeTabBar::ChromeTabBar(MainTab selected, std::function<void(MainTab)> onSelect, QWidget* parent,
                           FrameClock* clock)
    : QWidget(parent), selected_(selected), onSelect_(std::move(onSelect)) {
  setAttribute(Qt::WA_TranslucentBackground);
  // Every controller starts at its end value 1, so the indicator rests on the selected slot. The
  // glow's pulseFor(1) is 0, so there is no glow at rest.
  moveFrom_ = moveTo_ = mainTabIndex(selected);
  move_ = new AnimationController(kMoveMs, this, clock);
  move_->setValue(1);
  glow_ = new AnimationController(kMoveMs, this, clock);
  glow_->setValue(1);
  for (MainTab tab : kMainTabs) {
    const auto i = static_cast<std::size_t>(mainTabIndex(tab));
    icon_[i] = new AnimationController(kMoveMs, this, clock);
    icon_[i]->setValue(1);
    // With the icon controller at 1, the blended selectedness equals the target at once.
    iconFrom_[i] = tab == selected ? 1 : 0;
    connect(icon_[i], &AnimationController::valueChanged, this, [this] { update(); });
    items_[i] = new TabItem(tab, this);
    items_[i]->setChecked(tab == selected);
    connect(items_[i], &QAbstractButton::clicked, this, [this, tab] {
      // The button's own toggling is not the selection: the owner decides.
      items_[static_cast<std::size_t>(mainTabIndex(tab))]->setChecked(tab == selected_);
      if (onSelect_) onSelect_(tab);
    });
  }
  connect(move_, &AnimationController::valueChanged, this, [this] { update(); });
  connect(glow_, &AnimationController::valueChanged, this, [this] { update(); });
  // Fixed at 280 x 70 (2*8 + 2*16 + 22).
  setFixedSize(sizeHint());
  placeItems();
}

QSize ChromeTabBar::sizeHint() const {
  return QSize(static_cast<int>(kWidth), static_cast<int>(kHeight));
}

const QEasingCurve& ChromeTabBar::moveCurve() {
  static const QEasingCurve curve = curves::cubicBezier(0.22, 1.18, 0.36, 1.0);
  return curve;
}

// A parabola over the glow's progress: g 0 and g 1 give 0, and g 0.5 gives the peak of 1.
double ChromeTabBar::pulseFor(double glow) { return std::clamp(4 * glow * (1 - glow), 0.0, 1.0); }

TabBarLook ChromeTabBar::look() const {
  TabBarLook look;
  // The curve overshoots, so moving from 0 to 2 can pass slightly beyond slot 2 before it settles
  // back.
  look.indicatorSlot = moveFrom_ + (moveTo_ - moveFrom_) * move_->value(moveCurve());
  look.pulse = pulseFor(glow_->value());
  look.selected = selected_;
  for (MainTab tab : kMainTabs) {
    const auto i = static_cast<std::size_t>(mainTabIndex(tab));
    const double target = tab == selected_ ? 1 : 0;
    // Each icon blends from its value at the last change toward 1 when selected or 0 when not, on
    // an ease-out curve.
    look.iconSelectedness[i] = iconFrom_[i] + (target - iconFrom_[i]) * icon_[i]->value(curves::easeOutCubic());
  }
  return look;
}

void ChromeTabBar::setSelected(MainTab tab) {
  if (tab == selected_) return;
  // Takes the snapshot before selected_ changes, because look() computes its targets from
  // selected_.
  const TabBarLook now = look();
  selected_ = tab;
  // With the from-values set to what is shown now, a controller value of 0 reproduces the current
  // look, so restarting the controllers starts where the screen already is.
  moveFrom_ = now.indicatorSlot;
  moveTo_ = mainTabIndex(tab);
  for (MainTab each : kMainTabs) {
    const auto i = static_cast<std::size_t>(mainTabIndex(each));
    iconFrom_[i] = now.iconSelectedness[i];
    items_[i]->setChecked(each == tab);
    icon_[i]->forward(0);
  }
  glow_->forward(0);
  move_->forward(0);
  update();
}

QRectF ChromeTabBar::indicatorRect(QSizeF size, double slot) {
  // At width 280 a slot is (280 - 16) / 3 = 88. Slot 1 then gives x = 8 + 88 + 4 = 100, width 80,
  // y 11 and height 70 - 16 - 6 = 48.
  const double slotWidth = (size.width() - 2 * kPadding) / 3;
  // Limits the overshoot to half a slot past either end.
  const double index = std::clamp(slot, -0.5, 2.5);
  return QRectF(kPadding + slotWidth * index + 4, kPadding + 3, slotWidth - 8, size.height() - 2 * kPadding - 6);
}

void ChromeTabBar::paint(QPainter& painter, QSizeF size, const TabBarLook& look) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF box(QPointF(0, 0), size);
  const BoxDecoration surface = ChromeButtonTokens::decoration(kRadius, false, false);
  surface.paint(painter, box);
  painter.save();
  painter.setClipPath(surface.shape(box));
  QLinearGradient highlight(box.topLeft(), box.topRight());
  highlight.setColorAt(0, withAlpha(0xFFFFFFFF, 0.12));
  highlight.setColorAt(1, withAlpha(0xFFFFFFFF, 0));
  // A 2 px strip along the top edge fades from white at 12 % on the left to nothing on the right,
  // clipped to the pill.
  painter.fillRect(QRectF(0, 0, size.width(), 2), highlight);
  FrostedIndicator::paint(painter, indicatorRect(size, look.indicatorSlot), look.pulse);
  const double slotWidth = (size.width() - 2 * kPadding) / 3;
  for (MainTab tab : kMainTabs) {
    const auto i = static_cast<std::size_t>(mainTabIndex(tab));
    const QColor idle = QColor::fromRgba(tab_icons::kIdle);
    const QColor on = QColor::fromRgba(tab_icons::kSelected);
    const double t = std::clamp(look.iconSelectedness[i], 0.0, 1.0);
    // Only RGB is blended; the alpha comes out opaque.
    const QColor color = QColor::fromRgbF(idle.redF() + (on.redF() - idle.redF()) * t,
                                          idle.greenF() + (on.greenF() - idle.greenF()) * t,
                                          idle.blueF() + (on.blueF() - idle.blueF()) * t);
    // Each icon is centred in its slot: slot 0 sits at 8 + 44 = 52.
    const QPointF center(kPadding + slotWidth * (static_cast<double>(i) + 0.5), size.height() / 2);
    const QRectF iconBox(center - QPointF(tab_icons::kSize / 2, tab_icons::kSize / 2),
                         QSizeF(tab_icons::kSize, tab_icons::kSize));
    // The fill style switches at once to the new selection while the colour is still fading.
    tab_icons::paint(painter, tab, iconBox, color, tab == look.selected);
  }
  painter.restore();
  // This restore matches the outer save; the one before it ends the clip.
  painter.restore();
}

void ChromeTabBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, QSizeF(size()), look());
}

void ChromeTabBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeItems();
}

void ChromeTabBar::placeItems() {
  const double slotWidth = (width() - 2 * kPadding) / 3;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i] == nullptr) continue;
    // Both edges are rounded from the same formula, so neighbouring items share their boundary
    // with no gap or overlap, even when the slot width is fractional.
    const int left = static_cast<int>(std::round(kPadding + slotWidth * static_cast<double>(i)));
    const int right = static_cast<int>(std::round(kPadding + slotWidth * static_cast<double>(i + 1)));
    items_[i]->setGeometry(left, static_cast<int>(kPadding), right - left, height() - 2 * static_cast<int>(kPadding));
  }
}

}  // namespace zolv
