#pragma once

// One seat at the game table: the portrait in a circle, the name (or "Your
// turn"), a robot badge for computer players, the voice-chat mark, the turn
// clock, the role mark over the head (the hakem's halo or the bid) and the
// teal pulse of a celebrating team. The game screens decide every flag and
// set the options on each change of the table; the seat only draws them.
//
// Everything is sized from the table's `avatarScale`: the portrait is
// d = 52.8 x scale and u = d / 48 is the seat's unit. The seat's box is a
// column 76u wide: a 22u strip (where the role mark stands), the portrait, an
// 8 px gap and the name line. The role mark, the glow and the reaction
// bubbles reach beyond that box (the widget's overflow margins hold them).

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "widgets/table/locator_keys.h"
#include "widgets/table/reaction_bubbles.h"
#include "widgets/paint/table_item.h"
#include "widgets/table/turn_countdown_ring.h"

class QPainter;

namespace zolv {

class AnimationController;
class FrameClock;

struct SeatAvatarOptions {
  QString name;
  bool isBot = false;
  bool isTurn = false;
  bool isSelf = false;
  bool showRoleMark = false;
  std::optional<int> roleAmount;  // none: the halo
  QColor labelColor = QColor::fromRgba(0xFF4FD1C5);
  std::optional<LocatorKey> avatarKey;  // on the portrait
  std::optional<LocatorKey> topKey;     // on the strip above it
  QImage image;                         // the portrait; null: none
  std::optional<ActiveEmote> emote;
  std::optional<ActiveSticker> sticker;
  QPointF reactionDirection;
  std::optional<std::int64_t> expiresAt;   // ms since the epoch
  std::optional<std::int64_t> durationMs;
  bool celebrate = false;
  bool speaking = false;
  bool muted = false;
  bool locallyMuted = false;
  bool voiceEnabled = false;
};

// The seat's boxes for one avatar scale, in the seat box's coordinates.
struct SeatGeometry {
  double d = 52.8;  // portrait diameter
  double u = 1.1;   // d / 48
  double width = 83.6;
  double stripHeight = 24.2;
  double nameSize = 12;
  double nameHeight = 14.4;

  static SeatGeometry forScale(double avatarScale);

  double height() const { return stripHeight + d + 8 + nameHeight; }
  QRectF strip() const { return QRectF(0, 0, width, stripHeight); }
  QRectF portrait() const { return QRectF((width - d) / 2, stripHeight, d, d); }
  QRectF nameLine() const { return QRectF(0, stripHeight + d + 8, width, nameHeight); }
  // The halo (56u wide) or the amount (28u wide) mark: centred, its bottom on
  // the strip's bottom, moved 6 px (halo) or 2 px (amount) down.
  QRectF roleMark(bool amount) const;
  // The voice-chat mark at the portrait's lower left, on its dark backing.
  QRectF voiceMark() const;
  // A computer player's robot badge at the portrait's lower right, on its
  // dark backing.
  QRectF botBadge() const;
  // The nudge of the bubbles: the direction scaled to 28u (none below a
  // length of 0.000001).
  QPointF reactionNudge(QPointF direction) const;
  QRectF emoteBox(QPointF direction) const;
  QRectF stickerBox(QPointF direction) const;
};

enum class SeatVoiceMark { none, speakerOff, micCrossed, micFilled, micOutlined };

struct SeatBorder {
  double width;
  QColor color;
};

// The name as the seat shows it: a name longer than 10 UTF-16 units keeps
// its first 9 (8 when the 9th is the first half of a surrogate pair, so no
// character is cut in two) followed by "…".
QString seatDisplayName(const QString& name);
// "Your turn" on the viewer's own seat at its turn, else the display name.
QString seatNameLine(const SeatAvatarOptions& options);
// A turn with a clock: at its turn, expiry >= 1 and a duration above 0.
bool seatCountdownRuns(const SeatAvatarOptions& options);
SeatVoiceMark seatVoiceMark(const SeatAvatarOptions& options);
SeatBorder seatBorder(const SeatAvatarOptions& options);

// The role marks, each in its box (w x 0.85 w).
// The hakem's halo: a white ring tilted back by one radian and seen in
// perspective, with a faint outer glow.
void paintRoleHaloMark(QPainter& painter, const QRectF& box);
// A bid amount in heavy white digits with two soft white glows.
void paintRoleAmountMark(QPainter& painter, int amount, const QRectF& box);
// The amount's font size for a mark `width` wide: 0.72 w clamped to 14..22.
double roleAmountFontSize(double width);

// The moving inputs of one frame.
struct SeatPulse {
  double celebration = 0;   // the celebration pulse after ease-in-out (0..1)
  double speaking = 0;      // the speaking pulse, not eased (0..1)
  double ringFraction = 0;  // the turn clock's remaining share
};

// The seat's overall scale: 1.06 + 0.05 e while celebrating, else 1.
double seatScale(const SeatAvatarOptions& options, const SeatPulse& pulse);

class SeatAvatar : public TableItem {
  Q_OBJECT

 public:
  // `clock` and `frames` feed the turn clock and the pulses (defaults: the
  // system's epoch time and the shared frame clock).
  explicit SeatAvatar(SeatAvatarOptions options, QWidget* parent = nullptr, EpochClock clock = {},
                      FrameClock* frames = nullptr);
  ~SeatAvatar() override;

  void setOptions(SeatAvatarOptions options);
  const SeatAvatarOptions& options() const { return options_; }

  // The avatar scale in use: GameLayout's for the seat's window, unless set.
  double avatarScale() const { return scale_; }
  void setAvatarScale(double avatarScale);
  const SeatGeometry& geometry() const { return geometry_; }

  SeatPulse pulse() const;
  // The pulse controllers, present only while their flag is set (tests).
  const AnimationController* celebrationPulse() const { return celebration_; }
  const AnimationController* speakingPulse() const { return speaking_; }
  const TurnCountdownRing& countdown() const { return *ring_; }
  QWidget* emoteBubble() const { return emoteBubble_; }
  QWidget* stickerBubble() const { return stickerBubble_; }

  // Paints the seat for `avatarScale` with its box at the origin.
  static void paint(QPainter& painter, const SeatAvatarOptions& options, double avatarScale,
                    const SeatPulse& pulse);
  // How far the seat's drawing reaches beyond its box. With a reaction on
  // show, also far enough that a bubble shifted in from the window's edge
  // (see placeBubbles) stays inside the widget.
  static double overflowReach(const SeatAvatarOptions& options, double avatarScale);

 protected:
  void paintItem(QPainter& painter) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void apply(const SeatAvatarOptions& previous, bool first);
  // Creates the repeating pulse while `on`, disposes it otherwise.
  void syncPulse(AnimationController*& pulse, bool on, double durationMs);
  void syncBubbles(const SeatAvatarOptions& previous, bool first);
  // Puts the bubbles on the seat, each shifted in as far as it takes to be
  // seen whole: inside the window and every widget around the seat. While a
  // bubble shows, the widgets around the seat are watched, so that a move
  // or resize of any of them places it again.
  void placeBubbles();
  void relayout();

  SeatAvatarOptions options_;
  double scale_ = 1;
  bool scaleFixed_ = false;
  SeatGeometry geometry_;
  FrameClock* frames_;
  AnimationController* celebration_ = nullptr;
  AnimationController* speaking_ = nullptr;
  TurnCountdownRing* ring_ = nullptr;
  QPointer<QWidget> emoteBubble_;
  QPointer<QWidget> stickerBubble_;
  // The widgets around the seat watched for the bubbles.
  std::vector<QPointer<QWidget>> watched_;
};

// What a seat shows, in its widget's coordinates: the portrait, the name
// line as wide as its words are written and the role mark when shown.
QRectF seatShownBox(const SeatAvatar& seat);

}  // namespace zolv
