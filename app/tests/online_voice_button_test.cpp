// The voice-chat button: hidden when alone, colours and tooltips by state,
// and the dialog that turns voice chat on.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QMouseEvent>
#include <QPushButton>

#include <memory>
#include <vector>

#include "testing/doubles/fake_voice_room.h"
#include "multiplayer/voice_chat_button.h"
#include "multiplayer/voice_chat_controller.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/modal_overlay.h"
#include "widgets/table/reaction_picker.h"
#include "platform/beat_scheduler.h"

namespace zolv::online_voice_button_test {
namespace {

// Builds one button on a controller whose rooms, tokens and beat scheduler are the fakes held
// here, with an empty report function and a mute callback that ignores its value. The button's
// preference callback appends each value it gets to preference, so an empty vector means the
// button never asked to change the setting.
struct ButtonRig {
  explicit ButtonRig(bool enabled = true)
      : voice(enabled, [](bool) {}, {&rooms, &tokens, &clock, {}}),
        button(&voice, [this](bool on) { preference.push_back(on); }) {}

  // Sends a left press and release straight to the button with sendEvent, so each tap is handled
  // before the call returns and the next check needs no event loop. (26, 26) is the centre of the
  // 52 by 52 button checked below.
  void tap() {
    const QPointF at(26, 26);
    QMouseEvent press(QEvent::MouseButtonPress, at, button.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, button.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&button, &release);
  }

  // Members are destroyed in reverse order, so the button goes before the window it may be
  // reparented into. It leaves the window's children as it goes, and the window then never deletes
  // this member itself.
  QWidget window;  // goes after the button
  FakeVoiceRooms rooms;
  FakeVoiceTokens tokens;
  ManualBeatScheduler clock;
  VoiceChatController voice;
  VoiceChatButton button;
  std::vector<bool> preference;
};

// The one match id every presence update in these tests names.
const QString kMatch = QStringLiteral("m-1");

TEST(VoiceChatButton, HiddenAloneColouredAndWordedByState) {
  ButtonRig rig;
  // Before any presence update the button asks for no space, which is how it stays hidden when
  // alone.
  EXPECT_EQ(rig.button.sizeHint(), QSize(0, 0));
  // With landAtOnce off, the fake room's join stays pending until rooms.last->land() is called, so
  // the connecting look can be checked.
  rig.rooms.landAtOnce = false;
  rig.voice.updatePresence(true, true, kMatch);
  EXPECT_EQ(rig.button.sizeHint(), QSize(52, 52));
  EXPECT_EQ(rig.button.toolTip(), QString::fromUtf8("Connecting\u2026"));
  EXPECT_EQ(voiceButtonIconColor(rig.button.look()), kVoiceGrey);
  rig.rooms.last->land();
  EXPECT_EQ(rig.button.toolTip(), QStringLiteral("Unmute"));
  EXPECT_EQ(voiceButtonIconColor(rig.button.look()), kVoiceRed);
  // A tap on a joined, muted button opens the microphone, and the fake grants it because
  // micResults is still unset here.
  rig.tap();
  EXPECT_EQ(rig.button.toolTip(), QStringLiteral("Mute yourself"));
  EXPECT_EQ(voiceButtonIconColor(rig.button.look()), kVoiceTeal);
  // The first of the next two taps mutes again, and the second asks for the microphone, which the
  // fake now refuses.
  rig.rooms.micResults = {false};
  rig.tap();
  rig.tap();
  EXPECT_EQ(rig.button.toolTip(), QString::fromUtf8("Microphone access denied \u2014 tap to retry"));
}

// The table makes its microphone before the picker that holds it: with
// another person at the table it shows in its place, and never as a window
// of its own.
TEST(VoiceChatButton, MadeBeforeItsPlaceItShowsThereNotAsAWindow) {
  // The button is built with no parent after presence already reports someone else, so only its
  // place in the picker decides whether it shows.
  FakeVoiceRooms rooms;
  FakeVoiceTokens tokens;
  ManualBeatScheduler clock;
  VoiceChatController voice(true, [](bool) {}, {&rooms, &tokens, &clock, {}});
  voice.updatePresence(false, true, kMatch);
  QWidget table;
  table.resize(400, 400);
  table.show();
  auto* button = new VoiceChatButton(&voice, [](bool) {});
  EXPECT_FALSE(button->isVisible());
  ReactionPicker picker({}, {}, button, &table);
  picker.setGeometry(table.rect());
  picker.show();
  // Lets the shown picker lay itself out before the button's visibility and size are read.
  QCoreApplication::processEvents();
  EXPECT_TRUE(button->isVisibleTo(&table));
  EXPECT_EQ(button->size(), QSize(52, 52));
  // The picker's mask must cover the whole button, or clicks on part of it would pass through the
  // picker.
  EXPECT_EQ(picker.mask().intersected(button->geometry()), QRegion(button->geometry()));
}

TEST(VoiceChatButton, WithVoiceOffATapAsksAndOnlyConfirmingTurnsItOn) {
  ButtonRig rig(false);
  rig.voice.updatePresence(true, true, kMatch);
  rig.window.resize(360, 640);
  // Reparented into a sized, shown window so the dialog a tap opens has a page to sit over.
  rig.button.setParent(&rig.window);
  rig.window.show();
  rig.button.show();
  EXPECT_EQ(rig.button.toolTip(), QString::fromUtf8("Voice chat is off \u2014 tap to turn on"));
  rig.tap();
  ASSERT_NE(rig.button.offDialog(), nullptr);
  // In the window, over the dimmed page, not a window of its own.
  EXPECT_EQ(ModalOverlay::find(&rig.button, QString::fromLatin1(kVoiceOffDialogName)), rig.button.offDialog());
  EXPECT_EQ(rig.button.offDialog()->parentWidget(), rig.button.window());
  // processEvents lets the dismissal finish before the preference and enabled checks run.
  rig.button.offDialog()->dismiss();  // dismissed: counts as cancel
  QApplication::processEvents();
  EXPECT_TRUE(rig.preference.empty());
  EXPECT_FALSE(rig.voice.enabled());
  rig.tap();
  ModalOverlay* dialog = rig.button.offDialog();
  ASSERT_NE(dialog, nullptr);
  auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("voiceOffCancel"));
  ASSERT_NE(cancel, nullptr);
  cancel->click();
  QApplication::processEvents();
  EXPECT_TRUE(rig.preference.empty());
  rig.tap();
  dialog = rig.button.offDialog();
  ASSERT_NE(dialog, nullptr);
  auto* confirm = dialog->findChild<ChromePrimaryButton*>(QStringLiteral("voiceOffConfirm"));
  ASSERT_NE(confirm, nullptr);
  // Only the confirm button both records true once and turns voice on. The controller then joins
  // at once, because the rig's rooms land at once, and with the microphone open.
  QTest::mouseClick(confirm, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_EQ(rig.preference, std::vector<bool>{true});
  EXPECT_TRUE(rig.voice.enabled());
  EXPECT_EQ(rig.voice.state(), VoiceConnectionState::connected);
  EXPECT_FALSE(rig.voice.selfMuted());
}

TEST(VoiceChatButton, WithoutAVoiceClientTheTooltipSaysSo) {
  FakeVoiceTokens tokens;
  ManualBeatScheduler clock;
  UnavailableVoiceRooms none;
  VoiceChatController voice(true, [](bool) {}, {&none, &tokens, &clock, {}});
  // The empty callback is never reached here: no tap happens.
  VoiceChatButton button(&voice, {});
  voice.updatePresence(true, true, kMatch);
  EXPECT_EQ(voice.state(), VoiceConnectionState::error);
  EXPECT_EQ(button.toolTip(), QStringLiteral("Voice chat isn't available in this version"));
}

// Without a voice client a tap says so on screen, with voice chat on or off
// (switching it on could not help), and "OK" closes the message.
TEST(VoiceChatButton, WithoutAVoiceClientATapShowsTheMessage) {
  // Both settings must show the same message, and neither may open the dialog that asks to turn
  // voice on.
  for (const bool enabled : {true, false}) {
    FakeVoiceTokens tokens;
    ManualBeatScheduler clock;
    UnavailableVoiceRooms none;
    VoiceChatController voice(enabled, [](bool) {}, {&none, &tokens, &clock, {}});
    std::vector<bool> preference;
    QWidget window;
    window.resize(360, 640);
    // The window owns the button, so it is deleted with the window at the end of each pass.
    auto* button = new VoiceChatButton(&voice, [&preference](bool on) { preference.push_back(on); }, &window);
    voice.updatePresence(true, true, kMatch);
    window.show();
    ASSERT_FALSE(button->isHidden()) << enabled;
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    ModalOverlay* message = ModalOverlay::find(&window, QString::fromLatin1(kVoiceUnavailableDialogName));
    ASSERT_NE(message, nullptr) << enabled;
    EXPECT_EQ(button->unavailableDialog(), message);
    EXPECT_EQ(ModalOverlay::find(&window, QString::fromLatin1(kVoiceOffDialogName)), nullptr) << enabled;
    QStringList texts;
    for (QLabel* label : message->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Voice chat isn't available in this version"))) << enabled;
    auto* ok = message->findChild<QPushButton*>(QStringLiteral("voiceUnavailableOk"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(message->isFinished());
    // Closing the message changes no setting and leaves the controller muted as it was.
    EXPECT_TRUE(preference.empty());
    EXPECT_EQ(voice.enabled(), enabled);
    EXPECT_TRUE(voice.selfMuted());
  }
}

}  // namespace
}  // namespace zolv::online_voice_button_test
