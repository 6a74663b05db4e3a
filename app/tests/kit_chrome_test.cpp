// The chrome's pill buttons and the page scaffold: looks over manual time,
// the press, hover, cancel and keyboard rules, and the scaffold's choice of
// backdrop.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

#include "widgets/paint/blur_effects.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/chrome_scaffold.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/chrome/main_tab_shell_scope.h"
#include "widgets/chrome/menu_backdrop.h"
#include "widgets/table/table_backdrop.h"
#include "widgets/table/table_background.h"

namespace zolv::kit_chrome_test {
namespace {

// Sends a left-button mouse event at a point in the widget. The held-button state is empty on
// release, because the button is already up, and set on press and move, so a move here is a drag.
void send(QWidget& w, QEvent::Type type, QPointF at) {
  QMouseEvent event(type, at, w.mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&w, &event);
}

void enter(QWidget& w) {
  // An enter event at (5, 5) is what makes the button hovered; no real pointer moves in these
  // tests.
  QEnterEvent event(QPointF(5, 5), QPointF(5, 5), w.mapToGlobal(QPointF(5, 5)));
  QApplication::sendEvent(&w, &event);
}

// The manual clock moves only on advance(), so animations can be read at exact milliseconds. fired
// counts the calls of the button's action.
struct Fixture {
  FrameClock clock{FrameClock::Mode::manual};
  int fired = 0;
  // The lambda captures this, so the action must not outlive the fixture.
  std::function<void()> action() {
    return [this] { ++fired; };
  }
};

// A 48-high inverted pill, shared by the secondary-button tests.
ChromeButtonOptions invertedOptions() {
  ChromeButtonOptions o;
  o.label = QStringLiteral("Leave");
  o.inverted = true;
  o.height = 48;
  return o;
}

TEST(KitChrome, PrimaryPressSwitchesTheGlowAtOnceAndScalesOver160ms) {
  Fixture f;
  ChromePrimaryButton button(f.action(), QStringLiteral("Play"), 52, nullptr, &f.clock);
  button.resize(240, 52);
  // Reads the alpha of the first glow shadow from the button's current options and look,
  // recomputed on each call.
  const auto glowAlpha = [&] { return PhysicalButton::glowAt(button.options(), button.look()).front().color.alphaF(); };
  EXPECT_NEAR(glowAlpha(), 0.18, 0.003);
  send(button, QEvent::MouseButtonPress, QPointF(20, 20));
  EXPECT_NEAR(glowAlpha(), 0.28, 0.003);  // at once
  // At the moment of the press the scale has not moved yet; it eases toward 0.98 over 160 ms.
  EXPECT_DOUBLE_EQ(PhysicalButton::pressScale(button.options(), button.look()), 1.0);
  // Halfway through the 160 ms, the scale lies strictly between 1 and 0.98.
  f.clock.advance(80);
  const double half = PhysicalButton::pressScale(button.options(), button.look());
  EXPECT_LT(half, 1.0);
  EXPECT_GT(half, 0.98);
  f.clock.advance(80);
  EXPECT_NEAR(PhysicalButton::pressScale(button.options(), button.look()), 0.98, 1e-9);
  send(button, QEvent::MouseButtonRelease, QPointF(20, 20));
  // Releasing inside the button runs the action exactly once.
  EXPECT_EQ(f.fired, 1);
  EXPECT_NEAR(glowAlpha(), 0.18, 0.003);
  // After another 160 ms the scale is back at 1, so the release eases back over the same duration.
  f.clock.advance(160);
  EXPECT_NEAR(PhysicalButton::pressScale(button.options(), button.look()), 1.0, 1e-9);
}

TEST(KitChrome, InvertedPressSinksDarkensAndDropsItsShadowHoverOnlyTheBorder) {
  Fixture f;
  ChromeSecondaryButton button(f.action(), invertedOptions(), nullptr, &f.clock);
  button.resize(200, 48);
  const BoxDecoration idle = PhysicalButton::surfaceAt(button.options(), button.look());
  EXPECT_EQ(idle.borderColor.rgba(), 0x14000000u);

  enter(button);
  // The hover change is read after 70 ms, by which point the tests treat it as finished.
  f.clock.advance(70);
  const BoxDecoration hovered = PhysicalButton::surfaceAt(button.options(), button.look());
  EXPECT_EQ(hovered.borderColor.rgba(), 0x26000000u);
  // Hover changes only the border: the fill and the press offset stay as they were.
  EXPECT_EQ(hovered.fillTop, idle.fillTop);
  EXPECT_EQ(hovered.fillBottom, idle.fillBottom);
  EXPECT_DOUBLE_EQ(PhysicalButton::pressOffset(button.options(), button.look()), 0.0);

  send(button, QEvent::MouseButtonPress, QPointF(20, 20));
  f.clock.advance(70);
  const BoxDecoration pressed = PhysicalButton::surfaceAt(button.options(), button.look());
  // Pressed, the pill sinks by one pixel and both fill stops take one flat colour.
  EXPECT_DOUBLE_EQ(PhysicalButton::pressOffset(button.options(), button.look()), 1.0);
  EXPECT_EQ(pressed.fillTop.rgba(), 0xFFE8E4DBu);
  EXPECT_EQ(pressed.fillBottom.rgba(), 0xFFE8E4DBu);
  // The pressed surface keeps its single shadow at zero alpha, whereas invertedDecoration called
  // with these arguments returns no shadow at all.
  ASSERT_EQ(pressed.shadows.size(), 1u);
  EXPECT_EQ(pressed.shadows[0].color.alpha(), 0);
  EXPECT_EQ(ChromeButtonTokens::invertedDecoration(16, false, true).shadows.size(), 0u);
}

TEST(KitChrome, LeavingBeforeReleaseRunsNothing) {
  Fixture f;
  ChromeSecondaryButton button(f.action(), invertedOptions(), nullptr, &f.clock);
  button.resize(200, 48);
  enter(button);
  send(button, QEvent::MouseButtonPress, QPointF(20, 20));
  EXPECT_TRUE(button.isPressed());
  // y = 90 lies below the 48-high button, so the move counts as leaving it and clears both press
  // and hover.
  send(button, QEvent::MouseMove, QPointF(20, 90));  // dragged off
  EXPECT_FALSE(button.isPressed());
  EXPECT_FALSE(button.isHovered());
  // The release back inside finds no press to complete, so nothing fires.
  send(button, QEvent::MouseButtonRelease, QPointF(20, 20));
  EXPECT_EQ(f.fired, 0);
}

TEST(KitChrome, DisabledButtonsKeepTheArrowAndNeverChangeLook) {
  Fixture f;
  // An empty action makes the button disabled: arrow cursor, no focus, and hover and press are
  // ignored.
  ChromeSecondaryButton button({}, invertedOptions(), nullptr, &f.clock);
  button.resize(200, 48);
  EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
  const BoxDecoration before = PhysicalButton::surfaceAt(button.options(), button.look());
  enter(button);
  send(button, QEvent::MouseButtonPress, QPointF(20, 20));
  f.clock.advance(200);
  EXPECT_FALSE(button.isHovered());
  EXPECT_FALSE(button.isPressed());
  EXPECT_FALSE(button.look().enabled);
  // After 200 ms the disabled surface still equals the one from before any input.
  EXPECT_EQ(PhysicalButton::surfaceAt(button.options(), button.look()), before);

  // The label turns grey: a disabled pill shows 0xFF565C68 text, never the cream's grey.
  ChromeButtonOptions plain;
  plain.label = QStringLiteral("MMMM");
  // A large font of wide letters gives glyph pixels at full coverage, where the exact disabled
  // colour can appear without antialiased blending.
  plain.fontSize = 40;
  plain.height = 60;
  QImage image(220, 60, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter p(&image);
  ChromeButtonLook disabled;
  disabled.enabled = false;
  PhysicalButton::paint(p, QSizeF(220, 60), plain, disabled);
  p.end();
  bool found = false;
  // Stops at the first pixel of exactly that colour; a single match is enough.
  for (int x = 0; x < image.width() && !found; ++x) {
    for (int y = 0; y < image.height() && !found; ++y) found = image.pixel(x, y) == kDisabledLabelColor;
  }
  EXPECT_TRUE(found);

  ChromeSecondaryButton enabled(f.action(), invertedOptions(), nullptr, &f.clock);
  // The same options with an action give the pointing hand.
  EXPECT_EQ(enabled.cursor().shape(), Qt::PointingHandCursor);
}

TEST(KitChrome, DefaultLabelColours) {
  ChromeButtonOptions glass;
  // Without a colour of its own, the glass pill's label is white at alpha 179. The inverted pill
  // has its own grey, and a set labelColor is used as given.
  EXPECT_EQ(glass.enabledLabelColor().rgba(), qRgba(255, 255, 255, 179));
  EXPECT_EQ(invertedOptions().enabledLabelColor().rgba(), 0xFF8A8F99u);
  ChromeButtonOptions danger;
  danger.labelColor = QColor::fromRgba(0xFFE2574C);
  EXPECT_EQ(danger.enabledLabelColor().rgba(), 0xFFE2574Cu);
}

TEST(KitChrome, SpaceAndEnterFire) {
  Fixture f;
  ChromeSecondaryButton button(f.action(), invertedOptions(), nullptr, &f.clock);
  // An enabled button takes keyboard focus.
  EXPECT_EQ(button.focusPolicy(), Qt::StrongFocus);
  // Only key presses are sent, so each of the three keys fires the action by itself, making three.
  for (int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&button, &press);
  }
  EXPECT_EQ(f.fired, 3);
}

TEST(KitChrome, AStillGlassButtonBlursOnce) {
  Fixture f;
  QWidget window;
  // Lets the window be shown, and so painted, without appearing on screen.
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.resize(320, 160);
  // The backdrop and the button are children of the window and are deleted with it.
  auto* backdrop = new MenuBackdrop(false, &window, &f.clock);
  backdrop->setGeometry(window.rect());
  auto* button = new ChromePrimaryButton(f.action(), QStringLiteral("Play"), 52, &window, &f.clock);
  button->setGeometry(40, 50, 240, 52);
  window.show();
  // The grab below paints the window, which is when the glass blurs the backdrop behind it.
  const auto first = blur::blurComputations();
  (void)window.grab();
  const auto blurs = blur::blurComputations();
  EXPECT_GT(blurs, first);  // the glass did blur what lay behind it
  (void)window.grab();
  (void)window.grab();
  // With nothing moved or changed, the later grabs reuse the first blur and the counter stays put.
  EXPECT_EQ(blur::blurComputations(), blurs);
}

TEST(KitChrome, ScaffoldWithoutAPreferenceFailsAtConstruction) {
  try {
    // Asking for the table background with no preference must throw from the constructor; FAIL
    // runs only if it does not.
    ChromeScaffold scaffold(new QWidget, nullptr, true);
    FAIL() << "no fault";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "ChromeScaffold: useTableBackground needs a tableBackground preference");
  }
}

TEST(KitChrome, ScaffoldFollowsTheTableBackground) {
  TableBackgroundPreference preference;
  preference.setStyle(TableBackgroundStyle::greenFelt);
  MainTabShellScope shell;  // asked for, the table background shows even in the shell
  auto* scaffold = new ChromeScaffold(new QWidget, &preference, true, &shell);
  EXPECT_EQ(scaffold->mode(), ChromeScaffold::Mode::tableBackground);
  // The page colour follows the preference's style. Changing the preference later changes
  // pageColor and the backdrop's style with no call on the scaffold.
  EXPECT_EQ(scaffold->pageColor().rgba(), 0xFF071A14u);
  ASSERT_NE(scaffold->tableBackdrop(), nullptr);
  preference.setStyle(TableBackgroundStyle::redFelt);
  EXPECT_EQ(scaffold->pageColor().rgba(), 0xFF14080Au);
  EXPECT_EQ(scaffold->tableBackdrop()->style(), TableBackgroundStyle::redFelt);
}

TEST(KitChrome, ScaffoldInTheShellIsTransparentElseOnTheMenuBackdrop) {
  MainTabShellScope shell;
  // No table background is asked for and the scaffold is inside a shell, so the page is
  // transparent and has no menu backdrop of its own.
  auto* inShell = new ChromeScaffold(new QWidget, nullptr, false, &shell);
  EXPECT_EQ(inShell->mode(), ChromeScaffold::Mode::inShell);
  EXPECT_EQ(inShell->pageColor().alpha(), 0);
  EXPECT_EQ(inShell->menuBackdrop(), nullptr);
  // With no shell and no preference, the scaffold stands on its own menu backdrop, with the
  // watermark.
  ChromeScaffold alone(new QWidget);
  EXPECT_EQ(alone.mode(), ChromeScaffold::Mode::menu);
  EXPECT_EQ(alone.pageColor().rgba(), 0xFF0B0D10u);
  ASSERT_NE(alone.menuBackdrop(), nullptr);
  EXPECT_TRUE(alone.menuBackdrop()->watermark());
  // maybeOf finds the shell given at construction, and nothing for a scaffold built without one.
  EXPECT_EQ(MainTabShellScope::maybeOf(inShell), &shell);
  EXPECT_EQ(MainTabShellScope::maybeOf(&alone), nullptr);
}

}  // namespace
}  // namespace zolv::kit_chrome_test
