/*
 * Maps each coach step of the lesson to what its card shows: the text, the hand cards and seats
 * the text mentions, and whether its last paragraph names the next move. Each function is a switch
 * over TutorialBeat whose default covers the steps that show no card. The card lists here repeat
 * the session's scripted cards, so the named cards stay the ones actually in the hand.
 */
#include "tutorial/tutorial_coach_copy.h"

namespace zolv {

std::optional<TutorialCoachCopy> tutorialCoachCopy(TutorialBeat beat) {
  // Every coach step has a case, so only the await steps and awaitPresentation reach the default.
  // Only the welcome card sets showSkip, so the skip link is offered just on the first card.
  switch (beat) {
    case TutorialBeat::coachWelcome:
      return TutorialCoachCopy{
          "Quick lesson",
          "Zolv is a partnership game. You and Partner (across the table) play as a team against East and West.\n\n"
          "First team to win 7 tricks takes the round. First to 7 rounds wins the match.",
          "Let's go", true};
    case TutorialBeat::coachTrump:
      return TutorialCoachCopy{
          "Name trump",
          "You are the Leader. Your first five cards include the Ace, King, and 9 of hearts \u2014 a strong trump. "
          "Choose \u2665; that suit beats every other suit this round.",
          "Choose trump", false};
    case TutorialBeat::coachLead:
      return TutorialCoachCopy{
          "Lead a plain Ace",
          "You do not have to lead trump first. Lead the Ace of spades \u2014 when everyone follows suit, the Ace "
          "wins.",
          "Play", false};
    case TutorialBeat::coachAfter1:
      return TutorialCoachCopy{
          "Trick won", "Your team scored that trick. You won, so you lead again \u2014 put out your strong suit.",
          "Continue", false};
    case TutorialBeat::coachKing:
      return TutorialCoachCopy{
          "Long suit, watch the ruff",
          "You still have lots of spades. When you keep leading a long suit, someone will often run out and ruff "
          "with trump.\n\n"
          "Lead the King of spades \u2014 East is already void and will trump it.",
          "Play", false};
    case TutorialBeat::coachEastLeads:
      return TutorialCoachCopy{
          "East won the trick",
          "Whoever wins a trick leads the next one. East will now play from their strong suit.", "Continue", false};
    case TutorialBeat::coachRuff:
      return TutorialCoachCopy{
          "Out of suit? Trump it",
          "Clubs were led and you have none. When you cannot follow suit, you may play a trump (ruff) to win the "
          "trick.\n\n"
          "Play the 9 of hearts.",
          "Play", false};
    case TutorialBeat::coachContinuity:
      return TutorialCoachCopy{
          "Tricks become the next deck",
          "When a round ends, cards are gathered in the order they were played \u2014 not reshuffled. Runs of the "
          "same suit stay together.\n\n"
          "Before the next deal, the Leader cuts. A sharp cut can put a strong same-suit block into your first "
          "five cards.",
          "Try a cut", false};
    case TutorialBeat::coachStrategicCut:
      return TutorialCoachCopy{
          "Cut for an advantage",
          "Imagine the last tricks left a stack of strong hearts near the middle of the deck.\n\n"
          "Cut about halfway \u2014 that block becomes the top of the deck, and you (as Leader) receive those first "
          "five cards.",
          "Cut the deck", false};
    case TutorialBeat::coachCutResult:
      return TutorialCoachCopy{
          "Strong first five",
          "Ace through 10 of hearts. That is a huge start for naming trump \u2014 and the reason a good cut "
          "matters.",
          "Continue", false};
    case TutorialBeat::coachZolvDiff:
      return TutorialCoachCopy{
          "3v3 is the same idea",
          "3v3 uses the same tricks and trump feel, with three differences:\n\n"
          "\u2022 Six players \u2014 partners sit every other seat\n"
          "\u2022 Lazy trump \u2014 trump is named mid-trick the first time someone cannot follow suit\n"
          "\u2022 Bidding \u2014 auction for a contract, then build your team's lead on a shared ledger (the team "
          "whose lead reaches 50 first wins)",
          "Continue", false};
    case TutorialBeat::coachDone:
      return TutorialCoachCopy{
          "You're ready",
          "Cut with purpose, name trump, follow suit when you can, and trump when you cannot.\n\n"
          "Try 2v2 or 3v3 offline \u2014 or invite friends.",
          "Finish", false};
    default:
      return std::nullopt;
  }
}

std::vector<Card> tutorialCoachNamedCards(TutorialBeat beat) {
  // The lists match the text: for coachTrump, Suit::h ranks 14, 13 and 9 are the "Ace, King, and 9
  // of hearts", with the spade Ace and King completing the first five. For coachCutResult, hearts
  // 14 down to 10 are "Ace through 10 of hearts".
  switch (beat) {
    case TutorialBeat::coachTrump:
      return {Card{Suit::h, 14}, Card{Suit::h, 13}, Card{Suit::h, 9}, Card{Suit::s, 14}, Card{Suit::s, 13}};
    case TutorialBeat::coachLead:
      return {Card{Suit::s, 14}};
    case TutorialBeat::coachKing:
      return {Card{Suit::s, 13}};
    case TutorialBeat::coachRuff:
      return {Card{Suit::h, 9}};
    case TutorialBeat::coachCutResult:
      return {Card{Suit::h, 14}, Card{Suit::h, 13}, Card{Suit::h, 12}, Card{Suit::h, 11}, Card{Suit::h, 10}};
    default:
      return {};
  }
}

std::vector<int> tutorialCoachNamedSeats(TutorialBeat beat) {
  // Seat 0 is the player ("You", the Leader), 1 West, 2 Partner, 3 East.
  switch (beat) {
    case TutorialBeat::coachWelcome:
      return {0, 1, 2, 3};
    case TutorialBeat::coachTrump:
    case TutorialBeat::coachAfter1:
    case TutorialBeat::coachContinuity:
    case TutorialBeat::coachStrategicCut:
      return {0};
    case TutorialBeat::coachKing:
    case TutorialBeat::coachEastLeads:
      return {3};
    default:
      return {};
  }
}

// True exactly for the five steps whose button, in the session's continueCoach, opens the player's
// turn. coachContinuity is false even though it ends with advice, because its button only leads to
// another card.
bool tutorialCoachEndsWithAction(TutorialBeat beat) {
  switch (beat) {
    case TutorialBeat::coachTrump:
    case TutorialBeat::coachLead:
    case TutorialBeat::coachKing:
    case TutorialBeat::coachRuff:
    case TutorialBeat::coachStrategicCut:
      return true;
    default:
      return false;
  }
}

}  // namespace zolv
