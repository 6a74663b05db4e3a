#pragma once

// The lesson's coach card: laid over the whole table on a black dim at 62 %,
// a panel at most 360 wide (centred where the table leaves it room, else
// where it leaves in view what its words speak of: see setSeats) showing,
// from top to bottom, the caption in capitals, the title, the body
// (paragraphs on blank lines, single line breaks such as bullet lines
// kept), a secondary pill as wide as the words that continues, and, only
// when the copy allows it and a skip action is given, the text button
// "I know how to play - skip" below it. Every form of the card keeps that
// order. Every text is plain text.
//
// The kit knows nothing of the lesson: the tutorial's screen hands over the
// words of its coach copy as a CoachCardText.

#include <QColor>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;

namespace zolv {

class ChromeSecondaryButton;
class CoachText;
class FrameClock;

struct CoachCardText {
  QString title;
  QString body;  // paragraphs separated by one empty line
  QString buttonLabel;
  bool showSkip = false;
  // The body's last paragraph says what to do next (the move the button
  // leads to): where the card's words must scroll, it stays in view below
  // the rest of them, right above the button.
  bool actionLast = false;
};

class TutorialCoach : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kDimOpacity = 0.62;
  static constexpr int kMaxPanelWidth = 360;
  static constexpr int kButtonHeight = 48;
  static inline const QString kSkipLabel = QStringLiteral("I know how to play - skip");

  TutorialCoach(CoachCardText copy, std::function<void()> onContinue, std::function<void()> onSkip,
                const QString& caption, QWidget* parent = nullptr, FrameClock* clock = nullptr);

  ChromeSecondaryButton* continueButton() const { return continue_; }
  // None when the card shows no skip link.
  QPushButton* skipButton() const { return skip_; }
  QWidget* panel() const { return panel_; }
  // Whether the card shows in its compact form, and whether its words
  // scroll there.
  bool isCompact() const { return compact_; }
  bool wordsScroll() const { return scrolling_; }

  // What the card talks about on the table (in the card's coordinates), or
  // none. The panel then stands beside it where it fits (below first, then
  // above, then at a side) instead of in the middle, and the dim spares it
  // with a soft edge, so the player sees what the words point at.
  void setFocusArea(std::optional<QRectF> area);
  const std::optional<QRectF>& focusArea() const { return focus_; }

  // The table's controls that stay in view beside the card (in the card's
  // coordinates): the panel keeps off all of them (in a narrower column
  // beside them where the full width cannot), and the menu's button is
  // spared by the dim and takes its clicks, so the lesson can be left at
  // any step.
  void setTableControls(std::optional<QRectF> menuButton, std::vector<QRectF> others);
  const std::optional<QRectF>& menuButton() const { return menu_; }

  // The players' seats (portrait, name and the role mark above the
  // portrait, in the card's coordinates). The card stands where all of its
  // words are read without scrolling, in this order of choice:
  //  1. the full card clear of every seat (in the middle where that is
  //     clear, else at the nearest place that is, narrower where it must,
  //     not below its readable width);
  //  2. the full card over parts of the table its words do not speak of
  //     (see setSpokenOf), a seat it lies over under it whole where it can;
  //  3. the compact card (tighter, in smaller type, the same order of
  //     caption, title, body, button and skip link) in those places.
  // Only where the window has no such place (the words speak of seats that
  // leave no room between them) do the words scroll inside the compact
  // card (wheel or drag, a fade at the edge past which there is more, the
  // line that says what to do kept below them): the card then stands below
  // the lowest seat (the player's own) down to the window's bottom edge,
  // over the hand, else above the highest seat from the top edge, beside the
  // table's controls. Where not even that fits it lies over a seat, over
  // the whole seat where it can, so no name is seen half.
  void setSeats(std::vector<QRectF> seats);
  const std::vector<QRectF>& seats() const { return seats_; }

  // The hand's cards (in the card's coordinates): the panel keeps off them
  // where a place clear of the seats allows, so the card a step asks for is
  // in view beside the words that name it.
  void setHand(std::vector<QRectF> cards);

  // What of the table the words speak of (in the card's coordinates): the
  // seats they name and the parts in view of the hand's cards they name.
  // No form of the card lies over them wherever the window leaves it a
  // place, so the player sees what the words name.
  void setSpokenOf(std::vector<QRectF> parts);

  // The body's paragraphs: split on empty lines, each keeping its single
  // line breaks; blank paragraphs dropped.
  static QStringList paragraphs(const QString& body);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What a place may lie over: nothing of the table's seats, or the seats
  // (and the hand's cards) that the words do not speak of.
  enum class Cover { nothing, unspoken };

  void placePanel();
  void updateMask();
  // What the card talks about with the room kept around it, or none.
  std::optional<QRectF> focusRoom() const;
  // Whether `box` lies inside the window (`edgeY` from its top and bottom
  // edges), clear of what the card talks about and of the table's controls.
  bool clearOfTable(const QRect& box, int edgeY) const;
  // The panel's height at `width` in its present form.
  int heightFor(int width) const;
  // Where the panel in its present form keeps clear of what the card talks
  // about, of the table's controls, of what its words speak of and of the
  // window's edges, and (with Cover::nothing) of every seat; or none.
  std::optional<QRect> freePlace(Cover cover) const;
  // Where the compact card with scrolling words stands (see setSeats), or
  // none.
  std::optional<QRect> scrollingPlace() const;
  // The compact card in the band from `top` to `bottom` between `left` and
  // `right`, anchored at the band's bottom or top edge, beside the table's
  // controls in the band or below (above) them, or none where the band is
  // too small for it.
  std::optional<QRect> scrollingIn(double left, double right, double top, double bottom, bool atBottom,
                                   bool besideControls) const;
  // The full card where no place leaves every seat it speaks of whole: over
  // a seat, over the whole seat where it can.
  std::optional<QRect> lastResortPlace() const;
  // Whether `box` touches one of `pieces` (with the room kept beside the
  // table's controls).
  static bool touches(const QRect& box, const std::vector<QRectF>& pieces);
  void setForm(bool compact, bool scrolling);

  QWidget* panel_;
  QBoxLayout* layout_ = nullptr;
  CoachText* text_ = nullptr;
  QLabel* caption_ = nullptr;
  QLabel* title_ = nullptr;
  // The last paragraph where it says what to do (CoachCardText::actionLast),
  // below the words' view, and the room above it.
  QLabel* action_ = nullptr;
  QSpacerItem* actionGap_ = nullptr;
  std::vector<QLabel*> body_;
  QSpacerItem* captionGap_ = nullptr;
  std::vector<QSpacerItem*> textGaps_;  // below the title, then between paragraphs
  QSpacerItem* buttonGap_ = nullptr;
  QSpacerItem* skipGap_ = nullptr;
  bool compact_ = false;
  bool scrolling_ = false;
  ChromeSecondaryButton* continue_;
  QPushButton* skip_ = nullptr;
  std::optional<QRectF> focus_;
  std::optional<QRectF> menu_;
  std::vector<QRectF> controls_;  // the menu's button and the others
  std::vector<QRectF> seats_;
  std::vector<QRectF> hand_;
  std::vector<QRectF> spoken_;
};

}  // namespace zolv
