#pragma once

// The words of the lesson's coach cards, one card per coach step.

#include "tutorial/tutorial_kavro_session.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/types.h"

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

// The cards of the player's hand that a coach step's words name (the first
// five, the card to lead, the card to ruff with, the five the cut gave), so
// the table keeps them in view beside the card; none for the other steps.
std::vector<Card> tutorialCoachNamedCards(TutorialBeat beat);

// The seats that a coach step's words point at on the table: by name
// (West, Partner, East), or the player's own seat where the words speak of
// it as a place at the table ("You and Partner", the Leader's mark, the
// trick "you" won; not "you have none", which speaks of the hand). The
// table keeps them in view beside the card; the card may lie over the
// others where it needs their room.
std::vector<int> tutorialCoachNamedSeats(TutorialBeat beat);

// Whether a coach step's last paragraph says what to do in the move its
// button leads to ("Play the 9 of hearts."), so the card keeps it in view.
bool tutorialCoachEndsWithAction(TutorialBeat beat);

}  // namespace zolv
