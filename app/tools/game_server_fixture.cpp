// game_server_fixture: runs the loopback game server for manual runs of the
// client. Listens on 127.0.0.1 only, prints its two addresses, and exits by
// itself after --seconds (default 600).
//
//   game_server_fixture [--seconds N] [--token TOKEN=USER]... [--wake-status CODE]

#include "game_server/loopback_game_server.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int seconds = 600;
  int wakeStatus = 200;
  std::vector<std::pair<std::string, std::string>> tokens;
  const QStringList args = app.arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& arg = args.at(i);
    const bool hasValue = i + 1 < args.size();
    if (arg == QStringLiteral("--seconds") && hasValue) {
      seconds = args.at(++i).toInt();
    } else if (arg == QStringLiteral("--wake-status") && hasValue) {
      wakeStatus = args.at(++i).toInt();
    } else if (arg == QStringLiteral("--token") && hasValue) {
      const QString pair = args.at(++i);
      const qsizetype equals = pair.indexOf(QLatin1Char('='));
      if (equals <= 0) {
        std::fprintf(stderr, "--token wants TOKEN=USER\n");
        return 2;
      }
      tokens.emplace_back(pair.left(equals).toStdString(), pair.mid(equals + 1).toStdString());
    } else {
      std::fprintf(stderr, "usage: game_server_fixture [--seconds N] [--token TOKEN=USER]... [--wake-status CODE]\n");
      return 2;
    }
  }
  if (seconds <= 0 || seconds > 24 * 3600) {
    std::fprintf(stderr, "--seconds must be 1..86400\n");
    return 2;
  }
  zolv::testing_server::LoopbackGameServer server(seconds * 1000);
  for (const auto& [token, user] : tokens) {
    server.addToken(token, user);
  }
  server.setWakeStatus(wakeStatus);
  if (!server.listen()) {
    std::fprintf(stderr, "game_server_fixture: could not listen on 127.0.0.1\n");
    return 1;
  }
  std::printf("http %s\nws %s\n", qPrintable(server.httpBase()), qPrintable(server.wsUrl()));
  std::fflush(stdout);
  QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
  return app.exec();
}
