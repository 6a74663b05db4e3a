// The online pages: the game chooser, the lobby in its views (over a still
// stand-in of the table's controller, no game server), and the recent
// tables.

#include <QPointer>

#include <memory>

#include "../../testing/doubles/fake_match_session_controller.h"
#include "multiplayer/kicked_dialog.h"
#include "multiplayer/lobby_screen.h"
#include "multiplayer/match_controller.h"
#include "multiplayer/multiplayer_entry.h"
#include "multiplayer/recent_matches_screen.h"
#include "multiplayer/voice_chat_button.h"
#include "online_account.h"
#include "page_shot_pages.h"
#include "platform/beat_scheduler.h"
#include "platform/key_value_store.h"
#include "platform/voice_room.h"
#include "profile/profile_controller.h"
#include "widgets/chrome/page_stack.h"
#include "widgets/paint/preferences.h"
#include "widgets/table/table_background.h"

namespace zolv {

namespace {

using testing_support::FakeMatchSessionController;

// What the online pages stand on for one shot; kept for the run of the tool.
struct OnlineShotServices {
  // Members are built in declaration order, so the store must stay declared before `recent`, which
  // is built over it on the next line.
  MemoryKeyValueStore store;
  LastOnlineMatch recent{store};
  TableBackgroundPreference background;
  UserAvatarPreference avatar;
  VoiceChatPreference voice;
  UnavailableVoiceRooms rooms;
  QtBeatScheduler scheduler;
  std::unique_ptr<ShellOnlineAccount> account;
  // Weak pointer to the latest fake session, whose unique_ptr is handed to the MatchController;
  // settleLobby reaches the fake through it to change the table after the lobby is built.
  QPointer<FakeMatchSessionController> session;

  // Makes a fresh controller for each lobby shot. The fake's `failNext` takes `failure` (nullopt
  // for a session that succeeds), `session` is repointed at this fake, and a voice controller over
  // `rooms` and `scheduler` is attached. The raw controller returned goes into the lobby's inputs.
  MatchController* makeController(const std::optional<std::string>& failure) {
    auto fake = std::make_unique<FakeMatchSessionController>();
    fake->failNext = failure;
    session = fake.get();
    auto voiceController =
        std::make_unique<VoiceChatController>(false, [](bool) {}, VoiceChatController::Services{&rooms, nullptr,
                                                                                                &scheduler, {}});
    return new MatchController(std::move(fake), std::move(voiceController));
  }
};

OnlineShotServices& services() {
  static OnlineShotServices* made = new OnlineShotServices;  // lives to the end of the tool
  return *made;
}

// The ids follow the seat number, not the name: seat 0 gives "user-1"/"player1" and seat 4 gives
// "user-5"/"player5". Every seat except seat 1 is marked muted.
LobbySeat shotSeat(int seat, const std::string& name, const char* avatar) {
  LobbySeat out;
  out.seat = seat;
  out.userId = "user-" + std::to_string(seat + 1);
  out.username = "player" + std::to_string(seat + 1);
  out.displayName = name;
  out.avatarId = avatar;
  out.muted = seat != 1;
  return out;
}

// The failure text of a state: "error=TEXT" (or "error=long": a long server
// text that has to wrap), else the usual one.
std::string lobbyShotError(const PageShotRequest& request, const char* usual) {
  // A bare "error" token has no "=" and so gives no value here; both it and an empty "error=" fall
  // back to `usual`.
  const std::optional<QString> text = request.value(QStringLiteral("error"));
  if (!text || text->isEmpty()) return usual;
  if (*text == QLatin1String("long")) {
    return "The game server could not start this table because one of its seats is still being handed over "
           "to a player who reconnected; try again in a moment";
  }
  // Any other value is shown as typed, so "error=Seat taken" shows "Seat taken".
  return text->toStdString();
}

// Signs in as "user-1" with an onboarded profile row before the account is made, so the chooser
// opens on a signed-in player. The account is kept in `services()` and replaced on each call.
QWidget* buildChooser(PageShotContext& context, const PageShotRequest&) {
  context.signIn(QStringLiteral("user-1"), {{"id", "user-1"},
                                            {"username", "player_7f3a"},
                                            {"display_name", "Player"},
                                            {"avatar_url", nullptr},
                                            {"onboarded", true}});
  OnlineShotServices& s = services();
  s.account = std::make_unique<ShellOnlineAccount>(context.auth(), context.profiles(), nullptr, context.clock());
  OnlineEntryInputs inputs;
  inputs.account = s.account.get();
  inputs.tableBackground = &s.background;
  inputs.avatar = &s.avatar;
  inputs.voicePreference = &s.voice;
  inputs.recentTables = &s.recent;
  inputs.onExit = [] {};
  inputs.clock = context.clock();
  return new MultiplayerEntry(std::move(inputs));
}

// The lobby either joins by code (join-failure or guest) or creates a table itself. The fake's
// next call fails only for create-failure or join-failure; if both are given, the join text wins
// because it is assigned last.
QWidget* buildLobby(PageShotContext& context, const PageShotRequest& request) {
  OnlineShotServices& s = services();
  (void)s.background.setStyle(TableBackgroundStyle::greenFelt);
  LobbyScreenInputs inputs;
  const bool joining = request.has(QStringLiteral("join-failure")) || request.has(QStringLiteral("guest"));
  std::optional<std::string> failure;
  if (request.has(QStringLiteral("create-failure"))) failure = "Could not connect to the game server";
  if (request.has(QStringLiteral("join-failure"))) failure = lobbyShotError(request, "No match with that invite code");
  inputs.matchController = s.makeController(failure);
  inputs.voicePreference = &s.voice;
  // A code typed into the game chooser opens the lobby to join it.
  if (joining) {
    inputs.inviteCode = QStringLiteral("K7PQ2M");
  } else {
    // "six" picks GameType::yorn and anything else GameType::kavro; settleLobby makes the same
    // choice again for the table it fills.
    inputs.gameType = request.has(QStringLiteral("six")) ? GameType::yorn : GameType::kavro;
    inputs.autoCreate = true;
  }
  inputs.tableBackground = &s.background;
  inputs.avatar = &s.avatar;
  inputs.recentTables = &s.recent;
  inputs.onExit = [] {};
  inputs.clock = context.clock();
  return new LobbyScreen(std::move(inputs));
}

// Lets the lobby's first request run, then stops at the asked view. The two failure states wait
// for their view, and "creating" stops before any table arrives. Every other state pushes a full
// table into the fake and waits for the lobby view before any dialogs open.
void settleLobby(PageShotContext& context, QWidget* page, const PageShotRequest& request) {
  auto* lobby = static_cast<LobbyScreen*>(page);
  OnlineShotServices& s = services();
  context.advance(50);
  if (request.has(QStringLiteral("create-failure"))) {
    context.waitUntil([&] { return lobby->view() == LobbyScreen::View::createFailure; },
                      QStringLiteral("the create failure"));
    return;
  }
  if (request.has(QStringLiteral("join-failure"))) {
    context.waitUntil([&] { return lobby->view() == LobbyScreen::View::joinFailure; },
                      QStringLiteral("the join failure"));
    return;
  }
  // Returns after the first 50 ms, so the lobby is grabbed while it still waits for its table.
  if (request.has(QStringLiteral("creating"))) return;
  const bool six = request.has(QStringLiteral("six"));
  const std::string other = request.has(QStringLiteral("markup")) ? "<i>Bo</i>" : "Marguerite";
  // A guest joined by code sits beside the host, who has seat 0.
  const bool guest = request.has(QStringLiteral("guest"));
  // With guest, the other player takes seat 0 and "Player" seat 1, so `table.seat` is 1. With six,
  // a third seat numbered 4 is added, leaving seats 2 and 3 empty.
  s.session->changeTable([&](MatchTableState& table) {
    table.phase = MatchPhase::lobby;
    table.matchId = "match-1";
    table.inviteCode = "K7PQ2M";
    table.gameType = six ? GameType::yorn : GameType::kavro;
    table.seat = guest ? 1 : 0;
    table.seats = guest ? std::vector<LobbySeat>{shotSeat(0, other, "female_3"), shotSeat(1, "Player", "male_1")}
                        : std::vector<LobbySeat>{shotSeat(0, "Player", "male_1"), shotSeat(1, other, "female_3")};
    if (six) table.seats.push_back(shotSeat(4, "Rustam", "neutral_2"));
    // A start the server did not answer (or refused in its own words).
    if (request.has(QStringLiteral("error")) || request.value(QStringLiteral("error"))) {
      table.error = lobbyShotError(request, "Timed out authenticating");
    }
    // Applied after the seats are filled, so only the first entry stays: the host in either order.
    // With six it also drops seat 4.
    if (request.has(QStringLiteral("alone"))) table.seats.resize(1);
  });
  context.waitUntil([&] { return lobby->view() == LobbyScreen::View::lobby; }, QStringLiteral("the lobby"));
  context.advance(50);
  // The dialogs of the online layer, over the lobby as they would stand.
  if (request.has(QStringLiteral("kicked"))) showKickedDialog(lobby, QStringLiteral("inactivity"));
  if (request.has(QStringLiteral("kicked-other"))) showKickedDialog(lobby, QStringLiteral("removed"));
  if (request.has(QStringLiteral("voice-off"))) showVoiceOffDialog(lobby);
  if (request.has(QStringLiteral("voice-unavailable"))) showVoiceUnavailableDialog(lobby);
  context.advance(50);
}

QWidget* buildRecent(PageShotContext& context, const PageShotRequest& request) {
  OnlineShotServices& s = services();
  RecentMatchesInputs inputs;
  // A fixed "now" in milliseconds, so the ages shown are the same on every run. Both `inputs.now`
  // and the store's clock are measured against it.
  constexpr std::int64_t now = 1'800'000'000'000;
  static MemoryKeyValueStore store;
  // Static, so the store's capture-free clock lambda can read it; each `remember` call is stamped
  // with the value set just before it.
  static std::int64_t savedAt = now;
  static LastOnlineMatch recent(store, [] { return savedAt; });
  if (!request.has(QStringLiteral("empty"))) {
    const char* codes[] = {"K7PQ2M", "ZX4RTW", "HB9CUE", "MM3PAA", "QT7KLS"};
    // Goes from oldest to newest. Table i is saved 8^i minutes before `now`, so i=4 is 4096
    // minutes old and i=0 one minute old. Even i are kavro and odd i yorn, and only i=3 passes no
    // number as the last argument.
    for (int i = 4; i >= 0; --i) {
      savedAt = now - (std::int64_t{1} << (i * 3)) * 60'000;
      recent.remember(i % 2 == 0 ? GameType::kavro : GameType::yorn, codes[i], "match-" + std::to_string(i),
                      i == 3 ? std::nullopt : std::optional<int>(i));
    }
    // The draft is a kavro match saved three hours (3·3600·1000 ms) before `now`. "empty" leaves
    // out both the tables and the draft.
    OfflineMatchDraft draft;
    draft.gameType = GameType::kavro;
    draft.savedAt = now - 3 * 3600 * 1000;
    inputs.offlineDraft = draft;
  }
  (void)s;
  inputs.recentTables = &recent;
  inputs.onChooseTable = [](const SavedMatch&) {};
  inputs.onChooseDraft = [](const OfflineMatchDraft&) {};
  inputs.onBack = [] {};
  inputs.now = [] { return now; };
  inputs.clock = context.clock();
  return new RecentMatchesScreen(std::move(inputs));
}

}  // namespace

// Registers three pages. Each `states` list is only help text, since the build and settle steps
// read the tokens themselves. Only the lobby has a settle step.
void addOnlinePages(std::vector<PageShotEntry>& entries) {
  entries.push_back({QStringLiteral("online_chooser"), QStringLiteral("the game chooser of a signed-in player"), {},
                     buildChooser, {}});
  entries.push_back({QStringLiteral("lobby"),
                     QStringLiteral("an online lobby (creating, create-failure, six, markup: a name in markup; "
                                    "guest: joined by code, beside the host; "
                                    "alone: one human; error or error=TEXT (error=long: a long one): a start that "
                                    "failed; join-failure: a code from the chooser that could not be joined; "
                                    "kicked, kicked-other, voice-off, voice-unavailable: that dialog over it)"),
                     {QStringLiteral("creating"), QStringLiteral("create-failure"), QStringLiteral("six"),
                      QStringLiteral("markup"), QStringLiteral("guest"), QStringLiteral("alone"), QStringLiteral("error"),
                      QStringLiteral("error=TEXT"), QStringLiteral("join-failure"), QStringLiteral("kicked"),
                      QStringLiteral("kicked-other"), QStringLiteral("voice-off"), QStringLiteral("voice-unavailable")},
                     buildLobby, settleLobby});
  entries.push_back({QStringLiteral("recent"), QStringLiteral("Continue Playing: five tables and the offline match"),
                     {QStringLiteral("empty")}, buildRecent, {}});
}

}  // namespace zolv
