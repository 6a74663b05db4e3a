// The player's own pages: the Settings tab with its account view, the
// confirmation panel, the level dialog and the feedback form; the pickers;
// the Friends tab; the share dialogs; the in-game menu and a player's card.

#include <QLineEdit>
#include <QVBoxLayout>
#include <QTemporaryDir>

#include "auth/auth_controller.h"
#include "friends/friends_screen.h"
#include "page_shot_pages.h"
#include "platform/key_value_store.h"
#include "platform/share_service.h"
#include "profile/profile_controller.h"
#include "settings/avatar_picker_dialog.h"
#include "settings/background_picker_dialog.h"
#include "settings/feedback_form.h"
#include "settings/settings_screen.h"
#include "share/desktop_share_service.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/chrome_scaffold.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/chrome/modal_overlay.h"
#include "widgets/table/options_menu.h"
#include "widgets/table/player_profile_sheet.h"
#include "widgets/paint/preferences.h"
#include "widgets/table/seat_voice_source.h"
#include "widgets/chrome/share_invite.h"
#include "widgets/chrome/share_result.h"
#include "widgets/table/table_background.h"

namespace zolv {

namespace {

// The run's preferences, over a store in memory (a shot never touches the
// player's own file).
struct ShotPreferences {
  MemoryKeyValueStore store;
  // Members are built in declaration order, so this is made after the store and before the
  // preferences below, and it is destroyed after them.
  ScopedKeyValueStore use{&store};
  OfflineAiDifficulty difficulty;
  TableBackgroundPreference background;
  UserAvatarPreference avatar;
  SoundPreference sound;
  VoiceChatPreference voice;

  // Each token applies only when present. "level" is read with toInt, so a non-number gives 0, and
  // an unknown background name is ignored. Sound and voice are always set: unmuted unless "muted"
  // is given, and enabled unless "voice-off" is.
  explicit ShotPreferences(const PageShotRequest& request) {
    if (const auto level = request.value(QStringLiteral("level"))) difficulty.setLevel(level->toInt());
    if (const auto style = request.value(QStringLiteral("background"))) {
      if (const auto parsed = tableBackgroundStyleFromName(*style)) background.setStyle(*parsed);
    }
    if (const auto id = request.value(QStringLiteral("avatar"))) avatar.setAvatarKey(*id);
    sound.setMuted(request.has(QStringLiteral("muted")));
    voice.setEnabled(!request.has(QStringLiteral("voice-off")));
  }
};

// The static is made from the first request only; later calls return the same object and ignore
// their request.
ShotPreferences& preferences(const PageShotRequest& request) {
  static ShotPreferences made(request);
  return made;
}

// Voice source for the cards and the menu: nobody ever speaks, voice stays on until setEnabled
// turns it off, and mutes are kept per id.
class ShotVoice final : public SeatVoiceSource {
 public:
  bool isSpeaking(const QString&) const override { return false; }
  bool isLocallyMuted(const QString& id) const override { return muted_.contains(id); }
  bool enabled() const override { return on_; }
  void setEnabled(bool on) override {
    on_ = on;
    Q_EMIT changed();
  }
  void toggleParticipantMute(const QString& id) override {
    // Removes the id if present and otherwise appends it, so two calls with the same id cancel
    // out; each call emits changed.
    if (!muted_.removeOne(id)) muted_ << id;
    Q_EMIT changed();
  }

 private:
  bool on_ = true;
  QStringList muted_;
};

// Uses the defaults unless name= or username= is given; the row is onboarded unless
// "not-onboarded" is given.
nlohmann::json row(const PageShotRequest& request) {
  return {{"id", "user-1"},
          {"username", request.value(QStringLiteral("username")).value_or(QStringLiteral("ada_l")).toStdString()},
          {"display_name", request.value(QStringLiteral("name")).value_or(QStringLiteral("Ada Lovelace")).toStdString()},
          {"avatar_url", nullptr},
          {"onboarded", !request.has(QStringLiteral("not-onboarded"))}};
}

// no-profile is checked first and signs in with no row, so the profile stays empty. Any of the
// four account tokens signs in with a row. Otherwise only the services are made, and the tab opens
// signed out.
QWidget* buildSettings(PageShotContext& context, const PageShotRequest& request) {
  ShotPreferences& prefs = preferences(request);
  if (request.has(QStringLiteral("no-profile"))) {
    context.signIn();
  } else if (request.has(QStringLiteral("signed-in")) || request.has(QStringLiteral("account")) ||
             request.has(QStringLiteral("confirm")) || request.has(QStringLiteral("not-onboarded"))) {
    context.signIn(QStringLiteral("user-1"), row(request));
  } else {
    context.auth();
  }
  return new SettingsScreen(prefs.difficulty, prefs.background, prefs.avatar, prefs.sound, prefs.voice,
                            context.profiles(), [] {});
}

void settleSettings(PageShotContext& context, QWidget* page, const PageShotRequest& request) {
  auto* screen = static_cast<SettingsScreen*>(page);
  if (request.has(QStringLiteral("account")) || request.has(QStringLiteral("confirm"))) {
    // The account row is labelled with the display name, so name=N changes which row is looked up.
    const QString name = row(request)["display_name"].get<std::string>().c_str();
    SettingsRow* account = screen->row(name);
    if (account == nullptr) throw PageShotError("no account row");
    account->tap();
    // Lets the account view open before confirm looks for its Delete Account row.
    context.advance(0);
  }
  if (request.has(QStringLiteral("confirm"))) {
    SettingsRow* remove = screen->row(QStringLiteral("Delete Account"));
    if (remove == nullptr) throw PageShotError("no Delete Account row");
    remove->tap();
    // Types the "typed=T" value, or "delete" by default, into the confirmation field key by key.
    context.type(screen->confirmationField(), request.value(QStringLiteral("typed")).value_or(QStringLiteral("delete")));
  }
  if (const auto level = request.value(QStringLiteral("tap-level"))) {
    LevelChip* chip = screen->chip(level->toInt());
    if (chip == nullptr) throw PageShotError("no such level chip");
    chip->tap();
  }
  if (request.has(QStringLiteral("feedback"))) showFeedbackForm(screen, FeedbackChannel{false, {}});
  if (const auto text = request.value(QStringLiteral("snack"))) screen->showSnack(*text, request.has(QStringLiteral("danger")));
  if (request.has(QStringLiteral("change-background"))) context.tap(screen->changeBackgroundButton());
  if (request.has(QStringLiteral("change-avatar"))) {
    // The change-avatar button exists only in the account view, so this needs "account" or
    // "confirm" as well.
    if (screen->changeAvatarButton() == nullptr) throw PageShotError("the account view is not open");
    context.tap(screen->changeAvatarButton());
  }
  // Lets animations and dialogs reach their final frame before the grab.
  context.advance(400);
}

// An empty page on the menu scaffold, for the dialogs shown over it.
QWidget* scaffold(PageShotContext& context) { return new ChromeScaffold(new QWidget, nullptr, false, nullptr, context.clock()); }

// loading signs in with no row. soon and onboarding sign in with a row whose onboarded flag is
// false only for onboarding. Any other state stays signed out.
QWidget* buildFriends(PageShotContext& context, const PageShotRequest& request) {
  if (request.has(QStringLiteral("loading"))) {
    context.signIn();
  } else if (request.has(QStringLiteral("soon")) || request.has(QStringLiteral("onboarding"))) {
    nlohmann::json own = row(request);
    own["onboarded"] = !request.has(QStringLiteral("onboarding"));
    context.signIn(QStringLiteral("user-1"), own);
  } else {
    context.auth();
  }
  return new FriendsScreen(context.auth(), context.profiles());
}

void settleFriends(PageShotContext& context, QWidget*, const PageShotRequest& request) {
  if (request.has(QStringLiteral("loading"))) {
    // Starts a profile refetch and grabs at once, before later turns of the event loop deliver the
    // fake's answer and end the loading state.
    context.profiles().refetch();
    context.advance(300);
    context.grabNow();
  }
}

}  // namespace

void addSettingsPages(std::vector<PageShotEntry>& entries) {
  entries.push_back(
      {QStringLiteral("settings"), QStringLiteral("the Settings tab (signed out by default)"),
       {QStringLiteral("signed-in"), QStringLiteral("no-profile"), QStringLiteral("not-onboarded"),
        QStringLiteral("account"), QStringLiteral("confirm [typed=T]"), QStringLiteral("tap-level=N"),
        QStringLiteral("feedback"), QStringLiteral("change-background"), QStringLiteral("change-avatar (with account)"),
        QStringLiteral("name=N"), QStringLiteral("username=U"), QStringLiteral("level=N"),
        QStringLiteral("background=STYLE"), QStringLiteral("avatar=ID"), QStringLiteral("muted"),
        QStringLiteral("voice-off"), QStringLiteral("snack=TEXT [danger]")},
       buildSettings, settleSettings});
  entries.push_back({QStringLiteral("avatar-picker"), QStringLiteral("the first-run avatar picker over a page"),
                     {QStringLiteral("select=ID")},
                     [](PageShotContext& context, const PageShotRequest&) { return scaffold(context); },
                     [](PageShotContext& context, QWidget* page, const PageShotRequest& request) {
                       ShotPreferences& prefs = preferences(request);
                       // Opens the picker over the scaffold with the run's avatar preference.
                       // select=ID then taps that cell in the dialog's grid.
                       showAvatarPickerDialog(page, prefs.avatar);
                       if (const auto id = request.value(QStringLiteral("select"))) {
                         auto* dialog = ModalOverlay::find(page, kAvatarPickerDialogName);
                         auto* panel = qobject_cast<AvatarPickerPanel*>(dialog->content());
                         context.tap(panel->grid()->cell(*id));
                       }
                       context.advance(400);
                     }});
  entries.push_back({QStringLiteral("friends"), QStringLiteral("the Friends tab (signed out by default)"),
                     {QStringLiteral("loading"), QStringLiteral("soon"), QStringLiteral("onboarding")}, buildFriends,
                     settleFriends});
  entries.push_back({QStringLiteral("share"), QStringLiteral("the desktop share dialog with an invite"),
                     {QStringLiteral("result (with a picture)")},
                     [](PageShotContext& context, const PageShotRequest&) { return scaffold(context); },
                     [](PageShotContext& context, QWidget* page, const PageShotRequest& request) {
                       // Static, so the directory and the picture saved in it last for the rest of
                       // the run rather than being removed when this step returns.
                       static QTemporaryDir dir;
                       DesktopShareService service(page);
                       ShareRequest share;
                       if (request.has(QStringLiteral("result"))) {
                         // "result" shares a 390×260 solid-colour picture saved as PNG, together
                         // with its message, title and MIME type. Without it, only an invite text
                         // is shared.
                         QImage picture(390, 260, QImage::Format_ARGB32);
                         picture.fill(QColor(0xFF0F3D2E));
                         const QString path = dir.filePath(QStringLiteral("zolv-share-1734230000000.png"));
                         picture.save(path);
                         share = {kavroMatchShareMessage(true, {7, 3}), QStringLiteral("Zolv"), path,
                                  QStringLiteral("image/png")};
                       } else {
                         share.text = matchInviteShareMessage(QStringLiteral(" ab12 "));
                       }
                       service.share(share);
                       context.advance(400);
                     }});
  entries.push_back({QStringLiteral("options-menu"), QStringLiteral("the in-game menu over a felt table (offline)"),
                     {QStringLiteral("online")},
                     [](PageShotContext& context, const PageShotRequest& request) -> QWidget* {
                       ShotPreferences& prefs = preferences(request);
                       prefs.background.setStyle(TableBackgroundStyle::greenFelt);
                       auto* body = new QWidget;
                       static ShotVoice voice;
                       OptionsMenuInputs inputs;
                       inputs.onDismiss = [] {};
                       inputs.onLeave = [] {};
                       inputs.sound = &prefs.sound;
                       // Online adds the invite share, the voice controls and "Quit to Home";
                       // offline adds restart and a plain "Quit".
                       if (request.has(QStringLiteral("online"))) {
                         inputs.onShareInvite = [] {};
                         inputs.leaveLabel = QStringLiteral("Quit to Home");
                         inputs.voice = &voice;
                         inputs.voicePreference = &prefs.voice;
                       } else {
                         inputs.onRestart = [] {};
                         inputs.leaveLabel = QStringLiteral("Quit");
                       }
                       // The menu fills a body widget through a zero-margin layout, and the body
                       // sits on the scaffold over the felt set above.
                       auto* menu = new OptionsMenu(inputs, body);
                       auto* fill = new QVBoxLayout(body);
                       fill->setContentsMargins(0, 0, 0, 0);
                       fill->addWidget(menu);
                       return new ChromeScaffold(body, &prefs.background, true, nullptr, context.clock());
                     },
                     {}});
  entries.push_back({QStringLiteral("profile-sheet"), QStringLiteral("another player's card over a felt table"),
                     {QStringLiteral("bot"), QStringLiteral("muted"), QStringLiteral("name=N")},
                     [](PageShotContext& context, const PageShotRequest& request) -> QWidget* {
                       ShotPreferences& prefs = preferences(request);
                       prefs.background.setStyle(TableBackgroundStyle::greenFelt);
                       return new ChromeScaffold(new QWidget, &prefs.background, true, nullptr, context.clock());
                     },
                     [](PageShotContext& context, QWidget* page, const PageShotRequest& request) {
                       // Static, so the first call with "muted" mutes "user-2", and a second call
                       // with "muted" in the same run unmutes it again.
                       static ShotVoice voice;
                       if (request.has(QStringLiteral("muted"))) voice.toggleParticipantMute(QStringLiteral("user-2"));
                       // A bot card gets no user id and no username. Otherwise the card is for
                       // "user-2", the id that "muted" toggles.
                       const bool bot = request.has(QStringLiteral("bot"));
                       showPlayerProfileSheet(page, request.value(QStringLiteral("name")).value_or(QStringLiteral("Ana Reyes")),
                                              bot, QImage(), bot ? std::nullopt : std::optional<QString>(QStringLiteral("user-2")),
                                              bot ? QString() : QStringLiteral("ana_r"), &voice);
                       context.advance(400);
                     }});
}

}  // namespace zolv
