/*
 * Lays out, paints and animates one player's seat: a portrait disc with its ring and badges, a
 * name line, a role mark, a turn countdown and reaction bubbles. SeatGeometry derives every box
 * from the avatar scale, and the rule functions turn SeatAvatarOptions into the border, voice
 * mark, countdown and scale that get drawn. SeatAvatar::paint draws the still parts through two
 * kept layer images keyed by their content, and draws the moving glow, microphone, countdown ring
 * and halo between and over them. The widget holds the options, and apply diffs each new set
 * against the previous one to attach locator keys, start or stop pulses and rebuild bubbles. It
 * also watches its ancestors so that its bubbles stay inside the visible area.
 */
#include "widgets/table/seat_avatar.h"

#include <QCache>
#include <QDataStream>
#include <QEvent>
#include <QIODevice>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "widgets/paint/theme.h"
#include "widgets/paint/animation_controller.h"
#include "widgets/table/avatar_image.h"
#include "session/avatar_catalog.h"
#include "widgets/paint/blur_effects.h"
#include "widgets/table/bot_face.h"
#include "widgets/paint/curves.h"
#include "widgets/table/game_layout.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/paint/moved_inside.h"
#include "widgets/paint/paint_layers.h"
#include "widgets/table/seat_icons.h"

namespace zolv {

namespace {

// Periods of the celebration and speaking pulses, in milliseconds.
constexpr double kCelebrationMs = 900;
constexpr double kSpeakingMs = 500;
constexpr QRgb kCelebrationTeal = 0xFF4FD1C5;
constexpr QRgb kTurnBorder = 0xFFF7F3EA;
constexpr QRgb kIdleBorder = 0xFF2A2F38;
constexpr QRgb kIconLight = 0xFFF2F0EB;
constexpr QRgb kIconMuted = 0xFF8A8F99;
constexpr double kRobotIcon = 18;
constexpr double kVoiceIcon = 22;
// How far the voice and bot badges overhang the portrait's edge, in logical pixels.
constexpr double kIconOffset = 4;
// Animated glows are drawn at one of this many pulse steps, so that after
// one cycle every blurred glow is in the blur cache.
constexpr int kGlowSteps = 16;

const QString kYourTurn = QStringLiteral("Your turn");
const QString kEllipsis = QStringLiteral("\u2026");

// Maps 0..1 onto one of 16 evenly spaced steps. For example, 0.5 becomes round(7.5) = 8, which is
// 8/15 ≈ 0.533.
double quantized(double value) {
  return std::round(std::clamp(value, 0.0, 1.0) * (kGlowSteps - 1)) / (kGlowSteps - 1);
}

// At e = 0 the glow is 35 % opaque, with blur 18 and spread 2; at e = 1 it is 85 %, 28 and 4.
// overflowReach measures it at e = 1, its widest.
blur::BoxShadow celebrationShadow(double e) {
  return blur::BoxShadow{withAlpha(kCelebrationTeal, 0.35 + 0.5 * e), QPointF(0, 0), 18 + 10 * e, 2 + 2 * e};
}

fonts::TextStyle nameStyle(const SeatGeometry& g) {
  fonts::TextStyle style;
  style.size = g.nameSize;
  style.weight = 700;
  style.lineHeight = 1.2;
  return style;
}

void paintPortrait(QPainter& painter, const SeatAvatarOptions& options, const SeatGeometry& g) {
  const QRectF outer = g.portrait();
  const SeatBorder border = seatBorder(options);
  // The picture sits inside the ring by the border's width, so a celebrating seat's 2.5 px ring
  // leaves a slightly smaller picture.
  const QRectF inner = outer.adjusted(border.width, border.width, -border.width, -border.width);
  QPainterPath innerCircle;
  innerCircle.addEllipse(inner);
  painter.fillPath(innerCircle, QColor::fromRgba(palette::raisedSurface));

  // The device pixels per logical pixel decide the decode size.
  const double deviceScale = painter.device()->devicePixelRatioF() *
                             std::sqrt(std::abs(painter.worldTransform().determinant()));
  painter.save();
  // Everything drawn until restore is cut to the inner disc.
  painter.setClipPath(innerCircle, Qt::IntersectClip);
  if (!options.image.isNull()) {
    paintCoverImage(painter, options.image, inner);
  } else if (options.isBot) {
    // The square root of the world transform's determinant is its mean linear scale: a 2x zoom has
    // determinant 4 and root 2. The bot face is therefore rendered at the pixel size the device
    // really shows.
    BotFace::paint(painter, options.name, inner, avatarCachePx(deviceScale, g.d));
  } else {
    // A seat with no image that is not a bot shows a centred question mark in its label colour.
    fonts::TextStyle style;
    style.size = 18;
    style.weight = 800;
    style.lineHeight = 1.0;
    const fonts::TextBox box = fonts::measure(QStringLiteral("?"), style);
    fonts::paint(painter, QStringLiteral("?"), style,
                 QPointF(inner.center().x() - box.width / 2, inner.center().y() - box.height / 2),
                 options.labelColor);
  }
  painter.restore();

  // With the odd-even rule the inner ellipse punches a hole in the outer one, so only the ring is
  // filled, lying over the picture's edge.
  QPainterPath ring;
  ring.addEllipse(outer);
  ring.addEllipse(inner);
  ring.setFillRule(Qt::OddEvenFill);
  painter.fillPath(ring, border.color);
}

void paintBadges(QPainter& painter, const SeatAvatarOptions& options, const SeatGeometry& g, double speaking) {
  // A dark backing keeps the light line icons readable on any portrait.
  auto backing = [&](const QRectF& box) {
    QPainterPath disc;
    disc.addEllipse(box.adjusted(-1.5, -1.5, 1.5, 1.5));
    painter.fillPath(disc, withAlpha(palette::surface, 0.92));
  };
  // A bot gets only the robot badge and never a voice mark.
  if (options.isBot) {
    const QRectF box = g.botBadge();
    backing(box);
    paintRobotHeadIcon(painter, box.adjusted(2, 2, -2, -2), QColor::fromRgba(kIconLight));
    return;
  }
  const SeatVoiceMark mark = seatVoiceMark(options);
  if (mark == SeatVoiceMark::none) return;
  const QRectF box = g.voiceMark();
  backing(box);
  const QRectF icon = box.adjusted(2.5, 2.5, -2.5, -2.5);
  switch (mark) {
    case SeatVoiceMark::speakerOff:
      paintSpeakerOffIcon(painter, icon, QColor::fromRgba(kIconMuted));
      break;
    case SeatVoiceMark::micCrossed:
      paintMicrophoneIcon(painter, icon, QColor::fromRgba(kIconMuted), MicrophoneStyle::crossed);
      break;
    case SeatVoiceMark::micFilled: {
      // The speaking microphone grows by up to 20 % about its own centre, following the speaking
      // pulse.
      const double s = 1 + 0.2 * speaking;
      painter.save();
      painter.translate(icon.center());
      painter.scale(s, s);
      painter.translate(-icon.center());
      paintMicrophoneIcon(painter, icon, options.labelColor, MicrophoneStyle::filled);
      painter.restore();
      break;
    }
    case SeatVoiceMark::micOutlined:
      paintMicrophoneIcon(painter, icon, QColor::fromRgba(kIconLight), MicrophoneStyle::outlined);
      break;
    case SeatVoiceMark::none:
      break;
  }
}

}  // namespace

// --- geometry and rules ---------------------------------------------------------

SeatGeometry SeatGeometry::forScale(double avatarScale) {
  SeatGeometry g;
  // Every length follows from the portrait diameter d. At scale 1, d = 52.8 and u = 1.1, so the
  // column is 83.6 wide and the strip 24.2 high.
  g.d = 52.8 * avatarScale;
  g.u = g.d / 48;
  g.width = 76 * g.u;
  g.stripHeight = 22 * g.u;
  g.nameSize = 12 * avatarScale;
  g.nameHeight = g.nameSize * 1.2;
  return g;
}

QRectF SeatGeometry::roleMark(bool amount) const {
  // With an amount the mark is 28u wide and its bottom sits 2 px below the strip. The halo is 56u
  // wide and ends 6 px below. Height is always 0.85 of the width, so at scale 1 the amount mark is
  // 30.8 by 26.18, with its top at 0.02.
  const double w = (amount ? 28 : 56) * u;
  const double h = 0.85 * w;
  const double bottom = stripHeight + (amount ? 2 : 6);
  return QRectF((width - w) / 2, bottom - h, w, h);
}

QRectF SeatGeometry::voiceMark() const {
  const QRectF p = portrait();
  // The 22 px voice mark overhangs the portrait's bottom-left by 4 px each way; the 18 px bot
  // badge does the same at the bottom-right.
  return QRectF(p.left() - kIconOffset, p.bottom() + kIconOffset - kVoiceIcon, kVoiceIcon, kVoiceIcon);
}

QRectF SeatGeometry::botBadge() const {
  const QRectF p = portrait();
  return QRectF(p.right() + kIconOffset - kRobotIcon, p.bottom() + kIconOffset - kRobotIcon, kRobotIcon, kRobotIcon);
}

QPointF SeatGeometry::reactionNudge(QPointF direction) const {
  const double length = std::hypot(direction.x(), direction.y());
  // The negated test also rejects NaN. A zero, NaN or infinite direction gives no nudge; any other
  // gives the unit direction times 28u.
  if (!(length >= 0.000001) || !std::isfinite(length)) return QPointF(0, 0);
  return direction / length * (28 * u);
}

QRectF SeatGeometry::emoteBox(QPointF direction) const {
  const QPointF n = reactionNudge(direction);
  // The bubble is centred on the point (width / 2, stripHeight + d / 2) and then shifted by the
  // nudge.
  return QRectF((width - kEmoteBubbleBox) / 2 + n.x(), (d - kEmoteBubbleBox) / 2 + stripHeight + n.y(),
                kEmoteBubbleBox, kEmoteBubbleBox);
}

QRectF SeatGeometry::stickerBox(QPointF direction) const {
  const QPointF n = reactionNudge(direction);
  return QRectF((width - kStickerBubbleBox) / 2 + n.x(), stripHeight + (d - kStickerBubbleBox) / 2 + n.y(),
                kStickerBubbleBox, kStickerBubbleBox);
}

QString seatDisplayName(const QString& name) {
  if (name.size() <= 10) return name;
  // Names over 10 UTF-16 units keep their first 9 units plus an ellipsis. If unit 8 starts a
  // surrogate pair, only 8 are kept, so no character is split. For example, an 11-unit name
  // becomes 9 units and the ellipsis.
  const qsizetype keep = name.at(8).isHighSurrogate() ? 8 : 9;
  return name.left(keep) + kEllipsis;
}

QString seatNameLine(const SeatAvatarOptions& options) {
  return options.isSelf && options.isTurn ? kYourTurn : seatDisplayName(options.name);
}

QRectF seatShownBox(const SeatAvatar& seat) {
  const SeatGeometry& g = seat.geometry();
  const fonts::TextStyle style = nameStyle(g);
  // Only the width the elided line really takes is counted, centred on the name line, so a short
  // name gives a narrow box.
  const double written = fonts::measure(fonts::elided(seatNameLine(seat.options()), style, g.width), style).width;
  const QRectF line = g.nameLine();
  QRectF shown = g.portrait().united(QRectF(line.center().x() - written / 2, line.top(), written, line.height()));
  if (seat.options().showRoleMark) shown = shown.united(g.roleMark(seat.options().roleAmount.has_value()));
  // The box is moved from the seat's own coordinates into its parent's by the box's top-left.
  return shown.translated(seat.boxRect().topLeft());
}

bool seatCountdownRuns(const SeatAvatarOptions& options) {
  // An expiresAt below 1, or a zero duration, means no clock even on the seat's turn.
  return options.isTurn && options.expiresAt && *options.expiresAt >= 1 && options.durationMs &&
         *options.durationMs > 0;
}

SeatVoiceMark seatVoiceMark(const SeatAvatarOptions& options) {
  if (options.isBot || !options.voiceEnabled) return SeatVoiceMark::none;
  // Local muting outranks the player's own mute, which outranks speaking.
  if (options.locallyMuted) return SeatVoiceMark::speakerOff;
  if (options.muted) return SeatVoiceMark::micCrossed;
  if (options.speaking) return SeatVoiceMark::micFilled;
  return SeatVoiceMark::micOutlined;
}

SeatBorder seatBorder(const SeatAvatarOptions& options) {
  if (options.celebrate) return {2.5, QColor::fromRgba(kCelebrationTeal)};
  // While the turn clock runs, the seat keeps the idle border and the countdown ring marks the
  // turn instead.
  if (options.isTurn && !seatCountdownRuns(options)) return {2, QColor::fromRgba(kTurnBorder)};
  return {2, QColor::fromRgba(kIdleBorder)};
}

double seatScale(const SeatAvatarOptions& options, const SeatPulse& pulse) {
  // A celebrating seat swells between 1.06 and 1.11 with the eased pulse.
  return options.celebrate ? 1.06 + 0.05 * pulse.celebration : 1.0;
}

// At scale 1 a 30.8-wide amount mark gives 22.18, which is clamped to 22.
double roleAmountFontSize(double width) { return std::clamp(0.72 * width, 14.0, 22.0); }

void paintRoleHaloMark(QPainter& painter, const QRectF& box) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.translate(box.center());
  // P x R: tilted back by one radian about the horizontal axis, then seen
  // with a perspective term of 0.004.
  painter.setWorldTransform(toPaintTransform(perspectiveRotationX(-1.0, 0.004)), true);
  // The ellipse leaves 0.75k on each side for the stroke and its glow. With s = 50, k is 11 and
  // the ellipse is 33.5 across.
  const double s = std::min(box.width(), box.height());
  const double k = 0.22 * s;
  const double side = s - 1.5 * k;
  QPainterPath ellipse;
  ellipse.addEllipse(QPointF(0, 0), side / 2, side / 2);
  QPainterPathStroker glowStroke;
  glowStroke.setWidth(1.35 * k);
  // The glow is a wider stroke outline blurred outward only, lying under the white ring.
  blur::fillBlurredPath(painter, glowStroke.createStroke(ellipse), withAlpha(0xFFFFFFFF, 0.3), 2.4,
                        blur::BlurStyle::outer);
  painter.strokePath(ellipse, QPen(QColor(Qt::white), k));
  painter.restore();
}

void paintRoleAmountMark(QPainter& painter, int amount, const QRectF& box) {
  fonts::TextStyle style;
  style.size = roleAmountFontSize(box.width());
  style.weight = 900;
  style.lineHeight = 1.0;
  const QString text = QString::number(amount);
  const fonts::TextBox measured = fonts::measure(text, style);
  const QPointF topLeft(box.center().x() - measured.width / 2, box.center().y() - measured.height / 2);
  // The glyph outline comes at a unit size of 100. It is scaled by size / 100 and moved so its
  // baseline meets the measured box.
  QPainterPath glyphs = fonts::unitPath(text, style.weight, false);
  QTransform toBox;
  toBox.translate(topLeft.x(), topLeft.y() + measured.baseline);
  toBox.scale(style.size / 100.0, style.size / 100.0);
  glyphs = toBox.map(glyphs);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Two soft white glows, of radius 8 and then 14, lie under the solid glyphs.
  blur::fillBlurredPath(painter, glyphs, withAlpha(0xFFFFFFFF, 0.55), blur::radiusToSigma(8));
  blur::fillBlurredPath(painter, glyphs, withAlpha(0xFFFFFFFF, 0.35), blur::radiusToSigma(14));
  painter.fillPath(glyphs, QColor(Qt::white));
  painter.restore();
}

// --- painting -------------------------------------------------------------------

namespace {

// --- the still layers -------------------------------------------------------------
//
// A seat repaints on every tick of its turn clock or pulse, but most of it
// stands still: the portrait with its ring and badges under the clock, the
// name and the bid amount over it. Each of the two is painted once into an
// image in device pixels, kept by what it shows, its size on the device and
// its place within a device pixel, and copied on later frames; the moving
// parts (the glow, the speaking microphone, the clock) are drawn between
// them as before.

enum class SeatLayer : qint8 { under, over };

// Only the filled microphone moves, so only then are the badges kept out of the still layer.
bool drawsMovingMicrophone(const SeatAvatarOptions& options) {
  return seatVoiceMark(options) == SeatVoiceMark::micFilled;
}

// What a layer's pixels depend on, besides the device placement.
void writeLayerContent(QDataStream& out, SeatLayer layer, const SeatAvatarOptions& options, double avatarScale) {
  // The scale is written in millionths, so scales equal to six decimals share one kept image.
  out << static_cast<qint8>(layer) << static_cast<qint64>(std::llround(avatarScale * 1e6));
  if (layer == SeatLayer::under) {
    const SeatBorder border = seatBorder(options);
    // The border width is written in 1/64 px. When the microphone moves it is painted outside the
    // layer, so the mark is written as none and the speaking pulse never alters the key.
    out << static_cast<qint32>(std::lround(border.width * 64)) << border.color.rgba() << options.isBot
        << static_cast<qint8>(drawsMovingMicrophone(options) ? SeatVoiceMark::none : seatVoiceMark(options))
        << options.labelColor.rgba() << options.image.cacheKey();
    // A bot face is drawn from the name only when there is no image, so only then does the name
    // enter the key.
    if (options.image.isNull() && options.isBot) out << options.name;
  } else {
    // The over layer depends on the shown line (the name or the turn text), its colour and the
    // amount; -1 stands for no amount.
    out << seatNameLine(options) << options.labelColor.rgba() << (options.showRoleMark && options.roleAmount)
        << static_cast<qint32>(options.roleAmount.value_or(-1));
  }
}

// The layer's box in the seat's units, wide enough for everything it draws
// (the badges beside the portrait, the role mark's glows above the strip).
QRectF layerBounds(SeatLayer layer, const SeatAvatarOptions& options, const SeatGeometry& g) {
  // The under box widens by one voice icon to each side and below, to hold the overhanging badges.
  if (layer == SeatLayer::under) return g.portrait().adjusted(-kVoiceIcon, -4, kVoiceIcon, kVoiceIcon);
  QRectF box = g.nameLine().adjusted(-4, -4, 4, 8);
  if (options.showRoleMark && options.roleAmount) {
    const QRectF mark = g.roleMark(true);
    // Around an amount mark the box grows by the mark's own size plus 32 on every side, leaving
    // room for its blurred glows.
    box = box.united(mark.adjusted(-mark.width() - 32, -mark.height() - 32, mark.width() + 32, mark.height() + 32));
  }
  return box;
}

void paintLayerContent(QPainter& painter, SeatLayer layer, const SeatAvatarOptions& options, const SeatGeometry& g,
                       double speaking) {
  if (layer == SeatLayer::under) {
    paintPortrait(painter, options, g);
    // A moving microphone is skipped here; SeatAvatar::paint draws it right after this layer.
    if (!drawsMovingMicrophone(options)) paintBadges(painter, options, g, speaking);
    return;
  }
  const fonts::TextStyle style = nameStyle(g);
  const QString line = fonts::elided(seatNameLine(options), style, g.width);
  const fonts::TextBox box = fonts::measure(line, style);
  const QRectF nameRect = g.nameLine();
  fonts::paint(painter, line, style, QPointF(nameRect.center().x() - box.width / 2, nameRect.top()),
               options.labelColor);
  // The halo is seen in perspective, which a kept image would not repeat to
  // the pixel; it is drawn directly after the layer.
  if (options.showRoleMark && options.roleAmount) paintRoleAmountMark(painter, *options.roleAmount, g.roleMark(true));
}

// Draws a layer from its kept image (see paintKeptLayer).
void paintLayer(QPainter& painter, SeatLayer layer, const SeatAvatarOptions& options, double avatarScale,
                const SeatGeometry& g, double speaking) {
  // The key begins with a fixed tag, and the content bytes are appended after it. The inner scope
  // closes the stream before the bytes are used.
  QByteArray content("seat");
  {
    QDataStream out(&content, QIODevice::Append);
    writeLayerContent(out, layer, options, avatarScale);
  }
  paintKeptLayer(painter, content, layerBounds(layer, options, g),
                 [&](QPainter& p) { paintLayerContent(p, layer, options, g, speaking); });
}

}  // namespace


void SeatAvatar::paint(QPainter& painter, const SeatAvatarOptions& options, double avatarScale,
                       const SeatPulse& pulse) {
  // The drawing order sets the stacking: celebration glow, under layer, moving microphone,
  // countdown ring, over layer, and the halo on top.
  const SeatGeometry g = SeatGeometry::forScale(avatarScale);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const double scale = seatScale(options, pulse);
  // Scaling about the column's centre grows the seat evenly on all sides; the save and restore
  // around the whole paint undo it.
  if (scale != 1.0) {
    const QPointF centre(g.width / 2, g.height() / 2);
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);
  }
  const QRectF portrait = g.portrait();
  if (options.celebrate) {
    const double e = pulse.celebration;
    // The glow disc is 1.18 to 1.26 times the portrait's diameter, centred on it.
    const double side = g.d * (1.18 + 0.08 * e);
    const QRectF disc(portrait.center().x() - side / 2, portrait.center().y() - side / 2, side, side);
    blur::paintBoxShadow(painter, disc, side / 2, celebrationShadow(e));
  }
  paintLayer(painter, SeatLayer::under, options, avatarScale, g, pulse.speaking);
  if (drawsMovingMicrophone(options)) paintBadges(painter, options, g, pulse.speaking);
  if (seatCountdownRuns(options)) {
    painter.save();
    // The ring is drawn in the portrait's coordinates and under the seat's own scale.
    painter.translate(portrait.topLeft());
    TurnCountdownRing::paint(painter, g.d, pulse.ringFraction);
    painter.restore();
  }
  paintLayer(painter, SeatLayer::over, options, avatarScale, g, pulse.speaking);
  // A role mark without an amount is the halo, drawn after the over layer straight onto the
  // painter.
  if (options.showRoleMark && !options.roleAmount) paintRoleHaloMark(painter, g.roleMark(false));
  painter.restore();
}

double SeatAvatar::overflowReach(const SeatAvatarOptions& options, double avatarScale) {
  const SeatGeometry g = SeatGeometry::forScale(avatarScale);
  // The glow at its widest, beyond the column's sides.
  const double glow = g.d * 0.13 + blur::shadowReach(celebrationShadow(1.0)) - (g.width - g.d) / 2;
  // The halo rises above the strip (its tilt only makes it lower).
  const double halo = -g.roleMark(false).top() + 4;
  // Badges overhang by 4 px and their backing disc by 1.5 more, which fits within this 6.
  double reach = std::max({glow, halo, kIconOffset + 2});
  if (options.emote || options.sticker) {
    const QRectF box = g.stickerBox(options.reactionDirection).united(g.emoteBox(options.reactionDirection));
    // Every side of the bubbles that lies beyond the seat's box adds to the reach.
    reach = std::max({reach, -box.left(), -box.top(), box.right() - g.width, box.bottom() - g.height()});
    // Shifted in from an edge the seat's box reaches, a bubble overhangs
    // the other side by at most what it overhangs both sides together.
    const double bubble = std::max(kEmoteBubbleBox, kStickerBubbleBox);
    reach = std::max({reach, bubble - g.width, bubble - g.height()});
  }
  // A celebrating seat grows by up to 11 % about its centre.
  return reach + 0.06 * std::max(g.width, g.height()) + 1;
}

// --- the widget -----------------------------------------------------------------

SeatAvatar::SeatAvatar(SeatAvatarOptions options, QWidget* parent, EpochClock clock, FrameClock* frames)
    : TableItem(parent), options_(std::move(options)), frames_(frames) {
  // Taps on a seat belong to the game screen around it.
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  // The ring widget keeps the turn clock and signals each new fraction, which repaints the seat.
  ring_ = new TurnCountdownRing(geometry_.d, this, std::move(clock), frames_);
  // The seat paints the ring itself, under its own scale; the ring widget
  // keeps the clock.
  ring_->hide();
  connect(ring_, &TurnCountdownRing::fractionChanged, this, [this] { update(); });
  // On window resizes the seat rereads its scale and places its bubbles again. Passing the current
  // options as the previous ones keeps the bubbles from being rebuilt.
  new WindowSizeFollower(this, [this] {
    relayout();
    syncBubbles(options_, false);
  });
  scale_ = 1;
  geometry_ = SeatGeometry::forScale(scale_);
  // The first apply, against empty options, attaches keys and sets pulses, ring and bubbles
  // whatever the options are.
  apply(SeatAvatarOptions{}, true);
}

SeatAvatar::~SeatAvatar() {
  LocatorRegistry& registry = LocatorRegistry::instance();
  // Removes the seat's rect callbacks, which capture this, from the registry.
  if (options_.avatarKey) registry.detach(*options_.avatarKey, this);
  if (options_.topKey) registry.detach(*options_.topKey, this);
}

void SeatAvatar::setOptions(SeatAvatarOptions options) {
  // The old options are kept only so apply can diff against them.
  SeatAvatarOptions previous = std::exchange(options_, std::move(options));
  apply(previous, false);
}

void SeatAvatar::setAvatarScale(double avatarScale) {
  // A fixed scale stops relayout from following the game layout.
  scaleFixed_ = true;
  scale_ = avatarScale;
  relayout();
}

SeatPulse SeatAvatar::pulse() const {
  SeatPulse pulse;
  // The celebration value is eased and then quantized to one of 16 steps, so its blurred glows
  // repeat; the speaking value is passed through raw.
  if (celebration_ != nullptr) pulse.celebration = quantized(celebration_->value(curves::easeInOut()));
  if (speaking_ != nullptr) pulse.speaking = speaking_->value();
  pulse.ringFraction = ring_->fraction();
  return pulse;
}

void SeatAvatar::apply(const SeatAvatarOptions& previous, bool first) {
  LocatorRegistry& registry = LocatorRegistry::instance();
  // Keys are reattached only when they change. Each callback reports the portrait or the strip in
  // parent coordinates at the moment it is asked.
  if (first || !(previous.avatarKey == options_.avatarKey)) {
    if (previous.avatarKey) registry.detach(*previous.avatarKey, this);
    if (options_.avatarKey) {
      registry.attach(*options_.avatarKey, this, [this] { return geometry_.portrait().translated(boxRect().topLeft()); });
    }
  }
  if (first || !(previous.topKey == options_.topKey)) {
    if (previous.topKey) registry.detach(*previous.topKey, this);
    if (options_.topKey) {
      registry.attach(*options_.topKey, this, [this] { return geometry_.strip().translated(boxRect().topLeft()); });
    }
  }
  // Pulses start or stop only when their flag flips, so a seat whose flag is unchanged keeps its
  // phase.
  if (first || previous.celebrate != options_.celebrate) syncPulse(celebration_, options_.celebrate, kCelebrationMs);
  if (first || previous.speaking != options_.speaking) syncPulse(speaking_, options_.speaking, kSpeakingMs);
  // Without a running countdown the ring's turn is cleared.
  if (seatCountdownRuns(options_)) ring_->setTurn(options_.expiresAt, options_.durationMs);
  else ring_->setTurn(std::nullopt, std::nullopt);
  relayout();
  syncBubbles(previous, first);
  update();
}

// The pointer is taken by reference, so the member itself is set or cleared. A pulse is a
// repeating controller owned by the seat, and deleting it ends its repaints.
void SeatAvatar::syncPulse(AnimationController*& pulse, bool on, double durationMs) {
  if (on && pulse == nullptr) {
    pulse = new AnimationController(durationMs, this, frames_);
    connect(pulse, &AnimationController::valueChanged, this, [this] { update(); });
    pulse->repeat(true);
  } else if (!on && pulse != nullptr) {
    delete pulse;
    pulse = nullptr;
  }
}

void SeatAvatar::syncBubbles(const SeatAvatarOptions& previous, bool first) {
  const ReactionBubbleFactory& factory = reactionBubbleFactory();
  if (first || !(previous.emote == options_.emote)) {
    // The old bubble is deleted whenever the reaction changes, even to another reaction. A missing
    // factory function leaves no bubble.
    delete emoteBubble_.data();
    emoteBubble_ = options_.emote && factory.emote ? factory.emote(*options_.emote, this) : nullptr;
  }
  if (first || !(previous.sticker == options_.sticker)) {
    delete stickerBubble_.data();
    stickerBubble_ = options_.sticker && factory.sticker ? factory.sticker(*options_.sticker, this) : nullptr;
  }
  for (QWidget* bubble : {emoteBubble_.data(), stickerBubble_.data()}) {
    if (bubble == nullptr) continue;
    // Bubbles are shown but let taps through, like the seat itself.
    bubble->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    bubble->show();
  }
  // The sticker lies above the emote.
  if (stickerBubble_ != nullptr) stickerBubble_->raise();
  placeBubbles();
}

void SeatAvatar::placeBubbles() {
  const bool any = emoteBubble_ != nullptr || stickerBubble_ != nullptr;
  // What is seen of the seat: its widget, cut by every widget around it up
  // to the window.
  QRect seen = rect();
  std::vector<QPointer<QWidget>> around;
  // Walking up to the window, `seen` is cut by each ancestor's rect mapped into the seat's
  // coordinates, so it ends as the part the window can show.
  for (QWidget* in = this; !in->isWindow() && in->parentWidget() != nullptr;) {
    in = in->parentWidget();
    seen &= QRect(mapFrom(in, QPoint(0, 0)), in->size());
    // Ancestors are collected only while a bubble exists, so with no bubbles the filters below are
    // all removed.
    if (any) around.emplace_back(in);
  }
  // Filters change only when the chain of ancestors changes; the QPointer check skips ancestors
  // that are already destroyed.
  if (around != watched_) {
    for (const QPointer<QWidget>& w : watched_) {
      if (w != nullptr) w->removeEventFilter(this);
    }
    watched_ = std::move(around);
    for (const QPointer<QWidget>& w : watched_) w->installEventFilter(this);
  }
  // Without bubbles only the filter bookkeeping was needed.
  if (!any) return;
  const QPointF origin = boxRect().topLeft();
  const auto place = [&](QWidget* bubble, const QRectF& box) {
    if (bubble == nullptr) return;
    const QRectF r = box.translated(origin);
    // Rounded to whole pixels, since widget geometry is integer. If nothing of the seat is seen,
    // the bubble keeps its box unmoved.
    const QRect at(static_cast<int>(std::lround(r.left())), static_cast<int>(std::lround(r.top())),
                   static_cast<int>(std::lround(r.width())), static_cast<int>(std::lround(r.height())));
    // A bubble by the window's edge is shifted in, not cut.
    bubble->setGeometry(seen.isEmpty() ? at : movedInside(at, seen, Overhang::centred));
  };
  place(emoteBubble_, geometry_.emoteBox(options_.reactionDirection));
  place(stickerBubble_, geometry_.stickerBox(options_.reactionDirection));
}

void SeatAvatar::moveEvent(QMoveEvent* event) {
  TableItem::moveEvent(event);
  // Moving the seat changes where its bubbles belong within the parent.
  placeBubbles();
}

void SeatAvatar::resizeEvent(QResizeEvent* event) {
  TableItem::resizeEvent(event);
  placeBubbles();
}

bool SeatAvatar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
    // A widget around the seat moved or changed size: what it leaves in view
    // of the seat may have changed. The moves its layout makes next come
    // here too, the last one with everything in place.
    placeBubbles();
  }
  // The event still goes on to the watched widget unchanged.
  return TableItem::eventFilter(watched, event);
}

void SeatAvatar::relayout() {
  // The scale follows the game layout unless it was fixed or the seat is its own window.
  if (!scaleFixed_ && window() != this) scale_ = GameLayout::of(this).avatarScale;
  geometry_ = SeatGeometry::forScale(scale_);
  ring_->setRingSize(geometry_.d);
  // The box keeps room beyond the column for the glows, halo, badges and bubbles measured by
  // overflowReach.
  setBox(QSizeF(geometry_.width, geometry_.height()), uniformOverflow(overflowReach(options_, scale_)));
}

void SeatAvatar::paintItem(QPainter& painter) { paint(painter, options_, scale_, pulse()); }

}  // namespace zolv
