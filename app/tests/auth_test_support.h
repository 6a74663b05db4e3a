#pragma once

// Shared pieces of the account tests: a backend client over the loopback
// fake backend, a hand-stepped clock, a browser that follows the authorize
// redirect into the app's link handler, and and the shared log capture and future wait.

#include <QCoreApplication>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "auth/backend_client.h"
#include "fake_backend/fake_backend.h"
#include "event_loop_support.h"
#include "offline_store_test_support.h"

namespace zolv::testing_support {

// The shared event-loop wait, answering whether `done()` came to hold.
template <typename Predicate>
bool waitUntil(Predicate done, int limitMs = kStateWaitMs) {
  return spinUntil(done, limitMs);
}

// Loopback addresses may carry the token in these tests; the shell passes
// the online layer's rule instead.
inline bool loopbackOnly(const QString& url) { return QUrl(url).host() == QLatin1String("127.0.0.1"); }

struct ManualClock {
  qint64 seconds = 1'800'000'000;
  std::function<qint64()> function() {
    return [this] { return seconds; };
  }
};

struct AuthRig {
  ManualClock clock;
  FakeBackend backend;
  MemorySessionStore store;
  std::vector<QUrl> opened;
  std::vector<QString> secrets;
  std::vector<AuthEvent> events;
  std::unique_ptr<BackendClient> client;

  AuthRig() {
    backend.nowSeconds = clock.function();
    restart();
  }

  BackendClient::Options options() {
    BackendClient::Options options;
    options.url = backend.url();
    options.anonKey = backend.anonKey();
    options.openUrl = [this](const QUrl& url) { opened.push_back(url); };
    options.mayCarryToken = loopbackOnly;
    options.addSecret = [this](const QString& secret) { secrets.push_back(secret); };
    options.nowSeconds = clock.function();
    options.store = &store;
    return options;
  }

  // A new client over the same store, as in a new run of the app.
  void restart() {
    client = std::make_unique<BackendClient>(options());
    QObject::connect(client.get(), &BackendClient::authChanged, [this](AuthEvent event) { events.push_back(event); });
  }

  QUrl followInBrowser(const QUrl& address) { return followInFakeBrowser(address); }

  // A whole browser sign-in; true when it ended signed in.
  bool signIn() {
    const auto before = events.size();
    waitFor(client->signInWithOAuth(QStringLiteral("google")));
    client->handleLoginLink(followInBrowser(opened.back()));
    return waitUntil([&] { return events.size() > before; }) && client->session().has_value();
  }
};

}  // namespace zolv::testing_support
