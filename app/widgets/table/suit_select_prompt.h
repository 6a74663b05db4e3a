#pragma once

// The trump chooser: a panel with a title, a subtitle (or a directive pill),
// the four aces (spades, hearts, diamonds, clubs; some may be disallowed) and
// optionally a row to defer the trump to the 11th or 13th card.
//
// With an asker (the six-player kavro) the panel grows out of the asking
// seat while fading in, behind a "trump?" speech chip that travels from the
// seat to the panel's centre, growing, and fades as the panel arrives; after
// a pick the panel shrinks back to the asker.
// A pick flies as a badge from its card or button to the table's trump badge
// (`badgeKey`; else the top middle of the prompt) in 420 ms, and only then is
// it reported, once. A choice is sent exactly once: after the first report,
// and after a pick that had to be reported at once because nothing could be
// measured, the prompt takes no further pick. A prompt destroyed during its
// flight reports nothing.
//
// The prompt fills its parent and is drawn from explicit inputs (`paint`),
// so the gallery and the tests can show any moment of it. A table that has
// no room for the panel at its place moves it (`setPanelForm`) inside the
// prompt, which still fills its parent: the entrance from the asker, the exit
// back to it and the pick's flight to the badge are drawn wherever on the
// table they pass. Remove it with deleteLater when its report arrives (the
// report is delivered from inside the flight's last frame).

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "engine/types.h"
#include "widgets/table/game_layout.h"
#include "widgets/table/locator_keys.h"

namespace zolv {

class AnimationController;
class FrameClock;

struct SuitSelectOptions {
  QString title;
  QString subtitle;                          // shown when there is no directive
  std::function<void(Suit)> onSuit;          // the chosen suit
  std::optional<LocatorKey> badgeKey;        // the table's trump badge: where the pick flies
  std::optional<std::vector<Suit>> allowedSuits;  // none: all four
  std::function<void(int)> onDefer;          // 11 or 13; empty: no defer row
  std::optional<QString> directive;          // an instruction pill in place of the subtitle
  std::optional<LocatorKey> askerKey;        // the asking seat's avatar: the panel enters from there
  QString askerLabel;                        // the speech chip's text during the entrance

  bool isAllowed(Suit suit) const;
  // The one suit the directive guides to, when exactly one is allowed.
  std::optional<Suit> guidedSuit() const;
};

// The panel at rest, in the prompt's coordinates.
struct SuitPromptLayout {
  // The same panel drawn `scale` times its size about its centre.
  SuitPromptLayout scaled(double scale) const;
  // The same panel moved by `by`.
  SuitPromptLayout moved(QPointF by) const;

  QRectF panel;                     // the backdrop's padded box
  QPointF titleTopLeft;
  QRectF title;                     // the title line's box
  QRectF subtitle;                  // the subtitle's lines or the directive pill
  // How the parts are drawn: the backdrop's padding, the cards and the gaps
  // `decor` times their size; the suit cards `cardScale` times the table's
  // card; the text at these sizes (the subtitle on its
  // `titleLines` and `subtitleLines`); the directive pill and the defer buttons' chrome
  // `directiveScale` and `buttonScale` times theirs.
  double decor = 1;
  double cardScale = 1;
  // The suit cards in two rows of two (spades, hearts over diamonds, clubs)
  // where the table has no room for the row of four.
  bool stacked = false;
  double titleSize = 18;
  QStringList titleLines;
  double subtitleSize = 13;
  QStringList subtitleLines;
  double directiveScale = 1;
  double dividerSize = 12;
  double buttonScale = 1;
  double deferLabelSize = 16;
  double deferWordSize = 11;
  std::array<QRectF, 4> slots;      // spades, hearts, diamonds, clubs
  std::optional<QRectF> divider;    // with a defer row
  std::optional<QRectF> defer11;
  std::optional<QRectF> defer13;
};

// How a table shows the panel at rest where it has no room for it as
// designed: moved by `shift` from its place in the prompt's area, drawn
// `scale` times its size about its centre, alike all over (`uniform`) or
// legibly (see `SuitSelectPrompt::legibleLayout`), its suit cards in two rows
// of two (`stacked`).
struct SuitPromptForm {
  QPointF shift;
  double scale = 1;
  bool uniform = true;
  bool stacked = false;

  bool operator==(const SuitPromptForm&) const = default;
};

// One moment of a prompt: the two controllers' values and what was picked.
struct SuitPromptMoment {
  double enter = 1;                   // `_enterCtrl`'s linear value; 1 without an asker
  bool hasAsker = false;
  double pick = 0;                    // `_ctrl`'s linear value
  std::optional<Suit> pickedSuit;
  std::optional<int> pickedDefer;
  std::optional<QPointF> flightFrom;
  std::optional<QPointF> flightTo;
  std::optional<QPointF> askerPoint;  // 36 above the asker's centre
  std::optional<QPointF> panelCenter;
  double pulse = 0;                   // the guided card's pulse, 0..1 linear
  std::optional<int> pressedDefer;    // the defer button under a pressed pointer
  std::optional<int> hoveredDefer;

  bool picked() const { return pickedSuit.has_value() || pickedDefer.has_value(); }
};

// The panel formulas of one moment.
struct SuitPromptFrame {
  double b = 1;      // the panel's fade after a pick
  double d = 1;      // the fade of the options not picked
  double f = 1;      // the panel's growth during the entrance
  double l = 0;      // the exit back to the asker
  QPointF offset;    // of the panel from its place at rest
  double scale = 1;  // about the panel's centre
  double opacity = 1;
  // The speech chip: none when not drawn.
  std::optional<QPointF> chipCenter;
  double chipScale = 1;
  double chipOpacity = 0;
};

class SuitSelectPrompt : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kEnterMs = 380;
  static constexpr double kPickMs = 420;
  static constexpr double kChipRise = 36;
  // The speech chip's box at the start of the entrance; over the entrance
  // it grows by kChipGrowth times that size (to 2.15 times it).
  static constexpr double kChipWidth = 72;
  static constexpr double kChipHeight = 28;
  static constexpr double kChipGrowth = 1.15;

  SuitSelectPrompt(SuitSelectOptions options, QWidget* parent = nullptr, FrameClock* clock = nullptr);
  ~SuitSelectPrompt() override;

  const SuitSelectOptions& options() const { return options_; }

  // What a tap on a suit card or on a defer button does.
  void pickSuit(Suit suit);
  void pickDefer(int position);

  bool isMeasured() const { return measured_; }
  bool isEntering() const;
  bool isPicked() const { return moment().picked(); }
  bool isReported() const { return reported_; }
  SuitPromptMoment moment() const;
  SuitPromptLayout currentLayout() const;
  // Where and how the panel rests (as designed by default). Once measured,
  // the entrance and the exit run between the asker and where the panel
  // rests now.
  const SuitPromptForm& panelForm() const { return panelForm_; }
  void setPanelForm(const SuitPromptForm& form);

  // The locator keys of the prompt's parts (suits in the order spades,
  // hearts, diamonds, clubs).
  const LocatorKey& slotKey(Suit suit) const;
  const LocatorKey& deferKey(int position) const;
  const LocatorKey& panelKey() const { return panelKey_; }
  const LocatorKey& overlayKey() const { return overlayKey_; }

  // The panel at rest in an area of `area`, for cards of `card`, drawn
  // `panelScale` times its size about its centre (`stacked`: its suit cards
  // in two rows of two).
  static SuitPromptLayout layout(const SuitSelectOptions& options, QSizeF area, CardSize card,
                                 double panelScale = 1, bool stacked = false);
  // The panel drawn smaller about the same centre with its text and buttons
  // kept readable: its padding and gaps `scale` times their size, its suit
  // cards too but never narrower than kMinCardWidth (what a finger taps),
  // its text at least kMinText px (the title kMinTitle), the wider of its
  // title and subtitle on two lines where one is wider than the cards and
  // the other line, and its buttons at least
  // kMinButtonHeight high. The same as layout(.., scale) where no floor is
  // reached.
  static SuitPromptLayout legibleLayout(const SuitSelectOptions& options, QSizeF area, CardSize card, double scale,
                                        bool stacked = false);
  // The panel at rest in `form`.
  static SuitPromptLayout formLayout(const SuitSelectOptions& options, QSizeF area, CardSize card,
                                     const SuitPromptForm& form);
  static constexpr double kMinText = 11;
  static constexpr double kMinTitle = 14;
  static constexpr double kMinButtonHeight = 32;
  // A suit card is tapped like a button: its narrow side, its width, keeps
  // the buttons' least height.
  static constexpr double kMinCardWidth = kMinButtonHeight;
  static constexpr double kDeferHeight = 44;
  // The panel formulas.
  static SuitPromptFrame frameAt(const SuitPromptMoment& moment);
  // The chip's box about `center` at `scale`: where `paint` draws it.
  static QRectF chipBox(QPointF center, double scale);
  // Paints the whole prompt (panel, chip and pick flight) for an area of
  // `area` at the painter's origin, its panel resting in `form`.
  static void paint(QPainter& painter, const SuitSelectOptions& options, QSizeF area, const GameLayout& metrics,
                    const SuitPromptMoment& moment, const SuitPromptForm& form = {});

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A spot of the panel that takes taps.
  struct Target {
    std::optional<Suit> suit;
    std::optional<int> defer;
  };

  void fillParent();
  void scheduleMeasure();
  void measureAndEnter();
  void cacheAskerForExit();
  std::optional<QPointF> centerInOverlay(const LocatorKey& key) const;
  std::optional<QRectF> measuringBox() const;
  QPointF badgeTarget(const QRectF& box) const;
  void startFlight(QPointF from, QPointF to);
  void pick(const Target& target);
  void finishPick();
  void report(const Target& target);
  std::optional<Target> targetAt(QPointF point) const;
  bool acceptsTaps() const;
  void updateCursor(QPointF point);
  void attachKeys();

  SuitSelectOptions options_;
  QPointer<FrameClock> clock_;
  AnimationController* enterCtrl_;
  AnimationController* ctrl_;
  AnimationController* pulse_ = nullptr;

  std::array<LocatorKey, 4> slotKeys_;
  LocatorKey defer11Key_;
  LocatorKey defer13Key_;
  LocatorKey panelKey_;
  LocatorKey overlayKey_;

  std::optional<Suit> pickedSuit_;
  std::optional<int> pickedDefer_;
  std::optional<QPointF> flightFrom_;
  std::optional<QPointF> flightTo_;
  std::optional<QPointF> askerPoint_;
  std::optional<QPointF> panelCenter_;
  bool reported_ = false;
  bool measured_ = false;
  std::uint64_t measureListener_ = 0;

  std::optional<Target> pressed_;
  std::optional<int> hoveredDefer_;
  SuitPromptForm panelForm_;
};

}  // namespace zolv
