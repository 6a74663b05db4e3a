#pragma once

// Doubles for the presentation spine's tests: a player port that records
// what the event player tells it and can answer synchronously inside `attach`
// and `send` (as offline sessions do), a small playbook, payload and event
// builders, and a capture of warning lines.

#include "multiplayer/protocol/wire.h"
#include "player/game_play.h"
#include "player/player_port.h"
#include "player/presented_state.h"

#include <QtGlobal>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zolv::test {

using std::chrono::milliseconds;

// A payload whose view records a version, so keyframes are told apart.
inline MatchViewPayload payloadAt(std::int64_t version, std::optional<TurnInfo> turn = std::nullopt) {
  MatchViewPayload payload;
  payload.view = Json{{"v", version}};
  payload.stateVersion = version;
  payload.turn = turn;
  return payload;
}

inline TurnInfo turnOf(int seat, std::int64_t turnId, TurnPhase phase = TurnPhase::awaitingMove) {
  return TurnInfo{turnId, seat, phase, 0, 0};
}

inline std::int64_t versionOf(const std::optional<MatchViewPayload>& payload) {
  return payload ? payload->view.at("v").get<std::int64_t>() : -1;
}

inline StreamMessage snapshotOf(MatchViewPayload payload) { return StreamSnapshot{std::move(payload)}; }

inline StreamMessage eventOf(Json event, MatchViewPayload payload, bool autoPlayed = false) {
  return StreamEvent{std::move(event), true, std::move(payload), autoPlayed};
}

inline Json cardJson(Suit suit, int rank) { return Card{suit, rank}.toJson(); }

inline Json cardPlayed(int seat, Suit suit, int rank) {
  return Json{{"type", "card_played"}, {"seat", seat}, {"card", cardJson(suit, rank)}};
}

// A step of `ms` milliseconds (any length, for pacing tests).
inline Json tick(int seat, int ms) { return Json{{"type", "tick"}, {"seat", seat}, {"ms", ms}}; }

inline Json turnStarted(int seat, std::int64_t turnId) {
  return Json{{"type", "turn_started"}, {"seat", seat}, {"turnId", turnId}, {"readyExpiresAt", 0}};
}

class TestPlay final : public GamePlay {
 public:
  TestPlay(std::string label, BeatDuration duration, GamePlayPtr trail = nullptr,
           std::optional<MatchViewPayload> trailKeyframe = std::nullopt)
      : label_(std::move(label)), duration_(duration), trail_(std::move(trail)), trailKeyframe_(std::move(trailKeyframe)) {}

  std::string label() const override { return label_; }
  BeatDuration duration() const override { return duration_; }
  GamePlayPtr trailPlay() const override { return trail_; }
  std::optional<MatchViewPayload> trailKeyframe() const override { return trailKeyframe_; }

 private:
  std::string label_;
  BeatDuration duration_;
  GamePlayPtr trail_;
  std::optional<MatchViewPayload> trailKeyframe_;
};

// The test game:
// - "card_played" {seat, card}: a 400 ms beat "card · seat N"; a missing seat
//   or a malformed card fails.
// - "tick" {seat, ms}: a beat of that length.
// - "trump_declared": no beat of its own, then a 500 ms "deal" trail towards
//   version 500.
// - "trick_won": a 600 ms beat with a 300 ms "collect" trail.
// - "round_won": a 1000 ms beat with the 2800 ms "hold" trail.
// - anything else: a silent step named after its type.
// Every keyframe is the event's payload. A played card is planned as a 400 ms
// "act · card" beat whose echo is the session's "card_played" of that card;
// a cut as a silent "act · cut"; nothing else has a plan.
inline Playbook testPlaybook() {
  Playbook playbook;
  playbook.describe = [](const StreamEvent& message, int) -> GamePlayPtr {
    const Json& event = message.event;
    const std::string type = json_read::requiredText(event, "type");
    if (type == "card_played") {
      const int seat = json_read::requiredInt(event, "seat");
      Card::fromJson(json_read::requiredObject(event, "card"));
      return std::make_shared<TestPlay>("card · seat " + std::to_string(seat), milliseconds(400));
    }
    if (type == "tick") {
      return std::make_shared<TestPlay>("tick · seat " + std::to_string(json_read::requiredInt(event, "seat")),
                                        milliseconds(json_read::requiredInt(event, "ms")));
    }
    if (type == "trump_declared") {
      return std::make_shared<TestPlay>("trump", BeatDuration::zero(),
                                        std::make_shared<TestPlay>("deal", milliseconds(500)), payloadAt(500));
    }
    if (type == "trick_won") {
      return std::make_shared<TestPlay>("trick", milliseconds(600), std::make_shared<TestPlay>("collect", milliseconds(300)));
    }
    if (type == "round_won") {
      return std::make_shared<TestPlay>("round", milliseconds(1000), std::make_shared<TestPlay>("hold", milliseconds(2800)));
    }
    return std::make_shared<SilentPlay>(type);
  };
  playbook.keyframeFor = [](const StreamEvent& message, const std::optional<MatchViewPayload>&) {
    return message.payload;
  };
  playbook.plan = [](const PlayerAction& action, const MatchViewPayload& presented, int mySeat) -> std::optional<ActPlan> {
    const auto* kavro = std::get_if<KavroAction>(&action);
    if (const auto* play = kavro ? std::get_if<PlayCardAction>(kavro) : nullptr) {
      const Card card = play->card;
      auto isEcho = [card, mySeat](const StreamEvent& message) {
        const Json& event = message.event;
        return event.value("type", "") == "card_played" && json_read::requiredInt(event, "seat") == mySeat &&
               Card::fromJson(json_read::requiredObject(event, "card")) == card;
      };
      return ActPlan{std::make_shared<TestPlay>("act · card", milliseconds(400)), closeTurn(presented), isEcho};
    }
    if (kavro && std::holds_alternative<CutDeckAction>(*kavro)) {
      return ActPlan{std::make_shared<SilentPlay>("act · cut"), closeTurn(presented), nullptr};
    }
    return std::nullopt;
  };
  return playbook;
}

class FakePort final : public PlayerPort {
 public:
  explicit FakePort(int seat = 0) : seat_(seat) {}

  int mySeat() const override { return seat_; }

  Detach attach(StreamHandler handler) override {
    ++attachCount;
    const int token = ++nextToken_;
    handler_ = handler;
    token_ = token;
    lastHandler = handler;
    if (onAttach) {
      onAttach(handler);
    }
    return [this, token] {
      ++detachCount;
      if (token_ == token) {
        handler_ = nullptr;
        token_ = 0;
      }
    };
  }

  void ready(std::int64_t turnId) override { readyTurnIds.push_back(turnId); }

  void send(const PlayerAction& action) override {
    sent.push_back(toString(action));
    if (onSend) {
      onSend(action);
    }
  }

  void onPresentationIdle() override { ++idleCount; }
  bool awaitingAnswer() const override { return unanswered; }

  // Delivers a message to the installed handler, if any.
  void deliver(const StreamMessage& message) const {
    if (handler_) {
      handler_(message);
    }
  }
  bool attached() const { return static_cast<bool>(handler_); }

  std::function<void(const StreamHandler&)> onAttach;
  std::function<void(const PlayerAction&)> onSend;
  // The last handler given to `attach`, kept even after detaching, as a
  // careless session might.
  StreamHandler lastHandler;
  std::vector<std::int64_t> readyTurnIds;
  std::vector<std::string> sent;
  int idleCount = 0;
  // The session still waits for the server's answer to an action.
  bool unanswered = false;
  int attachCount = 0;
  int detachCount = 0;

 private:
  int seat_;
  StreamHandler handler_;
  int token_ = 0;
  int nextToken_ = 0;
};

// Collects warning lines while alive.
class WarningCapture {
 public:
  WarningCapture() : previous_(qInstallMessageHandler(&WarningCapture::handle)) { lines().clear(); }
  ~WarningCapture() { qInstallMessageHandler(previous_); }
  WarningCapture(const WarningCapture&) = delete;
  WarningCapture& operator=(const WarningCapture&) = delete;

  static std::vector<std::string>& lines() {
    static std::vector<std::string> captured;
    return captured;
  }

 private:
  static void handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg) {
      lines().push_back(message.toStdString());
    }
  }
  QtMessageHandler previous_;
};

}  // namespace zolv::test
