/*
 * Logs analytics calls instead of sending them, and only when the client was built with logging
 * on; bootstrapPostHog installs one such client for the whole run.
 */
#include "analytics.h"

#include <QStringList>
#include <QtDebug>

namespace zolv {

void InertAnalytics::track(const QString& event, const AnalyticsProperties& properties) {
  if (!log_) return;
  QStringList parts;
  // Each property prints as key=value, and the pairs are joined by spaces.
  for (const auto& [key, value] : properties) parts << key + u'=' + value.toString();
  qInfo().noquote() << "analytics:" << event << parts.join(u' ');
}

// The user id is not logged: it identifies a person.
void InertAnalytics::identifyUser(const QString&) {
  if (log_) qInfo("analytics: identify");
}

void InertAnalytics::resetUser() {
  if (log_) qInfo("analytics: reset");
}

void bootstrapPostHog() {
  static InertAnalytics client(qEnvironmentVariable("ZOLV_ANALYTICS_LOG") == QLatin1String("1"));
  setAnalytics(&client);
}

}  // namespace zolv
