// Frames of the whole six-player game screen at 1280 x 800 on the software
// raster, in its busiest beats: a card in flight into a trick of five, the
// sweep of a full trick of six in its packet phase, and the hand won (the
// score line feeding the ledger while the hand-over banner enters). Each case
// reports its frame time, its ratio to the menu backdrop alone painted into
// the same image (and to the table backdrop alone), and the blurs computed
// per frame once the beat is steady (the goal is none).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <optional>

#include "../tools/shown_yorn_session.h"
#include "table_frames.h"
#include "engine/yorn/types.h"
#include "player/beat_scheduler.h"
#include "player/presented_state.h"
#include "yorn/yorn_player_game_screen.h"
#include "yorn/yorn_session_player_port.h"
#include "widgets/paint/blur_effects.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/chrome/menu_backdrop.h"
#include "widgets/table/table_backdrop.h"

namespace {

using namespace zolv;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

yorn::PlayerView baseView() {
  yorn::PlayerView view;
  view.dealerSeat = 5;
  view.phase = yorn::RoundPhase::playing;
  view.highestBid = yorn::Bid{0, 7};
  view.bidderSeat = 0;
  view.kavroSuit = Suit::s;
  view.ownHand = {Card{Suit::s, 14}, Card{Suit::s, 9}, Card{Suit::d, 12}, Card{Suit::c, 11}, Card{Suit::c, 6}};
  view.turnSeat = 1;
  view.tricksWon = {2, 1};
  view.leadingTeam = 1;
  view.lead = 18;
  view.handNumber = 6;
  return view;
}

struct Scene {
  yorn::PlayerView before;
  Json event;
  double t;  // into the beat, 0..1
};

Scene sceneOf(int index) {
  Scene scene{baseView(), Json::object(), 0.5};
  const std::vector<TrickPlay> five = {TrickPlay{3, Card{Suit::h, 7}}, TrickPlay{4, Card{Suit::h, 12}},
                                       TrickPlay{5, Card{Suit::h, 4}}, TrickPlay{0, Card{Suit::h, 13}},
                                       TrickPlay{1, Card{Suit::h, 9}}};
  scene.before.currentTrick.leadSeat = 3;
  switch (index) {
    case 0: {  // the sixth card in flight
      scene.before.currentTrick.plays = five;
      scene.before.turnSeat = 2;
      scene.event = Json{{"type", "card_played"}, {"seat", 2}, {"card", Card{Suit::h, 2}.toJson()}};
      scene.t = 0.5;
      break;
    }
    case 1: {  // a full trick swept, packet phase
      scene.before.currentTrick.plays = five;
      scene.before.currentTrick.plays.push_back(TrickPlay{2, Card{Suit::h, 2}});
      scene.event = Json{{"type", "trick_won"}, {"winnerSeat", 0}};
      scene.t = 0.85;
      break;
    }
    default: {  // the hand won: the feed and the entering banner
      scene.before.phase = yorn::RoundPhase::complete;
      scene.before.ownHand.clear();
      scene.before.tricksWon = {7, 1};
      scene.event = Json{{"type", "hand_won"}, {"team", 0}, {"points", 7}, {"bidderSucceeded", true}};
      scene.t = 0.5;
      break;
    }
  }
  return scene;
}

const char* kSceneNames[] = {"card into a trick of five", "six-card sweep packet", "hand won feed and banner"};

void yornScreenFrame(benchmark::State& state) {
  const Scene scene = sceneOf(static_cast<int>(state.range(0)));
  state.SetLabel(kSceneNames[state.range(0)]);
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  const double menuMs = bench::msPerPaint([&] {
    QPainter painter(&image);
    MenuBackdrop::paint(painter, QSizeF(kWidth, kHeight), 0.4, true);
  });
  const double tableMs = bench::tableBackdropMs(image);

  std::vector<PlayerInfo> players;
  const char* names[] = {"You", "Ana", "Bo", "Cy", "Dee", "Eli"};
  for (int seat = 0; seat < 6; ++seat) players.push_back(PlayerInfo{seat, names[seat], seat != 0, std::nullopt});
  tools::ShownYornSession session(0, players);
  MatchViewPayload payload;
  payload.view = scene.before.toJson();
  payload.stateVersion = 60;
  session.show(payload, scene.event);

  FrameClock frames(FrameClock::Mode::manual);
  ManualBeatScheduler scheduler;
  YornPlayerGameScreenInputs inputs;
  inputs.port = std::make_unique<YornSessionPlayerPort>(session);
  inputs.scheduler = &scheduler;
  inputs.frames = &frames;
  inputs.reportHand = [](const YornHandReport&) {};
  YornPlayerGameScreen screen(std::move(inputs));
  screen.resize(kWidth, kHeight);
  if (!bench::startScreenBeatAt(state, screen, scheduler, frames, image, scene.t)) return;
  const double frameMs = bench::reportFrames(state, scheduler, frames, screen, image, "menu_ms", menuMs,
                                                 std::string("yorn_") + kSceneNames[state.range(0)]);
  state.counters["table_ratio"] = tableMs > 0 ? frameMs / tableMs : 0;
}
BENCHMARK(yornScreenFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
