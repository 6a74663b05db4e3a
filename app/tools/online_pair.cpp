// online_pair: two headless players finish one online match against a
// loopback game server, all started here: game_server_fixture, then a
// present_harness that creates the table and waits for a second person, then
// one that joins it by its code and cuts its link once mid-match.
//
//   online_pair --fixture PATH --harness PATH --game kavro|yorn [--drop-after N]
//
// Exit status 0 when both players saw the match complete (and the joining
// one dropped its link and caught up), 1 otherwise, 2 for a usage error.
// Everything runs on 127.0.0.1; the fixture is stopped at the end and would
// stop by itself after its lifetime anyway.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <iostream>
#include <optional>

namespace {

constexpr int kStartMs = 30000;
constexpr int kMatchMs = 120000;

// The next line the process writes that starts with `prefix`, without it.
std::optional<QString> lineStartingWith(QProcess& process, const QString& prefix, QByteArray& seen, int boundMs) {
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < boundMs) {
    while (process.canReadLine()) {
      const QByteArray line = process.readLine();
      seen += line;
      const QString text = QString::fromUtf8(line).trimmed();
      if (text.startsWith(prefix)) return text.mid(prefix.size()).trimmed();
    }
    if (process.state() == QProcess::NotRunning) return std::nullopt;
    process.waitForReadyRead(100);
  }
  return std::nullopt;
}

bool writeFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

void tail(const char* who, const QByteArray& output, int lines) {
  const QList<QByteArray> all = output.split('\n');
  for (qsizetype i = std::max<qsizetype>(0, all.size() - lines - 1); i < all.size(); ++i) {
    if (!all[i].isEmpty()) std::cout << who << ": " << all[i].toStdString() << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString fixturePath;
  QString harnessPath;
  QString game;
  QString dropAfter = QStringLiteral("40");
  const QStringList args = app.arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    const bool hasValue = i + 1 < args.size();
    if (args[i] == QStringLiteral("--fixture") && hasValue) {
      fixturePath = args[++i];
    } else if (args[i] == QStringLiteral("--harness") && hasValue) {
      harnessPath = args[++i];
    } else if (args[i] == QStringLiteral("--game") && hasValue) {
      game = args[++i];
    } else if (args[i] == QStringLiteral("--drop-after") && hasValue) {
      dropAfter = args[++i];
    } else {
      fixturePath.clear();
      break;
    }
  }
  if (fixturePath.isEmpty() || harnessPath.isEmpty() || (game != "kavro" && game != "yorn")) {
    std::cerr << "usage: online_pair --fixture PATH --harness PATH --game kavro|yorn [--drop-after N]\n";
    return 2;
  }

  QProcess fixture;
  fixture.start(fixturePath, {"--seconds", "280", "--token", "token-a=user-a", "--token", "token-b=user-b"});
  QByteArray fixtureOut;
  const std::optional<QString> http = lineStartingWith(fixture, QStringLiteral("http "), fixtureOut, kStartMs);
  const std::optional<QString> ws = lineStartingWith(fixture, QStringLiteral("ws "), fixtureOut, kStartMs);
  if (!http || !ws) {
    std::cout << "the game server fixture did not start\n";
    fixture.kill();
    fixture.waitForFinished();
    return 1;
  }

  QTemporaryDir dir;
  const QString tokenA = dir.filePath(QStringLiteral("a.token"));
  const QString tokenB = dir.filePath(QStringLiteral("b.token"));
  if (!dir.isValid() || !writeFile(tokenA, "token-a\n") || !writeFile(tokenB, "token-b\n")) {
    std::cout << "cannot write the token files\n";
    fixture.kill();
    fixture.waitForFinished();
    return 1;
  }

  const QStringList common{"--online", *ws, "--http", *http, "--fast"};
  QProcess host;
  host.start(harnessPath, QStringList(common) << "--token-file" << tokenA << "--create" << game << "--wait-humans"
                                              << "2");
  QByteArray hostOut;
  const std::optional<QString> code = lineStartingWith(host, QStringLiteral("invite "), hostOut, kStartMs);
  int status = 1;
  if (code && !code->isEmpty()) {
    QProcess guest;
    guest.start(harnessPath, QStringList(common) << "--token-file" << tokenB << "--join" << *code << "--drop-after"
                                                 << dropAfter);
    // Both outputs are read all along: a player whose output pipe filled up
    // would stop playing and hold the other one up.
    QByteArray guestOut;
    QElapsedTimer playing;
    playing.start();
    while ((host.state() != QProcess::NotRunning || guest.state() != QProcess::NotRunning) &&
           playing.elapsed() < kMatchMs) {
      for (QProcess* player : {&host, &guest}) {
        player->waitForReadyRead(20);
        (player == &host ? hostOut : guestOut) += player->readAll();
      }
    }
    host.waitForFinished(100);
    guest.waitForFinished(100);
    hostOut += host.readAll();
    guestOut += guest.readAll();
    const bool guestDone = guest.state() == QProcess::NotRunning;
    const bool hostDone = host.state() == QProcess::NotRunning;
    if (!guestDone) guest.kill();
    const bool bothComplete = hostOut.contains("status: complete") && guestOut.contains("status: complete");
    const bool ok = guestDone && hostDone && guest.exitCode() == 0 && host.exitCode() == 0 && bothComplete &&
                    guestOut.contains("dropping the link");
    tail("host", hostOut, ok ? 3 : 20);
    tail("guest", guestOut, ok ? 3 : 20);
    std::cout << "guest dropped its link: " << (guestOut.contains("dropping the link") ? "yes" : "no") << "\n";
    status = ok ? 0 : 1;
    guest.waitForFinished();
  } else {
    std::cout << "the host printed no invite code\n";
    tail("host", hostOut + host.readAll(), 20);
  }
  if (host.state() != QProcess::NotRunning) host.kill();
  host.waitForFinished();
  fixture.closeWriteChannel();
  fixture.kill();
  fixture.waitForFinished();
  std::cout << (status == 0 ? "both players finished the match\n" : "the online match failed\n");
  return status;
}
