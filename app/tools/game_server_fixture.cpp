// game_server_fixture: runs the loopback game server for manual runs of the
// client. Listens on 127.0.0.1 only, prints its addresses, and exits by
// itself after --seconds (default 600).
//
//   game_server_fixture [--seconds N] [--token TOKEN=USER]... [--wake-status CODE]
//                       [--turn-ms MS] [--backend]
//
// --backend also runs the accounts fake backend in this process and prints
// its SUPABASE_URL and SUPABASE_ANON_KEY; the game server then accepts the
// access tokens it issues (as well as the --token ones). Every sign-in there
// is another player with a finished profile (Ada, Ben, Cleo, ...), and the
// fixture prints the login link it sends back for each ("sign-in Ada
// player-1 playzolv://login-callback?code=..."), for a machine without a
// browser to hand to the app.
//
// Commands on standard input, one a line:
//   tables                      list the tables (code, status, seq, version, seats)
//   kick CODE SEAT [REASON]     remove a seat's player (default reason "removed")
//   expire CODE                 the table's open turn runs out now
//   drop                        close every link without a closing handshake
//   silent on|off               stop or resume answering
//   silence MS                  answer nothing (no pongs either) for MS ms
//   lose N                      the next N messages to clients are lost
//   delay N MS                  the next N messages to clients wait MS ms
//   duplicate N                 the next N messages to clients leave twice
//   swap                        the next two messages to a client swap places
//   binary                      send a binary frame to every link
//   oversized BYTES             send a text frame of about BYTES bytes to every link
//   send JSON                   send any JSON text to every link
//   bogus-snapshot [seq-max|ahead N|version-max]
//                               every person at a match gets one snapshot of
//                               their real state numbered past what could
//                               follow: sequence number 2^63-1 (the default),
//                               the table's plus N, or state version 2^63-1
//   bogus-stream on|off         every snapshot and event leaves numbered
//                               100,000 past the one before

#include "fake_backend/fake_backend.h"
#include "game_server/backend_tokens.h"
#include "game_server/loopback_game_server.h"
#include "build_tree_engine.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <unistd.h>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace {

void runCommand(zolv::testing_server::LoopbackGameServer& server, const std::string& line) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  if (command == "tables") {
    for (const std::string& code : server.tables().inviteCodes()) {
      const auto table = server.tables().table(code);
      std::printf("%s %s %s seq=%lld version=%lld seats=", code.c_str(), table->matchId.c_str(),
                  table->status.c_str(), static_cast<long long>(table->seq),
                  static_cast<long long>(table->stateVersion));
      for (const std::string& user : table->seatUsers) {
        std::printf("[%s]", user.c_str());
      }
      std::printf("\n");
    }
  } else if (command == "kick") {
    std::string code;
    int seat = -1;
    std::string reason;
    words >> code >> seat >> reason;
    std::printf("%s\n", server.kickSeat(code, seat, reason.empty() ? "removed" : reason) ? "kicked" : "no such seat");
  } else if (command == "expire") {
    std::string code;
    words >> code;
    std::printf("%s\n", server.tables().expireTurn(code) ? "expired" : "no open turn");
  } else if (command == "drop") {
    server.dropLinks();
  } else if (command == "silent") {
    std::string mode;
    words >> mode;
    server.setSilent(mode == "on");
  } else if (command == "silence") {
    int ms = 0;
    words >> ms;
    server.silenceFor(ms);
  } else if (command == "lose") {
    int count = 0;
    words >> count;
    server.loseNext(count);
  } else if (command == "delay") {
    int count = 0;
    int ms = 0;
    words >> count >> ms;
    server.delayNext(count, ms);
  } else if (command == "duplicate") {
    int count = 0;
    words >> count;
    server.duplicateNext(count);
  } else if (command == "swap") {
    server.swapNext();
  } else if (command == "binary") {
    server.sendBinaryToAll(QByteArray("\x00\x01zolv\xff", 8));
  } else if (command == "oversized") {
    int bytes = 0;
    words >> bytes;
    server.sendOversizedToAll(bytes);
  } else if (command == "bogus-snapshot") {
    using Bogus = zolv::testing_server::LoopbackTables::BogusSnapshot;
    std::string kind;
    words >> kind;
    long long ahead = 100000;
    if (kind == "ahead" && !(words >> ahead)) ahead = -1;
    if ((kind.empty() || kind == "seq-max" || kind == "version-max" || kind == "ahead") && ahead >= 0) {
      const Bogus bogus = kind == "ahead" ? Bogus::seqAhead : kind == "version-max" ? Bogus::versionMax : Bogus::seqMax;
      std::printf("sent %d\n", server.tables().sendBogusSnapshots(bogus, ahead));
    } else {
      std::printf("usage: bogus-snapshot [seq-max|ahead N|version-max]\n");
    }
  } else if (command == "bogus-stream") {
    std::string mode;
    words >> mode;
    server.setBogusStream(mode == "on");
  } else if (command == "send") {
    std::string rest;
    std::getline(words, rest);
    server.sendTextToAll(QString::fromStdString(rest).trimmed());
  } else if (!command.empty()) {
    std::printf("unknown command: %s\n", command.c_str());
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  zolv::tools::useBuildTreeEngine();
  int seconds = 600;
  int wakeStatus = 200;
  int turnMs = 0;
  bool withBackend = false;
  std::vector<std::pair<std::string, std::string>> tokens;
  const char* usage =
      "usage: game_server_fixture [--seconds N] [--token TOKEN=USER]... [--wake-status CODE] [--turn-ms MS] "
      "[--backend]\n";
  const QStringList args = app.arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& arg = args.at(i);
    const bool hasValue = i + 1 < args.size();
    if (arg == QStringLiteral("--seconds") && hasValue) {
      seconds = args.at(++i).toInt();
    } else if (arg == QStringLiteral("--wake-status") && hasValue) {
      wakeStatus = args.at(++i).toInt();
    } else if (arg == QStringLiteral("--turn-ms") && hasValue) {
      turnMs = args.at(++i).toInt();
    } else if (arg == QStringLiteral("--backend")) {
      withBackend = true;
    } else if (arg == QStringLiteral("--token") && hasValue) {
      const QString pair = args.at(++i);
      const qsizetype equals = pair.indexOf(QLatin1Char('='));
      if (equals <= 0) {
        std::fprintf(stderr, "--token wants TOKEN=USER\n");
        return 2;
      }
      tokens.emplace_back(pair.left(equals).toStdString(), pair.mid(equals + 1).toStdString());
    } else {
      std::fprintf(stderr, "%s", usage);
      return 2;
    }
  }
  if (seconds <= 0 || seconds > 24 * 3600) {
    std::fprintf(stderr, "--seconds must be 1..86400\n");
    return 2;
  }
  if (turnMs < 0 || turnMs > 3600 * 1000) {
    std::fprintf(stderr, "--turn-ms must be 0..3600000\n");
    return 2;
  }
  zolv::testing_server::LoopbackGameServer server(seconds * 1000);
  for (const auto& [token, user] : tokens) {
    server.addToken(token, user);
  }
  server.setWakeStatus(wakeStatus);
  server.tables().setTurnTimeoutMs(turnMs);
  std::unique_ptr<zolv::FakeBackend> backend;
  if (withBackend) {
    backend = std::make_unique<zolv::FakeBackend>(QStringLiteral("anon-test-key"), seconds * 1000);
    if (!backend->listening()) {
      std::fprintf(stderr, "game_server_fixture: the fake backend could not listen on 127.0.0.1\n");
      return 1;
    }
    server.setTokenSource(zolv::testing_server::backendTokenSource(*backend));
    backend->signInNewPlayers(zolv::fixturePlayerNames());
    QObject::connect(backend.get(), &zolv::FakeBackend::loginLinkIssued, [&backend](const QString& user, const QUrl& link) {
      const auto profile = backend->profile(user);
      const std::string name = profile ? profile->value("display_name", std::string("?")) : std::string("?");
      std::printf("sign-in %s %s %s\n", name.c_str(), qPrintable(user), link.toEncoded().constData());
      std::fflush(stdout);
    });
  }
  if (!server.listen()) {
    std::fprintf(stderr, "game_server_fixture: could not listen on 127.0.0.1\n");
    return 1;
  }
  std::printf("http %s\nws %s\n", qPrintable(server.httpBase()), qPrintable(server.wsUrl()));
  if (backend) {
    std::printf("SUPABASE_URL=%s\nSUPABASE_ANON_KEY=%s\n", qPrintable(backend->url().toString()),
                qPrintable(backend->anonKey()));
  }
  std::fflush(stdout);
  QSocketNotifier input(0, QSocketNotifier::Read);
  // Standard input is read as it comes, without a buffer of the C library
  // between: lines written together are all run.
  QByteArray pending;
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    char chunk[4096];
    const ssize_t got = ::read(0, chunk, sizeof chunk);
    if (got <= 0) {
      input.setEnabled(false);  // standard input closed: keep serving until the lifetime ends
      return;
    }
    pending.append(chunk, static_cast<qsizetype>(got));
    for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
      const std::string line = pending.left(end).toStdString();
      pending.remove(0, end + 1);
      runCommand(server, line);
    }
  });
  QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
  return app.exec();
}
