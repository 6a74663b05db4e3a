// The profile row, the profile calls against the loopback fake backend,
// account deletion against scripted game-server answers, the local clear,
// and the profile controller following the account.

#include <gtest/gtest.h>

#include <QNetworkAccessManager>

#include "auth/auth_controller.h"
#include "auth_test_support.h"
#include "platform/key_value_store.h"
#include "profile/profile_api.h"
#include "profile/profile_controller.h"
#include "profile/username.h"

namespace zolv::profile_api_test {
namespace {

using testing_support::AuthRig;
using testing_support::waitFor;
using testing_support::waitUntil;

// Turns a future's outcome into text: empty when it finished without throwing, the exception's
// message when it threw, and "(unfinished)" with a recorded test failure when waitFor reports that
// the request did not finish in time.
template <typename T>
std::string failureText(QFuture<T> future) {
  // Never waited on with the event loop blocked: an unfinished request fails
  // the test.
  if (!waitFor(future)) {
    ADD_FAILURE() << "the request did not finish within the bound";
    return "(unfinished)";
  }
  try {
    // The future has already finished, so this returns at once. A stored exception is rethrown
    // here, and the catch below turns it into text.
    future.waitForFinished();
  } catch (const std::exception& error) {
    return error.what();
  }
  return {};
}

// Builds a complete profile row with a null avatar. onboarded is a json value rather than a bool
// so that callers can store null in that column.
nlohmann::json row(const char* id, const char* username, const char* display, nlohmann::json onboarded = true) {
  return {{"id", id}, {"username", username}, {"display_name", display}, {"avatar_url", nullptr}, {"onboarded", onboarded}};
}

// A null or missing onboarded column reads as false. Each broken text is refused: a null display
// name, a null username, a numeric id, a textual onboarded, a numeric avatar_url, or an array
// instead of an object.
TEST(Profile, FromRowReadsTheColumnsAndRefusesWrongKinds) {
  EXPECT_EQ(Profile::fromRow(row("u1", "ada", "Ada", nullptr)), (Profile{"u1", "ada", "Ada", false}));
  EXPECT_EQ(Profile::fromRow(row("u1", "ada", "Ada", true)), (Profile{"u1", "ada", "Ada", true}));
  auto noOnboarded = row("u1", "ada", "Ada");
  noOnboarded.erase("onboarded");
  EXPECT_FALSE(Profile::fromRow(noOnboarded).onboarded);

  const char* broken[] = {R"({"id":"u1","username":"ada","display_name":null})",
                          R"({"id":"u1","username":null,"display_name":"A"})",
                          R"({"id":1,"username":"ada","display_name":"A"})",
                          R"({"id":"u1","username":"ada","display_name":"A","onboarded":"yes"})",
                          R"({"id":"u1","username":"ada","display_name":"A","avatar_url":3})", R"([])"};
  for (const char* text : broken) {
    EXPECT_THROW(Profile::fromRow(nlohmann::json::parse(text)), ProfileRowError) << text;
  }
}

// Seeds the fake backend with the user who signs in (u1, not yet onboarded, named ada) and a
// second row, u2 named bob, which supplies the taken name in the tests below.
struct ProfileRig {
  AuthRig auth;
  ProfileRig() {
    auth.backend.setNextUser("u1", "ada@example.test");
    auth.backend.putProfile(row("u1", "ada", "Ada", false));
    auth.backend.putProfile(row("u2", "bob", "Bob"));
  }
};

TEST(ProfileApi, FetchAvailabilityAndSave) {
  ProfileRig rig;
  ASSERT_TRUE(rig.auth.signIn());
  BackendClient& backend = *rig.auth.client;

  auto fetched = fetchProfile(backend, "u1");
  ASSERT_TRUE(waitFor(fetched));
  EXPECT_EQ(fetched.result(), (Profile{"u1", "ada", "Ada", false}));
  auto missing = fetchProfile(backend, "nobody");
  ASSERT_TRUE(waitFor(missing));
  EXPECT_EQ(missing.result(), std::nullopt);

  struct Case {
    const char* name;
    bool available;
  };
  // "ada" belongs to u1 itself, the id passed last, and still counts as available. "bob" belongs
  // to u2 and is taken. No row holds "carol".
  for (const Case c : {Case{"ada", true}, Case{"bob", false}, Case{"carol", true}}) {
    auto answer = isUsernameAvailable(backend, c.name, "u1");
    ASSERT_TRUE(waitFor(answer));
    EXPECT_EQ(answer.result(), c.available) << c.name;
  }

  // Saving only the onboarded flag sends a PATCH whose body holds just that key, and it does not
  // touch /auth/v1/user.
  EXPECT_EQ(failureText(saveProfile(backend, "u1", std::nullopt, true, std::nullopt)), "");
  auto patches = rig.auth.backend.requestsTo("/rest/v1/profiles");
  EXPECT_EQ(patches.back().body, QByteArray(R"({"onboarded":true})"));
  EXPECT_TRUE(rig.auth.backend.requestsTo("/auth/v1/user").empty());

  // With every field given, the body keys come in the order username, display_name, onboarded, and
  // the new username is also written to the user's metadata.
  EXPECT_EQ(failureText(saveProfile(backend, "u1", QString("Ada L"), true, QString("lovelace"))), "");
  patches = rig.auth.backend.requestsTo("/rest/v1/profiles");
  EXPECT_EQ(patches.back().body, QByteArray(R"({"username":"lovelace","display_name":"Ada L","onboarded":true})"));
  EXPECT_EQ(rig.auth.backend.userMetadata("u1"), nlohmann::json({{"username", "lovelace"}}));

  // A save with nothing to change succeeds without sending any request, so the request count stays
  // the same.
  const auto before = rig.auth.backend.requests().size();
  EXPECT_EQ(failureText(saveProfile(backend, "u1", std::nullopt, std::nullopt, std::nullopt)), "");
  EXPECT_EQ(rig.auth.backend.requests().size(), before);

  // "bob" already belongs to u2, so the save fails, and its message carries the code that the
  // form's duplicate check also recognises.
  const auto duplicate = failureText(saveProfile(backend, "u1", std::nullopt, std::nullopt, QString("bob")));
  EXPECT_NE(duplicate.find("23505"), std::string::npos);
}

TEST(ProfileApi, AFetchOfARowWithoutADisplayNameFails) {
  // A null, missing or numeric display_name each make the fetch fail with the same message.
  const nlohmann::json rows[] = {
      {{"id", "u1"}, {"username", "ada"}, {"display_name", nullptr}},
      {{"id", "u1"}, {"username", "ada"}},
      {{"id", "u1"}, {"username", "ada"}, {"display_name", 7}},
  };
  for (const nlohmann::json& stored : rows) {
    SCOPED_TRACE(stored.dump());
    // Each case gets a fresh rig, so each stored row takes u1's place in a backend of its own.
    ProfileRig rig;
    rig.auth.backend.putProfile(stored);
    ASSERT_TRUE(rig.auth.signIn());
    EXPECT_EQ(failureText(fetchProfile(*rig.auth.client, "u1")), "profile row: \"display_name\" is not text");
  }
}

// Maps the game server's reply to a failure text. It uses the JSON "error" text when present,
// falls back to the status reason for a non-JSON page, uses "Delete failed" when both are empty,
// and gives no failure for 204.
TEST(ProfileApi, AccountDeletionReadsTheGameServersAnswer) {
  struct Case {
    const char* name;
    FakeBackend::Scripted answer;
    std::string failure;
  };
  const Case cases[] = {
      {"error text", {500, "Internal Server Error", "application/json", R"({"error":"x"})"}, "x"},
      {"html page", {404, "Not Found", "text/html", "<html>nope</html>"}, "Not Found"},
      {"nothing usable", {500, "", "application/json", R"({"error":""})"}, "Delete failed"},
      {"deleted", {204, "No Content", "application/json", ""}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AuthRig rig;
    ASSERT_TRUE(rig.signIn());
    // The reply is scripted before the call. deleteAccount uses its own network manager and the
    // fake backend's address as the server base.
    rig.backend.script("POST", "/v1/account-delete", c.answer);
    QNetworkAccessManager network;
    const QString base = rig.backend.url().toString();
    EXPECT_EQ(failureText(deleteAccount(network, rig.client->session(), base, testing_support::loopbackOnly)),
              c.failure);
    const auto sent = rig.backend.requestsTo("/v1/account-delete");
    ASSERT_EQ(sent.size(), 1u);
    // Each call sends exactly one POST, authorised with the session's access token as a bearer,
    // and its body is an empty JSON object.
    EXPECT_EQ(sent[0].headers.at("authorization"), "Bearer " + rig.client->session()->accessToken.toUtf8());
    EXPECT_EQ(sent[0].body, QByteArray("{}"));
  }
}

TEST(ProfileApi, AccountDeletionNeedsASessionAndASafeAddress) {
  QNetworkAccessManager network;
  // With no session the call fails with "Not signed in", even though the address given is
  // loopback.
  EXPECT_EQ(failureText(deleteAccount(network, std::nullopt, "http://127.0.0.1:1", testing_support::loopbackOnly)),
            "Not signed in");
  BackendSession session;
  session.accessToken = "t";
  // A real session does not help when the address fails the loopbackOnly check: the call still
  // fails with some text.
  EXPECT_NE(failureText(deleteAccount(network, session, "http://game.example.test", testing_support::loopbackOnly)),
            "");
}

// The scope makes clearAppLocalState work on this in-memory store. Keys prefixed "kavro:" are
// removed, and the auth token key survives.
TEST(ProfileApi, ClearingTheAppsStateRemovesOnlyItsOwnKeys) {
  MemoryKeyValueStore store;
  ScopedKeyValueStore scope(&store);
  store.write("kavro:soundMuted", "true");
  store.write("kavro:savedMatches", "[]");
  store.write("sb-auth-token", "kept");
  clearAppLocalState();
  EXPECT_EQ(store.keys(), std::vector<std::string>{"sb-auth-token"});
}

// Both controllers fetch the client through lambdas at the time of each call. data is declared
// first, so it outlives both controllers. profiles holds a reference to *auth and is declared
// after it, so it is destroyed first.
struct ControllerRig {
  ProfileRig data;
  std::unique_ptr<AuthController> auth;
  std::unique_ptr<ProfileController> profiles;
  ControllerRig() {
    auth = std::make_unique<AuthController>([this] { return data.auth.client.get(); }, AuthIdentityHooks{});
    profiles = std::make_unique<ProfileController>(*auth, [this] { return data.auth.client.get(); });
  }
};

TEST(ProfileController, FollowsSignInAndSignOut) {
  ControllerRig rig;
  rig.auth->start();
  rig.profiles->start();
  EXPECT_FALSE(rig.profiles->profile().has_value());
  // The profile follows sign-in on its own; the test never asks for a fetch.
  ASSERT_TRUE(rig.data.auth.signIn());
  ASSERT_TRUE(waitUntil([&] { return rig.profiles->profile().has_value(); }));
  EXPECT_FALSE(rig.profiles->loading());
  EXPECT_EQ(rig.profiles->profile()->username, QStringLiteral("ada"));
  EXPECT_FALSE(rig.profiles->profile()->onboarded);

  // A token refresh of the same user fetches nothing.
  const auto fetches = rig.data.auth.backend.requestsTo("/rest/v1/profiles").size();
  // Setting the clock to 60 seconds before expiry makes refreshIfDue renew the token. The profile
  // fetch count staying the same shows that a new token for the same user does not trigger a
  // refetch.
  rig.data.auth.clock.seconds = rig.auth->session()->expiresAt - 60;
  const QString token = rig.auth->accessToken();
  rig.data.auth.client->refreshIfDue();
  ASSERT_TRUE(waitUntil([&] { return rig.auth->accessToken() != token; }));
  EXPECT_EQ(rig.data.auth.backend.requestsTo("/rest/v1/profiles").size(), fetches);

  // Signing out clears the held profile.
  ASSERT_TRUE(waitFor(rig.auth->signOut()));
  EXPECT_FALSE(rig.profiles->profile().has_value());
}

TEST(ProfileController, AFailedFetchIsLoggedAndLeavesNoProfile) {
  testing_support::LogCapture capture;
  ControllerRig rig;
  // A stored row with a null display name makes the controller's fetch throw, which it logs with
  // the awaited prefix.
  rig.data.auth.backend.putProfile({{"id", "u1"}, {"username", "ada"}, {"display_name", nullptr}});
  rig.auth->start();
  ASSERT_TRUE(rig.data.auth.signIn());
  ASSERT_TRUE(waitUntil([&] { return !capture.startingWith("fetchProfile failed: ").empty(); }));
  EXPECT_FALSE(rig.profiles->profile().has_value());
}

TEST(ProfileController, AFetchForAUserWhoLeftMeanwhileIsDropped) {
  ControllerRig rig;
  rig.auth->start();
  ASSERT_TRUE(rig.data.auth.signIn());
  // Sign out before the fetch that sign-in started has answered.
  rig.data.auth.backend.script("POST", "/auth/v1/logout", {204, "No Content", "application/json", ""});
  auto signOut = rig.auth->signOut();
  ASSERT_TRUE(waitFor(signOut));
  // Waits until the single fetch has reached the backend. The two event-loop passes let its answer
  // arrive, and that answer must then be ignored, leaving no profile and loading off.
  ASSERT_TRUE(waitUntil([&] { return rig.data.auth.backend.requestsTo("/rest/v1/profiles").size() == 1; }));
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_FALSE(rig.profiles->profile().has_value());
  EXPECT_FALSE(rig.profiles->loading());
}

}  // namespace
}  // namespace zolv::profile_api_test

namespace zolv::profile_api_test {
namespace {

// normalizeUsername lowercases and drops anything outside a-z, digits and underscore; "É" is
// dropped, not turned into "e". Valid names are 3 to 20 characters. Capitals and hyphens fail.
// "botman" is refused while "robot" passes.
TEST(Username, FormatAndNormalising) {
  EXPECT_EQ(normalizeUsername("Ab-C d"), QStringLiteral("abcd"));
  EXPECT_EQ(normalizeUsername(QString::fromUtf8("Émile_9!")), QStringLiteral("mile_9"));
  struct Case {
    const char* name;
    bool valid;
  };
  const Case cases[] = {{"ab", false},          {"abc", true},  {"botman", false},
                        {"a_b_c", true},        {"Abc", false}, {"a-bc", false},
                        {"abcdefghijklmnopqrst", true}, {"abcdefghijklmnopqrstu", false}, {"robot", true}};
  for (const auto& c : cases) {
    EXPECT_EQ(isValidUsernameFormat(QString::fromLatin1(c.name)), c.valid) << c.name;
  }
}

}  // namespace
}  // namespace zolv::profile_api_test
