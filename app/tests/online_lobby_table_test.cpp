// The lobby's seat picture: labels and colours as the viewer sees them, the
// faces, voice marks, open seats and what a tap does.

#include <gtest/gtest.h>

#include <QApplication>

#include <map>
#include <string>
#include <vector>

#include "testing/doubles/fake_match_session_controller.h"
#include "multiplayer/lobby_table.h"
#include "widgets/paint/theme.h"

namespace zolv::online_lobby_table_test {
namespace {

// Builds a human seat whose ids follow the seat number: person(2) has userId "u2" and displayName
// "P2". By default the avatar is "male_1" and the seat is muted.
LobbySeat person(int seat, std::optional<std::string> avatar = "male_1", bool muted = true) {
  LobbySeat occupant;
  occupant.seat = seat;
  occupant.userId = "u" + std::to_string(seat);
  occupant.displayName = "P" + std::to_string(seat);
  occupant.avatarId = std::move(avatar);
  occupant.muted = muted;
  return occupant;
}

// Starts from person() with no avatar and keeps its default muted flag, then marks the seat as a
// bot and replaces the "P<n>" name with the given one.
LobbySeat bot(int seat, std::string name) {
  LobbySeat occupant = person(seat, std::nullopt);
  occupant.isBot = true;
  occupant.displayName = std::move(name);
  return occupant;
}

// Keys chips by their seat so tests need not depend on the order lobbySeatChips returns them in.
// If two chips shared a seat, the later one would win.
std::map<int, LobbySeatChipModel> bySeat(const std::vector<LobbySeatChipModel>& chips) {
  std::map<int, LobbySeatChipModel> out;
  for (const LobbySeatChipModel& chip : chips) out[chip.seat] = chip;
  return out;
}

// Each case fixes a mode, an optional viewer seat and the full expected label map. No seats are
// filled, so the chip count comes from the mode alone: four for kavro and six for yorn.
TEST(LobbyTable, LabelsFollowTheViewer) {
  struct Case {
    GameType mode;
    std::optional<int> viewer;
    std::map<int, QString> labels;
  };
  const std::vector<Case> cases = {
      {GameType::kavro, 1, {{0, "South"}, {1, "You"}, {2, "North"}, {3, "Partner"}}},
      {GameType::kavro, 0, {{0, "You"}, {1, "West"}, {2, "Partner"}, {3, "East"}}},
      {GameType::yorn, 2, {{0, "Teammate"}, {1, "Them"}, {2, "You"}, {3, "Them"}, {4, "Teammate"}, {5, "Them"}}},
      {GameType::kavro, std::nullopt, {{0, "Seat 1"}, {1, "Seat 2"}, {2, "Seat 3"}, {3, "Seat 4"}}},
      {GameType::yorn, std::nullopt,
       {{0, "Seat 1"}, {1, "Seat 2"}, {2, "Seat 3"}, {3, "Seat 4"}, {4, "Seat 5"}, {5, "Seat 6"}}},
  };
  for (const Case& c : cases) {
    LobbyTableState state;
    state.mode = c.mode;
    state.viewerSeat = c.viewer;
    const auto chips = bySeat(lobbySeatChips(state));
    // The sizes must match before .at() is used below, so a missing seat stops the case instead of
    // throwing.
    ASSERT_EQ(chips.size(), c.labels.size());
    for (const auto& [seat, label] : c.labels) {
      EXPECT_EQ(chips.at(seat).label, label) << "seat " << seat;
      EXPECT_EQ(chips.at(seat).isMe, c.viewer == seat);
      // With a viewer, the ring is expected to be coloured relative to that viewer. With no
      // viewer, it takes the seat's absolute colour.
      const QColor ring = c.viewer ? viewerRelativeSeatColor(seat, *c.viewer) : seatColor(seat);
      EXPECT_EQ(chips.at(seat).ringColor, ring) << "seat " << seat;
    }
  }
  // A seat index past the four kavro seats falls back to a one-based label: index 7 reads "Seat
  // 8".
  EXPECT_EQ(lobbySeatLabel(7, 0, GameType::kavro), "Seat 8");
}

// The default mode gives four chips. With the viewer at seat 3, the list still begins with seat 2
// and ends with seat 0 at (0, 0.88), so layout order and positions are fixed by absolute seat.
TEST(LobbyTable, PositionsDoNotTurnWithTheViewer) {
  LobbyTableState state;
  state.viewerSeat = 3;
  const auto four = lobbySeatChips(state);
  ASSERT_EQ(four.size(), 4u);
  EXPECT_EQ(four.back().seat, 0);
  EXPECT_EQ(four.back().alignment, QPointF(0, 0.88));
  EXPECT_EQ(four.front().seat, 2);
  // The same state switched to yorn lays out six chips with their own alignments: the first at (0,
  // 0.92) and the fifth at (-0.82, -0.52).
  state.mode = GameType::yorn;
  const auto six = lobbySeatChips(state);
  ASSERT_EQ(six.size(), 6u);
  EXPECT_EQ(six.front().alignment, QPointF(0, 0.92));
  EXPECT_EQ(six.at(4).alignment, QPointF(-0.82, -0.52));
}

TEST(LobbyTable, FacesNamesAndVoiceMarks) {
  LobbyTableState state;
  state.viewerSeat = 0;
  state.ownAvatarPath = "assets/avatars/defaults/female_2.png";
  state.selfMuted = false;
  LobbySeat me = person(0, "male_4", true);  // the server's flag and id do not count for the own seat
  // Seat 1's avatar id is not in the catalogue, so its face is unknown and it has no photo. Seat
  // 2's "male_3" resolves to a path under assets/avatars/defaults.
  state.seats = {me, person(1, "not_in_catalogue", false), person(2, "male_3", false), bot(3, "Rustam")};
  // The callback receives a userId. Only "u2" (seat 2, built by person) counts as locally muted,
  // which overrides the server's unmuted flag for that seat alone.
  state.isLocallyMuted = [](const QString& id) { return id == "u2"; };
  const auto chips = bySeat(lobbySeatChips(state));

  EXPECT_EQ(chips.at(0).face, LobbyFace::asset);
  EXPECT_EQ(chips.at(0).faceAsset, "assets/avatars/defaults/female_2.png");
  EXPECT_EQ(chips.at(0).voiceMark, LobbyVoiceMark::live);
  EXPECT_EQ(chips.at(1).face, LobbyFace::unknown);
  EXPECT_EQ(chips.at(1).voiceMark, LobbyVoiceMark::live);
  EXPECT_EQ(chips.at(2).voiceMark, LobbyVoiceMark::locallyMuted);
  EXPECT_EQ(chips.at(2).faceAsset, "assets/avatars/defaults/male_3.png");
  // A bot seat shows no voice mark at all and carries no voice identity.
  EXPECT_EQ(chips.at(3).voiceMark, LobbyVoiceMark::none);
  EXPECT_FALSE(chips.at(3).voiceIdentity.has_value());
  EXPECT_EQ(chips.at(3).nameText(), "Rustam");
  // photoAsset takes the viewer's own avatar path. It yields nothing for an unknown face and that
  // own path for the viewer's seat.
  EXPECT_EQ(chips.at(1).photoAsset(state.ownAvatarPath), std::nullopt);
  EXPECT_EQ(chips.at(0).photoAsset(state.ownAvatarPath), state.ownAvatarPath.toStdString());

  // Chips are derived from the state on every call, so flipping selfMuted alone turns the own
  // seat's mark from live to muted.
  state.selfMuted = true;
  EXPECT_EQ(bySeat(lobbySeatChips(state)).at(0).voiceMark, LobbyVoiceMark::muted);
}

// Only seat 0 is filled, so seat 1 is open by default and invites a tap with a chair face. Once
// canSwitch is false, the same seat is no longer open and just reads "Empty".
TEST(LobbyTable, OpenSeatsReadEmptyWhileBusy) {
  LobbyTableState state;
  state.seats = {person(0)};
  state.viewerSeat = 0;
  auto chips = bySeat(lobbySeatChips(state));
  EXPECT_TRUE(chips.at(1).open());
  EXPECT_EQ(chips.at(1).nameText(), "Tap to sit");
  EXPECT_EQ(chips.at(1).face, LobbyFace::chair);
  state.canSwitch = false;
  chips = bySeat(lobbySeatChips(state));
  EXPECT_FALSE(chips.at(1).open());
  EXPECT_EQ(chips.at(1).nameText(), "Empty");
}

// Bot avatars are derived from state, not drawn at random. Two calls on the same invite code give
// every chip the same bot avatar id and face asset.
TEST(LobbyTable, OneCodeGivesTheSameBotAvatars) {
  LobbyTableState state;
  state.inviteCode = "ABCDEF";
  state.seats = {person(0), bot(1, "Bot"), bot(2, "Bot"), bot(3, "Bot")};
  const auto first = lobbySeatChips(state);
  const auto again = lobbySeatChips(state);
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].botAvatarId, again[i].botAvatarId);
    EXPECT_EQ(first[i].faceAsset, again[i].faceAsset);
  }
  // bot() sets no avatarId, so this bot's avatar id can only have come from the lobby derivation.
  EXPECT_TRUE(bySeat(first).at(1).botAvatarId.has_value());
}

// Pins the dash count of the dashed circle painter at 15.
TEST(LobbyTable, FifteenDashes) { EXPECT_EQ(DashedCirclePainter::dashCount(), 15); }

// The fake controller holds the table state that LobbyTable reads, and changeTable edits it. The
// table is in the lobby with the viewer at seat 0 and no other seat filled.
TEST(LobbyTable, TapsSwitchSeatsOnlyOnOpenChips) {
  testing_support::FakeMatchSessionController controller;
  controller.changeTable([](MatchTableState& table) {
    table.phase = MatchPhase::lobby;
    table.matchId = "m1";
    table.seat = 0;
    table.seats = {person(0)};
  });
  LobbyTable table(&controller, nullptr, GameType::kavro, "assets/avatars/defaults/male_1.png");
  // The widget is sized before chips are looked up. The assertion guards the taps below against a
  // null chip.
  table.resize(340, 320);
  ASSERT_NE(table.chipFor(2), nullptr);
  table.chipFor(0)->tap();  // the own seat does nothing
  EXPECT_TRUE(controller.lobbyCalls.empty());
  // A tap on an open seat records exactly one "switch_seat 2" lobby call and does not retry the
  // socket.
  table.chipFor(2)->tap();
  EXPECT_EQ(controller.lobbyCalls, std::vector<std::string>{"switch_seat 2"});
  EXPECT_EQ(controller.retries, 0);

  // A socket that gave up is revived first.
  controller.changeTable([](MatchTableState& t) { t.socketStatus = SocketConnectionStatus::failed; });
  // After the socket status becomes failed, a tap on open seat 3 raises the retry count to 1.
  table.chipFor(3)->tap();
  EXPECT_EQ(controller.retries, 1);

  // While the table is busy, open seat 1 offers no tap action.
  controller.changeTable([](MatchTableState& t) { t.busy = true; });
  EXPECT_FALSE(table.chipFor(1)->hasTapAction());
}

}  // namespace
}  // namespace zolv::online_lobby_table_test
