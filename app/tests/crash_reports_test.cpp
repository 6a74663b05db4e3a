// Crash reports against a loopback HTTP server the test starts (127.0.0.1,
// closed when the test ends).

#include <gtest/gtest.h>

#include "event_loop_support.h"
#include "fifo_watchdog.h"
#include "loopback_http.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTcpSocket>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

#include <unistd.h>

#include <gmock/gmock.h>

#include <QPushButton>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "sentry_bootstrap.h"
#include "sentry_root_view.h"
#include "shell_services.h"
#include "widgets/chrome/page_stack.h"

namespace zolv::crash_reports_test {
namespace {

using Request = RecordedRequest;

// Thirty-two hex characters used as the DSN public key; each request must carry it as sentry_key.
const QString kKey = QStringLiteral("0123456789abcdef0123456789abcdef");
// A token-shaped text registered for redaction; no report or log line may contain it.
const QString kToken = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.planted-access-token");

// A DSN for project 7 at the test's loopback server, so reports go to /api/7/envelope/ on that
// port.
std::optional<SentryDsn> loopbackDsn(quint16 port) {
  return SentryDsn::parse(QStringLiteral("http://%1@127.0.0.1:%2/7").arg(kKey).arg(port));
}

// Envelope lines are the envelope header, the item header, then the item's JSON on the third line;
// value(2) gives an empty array for a shorter body, which the JSON parse then rejects with an
// exception.
nlohmann::json payloadOf(const QByteArray& envelope) {
  return nlohmann::json::parse(envelope.split('\n').value(2).toStdString());
}

// The error text a finished future failed with, or none when it succeeded.
// An unfinished one is never waited on (the loop that would finish it would
// be blocked): it fails the test.
std::optional<std::string> failureOf(QFuture<void> future) {
  if (!future.isFinished()) {
    ADD_FAILURE() << "the outcome was read before it had finished";
    return std::string("(unfinished)");
  }
  // On a finished future waitForFinished returns at once, rethrowing a stored failure, which is
  // caught as FeedbackError.
  try {
    future.waitForFinished();
  } catch (const FeedbackError& error) {
    return error.what();
  }
  return std::nullopt;
}

TEST(CrashReports, DsnReading) {
  // The user part becomes the public key and the path the project number, which turns into the
  // api/<project>/envelope/ address on the same host.
  const auto dsn = SentryDsn::parse("https://" + kKey + "@o1.ingest.example/42");
  ASSERT_TRUE(dsn);
  EXPECT_EQ(dsn->publicKey, kKey);
  EXPECT_EQ(dsn->envelopeUrl.toString(), "https://o1.ingest.example/api/42/envelope/");
  // An empty DSN, one without a key, a non-numeric project and a scheme other than http or https
  // all parse to nothing.
  EXPECT_FALSE(SentryDsn::parse(""));
  EXPECT_FALSE(SentryDsn::parse("https://o1.ingest.example/42"));
  EXPECT_FALSE(SentryDsn::parse("https://k@h/notanumber"));
  EXPECT_FALSE(SentryDsn::parse("ftp://k@h/1"));
}

// A one-character "token" would blank every "a" of every report and log line:
// texts too short to be secrets are not listed.
TEST(CrashReports, TextsTooShortToBeSecretsAreNotRedacted) {
  CrashReporter reporter(std::nullopt);
  reporter.addRedaction(QStringLiteral("a"));
  reporter.addRedaction(QString(CrashReporter::kMinRedactedChars - 1, u'b'));
  reporter.addRedaction(kToken);
  // Only the long token becomes [redacted]; the one-letter text and the short run of b stay in
  // place.
  EXPECT_EQ(reporter.redact(QStringLiteral("a table bbbbbbb ") + kToken),
            QStringLiteral("a table bbbbbbb [redacted]"));
}

TEST(CrashReports, OneEnvelopePerReportWithTheKeyAndNoSecret) {
  LoopbackHttp http;
  CrashReporter reporter(SentryDsn::parse(QStringLiteral("http://%1@127.0.0.1:%2/7").arg(kKey).arg(http.port())));
  const QString token = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.secret-access-token");
  reporter.addRedaction(token);
  // One message and one exception are captured, with the token in the message text and in a tag
  // value; each becomes its own POST.
  reporter.captureMessage("fatal: voice join failed with " + token, SentryLevel::fatal, {{"area", "voice"}});
  reporter.captureException("std::runtime_error", "bad state", SentryLevel::error, {{"token", token}});
  spinUntil([&] { return http.requests.size() >= 2; });
  ASSERT_EQ(http.requests.size(), 2u);
  for (const Request& request : http.requests) {
    EXPECT_TRUE(request.head.startsWith("POST /api/7/envelope/ HTTP/1.1"));
    EXPECT_TRUE(request.head.contains("sentry_key=" + kKey.toUtf8()));
    // Neither body holds the token, whether it came in through the text or through a tag.
    EXPECT_FALSE(request.body.contains(token.toUtf8()));
    const QList<QByteArray> lines = request.body.split('\n');
    ASSERT_GE(lines.size(), 3);
    const auto item = nlohmann::json::parse(lines[1].toStdString());
    EXPECT_EQ(item["type"], "event");
    // The item header's length must equal the byte size of the payload line.
    EXPECT_EQ(item["length"].get<qsizetype>(), lines[2].size());
  }
  const auto first = nlohmann::json::parse(http.requests[0].body.split('\n')[2].toStdString());
  EXPECT_EQ(first["level"], "fatal");
  EXPECT_EQ(first["message"]["formatted"], "fatal: voice join failed with [redacted]");
  EXPECT_EQ(first["tags"]["area"], "voice");
  // redact also works on any text, keeping what surrounds the token.
  EXPECT_EQ(reporter.redact("Bearer " + token), "Bearer [redacted]");
}

TEST(CrashReports, WithoutADsnNothingLeaves) {
  LoopbackHttp http;
  CrashReporter reporter(std::nullopt);
  int sent = 0;
  // sent counts delivered reports; with no DSN none is even tried.
  QObject::connect(&reporter, &CrashReporter::sent, [&] { ++sent; });
  reporter.captureMessage("nothing leaves");
  // One turn of the event loop lets anything queued go out before counting.
  QCoreApplication::processEvents();
  EXPECT_EQ(sent, 0);
  EXPECT_TRUE(http.requests.empty());
}

TEST(CrashReports, AnExceptionInAHandlerIsReportedAndTheAppGoesOn) {
  LoopbackHttp http;
  CrashReporter reporter(SentryDsn::parse(QStringLiteral("http://%1@127.0.0.1:%2/7").arg(kKey).arg(http.port())));
  // deliverReporting returns false when the handler throws and reports the exception; otherwise it
  // returns the handler's result and sends nothing, hence one request in all.
  EXPECT_FALSE(deliverReporting(reporter, []() -> bool { throw std::runtime_error("slot broke"); }));
  EXPECT_TRUE(deliverReporting(reporter, [] { return true; }));
  spinUntil([&] { return !http.requests.empty(); });
  ASSERT_EQ(http.requests.size(), 1u);
  EXPECT_TRUE(http.requests[0].body.contains("slot broke"));
}

TEST(CrashReports, AFatalEndLeavesAnOutboxTheNextStartSends) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  LoopbackHttp http;
  const auto dsn = SentryDsn::parse(QStringLiteral("http://%1@127.0.0.1:%2/7").arg(kKey).arg(http.port()));
  {
    // The block plays the dying run: the fatal report is only written to the outbox, and no
    // request is made, not even when the reporter is destroyed.
    CrashReporter dying(dsn);
    dying.setOutbox(dir.path());
    dying.keepFatalInOutbox("qFatal", "fatal: the table state is \"broken\" — line 1\nline 2");
  }
  EXPECT_TRUE(http.requests.empty());
  CrashReporter next(dsn);
  next.setOutbox(dir.path());
  // sendOutbox returns how many envelopes it sent; the second call's 0 shows a sent envelope is
  // removed from the folder.
  EXPECT_EQ(next.sendOutbox(), 1);
  spinUntil([&] { return !http.requests.empty(); });
  ASSERT_EQ(http.requests.size(), 1u);
  const auto event = nlohmann::json::parse(http.requests[0].body.split('\n')[2].toStdString());
  // Quotes, the em dash and the newline survive the trip through the file.
  EXPECT_EQ(event["exception"]["values"][0]["value"], "fatal: the table state is \"broken\" — line 1\nline 2");
  EXPECT_EQ(next.sendOutbox(), 0);
}

// A fatal end with a cause longer than the outbox reads (a long message, a
// dump of state) still leaves a report the next start sends: the cause is
// cut, at a character's end and marked, so the envelope fits.
TEST(CrashReports, ALongCauseIsCutToFitTheOutboxAndSent) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  LoopbackHttp http;
  const auto dsn = loopbackDsn(http.port());
  // Three-byte characters and escaped control characters, three times the bound.
  // (Each piece is six bytes of UTF-8.)
  const QString cause = QStringLiteral("fatal: ") + QStringLiteral("\u2014\x01" "ab").repeated(
                                                        static_cast<qsizetype>(CrashReporter::kMaxOutboxEnvelopeBytes / 2));
  {
    CrashReporter dying(dsn);
    dying.setOutbox(dir.path());
    // Breadcrumbs up to the limit, 2000 characters each, also take room in the envelope, so the
    // cause has to be cut harder to fit.
    for (int i = 0; i < CrashReporter::kBreadcrumbLimit; ++i) dying.addBreadcrumb("ui", QString(2000, u'b'));
    dying.keepFatalInOutbox("qFatal", cause);
  }
  const QStringList kept = QDir(dir.path()).entryList({"*.envelope"}, QDir::Files);
  ASSERT_EQ(kept.size(), 1);
  // The file on disk already fits the outbox bound, and so does the body sent from it.
  EXPECT_LE(QFileInfo(QDir(dir.path()).filePath(kept[0])).size(), CrashReporter::kMaxOutboxEnvelopeBytes);
  CrashReporter next(dsn);
  next.setOutbox(dir.path());
  EXPECT_EQ(next.sendOutbox(), 1);
  spinUntil([&] { return !http.requests.empty(); });
  ASSERT_EQ(http.requests.size(), 1u);
  const QByteArray& body = http.requests[0].body;
  EXPECT_LE(body.size(), CrashReporter::kMaxOutboxEnvelopeBytes);
  const auto event = payloadOf(body);
  const std::string value = event["exception"]["values"][0]["value"];
  EXPECT_GT(value.size(), 100000u);
  EXPECT_TRUE(value.starts_with("fatal: \u2014\x01" "ab")) << value.substr(0, 40);
  EXPECT_TRUE(value.ends_with(" [cut]")) << value.substr(value.size() - 40);
  // Every breadcrumb is kept, so the room was made by cutting the cause, not by dropping
  // breadcrumbs.
  EXPECT_EQ(event["breadcrumbs"]["values"].size(), static_cast<std::size_t>(CrashReporter::kBreadcrumbLimit));
}

// Only envelopes this app wrote are sent: a link in the outbox (or an outbox
// folder that is a link) would post another file's bytes to the report
// address. The links go; their targets are neither read nor touched.
TEST(CrashReports, TheOutboxNeverSendsOrWritesThroughALink) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  LoopbackHttp http;
  const auto dsn = loopbackDsn(http.port());
  const QString secret = dir.filePath("secret.txt");
  {
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a crash report");
  }
  const QString outbox = dir.filePath("outbox");
  ASSERT_TRUE(QDir().mkpath(outbox));
  // A link to a real file and a link to a missing one, both named like envelopes.
  ASSERT_TRUE(QFile::link(secret, QDir(outbox).filePath("planted.envelope")));
  ASSERT_TRUE(QFile::link(dir.filePath("gone.txt"), QDir(outbox).filePath("dangling.envelope")));
  {
    CrashReporter dying(dsn);
    dying.setOutbox(outbox);
    dying.keepFatalInOutbox("qFatal", "a real fatal end");
  }
  CrashReporter next(dsn);
  next.setOutbox(outbox);
  // Only the reporter's own envelope counts as sent; the two links are removed without being
  // followed.
  EXPECT_EQ(next.sendOutbox(), 1);
  spinUntil([&] { return !http.requests.empty(); });
  ASSERT_EQ(http.requests.size(), 1u);
  EXPECT_TRUE(http.requests[0].body.contains("a real fatal end"));
  // isSymLink is false once the link has been deleted.
  EXPECT_FALSE(QFileInfo(QDir(outbox).filePath("planted.envelope")).isSymLink());
  EXPECT_FALSE(QFileInfo(QDir(outbox).filePath("dangling.envelope")).isSymLink());

  // An outbox folder that is a link: nothing is written through it at a
  // fatal end, and the next start removes the link and sends nothing of it.
  const QString elsewhere = dir.filePath("elsewhere");
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  ASSERT_TRUE(QFile::copy(secret, QDir(elsewhere).filePath("old.envelope")));
  const QString linked = dir.filePath("linked-outbox");
  ASSERT_TRUE(QFile::link(elsewhere, linked));
  CrashReporter dying(dsn);
  dying.setOutbox(linked);
  dying.keepFatalInOutbox("qFatal", "not through the link");
  // The fatal report is not written into the linked folder: it still holds only the old file.
  EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files), QStringList{"old.envelope"});
  // The linked outbox yields nothing to send; the link itself is removed while the folder it
  // pointed at keeps its file.
  EXPECT_EQ(dying.sendOutbox(), 0);
  EXPECT_FALSE(QFileInfo(linked).isSymLink());
  EXPECT_TRUE(QFile::exists(QDir(elsewhere).filePath("old.envelope")));
  QFile kept(secret);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "not a crash report");
  // A short wait gives any stray request time to arrive before the count is checked.
  QTest::qWait(100);
  EXPECT_EQ(http.requests.size(), 1u);
}

// What an earlier run could not have written is not sent, and nothing of it
// is read: a hard link to a file outside (its bytes stay where they are), an
// envelope larger than any report, a FIFO (whose open would wait for a
// writer for good). Each goes; the report beside them is sent.
TEST(CrashReports, TheOutboxSendsOnlyRegularEnvelopesOfItsOwnSize) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  LoopbackHttp http;
  const auto dsn = loopbackDsn(http.port());
  const QString outbox = dir.filePath("outbox");
  ASSERT_TRUE(QDir().mkpath(outbox));
  const QByteArray secretBytes = "token=not a crash report\n";
  const QString secret = dir.filePath("secret.txt");
  {
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(secretBytes);
  }
  const QString hardLink = QDir(outbox).filePath("linked.envelope");
  // ::link makes a hard link, which isSymLink cannot tell from an ordinary file; it shares the
  // secret's bytes under an envelope name.
  ASSERT_EQ(::link(QFile::encodeName(secret).constData(), QFile::encodeName(hardLink).constData()), 0);
  const QString big = QDir(outbox).filePath("big.envelope");
  {
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte larger than the biggest envelope the reporter keeps.
    file.write(QByteArray(CrashReporter::kMaxOutboxEnvelopeBytes + 1, 'x'));
  }
  const QString fifo = QDir(outbox).filePath("fifo.envelope");
  ASSERT_TRUE(testing_support::makeFifo(fifo));
  {
    CrashReporter dying(dsn);
    dying.setOutbox(outbox);
    dying.keepFatalInOutbox("qFatal", "a real fatal end");
  }
  // The watchdog covers only the sendOutbox call and is expected not to fire, so that call must
  // not wait on the FIFO.
  testing_support::FifoWatchdog watchdog({fifo});
  CrashReporter next(dsn);
  next.setOutbox(outbox);
  EXPECT_EQ(next.sendOutbox(), 1);
  watchdog.stop();
  EXPECT_FALSE(watchdog.fired());
  spinUntil([&] { return !http.requests.empty(); });
  QTest::qWait(100);
  ASSERT_EQ(http.requests.size(), 1u);
  EXPECT_TRUE(http.requests[0].body.contains("a real fatal end"));
  // QDir::System also lists FIFOs, so an empty list means the hard link, the large file, the FIFO
  // and the sent envelope are all gone.
  EXPECT_TRUE(QDir(outbox).entryList(QDir::Files | QDir::System).isEmpty());
  QFile kept(secret);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  // Removing the hard link leaves the secret file's bytes where they were.
  EXPECT_EQ(kept.readAll(), secretBytes);
}

// A start sends a bounded number of envelopes, the newest first; the rest
// wait for later starts.
TEST(CrashReports, AFullOutboxIsSentAFewEnvelopesPerStart) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  LoopbackHttp http;
  const auto dsn = loopbackDsn(http.port());
  // 3000 old envelopes plus the newest one make total + 1 files.
  const int total = 3000;
  for (int i = 0; i < total; ++i) {
    QFile file(dir.filePath(QStringLiteral("%1.envelope").arg(i)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{}\n{\"type\":\"event\"}\nold " + QByteArray::number(i) + "\n");
  }
  {
    // Written a moment later than the rest, whatever the clock's grain.
    QFile newest(dir.filePath("newest.envelope"));
    ASSERT_TRUE(newest.open(QIODevice::WriteOnly));
    newest.write("{}\n{\"type\":\"event\"}\nthe newest end\n");
    ASSERT_TRUE(newest.flush());
    ASSERT_TRUE(newest.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime));
  }
  CrashReporter reporter(dsn);
  reporter.setOutbox(dir.path());
  const int bound = CrashReporter::kMaxOutboxSendsPerStart;
  // One start sends exactly kMaxOutboxSendsPerStart envelopes, the newest among them.
  EXPECT_EQ(reporter.sendOutbox(), bound);
  spinUntil([&] { return http.requests.size() >= static_cast<std::size_t>(bound); });
  QTest::qWait(100);
  ASSERT_EQ(http.requests.size(), static_cast<std::size_t>(bound));
  EXPECT_TRUE(std::any_of(http.requests.begin(), http.requests.end(),
                          [](const Request& r) { return r.body.contains("the newest end"); }));
  // Sent envelopes are removed: the 3001 files drop to 3001 − bound, and a second start removes
  // bound more.
  EXPECT_EQ(QDir(dir.path()).entryList({"*.envelope"}, QDir::Files).size(), total + 1 - bound);
  EXPECT_EQ(reporter.sendOutbox(), bound);
  EXPECT_EQ(QDir(dir.path()).entryList({"*.envelope"}, QDir::Files).size(), total + 1 - 2 * bound);
}

// status is the status line the loopback server answers with, failure the expected error text or
// none on success, and requests how many posts reach the server.
struct FeedbackCase {
  const char* name;
  bool withDsn;
  QString message;
  QByteArray status;
  std::optional<std::string> failure;
  std::size_t requests;
};

TEST(CrashReports, FeedbackGoesOutAsOneFeedbackEnvelopeOrSaysWhyNot) {
  // A blank message and a build without a DSN fail before any request; a 429 answer still takes
  // one request, and its code appears in the error.
  const std::vector<FeedbackCase> cases{
      {"accepted", true, "The cut button froze " + kToken, "200 OK", std::nullopt, 1},
      {"refused by the service", true, "Hello", "429 Too Many Requests", "Feedback could not be sent (429).", 1},
      {"blank message", true, "  \n ", "200 OK", "Please write your feedback first.", 0},
      {"no DSN in this build", false, "Hello", "200 OK", "Feedback can't be sent from this build.", 0},
  };
  for (const FeedbackCase& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackHttp http(c.status);
    CrashReporter reporter(c.withDsn ? loopbackDsn(http.port()) : std::nullopt);
    // canSendFeedback follows whether there is a DSN.
    EXPECT_EQ(reporter.canSendFeedback(), c.withDsn);
    reporter.addRedaction(kToken);
    QFuture<void> sending = reporter.sendFeedback({c.message, "  Ana ", "ana@example.org"});
    // Even a refusal known at once arrives through the event loop.
    EXPECT_FALSE(sending.isFinished());
    spinUntil([&] { return sending.isFinished(); });
    ASSERT_TRUE(sending.isFinished());
    EXPECT_EQ(failureOf(sending), c.failure);
    ASSERT_EQ(http.requests.size(), c.requests);
    if (c.requests == 0) continue;
    const Request& request = http.requests[0];
    EXPECT_TRUE(request.head.startsWith("POST /api/7/envelope/ HTTP/1.1"));
    EXPECT_TRUE(request.head.contains("sentry_key=" + kKey.toUtf8()));
    EXPECT_FALSE(request.body.contains(kToken.toUtf8()));
    // The item header marks the item as feedback rather than event.
    EXPECT_EQ(nlohmann::json::parse(request.body.split('\n')[1].toStdString())["type"], "feedback");
    const auto feedback = payloadOf(request.body)["contexts"]["feedback"];
    // The message is trimmed and redacted and the name trimmed; the email passes through as given.
    EXPECT_EQ(feedback["message"], c.message.trimmed().replace(kToken, "[redacted]").toStdString());
    EXPECT_EQ(feedback["name"], "Ana");
    EXPECT_EQ(feedback["contact_email"], "ana@example.org");
  }
}

TEST(CrashReports, FeedbackWithoutTheServiceReachableFails) {
  quint16 closedPort = 0;
  {
    // Listening on port 0 lets the system pick a free port; the probe closes when the block ends,
    // leaving a port nothing answers on.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    closedPort = probe.serverPort();
  }
  CrashReporter reporter(loopbackDsn(closedPort));
  QFuture<void> sending = reporter.sendFeedback({"Hello", {}, {}});
  spinUntil([&] { return sending.isFinished(); });
  // A connection that cannot be made gives the connection message, not a status code.
  EXPECT_EQ(failureOf(sending), "Feedback could not be sent. Check your connection and try again.");
}

TEST(CrashReports, TappedControlsInsideTheRootViewBecomeBreadcrumbs) {
  CrashReporter reporter(std::nullopt);
  reporter.addRedaction(kToken);
  auto* root = new QWidget;
  auto* layout = new QVBoxLayout(root);
  auto* play = new QPushButton("Play offline");
  auto* named = new QPushButton;
  named->setAccessibleName("Copy " + kToken);
  auto* plain = new QLabel("just text");
  layout->addWidget(play);
  layout->addWidget(named);
  layout->addWidget(plain);
  // wrapWithSentry puts root inside a view that watches clicks; the view's root() is the widget it
  // was given.
  std::unique_ptr<SentryRootView> view(wrapWithSentry(root, reporter));
  EXPECT_EQ(view->root(), root);
  view->resize(300, 200);
  view->show();
  QPushButton outside("Outside");
  outside.show();
  // Four clicks: the button with text, the label, a button outside the view, and the button with
  // only an accessible name.
  QTest::mouseClick(play, Qt::LeftButton);
  QTest::mouseClick(plain, Qt::LeftButton);
  QTest::mouseClick(&outside, Qt::LeftButton);
  QTest::mouseClick(named, Qt::LeftButton);
  // An envelope built around an empty event is used only to read the breadcrumbs the reporter
  // would attach.
  const auto crumbs = payloadOf(reporter.envelope(nlohmann::ordered_json::object()))["breadcrumbs"]["values"];
  // Only the two buttons inside the view count: the label is not a control, and outside lies
  // beyond the root view.
  ASSERT_EQ(crumbs.size(), 2u);
  EXPECT_EQ(crumbs[0]["category"], "ui.click");
  EXPECT_EQ(crumbs[0]["message"], "Play offline");
  // The accessible name stands in when a button has no text, redacted like any report text.
  EXPECT_EQ(crumbs[1]["message"], "Copy [redacted]");
  // Adding limit + 5 more keeps only the newest kBreadcrumbLimit, dropping both clicks and the
  // first five numbers, so the last one kept is limit + 4.
  for (int i = 0; i < CrashReporter::kBreadcrumbLimit + 5; ++i) reporter.addBreadcrumb("ui.click", QString::number(i));
  const auto kept = payloadOf(reporter.envelope(nlohmann::ordered_json::object()))["breadcrumbs"]["values"];
  ASSERT_EQ(kept.size(), static_cast<std::size_t>(CrashReporter::kBreadcrumbLimit));
  EXPECT_EQ(kept.back()["message"], std::to_string(CrashReporter::kBreadcrumbLimit + 4));
}

TEST(CrashReports, PagesOfTheRootStackBecomeBreadcrumbs) {
  CrashReporter reporter(std::nullopt);
  auto* stack = new PageStack;
  // sentryNavigatorKey is shared; attaching the stack turns its pushes and removals into
  // navigation breadcrumbs, and it is detached again before the test ends.
  sentryNavigatorKey().attach(stack);
  std::unique_ptr<SentryRootView> view(wrapWithSentry(stack, reporter));
  auto* home = new QWidget;
  home->setObjectName("home");
  stack->push(home);
  stack->push(new QLabel("lobby"));
  stack->pop();
  sentryNavigatorKey().attach(nullptr);
  std::vector<std::string> messages;
  const auto crumbs = payloadOf(reporter.envelope(nlohmann::ordered_json::object()))["breadcrumbs"]["values"];
  for (const auto& crumb : crumbs) {
    EXPECT_EQ(crumb["category"], "navigation");
    messages.push_back(crumb["message"]);
  }
  // A page is named by its objectName, or else by its class name, so the label shows as QLabel; a
  // pop is recorded as remove.
  EXPECT_EQ(messages, (std::vector<std::string>{"push home", "push QLabel", "remove QLabel"}));
}

TEST(CrashReports, EveryTokenTheAccountCodeHoldsIsRedacted) {
  // backendSetup feeds each secret of the account code into the shared crashReporter's redactions,
  // and its mayCarryToken lets tokens go only over https.
  const BackendSetup setup = ShellServices::backendSetup(nullptr);
  ASSERT_TRUE(setup.addSecret);
  setup.addSecret(kToken);
  EXPECT_EQ(crashReporter().redact("Bearer " + kToken), "Bearer [redacted]");
  EXPECT_FALSE(setup.mayCarryToken("http://example.org"));
  EXPECT_TRUE(setup.mayCarryToken("https://example.org"));
}

// A fatal end in a child process: the test binary runs the test again up to
// the fatal statement. Parent and child find the same outbox folder (named
// from the test binary and the case), and the child's DSN is never contacted:
// it only writes the outbox, which the parent then sends as the next start.
void throwAndTerminate() {
  try {
    // terminate is called from the catch while the exception is still current, and the report's
    // value is that exception's message.
    throw std::runtime_error(("table state broken near " + kToken).toStdString());
  } catch (...) {
    std::terminate();
  }
}

// qFatal with the token in its text.
void failFatally() { qFatal("table state broken near %s", qUtf8Printable(kToken)); }

void expectFatalEndInAChildReported(void (*die)(), const char* type) {
  // The threadsafe style runs the test binary again for the child, so the child repeats this setup
  // before it reaches the statement.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The folder name comes from a hash of the binary's path and the type, so parent and child both
  // compute the same one.
  const QString outbox = QDir::temp().filePath(
      QStringLiteral("zolv-fatal-%1-%2")
          .arg(qHash(QCoreApplication::applicationFilePath()), 0, 16)
          .arg(QString::fromLatin1(type)));
  // Leftovers from an earlier run are removed so exactly one envelope is found.
  QDir(outbox).removeRecursively();
  // The static reporter outlives the statement, so the handlers still have it when the child dies;
  // the matchers require the child's output to show the warning redacted and never the token.
  EXPECT_DEATH(
      {
        static CrashReporter dying(SentryDsn::parse("http://" + kKey + "@127.0.0.1:9/7"));
        dying.setOutbox(outbox);
        dying.addRedaction(kToken);
        installReportingHandlers(dying);
        qWarning("signed in with %s", qUtf8Printable(kToken));
        die();
      },
      ::testing::AllOf(::testing::HasSubstr("signed in with [redacted]"),
                       ::testing::Not(::testing::HasSubstr(kToken.toStdString()))));
  // In the parent, a new reporter on the same outbox plays the next start.
  LoopbackHttp http;
  CrashReporter next(loopbackDsn(http.port()));
  next.setOutbox(outbox);
  EXPECT_EQ(next.sendOutbox(), 1);
  spinUntil([&] { return !http.requests.empty(); });
  // The outbox is removed before the assertions, so a failing one leaves nothing behind in the
  // temporary folder.
  QDir(outbox).removeRecursively();
  ASSERT_EQ(http.requests.size(), 1u);
  EXPECT_TRUE(http.requests[0].head.contains("sentry_key=" + kKey.toUtf8()));
  EXPECT_FALSE(http.requests[0].body.contains(kToken.toUtf8()));
  const auto event = payloadOf(http.requests[0].body);
  EXPECT_EQ(event["level"], "fatal");
  // The exception type names how the child ended, as terminate or qFatal.
  EXPECT_EQ(event["exception"]["values"][0]["type"], type);
  EXPECT_EQ(event["exception"]["values"][0]["value"], "table state broken near [redacted]");
}

TEST(CrashReports, TerminateInAChildLeavesAReportTheNextStartSends) {
  expectFatalEndInAChildReported(throwAndTerminate, "terminate");
}

TEST(CrashReports, QFatalInAChildLeavesAReportTheNextStartSends) {
  expectFatalEndInAChildReported(failFatally, "qFatal");
}

// Without a report address nothing is kept, but the end is still told: one
// line with the cause (redacted) and the status 1 of a failure, not an
// abort's.
TEST(CrashReports, TerminateWithoutAReportAddressSaysWhyAndExitsWithOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Without a DSN the handler still prints one line with the redacted cause and exits with status
  // 1; the brackets are escaped because the expected output is a regular expression.
  EXPECT_EXIT(
      {
        static CrashReporter quiet(std::nullopt);
        quiet.addRedaction(kToken);
        installReportingHandlers(quiet);
        throwAndTerminate();
      },
      ::testing::ExitedWithCode(1), "Zolv stopped: table state broken near \\[redacted\\]");
}

}  // namespace
}  // namespace zolv::crash_reports_test
