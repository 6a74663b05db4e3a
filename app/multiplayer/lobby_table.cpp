/*
 * Builds and draws the seat picture of the lobby. `lobbySeatChips` turns a `LobbyTableState` into
 * one chip model per seat, in drawing order. The state holds the session controller's seats, the
 * viewer's seat, the invite code and match id, the busy flag and the voice mutes. `LobbyTable`
 * reads that state from its controllers and rebuilds all its `LobbySeatChip` children whenever
 * either controller signals `changed`. It places each chip by its alignment across its own size
 * and paints a felt in the middle, shrunk in steps until it clears what the chips show. The static
 * `paint` functions draw the same picture onto any painter without widgets, and `detach` cuts both
 * controller links.
 */
#include "multiplayer/lobby_table.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "session/match_session_controller.h"
#include "multiplayer/voice_chat_controller.h"
#include "multiplayer/voice_chat_seat_source.h"
#include "session/avatar_catalog.h"
#include "session/bot_avatar.h"
#include "widgets/paint/theme.h"
#include "widgets/paint/accent_dot.h"
#include "widgets/table/avatar_image.h"
#include "widgets/paint/blur_effects.h"
#include "widgets/table/bot_face.h"
#include "widgets/paint/brand_spade.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/table/player_profile_sheet.h"
#include "widgets/table/seat_icons.h"

namespace zolv {

namespace {

// The ground painted behind chair, asset and "?" faces before the face itself, so a transparent
// picture or the mark sits on it rather than on the table.
constexpr QRgb kChairGround = 0xFF1C2027;
constexpr double kLabelSize = 11;
constexpr double kNameSize = 12;
constexpr double kBotOnStartSize = 9;
constexpr double kPictureTop = 22;  // the 52 box of the picture starts here
constexpr double kAccentDot = 7;
constexpr double kVoiceMark = 14;

// `alignment` runs from -1 to 1 on each axis; `chipBox` maps -1 to the left or top edge and 1 to
// the right or bottom edge of the table. The six-seat places carry an empty compass name.
struct SeatPlace {
  int seat;
  QPointF alignment;
  const char* compass;
};

// Drawing order of the four seats, with their compass names.
constexpr SeatPlace kKavroPlaces[] = {
    {2, {0, -0.88}, "North"}, {1, {-0.88, 0}, "West"}, {3, {0.88, 0}, "East"}, {0, {0, 0.88}, "South"}};
// Drawing order of the six seats.
constexpr SeatPlace kYornPlaces[] = {{0, {0, 0.92}, ""},       {1, {0.82, 0.52}, ""},  {2, {0.82, -0.52}, ""},
                                     {3, {0, -0.92}, ""},      {4, {-0.82, -0.52}, ""}, {5, {-0.82, 0.52}, ""}};

// The six seats' felt is the large one where the table is tall enough for
// it to clear the top and bottom chips' names, else the four seats' one.
constexpr int kYornRoomyHeight = 364;
// Six seats: the two chips on each side keep clear of each other down to
// this height.
constexpr int kYornLeastHeight = 330;

// Compact for every mode but yorn, and for yorn below 364 tall. For example, yorn at 330 gets the
// 168×100 felt, and at 364 or more it gets the 188×120 one.
TableFelt feltFor(GameType mode, double height) {
  return TableFelt{mode != GameType::yorn || height < kYornRoomyHeight};
}

// The felt keeps this far from what a chip shows; it is made no smaller
// than this share of its size.
constexpr double kFeltClearance = 4;
constexpr double kFeltLeastScale = 0.5;
// Each failed clearance check lowers the felt's scale by this much, so it reaches its least scale
// in whole steps.
constexpr double kFeltScaleStep = 0.02;

// The lines a chip writes: their styles and centres in the chip's box.
const fonts::TextStyle kLabelStyle{kLabelSize, 700};
const fonts::TextStyle kNameStyle{kNameSize, 700};
const fonts::TextStyle kBotOnStartStyle{kBotOnStartSize, 500};
// Every line a chip writes is elided to the chip's width less 4 on each side.
constexpr double kTextWidth = LobbySeatChip::kWidth - 8;
constexpr double kLabelCentreY = 10;
// The name sits 4 below the halo square, which starts at `kPictureTop`. Its centre is 8 lower, and
// the "Bot on start" line's centre is 16 below that.
constexpr double kNameTop = kPictureTop + LobbySeatChip::kOpenHalo + 4;
constexpr double kNameCentreY = kNameTop + 8;
constexpr double kBotOnStartCentreY = kNameTop + 24;
const QString kBotOnStart = QStringLiteral("Bot on start");

// Centres the measured text horizontally in the chip. The felt's clearance test therefore uses the
// text's real width, not the whole chip.
QRectF lineBox(const QString& text, const fonts::TextStyle& style, double centreY) {
  const fonts::TextBox box = fonts::measure(text, style);
  return QRectF(LobbySeatChip::kWidth / 2 - box.width / 2, centreY - box.height / 2, box.width, box.height);
}

// Seats are 0-based in code and 1-based on screen: seat 0 shows "Seat 1".
QString seatNumberLabel(int seat) { return QStringLiteral("Seat %1").arg(seat + 1); }

// Looks the seat up in the four-seat places. A seat not found there, such as 4 or 5, falls back to
// its number.
QString compassLabel(int seat) {
  for (const SeatPlace& place : kKavroPlaces) {
    if (place.seat == seat) return QString::fromLatin1(place.compass);
  }
  return seatNumberLabel(seat);
}

// The picture is centred horizontally in the chip and centred inside the halo square that starts
// at `kPictureTop`.
QRectF pictureBox() {
  const double x = (LobbySeatChip::kWidth - LobbySeatChip::kPicture) / 2;
  const double y = kPictureTop + (LobbySeatChip::kOpenHalo - LobbySeatChip::kPicture) / 2;
  return QRectF(x, y, LobbySeatChip::kPicture, LobbySeatChip::kPicture);
}

// The decoded picture of a chip whose face is an asset.
QImage faceImage(const LobbySeatChipModel& model, int px) {
  // A chip whose face is not an asset, or whose path is empty, gets a null image, which `paint`
  // never reads for those faces.
  if (model.face != LobbyFace::asset || model.faceAsset.empty()) return {};
  return avatarAssetImage(model.faceAsset, px);
}

// Drawn on a 24-unit grid scaled to the box: a rounded back, a seat, and two stroked legs.
void paintChairIcon(QPainter& painter, const QRectF& box, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.translate(box.topLeft());
  painter.scale(box.width() / 24.0, box.height() / 24.0);
  QPainterPath chair;
  chair.addRoundedRect(QRectF(7, 3.5, 10, 8.5), 2, 2);  // back
  chair.addRoundedRect(QRectF(5.5, 12, 13, 3.5), 1.5, 1.5);  // seat
  chair.moveTo(7.5, 15.5);
  chair.lineTo(7, 21);
  chair.moveTo(16.5, 15.5);
  chair.lineTo(17, 21);
  painter.strokePath(chair, QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.restore();
}

// `none` draws nothing. The other marks get a dark disc 1.5 wider than the box, then their icon
// inset by 1.
void paintVoiceMark(QPainter& painter, const QRectF& box, LobbyVoiceMark mark) {
  if (mark == LobbyVoiceMark::none) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(0xE60B0D10));
  painter.drawEllipse(box.adjusted(-1.5, -1.5, 1.5, 1.5));
  painter.restore();
  const QRectF icon = box.adjusted(1, 1, -1, -1);
  switch (mark) {
    case LobbyVoiceMark::locallyMuted: paintSpeakerOffIcon(painter, icon, QColor::fromRgba(palette::textSecondary)); break;
    case LobbyVoiceMark::muted:
      paintMicrophoneIcon(painter, icon, QColor::fromRgba(palette::textSecondary), MicrophoneStyle::crossed);
      break;
    case LobbyVoiceMark::live:
      paintMicrophoneIcon(painter, icon, QColor::fromRgba(palette::teamTeal), MicrophoneStyle::filled);
      break;
    case LobbyVoiceMark::none: break;
  }
}

}  // namespace

// "Tap to sit" shows only where `tappable` is set, which `lobbySeatChips` allows just for empty
// seats while switching is possible.
QString LobbySeatChipModel::nameText() const {
  if (occupant) return QString::fromStdString(occupant->displayName);
  return tappable ? QStringLiteral("Tap to sit") : QStringLiteral("Empty");
}

// The own seat uses the given path as it is. A bot uses its assigned avatar id and anyone else
// their own id, both through `resolvedAvatarAssetPath`, which may find no asset.
std::optional<std::string> LobbySeatChipModel::photoAsset(const QString& ownAvatarPath) const {
  if (!occupant) return std::nullopt;
  if (isMe) return ownAvatarPath.toStdString();
  return resolvedAvatarAssetPath(occupant->isBot ? botAvatarId : occupant->avatarId);
}

// With no viewer seat every seat is numbered. Yorn teams go by parity: viewer 1 sees seats 3 and 5
// as "Teammate" and 0, 2 and 4 as "Them". With four seats the partner sits opposite, at `(viewer +
// 2) & 3`: viewer 3 gets seat 1 as "Partner", and seats 0 and 2 by their compass names.
QString lobbySeatLabel(int seat, std::optional<int> viewerSeat, GameType mode) {
  if (!viewerSeat) return seatNumberLabel(seat);
  if (seat == *viewerSeat) return QStringLiteral("You");
  if (mode == GameType::yorn) {
    return (seat & 1) == (*viewerSeat & 1) ? QStringLiteral("Teammate") : QStringLiteral("Them");
  }
  if (seat == ((*viewerSeat + 2) & 3)) return QStringLiteral("Partner");
  return compassLabel(seat);
}

// Colours are relative to the viewer once the viewer's seat is known, else fixed per seat.
QColor lobbyRingColor(int seat, std::optional<int> viewerSeat) {
  return viewerSeat ? viewerRelativeSeatColor(seat, *viewerSeat) : seatColor(seat);
}

// Humans' avatar ids are collected as taken and passed with the bots to
// `assignBotAvatarsForMatch`, along with a seed drawn from the table.
std::vector<LobbySeatChipModel> lobbySeatChips(const LobbyTableState& state) {
  std::map<int, LobbySeat> seatMap;
  std::vector<BotToPlace> bots;
  std::vector<std::string> taken;
  for (const LobbySeat& seat : state.seats) {
    // A later entry for the same seat number replaces the earlier one in the map.
    seatMap[seat.seat] = seat;
    if (seat.isBot) {
      bots.push_back({seat.displayName, seat.seat});
    } else if (seat.avatarId) {
      taken.push_back(*seat.avatarId);
    }
  }
  // The seed is the invite code if there is one, else the match id, else the literal "lobby".
  const std::string seed = state.inviteCode.value_or(state.matchId.value_or("lobby"));
  const std::map<int, std::string> botAvatars = assignBotAvatarsForMatch(bots, taken, seed);

  std::vector<LobbySeatChipModel> chips;
  auto add = [&](const SeatPlace& place) {
    LobbySeatChipModel chip;
    chip.seat = place.seat;
    chip.alignment = place.alignment;
    const auto found = seatMap.find(place.seat);
    if (found != seatMap.end()) chip.occupant = found->second;
    chip.viewerSeat = state.viewerSeat;
    // Comparing the optional with the seat is false while the viewer's seat is unknown, so no chip
    // is then marked as the viewer's.
    chip.isMe = state.viewerSeat == place.seat;
    chip.label = lobbySeatLabel(place.seat, state.viewerSeat, state.mode);
    chip.ringColor = lobbyRingColor(place.seat, state.viewerSeat);
    // Team membership is by parity in both modes; with four seats, viewer 0's team is seats 0 and
    // 2.
    chip.onViewerTeam = state.viewerSeat && (place.seat & 1) == (*state.viewerSeat & 1);
    // `canSwitch` is false while the controller is busy, so no seat is tappable during a pending
    // request.
    chip.tappable = chip.empty() && state.canSwitch;
    const auto bot = botAvatars.find(place.seat);
    if (bot != botAvatars.end()) chip.botAvatarId = bot->second;

    // Face choice: an empty seat shows a chair, and a bot shows its asset or else a drawn bot
    // face. The viewer shows the own avatar path, and anyone else shows their asset or else a "?".
    if (!chip.occupant) {
      chip.face = LobbyFace::chair;
    } else if (chip.occupant->isBot) {
      const auto path = resolvedAvatarAssetPath(chip.botAvatarId);
      chip.face = path ? LobbyFace::asset : LobbyFace::botFace;
      if (path) chip.faceAsset = *path;
    } else if (chip.isMe) {
      chip.face = LobbyFace::asset;
      chip.faceAsset = state.ownAvatarPath.toStdString();
    } else {
      const auto path = resolvedAvatarAssetPath(chip.occupant->avatarId);
      chip.face = path ? LobbyFace::asset : LobbyFace::unknown;
      if (path) chip.faceAsset = *path;
    }

    // Only humans carry a voice identity and mark. A local mute applies only to others and only
    // when the state has the callback. Local mute outranks muted, which outranks live.
    if (chip.occupant && !chip.occupant->isBot) {
      const QString identity = QString::fromStdString(chip.occupant->userId);
      chip.voiceIdentity = identity;
      const bool locallyMuted = !chip.isMe && state.isLocallyMuted && state.isLocallyMuted(identity);
      const bool muted = chip.isMe ? state.selfMuted : chip.occupant->muted;
      chip.voiceMark = locallyMuted ? LobbyVoiceMark::locallyMuted
                       : muted      ? LobbyVoiceMark::muted
                                    : LobbyVoiceMark::live;
    }
    chips.push_back(std::move(chip));
  };
  // The places' order fixes both the chips' order and the order `paint` draws them in.
  if (state.mode == GameType::yorn) {
    for (const SeatPlace& place : kYornPlaces) add(place);
  } else {
    for (const SeatPlace& place : kKavroPlaces) add(place);
  }
  return chips;
}

// --- the dashed ring and the felt -------------------------------------------------

int DashedCirclePainter::dashCount() {
  // Counts the same steps as `paint`'s loop: starts at 0, 0.44, … up to 6.16, which is below 2π
  // but 6.6 is not, so 15 dashes.
  int count = 0;
  for (double start = 0; start < 2 * std::numbers::pi; start += 0.44) ++count;
  return count;
}

void DashedCirclePainter::paint(QPainter& painter, const QRectF& box) const {
  // Shrinking the diameter by the pen width keeps the whole stroke inside the box.
  const double diameter = std::min(box.width(), box.height()) - width;
  const QRectF circle(box.center().x() - diameter / 2, box.center().y() - diameter / 2, diameter, diameter);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  // `drawArc` takes sixteenths of a degree. Each dash spans 0.28 radians of every 0.44 step,
  // leaving a 0.16-radian gap, and the negative angles run clockwise.
  constexpr double kToSixteenthDegrees = 180.0 / std::numbers::pi * 16;
  for (double start = 0; start < 2 * std::numbers::pi; start += 0.44) {
    // Qt counts angles counter-clockwise; the ring reads the same either way.
    painter.drawArc(circle, static_cast<int>(std::lround(-start * kToSixteenthDegrees)),
                    static_cast<int>(std::lround(-0.28 * kToSixteenthDegrees)));
  }
  painter.restore();
}

// Compact is 168×100 with radius 50 and a 28 spade; large is 188×120 with radius 60 and a 32
// spade. All are multiplied by `scale`, so a compact felt at 0.5 is 84×50.
QSizeF TableFelt::size() const { return (compact ? QSizeF(168, 100) : QSizeF(188, 120)) * scale; }
double TableFelt::radius() const { return (compact ? 50 : 60) * scale; }
double TableFelt::spadeSize() const { return (compact ? 28 : 32) * scale; }

QPainterPath TableFelt::outline(QPointF center) const {
  const QSizeF box = size();
  QPainterPath path;
  path.addRoundedRect(QRectF(center.x() - box.width() / 2, center.y() - box.height() / 2, box.width(), box.height()),
                      radius(), radius());
  return path;
}

void TableFelt::paint(QPainter& painter, QPointF center) const {
  const QSizeF box = size();
  const QRectF rect(center.x() - box.width() / 2, center.y() - box.height() / 2, box.width(), box.height());
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The shadow goes down before the fill. The spade is then drawn from its top-left corner, which
  // the translate puts half its size up and left of the centre.
  blur::paintBoxShadow(painter, rect, radius(), {QColor(0, 0, 0, 90), QPointF(0, 6), 18, 0});
  painter.setPen(QPen(QColor(255, 255, 255, 22), 1));
  painter.setBrush(QColor::fromRgba(0xD9101418));
  painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius(), radius());
  const double spade = spadeSize();
  painter.translate(center.x() - spade / 2, center.y() - spade / 2);
  BrandSpade::paint(painter, spade, 0.12, true, true);
  painter.restore();
}

// --- a chip ---------------------------------------------------------------------------

LobbySeatChip::LobbySeatChip(LobbySeatChipModel model, QString ownAvatarPath, std::function<void()> onTap,
                             QWidget* parent)
    : QWidget(parent), model_(std::move(model)), ownAvatarPath_(std::move(ownAvatarPath)), onTap_(std::move(onTap)) {
  // The fixed size lets `chipBox` and `shownBoxes` assume kWidth × kHeight. `WA_Hover` delivers
  // the enter and leave events, and the face is decoded once here at the device's pixel size.
  setFixedSize(static_cast<int>(kWidth), static_cast<int>(kHeight));
  setAttribute(Qt::WA_Hover, true);
  if (onTap_) setCursor(Qt::PointingHandCursor);
  face_ = faceImage(model_, avatarCachePx(this, kPicture));
}

// A chip built without a tap action ignores taps.
void LobbySeatChip::tap() {
  if (onTap_) onTap_();
}

void LobbySeatChip::paint(QPainter& painter, const LobbySeatChipModel& model, const QImage& face, bool hovered) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The hover highlight shows on every chip except the viewer's own when it is not tappable.
  if (hovered && (model.tappable || !model.isMe)) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 14));
    painter.drawRoundedRect(QRectF(0, 0, kWidth, kHeight), 14, 14);
  }

  // The label.
  const QColor labelColor = model.isMe           ? QColor::fromRgba(palette::textPrimary)
                            : model.onViewerTeam ? model.ringColor
                                                 : QColor::fromRgba(palette::textSecondary);
  fonts::paintCentred(painter, fonts::elided(model.label, kLabelStyle, kTextWidth), kLabelStyle,
                      QPointF(kWidth / 2, kLabelCentreY), labelColor);

  // The picture.
  const QRectF picture = pictureBox();
  const QPointF centre = picture.center();
  // Only the viewer's own picture gets a glow in its ring colour.
  if (model.isMe) {
    blur::paintBoxShadow(painter, picture, kPicture / 2, {withAlpha(model.ringColor, 0.35), QPointF(0, 0), 8, 0});
  }
  // Open seats get a tinted halo here and, after the face, a dashed ring instead of a solid one.
  if (model.open()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(model.ringColor, 0.12));
    painter.drawEllipse(centre, kOpenHalo / 2, kOpenHalo / 2);
  }
  // The face is clipped to the circle. Restoring before the ring keeps the ring outside that clip.
  painter.save();
  QPainterPath clip;
  clip.addEllipse(picture);
  painter.setClipPath(clip);
  switch (model.face) {
    case LobbyFace::chair:
      painter.fillRect(picture, QColor::fromRgba(kChairGround));
      paintChairIcon(painter, picture.adjusted(11, 11, -11, -11), QColor::fromRgba(palette::textSecondary));
      break;
    case LobbyFace::asset:
      painter.fillRect(picture, QColor::fromRgba(kChairGround));
      paintCoverImage(painter, face, picture);
      break;
    case LobbyFace::botFace:
      // A bot face is drawn at the picture's size in device pixels, rounded up.
      BotFace::paint(painter, model.occupant ? QString::fromStdString(model.occupant->displayName) : QString(),
                     picture, static_cast<int>(std::ceil(kPicture * painter.device()->devicePixelRatioF())));
      break;
    case LobbyFace::unknown: {
      painter.fillRect(picture, QColor::fromRgba(kChairGround));
      const fonts::TextStyle mark{20, 800};
      fonts::paintCentred(painter, QStringLiteral("?"), mark, centre, model.ringColor);
      break;
    }
  }
  painter.restore();
  if (model.open()) {
    DashedCirclePainter{withAlpha(model.ringColor, 0.75)}.paint(painter, picture);
  } else {
    // The solid ring is 3 wide for the viewer and 2 for others. It is inset by half its width so
    // the stroke stays inside the picture.
    const double border = model.isMe ? 3 : 2;
    painter.setPen(QPen(model.ringColor, border));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(picture.adjusted(border / 2, border / 2, -border / 2, -border / 2));
  }
  // Human occupants get an accent dot at the picture's bottom-right; the voice mark goes at its
  // bottom-left.
  if (model.occupant && !model.occupant->isBot) {
    painter.save();
    painter.translate(picture.right() + 1 - kAccentDot, picture.bottom() + 1 - kAccentDot);
    AccentDot::paint(painter, kAccentDot);
    painter.restore();
  }
  paintVoiceMark(painter, QRectF(picture.left() - 1, picture.bottom() + 1 - kVoiceMark, kVoiceMark, kVoiceMark),
                 model.voiceMark);

  // The name and, for an empty seat, what happens to it.
  fonts::paintCentred(painter, fonts::elided(model.nameText(), kNameStyle, kTextWidth), kNameStyle,
                      QPointF(kWidth / 2, kNameCentreY),
                      model.empty() ? QColor::fromRgba(palette::textSecondary) : QColor::fromRgba(palette::textPrimary));
  // Only an empty seat adds the "Bot on start" line under its name.
  if (model.empty()) {
    fonts::paintCentred(painter, kBotOnStart, kBotOnStartStyle, QPointF(kWidth / 2, kBotOnStartCentreY),
                        QColor::fromRgba(palette::textSecondary));
  }
  painter.restore();
}

// Must list what `paint` writes (label, halo square, name, and the bot line for an empty seat),
// since `LobbyTable::felt` shrinks the felt against these boxes.
std::vector<QRectF> LobbySeatChip::shownBoxes(const LobbySeatChipModel& model) {
  const QPointF centre = pictureBox().center();
  std::vector<QRectF> boxes{
      lineBox(fonts::elided(model.label, kLabelStyle, kTextWidth), kLabelStyle, kLabelCentreY),
      QRectF(centre.x() - kOpenHalo / 2, centre.y() - kOpenHalo / 2, kOpenHalo, kOpenHalo),
      lineBox(fonts::elided(model.nameText(), kNameStyle, kTextWidth), kNameStyle, kNameCentreY)};
  if (model.empty()) boxes.push_back(lineBox(kBotOnStart, kBotOnStartStyle, kBotOnStartCentreY));
  return boxes;
}

void LobbySeatChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, model_, face_, hovered_);
}

void LobbySeatChip::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void LobbySeatChip::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

void LobbySeatChip::mouseReleaseEvent(QMouseEvent* event) {
  // A tap needs a left release inside the chip, so dragging off the chip before releasing cancels
  // it.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

// --- the table ------------------------------------------------------------------------

LobbyTable::LobbyTable(MatchSessionController* controller, VoiceChatController* voice, GameType mode,
                       QString ownAvatarPath, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      voice_(voice),
      mode_(mode),
      ownAvatarPath_(std::move(ownAvatarPath)),
      seatVoice_(new VoiceChatSeatSource(voice, this)) {
  // Either controller's `changed` rebuilds every chip. The direct call then fills the table at
  // construction.
  if (controller_) connect(controller_, &MatchSessionController::changed, this, &LobbyTable::rebuild);
  if (voice_) connect(voice_, &VoiceChatController::changed, this, &LobbyTable::rebuild);
  rebuild();
}

LobbyTable::~LobbyTable() = default;

LobbyTableState LobbyTable::currentState() const {
  LobbyTableState state;
  state.mode = mode_;
  state.ownAvatarPath = ownAvatarPath_;
  if (controller_) {
    state.seats = controller_->seats();
    state.viewerSeat = controller_->seat();
    state.inviteCode = controller_->inviteCode();
    state.matchId = controller_->matchId();
    state.canSwitch = !controller_->busy();
  }
  // Voice state is read only while the voice controller is not disposed. The callback holds a
  // `QPointer`, so it answers false once that controller is gone.
  if (voice_ && !voice_->isDisposed()) {
    state.selfMuted = voice_->selfMuted();
    QPointer<VoiceChatController> voice = voice_;
    state.isLocallyMuted = [voice](const QString& identity) { return voice && voice->isLocallyMuted(identity); };
  }
  return state;
}

void LobbyTable::rebuild() {
  // `deleteLater` rather than `delete` lets a chip still on the call stack, such as one whose tap
  // led here, finish before it goes.
  for (LobbySeatChip* chip : chips_) {
    chip->hide();
    chip->deleteLater();
  }
  chips_.clear();
  const LobbyTableState state = currentState();
  for (LobbySeatChipModel& model : lobbySeatChips(state)) {
    std::function<void()> onTap;
    // An open seat's tap switches to it, reviving a failed socket first. The `QPointer` makes a
    // tap after the controller is gone do nothing.
    if (model.open()) {
      QPointer<MatchSessionController> controller = controller_;
      const int seat = model.seat;
      onTap = [controller, seat] {
        if (!controller) return;
        // A socket that gave up comes back only through a retry.
        if (controller->socketStatus() == SocketConnectionStatus::failed) controller->retry();
        (void)controller->switchSeat(seat);  // a failure shows as the controller's error text
      };
    } else if (model.occupant && !model.isMe) {
      // The model is copied for the card because it is moved into the chip just below.
      const LobbySeatChipModel copy = model;
      onTap = [this, copy] { openPlayerCard(copy); };
    }
    auto* chip = new LobbySeatChip(std::move(model), ownAvatarPath_, std::move(onTap), this);
    // Names the viewer's chip "ownSeat" so it can be found by object name.
    if (chip->model().isMe) chip->setObjectName(QStringLiteral("ownSeat"));
    chips_.push_back(chip);
    chip->show();
  }
  // Chips are placed only after all are created, at the table's current size.
  placeChips();
  update();
}

// After this the table no longer follows either controller. A later rebuild, such as from
// `setMode`, finds no seats and no viewer.
void LobbyTable::detach() {
  if (controller_) disconnect(controller_, nullptr, this, nullptr);
  if (voice_) disconnect(voice_, nullptr, this, nullptr);
  controller_ = nullptr;
  voice_ = nullptr;
}

// The same mode is a no-op. `updateGeometry` follows because the size hints depend on the mode.
void LobbyTable::setMode(GameType mode) {
  if (mode == mode_) return;
  mode_ = mode;
  rebuild();
  updateGeometry();
}

// Returns null when no chip holds that seat.
LobbySeatChip* LobbyTable::chipFor(int seat) const {
  for (LobbySeatChip* chip : chips_) {
    if (chip->model().seat == seat) return chip;
  }
  return nullptr;
}

void LobbyTable::openPlayerCard(const LobbySeatChipModel& model) {
  if (!model.occupant) return;
  QImage photo;
  // The card's photo is decoded at 80 when the chip has an asset path; otherwise the card gets a
  // null image.
  if (const auto path = model.photoAsset(ownAvatarPath_)) photo = avatarAssetImage(*path, this, 80);
  (void)showPlayerProfileSheet(this, QString::fromStdString(model.occupant->displayName), model.occupant->isBot,
                               photo, model.voiceIdentity, QString::fromStdString(model.occupant->username),
                               seatVoice_);
}

// Spreads the free width and height by alignment. For example, at width 340 an alignment x of 0
// gives (340 − kWidth) / 2, which centres the chip.
QRectF LobbyTable::chipBox(QSizeF size, QPointF alignment) {
  const double x = (alignment.x() + 1) / 2 * (size.width() - LobbySeatChip::kWidth);
  const double y = (alignment.y() + 1) / 2 * (size.height() - LobbySeatChip::kHeight);
  return QRectF(x, y, LobbySeatChip::kWidth, LobbySeatChip::kHeight);
}

// Every shown box of every chip is moved to the chip's place and grown by 4 on each side. The
// scale then drops by 0.02 while any box touches the outline and the next scale stays at or above
// 0.5; the 1e-9 absorbs rounding in the repeated subtraction. The felt may still overlap at its
// least scale.
TableFelt LobbyTable::felt(QSizeF size, const std::vector<LobbySeatChipModel>& chips, GameType mode) {
  TableFelt felt = feltFor(mode, size.height());
  const QPointF centre(size.width() / 2, size.height() / 2);
  std::vector<QRectF> shown;
  for (const LobbySeatChipModel& chip : chips) {
    const QPointF at = chipBox(size, chip.alignment).topLeft();
    for (const QRectF& box : LobbySeatChip::shownBoxes(chip)) {
      shown.push_back(box.translated(at).adjusted(-kFeltClearance, -kFeltClearance, kFeltClearance, kFeltClearance));
    }
  }
  const auto clear = [&] {
    const QPainterPath outline = felt.outline(centre);
    return std::none_of(shown.begin(), shown.end(), [&](const QRectF& box) { return outline.intersects(box); });
  };
  while (felt.scale - kFeltScaleStep >= kFeltLeastScale - 1e-9 && !clear()) felt.scale -= kFeltScaleStep;
  return felt;
}

// Recomputes the felt from the current chips exactly as `paintEvent` does, so the outline matches
// what is drawn.
QPainterPath LobbyTable::feltOutline() const {
  std::vector<LobbySeatChipModel> models;
  for (const LobbySeatChip* chip : chips_) models.push_back(chip->model());
  return felt(QSizeF(size()), models, mode_).outline(QPointF(width() / 2.0, height() / 2.0));
}

void LobbyTable::placeChips() {
  for (LobbySeatChip* chip : chips_) {
    chip->move(chipBox(size(), chip->model().alignment).topLeft().toPoint());
  }
}

// Draws the felt, then each chip at its place, decoding each face at the painter's pixel ratio on
// every call.
void LobbyTable::paint(QPainter& painter, QSizeF size, const std::vector<LobbySeatChipModel>& chips, GameType mode) {
  felt(size, chips, mode).paint(painter, QPointF(size.width() / 2, size.height() / 2));
  for (const LobbySeatChipModel& chip : chips) {
    painter.save();
    painter.translate(chipBox(size, chip.alignment).topLeft());
    const int px = static_cast<int>(std::ceil(LobbySeatChip::kPicture * painter.device()->devicePixelRatioF()));
    LobbySeatChip::paint(painter, chip, faceImage(chip, px));
    painter.restore();
  }
}

// Six seats: their least height is what a scroll of the seats holds before it
// scrolls (it lays its content out at the hints); more is given where free.
QSize LobbyTable::sizeHint() const {
  // Yorn hints 360×330; four seats hint 340×320.
  return mode_ == GameType::yorn ? QSize(360, kYornLeastHeight) : QSize(340, 320);
}
// Tall enough that the top and bottom chips clear the felt (six seats: the
// smaller felt below its roomy height) and, with six seats, the two chips
// on each side clear each other: a short window shows every seat without a
// scroll.
QSize LobbyTable::minimumSizeHint() const {
  return mode_ == GameType::yorn ? QSize(300, kYornLeastHeight) : QSize(290, 330);
}

void LobbyTable::paintEvent(QPaintEvent*) {
  std::vector<LobbySeatChipModel> models;
  for (const LobbySeatChip* chip : chips_) models.push_back(chip->model());
  QPainter painter(this);
  // Only the felt is painted here; the chips are child widgets that paint themselves on top.
  felt(QSizeF(size()), models, mode_).paint(painter, QPointF(width() / 2.0, height() / 2.0));
}

// Only the chips move on a resize; the felt is sized again at the next paint.
void LobbyTable::resizeEvent(QResizeEvent*) { placeChips(); }

}  // namespace zolv
