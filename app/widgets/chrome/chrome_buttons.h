#pragma once

// The dark chrome that every screen shares: pill buttons with a physical
// press, the decoration tokens other pieces reuse (tab bar, match cards) and
// the style of bare text buttons.
//
// Both pill buttons are one PhysicalButton with different options. It holds
// two flags, pressed and hovered, and animates its look towards them:
//   - glass primary: the glass look over a blur (sigma 16) of what lies
//     behind, a pink glow under it (switching at once) and a press that
//     scales the whole button to 0.98 over 160 ms;
//   - inverted: a light cream pill that sinks 1 px and loses its shadow while
//     pressed, its border darkening on hover (70 ms);
//   - glass secondary: a faint glass over a blur (sigma 12) of what lies
//     behind, its fill brightening while pressed (100 ms).
// The label is plain text painted as outlines. A button without an action is
// disabled: grey label, arrow cursor, no change of look.

#include <QColor>
#include <QMarginsF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

#include "widgets/paint/blur_effects.h"
#include "widgets/paint/overhang_underlay.h"

class QAbstractButton;
class QPainter;

namespace zolv {

class AnimationController;
class FrameClock;

// A box's look: a vertical gradient fill (equal ends for a flat fill), a
// border, a corner radius and shadows painted under it.
struct BoxDecoration {
  QColor fillTop = Qt::transparent;
  QColor fillBottom = Qt::transparent;
  QColor borderColor = Qt::transparent;
  double borderWidth = 0;
  double radius = 0;
  std::vector<blur::BoxShadow> shadows;

  // Shadows first, then the fill, then the border drawn inside the box's
  // edge. A radius beyond half the box's shorter side makes a pill.
  void paint(QPainter& painter, const QRectF& box) const;
  // The rounded outline of `box` under this decoration's radius.
  QPainterPath shape(const QRectF& box) const;

  // Each value in between; a shadow missing on one side fades from or to
  // the same shadow with no colour.
  static BoxDecoration lerp(const BoxDecoration& a, const BoxDecoration& b, double t);

  friend bool operator==(const BoxDecoration&, const BoxDecoration&);
};

namespace ChromeButtonTokens {
// The dark raised pill (the inverted one when asked).
BoxDecoration decoration(double radius, bool hovered, bool pressed, bool inverted = false);
// The light cream pill.
BoxDecoration invertedDecoration(double radius, bool hovered, bool pressed);
// Fill 0x12FFFFFF with a 1 px border 0x14FFFFFF.
BoxDecoration glassDecoration(double radius);
// The primary button's pink glow: alpha 0.28 pressed, 0.18 otherwise.
std::vector<blur::BoxShadow> glassShadow(bool pressed);
// The glass of secondary buttons and cards (tinted: pink instead of white).
BoxDecoration glassSecondaryDecoration(double radius, bool pressed, bool tinted = false);
}  // namespace ChromeButtonTokens

// Text buttons without a splash, grey unless a colour is given.
struct BareTextButtonStyle {
  QColor foreground;
  // Flat, transparent, no padding or minimum size, the hand cursor, the
  // foreground as text colour. The button keeps showing its text as plain text.
  void applyTo(QAbstractButton* button) const;
};

namespace AppChrome {
BareTextButtonStyle bareTextButtonStyle(std::optional<QColor> foregroundColor = std::nullopt);
}  // namespace AppChrome

enum class ChromeButtonLookKind { glassPrimary, inverted, glassSecondary };

struct ChromeButtonOptions {
  QString label;
  std::optional<double> height;   // none: as tall as the padded label
  double borderRadius = 999;
  QMarginsF padding{20, 12, 20, 12};
  std::optional<QColor> labelColor;
  bool inverted = false;
  bool tinted = false;
  bool expand = false;
  Qt::Alignment alignment = Qt::AlignCenter;
  bool glassPrimary = false;  // wins over `inverted`
  double fontSize = 15;
  int fontWeight = 700;

  ChromeButtonLookKind kind() const;
  // The label colour when enabled: the given one, else white (primary),
  // 0xFF8A8F99 (inverted) or white at 70 % (glass secondary).
  QColor enabledLabelColor() const;
};

// The moment of a button to paint.
struct ChromeButtonLook {
  bool enabled = true;
  bool hovered = false;   // the glow and the scale's target switch on the flags...
  bool pressed = false;
  double pressProgress = 0;  // ...and the animated parts follow these (0..1, linear)
  double hoverProgress = 0;
};

inline constexpr QRgb kDisabledLabelColor = 0xFF565C68;

class PhysicalButton : public QWidget {
  Q_OBJECT

 public:
  // An empty action makes the button disabled.
  PhysicalButton(ChromeButtonOptions options, std::function<void()> onPressed, QWidget* parent = nullptr,
                 FrameClock* clock = nullptr);
  ~PhysicalButton() override;

  const ChromeButtonOptions& options() const { return options_; }
  bool enabledAction() const { return static_cast<bool>(onPressed_); }
  bool isPressed() const { return pressed_; }
  bool isHovered() const { return hovered_; }
  ChromeButtonLook look() const;
  void setOnPressed(std::function<void()> onPressed);
  void setLabel(const QString& label);
  // The pill's height, label size and padding (a button drawn smaller).
  void setSize(std::optional<double> height, double fontSize, QMarginsF padding);
  // Room around the pill that takes taps too (nothing painted there): a pill
  // drawn small keeps a comfortable touch target.
  void setTouchMargins(QMarginsF margins);
  QMarginsF touchMargins() const { return touchMargins_; }
  // The pill itself, in the button's coordinates.
  QRectF pillRect() const { return QRectF(rect()) - touchMargins_; }

  // Paints the button filling `size` at the painter's origin. The glass looks
  // blur what is already painted behind it (see blur::blurBackdrop).
  static void paint(QPainter& painter, QSizeF size, const ChromeButtonOptions& options,
                    const ChromeButtonLook& look, blur::BackdropBlurCache* cache = nullptr);
  // Paints what lies under the button outside its box (the primary's glow),
  // for a button of `size` at the painter's origin.
  static void paintUnderlay(QPainter& painter, QSizeF size, const ChromeButtonOptions& options,
                            const ChromeButtonLook& look);
  // How far that underlay reaches beyond the box.
  static double underlayReach(const ChromeButtonOptions& options);
  // The parts of a look at a moment: the primary's scale, the inverted
  // pill's downward offset, the surface (fill, border, shadows) of the
  // inverted and glass-secondary looks (the glass primary's is fixed) and the
  // glow under the primary.
  static double pressScale(const ChromeButtonOptions& options, const ChromeButtonLook& look);
  static double pressOffset(const ChromeButtonOptions& options, const ChromeButtonLook& look);
  static BoxDecoration surfaceAt(const ChromeButtonOptions& options, const ChromeButtonLook& look);
  static std::vector<blur::BoxShadow> glowAt(const ChromeButtonOptions& options, const ChromeButtonLook& look);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void setPressed(bool value);
  void setHovered(bool value);
  void updateCursor();

  ChromeButtonOptions options_;
  QMarginsF touchMargins_;
  std::function<void()> onPressed_;
  bool pressed_ = false;
  bool hovered_ = false;
  AnimationController* press_;
  AnimationController* hover_;
  blur::BackdropBlurCache blurCache_;
  OverhangUnderlayHolder underlay_;
};

// The primary pill: full width, pill radius, glass look, white label (weight 800).
class ChromePrimaryButton : public PhysicalButton {
  Q_OBJECT

 public:
  ChromePrimaryButton(std::function<void()> onPressed, const QString& label, double height = 52,
                      QWidget* parent = nullptr, FrameClock* clock = nullptr);
};

class ChromeSecondaryButton : public PhysicalButton {
  Q_OBJECT

 public:
  // `options.glassPrimary` is ignored.
  ChromeSecondaryButton(std::function<void()> onPressed, ChromeButtonOptions options, QWidget* parent = nullptr,
                        FrameClock* clock = nullptr);
};

}  // namespace zolv
