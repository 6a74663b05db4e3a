// The lobby's seat picture for the online gallery: four or six seats, the
// viewer anywhere or unseated, people, bots, open and busy seats.

#include <QPainter>

#include "multiplayer/lobby_table.h"
#include "multiplayer/recent_matches_screen.h"
#include "widgets/chrome/menu_backdrop.h"
#include "gallery/online/online_gallery_entries.h"
#include "widgets/paint/theme.h"

namespace zolv {

namespace {

// Builds a human occupant whose ids come from the seat number: seat 2 gives userId "user-2" and
// username "user2"; the avatar id is moved in as given.
LobbySeat person(int seat, const char* name, std::optional<std::string> avatar, bool muted) {
  LobbySeat occupant;
  occupant.seat = seat;
  occupant.userId = "user-" + std::to_string(seat);
  occupant.username = "user" + std::to_string(seat);
  occupant.displayName = name;
  occupant.avatarId = std::move(avatar);
  occupant.muted = muted;
  return occupant;
}

void paintLobbyTableEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  LobbyTableState state;
  // "six" picks the six-seat game type (yorn); otherwise the four-seat kavro, and the seat count
  // below follows that choice.
  state.mode = request.has(QStringLiteral("six")) ? GameType::yorn : GameType::kavro;
  state.inviteCode = "K7PQ2M";
  state.ownAvatarPath = QStringLiteral("assets/avatars/defaults/female_2.png");
  const int seats = state.mode == GameType::yorn ? 6 : 4;
  // The bounds -1 and seats-1 are passed with 0 as the default; -1 stands for a viewer who is not
  // seated yet.
  const int viewer = request.integer(QStringLiteral("viewer"), 0, -1, seats - 1);
  // At -1 viewerSeat stays unset and no "You There" chip is added.
  if (viewer >= 0) state.viewerSeat = viewer;
  state.canSwitch = !request.has(QStringLiteral("busy"));
  // Without "live" the viewer is muted, and the viewer's own chip carries the same mute flag.
  state.selfMuted = !request.has(QStringLiteral("live"));
  if (viewer >= 0) state.seats.push_back(person(viewer, "You There", "female_2", state.selfMuted));
  // The other person takes the seat after the viewer, wrapping around: with four seats, viewer 1
  // gives 2, viewer 3 gives 0, and viewer -1 gives (0 + 4) % 4 = 0.
  const int other = (viewer + 1 + seats) % seats;
  // "markup" swaps in a name holding tags, and "unknown" an avatar id outside the usual set, to
  // show how the chip handles both.
  state.seats.push_back(person(other, request.has(QStringLiteral("markup")) ? "<i>Bo</i>" : "Marguerite Longname",
                               request.has(QStringLiteral("unknown")) ? std::optional<std::string>("not_an_avatar")
                                                                       : std::optional<std::string>("male_3"),
                               false));
  // With "bots" every seat not held by the viewer or the other person gets a muted bot without an
  // avatar, named "Rustam" on even seats and "Bot" on odd ones; without it those seats stay open.
  if (request.has(QStringLiteral("bots"))) {
    for (int seat = 0; seat < seats; ++seat) {
      if (seat == viewer || seat == other) continue;
      LobbySeat bot = person(seat, seat % 2 == 0 ? "Rustam" : "Bot", std::nullopt, true);
      bot.isBot = true;
      state.seats.push_back(bot);
    }
  }
  // The background is filled first because the table is painted over it.
  painter.fillRect(QRectF(QPointF(0, 0), size), QColor::fromRgba(palette::appBackground));
  LobbyTable::paint(painter, size, lobbySeatChips(state), state.mode);
}

void paintRecentCardEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  MenuBackdrop::paint(painter, size, 0.4, true);
  SavedMatch match;
  match.inviteCode = "K7PQ2M";
  match.gameType = request.has(QStringLiteral("six")) ? GameType::yorn : GameType::kavro;
  // "noseat" leaves the saved seat empty; otherwise the match was played from seat 0.
  match.seat = request.has(QStringLiteral("noseat")) ? std::nullopt : std::optional<int>(0);
  // A fixed "now" keeps the age text independent of the real clock.
  constexpr std::int64_t kNow = 1'800'000'000'000;
  // The default 120 minutes gives savedAt = kNow - 7,200,000 ms.
  match.savedAt = kNow - static_cast<std::int64_t>(request.number(QStringLiteral("ageMinutes"), 120, 0, 1e6) * 60'000);
  RecentCardContent content = recentTableContent(match, kNow);
  // "offline" replaces the card's content with an offline draft's, built from the same game type
  // and save time.
  if (request.has(QStringLiteral("offline"))) {
    OfflineMatchDraft draft;
    draft.gameType = match.gameType;
    draft.savedAt = match.savedAt;
    content = offlineDraftContent(draft, kNow);
  }
  RecentCardLook look;
  look.hovered = request.has(QStringLiteral("hovered"));
  look.pressed = request.has(QStringLiteral("pressed"));
  // A pressed card is drawn at its pressed scale with the press fully applied.
  look.scale = look.pressed ? RecentMatchCard::kPressedScale : 1;
  look.pressProgress = look.pressed ? 1 : 0;
  painter.save();
  // The card is inset 20 on each side (hence width minus 40) and centred vertically; save and
  // restore keep this translation from leaking.
  painter.translate(20, (size.height() - RecentMatchCard::kHeight) / 2);
  RecentMatchCard::paint(painter, QSizeF(size.width() - 40, RecentMatchCard::kHeight), content, look);
  painter.restore();
}

}  // namespace

// Each entry lists its name, description, options, picture size, margins, background and paint
// function.
void addLobbyGalleryEntries(std::vector<GalleryEntry>& entries) {
  entries.push_back({QStringLiteral("lobby_table"),
                     QStringLiteral("the lobby's seat picture (six: six seats; viewer=-1: not seated yet)"),
                     {QStringLiteral("six"), QStringLiteral("viewer=N"), QStringLiteral("busy"),
                      QStringLiteral("live"), QStringLiteral("unknown"), QStringLiteral("bots"),
                      QStringLiteral("markup")},
                     QSizeF(340, 320), QMarginsF(0, 0, 0, 0), QColor::fromRgba(palette::appBackground),
                     paintLobbyTableEntry});
  entries.push_back({QStringLiteral("recent_card"), QStringLiteral("a card of the Continue Playing page"),
                     {QStringLiteral("six"), QStringLiteral("noseat"), QStringLiteral("ageMinutes=N"),
                      QStringLiteral("offline"), QStringLiteral("hovered"), QStringLiteral("pressed")},
                     QSizeF(360, 150), QMarginsF(0, 0, 0, 0), QColor::fromRgba(palette::appBackground),
                     paintRecentCardEntry});
}

}  // namespace zolv
