#pragma once

// A four-player session that only shows (see ShownSession). The layout check
// and app_bench put the real four-player game screen over it to lay out or
// picture one payload and one beat.

#include "kavro/kavro_playbook.h"
#include "shown_session.h"

#include <optional>
#include <string>

namespace zolv::tools {

class ShownKavroSession final : public ShownSession<KavroGameSession, KavroPlay> {
 public:
  using ShownSession::ShownSession;

  // What a lesson narrows the table to (none: any card, any suit).
  std::optional<std::string> directive;
  std::optional<std::string> tutorialDirective() const override { return directive; }
};

}  // namespace zolv::tools
