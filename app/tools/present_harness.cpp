// present_harness: plays one match through the whole presentation pipeline
// without a window (session, player port, event player, presented state) and
// prints every presentation step's log label as it is shown.
//
//   present_harness --game kavro|yorn|tutorial [--level N] [--fast] [--engine FILE]
//   present_harness --online URL --token-file F (--create kavro|yorn | --join CODE)
//                   [--http BASE] [--wait-humans N] [--drop-after N] [--fast] [--engine FILE]
//
// Online, the match runs at a table of a game server (a running
// game_server_fixture) through the match session controller, the online
// session, the player port and the event player. --create prints
// "invite CODE", waits until N people sit at the table (--wait-humans, default
// 1) and starts the match; --join sits at the table of CODE. --http names the
// server's HTTP base for the wake-up call when it is not the WebSocket's
// host and port. --drop-after N
// cuts the link once after N presentation steps, so the player must rejoin
// and catch up. When the link is given up ("Connection lost") the player
// retries after half a second, as a person would press Retry, up to five
// times ("connection lost; retry"). The token is read from the file and
// never printed.
//
// A scripted local player acts only through the event player, as the table
// does: it cuts at 26, names the first allowed suit, plays its first legal
// card and, in the six-player game, bids what the level-1 bot would bid and
// names the bot's kavro. In the tutorial it also moves on from every coach
// card. With --fast the beats run on a hand-stepped clock; without it they
// run on real time. The exit status is 0 when the match reached "complete"
// (the tutorial its last coach card) with no rejection, 1 otherwise, 2 for a
// usage error.

#include "ai/yorn/level1.h"
#include "engine/engine_bridge.h"
#include "engine/round.h"
#include "engine/types.h"
#include "engine/yorn/round.h"
#include "engine/yorn/types.h"
#include "engine/yorn/view.h"
#include "player/beat_scheduler.h"
#include "player/event_player.h"
#include "kavro/kavro_session_player_port.h"
#include "kavro/kavro_playbook.h"
#include "yorn/yorn_playbook.h"
#include "player/presented_state.h"
#include "yorn/yorn_session_player_port.h"
#include "multiplayer/online_match_session_controller.h"
#include "platform/access_token_provider.h"
#include "platform/ready_future.h"
#include "session/offline_kavro_session.h"
#include "session/offline_yorn_session.h"
#include "session/online_sessions.h"
#include "build_tree_engine.h"
#include "scripted_seat.h"
#include "tutorial/tutorial_kavro_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QFileInfo>

#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace zolv;

const char* kUsage =
    "usage: present_harness --game kavro|yorn|tutorial [--level N] [--fast] [--engine FILE]\n"
    "       present_harness --online URL --token-file F (--create kavro|yorn | --join CODE)\n"
    "                       [--http BASE] [--wait-humans N] [--drop-after N] [--fast] [--engine FILE]\n";
// An online table waits this long for its people, its start and its match.
constexpr qint64 kOnlineLimitMs = 4 * 60 * 1000;
// Hand-stepped runs stop after this many loop turns, real-time runs after
// this long: either means the match is stuck.
constexpr int kStepLimit = 200000;
constexpr int kRealTimeSliceMs = 10;
constexpr qint64 kRealTimeLimitMs = 4 * 60 * 60 * 1000;
constexpr int kCutIndex = 26;

struct Options {
  std::string game;
  int level = 1;
  bool fast = false;
  std::optional<std::string> engine;
  // Online play.
  std::optional<QString> online;
  QString http;
  QString tokenFile;
  std::optional<std::string> join;
  int waitHumans = 1;
  int dropAfter = 0;
};

std::optional<Options> parse(const QStringList& args) {
  Options options;
  for (int i = 1; i < args.size(); ++i) {
    const QString arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--game" && hasValue) {
      options.game = args[++i].toStdString();
    } else if (arg == "--level" && hasValue) {
      bool ok = false;
      options.level = args[++i].toInt(&ok);
      if (!ok || options.level < 1 || options.level > 3) return std::nullopt;
    } else if (arg == "--fast") {
      options.fast = true;
    } else if (arg == "--engine" && hasValue) {
      options.engine = args[++i].toStdString();
    } else if (arg == "--online" && hasValue) {
      options.online = args[++i];
    } else if (arg == "--http" && hasValue) {
      options.http = args[++i];
    } else if (arg == "--token-file" && hasValue) {
      options.tokenFile = args[++i];
    } else if (arg == "--create" && hasValue) {
      options.game = args[++i].toStdString();
    } else if (arg == "--join" && hasValue) {
      options.join = args[++i].toStdString();
    } else if ((arg == "--wait-humans" || arg == "--drop-after") && hasValue) {
      bool ok = false;
      const int value = args[++i].toInt(&ok);
      if (!ok || value < 0 || value > 100000) return std::nullopt;
      (arg == "--wait-humans" ? options.waitHumans : options.dropAfter) = value;
    } else {
      return std::nullopt;
    }
  }
  if (options.online) {
    // Exactly one of creating (with its game) and joining.
    if (options.tokenFile.isEmpty() || options.join.has_value() == !options.game.empty()) return std::nullopt;
    if (!options.join && options.game != "kavro" && options.game != "yorn") return std::nullopt;
    return options;
  }
  if (options.join || !options.tokenFile.isEmpty()) return std::nullopt;
  if (options.game != "kavro" && options.game != "yorn" && options.game != "tutorial") return std::nullopt;
  return options;
}

// The four-player player's decision from what the table shows, within what
// a lesson accepts.
std::optional<PlayerAction> kavroDecision(const MatchViewPayload& shown, const KavroSessionPlayerPort& port) {
  const PlayerView view = PlayerView::fromJson(shown.view);
  const std::optional<KavroAsk> ask = KavroSeatRules::ask(view.phase);
  if (!ask) return std::nullopt;
  tools::ScriptedSeat seat;
  seat.cutIndex = kCutIndex;
  seat.suits = port.allowedTrumpSuits().value_or(std::vector<Suit>(std::begin(kAllSuits), std::end(kAllSuits)));
  if (*ask == KavroAsk::card) {
    seat.cards = port.constrainedLegalCards().value_or(legalMoves(view.ownHand, tools::leadSuitOf(view.currentTrick)));
    if (seat.cards.empty()) return std::nullopt;
  }
  return tools::scriptedAction(*ask, seat);
}

// The six-player player's decision: the table's view for cards, the cut and
// the kavro, `bid` for the bid (none: pass).
std::optional<PlayerAction> yornDecision(const MatchViewPayload& shown, int me,
                                         const std::function<std::optional<int>()>& bid) {
  const yorn::PlayerView view = yorn::PlayerView::fromJson(shown.view);
  // A seat that cannot follow asks the bidder to name the kavro.
  const bool kavroAsked = view.pendingKavroSeat && view.bidderSeat == me && !view.kavroSuit;
  const std::optional<YornAsk> ask =
      YornSeatRules::ask(kavroAsked ? yorn::RoundPhase::playing : view.phase, kavroAsked);
  if (!ask) return std::nullopt;
  tools::ScriptedSeat seat;
  seat.cutIndex = kCutIndex;
  seat.bid = bid;
  seat.kavro = [&] { return yorn::chooseKavro(view.ownHand); };
  if (*ask == YornAsk::card) {
    seat.cards = yorn::legalMoves(view.ownHand, tools::leadSuitOf(view.currentTrick));
    if (seat.cards.empty()) return std::nullopt;
  }
  return tools::scriptedAction(*ask, seat);
}

bool isCoachBeat(TutorialBeat beat) {
  switch (beat) {
    case TutorialBeat::awaitTrump:
    case TutorialBeat::awaitPlay1:
    case TutorialBeat::awaitPlay2:
    case TutorialBeat::awaitPlay3:
    case TutorialBeat::awaitFinalCut:
    case TutorialBeat::awaitPresentation:
    case TutorialBeat::coachDone:
      return false;
    default:
      return true;
  }
}

class Harness {
 public:
  Harness(const Options& options, PlayerPort& port, const Playbook& playbook) : online_(options.online.has_value()) {
    if (options.fast) {
      manual_ = std::make_unique<ManualBeatScheduler>();
      player_ = std::make_unique<EventPlayer>(playbook, port, state_, manual_.get());
    } else {
      player_ = std::make_unique<EventPlayer>(playbook, port, state_);
    }
    QObject::connect(&state_, &PresentedState::changed, &state_, [this] { printNewLabels(); });
    clock_.start();
  }

  EventPlayer& player() { return *player_; }
  bool fast() const { return manual_ != nullptr; }
  PresentedState& state() { return state_; }

  bool idle() const { return !player_->isBeating() && !player_->isPaused() && player_->queuedCount() == 0; }

  // Lets time pass until something is due; false when nothing can happen.
  bool wait() {
    // Online, the stream comes over the network: it is read between beats,
    // and the loop waits for it when no beat is due.
    if (online_) QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (manual_) {
      if (manual_->fireNext()) return true;
      if (!online_) return false;
    }
    // Real time: run the event loop for a short slice so due beat timers fire.
    QEventLoop loop;
    QTimer::singleShot(kRealTimeSliceMs, &loop, &QEventLoop::quit);
    loop.exec();
    return clock_.elapsed() < kRealTimeLimitMs;
  }

  void printNewLabels() {
    std::vector<const PlayLogEntry*> fresh;
    for (const PlayLogEntry& entry : state_.log()) {
      if (entry.seq > printedSeq_) fresh.push_back(&entry);
    }
    for (auto it = fresh.rbegin(); it != fresh.rend(); ++it) {
      std::cout << (*it)->label << "\n";
      printedSeq_ = (*it)->seq;
    }
  }

 private:
  PresentedState state_;
  std::unique_ptr<ManualBeatScheduler> manual_;
  std::unique_ptr<EventPlayer> player_;
  std::int64_t printedSeq_ = 0;
  QElapsedTimer clock_;
  bool online_ = false;

 public:
  // Presentation steps printed so far.
  int printed() const { return static_cast<int>(printedSeq_); }
};

int finish(Harness& harness, bool rejected, bool reachedEnd) {
  const auto& payload = harness.state().payload();
  const bool complete = payload && payload->status == MatchStatus::complete;
  std::cout << "status: " << (payload ? matchStatusToJson(payload->status) : std::string("none")) << "\n";
  std::cout << "winner: " << (payload && payload->winner ? "team " + std::to_string(*payload->winner) : "none")
            << "\n";
  // What two players of one match must agree on at its end.
  if (payload) {
    std::cout << "final: version " << payload->stateVersion << " winner "
              << (payload->winner ? std::to_string(*payload->winner) : std::string("none")) << " log "
              << payload->log.size() << "\n";
  }
  if (rejected) std::cout << "rejected: yes\n";
  return (complete || reachedEnd) && !rejected ? 0 : 1;
}

template <typename Decide>
int runMatch(Harness& harness, const std::function<std::optional<MatchRejection>()>& rejection, Decide decide) {
  const auto rejected = [&] { return rejection().has_value(); };
  if (const auto failure = harness.player().start()) {
    std::cout << "start failed: " << *failure << "\n";
    return 1;
  }
  for (int steps = 0; !harness.fast() || steps < kStepLimit; ++steps) {
    const auto& payload = harness.state().payload();
    if (payload && payload->status == MatchStatus::complete && harness.idle()) break;
    if (rejected()) break;
    if (harness.player().canAct() && payload) {
      std::optional<PlayerAction> action = decide(*payload);
      if (action) {
        harness.player().act(*action);
        continue;
      }
    }
    if (!harness.wait()) break;
  }
  harness.player().dispose();
  if (const auto refused = rejection()) {
    std::cout << "rejection: " << refused->reason << " · " << refused->error.value_or("") << "\n";
  }
  return finish(harness, rejected(), false);
}

int runTutorial(const Options& options) {
  TutorialKavroSession session;
  KavroSessionPlayerPort port(session);
  Harness harness(options, port, kavroPlaybook());
  if (const auto failure = harness.player().start()) {
    std::cout << "start failed: " << *failure << "\n";
    return 1;
  }
  bool done = false;
  for (int steps = 0; (!harness.fast() || steps < kStepLimit) && !done; ++steps) {
    const TutorialBeat beat = session.beat();
    if (beat == TutorialBeat::coachDone && harness.idle()) {
      done = true;
      break;
    }
    if (isCoachBeat(beat) && harness.idle()) {
      std::cout << "coach · " << toString(beat) << "\n";
      session.continueCoach();
      continue;
    }
    const auto& payload = harness.state().payload();
    if (harness.player().canAct() && payload) {
      std::optional<PlayerAction> action = kavroDecision(*payload, port);
      if (action) {
        harness.player().act(*action);
        continue;
      }
    }
    if (!harness.wait()) break;
  }
  std::cout << "tutorial: " << toString(session.beat()) << "\n";
  harness.player().dispose();
  return finish(harness, false, done);
}

// The account's token from the file the run was given.
class FileToken final : public AccessTokenProvider {
 public:
  explicit FileToken(QString token) : token_(std::move(token)) {}
  bool isBackendReady() const override { return true; }
  QString accessToken() const override { return token_; }

 private:
  QString token_;
};

// Runs the event loop until `done` holds or the online limit passes.
bool spinUntil(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > kOnlineLimitMs) return false;
    QEventLoop loop;
    QTimer::singleShot(kRealTimeSliceMs, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

template <typename T>
std::optional<std::string> awaitFailure(QFuture<T> future) {
  if (!spinUntil([&] { return future.isFinished(); })) return std::string("no answer");
  return futureFailure(std::move(future));
}

// The match is under way and the table knows enough to sit down at it.
bool matchReady(const MatchSessionController& controller) {
  return controller.phase() == MatchPhase::playing && controller.matchId() && controller.seat() &&
         controller.gameType();
}

// A lobby request's failure, unless the match got under way meanwhile: as
// at the app's lobby, the game opens when the server shows it started,
// whether the request's own answer came first, late or not at all.
template <typename T>
std::optional<std::string> failureUnlessPlaying(const MatchSessionController& controller, QFuture<T> future) {
  if (!spinUntil([&] { return future.isFinished() || matchReady(controller); })) return std::string("no answer");
  if (!future.isFinished()) return std::nullopt;
  std::optional<std::string> failure = futureFailure(std::move(future));
  return failure && !matchReady(controller) ? failure : std::nullopt;
}

int humansAt(const MatchSessionController& controller) {
  int humans = 0;
  for (const LobbySeat& seat : controller.seats()) humans += seat.isBot ? 0 : 1;
  return humans;
}

// One online match: sit at the table, play it through the presentation
// pipeline, cut the link once if asked.
int runOnline(const Options& options) {
  constexpr int kMaxRetries = 5;
  constexpr int kRetryAfterMs = 500;
  // Every line leaves at once: whoever reads this output (the pair runner)
  // sees how far the match got even when it is stopped.
  std::cout << std::unitbuf;
  QFile file(options.tokenFile);
  if (!file.open(QIODevice::ReadOnly)) {
    std::cerr << "present_harness: cannot read the token file\n";
    return 2;
  }
  const FileToken tokens(QString::fromUtf8(file.readAll()).trimmed());
  OnlineMatchSessionConfig config;
  config.socket.url = *options.online;
  config.socket.httpBase = options.http;
  config.tokens = &tokens;
  OnlineMatchSessionController controller(config);
  controller.start();

  if (options.join) {
    if (const auto failure =
            failureUnlessPlaying(controller, controller.join(*options.join, std::nullopt, std::string("Guest")))) {
      std::cout << "join failed: " << *failure << "\n";
      return 1;
    }
    std::cout << "joined " << controller.inviteCode().value_or("") << " seat " << controller.seat().value_or(-1)
              << std::endl;
  } else {
    const GameType game = options.game == "yorn" ? GameType::yorn : GameType::kavro;
    if (const auto failure = awaitFailure(controller.create(game, std::nullopt, std::string("Host")))) {
      std::cout << "create failed: " << *failure << "\n";
      return 1;
    }
    std::cout << "invite " << controller.inviteCode().value_or("") << std::endl;
    if (!spinUntil([&] { return humansAt(controller) >= options.waitHumans; })) {
      std::cout << "nobody came\n";
      return 1;
    }
    if (const auto failure = failureUnlessPlaying(controller, controller.startMatch())) {
      std::cout << "start failed: " << *failure << "\n";
      return 1;
    }
  }
  if (!spinUntil([&] { return matchReady(controller); })) {
    std::cout << "the match did not start\n";
    return 1;
  }
  std::cout << "playing " << gameTypeToJson(*controller.gameType()) << " seat " << *controller.seat() << std::endl;

  // A link the controller gives up ("Connection lost") is retried as a
  // player would press Retry, a few times at most.
  int retries = 0;
  bool retryDue = false;
  QObject::connect(&controller, &MatchSessionController::changed, &controller, [&] {
    if (controller.socketStatus() != SocketConnectionStatus::failed || controller.kicked() || retryDue ||
        retries >= kMaxRetries) {
      return;
    }
    retryDue = true;
    ++retries;
    std::cout << "connection lost; retry" << std::endl;
    QTimer::singleShot(kRetryAfterMs, &controller, [&] {
      retryDue = false;
      controller.retry();
    });
  });

  bool dropped = false;
  // Cuts the link once, after enough steps: the controller rejoins and the
  // server's snapshot catches the table up.
  auto maybeDrop = [&](const Harness& harness) {
    if (options.dropAfter <= 0 || dropped || harness.printed() < options.dropAfter) return;
    dropped = true;
    std::cout << "dropping the link" << std::endl;
    controller.retry();
  };
  const auto rejection = [&] { return controller.lastRejection(); };
  const std::string matchId = *controller.matchId();
  int status = 1;
  if (*controller.gameType() == GameType::yorn) {
    OnlineYornSession session(controller, controller.inviteCode(), matchId, *controller.seat());
    YornSessionPlayerPort port(session);
    Harness harness(options, port, yornPlaybook());
    status = runMatch(harness, rejection, [&](const MatchViewPayload& shown) {
      maybeDrop(harness);
      const yorn::PlayerView view = yorn::PlayerView::fromJson(shown.view);
      return yornDecision(shown, session.mySeat(), [view]() -> std::optional<int> {
        if (view.highestBid) return std::nullopt;
        return view.bidMinimum;
      });
    });
    session.dispose();
  } else {
    OnlineKavroSession session(controller, controller.inviteCode(), matchId, *controller.seat());
    KavroSessionPlayerPort port(session);
    Harness harness(options, port, kavroPlaybook());
    status = runMatch(harness, rejection, [&](const MatchViewPayload& shown) {
      maybeDrop(harness);
      return kavroDecision(shown, port);
    });
    session.dispose();
  }
  if (options.dropAfter > 0 && !dropped) {
    std::cout << "the link was never dropped\n";
    status = 1;
  }
  controller.disposeSession(SeatOnDisposal::leave);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const std::optional<Options> options = parse(app.arguments());
  if (!options) {
    std::cerr << kUsage;
    return 2;
  }
  if (options->engine) {
    EngineLibrary::useSharedLibraryFile(QString::fromStdString(*options->engine));
  } else {
    tools::useBuildTreeEngine();
  }

  if (options->online) return runOnline(*options);
  if (options->game == "tutorial") return runTutorial(*options);

  if (options->game == "kavro") {
    OfflineKavroSession session(options->level, std::nullopt, std::string("Harness"));
    KavroSessionPlayerPort port(session);
    Harness harness(*options, port, kavroPlaybook());
    return runMatch(
        harness, [&] { return session.lastRejection(); },
        [&](const MatchViewPayload& shown) { return kavroDecision(shown, port); });
  }
  OfflineYornSession session(options->level, std::nullopt, std::string("Harness"));
  YornSessionPlayerPort port(session);
  Harness harness(*options, port, yornPlaybook());
  return runMatch(
      harness, [&] { return session.lastRejection(); },
      [&](const MatchViewPayload& shown) {
        // Offline, the session's match gives the level-1 bot's own bid.
        return yornDecision(shown, session.mySeat(), YornSeatRules::bot(session.match(), session.mySeat(), 1).bid);
      });
}
