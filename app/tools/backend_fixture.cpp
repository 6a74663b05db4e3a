// backend_fixture [--lifetime-seconds N] [--user ID] [--profile ID:USERNAME:DISPLAY]...
//
// Runs the loopback fake of the hosted backend (127.0.0.1, a free port) for
// trying the app's sign-in and profile screens by hand. Prints the address and
// the anonymous key to put into SUPABASE_URL / SUPABASE_ANON_KEY, then one
// line per request (method, path, status) and one per browser sign-in with
// the login link sent back ("sign-in USER LINK"), and stops after its lifetime
// (default 10 minutes). Without --user every sign-in is another player with a
// finished profile (Ada, Ben, ...); with it, every sign-in is that user.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include "fake_backend/fake_backend.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription("Loopback fake of the hosted backend (auth and profiles).");
  parser.addHelpOption();
  QCommandLineOption lifetime("lifetime-seconds", "Stop after this many seconds (1..3600).", "N", "600");
  QCommandLineOption user("user", "The user id that every browser sign-in signs in as.", "ID", "user-1");
  QCommandLineOption profile("profile", "A profiles row ID:USERNAME:DISPLAY (repeatable).", "ROW");
  parser.addOptions({lifetime, user, profile});
  parser.process(app);

  bool ok = false;
  const int seconds = parser.value(lifetime).toInt(&ok);
  if (!ok || seconds < 1 || seconds > 3600) {
    QTextStream(stderr) << "backend_fixture: --lifetime-seconds must be 1..3600\n";
    return 2;
  }
  zolv::FakeBackend backend(QStringLiteral("anon-test-key"), seconds * 1000);
  if (!backend.listening()) {
    QTextStream(stderr) << "backend_fixture: could not listen on 127.0.0.1\n";
    return 1;
  }
  if (parser.isSet(user)) {
    backend.setNextUser(parser.value(user), parser.value(user) + QStringLiteral("@example.test"));
  } else {
    backend.signInNewPlayers(zolv::fixturePlayerNames());
  }
  for (const auto& row : parser.values(profile)) {
    const auto parts = row.split(':');
    if (parts.size() != 3) {
      QTextStream(stderr) << "backend_fixture: --profile wants ID:USERNAME:DISPLAY\n";
      return 2;
    }
    backend.putProfile({{"id", parts[0].toStdString()},
                        {"username", parts[1].toStdString()},
                        {"display_name", parts[2].toStdString()},
                        {"avatar_url", nullptr},
                        {"onboarded", false}});
  }
  QTextStream out(stdout);
  out << "SUPABASE_URL=" << backend.url().toString() << "\nSUPABASE_ANON_KEY=" << backend.anonKey() << Qt::endl;
  QObject::connect(&backend, &zolv::FakeBackend::served, [&out](const QByteArray& method, const QString& path, int status) {
    out << method << ' ' << path << ' ' << status << Qt::endl;
  });
  QObject::connect(&backend, &zolv::FakeBackend::loginLinkIssued, [&out](const QString& userId, const QUrl& link) {
    out << "sign-in " << userId << ' ' << link.toEncoded() << Qt::endl;
  });
  QObject::connect(&backend, &zolv::FakeBackend::stopped, &app, &QCoreApplication::quit);
  return app.exec();
}
