// Gallery entries of the player's own controls at the table: the in-game
// menu with its switch rows, another player's card, the switch and the
// spinner.

#include <QPainter>

#include <set>

#include "widgets/paint/theme.h"
#include "widgets/table/avatar_image.h"
#include "widgets/chrome/chrome_controls.h"
#include "gallery/gallery_support.h"
#include "gallery/kit_gallery_entries.h"
#include "widgets/chrome/menu_backdrop.h"
#include "widgets/chrome/modal_overlay.h"
#include "widgets/table/options_menu.h"
#include "widgets/table/player_profile_sheet.h"
#include "widgets/paint/preferences.h"
#include "widgets/table/seat_voice_source.h"

namespace zolv {

namespace {

// A table's voice chat as the gallery asks for it.
class GalleryVoice final : public SeatVoiceSource {
 public:
  // Registers the menu, profile card, switch and spinner pieces. GalleryVoice answers the
  // SeatVoiceSource calls from two fields: on, the enabled flag, and muted, a set of locally muted
  // ids; no one is ever speaking. The menu and the card are built as real widgets with do-nothing
  // callbacks, over felt painted by paintGalleryFelt, and are drawn through gallery::renderWidget.
  // The switch and the spinner use static paint calls.
  bool isSpeaking(const QString&) const override { return false; }
  bool isLocallyMuted(const QString& id) const override { return muted.count(id) != 0; }
  bool enabled() const override { return on; }
  void setEnabled(bool value) override { on = value; }
  void toggleParticipantMute(const QString& id) override {
    // erase returns how many ids it removed, so 0 means the id was not muted and it is added;
    // otherwise the erase itself unmutes it.
    if (!muted.erase(id)) muted.insert(id);
  }
  bool on = true;
  std::set<QString> muted;
};

void paintOptionsMenuEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  paintGalleryFelt(painter, size);
  // The preferences and the voice live on this function's stack and are declared before the menu,
  // so they outlive the menu that holds their addresses.
  SoundPreference sound;
  sound.setMuted(request.has(QStringLiteral("soundoff")));
  VoiceChatPreference voicePreference;
  GalleryVoice voice;
  voice.on = !request.has(QStringLiteral("voiceoff"));
  OptionsMenuInputs inputs;
  inputs.onDismiss = [] {};
  inputs.onLeave = [] {};
  inputs.sound = &sound;
  // online adds the invite action, the voice row and its preference, and labels the exit "Quit to
  // Home". Offline gives a restart action, "Quit" and no voice, so voiceoff shows only with
  // online.
  if (request.has(QStringLiteral("online"))) {
    inputs.onShareInvite = [] {};
    inputs.leaveLabel = QStringLiteral("Quit to Home");
    inputs.voice = &voice;
    inputs.voicePreference = &voicePreference;
  } else {
    inputs.onRestart = [] {};
    inputs.leaveLabel = QStringLiteral("Quit");
  }
  OptionsMenu menu(inputs);
  gallery::renderWidget(painter, menu, size);
}

void paintProfileSheetEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  paintGalleryFelt(painter, size);
  GalleryVoice voice;
  // Mutes the same id, u-1, that the voice token hands the card, so muted shows only alongside
  // voice.
  if (request.has(QStringLiteral("muted"))) voice.muted.insert(QStringLiteral("u-1"));
  const bool bot = request.has(QStringLiteral("bot"));
  // Name tokens apply in order: name or the default first, then emoji replaces it, then empty
  // clears it, so empty wins over both.
  QString name = request.value(QStringLiteral("name")).value_or(QStringLiteral("Ana Reyes"));
  if (request.has(QStringLiteral("emoji"))) name = QString::fromUtf8("\U0001F44D\U0001F3FD Thumbs");
  if (request.has(QStringLiteral("empty"))) name.clear();
  QImage picture;
  if (request.has(QStringLiteral("picture"))) picture = avatarAssetImage("assets/avatars/defaults/female_2.png", 96);
  QWidget window;
  PlayerProfileCard* card = nullptr;
  window.resize(static_cast<int>(size.width()), static_cast<int>(size.height()));
  card = new PlayerProfileCard(name, bot, picture,
                               request.has(QStringLiteral("voice")) ? std::optional<QString>(QStringLiteral("u-1"))
                                                                    : std::nullopt,
                               bot ? QString() : QStringLiteral("ana_r"), &voice, [] {});
  ModalOptions options;
  options.maxWidth = 320;
  ModalOverlay* overlay = ModalOverlay::open(&window, card, options);
  Q_UNUSED(overlay);
  window.setAttribute(Qt::WA_TranslucentBackground);
  gallery::renderWidget(painter, window, size);
}

void paintSwitchEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  // on pins the knob at 1 and overrides t.
  const double position = request.has(QStringLiteral("on")) ? 1 : request.number(QStringLiteral("t"), 0, 0, 1);
  ChromeSwitch::paint(painter, size, position, !request.has(QStringLiteral("disabled")));
}

void paintSpinnerEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  // The spinner's diameter is the picture's shorter side.
  ProgressSpinner::paint(painter, std::min(size.width(), size.height()), request.number(QStringLiteral("t"), 0.1, 0, 1),
                         QColor::fromRgba(palette::textPrimary));
}

}  // namespace

void addSettingsGalleryEntries(std::vector<GalleryEntry>& entries) {
  const QColor dark = QColor::fromRgba(palette::appBackground);
  entries.push_back({QStringLiteral("options_menu"),
                     QStringLiteral("the in-game menu over the table (default: offline)"),
                     {QStringLiteral("online"), QStringLiteral("soundoff"), QStringLiteral("voiceoff")},
                     QSizeF(480, 560), QMarginsF(0, 0, 0, 0), dark, paintOptionsMenuEntry});
  entries.push_back({QStringLiteral("profile_sheet"),
                     QStringLiteral("another player's card over the table"),
                     {QStringLiteral("voice"), QStringLiteral("muted"), QStringLiteral("bot"), QStringLiteral("picture"),
                      QStringLiteral("emoji"), QStringLiteral("empty"), QStringLiteral("name=N")},
                     QSizeF(480, 560), QMarginsF(0, 0, 0, 0), dark, paintProfileSheetEntry});
  entries.push_back({QStringLiteral("chrome_switch"), QStringLiteral("the on/off switch (t: knob position)"),
                     {QStringLiteral("on"), QStringLiteral("t=T"), QStringLiteral("disabled")},
                     QSizeF(ChromeSwitch::kWidth, ChromeSwitch::kHeight), QMarginsF(8, 8, 8, 8), dark,
                     paintSwitchEntry});
  entries.push_back({QStringLiteral("progress_spinner"), QStringLiteral("the turning arc (t: turn)"),
                     {QStringLiteral("t=T")}, QSizeF(24, 24), QMarginsF(6, 6, 6, 6), dark, paintSpinnerEntry});
}

}  // namespace zolv
