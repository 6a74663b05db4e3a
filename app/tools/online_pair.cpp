// online_pair: two headless players finish one online match against a
// loopback game server, all started here: game_server_fixture, then a
// present_harness that creates the table and waits for a second person, then
// one that joins it by its code and cuts its link once mid-match.
//
//   online_pair --fixture PATH --harness PATH --game kavro|yorn [--drop-after N]
//               [--matches N --faults N --seed S] [--every MS --command TEXT]
//
// Exit status 0 when both players saw the match complete (and the joining
// one dropped its link and caught up), 1 otherwise, 2 for a usage error.
//
// With --faults, each of --matches matches (a new table each) is played
// without the guest's own drop; instead the server is told, at moments drawn
// from --seed, to misbehave: stall (silence), lose, delay, duplicate or
// reorder its messages, send binary or oversized frames, or send a snapshot
// numbered past anything that could follow (which the players refuse).
// Every match must finish with both players agreeing on the end (state
// version, winner, log); the last line gives the figures: matches, faults,
// finished, agreed, stale (players refused an action as out of date), hung
// (matches still running at the time limit) and lost (times a player's link
// was given up as "Connection lost" and retried). --every MS --command TEXT
// sends that one server command every MS milliseconds all through each match
// instead (say "delay 6 150" every 400), and counts as a run under faults.
// Everything runs on 127.0.0.1; the fixture is stopped at the end and would
// stop by itself after its lifetime anyway.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <iostream>
#include <optional>
#include <random>
#include <vector>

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

// The "final:" line a player printed at its end, or empty.
QByteArray finalLine(const QByteArray& output) {
  for (const QByteArray& line : output.split('\n')) {
    if (line.startsWith("final: ")) return line.trimmed();
  }
  return {};
}

struct Fixture {
  QProcess process;
  QString http;
  QString ws;
};

struct MatchResult {
  bool finished = false;
  bool agreed = false;
  bool hung = false;
  int faults = 0;
  int stale = 0;
  int lost = 0;
};

// A repeated server command: `text` every `everyMs`.
struct Repeated {
  int everyMs = 0;
  std::string text;
};

// One fault command for the server, drawn from `random`.
std::string drawFault(std::mt19937& random) {
  const int kind = std::uniform_int_distribution<int>(0, 10)(random);
  const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  switch (kind) {
    case 0:
      return "silence " + std::to_string(between(1000, 4000));
    case 1:
      return "lose " + std::to_string(between(1, 3));
    case 2:
      return "delay " + std::to_string(between(1, 4)) + " " + std::to_string(between(100, 1500));
    case 3:
      return "duplicate " + std::to_string(between(1, 3));
    case 4:
      return "swap";
    case 5:
      return "binary";
    case 6:
      return "oversized " + std::to_string(between(64 * 1024, 1024 * 1024));
    case 8:
      return "bogus-snapshot seq-max";
    case 9:
      return "bogus-snapshot ahead " + std::to_string(between(100000, 1000000));
    case 10:
      return "bogus-snapshot version-max";
    default:
      return "lose 1";
  }
}

// Plays one match between a host and a guest; with `faults` > 0 the server
// misbehaves that many times at moments drawn from `random`.
MatchResult playMatch(Fixture& fixture, const QString& harnessPath, const QString& game, const QString& dropAfter,
                      int faults, const Repeated& repeated, std::mt19937& random, const QString& tokenA,
                      const QString& tokenB) {
  MatchResult result;
  const QStringList common{"--online", fixture.ws, "--http", fixture.http, "--fast"};
  QProcess host;
  host.start(harnessPath, QStringList(common) << "--token-file" << tokenA << "--create" << game << "--wait-humans"
                                              << "2");
  QByteArray hostOut;
  const std::optional<QString> code = lineStartingWith(host, QStringLiteral("invite "), hostOut, kStartMs);
  if (!code || code->isEmpty()) {
    std::cout << "the host printed no invite code\n";
    tail("host", hostOut + host.readAll(), 20);
    host.kill();
    host.waitForFinished();
    return result;
  }
  QProcess guest;
  QStringList guestArgs = QStringList(common) << "--token-file" << tokenB << "--join" << *code;
  const bool underFaults = faults > 0 || repeated.everyMs > 0;
  if (!underFaults) guestArgs << "--drop-after" << dropAfter;
  guest.start(harnessPath, guestArgs);
  // The faults come at steps of the guest's output drawn now: a few lines
  // into the match up to well before its end.
  std::vector<int> at;
  for (int i = 0; i < faults; ++i) at.push_back(std::uniform_int_distribution<int>(5, 160)(random));
  std::sort(at.begin(), at.end());
  std::size_t nextFault = 0;
  // Both outputs are read all along: a player whose output pipe filled up
  // would stop playing and hold the other one up.
  QByteArray guestOut;
  QElapsedTimer playing;
  playing.start();
  qint64 repeatedAt = repeated.everyMs;
  while ((host.state() != QProcess::NotRunning || guest.state() != QProcess::NotRunning) &&
         playing.elapsed() < kMatchMs) {
    for (QProcess* player : {&host, &guest}) {
      player->waitForReadyRead(20);
      (player == &host ? hostOut : guestOut) += player->readAll();
    }
    const int lines = static_cast<int>(guestOut.count('\n'));
    while (nextFault < at.size() && lines >= at[nextFault]) {
      const std::string command = drawFault(random);
      fixture.process.write((command + "\n").c_str());
      fixture.process.waitForBytesWritten(1000);
      std::cout << "fault at line " << lines << ": " << command << "\n";
      ++nextFault;
      ++result.faults;
    }
    if (repeated.everyMs > 0 && playing.elapsed() >= repeatedAt) {
      fixture.process.write((repeated.text + "\n").c_str());
      fixture.process.waitForBytesWritten(1000);
      repeatedAt = playing.elapsed() + repeated.everyMs;
      ++result.faults;
    }
  }
  host.waitForFinished(100);
  guest.waitForFinished(100);
  hostOut += host.readAll();
  guestOut += guest.readAll();
  const bool guestDone = guest.state() == QProcess::NotRunning;
  const bool hostDone = host.state() == QProcess::NotRunning;
  result.hung = !guestDone || !hostDone;
  result.stale = static_cast<int>(hostOut.count("rejection: stale") + guestOut.count("rejection: stale"));
  result.lost = static_cast<int>(hostOut.count("connection lost; retry") + guestOut.count("connection lost; retry"));
  if (!guestDone) guest.kill();
  if (!hostDone) host.kill();
  const bool bothComplete = hostOut.contains("status: complete") && guestOut.contains("status: complete");
  bool ok = guestDone && hostDone && guest.exitCode() == 0 && host.exitCode() == 0 && bothComplete;
  if (!underFaults) ok = ok && guestOut.contains("dropping the link");
  result.finished = ok;
  result.agreed = ok && !finalLine(hostOut).isEmpty() && finalLine(hostOut) == finalLine(guestOut);
  tail("host", hostOut, ok ? 3 : 20);
  tail("guest", guestOut, ok ? 3 : 20);
  if (!underFaults) {
    std::cout << "guest dropped its link: " << (guestOut.contains("dropping the link") ? "yes" : "no") << "\n";
  }
  guest.waitForFinished();
  host.waitForFinished();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString fixturePath;
  QString harnessPath;
  QString game;
  QString dropAfter = QStringLiteral("40");
  int matches = 1;
  int faults = 0;
  unsigned seed = 1;
  Repeated repeated;
  bool usable = true;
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
    } else if (args[i] == QStringLiteral("--matches") && hasValue) {
      matches = args[++i].toInt();
    } else if (args[i] == QStringLiteral("--faults") && hasValue) {
      faults = args[++i].toInt();
    } else if (args[i] == QStringLiteral("--seed") && hasValue) {
      seed = args[++i].toUInt();
    } else if (args[i] == QStringLiteral("--every") && hasValue) {
      repeated.everyMs = args[++i].toInt();
    } else if (args[i] == QStringLiteral("--command") && hasValue) {
      repeated.text = args[++i].toStdString();
    } else {
      usable = false;
      break;
    }
  }
  if (!usable || fixturePath.isEmpty() || harnessPath.isEmpty() || (game != "kavro" && game != "yorn") ||
      matches < 1 || matches > 500 || faults < 0 || faults > 50 || repeated.everyMs < 0 ||
      (repeated.everyMs > 0) != !repeated.text.empty() || repeated.text.find('\n') != std::string::npos) {
    std::cerr << "usage: online_pair --fixture PATH --harness PATH --game kavro|yorn [--drop-after N]\n"
                 "                   [--matches N --faults N --seed S] [--every MS --command TEXT]\n";
    return 2;
  }

  Fixture fixture;
  const int seconds = std::min(24 * 3600, 160 + matches * (kMatchMs / 1000 + 10));
  fixture.process.start(fixturePath, {"--seconds", QString::number(seconds), "--token", "token-a=user-a", "--token",
                                      "token-b=user-b"});
  QByteArray fixtureOut;
  const std::optional<QString> http =
      lineStartingWith(fixture.process, QStringLiteral("http "), fixtureOut, kStartMs);
  const std::optional<QString> ws = lineStartingWith(fixture.process, QStringLiteral("ws "), fixtureOut, kStartMs);
  if (!http || !ws) {
    std::cout << "the game server fixture did not start\n";
    fixture.process.kill();
    fixture.process.waitForFinished();
    return 1;
  }
  fixture.http = *http;
  fixture.ws = *ws;

  QTemporaryDir dir;
  const QString tokenA = dir.filePath(QStringLiteral("a.token"));
  const QString tokenB = dir.filePath(QStringLiteral("b.token"));
  if (!dir.isValid() || !writeFile(tokenA, "token-a\n") || !writeFile(tokenB, "token-b\n")) {
    std::cout << "cannot write the token files\n";
    fixture.process.kill();
    fixture.process.waitForFinished();
    return 1;
  }

  std::mt19937 random(seed);
  int finished = 0;
  int agreed = 0;
  int injected = 0;
  int stale = 0;
  int hung = 0;
  int lost = 0;
  for (int match = 1; match <= matches; ++match) {
    if (matches > 1) std::cout << "match " << match << "\n";
    const MatchResult result =
        playMatch(fixture, harnessPath, game, dropAfter, faults, repeated, random, tokenA, tokenB);
    finished += result.finished ? 1 : 0;
    agreed += result.agreed ? 1 : 0;
    injected += result.faults;
    stale += result.stale;
    hung += result.hung ? 1 : 0;
    lost += result.lost;
    fixture.process.readAll();
  }
  fixture.process.closeWriteChannel();
  fixture.process.kill();
  fixture.process.waitForFinished();
  const bool underFaults = faults > 0 || repeated.everyMs > 0;
  const bool ok = finished == matches && (!underFaults || agreed == matches);
  if (underFaults) {
    std::cout << "matches " << matches << " faults " << injected << " finished " << finished << " agreed " << agreed
              << " stale " << stale << " hung " << hung << " lost " << lost << "\n";
  }
  std::cout << (ok ? "both players finished the match\n" : "the online match failed\n");
  return ok ? 0 : 1;
}
