// The backend client against the loopback fake backend: the browser sign-in
// through the login link, the stored session, refresh on a hand-stepped
// clock, sign-out, metadata and the REST calls.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrlQuery>

#include "auth/backend_session.h"
#include "auth/pkce.h"
#include "auth/session_store.h"
#include "auth_test_support.h"
#include "offline_store_test_support.h"
#include "platform/stored_files.h"

namespace zolv::auth_backend_client_test {
namespace {

using testing_support::AuthRig;
using testing_support::waitFor;
using testing_support::waitUntil;

// Tests of BackendClient, FileSessionStore and the PKCE and REST helpers. Most tests build an
// AuthRig, which gives a fake backend, a hand-stepped clock, the URLs the client asked to open,
// the auth events, the values put on the redaction list and the stored session text. Store tests
// point FileSessionStore at temporary folders and plant links, folders or files where the session
// file goes. queryValue decodes one query item. failureOf turns a finished future into an
// exception_ptr. Table-driven tests build a fresh rig per case, so no state carries between cases.
QString queryValue(const QString& query, const QString& name) {
  // Decoding fully lets percent-encoded values be compared as plain text.
  return QUrlQuery(query).queryItemValue(name, QUrl::FullyDecoded);
}

// Returns null on success, the thrown exception on failure, and a made-up exception plus a test
// failure if the wait runs out.
std::exception_ptr failureOf(QFuture<void> future) {
  // Never waited on with the event loop blocked: an unfinished request fails
  // the test.
  if (!waitFor(future)) {
    ADD_FAILURE() << "the request did not finish within the bound";
    // Returns a non-null value so callers still treat the request as failed.
    return std::make_exception_ptr(std::runtime_error("(unfinished)"));
  }
  try {
    // waitForFinished rethrows whatever exception the future stored.
    future.waitForFinished();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

TEST(AuthBackendClient, PkceChallengeIsTheHashOfTheVerifier) {
  const QByteArray verifier = makePkceVerifier();
  // Each verifier is 43 characters long, and two calls give different values.
  EXPECT_EQ(verifier.size(), 43);
  EXPECT_NE(verifier, makePkceVerifier());
  // The RFC 7636 example pair.
  EXPECT_EQ(pkceChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            QByteArray("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
}

TEST(AuthBackendClient, BrowserSignInExchangesTheCodeWithTheMatchingVerifier) {
  AuthRig rig;
  rig.backend.setNextUser(QStringLiteral("u-42"), QStringLiteral("ada@example.test"));
  ASSERT_TRUE(rig.signIn());

  // Exactly one URL was opened, the authorize page.
  ASSERT_EQ(rig.opened.size(), 1u);
  const QUrl address = rig.opened.front();
  EXPECT_EQ(address.path(), QStringLiteral("/auth/v1/authorize"));
  const QString query = address.query(QUrl::FullyEncoded);
  EXPECT_EQ(queryValue(query, "provider"), QStringLiteral("google"));
  EXPECT_EQ(queryValue(query, "redirect_to"), QStringLiteral("playzolv://login-callback"));
  // The challenge method is sent in lower case, exactly as written here.
  EXPECT_EQ(queryValue(query, "code_challenge_method"), QStringLiteral("s256"));

  const auto exchanges = rig.backend.requestsTo("/auth/v1/token");
  ASSERT_EQ(exchanges.size(), 1u);
  // The code exchange is a POST to the token endpoint with grant_type=pkce in its query.
  EXPECT_EQ(exchanges[0].query, QStringLiteral("grant_type=pkce"));
  const auto body = nlohmann::json::parse(exchanges[0].body.toStdString());
  // Hashing the verifier sent in the exchange must give the challenge from the authorize URL,
  // which shows the verifier from this same sign-in was used.
  EXPECT_EQ(pkceChallenge(QByteArray::fromStdString(body["code_verifier"].get<std::string>())),
            queryValue(query, "code_challenge").toLatin1());
  // The exchange carries the anon key in the apikey header.
  EXPECT_EQ(exchanges[0].headers.at("apikey"), rig.backend.anonKey().toUtf8());

  EXPECT_EQ(rig.events, std::vector<AuthEvent>{AuthEvent::signedIn});
  EXPECT_EQ(rig.client->session()->user.id, QStringLiteral("u-42"));
  EXPECT_EQ(rig.client->session()->user.email, QStringLiteral("ada@example.test"));
  // The pending sign-in is cleared once the exchange succeeds.
  EXPECT_FALSE(rig.client->signInPending());
  // Both tokens went onto the redaction list.
  EXPECT_EQ(rig.secrets, (std::vector<QString>{rig.client->session()->accessToken, rig.client->session()->refreshToken}));
}

// The fixtures' backend: every browser sign-in is another person with an
// onboarded profile, and the link it sends back to the app is told.
TEST(AuthBackendClient, WithNewPlayersEachSignInIsAnotherOnboardedPerson) {
  AuthRig rig;
  // Only two names are given, so the third sign-in gets a generated name.
  rig.backend.signInNewPlayers({QStringLiteral("Ada"), QStringLiteral("Ben")});
  std::vector<std::pair<QString, QUrl>> links;
  QObject::connect(&rig.backend, &FakeBackend::loginLinkIssued,
                   [&](const QString& user, const QUrl& link) { links.emplace_back(user, link); });
  std::vector<QString> ids;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(rig.signIn());
    ids.push_back(rig.client->session()->user.id);
    // A restart between sign-ins makes each one a fresh run on the same backend.
    rig.restart();
  }
  EXPECT_EQ(ids, (std::vector<QString>{"player-1", "player-2", "player-3"}));
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[1].first, QStringLiteral("player-2"));
  EXPECT_EQ(links[1].second.scheme(), QStringLiteral("playzolv"));
  EXPECT_TRUE(QUrlQuery(links[1].second).hasQueryItem(QStringLiteral("code")));
  const struct {
    const char* id;
    const char* name;
    const char* username;
  } rows[] = {{"player-1", "Ada", "ada1"}, {"player-2", "Ben", "ben2"}, {"player-3", "Player 3", "player33"}};
  for (const auto& row : rows) {
    const auto profile = rig.backend.profile(QString::fromLatin1(row.id));
    ASSERT_TRUE(profile.has_value()) << row.id;
    EXPECT_EQ((*profile)["display_name"], row.name);
    EXPECT_EQ((*profile)["username"], row.username);
    EXPECT_EQ((*profile)["onboarded"], true);
  }
}

TEST(AuthBackendClient, LoginLinksThatDoNotCountChangeNothing) {
  struct Case {
    const char* name;
    bool pending;
    const char* link;
  };
  // Each case must send no token request, set no session and emit no event.
  const Case cases[] = {
      {"no sign-in pending", false, "playzolv://login-callback?code=abc"},
      {"tokens in the link", true, "playzolv://login-callback#access_token=evil&refresh_token=evil"},
      {"tokens in the query", true, "playzolv://login-callback?access_token=evil"},
      {"another link", true, "playzolv://join?code=abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh rig per case keeps one case's pending sign-in from leaking into the next.
    AuthRig rig;
    if (c.pending) {
      // Starts a sign-in without waiting, so only the pending state is set.
      rig.client->beginOAuthSignIn(QStringLiteral("google"));
    }
    rig.client->handleLoginLink(QUrl(QString::fromLatin1(c.link)));
    // Gives any exchange the link might have queued a chance to run.
    QCoreApplication::processEvents();
    EXPECT_TRUE(rig.backend.requestsTo("/auth/v1/token").empty());
    EXPECT_FALSE(rig.client->session().has_value());
    EXPECT_TRUE(rig.events.empty());
  }
}

TEST(AuthBackendClient, AReplayedCodeIsRefusedAndLeavesTheRunSignedOut) {
  AuthRig rig;
  // This run's sign-in is started and its link taken from the fake browser, but the link is never
  // delivered here.
  waitFor(rig.client->signInWithOAuth(QStringLiteral("google")));
  const QUrl link = rig.followInBrowser(rig.opened.back());
  // Another run's sign-in (a different verifier) gets the same link.
  AuthRig other;
  other.client->beginOAuthSignIn(QStringLiteral("google"));
  other.client->handleLoginLink(link);
  // The exchange does reach the backend once, but the code belongs to another verifier and is
  // refused.
  ASSERT_TRUE(waitUntil([&] { return other.backend.requestsTo("/auth/v1/token").size() == 1; }));
  // Handles the refused reply before the checks.
  QCoreApplication::processEvents();
  EXPECT_FALSE(other.client->session().has_value());
  EXPECT_TRUE(other.events.empty());
}

TEST(AuthBackendClient, TheSessionSurvivesARestart) {
  AuthRig rig;
  ASSERT_TRUE(rig.signIn());
  const QString userId = rig.client->session()->user.id;
  // The new run loads the stored session from the rig's store.
  rig.restart();
  ASSERT_TRUE(rig.client->session().has_value());
  EXPECT_EQ(rig.client->session()->user.id, userId);
}

TEST(AuthBackendClient, TheSessionFileIsOwnerOnly) {
  QTemporaryDir dir;
  FileSessionStore store(dir.filePath("auth/session.json"));
  store.save("{\"secret\":1}");
  // The ReadUser and WriteUser bits are masked out of the result; what remains must be exactly
  // owner read and write.
  EXPECT_EQ(QFile::permissions(store.path()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_EQ(store.load(), std::optional<std::string>("{\"secret\":1}"));
  store.clear();
  // clear() deletes the file.
  EXPECT_FALSE(QFile::exists(store.path()));
}

// The session file is never read or written through a link (the file's own,
// or a linked folder below the data folder): a save removes the link, leaves
// its target byte for byte and with its mode, and writes an owner-only file.
TEST(AuthBackendClient, TheSessionFileIsNeverWrittenThroughALink) {
  // The same checks run with the session file itself linked and with its auth folder linked.
  for (const bool linkTheFolder : {false, true}) {
    SCOPED_TRACE(linkTheFolder ? "a linked folder" : "a linked file");
    QTemporaryDir dir;
    const QString decoyFolder = dir.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(decoyFolder));
    const QString decoy = decoyFolder + "/session.json";
    const QByteArray decoyContent = "root:x:0:0:root:/root:/bin/bash\n";
    QFile out(decoy);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(decoyContent);
    out.close();
    const auto decoyMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                           QFileDevice::ReadOther;
    // The decoy gets its own mode, including group and other read bits, so a change to it would
    // show.
    ASSERT_TRUE(QFile::setPermissions(decoy, decoyMode));
    const QString root = dir.filePath("data");
    ASSERT_TRUE(QDir().mkpath(linkTheFolder ? root : root + "/auth"));
    const QString linkPath = linkTheFolder ? root + "/auth" : root + "/auth/session.json";
    ASSERT_TRUE(QFile::link(linkTheFolder ? decoyFolder : decoy, linkPath));
    // The data folder is passed as the root, so links below it are checked.
    FileSessionStore store(root + "/auth/session.json", root);
    // A file reached through the link is not read.
    EXPECT_FALSE(store.load());  // not read through the link
    store.save("{\"refresh_token\":\"r2\"}");
    QFile target(decoy);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), decoyContent);
    EXPECT_EQ(QFile::permissions(decoy) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), decoyMode);
    // No new file appeared beside the decoy.
    EXPECT_EQ(QDir(decoyFolder).entryList(QDir::Files), QStringList{"session.json"});
    // The link was replaced by a real file or folder.
    EXPECT_FALSE(QFileInfo(linkPath).isSymbolicLink());
    EXPECT_EQ(store.load(), std::optional<std::string>("{\"refresh_token\":\"r2\"}"));
    EXPECT_EQ(QFile::permissions(store.path()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
}

// A folder in the session file's place (it may hold the player's files) is
// moved aside whole by the next save, with one line, and the player is told
// where it went; the session is then written and read back. A folder of that
// name in a linked folder's target is none of ours: the linked folder goes,
// and the target stays as it was.
TEST(AuthBackendClient, AFolderInTheSessionFilesPlaceIsMovedAsideBySaving) {
  for (const bool linkTheFolder : {false, true}) {
    SCOPED_TRACE(linkTheFolder ? "in a linked folder's target" : "in the data folder");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath("data");
    const QString elsewhere = dir.filePath("elsewhere");
    const QString path = root + "/auth/session.json";
    // In the linked case the folder sits in the link's target, not below the data folder.
    const QString folder = linkTheFolder ? elsewhere + "/session.json" : path;
    ASSERT_TRUE(QDir().mkpath(folder));
    {
      QFile notes(folder + "/notes.txt");
      ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
      notes.write("the player's");
    }
    if (linkTheFolder) {
      ASSERT_TRUE(QDir().mkpath(root));
      ASSERT_TRUE(QFile::link(elsewhere, root + "/auth"));
    }
    // Drains notices left by earlier tests so the checks below see only this save's notices.
    KeptFileNotices::instance().take();
    testing_support::LogCapture log;
    FileSessionStore store(path, root);
    EXPECT_FALSE(store.load());
    store.save(R"({"refresh_token":"r1"})");
    EXPECT_EQ(store.load(), std::optional<std::string>(R"({"refresh_token":"r1"})"));
    // After the save a regular file stands at the session path.
    EXPECT_EQ(storedFileKind(path), StoredFileKind::regular);
    // The save succeeded, so there is no "not written" line.
    EXPECT_TRUE(log.startingWith("auth: session file not written").empty());
    const QString aside = path + ".not-a-file";
    QFile notes((linkTheFolder ? folder : aside) + "/notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), "the player's");
    if (linkTheFolder) {
      // In a linked target no notice is raised, and the target folder still holds only its own
      // session.json folder.
      EXPECT_TRUE(KeptFileNotices::instance().take().isEmpty());
      EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                QStringList{"session.json"});
    } else {
      EXPECT_EQ(KeptFileNotices::instance().take(), QStringList{aside});
      // Exactly one log line names the folder and where it was moved.
      const auto said = log.startingWith("auth: " + path.toStdString() + " is a folder; moved aside to");
      EXPECT_EQ(said.size(), 1u);
    }
  }
}

// Tokens and the session file are bounded: a token beyond any real one is
// refused (never sent as a header), a huge file is not read.
// A session that cannot be stored says why in its line: here a file stands
// where the session's folder must be made.
TEST(AuthBackendClient, ASessionThatCannotBeWrittenSaysWhy) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString root = dir.filePath("data");
  ASSERT_TRUE(QDir().mkpath(root));
  {
    // A plain file named "auth" blocks the session folder from being made.
    QFile blocker(root + "/auth");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  testing_support::LogCapture log;
  FileSessionStore store(root + "/auth/session.json", root);
  store.save(R"({"refresh_token":"r1"})");
  // Exactly one line gives the reason and names the folder that could not be made.
  EXPECT_EQ(log.startingWith("auth: session file not written: the folder " + root.toStdString() + "/auth could not be made")
                .size(),
            1u);
}

TEST(AuthBackendClient, OversizedTokensAndSessionFilesAreRefused) {
  // Builds stored session text with the given tokens and a fixed expiry and user.
  const auto stored = [](const std::string& access, const std::string& refresh) {
    return nlohmann::json{{"access_token", access}, {"refresh_token", refresh}, {"expires_at", 2000000000},
                          {"user", {{"id", "u1"}}}}
        .dump();
  };
  // A token of exactly kMaxTokenChars characters is accepted; one more character in either token
  // is refused.
  const std::string limit(static_cast<std::size_t>(kMaxTokenChars), 't');
  EXPECT_TRUE(sessionFromStoredText(stored(limit, "refresh-1")));
  EXPECT_FALSE(sessionFromStoredText(stored(limit + "t", "refresh-1")));
  EXPECT_FALSE(sessionFromStoredText(stored("access-1", limit + "t")));

  QTemporaryDir dir;
  FileSessionStore store(dir.filePath("session.json"));
  // A session the next start would not read is not written: the one stored
  // stays.
  store.save(stored("access-1", "refresh-1"));
  // A save longer than kMaxSessionFileBytes is dropped, and the earlier session stays on disk.
  store.save(stored("access-2", "refresh-2") + std::string(FileSessionStore::kMaxSessionFileBytes, ' '));
  EXPECT_EQ(store.load(), stored("access-1", "refresh-1"));
  QFile file(store.path());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
  // The file is grown past the bound directly on disk, and load() then returns nothing.
  file.write(QByteArray(FileSessionStore::kMaxSessionFileBytes, ' '));
  file.close();
  EXPECT_FALSE(store.load());
}

TEST(AuthBackendClient, RefreshGoesSixtySecondsBeforeExpiryWithOneTimeTokens) {
  AuthRig rig;
  ASSERT_TRUE(rig.signIn());
  const auto first = *rig.client->session();
  // At 61 seconds before expiry no refresh is due, so only the sign-in's exchange has reached the
  // token endpoint.
  rig.clock.seconds = first.expiresAt - 61;
  rig.client->refreshIfDue();
  QCoreApplication::processEvents();
  EXPECT_TRUE(rig.backend.requestsTo("/auth/v1/token").size() == 1);

  // At exactly 60 seconds before expiry the refresh goes.
  rig.clock.seconds = first.expiresAt - 60;
  rig.client->refreshIfDue();
  // The two events are signedIn and tokenRefreshed.
  ASSERT_TRUE(waitUntil([&] { return rig.events.size() == 2; }));
  EXPECT_EQ(rig.events.back(), AuthEvent::tokenRefreshed);
  // Tokens are single-use, so the refresh returns a new access token for the same user.
  EXPECT_NE(rig.client->session()->accessToken, first.accessToken);
  EXPECT_EQ(rig.client->session()->user.id, first.user.id);
  // The stored session is the new one.
  EXPECT_EQ(sessionFromStoredText(*rig.store.text)->refreshToken, rig.client->session()->refreshToken);
}

TEST(AuthBackendClient, ARefusedRefreshSignsOutAndANetworkFailureIsTriedAgainLater) {
  AuthRig rig;
  ASSERT_TRUE(rig.signIn());
  const qint64 expiresAt = rig.client->session()->expiresAt;

  // The next refresh is answered 503, a failure that keeps the session.
  rig.backend.failNextRefreshWith = 503;
  rig.clock.seconds = expiresAt - 60;
  rig.client->refreshIfDue();
  ASSERT_TRUE(waitUntil([&] { return !rig.client->refreshInFlight(); }));
  // Two token requests so far: the sign-in exchange and the failed refresh.
  EXPECT_EQ(rig.backend.requestsTo("/auth/v1/token").size(), 2u);
  EXPECT_TRUE(rig.client->session().has_value());
  // Nine seconds later there is no retry, and the count stays at two.
  rig.clock.seconds += 9;
  rig.client->refreshIfDue();
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.backend.requestsTo("/auth/v1/token").size(), 2u);

  rig.backend.failNextRefreshWith = 400;
  // At ten seconds a retry goes out; its 400 refusal signs the user out.
  rig.clock.seconds += 1;
  rig.client->refreshIfDue();
  ASSERT_TRUE(waitUntil([&] { return !rig.client->session().has_value(); }));
  EXPECT_EQ(rig.events.back(), AuthEvent::signedOut);
  // The stored session text is removed too.
  EXPECT_FALSE(rig.store.text.has_value());
}

TEST(AuthBackendClient, SignOutDropsTheSessionUnlessTheServerFails) {
  struct Case {
    const char* name;
    std::optional<int> scripted;
    bool signedOut;
  };
  // A 401 or 404 from logout still counts as signed out; a 500 keeps everything.
  const Case cases[] = {
      {"server signs out", std::nullopt, true},
      {"session unknown (401)", 401, true},
      {"account gone (404)", 404, true},
      {"server error", 500, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AuthRig rig;
    ASSERT_TRUE(rig.signIn());
    if (c.scripted) {
      // Only the scripted cases override the backend's normal logout answer.
      rig.backend.script("POST", "/auth/v1/logout", {*c.scripted, "Scripted", "application/json", "{\"msg\":\"boom\"}"});
    }
    const auto failure = failureOf(rig.client->signOut());
    // The future fails exactly when the sign-out did not happen.
    EXPECT_EQ(failure == nullptr, c.signedOut);
    EXPECT_EQ(rig.client->session().has_value(), !c.signedOut);
    EXPECT_EQ(rig.store.text.has_value(), !c.signedOut);
    EXPECT_EQ(rig.events.back(), c.signedOut ? AuthEvent::signedOut : AuthEvent::signedIn);
  }
}

TEST(AuthBackendClient, MetadataUpdateGoesWithTheUsersToken) {
  AuthRig rig;
  ASSERT_TRUE(rig.signIn());
  ASSERT_EQ(failureOf(rig.client->updateUserMetadata({{"username", "ada"}})), nullptr);
  EXPECT_EQ(rig.backend.userMetadata(rig.client->session()->user.id), nlohmann::json({{"username", "ada"}}));
  const auto put = rig.backend.requestsTo("/auth/v1/user");
  ASSERT_EQ(put.size(), 1u);
  // The request carries the user's access token as a bearer token.
  EXPECT_EQ(put[0].headers.at("authorization"), "Bearer " + rig.client->session()->accessToken.toUtf8());
  // The metadata is sent wrapped under "data".
  EXPECT_EQ(nlohmann::json::parse(put[0].body.toStdString()), nlohmann::json({{"data", {{"username", "ada"}}}}));
  // The local session's metadata is updated as well.
  EXPECT_EQ(rig.client->session()->user.metadata["username"], "ada");
}

TEST(AuthBackendClient, RestFilterValuesArePercentEncoded) {
  // Commas, spaces, "&" and "=" in values and in the select list are percent-encoded.
  EXPECT_EQ(restQuery("id, username", {{"username", "eq", "a&b=c,d.e"}, {"id", "neq", "x y"}}),
            QStringLiteral("select=id%2C%20username&username=eq.a%26b%3Dc%2Cd.e&id=neq.x%20y"));

  AuthRig rig;
  rig.backend.putProfile({{"id", "u1"}, {"username", "a&id=neq.x"}, {"display_name", "A"}});
  rig.backend.putProfile({{"id", "u2"}, {"username", "bob"}, {"display_name", "B"}});
  // Unencoded, this value would add a second filter; encoded, it matches only the one row whose
  // username is that exact text.
  auto rows = rig.client->select("profiles", "id", {{"username", "eq", "a&id=neq.x"}});
  ASSERT_TRUE(waitFor(rows));
  EXPECT_EQ(rows.result(), nlohmann::json::parse(R"([{"id":"u1"}])"));
}

TEST(AuthBackendClient, ErrorsCarryTheServicesCodeAndMessage) {
  AuthRig rig;
  rig.backend.setNextUser("u1", "u1@example.test");
  rig.backend.putProfile({{"id", "u1"}, {"username", "ada"}, {"display_name", "A"}});
  rig.backend.putProfile({{"id", "u2"}, {"username", "bob"}, {"display_name", "B"}});
  ASSERT_TRUE(rig.signIn());
  // Renaming u1 to "bob" collides with u2's username.
  const auto failure = failureOf(rig.client->update("profiles", {{"id", "eq", "u1"}}, {{"username", "bob"}}));
  ASSERT_NE(failure, nullptr);
  try {
    std::rethrow_exception(failure);
  } catch (const BackendError& error) {
    // The status, the service's error code and its message all reach the error and its text.
    EXPECT_EQ(error.status(), 409);
    EXPECT_EQ(error.code(), QStringLiteral("23505"));
    EXPECT_TRUE(QString::fromUtf8(error.what()).contains("23505"));
    EXPECT_TRUE(QString::fromUtf8(error.what()).contains("duplicate key"));
  }
  // The failed update left the row unchanged.
  EXPECT_EQ(rig.backend.profile("u1")->at("username"), "ada");
}

TEST(AuthBackendClient, AnAddressThatMayNotCarryTheTokenIsRefused) {
  BackendClient::Options options;
  // A non-loopback address fails the mayCarryToken check, and the constructor throws.
  options.url = QUrl("http://backend.example.test");
  options.mayCarryToken = testing_support::loopbackOnly;
  EXPECT_THROW(BackendClient client(options), std::invalid_argument);
}

TEST(AuthBackendClient, NoTokenCodeOrVerifierReachesTheLog) {
  // Capture starts before the rig, so every line the client writes is seen.
  testing_support::LogCapture capture;
  AuthRig rig;
  ASSERT_TRUE(rig.signIn());
  const auto exchange = rig.backend.requestsTo("/auth/v1/token").front();
  const auto body = nlohmann::json::parse(exchange.body.toStdString());
  // The auth code and verifier are taken from the exchange body and checked alongside the tokens.
  std::vector<QString> secrets{QString::fromStdString(body["auth_code"].get<std::string>()),
                               QString::fromStdString(body["code_verifier"].get<std::string>())};
  // A link with a token in its query is ignored, and the token must not be logged either.
  rig.client->handleLoginLink(QUrl("playzolv://login-callback?access_token=zzsecretzz"));
  rig.backend.failNextRefreshWith = 503;
  rig.clock.seconds = rig.client->session()->expiresAt;
  rig.client->refreshIfDue();
  ASSERT_TRUE(waitUntil([&] { return !rig.client->refreshInFlight(); }));
  // A failed refresh followed by a retry ten seconds later covers the refresh logging on both
  // failure and success.
  rig.clock.seconds += 10;
  rig.client->refreshIfDue();
  waitUntil([&] { return rig.events.size() == 2; });
  // The redaction list holds the tokens of both the first and the refreshed session.
  secrets.insert(secrets.end(), rig.secrets.begin(), rig.secrets.end());
  secrets.push_back("zzsecretzz");
  // Sign-out's log lines are checked too.
  failureOf(rig.client->signOut());
  // No captured line may contain any of the collected secrets.
  for (const auto& line : capture.all()) {
    for (const auto& secret : secrets) {
      EXPECT_FALSE(QString::fromStdString(line).contains(secret)) << line;
    }
  }
}

}  // namespace
}  // namespace zolv::auth_backend_client_test
