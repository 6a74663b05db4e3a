/*
 * Adapts a four-player session to the player port. Each call casts the session to the tutorial
 * kind, and the cast decides the answer. A tutorial gets a fixed seat, a fixed roster, lesson
 * hints and single-choice constraints. Other sessions answer from their own state. send forwards
 * the four four-player actions by their concrete type to the session.
 */
#include "player/kavro_session_player_port.h"

#include "tutorial/tutorial_kavro_session.h"

namespace zolv {

namespace {

// Null for every session that is not the tutorial; checked anew on each call, nothing cached.
TutorialKavroSession* tutorialOf(KavroGameSession& session) { return dynamic_cast<TutorialKavroSession*>(&session); }

}  // namespace

// The lesson always seats the local player at 0, as its fixed roster below does.
int KavroSessionPlayerPort::mySeat() const { return tutorialOf(session_) ? 0 : session_.mySeat(); }

PlayerPort::Detach KavroSessionPlayerPort::attach(StreamHandler handler) {
  // Each session kind installs the handler its own way: the tutorial and an
  // offline match send a snapshot at once, an online session re-registers
  // with its controller, which flushes what it buffered.
  return session_.setStreamHandler(std::move(handler));
}

// An action of any other type is dropped silently: nothing is sent and nothing is thrown.
void KavroSessionPlayerPort::send(const PlayerAction& action) {
  // An online session forwards to its controller; the lesson ignores a
  // deferral, having none.
  if (const auto* play = dynamic_cast<const PlayCardAction*>(&action)) {
    session_.playCard(play->card());
  } else if (const auto* cut = dynamic_cast<const CutDeckAction*>(&action)) {
    session_.cutDeck(cut->cutIndex());
  } else if (const auto* trump = dynamic_cast<const DeclareTrumpAction*>(&action)) {
    session_.declareTrump(trump->suit());
  } else if (const auto* defer = dynamic_cast<const DeferTrumpAction*>(&action)) {
    session_.deferTrump(defer->position());
  }
  // The six-player actions have no place at this table.
}

void KavroSessionPlayerPort::onPresentationIdle() {
  // Other sessions ignore the idle signal.
  if (TutorialKavroSession* tutorial = tutorialOf(session_)) {
    tutorial->onPresentationIdle();
  }
}

std::vector<PlayerInfo> KavroSessionPlayerPort::players() const {
  if (tutorialOf(session_)) {
    // The lesson's fixed roster of four, with seat 0 as "You", matching mySeat.
    return {PlayerInfo{0, "You", false, std::nullopt}, PlayerInfo{1, "West", true, std::nullopt},
            PlayerInfo{2, "Partner", true, std::nullopt}, PlayerInfo{3, "East", true, std::nullopt}};
  }
  return session_.players();
}

std::optional<std::string> KavroSessionPlayerPort::tutorialDirective() const {
  const TutorialKavroSession* tutorial = tutorialOf(session_);
  if (!tutorial) {
    return std::nullopt;
  }
  // Only the steps that wait for input have a hint; every other step gives none.
  switch (tutorial->beat()) {
    case TutorialBeat::awaitTrump:
      return "Tap ♥ — your trump";
    case TutorialBeat::awaitPlay1:
      return "Tap the Ace of spades";
    case TutorialBeat::awaitPlay2:
      return "Tap the King of spades";
    case TutorialBeat::awaitPlay3:
      return "Tap the 9 of hearts";
    case TutorialBeat::awaitFinalCut:
      return "Slide to cut about halfway";
    default:
      return std::nullopt;
  }
}

std::optional<std::vector<Card>> KavroSessionPlayerPort::constrainedLegalCards() const {
  const TutorialKavroSession* tutorial = tutorialOf(session_);
  // The constraint applies only while the lesson has a turn open.
  if (!tutorial || !tutorial->openTurnId()) {
    return std::nullopt;
  }
  switch (tutorial->beat()) {
    case TutorialBeat::awaitPlay1:
      // Each step accepts just the card that its hint in tutorialDirective names.
      return std::vector<Card>{Card{Suit::s, 14}};
    case TutorialBeat::awaitPlay2:
      return std::vector<Card>{Card{Suit::s, 13}};
    case TutorialBeat::awaitPlay3:
      return std::vector<Card>{Card{Suit::h, 9}};
    default:
      return std::nullopt;
  }
}

std::optional<std::vector<Suit>> KavroSessionPlayerPort::allowedTrumpSuits() const {
  const TutorialKavroSession* tutorial = tutorialOf(session_);
  // Hearts alone, matching the ♥ hint, and only with a turn open on the trump step.
  if (tutorial && tutorial->openTurnId() && tutorial->beat() == TutorialBeat::awaitTrump) {
    return std::vector<Suit>{Suit::h};
  }
  return std::nullopt;
}

}  // namespace zolv
