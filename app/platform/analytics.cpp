/*
 * Routes analytics calls to one installed sink, which is not owned, and falls back to a sink that
 * discards everything. Any exception the sink throws is caught and logged as a warning, so it
 * never reaches the caller.
 */
#include "platform/analytics.h"

#include <QtDebug>

#include <exception>
#include <utility>

namespace zolv {

namespace {

class SilentAnalytics final : public AnalyticsSink {
 public:
  void track(const QString&, const AnalyticsProperties&) override {}
  void identifyUser(const QString&) override {}
  void resetUser() override {}
};

SilentAnalytics silentAnalytics;
AnalyticsSink* installedAnalytics = nullptr;

template <typename Call>
void guarded(const char* what, Call&& call) {
  try {
    // The sink is looked up at each call, so installing another takes effect from the next event.
    call(analytics());
  } catch (const std::exception& error) {
    qWarning("analytics: %s failed (%s)", what, error.what());
  } catch (...) {
    qWarning("analytics: %s failed", what);
  }
}

}  // namespace

AnalyticsSink& analytics() { return installedAnalytics != nullptr ? *installedAnalytics : silentAnalytics; }

// Hands back the previous sink, so that a scope can restore it.
AnalyticsSink* setAnalytics(AnalyticsSink* sink) { return std::exchange(installedAnalytics, sink); }

void track(const QString& event, const AnalyticsProperties& properties) {
  guarded("track", [&](AnalyticsSink& sink) { sink.track(event, properties); });
}

void identifyUser(const QString& userId) {
  guarded("identify", [&](AnalyticsSink& sink) { sink.identifyUser(userId); });
}

void resetUser() {
  guarded("reset", [&](AnalyticsSink& sink) { sink.resetUser(); });
}

}  // namespace zolv
