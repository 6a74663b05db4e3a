/*
 * Holds the run's single backend client in a function-local static: bootstrapSupabase fills it
 * once, and supabase(), readyBackend() and isSupabaseReady() read it. A failed bootstrap leaves it
 * empty, so a later supabase() throws, and resetSupabaseForTests empties it again so bootstrap can
 * rerun.
 */
#include "auth/supabase_bootstrap.h"

#include <QDebug>

#include <memory>
#include <stdexcept>

namespace zolv {

namespace {

std::unique_ptr<BackendClient>& client() {
  static std::unique_ptr<BackendClient> instance;
  return instance;
}

}  // namespace

bool bootstrapSupabase(const BackendSetup& setup) {
  // Once a client exists, a later call succeeds without reading its setup.
  if (client()) {
    return true;
  }
  if (setup.url.trimmed().isEmpty() || setup.anonKey.trimmed().isEmpty()) {
    qWarning().noquote() << QStringLiteral("Supabase not configured — set SUPABASE_URL / SUPABASE_ANON_KEY");
    return false;
  }
  // An unset rule counts as a refusal and is checked before it is called.
  if (!setup.mayCarryToken || !setup.mayCarryToken(setup.url)) {
    // A plain-http address outside this machine would carry the player's
    // token in the clear: treated as no backend at all.
    qWarning().noquote() << "auth: SUPABASE_URL must be https (or loopback); ignoring it";
    qWarning().noquote() << QStringLiteral("Supabase not configured — set SUPABASE_URL / SUPABASE_ANON_KEY");
    return false;
  }
  BackendClient::Options options;
  options.url = QUrl(setup.url);
  options.anonKey = setup.anonKey;
  options.mayCarryToken = setup.mayCarryToken;
  options.openUrl = setup.openUrl;
  options.addSecret = setup.addSecret;
  options.store = setup.store;
  client() = std::make_unique<BackendClient>(std::move(options));
  return true;
}

bool isSupabaseReady() { return client() != nullptr; }

BackendClient& supabase() {
  if (!client()) {
    throw std::logic_error("the backend client was read before it was initialised");
  }
  return *client();
}

BackendClient* readyBackend() { return client().get(); }

void resetSupabaseForTests() { client().reset(); }

}  // namespace zolv
