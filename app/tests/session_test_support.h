#pragma once

// Helpers for the offline session tests: a stream recorder that also audits
// the stream, and a counter of change notifications.

#include "multiplayer/protocol/wire.h"
#include "offline/offline_match_store.h"
#include "session/game_session.h"
#include "session/stream_audit.h"

#include <QObject>

#include <string>
#include <vector>

namespace zolv::testing_support {

struct StreamRecorder {
  std::vector<StreamMessage> messages;
  StreamAudit audit;

  StreamHandler handler() {
    return [this](const StreamMessage& message) {
      messages.push_back(message);
      audit.observe(message);
    };
  }
  const MatchViewPayload& latestPayload() const {
    const StreamMessage& last = messages.back();
    if (const auto* snapshot = std::get_if<StreamSnapshot>(&last)) return snapshot->payload;
    return std::get<StreamEvent>(last).payload;
  }
  void clear() { messages.clear(); }
};

inline bool isSnapshot(const StreamMessage& message) { return std::holds_alternative<StreamSnapshot>(message); }
inline const StreamSnapshot& snapshotOf(const StreamMessage& message) { return std::get<StreamSnapshot>(message); }
inline const StreamEvent& eventOf(const StreamMessage& message) { return std::get<StreamEvent>(message); }
inline std::string typeOf(const StreamMessage& message) {
  return isSnapshot(message) ? "snapshot" : eventOf(message).event.value("type", "?");
}

struct NotificationCounter {
  explicit NotificationCounter(GameSession& session) {
    QObject::connect(&session, &GameSession::changed, &context, [this] { ++count; });
  }
  int count = 0;
  QObject context;  // ends the connection with the counter
};

// The host's draft of an offline session's match.
template <typename Session>
OfflineMatchDraft draftOf(const Session& session, GameType type) {
  return offlineDraftOf(session, type, 1718000000000);
}

}  // namespace zolv::testing_support
