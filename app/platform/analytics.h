#pragma once

// Product analytics behind a small interface: `track(event, properties)` hands
// a named event to the installed sink and returns at once; it never fails its
// caller. Until the shell installs its sink, events go nowhere. Tests install
// a RecordingAnalytics and read what was sent.

#include <QString>
#include <QVariant>

#include <map>
#include <vector>

#include "platform/scoped_service.h"

namespace zolv {

// Text keys; text, integer or boolean values.
using AnalyticsProperties = std::map<QString, QVariant>;

class AnalyticsSink {
 public:
  virtual ~AnalyticsSink() = default;
  virtual void track(const QString& event, const AnalyticsProperties& properties) = 0;
  virtual void identifyUser(const QString& userId) = 0;
  virtual void resetUser() = 0;
};

AnalyticsSink& analytics();
// Installs `sink` (not owned; nullptr restores the silent default) and returns
// the one installed before.
AnalyticsSink* setAnalytics(AnalyticsSink* sink);

// Sends through the installed sink; anything the sink throws is swallowed.
void track(const QString& event, const AnalyticsProperties& properties = {});
void identifyUser(const QString& userId);
void resetUser();

struct TrackedEvent {
  QString event;
  AnalyticsProperties properties;
  bool operator==(const TrackedEvent&) const = default;
};

// Remembers every call, in order.
class RecordingAnalytics final : public AnalyticsSink {
 public:
  void track(const QString& event, const AnalyticsProperties& properties) override {
    events.push_back({event, properties});
  }
  void identifyUser(const QString& userId) override { identities.push_back(userId); }
  void resetUser() override { identities.push_back(QString()); }

  std::vector<TrackedEvent> events;
  // Each identify's id, and an empty text for each reset.
  std::vector<QString> identities;
};

using ScopedAnalytics = ScopedService<AnalyticsSink, &setAnalytics>;

}  // namespace zolv
