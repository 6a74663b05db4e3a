#pragma once

// The app's analytics client. On every desktop it is inert: set-up, capture,
// identify and reset send nothing (the calls are still made at their points).
// With ZOLV_ANALYTICS_LOG=1 each event is logged by name and properties, so
// the call sites can be checked by hand.

#include "platform/analytics.h"

namespace zolv {

class InertAnalytics final : public AnalyticsSink {
 public:
  explicit InertAnalytics(bool log) : log_(log) {}
  void track(const QString& event, const AnalyticsProperties& properties) override;
  void identifyUser(const QString& userId) override;
  void resetUser() override;

 private:
  bool log_;
};

// Installs the app's (inert) analytics client for the run.
void bootstrapPostHog();

}  // namespace zolv
