// offline_sim: plays one offline match against the engine's bots with a
// scripted local player and prints the match stream, one line per message.
//
//   offline_sim --game kavro|yorn --level N [--illegal-first] [--engine FILE]
//
// The scripted player cuts at 0, names the suit of its first card, always
// passes in the bidding and plays its first legal card. With --illegal-first
// its first move is one the rules refuse (a card it may not play, a bid below
// the minimum), so that a rejection shows up. The stream is checked as it
// goes (stepEnd on the last event of each step, versions growing by the
// step's event count, turn ids 1, 2, 3, ...); the exit status is 0 for a
// finished match with a clean stream, 1 otherwise, 2 for a usage error.

#include "engine/engine_bridge.h"
#include "engine/round.h"
#include "engine/types.h"
#include "engine/yorn/round.h"
#include "engine/yorn/types.h"
#include "session/offline_kavro_session.h"
#include "session/offline_yorn_session.h"
#include "session/stream_audit.h"
#include "build_tree_engine.h"
#include "scripted_seat.h"

#include <QCoreApplication>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace zolv;

const char* kUsage = "usage: offline_sim --game kavro|yorn --level N [--illegal-first] [--engine FILE]\n";

struct Options {
  std::string game;
  int level = 0;
  bool illegalFirst = false;
  std::optional<std::string> engine;
};

std::optional<Options> parse(const std::vector<std::string>& args) {
  Options options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg == "--game" && hasValue) {
      options.game = args[++i];
    } else if (arg == "--level" && hasValue) {
      try {
        std::size_t used = 0;
        options.level = std::stoi(args[++i], &used);
        if (used != args[i].size()) return std::nullopt;
      } catch (const std::exception&) {
        return std::nullopt;
      }
    } else if (arg == "--illegal-first") {
      options.illegalFirst = true;
    } else if (arg == "--engine" && hasValue) {
      options.engine = args[++i];
    } else {
      return std::nullopt;
    }
  }
  if ((options.game != "kavro" && options.game != "yorn") || options.level < 1) return std::nullopt;
  return options;
}

// Prints every message, audits the stream and keeps the latest payload.
class Recorder {
 public:
  void operator()(const StreamMessage& message) {
    audit.observe(message);
    if (const auto* snapshot = std::get_if<StreamSnapshot>(&message)) {
      latest = snapshot->payload;
      std::cout << "snapshot v=" << snapshot->payload.stateVersion << " status="
                << matchStatusToJson(snapshot->payload.status) << " turn=" << turnText(snapshot->payload) << '\n';
      return;
    }
    const auto& event = std::get<StreamEvent>(message);
    latest = event.payload;
    std::cout << "event " << event.event.value("type", "?");
    if (const auto seat = event.event.find("seat"); seat != event.event.end()) std::cout << " seat=" << *seat;
    if (const auto turnId = event.event.find("turnId"); turnId != event.event.end()) {
      std::cout << " turnId=" << *turnId;
    }
    std::cout << " stepEnd=" << (event.stepEnd ? "true" : "false") << " v=" << event.payload.stateVersion << '\n';
  }

  static std::string turnText(const MatchViewPayload& payload) {
    if (!payload.turn) return "-";
    return std::to_string(payload.turn->turnId) + "@seat" + std::to_string(payload.turn->seat);
  }

  StreamAudit audit;
  std::optional<MatchViewPayload> latest;
};

void printRejection(const std::optional<MatchRejection>& rejection, std::string& lastShown) {
  if (!rejection || rejection->requestId == lastShown) return;
  lastShown = rejection->requestId;
  std::cout << "rejection id=" << rejection->requestId << " reason=" << rejection->reason
            << " error=" << rejection->error.value_or("") << '\n';
}

// A card the rules refuse: one of another suit while the hand can follow,
// else a card the hand does not hold.
Card illegalCard(const std::vector<Card>& hand, std::optional<Suit> lead) {
  if (lead) {
    bool canFollow = false;
    for (const Card& card : hand) canFollow = canFollow || card.suit == *lead;
    if (canFollow) {
      for (const Card& card : hand) {
        if (card.suit != *lead) return card;
      }
    }
  }
  for (Suit suit : kAllSuits) {
    for (int rank = 14; rank >= 2; --rank) {
      const Card card{suit, rank};
      bool held = false;
      for (const Card& own : hand) held = held || own == card;
      if (!held) return card;
    }
  }
  return Card{Suit::s, 2};
}

Suit firstSuit(const std::vector<Card>& hand) { return hand.empty() ? Suit::s : hand.front().suit; }

// The cards the scripted player may pick: a refused one while `illegal` is
// pending (once), else the legal ones.
std::vector<Card> scriptedCards(const std::vector<Card>& hand, std::optional<Suit> lead, std::vector<Card> legal,
                                bool& illegal) {
  if (!illegal) return legal;
  illegal = false;
  return {illegalCard(hand, lead)};
}

template <typename Session, typename Act>
int play(Session& session, bool& illegalPending, Act act) {
  Recorder recorder;
  std::string lastRejection;
  QObject::connect(&session, &GameSession::changed,
                   [&] { printRejection(session.lastRejection(), lastRejection); });
  const auto detach = session.setStreamHandler([&](const StreamMessage& m) { recorder(m); });

  constexpr int kActionLimit = 10000;
  int reattached = 0;
  for (int actions = 0; actions < kActionLimit; ++actions) {
    const MatchViewPayload& payload = *recorder.latest;
    if (payload.status == MatchStatus::complete) break;
    if (!payload.turn || payload.turn->seat != session.mySeat()) {
      // The bots stopped at their step limit: attaching again runs them on.
      if (++reattached > 100) {
        std::cout << "stuck: no turn open for the local player\n";
        return 1;
      }
      std::cout << "reattach\n";
      session.setStreamHandler([&](const StreamMessage& m) { recorder(m); });
      continue;
    }
    act(payload.view, illegalPending);
  }
  detach();
  recorder.audit.finish();

  const MatchViewPayload& last = *recorder.latest;
  std::cout << "match status=" << matchStatusToJson(last.status)
            << " winner=" << (last.winner ? std::to_string(*last.winner) : std::string("-")) << '\n';
  if (!recorder.audit.clean()) {
    for (const std::string& problem : recorder.audit.problems()) std::cout << "problem: " << problem << '\n';
    return 1;
  }
  std::cout << "stream ok: " << recorder.audit.steps() << " steps, " << recorder.audit.engineEvents()
            << " engine events, " << recorder.audit.turnsAnnounced() << " turns announced, last turn id "
            << recorder.audit.lastTurnId() << ", version " << recorder.audit.version().value_or(0) << '\n';
  return last.status == MatchStatus::complete ? 0 : 1;
}

// The scripted player cuts at 0 and names the suit of its first card.
int playKavro(int level, bool illegalFirst) {
  OfflineKavroSession session(level, std::nullopt, std::nullopt);
  bool illegalPending = illegalFirst;
  return play(session, illegalPending, [&](const Json& viewJson, bool& illegal) {
    const PlayerView view = PlayerView::fromJson(viewJson);
    const std::optional<KavroAsk> ask = KavroSeatRules::ask(view.phase);
    if (!ask) throw std::runtime_error("a human turn in phase " + roundPhaseToJson(view.phase));
    tools::ScriptedSeat seat;
    seat.suits = {firstSuit(view.ownHand)};
    if (*ask == KavroAsk::card) {
      const std::optional<Suit> lead = tools::leadSuitOf(view.currentTrick);
      seat.cards = scriptedCards(view.ownHand, lead, legalMoves(view.ownHand, lead), illegal);
    }
    session.act(tools::scriptedAction(*ask, seat));
  });
}

// The scripted player cuts at 0, always passes (its refused move is a bid
// below the minimum) and names the suit of its first card as the kavro.
int playYorn(int level, bool illegalFirst) {
  OfflineYornSession session(level, std::nullopt, std::nullopt);
  bool illegalPending = illegalFirst;
  return play(session, illegalPending, [&](const Json& viewJson, bool& illegal) {
    const yorn::PlayerView view = yorn::PlayerView::fromJson(viewJson);
    const std::optional<YornAsk> ask = YornSeatRules::ask(view.phase, view.pendingKavroSeat.has_value());
    if (!ask) throw std::runtime_error("a human turn in phase " + yorn::roundPhaseToJson(view.phase));
    tools::ScriptedSeat seat;
    seat.kavro = [&] { return firstSuit(view.ownHand); };
    if (*ask == YornAsk::bid && illegal) {
      illegal = false;
      seat.bid = [&] { return std::optional<int>(view.bidMinimum - 1); };
    }
    if (*ask == YornAsk::card) {
      const std::optional<Suit> lead = tools::leadSuitOf(view.currentTrick);
      seat.cards = scriptedCards(view.ownHand, lead, yorn::legalMoves(view.ownHand, lead), illegal);
    }
    session.act(tools::scriptedAction(*ask, seat));
  });
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const std::optional<Options> options = parse(std::vector<std::string>(argv + 1, argv + argc));
  if (!options) {
    std::cerr << kUsage;
    return 2;
  }
  if (options->engine) {
    EngineLibrary::useSharedLibraryFile(QString::fromStdString(*options->engine));
  } else {
    tools::useBuildTreeEngine();
  }
  try {
    return options->game == "yorn" ? playYorn(options->level, options->illegalFirst)
                                   : playKavro(options->level, options->illegalFirst);
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << '\n';
    return 1;
  }
}
