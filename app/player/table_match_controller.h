#pragma once

// What a player host needs of an online table's match controller: ending
// the table when the host goes away. The online layer implements it; its
// presence makes a host's mode "online".

#include "session/match_session_controller.h"

namespace zolv {

class TableMatchController {
 public:
  virtual ~TableMatchController() = default;
  // Leaves the table's room and stops its controller, keeping the seat or
  // giving it up; called once by the host's teardown.
  virtual void end(SeatOnDisposal seat) = 0;
};

}  // namespace zolv
