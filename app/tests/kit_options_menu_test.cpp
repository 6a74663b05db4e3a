// The in-game menu's switch rows, another player's card and the invite text.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <memory>

#include "event_loop_support.h"
#include "testing/doubles/fake_voice_room.h"
#include "multiplayer/voice_chat_controller.h"
#include "multiplayer/voice_chat_seat_source.h"
#include "platform/analytics.h"
#include "platform/beat_scheduler.h"
#include "platform/key_value_store.h"
#include "platform/share_service.h"
#include "picture_probes.h"
#include "widgets/paint/theme.h"
#include "gallery/kit_gallery_entries.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/chrome_controls.h"
#include "widgets/chrome/modal_overlay.h"
#include "widgets/table/options_menu.h"
#include "widgets/table/player_profile_sheet.h"
#include "widgets/paint/preferences.h"
#include "widgets/chrome/share_invite.h"

namespace zolv::kit_options_menu_test {
namespace {

// Bundles fake rooms, fake tokens and a hand-driven beat scheduler into one voice controller, then
// wraps it in the seat source that menus and profile cards take. Members are built in declaration
// order, so the controller must stay below rooms, tokens and clock, and voice below the
// controller, or each would get the address of an unbuilt member.
struct VoiceTable {
  FakeVoiceRooms rooms;
  FakeVoiceTokens tokens;
  ManualBeatScheduler clock;
  // The callback ignores the bool it is given, and the trailing {} leaves the fourth service
  // default-constructed.
  VoiceChatController controller{true, [](bool) {}, VoiceChatController::Services{&rooms, &tokens, &clock, {}}};
  VoiceChatSeatSource voice{&controller};
};

// Builds the smallest input set: dismiss, restart and leave callbacks plus a sound preference,
// with no share callback and no voice. A menu built from it lists sound, restart and leave. Only
// the preference's address is stored, so the caller's SoundPreference must outlive the menu.
OptionsMenuInputs offlineInputs(SoundPreference& sound) {
  OptionsMenuInputs inputs;
  inputs.onDismiss = [] {};
  inputs.onRestart = [] {};
  inputs.onLeave = [] {};
  inputs.leaveLabel = QStringLiteral("Quit");
  inputs.sound = &sound;
  return inputs;
}

// ASSERT_NE in a void helper returns only from this helper, so a null widget fails the test while
// the caller runs on. Clicking the centre keeps the press inside the widget's own rect.
void click(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// Offline, the menu offers restart; online, it offers voice and share instead. The leave row uses
// leaveLabel verbatim. Rows are ordered sound, voice, share or restart, then leave.
TEST(OptionsMenu, EntriesOfferedOfflineAndOnline) {
  SoundPreference sound;
  VoiceChatPreference voicePreference;
  VoiceTable table;

  const OptionsMenu offline(offlineInputs(sound));
  EXPECT_EQ(offline.entryLabels(), (QStringList{"Sound effects", "Restart Match", "Quit"}));

  // The online set has a share callback but no restart callback, which is why "Restart Match" is
  // absent below.
  OptionsMenuInputs online;
  online.onDismiss = [] {};
  online.onShareInvite = [] {};
  online.onLeave = [] {};
  online.leaveLabel = QStringLiteral("Quit to Home");
  online.sound = &sound;
  online.voice = &table.voice;
  online.voicePreference = &voicePreference;
  const OptionsMenu withCode(online);
  EXPECT_EQ(withCode.entryLabels(), (QStringList{"Sound effects", "Voice Chat", "Share Invite", "Quit to Home"}));

  // One of the two voice inputs alone shows no voice row.
  OptionsMenuInputs controllerOnly = online;
  controllerOnly.voicePreference = nullptr;
  EXPECT_FALSE(OptionsMenu(controllerOnly).entryLabels().contains("Voice Chat"));
  OptionsMenuInputs preferenceOnly = online;
  preferenceOnly.voice = nullptr;
  EXPECT_FALSE(OptionsMenu(preferenceOnly).entryLabels().contains("Voice Chat"));
}

// With no sound input, the menu falls back to a SoundScope provided on an ancestor. The scope sits
// on root, not on the direct parent table, so the lookup must climb more than one level. Before
// provide there is no sound row.
TEST(OptionsMenu, WithoutASoundInputTheMenuTakesTheSoundScopeAboveIt) {
  SoundPreference sound;
  QWidget root;
  QWidget table(&root);
  OptionsMenuInputs inputs = offlineInputs(sound);
  inputs.sound = nullptr;
  EXPECT_FALSE(OptionsMenu(inputs, &table).entryLabels().contains("Sound effects"));
  SoundScope::provide(&root, &sound);
  EXPECT_EQ(OptionsMenu(inputs, &table).entryLabels(), (QStringList{"Sound effects", "Restart Match", "Quit"}));
}

// The in-memory store is installed for this scope, so preference writes land in memory. The switch
// shows the inverse of muted. The last step changes the preference from outside, proving the
// switch follows the preference and not only its own clicks.
TEST(OptionsMenu, TheSoundSwitchIsOnWhileSoundsPlayAndFollowsThePreference) {
  MemoryKeyValueStore store;
  ScopedKeyValueStore use(&store);
  SoundPreference sound;
  OptionsMenu menu(offlineInputs(sound));
  ChromeSwitch* toggle = menu.soundSwitch();
  ASSERT_NE(toggle, nullptr);
  EXPECT_TRUE(toggle->isOn());
  click(toggle);
  EXPECT_TRUE(sound.muted());
  EXPECT_FALSE(toggle->isOn());
  sound.setMuted(false);
  EXPECT_TRUE(toggle->isOn());
}

// The controller is brought to connected before the menu is built. One click must then persist
// "false" under kVoiceChatEnabledKey, disable the controller, return it to idle, disconnect the
// fake room exactly once and redraw the switch as off.
TEST(OptionsMenu, VoiceOffStoresFalseThenLeavesTheRoom) {
  MemoryKeyValueStore store;
  ScopedKeyValueStore use(&store);
  SoundPreference sound;
  VoiceChatPreference voicePreference;
  VoiceTable table;
  table.controller.updatePresence(true, true, QStringLiteral("m-1"));
  ASSERT_EQ(table.controller.state(), VoiceConnectionState::connected);

  OptionsMenuInputs inputs = offlineInputs(sound);
  inputs.voice = &table.voice;
  inputs.voicePreference = &voicePreference;
  OptionsMenu menu(inputs);
  ASSERT_NE(menu.voiceSwitch(), nullptr);
  EXPECT_TRUE(menu.voiceSwitch()->isOn());
  click(menu.voiceSwitch());
  EXPECT_FALSE(voicePreference.enabled());
  EXPECT_EQ(store.values().at(kVoiceChatEnabledKey), "false");
  EXPECT_FALSE(table.controller.enabled());
  EXPECT_EQ(table.controller.state(), VoiceConnectionState::idle);
  EXPECT_EQ(table.rooms.log.disconnects, 1);
  EXPECT_FALSE(menu.voiceSwitch()->isOn());
}

// Counts pixels within tolerance 12 of the accent: more than 400 with both switches on, fewer than
// 20 with sound and voice off. 0xFFE2574C is the red suit colour asserted in kit_paths_test, and
// the off picture must hold more than 1000 pixels near it.
TEST(OptionsMenu, PicturesShowTheSwitchesAccentOnlyWhileOnAndARedLeaveButton) {
  GalleryRequest on;
  on.state = QStringList{"online"};
  GalleryRequest off;
  off.state = QStringList{"online", "soundoff", "voiceoff"};
  const QImage switchesOn = renderGalleryEntry("options_menu", on);
  const QImage switchesOff = renderGalleryEntry("options_menu", off);
  EXPECT_GT(pixelsNear(switchesOn, palette::accent, 12), 400);
  EXPECT_LT(pixelsNear(switchesOff, palette::accent, 12), 20);
  EXPECT_GT(pixelsNear(switchesOff, 0xFFE2574C, 40), 1000);
}

// One row of the initial table: a trace name, the input name and the expected initial.
struct SheetCase {
  const char* name;
  QString displayName;
  QString initial;
};

// An empty name yields "?". Otherwise the whole first grapheme is kept and upper-cased: a base
// letter with a combining accent stays together, and the multi-code-point emoji and flag cases
// keep every code point of their first cluster.
TEST(PlayerProfileSheet, TheInitialIsTheFirstGraphemeInUpperCase) {
  const std::vector<SheetCase> cases = {
      {"empty", QString(), QStringLiteral("?")},
      {"plain", QStringLiteral("ana"), QStringLiteral("A")},
      {"accented", QString::fromUtf8("émile"), QString::fromUtf8("É")},
      {"decomposed accent", QString::fromUtf8("e\u0301mile"), QString::fromUtf8("E\u0301")},
      {"emoji with a skin tone", QString::fromUtf8("\U0001F44D\U0001F3FDbob"), QString::fromUtf8("\U0001F44D\U0001F3FD")},
      {"flag", QString::fromUtf8("\U0001F1EB\U0001F1F7 fr"), QString::fromUtf8("\U0001F1EB\U0001F1F7")},
  };
  for (const SheetCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString initial = profileInitial(c.displayName);
    EXPECT_EQ(initial, c.initial);
    // The result must never end on a high surrogate, so a UTF-16 pair is never split.
    EXPECT_FALSE(!initial.isEmpty() && initial.back().isHighSurrogate());
  }
}

// The bot has the bot flag set and no identity, so the test cannot tell which of the two removes
// the mute button. The username label is absent even though "sara" is passed.
TEST(PlayerProfileSheet, ABotHasNoUsernameAndWithoutIdentityNoMute) {
  VoiceTable table;
  PlayerProfileCard bot(QStringLiteral("Bot Sara"), true, QImage(), std::nullopt, QStringLiteral("sara"),
                        &table.voice, [] {});
  EXPECT_EQ(bot.usernameLabel(), nullptr);
  EXPECT_EQ(bot.muteButton(), nullptr);

  // The markup-like name checks that nameLabel renders plain text and never interprets tags. The
  // username gets an "@" prefix.
  PlayerProfileCard person(QStringLiteral("<b>x</b>"), false, QImage(), QStringLiteral("u-2"),
                           QStringLiteral("ana_b"), nullptr, [] {});
  ASSERT_NE(person.usernameLabel(), nullptr);
  EXPECT_EQ(person.usernameLabel()->text(), QStringLiteral("@ana_b"));
  EXPECT_EQ(person.nameLabel()->textFormat(), Qt::PlainText);
  EXPECT_EQ(person.muteButton(), nullptr);  // no voice chat offline

  // An empty username means no username label, even for a person.
  PlayerProfileCard noUsername(QStringLiteral("Ana"), false, QImage(), std::nullopt, QString(), nullptr, [] {});
  EXPECT_EQ(noUsername.usernameLabel(), nullptr);
}

// The window is shown and sized so the overlay has room, and the press at (5, 5) lands outside the
// card. The mute label alternates between "Mute" and "Unmute", and the first press records a local
// mute for identity "u-2".
TEST(PlayerProfileSheet, MuteTogglesToUnmuteAndAPressOutsideCloses) {
  VoiceTable table;
  QWidget window;
  window.resize(800, 600);
  window.show();
  bool closed = false;
  showPlayerProfileSheet(&window, QStringLiteral("Ana"), false, QImage(), QStringLiteral("u-2"),
                         QStringLiteral("ana"), &table.voice)
      .then([&closed] { closed = true; });
  ModalOverlay* sheet = ModalOverlay::find(&window, kPlayerProfileSheetName);
  ASSERT_NE(sheet, nullptr);
  // The overlay's content is the card itself, so qobject_cast reaches its buttons.
  auto* card = qobject_cast<PlayerProfileCard*>(sheet->content());
  ASSERT_NE(card, nullptr);
  ASSERT_NE(card->muteButton(), nullptr);
  EXPECT_EQ(card->muteButton()->options().label, QStringLiteral("Mute"));
  click(card->muteButton());
  EXPECT_TRUE(table.controller.isLocallyMuted(QStringLiteral("u-2")));
  EXPECT_EQ(card->muteButton()->options().label, QStringLiteral("Unmute"));
  click(card->muteButton());
  EXPECT_EQ(card->muteButton()->options().label, QStringLiteral("Mute"));

  QTest::mouseClick(sheet, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  // spinUntil keeps the event loop running until the close continuation has set the flag.
  spinUntil([&closed] { return closed; });
  EXPECT_TRUE(closed);
}

// " ab12 " is trimmed and upper-cased to "AB12", and that same code appears on the Code line and
// in the invite query. The message is exactly three newline-separated lines, the last one built on
// kProductSiteUrl.
TEST(ShareInvite, TheCodeIsTrimmedAndUpperCasedInBothPlaces) {
  const QString text = matchInviteShareMessage(QStringLiteral(" ab12 "));
  const QStringList lines = text.split('\n');
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], QStringLiteral("Join my Zolv match!"));
  EXPECT_EQ(lines[1], QStringLiteral("Code: AB12"));
  EXPECT_EQ(lines[2], QString::fromUtf8(kProductSiteUrl) + QStringLiteral("/go/join?invite=AB12"));
  EXPECT_TRUE(lines[2].endsWith(QStringLiteral("/go/join?invite=AB12")));
}

// The share service and analytics are swapped for recording doubles for this scope. The first
// share records one text-only request, with the message for the upper-cased code, and one
// invite_shared event carrying the game type.
TEST(ShareInvite, ASuccessfulShareIsAnnouncedAndAFailedOneIsSwallowedSilently) {
  RecordingShareService share;
  ScopedShareService useShare(&share);
  RecordingAnalytics analytics;
  ScopedAnalytics useAnalytics(&analytics);

  shareMatchInvite(QStringLiteral("xy9"), QStringLiteral("yorn")).waitForFinished();
  ASSERT_EQ(share.requests.size(), 1u);
  EXPECT_EQ(share.requests[0].text, matchInviteShareMessage(QStringLiteral("XY9")));
  EXPECT_TRUE(share.requests[0].filePath.isEmpty());
  ASSERT_EQ(analytics.events.size(), 1u);
  EXPECT_EQ(analytics.events[0], (TrackedEvent{"invite_shared", {{"game_type", QStringLiteral("yorn")}}}));

  // Once a failure is set, the share is still requested, giving two requests, but it neither
  // throws nor adds an event, so only successful shares are tracked.
  share.failure = QStringLiteral("sheet broke");
  EXPECT_NO_THROW(shareMatchInvite(QStringLiteral("xy9"), QStringLiteral("kavro")).waitForFinished());
  EXPECT_EQ(share.requests.size(), 2u);
  EXPECT_EQ(analytics.events.size(), 1u);
}

}  // namespace
}  // namespace zolv::kit_options_menu_test
