#pragma once

// The floating tab bar of the main tab shell: a 280-wide pill in the chrome
// buttons' surface with three equal slots (Play, Friends, Settings), a frosted
// indicator under the selected slot that moves on an overshooting curve with
// a pink glow pulsing half-way through the move, and the tabs' icons.
//
// The bar only shows the selection it is given; a tap on a slot asks the
// select callback, and the owner (the shell) decides whether to select.
// Labels are not drawn: each slot is an accessible, checkable button named
// "Play", "Friends" or "Settings" (object name "main-tab-play", ...).

#include <QAbstractButton>
#include <QColor>
#include <QEasingCurve>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QPainter;

namespace zolv {

class AnimationController;
class FrameClock;

enum class MainTab { play, friends, settings };
inline constexpr std::array<MainTab, 3> kMainTabs{MainTab::play, MainTab::friends, MainTab::settings};

// "Play", "Friends", "Settings".
QString mainTabLabel(MainTab tab);
// "main-tab-play", ...
QString mainTabKey(MainTab tab);
int mainTabIndex(MainTab tab);

// The three icons in a square box: the flat brand spade for Play, people and
// a gear for the other two, filled when selected and outlined otherwise.
namespace tab_icons {
inline constexpr double kSize = 22;
inline constexpr QRgb kSelected = 0xFFF2F0EB;
inline constexpr QRgb kIdle = 0xFF8A8F99;
// The brand spade scaled to the box's shorter side / 100, centred, filled.
void paintFlatSpade(QPainter& painter, const QRectF& box, const QColor& color);
void paint(QPainter& painter, MainTab tab, const QRectF& box, const QColor& color, bool filled);
}  // namespace tab_icons

// The indicator under the selected slot: a rounded box (radius 18) in white
// at 8 % with a 1 px white border at 6 %, over a radial pink glow whose
// opacity is 0.10 + 0.12 x pulse.
struct FrostedIndicator {
  static constexpr double kRadius = 18;
  static constexpr QRgb kGlow = 0xFFFF3B7A;
  static void paint(QPainter& painter, const QRectF& box, double pulse);
};

// One slot's hit area and accessible button (it paints nothing itself).
class TabItem : public QAbstractButton {
  Q_OBJECT

 public:
  TabItem(MainTab tab, QWidget* parent = nullptr);
  MainTab tab() const { return tab_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  MainTab tab_;
};

// Everything the bar paints at a moment.
struct TabBarLook {
  double indicatorSlot = 0;  // the indicator's place in slots (may overshoot a little)
  double pulse = 0;          // 0..1
  MainTab selected = MainTab::play;
  std::array<double, 3> iconSelectedness{1, 0, 0};  // 0 idle colour .. 1 selected colour
};

class ChromeTabBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kWidth = 280;
  static constexpr double kRadius = 28;
  static constexpr double kPadding = 8;
  static constexpr double kItemPadding = 16;
  static constexpr double kHeight = 2 * kPadding + 2 * kItemPadding + tab_icons::kSize;
  static constexpr double kMoveMs = 400;

  ChromeTabBar(MainTab selected, std::function<void(MainTab)> onSelect, QWidget* parent = nullptr,
               FrameClock* clock = nullptr);

  MainTab selected() const { return selected_; }
  // Moves the indicator (animated unless animations are off) and pulses the glow.
  void setSelected(MainTab tab);
  TabItem* item(MainTab tab) const { return items_.at(static_cast<std::size_t>(mainTabIndex(tab))); }

  TabBarLook look() const;
  // pulse = clamp(4 g (1 - g), 0, 1) for the glow controller's value g.
  static double pulseFor(double glow);
  // The indicator's move: Cubic(0.22, 1.18, 0.36, 1.0).
  static const QEasingCurve& moveCurve();
  // The indicator's box for a slot position in a bar of `size`.
  static QRectF indicatorRect(QSizeF size, double slot);
  static void paint(QPainter& painter, QSizeF size, const TabBarLook& look);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeItems();

  MainTab selected_;
  std::function<void(MainTab)> onSelect_;
  double moveFrom_ = 0;
  double moveTo_ = 0;
  AnimationController* move_;
  AnimationController* glow_;
  std::array<AnimationController*, 3> icon_{};
  std::array<double, 3> iconFrom_{};
  std::array<TabItem*, 3> items_{};
};

}  // namespace zolv
