#pragma once

// The lesson's coach card: laid over the whole table on a black dim at 62 %,
// a centred panel at most 360 wide with the caption in capitals, the title,
// the body (paragraphs on blank lines, single line breaks such as bullet
// lines kept), a full-width secondary pill 48 high that continues, and,
// only when the copy allows it and a skip action is given, the text button
// "I know how to play - skip". Every text is plain text.
//
// The kit knows nothing of the lesson: the tutorial's screen hands over the
// words of its coach copy as a CoachCardText.

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace zolv {

class ChromeSecondaryButton;
class FrameClock;

struct CoachCardText {
  QString title;
  QString body;  // paragraphs separated by one empty line
  QString buttonLabel;
  bool showSkip = false;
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

  QWidget* panel_;
  ChromeSecondaryButton* continue_;
  QPushButton* skip_ = nullptr;
  std::optional<QRectF> focus_;
};

}  // namespace zolv
