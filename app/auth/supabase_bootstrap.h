#pragma once

// The one backend client of the run: created after the first frame when the
// configuration names the backend, read by everything that talks to it.

#include <QString>

#include <functional>

#include "auth/backend_client.h"

namespace zolv {

struct BackendSetup {
  QString url;
  QString anonKey;
  // The online layer's rule for where the access token may go.
  std::function<bool(const QString&)> mayCarryToken;
  std::function<void(const QUrl&)> openUrl;
  std::function<void(const QString&)> addSecret;
  SessionStore* store = nullptr;
};

// Creates the client when both keys are there and the address may carry the
// token; otherwise logs "Supabase not configured — set SUPABASE_URL /
// SUPABASE_ANON_KEY" and yields false. Called at most once per run.
bool bootstrapSupabase(const BackendSetup& setup);
bool isSupabaseReady();
// The client; reading it before `bootstrapSupabase` succeeded is a
// programming fault (std::logic_error).
BackendClient& supabase();
// The client when ready, else null.
BackendClient* readyBackend();
// Tests: drops the client again.
void resetSupabaseForTests();

}  // namespace zolv
