#pragma once

// The cut-deck overlay: the full-screen layer in which a deck is cut before a
// deal. Its painting (the packets, the deck, the hand-off flight and the
// panel's lines) is in `cut_deck_paint.cpp`, its sequence after a commit (and
// the automatic mode that replays another's cut) in `cut_deck_sequence.cpp`,
// its pointer input and widget plumbing in `cut_deck.cpp`.
//
// A small isometric deck is split into an upper and a lower packet; the split
// (the cut marker) sits where the cut would fall. Three ways of working:
// - interactive: the local player slides the pointer vertically over the deck
//   and releases to cut there, or taps the deck's top face to skip the cut;
// - automatic: a chooser gives the index and the marker slides there by
//   itself (someone else's cut, replayed);
// - waiting: a still deck under "Waiting for NAME to cut" that never cuts.
// After a cut the result is held, the deck may fly to a target point (the
// dealer's seat) and `onCut` is told the index, once. The overlay knows no
// rules: it only turns a gesture or a chosen index into an index between 0
// and the deck length.
//
// The whole sequence after a commit runs on the event loop, stepped by the
// frame clock (so tests and tools move time by hand). Every step after a wait
// first checks that the overlay is still on screen: once it is destroyed or
// hidden by its owner, nothing more is reported and no controller resumes it.

#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "widgets/table/game_layout.h"
#include "widgets/table/locator_keys.h"


namespace zolv {

class AnimationController;
class ClockDelay;
class FrameClock;
class PhysicalButton;
struct ChromeButtonOptions;

enum class CutPhase {
  dragging,    // waiting for a cut (also the automatic and waiting modes' start)
  skipping,    // a cut at 0 or at the deck length is being played
  swapping,    // a real cut: the packets change places
  settled,     // the result is held
  handingOff,  // the cut deck flies to the target
};

// "_CutPhase." followed by the phase's name.
QString cutPhaseText(CutPhase phase);

// Gives the cut index (0..deck length) for a deck length.
using CutPointChooser = std::function<std::int64_t(std::int64_t deckLength)>;

// The chooser used when an automatic overlay is given none. The table kit
// cannot reach the engine itself, so the app installs the engine's cut-point
// choice at start-up; without one installed an automatic overlay without a
// chooser fails while it is being created.
void setDefaultCutPointChooser(CutPointChooser chooser);
const CutPointChooser& defaultCutPointChooser();

struct CutDeckOptions {
  int deckLength = 52;                 // below 1 counts as 1
  QString cutterName;                  // named in the waiting title
  bool interactive = false;            // the local player cuts by hand
  std::function<void(int)> onCut;      // the final index, once, after everything
  CutPointChooser chooseCutPoint;      // automatic mode; empty: the default chooser
  std::function<std::optional<QPointF>()> handoffTarget;  // global point, or none
  std::function<void()> onClose;       // given: a "Close" button is shown
  bool showTitle = true;               // the title line and the hint or directive
  bool repeat = false;                 // reset after each cut; no flight, no report
  std::optional<QString> directive;    // a directive pill in place of the hint
  std::optional<QString> headline;     // an extra line above everything
  bool suppressAutoCut = false;        // not interactive and only waiting
};

// The deck's art box in units; it is shown at this size times the table scale.
inline constexpr QSizeF kCutDeckArtSize{254, 177.5};

// Everything the overlay paints, as explicit values.
struct CutDeckLook {
  CutPhase phase = CutPhase::dragging;
  double fraction = 0.5;
  double swapT = 0;
  double deckScale = 1;
  bool upperInFront = true;
  double handoffT = 0;
  std::optional<QPointF> handoffFrom;  // the flight's ends in the overlay's coordinates
  std::optional<QPointF> handoffTo;
  std::optional<QString> headline;
  std::optional<QString> title;        // none: no title lines at all
  std::optional<QString> hint;         // shown under the title when there is no directive
  std::optional<QString> directive;
  bool showClose = false;
  bool closeEnabled = true;
};

// One packet of the deck: a foreshortened top face (a card back seen at 58
// degrees) over an ivory edge band with stripes.
struct CutPile {
  double thickness = 0;        // edge band height
  double faceHeight = 0;       // 0: no face
  double faceOpacity = 1;
  double rotation = 0;         // radians, about the art's centre
  double scale = 1;            // about the art's centre
  bool stripesFromBottom = false;

  static constexpr double kArtWidth = 226;
  static constexpr double kPadding = 24;

  // Paints the art with its top-left corner at the origin, rotated and scaled
  // about its centre.
  void paint(QPainter& painter) const;
  // A packet repaints when its face height, thickness, face opacity, rotation
  // or scale changes.
  bool shouldRepaint(const CutPile& old) const;

  // Pictures of the top face made since start (for tests).
  static std::uint64_t faceRenders();
};

struct IsometricDeck {
  double fraction = 0.5;
  double swapT = 0;
  double scale = 1;
  bool upperInFront = true;

  // The two packets as laid out in the 254 x 177.5 box, with where each art
  // starts.
  struct Placed {
    CutPile pile;
    QPointF topLeft;
  };
  Placed upper() const;
  Placed lower() const;

  // Paints the deck in its 254 x 177.5 unit box at the origin.
  void paint(QPainter& painter) const;
};

// The deck flying to the dealer and turning into the dealt packet.
struct HandoffFlight {
  double progress = 0;
  QPointF start;
  QPointF end;
  double fraction = 0.5;
  double swapT = 1;
  bool upperInFront = false;

  // Paints the flight centred on its moving point (no clipping of its own).
  void paint(QPainter& painter, const GameLayout& layout) const;
};

class CutDeckOverlay : public QWidget {
  Q_OBJECT

 public:
  // Creating an automatic overlay calls the chooser once (its failure
  // surfaces here). `clock` drives every motion and wait (the shared clock
  // when none is given).
  explicit CutDeckOverlay(CutDeckOptions options, QWidget* parent = nullptr, FrameClock* clock = nullptr);
  ~CutDeckOverlay() override;

  // New options keep the state: the chooser is not called again; interactive
  // (for the hold), repeat, the hand-off target and onCut are read when used.
  void setOptions(CutDeckOptions options);
  const CutDeckOptions& options() const { return options_; }

  // --- derived values ---------------------------------------------------
  // max(deck length, 1).
  static int effectiveDeckLength(int deckLength);
  // clamp(round(fraction * deck length), 0, deck length), halves away from 0.
  static int cutIndex(double fraction, int deckLength);
  // The deck's squash and rebound after a skip, for bump progress b.
  static double bumpScale(double b);
  // The hold after a cut: 500 ms by hand, `CutReplayDurations::kCutHoldMs`
  // automatic.
  static double settleHoldMs(bool interactive);
  // The height the pointer's position is measured against.
  static double hitHeight(double boxHeight);
  // Whether a pointer at `y` in a box of `boxHeight` is on the top face.
  static bool isOnTopFace(double y, double boxHeight);

  // --- state, for tests and tools ----------------------------------------
  CutPhase phase() const { return phase_; }
  double fraction() const { return fraction_; }
  double swapT() const { return swapT_; }
  double bumpT() const { return bumpT_; }
  double pressT() const { return pressT_; }
  double handoffT() const { return handoffT_; }
  bool upperInFront() const { return upperInFront_; }
  bool committed() const { return committed_; }
  int cutIndex() const;
  double deckScale() const;
  std::optional<QPointF> handoffFrom() const { return handoffFrom_; }
  std::optional<QPointF> handoffTo() const { return handoffTo_; }
  const LocatorKey& deckKey() const { return deckKey_; }
  // The deck box: it takes the pointer input and carries the accessible text.
  QWidget* deckBox() const;
  // Its exact rectangle in the overlay (the widget itself is whole pixels).
  QRectF deckRect() const;
  // The Close button, or null without onClose.
  PhysicalButton* closeButton() const;

  // What the overlay shows now.
  CutDeckLook look() const;

  // The texts, exactly as shown.
  static QString titleText(bool interactive, const QString& cutterName);
  static QString hintText();
  static QString accessibleHint();
  // The small grey "Close" pill.
  static ChromeButtonOptions closeOptions();

  // Where each part of the panel goes in an overlay of `size`. The lines
  // are as wide as their widest line (the pill: as wide as the pill).
  struct PanelLayout {
    QRectF panel;     // the padded content, on the backdrop
    QRectF headline;
    QRectF title;
    QRectF hint;      // the hint line, or the directive pill
    QRectF deck;      // the deck box
    QRectF close;
    // The whole panel is drawn at this factor about its top-left corner:
    // below 1 where the table has no room for it at its own size.
    double scale = 1;
    // The deck picture and the gaps against their own size: below 1 where
    // they shrink so that the text and the button keep a readable size.
    double squeeze = 1;
  };
  // The panel centred in the overlay. Its lines, deck and button keep off
  // every box of `keepClear` (the seats and the table's controls, in the
  // overlay's coordinates, which stay in view around it): where the centred
  // panel touches one, it stands in the middle of the free band nearest the
  // centre at its own size, else with its deck and gaps smaller and its
  // lines wrapped narrower at the largest scale that keeps its text and
  // button readable, else at the largest scale down to a half that has such
  // a band, else centred at a half.
  static PanelLayout layoutPanel(QSizeF size, const CutDeckLook& look, const GameLayout& layout,
                                 const std::vector<QRectF>& keepClear = {});

  // Paints the whole overlay of `size` at the origin from explicit values
  // (the Close pill too, unless the caller has a button widget for it).
  static void paint(QPainter& painter, QSizeF size, const CutDeckLook& look, const GameLayout& layout,
                    bool withCloseButton = true, const std::vector<QRectF>& keepClear = {});

  // What the panel keeps off (see layoutPanel), in the overlay's coordinates.
  void setKeepClear(std::vector<QRectF> boxes);
  const std::vector<QRectF>& keepClear() const { return keepClear_; }
  // The panel as laid out now.
  const PanelLayout& panelLayout() const { return placed_.shown; }

 Q_SIGNALS:
  // After every change of what is shown.
  void changed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class DeckBox;
  friend class DeckBox;

  // One followed pointer: the mouse, or a touch point by its id.
  static constexpr int kMousePointer = std::numeric_limits<int>::min();

  // The panel at its own size, centred, and where it stands (layoutPanel).
  struct PlacedPanel {
    PanelLayout natural;
    PanelLayout shown;
    double textWidth = 0;  // the width its lines are wrapped at
  };
  static PlacedPanel placePanel(QSizeF size, const CutDeckLook& look, const GameLayout& layout,
                                const std::vector<QRectF>& keepClear);
  static void paintPlaced(QPainter& painter, const CutDeckLook& look, const GameLayout& layout,
                          const PlacedPanel& placed, bool withCloseButton);

  AnimationController& controller(std::unique_ptr<AnimationController>& slot, double durationMs);
  // Runs `controller` from 0 and then `next`, unless the overlay has left
  // the screen or was reset in between.
  void runThen(AnimationController& controller, std::function<void()> next);
  bool stillHere(std::uint64_t generation) const;

  void startAutomatic();
  void setFraction(double x);
  void pointerDown(int id, double y);
  void pointerMove(int id, double y);
  void pointerUp(int id);
  void pointerCancel(int id);
  void releasePress();
  void commit(std::optional<std::int64_t> forcedIndex = std::nullopt);
  void playSkip(int index);
  void settle(int index);
  void runHandoff(std::function<void()> done);
  void report(int index);
  void resetForNextCut();
  void leaveScreen();

  void setPhase(CutPhase phase);
  void refresh();
  void relayout();

  CutDeckOptions options_;
  QPointer<FrameClock> clock_;

  CutPhase phase_ = CutPhase::dragging;
  double fraction_ = 0.5;
  double swapT_ = 0;
  double bumpT_ = 0;
  double handoffT_ = 0;
  double pressT_ = 0;
  int lastIndex_ = -1;
  bool committed_ = false;
  bool dragging_ = false;
  bool pressedTop_ = false;
  double downY_ = 0;
  std::optional<int> pointer_;
  bool upperInFront_ = true;
  LocatorKey deckKey_{QStringLiteral("cut-deck")};
  std::optional<QPointF> handoffFrom_;
  std::optional<QPointF> handoffTo_;
  double collapseFrom_ = 0;
  double autoTarget_ = 0;
  std::int64_t autoIndex_ = 0;

  // A new number whenever the sequence in flight must stop (a reset, leaving
  // the screen): waits started under an older number do nothing.
  std::uint64_t generation_ = 1;
  bool left_ = false;

  std::unique_ptr<AnimationController> swap_;
  std::unique_ptr<AnimationController> bump_;
  std::unique_ptr<AnimationController> handoff_;
  std::unique_ptr<AnimationController> press_;
  std::unique_ptr<AnimationController> tapCollapse_;
  std::unique_ptr<AnimationController> autoSlide_;
  std::unique_ptr<ClockDelay> autoTimer_;
  std::unique_ptr<ClockDelay> hold_;

  DeckBox* deckBox_ = nullptr;
  PhysicalButton* closeButton_ = nullptr;
  GameLayout layout_;
  std::vector<QRectF> keepClear_;
  PlacedPanel placed_;
};

}  // namespace zolv
