#pragma once

// Watches an offline match stream message by message and records every
// breach of its rules: each step ends with a stepEnd event and only its last
// event carries the flag; all events of a step carry the same payload
// version, which is the previous version plus the step's event count;
// snapshots and "turn_started" events leave the version alone; turn ids count
// 1, 2, 3, ... (a turn may be announced again, after a refused action, with
// the same id). Used by the offline simulator and the session tests.

#include "multiplayer/protocol/wire.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zolv {

class StreamAudit {
 public:
  void observe(const StreamMessage& message);
  // Call at the end of the stream: a step must not be left open.
  void finish();
  // The session restarted: versions and turn ids start again.
  void restart();

  const std::vector<std::string>& problems() const { return problems_; }
  bool clean() const { return problems_.empty(); }

  int snapshots() const { return snapshots_; }
  int steps() const { return steps_; }
  int engineEvents() const { return engineEvents_; }
  int turnsAnnounced() const { return turnsAnnounced_; }
  std::int64_t lastTurnId() const { return lastTurnId_; }
  std::optional<std::int64_t> version() const { return version_; }

 private:
  void problem(std::string text);
  void checkTurnId(std::int64_t turnId, const char* where);
  void observeSnapshot(const StreamSnapshot& snapshot);
  void observeEvent(const StreamEvent& event);

  std::optional<std::int64_t> version_;
  bool stepOpen_ = false;
  std::int64_t stepBaseVersion_ = 0;
  std::int64_t stepPayloadVersion_ = 0;
  int stepEvents_ = 0;
  std::int64_t lastTurnId_ = 0;
  std::optional<Json> lastEvent_;
  bool afterSnapshot_ = false;
  int snapshots_ = 0;
  int steps_ = 0;
  int engineEvents_ = 0;
  int turnsAnnounced_ = 0;
  int messages_ = 0;
  std::vector<std::string> problems_;
};

}  // namespace zolv
