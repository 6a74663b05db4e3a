#pragma once

// The banners that announce a result in the middle of the table.
//
// Four-player: RoundOverBanner at the end of each round ("You Won" / "You
// Lost" with the tricks, or the sweep celebration of a KOT or G-KOT) and
// MatchOverBanner at the end of the match. The six-player hand and match
// banners (yorn/widgets/yorn_result_banners) are built from the same column
// pieces (namespace `banner`) on the same ResultBanner.
//
// A banner is a column on the felt wash: lines of text, a score, and its
// pill buttons. The screens hand in the inputs (and an entrance progress
// derived from the beat being presented); nothing is reported but the
// actions of the buttons. While `busy` (a share in progress) every button
// ignores input.
//
// The buttons are real child widgets once the banner stands still. While it
// moves (the entrance, the slam) the banner paints their faces itself, under
// its own scale, opacity and shake, and keeps the children hidden.

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "widgets/chrome/chrome_buttons.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/table/sweep_celebration.h"

class QPainter;

namespace zolv {

class FrameClock;

using BannerAction = std::function<void()>;

// --- buttons ---------------------------------------------------------------

// A secondary pill of a banner: runs its action unless busy, and while busy
// lets every pointer event pass through it.
class ResultButton : public ChromeSecondaryButton {
  Q_OBJECT

 public:
  ResultButton(BannerAction action, ChromeButtonOptions options, bool busy, QWidget* parent = nullptr,
               FrameClock* clock = nullptr);
  bool busy() const { return busy_; }
  void setBusy(bool busy);
  void setAction(BannerAction action) { action_ = std::move(action); }

 private:
  void fire();

  BannerAction action_;
  bool busy_ = false;
};

// "Share" in the given colour, a secondary pill 40 high.
class ResultShareButton : public ResultButton {
  Q_OBJECT

 public:
  ResultShareButton(BannerAction onShare, QColor color, bool busy, QWidget* parent = nullptr,
                    FrameClock* clock = nullptr);
  // The pill with its options given (a banner shown below its design size).
  ResultShareButton(BannerAction onShare, ChromeButtonOptions options, bool busy, QWidget* parent = nullptr,
                    FrameClock* clock = nullptr);
  static ChromeButtonOptions optionsFor(QColor color);
};

// A secondary pill 40 high holding a grey close glyph; "Close" to accessibility.
class ResultDismissButton : public ResultButton {
  Q_OBJECT

 public:
  // `sized`: the pill's options at another size than its own.
  ResultDismissButton(BannerAction onClose, bool busy, QWidget* parent = nullptr, FrameClock* clock = nullptr,
                      std::optional<ChromeButtonOptions> sized = std::nullopt);
  static ChromeButtonOptions options();
  // The close glyph centred in a button of `size` at the painter's origin.
  static void paintGlyph(QPainter& painter, QSizeF size);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// --- the column ------------------------------------------------------------

// One line of a banner's column, as laid out and painted.
struct BannerLine {
  enum class Kind { text, sweepScore, button };
  enum class ButtonRole { share, close, primary, secondary };

  Kind kind = Kind::text;
  QString text;               // text lines; the button's label
  fonts::TextStyle style;
  QColor color;
  bool glow = false;          // a soft glow of the text's colour
  double maxWidth = 0;        // > 0: one line cut with an ellipsis to this width
  int ours = 0;               // sweep score
  int theirs = 0;
  ButtonRole role = ButtonRole::close;
  ChromeButtonOptions button;  // button lines
  double gapBefore = 0;
  // The line's size against its design size (the score's digits, the glow
  // and the close glyph follow it; the style and options carry it already).
  double scale = 1;
};

// The lines of a column and their boxes.
struct BannerColumn {
  std::vector<BannerLine> lines;

  QSizeF size() const;
  // The box of each line, in the column's coordinates.
  std::vector<QRectF> boxes() const;
  // Paints the column at the origin. Buttons are painted idle and enabled,
  // except those whose index is in `skipButtons` (live children paint them).
  // `glassCaches` (one per line, when given) keep each button's blurred
  // backdrop, so a frame with the same pixels behind a button blurs nothing.
  void paint(QPainter& painter, const std::vector<bool>& skipButtons = {},
             std::vector<blur::BackdropBlurCache>* glassCaches = nullptr) const;
  // The column painted once into an image of `deviceScale` pixels per unit
  // (its device pixel ratio set): a column that only fades and shakes, as
  // under the slam, is drawn from it instead of painted line by line.
  QImage toImage(double deviceScale) const;
  // The line's size (a button's from its options).
  static QSizeF lineSize(const BannerLine& line);
  // The text a line shows (cut with an ellipsis when it has a width).
  static QString shownText(const BannerLine& line);
  // The same column drawn `k` times its size: type, gaps, buttons and score.
  BannerColumn scaled(double k) const;
  // The column `k` times its size where that keeps it readable; below that
  // only what is decorative keeps shrinking (the gaps, large type, a sweep's
  // score): text stays at kMinText px (spaced captions at kMinCaption) and
  // buttons at kMinButtonHeight with kMinText labels, or at their own size
  // where that is smaller. Equal to scaled(k) where no floor is reached.
  BannerColumn legible(double k) const;
  static constexpr double kMinText = 11;
  static constexpr double kMinCaption = 9;
  static constexpr double kMinButtonHeight = 32;
};

// Where a banner's column may stand, in the banner's coordinates: the boxes
// its lines keep off (the seats, the hand, the table's controls) and the
// room it may move within when it stands on one of them where it is centred.
struct BannerRoom {
  QRectF room;                  // empty: the whole banner
  std::vector<QRectF> keepOff;  // none: the column stays centred
  // The column may also move across the room, beside the seats down the
  // table's middle, where it would be shown much smaller between them (the
  // table holds no cards: its hand is empty).
  bool across = false;
  // The column never leaves the banner's centre: where a line would meet a
  // box it keeps off it is shown smaller there instead (a match's result,
  // over a table where nothing is played any more).
  bool stayCentred = false;

  bool operator==(const BannerRoom& other) const = default;
};

// The pieces that every banner's column is made of.
namespace banner {
enum class TextRole {
  caption,  // small spaced capitals ("MATCH COMPLETE", "GOOD FOR US")
  title,    // large with a glow of its colour ("You Won")
  effect,   // the hand's ledger line, large with a glow
  score,    // "7 – 4"
  detail,   // the hand's bid line
  reached,  // "They reached 50 first"
  winners,  // small, one line cut with an ellipsis
};
// Teal when the viewer's team won, else pink.
QColor resultColor(bool won);
BannerLine text(QString text, TextRole role, QColor color);
// Appends a line with the gap that its kind takes after the line before.
void append(BannerColumn& column, BannerLine line);
// The share button (when there is a share action) and the close button.
void appendShareAndClose(BannerColumn& column, bool hasShare, QColor shareColor);
// "MATCH COMPLETE" over "You Win!" or "You Lose".
void appendMatchHeading(BannerColumn& column, bool won);
// The share button, the primary pill and, with a secondary action, "Back to Home".
void appendMatchButtons(BannerColumn& column, QColor shareColor, const QString& primaryLabel, bool hasSecondary);
// The action of each line of `column` by its button's role (none for text).
std::vector<BannerAction> actionsFor(const BannerColumn& column, const BannerAction& share, const BannerAction& close,
                                     const BannerAction& primary = {}, const BannerAction& secondary = {});
}  // namespace banner

// The entrance of a banner at progress v: fully in from 0.14 on.
namespace entrance {
double opacity(double v);
double scale(double v);
}  // namespace entrance

// The shared body of the four banners: the column on the felt wash, the
// entrance, the buttons as children and, for a sweep, the celebration.
class ResultBanner : public QWidget {
  Q_OBJECT

 public:
  ~ResultBanner() override;

  const BannerColumn& column() const { return column_; }
  // The texts shown, top to bottom (button labels included).
  QStringList texts() const;
  const BannerLine* lineWithText(const QString& text) const;
  std::optional<double> entranceProgress() const { return entrance_; }
  bool busy() const { return busy_; }
  // The live button of a role, if the banner has one.
  ResultButton* button(BannerLine::ButtonRole role) const;
  // The sweep celebration standing in place of the column, if any.
  SweepCelebration* celebration() const { return celebration_; }
  // The banner's column size on its felt (the smallest box that shows it).
  QSize sizeHint() const override;

  // Paints a banner with this column at the entrance progress (none: still)
  // centred in `area` at the painter's origin.
  static void paint(QPainter& painter, QSizeF area, const BannerColumn& column, std::optional<double> entrance,
                    const std::vector<bool>& skipButtons = {},
                    std::vector<blur::BackdropBlurCache>* glassCaches = nullptr);
  // The same with the column's box given (`content`, in the painter's
  // coordinates).
  static void paintAt(QPainter& painter, const QRectF& content, const BannerColumn& column,
                      std::optional<double> entrance, const std::vector<bool>& skipButtons = {},
                      std::vector<blur::BackdropBlurCache>* glassCaches = nullptr);

  // The column stays centred where none of its lines meets a box to keep
  // off. Otherwise it moves, within the room, to the nearest height where
  // none does (a room that keeps it centred shows it smaller in place);
  // where no height is free at its design size it is shown smaller: at the
  // largest scale that fits with its text and buttons kept legible
  // (BannerColumn::legible, down to kMinLegibleScale), else, where
  // even that cannot fit, the whole column alike (down to kMinScale). A room
  // that lets it move across keeps it down the middle at kMinCentredScale
  // or more; below that it stands at the nearest place beside, at the
  // largest scale that fits there.
  void setRoom(BannerRoom room);
  const BannerRoom& room() const { return room_; }
  // The scale the column is shown at (1: its design size).
  double columnScale() const { return scale_; }
  // False where the column is shown uniformly scaled below its floors.
  bool columnLegible() const { return legible_; }
  // The column as shown now.
  const BannerColumn& shownColumn() const { return shown_; }
  static constexpr double kMinScale = 0.5;
  static constexpr double kMinLegibleScale = 0.3;
  static constexpr double kMinCentredScale = 0.85;

  // The box of each line of the column as placed now, in the banner's
  // coordinates (the layout check reads them).
  std::vector<QRectF> lineBoxes() const;
  // A sweep's emblem as it shows at rest (its glow included), in the
  // banner's coordinates; none without a sweep.
  std::optional<QRectF> emblemBox() const;

 Q_SIGNALS:
  // The column was placed anew (moved, scaled or given new lines): what
  // depends on where it stands (a seat's mark it may lie over) looks again.
  void placed();

 public:

 protected:
  ResultBanner(QWidget* parent, FrameClock* clock);

  // Rebuilds the column and the children from new inputs.
  void setColumn(BannerColumn column, std::vector<BannerAction> actions, std::optional<double> entrance, bool busy);
  FrameClock* clock() const { return clock_; }
  // The sweep: content goes into the celebration, which stands in place of
  // the felt column; none ends it.
  void setCelebration(SweepCelebration* celebration);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool settled() const;
  void placeChildren();
  QRectF columnRect() const;
  // Chooses the column's scale and centre for the banner's size and room;
  // true when they changed.
  bool place();
  // The boxes that keep off the room's boxes with the column at scale `k`
  // centred on `centre`: its lines (and a celebration's emblem).
  std::vector<QRectF> piecesAt(double k, QPointF centre, bool legible) const;
  BannerColumn columnAt(double k, bool legible) const;
  QPointF centredAt() const;
  // The column at the chosen place: the shown lines, the children, the
  // celebration's content.
  void applyColumn();
  void rebuildButtons(const BannerColumn& previous);

  FrameClock* clock_;
  BannerColumn column_;  // at its design size
  BannerColumn shown_;   // at the scale shown
  std::vector<BannerAction> actions_;
  BannerRoom room_;
  double scale_ = 1;
  bool legible_ = true;  // the floors kept (else scaled alike)
  std::optional<QPointF> centre_;  // none: centred in the banner
  // What the place was chosen for: the column's design size, the banner's
  // size, a celebration, the room.
  struct PlaceKey {
    QSizeF column;
    QSizeF area;
    int sweep = 0;  // none, a KOT's or a G-KOT's emblem
    BannerRoom room;
    bool operator==(const PlaceKey& other) const = default;
  };
  std::optional<PlaceKey> placedFor_;
  std::vector<QPointer<ResultButton>> buttons_;  // per line; null for non-buttons
  std::vector<blur::BackdropBlurCache> glassCaches_;  // per line, for painted button faces
  QImage contentImage_;  // the sweep's column while the slam moves it
  std::optional<double> entrance_;
  bool busy_ = false;
  QPointer<SweepCelebration> celebration_;
};

// --- four-player -------------------------------------------------------------

struct RoundOverBannerInputs {
  int winningTeam = 0;
  bool kot = false;
  bool gKot = false;
  std::array<int, 2> tricks{};  // by team
  int viewerSeat = 0;
  std::optional<double> entrance;
  BannerAction onShare;  // empty: no share button
  BannerAction onClose;
  bool busy = false;
};

// A sweep (kot or gKot) shows the celebration in place of the column. Its
// burst flies up to 800 px from the centre and falls under gravity, so give
// a round banner the whole table area, not just its column's size.
class RoundOverBanner : public ResultBanner {
  Q_OBJECT

 public:
  // `random` feeds a sweep's burst (unseeded when empty).
  explicit RoundOverBanner(RoundOverBannerInputs inputs, QWidget* parent = nullptr, FrameClock* clock = nullptr,
                           BurstRandom random = {});
  // New inputs keep a running celebration: it is never played again.
  void setInputs(RoundOverBannerInputs inputs);
  const RoundOverBannerInputs& inputs() const { return inputs_; }
  bool weWon() const;
  bool sweep() const { return inputs_.gKot || inputs_.kot; }

  // The column of a round result (the content of a sweep, or the title and
  // content of a plain round).
  static BannerColumn columnFor(const RoundOverBannerInputs& inputs);

 private:
  void rebuild();

  RoundOverBannerInputs inputs_;
  BurstRandom random_;
};

struct MatchOverBannerInputs {
  int winningTeam = 0;
  std::array<int, 2> roundWins{};  // by team
  int viewerSeat = 0;
  BannerAction onPrimary;
  QString primaryLabel;
  BannerAction onSecondary;  // empty: no "Back to Home"
  BannerAction onShare;
  bool busy = false;
  std::optional<double> entrance;
};

class MatchOverBanner : public ResultBanner {
  Q_OBJECT

 public:
  explicit MatchOverBanner(MatchOverBannerInputs inputs, QWidget* parent = nullptr, FrameClock* clock = nullptr);
  void setInputs(MatchOverBannerInputs inputs);
  static BannerColumn columnFor(const MatchOverBannerInputs& inputs);

 private:
  MatchOverBannerInputs inputs_;
};

}  // namespace zolv
