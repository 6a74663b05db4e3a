// Gallery entries of the seat and its pictures: the seat avatar in any of its
// states, the contact sheet of every portrait, the directive pill and the
// pulse ring.

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

#include "widgets/paint/theme.h"
#include "widgets/table/action_directive.h"
#include "session/avatar_catalog.h"
#include "widgets/table/avatar_image.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/paint/kit_fonts.h"
#include "gallery/kit_gallery_entries.h"
#include "widgets/table/seat_avatar.h"
#include "widgets/table/turn_countdown_ring.h"

namespace zolv {

namespace {

// Clock tokens (milliseconds) stay within what a double holds exactly.
constexpr double kClockLimit = 9.0e15;

// The seat's options from the request's tokens, and the frame's pulse.
SeatAvatarOptions seatOptions(const GalleryRequest& request, double portraitPx, SeatPulse& pulse) {
  SeatAvatarOptions o;
  o.name = request.value(QStringLiteral("name")).value_or(QStringLiteral("Sakura"));
  o.isBot = request.has(QStringLiteral("bot"));
  o.isTurn = request.has(QStringLiteral("turn"));
  o.isSelf = request.has(QStringLiteral("self"));
  // The role mark shows for halo or for any amount. The amount itself is read as an integer within
  // -99..999.
  o.showRoleMark = request.has(QStringLiteral("halo")) || request.value(QStringLiteral("amount")).has_value();
  if (request.value(QStringLiteral("amount"))) {
    o.roleAmount = request.integer(QStringLiteral("amount"), 0, -99, 999);
  }
  o.labelColor = request.has(QStringLiteral("pink")) ? QColor::fromRgba(palette::teamPink)
                                                     : QColor::fromRgba(palette::teamTeal);
  // image=ID must resolve to an avatar asset path, otherwise the entry fails with GalleryError.
  // The image is loaded at portraitPx, the pixel size the caller derived from the scale.
  if (const auto id = request.value(QStringLiteral("image"))) {
    const auto path = resolvedAvatarAssetPath(id->toStdString());
    if (!path) throw GalleryError(("not an avatar id: " + *id).toStdString());
    o.image = avatarAssetImage(*path, static_cast<int>(portraitPx));
  }
  // expires and duration are set only when given, so without them the options keep no countdown.
  // seatCountdownRuns then decides from these options whether a ring fraction is computed.
  if (request.value(QStringLiteral("expires"))) {
    o.expiresAt = static_cast<std::int64_t>(request.number(QStringLiteral("expires"), 0, -kClockLimit, kClockLimit));
  }
  if (request.value(QStringLiteral("duration"))) {
    o.durationMs = static_cast<std::int64_t>(request.number(QStringLiteral("duration"), 0, -kClockLimit, kClockLimit));
  }
  // Both halves of X:Y must parse as numbers. A single value, three parts or "1:x" leaves a flag
  // false and throws. Giving dir also switches on a sample emote and sticker, whose boxes
  // paintSeatEntry outlines.
  if (const auto dir = request.value(QStringLiteral("dir"))) {
    const QStringList parts = dir->split(QLatin1Char(':'));
    bool okX = false;
    bool okY = false;
    if (parts.size() == 2) o.reactionDirection = QPointF(parts[0].toDouble(&okX), parts[1].toDouble(&okY));
    if (!okX || !okY) throw GalleryError(("dir takes X:Y, not " + *dir).toStdString());
    o.emote = ActiveEmote{QStringLiteral("laugh"), 1};
    o.sticker = ActiveSticker{QStringLiteral("gg"), 1};
  }
  o.celebrate = request.has(QStringLiteral("celebrate"));
  o.speaking = request.has(QStringLiteral("speaking"));
  o.muted = request.has(QStringLiteral("muted"));
  o.locallyMuted = request.has(QStringLiteral("localMute"));
  o.voiceEnabled = request.has(QStringLiteral("voice"));

  // One value drives both the celebration and speaking pulses. It defaults to 1, fully on, and is
  // bounded to 0..1.
  const double e = request.number(QStringLiteral("pulse"), 1, 0, 1);
  pulse.celebration = e;
  pulse.speaking = e;
  // The ring fraction is computed only while the countdown runs, so expiresAt and durationMs are
  // dereferenced only then. now defaults to 0 when not given.
  if (seatCountdownRuns(o)) {
    const auto now = static_cast<std::int64_t>(request.number(QStringLiteral("now"), 0, -kClockLimit, kClockLimit));
    pulse.ringFraction = TurnCountdownRing::remainingFraction(*o.expiresAt, *o.durationMs, now);
  }
  return o;
}

void paintSeatEntry(QPainter& painter, QSizeF, const GalleryRequest& request) {
  // avatarScale is bounded to 1..1.25 and sets both the seat geometry and, through it, the pixel
  // size the portraits are loaded at.
  const double avatarScale = request.number(QStringLiteral("avatarScale"), 1, 1, 1.25);
  const SeatGeometry g = SeatGeometry::forScale(avatarScale);
  SeatPulse pulse;
  const SeatAvatarOptions options = seatOptions(request, avatarCachePx(request.scale, g.d), pulse);
  if (request.has(QStringLiteral("widget"))) {
    // The seat through its widget, with its overflow, as a screen shows it;
    // its pulses run for pulse x 900 ms of the manual clock.
    SeatAvatar seat(options, nullptr, {}, request.clock);
    seat.setAvatarScale(avatarScale);
    // Only a manual clock is advanced. Here pulse defaults to 0, unlike in seatOptions, and
    // pulse=0.5 moves the clock 450 ms.
    if (request.clock != nullptr && request.clock->mode() == FrameClock::Mode::manual) {
      request.clock->advance(900 * request.number(QStringLiteral("pulse"), 0, 0, 1));
    }
    // The widget draws beyond its own rect. Offsetting by its left and top overflow margins keeps
    // that part inside the painter's area.
    const QMargins m = seat.overflow();
    seat.render(&painter, QPoint(-m.left(), -m.top()), QRegion(), QWidget::DrawChildren);
  } else {
    // Without widget, the static paint uses the pulse values that seatOptions filled in.
    SeatAvatar::paint(painter, options, avatarScale, pulse);
  }
  if (options.emote) {
    // The bubbles belong to the reactions; here their boxes are outlined.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withAlpha(palette::accentPink, 0.8), 1, Qt::DashLine));
    painter.drawRect(g.emoteBox(options.reactionDirection));
    painter.setPen(QPen(withAlpha(palette::cardIvory, 0.6), 1, Qt::DotLine));
    painter.drawRect(g.stickerBox(options.reactionDirection));
    painter.restore();
  }
}

// The contact sheet is a 9-column grid of 112-unit cells holding 88-unit round portraits. Each row
// is 8 units taller than a cell to make room for the id label.
constexpr int kSheetColumns = 9;
constexpr double kSheetCell = 112;
constexpr double kSheetPortrait = 88;

void paintAvatarsEntry(QPainter& painter, QSizeF, const GalleryRequest& request) {
  const auto& ids = avatarCatalogIds();
  fonts::TextStyle label;
  label.size = 11;
  label.weight = 600;
  const int px = avatarCachePx(request.scale, kSheetPortrait);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Entry i goes to column i % 9 and row i / 9, so i = 10 sits at x = 112, y = 120.
    const double x = static_cast<double>(i % kSheetColumns) * kSheetCell;
    const double y = static_cast<double>(i / kSheetColumns) * (kSheetCell + 8);
    // The portrait is centred in its cell, 12 units in from each side and 4 units below the row's
    // top.
    const QRectF portrait(x + (kSheetCell - kSheetPortrait) / 2, y + 4, kSheetPortrait, kSheetPortrait);
    QPainterPath circle;
    circle.addEllipse(portrait);
    painter.save();
    // The circular clip is undone by restore before the label is painted, so the text drawn below
    // the circle is not cut away.
    painter.setClipPath(circle);
    paintCoverImage(painter, avatarAssetImage(avatarCatalogAssetPath(ids[i]), px), portrait);
    painter.restore();
    const QString text = QString::fromStdString(ids[i]);
    const fonts::TextBox box = fonts::measure(text, label);
    // The measured width centres the label under its cell, 6 units below the portrait.
    fonts::paint(painter, text, label, QPointF(x + (kSheetCell - box.width) / 2, portrait.bottom() + 6),
                 QColor::fromRgba(palette::textPrimary));
  }
}

void paintDirectiveEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  const QString text = request.value(QStringLiteral("text")).value_or(QStringLiteral("Drag a card up to play it"));
  // The pill is measured with the entry width as its limit and then centred both ways; restore
  // undoes the translation.
  const QSizeF pill = ActionDirective::sizeFor(text, size.width());
  painter.save();
  painter.translate((size.width() - pill.width()) / 2, (size.height() - pill.height()) / 2);
  ActionDirective::paint(painter, text, size.width());
  painter.restore();
}

void paintPulseRingEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  // A progress token overrides the request's own progress; both are bounded to 0..1.
  const double p = request.number(QStringLiteral("progress"), request.progress, 0, 1);
  const QRectF box(QPointF(0, 0), size);
  // The ring is painted first and the rounded card filled over it, so anything the ring draws
  // inside the box is covered by the card.
  TargetPulseRing::paint(painter, box, p);
  QPainterPath card;
  card.addRoundedRect(box, 12, 12);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillPath(card, QColor::fromRgba(palette::raisedSurface));
  painter.restore();
}

}  // namespace

void addAvatarGalleryEntries(std::vector<GalleryEntry>& entries) {
  const QColor dark = QColor::fromRgba(palette::appBackground);
  // The wide 110-unit margins leave room for what the seat draws outside its 83.6 x 99.4 box.
  entries.push_back({QStringLiteral("seat"),
                     QStringLiteral("a seat avatar (pulse: the celebration and speaking pulses; now: the clock)"),
                     {QStringLiteral("name=TEXT"), QStringLiteral("bot"), QStringLiteral("turn"), QStringLiteral("self"),
                      QStringLiteral("halo"), QStringLiteral("amount=N"), QStringLiteral("expires=MS"),
                      QStringLiteral("duration=MS"), QStringLiteral("now=MS"), QStringLiteral("celebrate"),
                      QStringLiteral("pulse=E"), QStringLiteral("speaking"), QStringLiteral("muted"),
                      QStringLiteral("localMute"), QStringLiteral("voice"), QStringLiteral("image=ID"),
                      QStringLiteral("dir=X:Y"), QStringLiteral("pink"), QStringLiteral("avatarScale=S"),
                      QStringLiteral("widget")},
                     QSizeF(83.6, 99.4), QMarginsF(110, 110, 110, 110), dark, paintSeatEntry});
  // Rows are the catalogue size divided by 9, rounded up: 20 ids give (20 + 8) / 9 = 3 rows. The
  // height uses the same cell + 8 row step as paintAvatarsEntry.
  const int rows = static_cast<int>((kAvatarCatalogSize + kSheetColumns - 1) / kSheetColumns);
  entries.push_back({QStringLiteral("avatars"), QStringLiteral("the contact sheet of every portrait with its id"), {},
                     QSizeF(kSheetColumns * kSheetCell, rows * (kSheetCell + 8)), QMarginsF(12, 12, 12, 12), dark,
                     paintAvatarsEntry});
  entries.push_back({QStringLiteral("action_directive"),
                     QStringLiteral("the instruction pill (size: the width it may take)"), {QStringLiteral("text=TEXT")},
                     QSizeF(320, 90), QMarginsF(16, 16, 16, 16), QColor::fromRgba(0xFF1E5B3F), paintDirectiveEntry});
  entries.push_back({QStringLiteral("pulse_ring"), QStringLiteral("the pink target halo around a 60 x 84 box"),
                     {QStringLiteral("progress=P")}, QSizeF(60, 84), QMarginsF(50, 50, 50, 50), dark,
                     paintPulseRingEntry});
}

}  // namespace zolv
