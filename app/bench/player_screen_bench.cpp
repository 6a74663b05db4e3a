// One whole frame of the four-player game screen at 1280 x 800 on the
// software raster, mid-trick: another seat's card half-way in its flight to
// the felt, two cards already there, the hand disabled under it. It reports
// the frame's time and its ratio to the menu backdrop alone painted into the
// same image (the page the screen replaces), and the blurs computed per
// steady frame (the goal is none).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "table_frames.h"
#include "../tools/shown_kavro_session.h"
#include "engine/types.h"
#include "player/beat_scheduler.h"
#include "player/event_player.h"
#include "kavro/kavro_session_player_port.h"
#include "kavro/player_game_screen.h"
#include "kavro/kavro_playbook.h"
#include "session/game_session.h"
#include "widgets/paint/frame_clock.h"

namespace {

using namespace zolv;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;

PlayerView midTrick() {
  PlayerView view;
  view.dealerSeat = 1;
  view.hakemSeat = 0;
  view.trumpSuit = Suit::h;
  view.ownHand = {Card{Suit::s, 10}, Card{Suit::h, 9}, Card{Suit::d, 7}, Card{Suit::c, 5}, Card{Suit::c, 8},
                  Card{Suit::h, 13}, Card{Suit::d, 11}, Card{Suit::s, 3}};
  view.phase = RoundPhase::playing;
  view.turnSeat = 2;
  view.tricksWon = {2, 2};
  view.roundWins = {2, 3};
  view.roundNumber = 6;
  view.currentTrick.leadSeat = 0;
  view.currentTrick.plays = {TrickPlay{0, Card{Suit::s, 14}}, TrickPlay{3, Card{Suit::s, 9}}};
  return view;
}

void playerScreenMidTrick(benchmark::State& state) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  const double menuMs = bench::menuBackdropMs(image);

  tools::ShownKavroSession session(0, {PlayerInfo{0, "You", false, std::nullopt},
                                       PlayerInfo{1, "Ana", true, std::nullopt},
                                       PlayerInfo{2, "Bo", true, std::nullopt},
                                       PlayerInfo{3, "Cy", true, std::nullopt}});
  MatchViewPayload payload;
  payload.view = midTrick().toJson();
  payload.stateVersion = 40;
  session.show(payload, Json{{"type", "card_played"}, {"seat", 2}, {"card", Card{Suit::s, 12}.toJson()}});

  FrameClock frames(FrameClock::Mode::manual);
  ManualBeatScheduler scheduler;
  PlayerGameScreenInputs inputs;
  inputs.port = std::make_unique<KavroSessionPlayerPort>(session);
  inputs.scheduler = &scheduler;
  inputs.frames = &frames;
  PlayerGameScreen screen(std::move(inputs));
  screen.resize(kWidth, kHeight);
  if (!bench::startScreenBeatAt(state, screen, scheduler, frames, image, 0.5)) return;
  bench::reportFrames(state, scheduler, frames, screen, image, "menu_backdrop_ms", menuMs, "kavro_mid_trick");
}
BENCHMARK(playerScreenMidTrick)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
