#pragma once

// The lesson's coach card: laid over the whole table on a black dim at 62 %,
// a panel at most 360 wide (centred where the table leaves it room, else
// beside the seats: see setSeats) with the caption in capitals, the title,
// the body (paragraphs on blank lines, single line breaks such as bullet
// lines kept), a full-width secondary pill 48 high that continues, and,
// only when the copy allows it and a skip action is given, the text button
// "I know how to play - skip". Every text is plain text.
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
  // leads to): every form of the card keeps it in view, the compact one
  // below the rest of the words, which scroll above it.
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
  // portrait, in the card's coordinates). The panel stands clear of all of
  // them, so every seat stays whole and in view beside the words about
  // them: in the middle where that is clear, else at the nearest place that
  // is, narrower where it must (not below its readable width). Only where
  // the window has no such place (a narrow or short window) does the card
  // take its compact form: below the lowest seat (the player's own) down to
  // the window's bottom edge, over the hand (no card is played while the
  // coach speaks), without the caption, in smaller type, the button a
  // smaller pill at the right of the title's row and the skip link a small
  // text link at the right of a slim last row, so the body has the rest;
  // words that still do not fit scroll inside it (wheel or drag), a fade at
  // the edge past which there is more. The compact card keeps the caption,
  // small, above the title. Where its words speak of cards of the hand (see
  // setSpokenOf) it stands above the highest seat instead, from the
  // window's top edge, beside the table's controls. Where not even
  // that fits it lies over a seat, then over the whole seat where it can,
  // so no name is seen half.
  void setSeats(std::vector<QRectF> seats);
  const std::vector<QRectF>& seats() const { return seats_; }

  // The hand's cards (in the card's coordinates): the panel keeps off them
  // where a place clear of the seats allows, so the card a step asks for is
  // in view beside the words that name it.
  void setHand(std::vector<QRectF> cards);

  // The parts in view of the hand's cards that the words speak of (in the
  // card's coordinates): no form of the card lies over them wherever the
  // window leaves it a place, so the player sees the cards it names.
  void setSpokenOf(std::vector<QRectF> cards);

  // The body's paragraphs: split on empty lines, each keeping its single
  // line breaks; blank paragraphs dropped.
  static QStringList paragraphs(const QString& body);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placePanel();
  void updateMask();
  // Where the panel keeps clear of what the card talks about, of the
  // controls and of the window's edges, or none; with `leavingSeatsWhole`
  // only a place clear of every seat.
  std::optional<QRect> clearPlace(bool leavingSeatsWhole) const;
  // Where the compact card stands (see setSeats), or none.
  std::optional<QRect> compactPlace() const;
  // The compact card in the band from `top` to `bottom` between `left` and
  // `right`, anchored at the band's bottom or top edge, beside the table's
  // controls in the band or below (above) them, or none where the band is
  // too small for it.
  std::optional<QRect> compactIn(double left, double right, double top, double bottom, bool atBottom,
                                 bool besideControls) const;
  // Whether `box` touches one of `pieces` (with the room kept beside the
  // table's controls).
  static bool touches(const QRect& box, const std::vector<QRectF>& pieces);
  void setCompact(bool compact);

  QWidget* panel_;
  QBoxLayout* layout_ = nullptr;
  CoachText* text_ = nullptr;
  QLabel* caption_ = nullptr;
  QLabel* title_ = nullptr;
  // The words' layout, and the compact card's column of caption and title
  // in the title's row: the caption moves between the two.
  QBoxLayout* words_ = nullptr;
  QBoxLayout* headColumn_ = nullptr;
  // The last paragraph where it says what to do (CoachCardText::actionLast),
  // below the scrolling words, and the room above it.
  QLabel* action_ = nullptr;
  QSpacerItem* actionGap_ = nullptr;
  // The compact card's title row: the title on one line, cut short with an
  // ellipsis where it must, and the button beside it.
  QBoxLayout* headRow_ = nullptr;
  QWidget* heading_ = nullptr;
  std::vector<QLabel*> body_;
  QSpacerItem* captionGap_ = nullptr;
  std::vector<QSpacerItem*> textGaps_;  // below the title, then between paragraphs
  QSpacerItem* buttonGap_ = nullptr;
  QBoxLayout* buttonRow_ = nullptr;
  QSpacerItem* skipGap_ = nullptr;
  bool compact_ = false;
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
