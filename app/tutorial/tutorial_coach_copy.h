#pragma once

// The words of the lesson's coach cards, one card per coach step.

#include "tutorial/tutorial_kavro_session.h"

#include <optional>
#include <string>

namespace zolv {

struct TutorialCoachCopy {
  std::string title;
  std::string body;  // paragraphs separated by one empty line
  std::string buttonLabel;
  bool showSkip = false;  // the skip link may be shown

  friend bool operator==(const TutorialCoachCopy&, const TutorialCoachCopy&) = default;
};

// The card of a coach step; none for the moves and `awaitPresentation`,
// which show no card.
std::optional<TutorialCoachCopy> tutorialCoachCopy(TutorialBeat beat);

}  // namespace zolv
