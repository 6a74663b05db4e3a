// Frames of the whole four-player table view at 1280 x 800 on the software
// raster, in the busiest beats: a kot round won (the sweep's burst, the
// banner, the score line's feed, both seats of the team glowing), a trick won
// in its packet phase, and a deal burst. Each case reports its frame time, its
// ratio to the table backdrop alone painted into the same image (and to the
// menu backdrop, the yardstick of every screen), and the
// blurs computed per frame once the beat is steady (the goal is none).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <optional>

#include "engine/types.h"
#include "player/beat_scheduler.h"
#include "player/event_player.h"
#include "kavro/kavro_table_view.h"
#include "player/player_port.h"
#include "kavro/kavro_playbook.h"
#include "player/presented_state.h"
#include "widgets/paint/blur_effects.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/table/table_backdrop.h"
#include "table_frames.h"

namespace {

using namespace zolv;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

class BenchPort final : public PlayerPort {
 public:
  int mySeat() const override { return 0; }
  Detach attach(StreamHandler handler) override {
    handler_ = std::move(handler);
    return [] {};
  }
  void ready(std::int64_t) override {}
  void send(const PlayerAction&) override {}
  void deliver(const StreamMessage& message) const { handler_(message); }

 private:
  StreamHandler handler_;
};

PlayerView baseView() {
  PlayerView view;
  view.dealerSeat = 1;
  view.hakemSeat = 0;
  view.trumpSuit = Suit::h;
  view.ownHand = {Card{Suit::s, 10}, Card{Suit::h, 9}, Card{Suit::d, 7}, Card{Suit::c, 5}, Card{Suit::c, 8}};
  view.phase = RoundPhase::playing;
  view.turnSeat = 0;
  view.tricksWon = {3, 2};
  view.roundWins = {2, 3};
  view.roundNumber = 6;
  return view;
}

MatchViewPayload payloadOf(const PlayerView& view, std::int64_t version) {
  MatchViewPayload payload;
  payload.view = view.toJson();
  payload.stateVersion = version;
  return payload;
}

struct Scene {
  PlayerView before;
  Json event;
  double t;  // into the beat, 0..1
};

Scene sceneOf(int index) {
  Scene scene{baseView(), Json::object(), 0.5};
  switch (index) {
    case 0: {  // kot round won
      scene.before.phase = RoundPhase::complete;
      scene.before.ownHand.clear();
      scene.before.tricksWon = {7, 0};
      scene.event = Json{{"type", "round_won"}, {"team", 0}, {"kot", true}, {"tricks", Json::array({7, 0})}};
      scene.t = 0.5;
      break;
    }
    case 1: {  // trick won, packet phase
      scene.before.currentTrick.leadSeat = 2;
      scene.before.currentTrick.plays = {TrickPlay{2, Card{Suit::s, 12}}, TrickPlay{1, Card{Suit::s, 9}},
                                         TrickPlay{0, Card{Suit::s, 14}}, TrickPlay{3, Card{Suit::s, 4}}};
      scene.event = Json{{"type", "trick_won"}, {"winnerSeat", 0}};
      scene.t = 0.85;
      break;
    }
    default: {  // deal burst after my cut
      scene.before.phase = RoundPhase::awaitingCut;
      scene.before.ownHand.clear();
      scene.before.trumpSuit.reset();
      scene.before.tricksWon = {0, 0};
      scene.event = Json{{"type", "deck_cut"}, {"seat", 0}, {"cutIndex", 20}};
      scene.t = 0.4;
      break;
    }
  }
  return scene;
}

const char* kSceneNames[] = {"kot round won", "trick won packet", "deal burst"};

void tableViewFrame(benchmark::State& state) {
  const Scene scene = sceneOf(static_cast<int>(state.range(0)));
  state.SetLabel(kSceneNames[state.range(0)]);
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  const double menuMs = bench::menuBackdropMs(image);
  const double baseline = bench::tableBackdropMs(image);

  FrameClock frames(FrameClock::Mode::manual);
  ManualBeatScheduler scheduler;
  PresentedState presented;
  BenchPort port;
  EventPlayer player(kavroPlaybook(), port, presented, &scheduler);
  KavroTableView view(player, nullptr, &frames);
  KavroTableViewInputs inputs;
  inputs.players = {PlayerInfo{0, "You", false, std::nullopt}, PlayerInfo{1, "Ana", true, std::nullopt},
                    PlayerInfo{2, "Bo", true, std::nullopt}, PlayerInfo{3, "Cy", true, std::nullopt}};
  view.setInputs(inputs);
  view.setBurstRandom(seededBurstRandom(26));  // the same burst in every run and picture
  view.resize(kWidth, kHeight);
  player.start();
  port.deliver(StreamSnapshot{payloadOf(scene.before, 10)});
  port.deliver(StreamEvent{scene.event, true, KavroPlay::keyframeFor(StreamEvent{scene.event, true, payloadOf(scene.before, 10), false}, payloadOf(scene.before, 10)), false});
  if (!presented.active()) {
    state.SkipWithError("no beat started");
    return;
  }
  const double beatMs = std::chrono::duration<double, std::milli>(presented.active()->duration).count();
  scheduler.advance(bench::beatTime(beatMs * scene.t));
  frames.advance(beatMs * scene.t);
  QCoreApplication::processEvents();
  view.render(&image);
  view.render(&image);  // steady: what a frame costs once the beat's pieces exist

  const double frameMs = bench::reportFrames(state, scheduler, frames, view, image, "backdrop_ms", baseline,
                                             std::string("kavro_view_") + kSceneNames[state.range(0)]);
  state.counters["menu_ms"] = menuMs;
  state.counters["menu_ratio"] = menuMs > 0 ? frameMs / menuMs : 0;
}
BENCHMARK(tableViewFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
