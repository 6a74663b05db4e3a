// fuzz_seeds: writes seed inputs for the client's fuzz targets from real
// offline matches of both games, played through the offline sessions with the
// engine's bots and the local seat's legal moves picked at random.
//
//   fuzz_seeds OUTDIR [MATCHES]
//
// OUTDIR/fuzz_draft: the stored text of a draft at every few steps, as a
// player host saves it. OUTDIR/fuzz_server: each stream message of the
// matches in the game server's wire form (events, snapshots, a rejection, the
// seats of a roster and a lobby). OUTDIR/fuzz_parse: a sample of both, plus
// texts at the nesting bound and around it. File names are numbered; a fuzz
// run's -merge then keeps what adds coverage. Exits 1 when a match does not
// finish.

#include "fuzz_moves.h"
#include "engine/engine_bridge.h"
#include "engine/json_read.h"
#include "multiplayer/protocol/wire.h"
#include "offline/offline_match_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <iostream>
#include <string>
#include <variant>

namespace {

using namespace zolv;

constexpr int kStepLimit = 4000;
// Every how many local moves a draft is written.
constexpr int kDraftEvery = 3;
// Every how many stream messages one goes to the parse seeds.
constexpr int kParseEvery = 25;

class Seeds {
 public:
  explicit Seeds(const QString& root) : root_(root) {
    for (const char* target : {"fuzz_draft", "fuzz_server", "fuzz_parse"}) QDir(root_).mkpath(target);
  }

  void write(const char* target, const std::string& text) {
    const QString name = QStringLiteral("%1/%2/seed_%3").arg(root_, target).arg(++count_, 5, 10, QChar('0'));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0) {
      throw std::runtime_error("cannot write " + name.toStdString());
    }
  }
  int count() const { return count_; }

 private:
  QString root_;
  int count_ = 0;
};

Json payloadJson(const MatchViewPayload& payload) {
  Json out = Json::object();
  out["view"] = payload.view;
  out["status"] = matchStatusToJson(payload.status);
  if (payload.winner) out["winner"] = *payload.winner;
  out["log"] = payload.log;
  out["stateVersion"] = payload.stateVersion;
  if (payload.turn) {
    out["turn"] = Json{{"turnId", payload.turn->turnId},
                       {"seat", payload.turn->seat},
                       {"phase", payload.turn->phase == TurnPhase::awaitingReady ? "awaiting_ready" : "awaiting_move"},
                       {"expiresAt", payload.turn->expiresAt},
                       {"durationMs", payload.turn->durationMs}};
  }
  return out;
}

// The message as the game server sends it.
Json serverMessage(const StreamMessage& message) {
  if (const auto* event = std::get_if<StreamEvent>(&message)) {
    return Json{{"type", "event"},
                {"event", event->event},
                {"stepEnd", event->stepEnd},
                {"payload", payloadJson(event->payload)},
                {"autoPlayed", event->autoPlayed}};
  }
  return Json{{"type", "snapshot"}, {"payload", payloadJson(std::get<StreamSnapshot>(message).payload)}};
}

// Plays one match to its end, writing seeds on the way.
template <typename Session, typename Move>
bool playMatch(Session& session, GameType type, Move move, fuzz::Picker& pick, Seeds& seeds) {
  std::optional<MatchViewPayload> shown;
  int messages = 0;
  const StreamHandler handler = [&](const StreamMessage& message) {
    shown = std::visit([](const auto& item) { return item.payload; }, message);
    const Json wire = serverMessage(message);
    seeds.write("fuzz_server", wire.dump());
    if (++messages % kParseEvery == 0) seeds.write("fuzz_parse", wire.dump());
  };
  session.setStreamHandler(handler);
  for (int step = 0; step < kStepLimit; ++step) {
    if (session.match().status == MatchStatus::complete) return true;
    if (shown && shown->turn && shown->turn->seat == session.mySeat()) {
      if (step % kDraftEvery == 0) {
        const std::string text = offlineDraftOf(session, type, 1718000000000).toJson().dump();
        seeds.write("fuzz_draft", text);
        if (step % (kDraftEvery * 8) == 0) seeds.write("fuzz_parse", text);
      }
      move(session, pick);
    } else {
      session.setStreamHandler(handler);
    }
  }
  return false;
}

// Text at the nesting bound, one level past it, and a few scalars.
void writeParseEdges(Seeds& seeds) {
  const int bound = json_read::kMaxOutsideDepth;
  seeds.write("fuzz_parse", std::string(static_cast<std::size_t>(bound), '[') + std::string(static_cast<std::size_t>(bound), ']'));
  seeds.write("fuzz_parse",
              std::string(static_cast<std::size_t>(bound + 1), '[') + std::string(static_cast<std::size_t>(bound + 1), ']'));
  std::string objects;
  for (int i = 0; i < bound; ++i) objects += "{\"k\":";
  seeds.write("fuzz_parse", objects + "0" + std::string(static_cast<std::size_t>(bound), '}'));
  for (const char* text : {"-0.0", "1e308", "18446744073709551615", "-9223372036854775808", "\"\\ud83c\\udccf\"",
                           "{\"a\":1,\"a\":2}", "[null,true,false,\"\",{}]"}) {
    seeds.write("fuzz_parse", text);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::cerr << "usage: fuzz_seeds OUTDIR [MATCHES]\n";
    return 2;
  }
  const int matches = argc > 2 ? std::stoi(argv[2]) : 2;
  Seeds seeds(QString::fromLocal8Bit(argv[1]));
  try {
    for (int match = 0; match < matches; ++match) {
      fuzz::Picker pick(static_cast<std::uint32_t>(match + 1));
      const int level = 1 + match % 3;
      OfflineKavroSession kavro(level, std::string("fox"), std::string("Ana"));
      OfflineYornSession yorn(level, std::string("owl"), std::string("Bo"));
      if (!playMatch(kavro, GameType::kavro, fuzz::moveKavro, pick, seeds) ||
          !playMatch(yorn, GameType::yorn, fuzz::moveYorn, pick, seeds)) {
        std::cerr << "a match did not finish\n";
        return 1;
      }
    }
    const MatchViewPayload payload = MatchViewPayload::fromJson(Json::parse(R"({"view":{},"stateVersion":2})"));
    seeds.write("fuzz_server", Json{{"type", "rejected"},
                                    {"requestId", "r7"},
                                    {"reason", "stale"},
                                    {"error", "Too late."},
                                    {"payload", payloadJson(payload)}}
                                   .dump());
    seeds.write("fuzz_server", R"({"seat":2,"userId":"u-2","username":"ana","displayName":"Ana","isBot":true,)"
                               R"("avatarId":"fox","muted":false})");
    writeParseEdges(seeds);
  } catch (const std::exception& e) {
    std::cerr << "fuzz_seeds: " << e.what() << "\n";
    return 1;
  }
  std::cout << seeds.count() << " seeds\n";
  return 0;
}
