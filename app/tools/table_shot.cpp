// table_shot: renders a table in a real window, showing a payload and,
// optionally, one event's beat frozen at a moment: the four-player table view
// (the default) or the whole six-player game screen (--game yorn).
//
//   table_shot [--game kavro|yorn] --payload P.json [--event E.json] --t T [--enter X] [--size WxH]
//              --out F.png
//
// P.json is a match-stream payload ({"view": ..., "status": ...}) of that
// game; E.json a stream event ({"type": "card_played", ...}) whose beat comes
// from the game's playbook; T is milliseconds into that beat. With --enter X
// (0 to 1; six-player only) the trump prompt of a payload that asks the
// local seat for the trump is pictured at X of its entrance from the asker.
// Bad input prints one line naming the file and exits with 2.

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPixmap>

#include <cstdio>
#include <optional>
#include <string>

#include "engine/json_read.h"
#include "multiplayer/protocol/payload.h"
#include "multiplayer/protocol/wire.h"
#include "player/beat_scheduler.h"
#include "player/event_player.h"
#include "kavro/kavro_table_view.h"
#include "player/widgets/interactive_hand.h"
#include "player/player_port.h"
#include "kavro/kavro_playbook.h"
#include "player/presented_state.h"
#include "yorn/yorn_player_game_screen.h"
#include "yorn/yorn_session_player_port.h"
#include "session/offline_kavro_session.h"
#include "prompt_entrance.h"
#include "shown_yorn_session.h"
#include "yorn/widgets/kavro_prompt.h"
#include "widgets/paint/frame_clock.h"

namespace {

using namespace zolv;

// Printed through fail for any argument the loop does not recognise, for a flag given as the last
// argument with no value, and when --payload or --out is missing.
constexpr const char* kUsage =
    "usage: table_shot [--game kavro|yorn] --payload P.json [--event E.json] --t T [--enter X] [--size WxH] "
    "--out F.png";

// Prefixes the tool name and writes one line to stderr. It returns 2 so that callers can exit with
// `return fail(...)`.
int fail(const std::string& line) {
  std::fprintf(stderr, "table_shot: %s\n", line.c_str());
  return 2;
}

// Returns the parsed JSON. On failure it returns nullopt and fills `error` with a line naming the
// file. The parse is asked not to throw, so text that is not JSON comes back as a discarded value
// rather than an exception.
std::optional<Json> readJsonFile(const QString& path, std::string& error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error = "cannot read " + path.toStdString();
    return std::nullopt;
  }
  const Json json = Json::parse(file.readAll().toStdString(), nullptr, false);
  if (json.is_discarded()) {
    error = path.toStdString() + ": not valid JSON";
    return std::nullopt;
  }
  return json;
}

// Shows the payload, then the event.
class ShotPort final : public PlayerPort {
 public:
  ShotPort(int seat, MatchViewPayload payload, std::optional<Json> event)
      : seat_(seat), payload_(std::move(payload)), event_(std::move(event)) {}
  int mySeat() const override { return seat_; }
  // Hands the handler the snapshot of the payload and then, only if an event was given, that
  // event. The event carries the keyframe that KavroPlay::keyframeFor derives from the event read
  // against the same payload. Nothing stays subscribed, so the returned detach does nothing.
  Detach attach(StreamHandler handler) override {
    handler(StreamSnapshot{payload_});
    if (event_) handler(StreamEvent{*event_, true, KavroPlay::keyframeFor(StreamEvent{*event_, true, payload_, false}, payload_), false});
    return [] {};
  }
  // The shot never acts, so readiness and actions are dropped.
  void ready(std::int64_t) override {}
  void send(const PlayerAction&) override {}

 private:
  int seat_;
  MatchViewPayload payload_;
  std::optional<Json> event_;
};

// duration_cast truncates, so any fraction of a millisecond finer than BeatDuration's tick is lost
// rather than rounded.
BeatDuration msToBeat(double ms) {
  return std::chrono::duration_cast<BeatDuration>(std::chrono::duration<double, std::milli>(ms));
}

// Grabs what the widget paints into an image. QImage::save picks the format from the file suffix.
// Returns 0, or the exit code 2 from fail when the file cannot be written.
int save(QWidget& widget, const QString& outPath) {
  const QImage image = widget.grab().toImage();
  if (!image.save(outPath)) return fail("cannot write " + outPath.toStdString());
  return 0;
}

// The six-player screen over a session that shows the payload, then the event.
int shootYorn(QApplication& app, const MatchViewPayload& payload, const std::optional<Json>& event, double t,
              std::optional<double> enter, QSize size, const QString& outPath) {
  // main has already parsed this view with the same call, so a malformed payload is reported
  // there, under the payload file's name.
  const int mySeat = yorn::PlayerView::fromJson(payload.view).seat;
  std::vector<PlayerInfo> players;
  // Indexed by seat; the local seat is named "You" whatever its index.
  const char* names[] = {"You", "Ana", "Bo", "Cy", "Dee", "Eli"};
  for (int seat = 0; seat < 6; ++seat) {
    players.push_back(PlayerInfo{seat, seat == mySeat ? "You" : names[seat], seat != mySeat, std::nullopt});
  }
  tools::ShownYornSession session(mySeat, players);
  session.show(payload, event);
  // Beats move only when advance is called below, which lets the picture be frozen at exactly T.
  ManualBeatScheduler scheduler;
  YornPlayerGameScreenInputs inputs;
  // The port reads from the shown session. Restart and hand reports are no-ops because the shot
  // never ends a hand.
  inputs.port = std::make_unique<YornSessionPlayerPort>(session);
  inputs.onRestart = [] {};
  inputs.scheduler = &scheduler;
  inputs.reportHand = [](const YornHandReport&) {};
  YornPlayerGameScreen screen(std::move(inputs));
  // Sized before show, so the first layout already uses the requested size.
  screen.resize(size);
  screen.show();
  if (const std::optional<std::string> startError = screen.start()) return fail(*startError);
  // Lets the events queued by start and show run before the clock is stepped.
  app.processEvents();
  // main switched the frame clock to manual mode before calling here, so this step is what lets
  // entrance animations finish.
  FrameClock::shared()->advanceInFrames(1000);  // the hand and the panels settle
  // Moves the event's beat to T milliseconds. With no event there is no beat to move.
  scheduler.advance(msToBeat(t));
  // advance(0) repaints at the current time without moving it. Doing so on both sides of
  // processEvents paints widgets changed by those events at the same frozen moment.
  FrameClock::shared()->advance(0);
  app.processEvents();
  FrameClock::shared()->advance(0);
  // Without --enter the whole screen is the picture.
  if (!enter) return save(screen, outPath);
  YornKavroPrompt* prompt = screen.kavroPrompt();
  // kavroPrompt is null unless the payload asks the local seat to name trump.
  if (prompt == nullptr) return fail("--enter: the payload asks the local seat for no trump");
  // The entrance picture is composed separately and saved as a pixmap, instead of grabbing the
  // screen.
  const QPixmap picture = tools::pictureEntrance(screen, *prompt, *enter);
  if (!picture.save(outPath)) return fail("cannot write " + outPath.toStdString());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  QString payloadPath, eventPath, outPath;
  bool yornGame = false;
  double t = 0;
  std::optional<double> enter;
  QSize size(1280, 800);
  // Each flag consumes the following argument as its value. Any unknown word, or a flag with
  // nothing after it, ends the run with the usage line.
  for (int i = 1; i < args.size(); ++i) {
    const QString arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--game" && hasValue) {
      const QString game = args[++i];
      if (game != "kavro" && game != "yorn") return fail("--game must be kavro or yorn");
      yornGame = game == "yorn";
    } else if (arg == "--payload" && hasValue) {
      payloadPath = args[++i];
    } else if (arg == "--event" && hasValue) {
      eventPath = args[++i];
    } else if (arg == "--t" && hasValue) {
      bool ok = false;
      // "--t 250" freezes 250 ms into the beat. Text that is not a number, or a negative value, is
      // rejected.
      t = args[++i].toDouble(&ok);
      if (!ok || t < 0) return fail("--t wants milliseconds >= 0");
    } else if (arg == "--enter" && hasValue) {
      bool ok = false;
      // Both ends, 0 and 1, are allowed.
      enter = args[++i].toDouble(&ok);
      if (!ok || *enter < 0 || *enter > 1) return fail("--enter wants a value from 0 to 1");
    } else if (arg == "--size" && hasValue) {
      // "1920x1080" splits into 1920 and 1080. A wrong number of parts, or a part that is not a
      // number, gives 0, which then fails the 200 lower bound.
      const QStringList parts = args[++i].split('x');
      const int w = parts.size() == 2 ? parts[0].toInt() : 0;
      const int h = parts.size() == 2 ? parts[1].toInt() : 0;
      if (w < 200 || h < 200 || w > 4000 || h > 4000) return fail("--size wants WxH between 200 and 4000");
      size = QSize(w, h);
    } else if (arg == "--out" && hasValue) {
      outPath = args[++i];
    } else {
      return fail(kUsage);
    }
  }
  // Only the payload and the output are required; the event is optional and T defaults to 0.
  if (payloadPath.isEmpty() || outPath.isEmpty()) {
    return fail(kUsage);
  }

  std::string error;
  const std::optional<Json> payloadJson = readJsonFile(payloadPath, error);
  if (!payloadJson) return fail(error);
  MatchViewPayload payload;
  int mySeat = 0;
  try {
    payload = MatchViewPayload::fromJson(*payloadJson);
    // The seat is read with the chosen game's view type. A payload from the other game therefore
    // fails here, reported under the payload file's name.
    mySeat = yornGame ? yorn::PlayerView::fromJson(payload.view).seat : PlayerView::fromJson(payload.view).seat;
  } catch (const std::exception& e) {
    return fail(payloadPath.toStdString() + ": " + e.what());
  }
  std::optional<Json> event;
  if (!eventPath.isEmpty()) {
    event = readJsonFile(eventPath, error);
    if (!event) return fail(error);
    // The event's description is built only so that its parse errors surface now, named after the
    // event file. The result is discarded.
    if (!event->is_object() || !event->contains("type")) return fail(eventPath.toStdString() + ": not an event");
    try {
      if (yornGame) {
        (void)YornPlay::describe(StreamEvent{*event, true, payload, false}, mySeat);
      } else {
        (void)KavroPlay::describe(StreamEvent{*event, true, payload, false}, mySeat);
      }
    } catch (const std::exception& e) {
      return fail(eventPath.toStdString() + ": " + e.what());
    }
  }

  // Set before any widget exists, so every animation on both paths moves only when the clock is
  // advanced by hand.
  FrameClock::shared()->setMode(FrameClock::Mode::manual);
  // Checked after both files are read, so file errors are reported first.
  if (enter && !yornGame) return fail("--enter pictures the six-player trump prompt: it wants --game yorn");
  if (yornGame) return shootYorn(app, payload, event, t, enter, size, outPath);
  // The four-player path wires the scheduler, the state and ShotPort into an EventPlayer. The
  // table view draws from that player.
  ManualBeatScheduler scheduler;
  PresentedState state;
  ShotPort port(mySeat, payload, event);
  EventPlayer player(kavroPlaybook(), port, state, &scheduler);
  KavroTableView view(player);
  KavroTableViewInputs inputs;
  inputs.players = defaultOfflinePlayers(std::nullopt, std::string("You"));
  inputs.mySeat = mySeat;
  view.setInputs(inputs);
  view.resize(size);
  view.show();
  // Exits with 2 and start's message if the player fails to start.
  if (const std::optional<std::string> startError = player.start()) return fail(*startError);
  app.processEvents();
  // Steps the manual clock so that the hand and panel animations finish before the beat is frozen.
  FrameClock::shared()->advance(1000);  // the hand and the panels settle
  scheduler.advance(msToBeat(t));
  // The view is rebuilt both before and after the pending events run, so the grab shows the state
  // reached at T. advance(0) then repaints it without moving time.
  view.rebuild();
  app.processEvents();
  view.rebuild();
  FrameClock::shared()->advance(0);
  return save(view, outPath);
}
