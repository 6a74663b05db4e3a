#pragma once

// What a player host needs of an online table's match controller: ending
// the table when the host goes away. The online layer implements it; its
// presence makes a host's mode "online".

namespace zolv {

class TableMatchController {
 public:
  virtual ~TableMatchController() = default;
  // Leaves the table's room and stops its controller; called once by the
  // host's teardown.
  virtual void end() = 0;
};

}  // namespace zolv
