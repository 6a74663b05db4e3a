/*
 * Runs the scripted four-seat lesson as a game session, without a rules engine: every view and
 * stream event is built here from fixed card lists. beat_ is the lesson's state. continueCoach
 * walks the coach cards and opens the player's turn, while declareTrump, playCard and cutDeck each
 * accept only the one scripted move of the current await step. A move replaces view_ first, then
 * applies the stream step describing it, then holds the next coach card back until the
 * presentation goes idle.
 */
#include "tutorial/tutorial_kavro_session.h"

#include "tutorial/lesson.h"


#include <algorithm>
#include <utility>

namespace zolv {

namespace {

constexpr Card card(Suit suit, int rank) { return Card{suit, rank}; }

// The hakem's first five cards.
const std::vector<Card> kOpeningFive{card(Suit::h, 14), card(Suit::h, 13), card(Suit::h, 9), card(Suit::s, 14),
                                     card(Suit::s, 13)};

// The player's hand once trump is named.
const std::vector<Card> kLessonHand{card(Suit::h, 14), card(Suit::h, 13), card(Suit::h, 9),  card(Suit::s, 14),
                                    card(Suit::s, 13), card(Suit::s, 12), card(Suit::s, 11), card(Suit::s, 10),
                                    card(Suit::s, 9),  card(Suit::s, 8),  card(Suit::s, 7),  card(Suit::d, 12),
                                    card(Suit::d, 11)};

// The computer players' cards, taken three at a time.
const std::vector<Card> kBotCards{card(Suit::s, 2), card(Suit::s, 3), card(Suit::s, 4),
                                  card(Suit::h, 2), card(Suit::s, 5), card(Suit::s, 6),
                                  card(Suit::c, 14), card(Suit::c, 2), card(Suit::c, 3)};

// The five cards that the lesson's cut gives.
const std::vector<Card> kFiveAfterCut{card(Suit::h, 14), card(Suit::h, 13), card(Suit::h, 12), card(Suit::h, 11),
                                      card(Suit::h, 10)};

// The three cards the player must play, in order. constrainedLegalCards and the coach text name
// the same cards.
constexpr Card kFirstLead = card(Suit::s, 14);
constexpr Card kSecondLead = card(Suit::s, 13);
constexpr Card kRuff = card(Suit::h, 9);

// Every seat is dealt 13, and kLessonHand holds 13. The bots' hand sizes are this number minus the
// cards each bot has played.
constexpr int kDealtHandSize = 13;

Json cardPlayed(int seat, const Card& c) {
  Json event = Json::object();
  event["type"] = "card_played";
  event["seat"] = seat;
  event["card"] = c.toJson();
  return event;
}

Json trickWon(int winnerSeat, int leadSeat) {
  Json event = Json::object();
  event["type"] = "trick_won";
  event["winnerSeat"] = winnerSeat;
  event["leadSeat"] = leadSeat;
  return event;
}

}  // namespace

// Every enumerator has a case; "unknown" is reached only by a value outside the enum.
std::string toString(TutorialBeat beat) {
  switch (beat) {
    case TutorialBeat::coachWelcome: return "coachWelcome";
    case TutorialBeat::coachTrump: return "coachTrump";
    case TutorialBeat::awaitTrump: return "awaitTrump";
    case TutorialBeat::coachLead: return "coachLead";
    case TutorialBeat::awaitPlay1: return "awaitPlay1";
    case TutorialBeat::coachAfter1: return "coachAfter1";
    case TutorialBeat::coachKing: return "coachKing";
    case TutorialBeat::awaitPlay2: return "awaitPlay2";
    case TutorialBeat::coachEastLeads: return "coachEastLeads";
    case TutorialBeat::coachRuff: return "coachRuff";
    case TutorialBeat::awaitPlay3: return "awaitPlay3";
    case TutorialBeat::coachContinuity: return "coachContinuity";
    case TutorialBeat::coachStrategicCut: return "coachStrategicCut";
    case TutorialBeat::awaitFinalCut: return "awaitFinalCut";
    case TutorialBeat::coachCutResult: return "coachCutResult";
    case TutorialBeat::coachZolvDiff: return "coachZolvDiff";
    case TutorialBeat::coachDone: return "coachDone";
    case TutorialBeat::awaitPresentation: return "awaitPresentation";
  }
  return "unknown";
}

// Opens in the trump phase with five cards per seat, seat 0 holding kOpeningFive. hand_ already
// holds the full lesson hand, which declareTrump later puts on view.
TutorialKavroSession::TutorialKavroSession(QObject* parent)
    : KavroGameSession(parent),
      view_(tutorial::tutorialView(tutorial::sizes(5), kOpeningFive, RoundPhase::awaitingTrump, 0)),
      hand_(kLessonHand) {}

TutorialKavroSession::~TutorialKavroSession() = default;

// Seat order matches the coach text: 1 West, 2 Partner, 3 East.
std::vector<PlayerInfo> TutorialKavroSession::players() const {
  return {PlayerInfo{0, "You", false, std::nullopt}, PlayerInfo{1, "West", true, std::nullopt},
          PlayerInfo{2, "Partner", true, std::nullopt}, PlayerInfo{3, "East", true, std::nullopt}};
}

// --- the stream ---

MatchViewPayload TutorialKavroSession::matchPayload() const {
  // The lesson never ends the match, so the status is always in progress with no winner. The log
  // holds only the player's trump and cut lines.
  MatchViewPayload out;
  out.view = view_.toJson();
  out.status = MatchStatus::inProgress;
  out.winner = std::nullopt;
  out.log = log_;
  return out;
}

std::optional<std::int64_t> TutorialKavroSession::openTurnId() const {
  if (!stream_.openTurn()) {
    return std::nullopt;
  }
  return stream_.openTurn()->turnId;
}

// Emits a snapshot right after attaching, so a new handler starts from the current view.
GameSession::Detach TutorialKavroSession::setStreamHandler(StreamHandler handler) {
  Detach detach = stream_.attachHandler(*this, std::move(handler));
  stream_.emitSnapshot();
  return detach;
}

void TutorialKavroSession::openHumanTurn() {
  stream_.openAndAnnounceTurn(0);
  notifyListeners();
}

void TutorialKavroSession::setBeat(TutorialBeat beat) {
  beat_ = beat;
  notifyListeners();
}

// awaitPresentation shows no card and no directive, so the next coach card waits until the
// animations of the step just applied have played out.
void TutorialKavroSession::showCoachAfterPresentation(TutorialBeat beat) {
  heldBack_ = beat;
  setBeat(TutorialBeat::awaitPresentation);
}

// The held beat is cleared before setBeat, so an idle notice arriving while listeners are notified
// finds nothing and does nothing.
void TutorialKavroSession::onPresentationIdle() {
  if (!heldBack_ || disposed()) {
    return;
  }
  const TutorialBeat next = *heldBack_;
  heldBack_.reset();
  setBeat(next);
}

// --- the coach path ---

void TutorialKavroSession::continueCoach() {
  // Only coach steps advance. Presses during an await step, awaitPresentation or coachDone fall to
  // the default and are ignored.
  if (disposed()) {
    return;
  }
  switch (beat_) {
    case TutorialBeat::coachWelcome:
      setBeat(TutorialBeat::coachTrump);
      break;
    case TutorialBeat::coachTrump:
      setBeat(TutorialBeat::awaitTrump);
      openHumanTurn();
      break;
    case TutorialBeat::coachLead:
      setBeat(TutorialBeat::awaitPlay1);
      openHumanTurn();
      break;
    case TutorialBeat::coachAfter1:
      setBeat(TutorialBeat::coachKing);
      break;
    case TutorialBeat::coachKing:
      setBeat(TutorialBeat::awaitPlay2);
      openHumanTurn();
      break;
    case TutorialBeat::coachEastLeads:
      // East leads the third trick; West's partner and West follow.
      addPlay(3, nextBotCard(), 3, 2);
      addPlay(2, nextBotCard(), 3, 1);
      addPlay(1, nextBotCard(), 3, 0);
      showCoachAfterPresentation(TutorialBeat::coachRuff);
      break;
    case TutorialBeat::coachRuff:
      setBeat(TutorialBeat::awaitPlay3);
      openHumanTurn();
      break;
    case TutorialBeat::coachContinuity:
      // Round 2 begins with an empty table, waiting for the cut.
      view_ = tutorial::tutorialView(tutorial::sizes(0), {}, RoundPhase::awaitingCut, 0, {.roundNumber = 2});
      stream_.emitSnapshot();
      setBeat(TutorialBeat::coachStrategicCut);
      break;
    case TutorialBeat::coachStrategicCut:
      setBeat(TutorialBeat::awaitFinalCut);
      openHumanTurn();
      break;
    case TutorialBeat::coachCutResult:
      setBeat(TutorialBeat::coachZolvDiff);
      break;
    case TutorialBeat::coachZolvDiff:
      setBeat(TutorialBeat::coachDone);
      break;
    default:
      break;
  }
}

// --- the player's moves ---

std::optional<std::string> TutorialKavroSession::act(const KavroAction& action) {
  // Every action returns no error, so a move that does not fit the script is silently dropped, and
  // deferring trump is never acted on.
  std::visit(Overloaded{
                 [this](const PlayCardAction& a) { playCard(a.card); },
                 [this](const CutDeckAction&) { cutDeck(); },
                 [this](const DeclareTrumpAction& a) { declareTrump(a.suit); },
                 [](const DeferTrumpAction&) {},
             },
             action);
  return std::nullopt;
}

void TutorialKavroSession::declareTrump(Suit suit) {
  // Only hearts, only in awaitTrump and only with an open turn. The view jumps from five cards to
  // the full 13-card deal with hearts as trump.
  if (disposed() || beat_ != TutorialBeat::awaitTrump || !stream_.openTurn() || suit != Suit::h) {
    return;
  }
  log_.push_back("You declared hearts.");
  hand_ = kLessonHand;
  view_ = tutorial::tutorialView(tutorial::sizes(kDealtHandSize), hand_, RoundPhase::playing, 0,
                                 {.trumpSuit = Suit::h});
  Json event = Json::object();
  event["type"] = "trump_declared";
  event["hakemSeat"] = 0;
  event["suit"] = suitToJson(Suit::h);
  stream_.applyStep({std::move(event)});
  showCoachAfterPresentation(TutorialBeat::coachLead);
}

void TutorialKavroSession::playCard(const Card& played) {
  if (disposed() || !stream_.openTurn()) {
    return;
  }
  if (beat_ == TutorialBeat::awaitPlay1 && played == kFirstLead) {
    // Play goes 0, 3, 2, 1, so after the lead the turn passes to East. botsFinishTrick(0, 0) gives
    // the player the first trick, and tricksWon_[0] becomes 1.
    addPlay(0, played, 0, 3);
    botsFinishTrick(0, 0);
    showCoachAfterPresentation(TutorialBeat::coachAfter1);
  } else if (beat_ == TutorialBeat::awaitPlay2 && played == kSecondLead) {
    addPlay(0, played, 0, 3);
    // East is void in spades and ruffs with the 2 of hearts.
    botsFinishTrick(0, 3);
    showCoachAfterPresentation(TutorialBeat::coachEastLeads);
  } else if (beat_ == TutorialBeat::awaitPlay3 && played == kRuff) {
    // East led this trick and seats 2 and 1 have already played, so the player's ruff closes it
    // and seat 0 wins.
    closeTrick(0, played, 3, 0);
    showCoachAfterPresentation(TutorialBeat::coachContinuity);
  }
}

void TutorialKavroSession::cutDeck() {
  if (disposed() || beat_ != TutorialBeat::awaitFinalCut || !stream_.openTurn()) {
    return;
  }
  log_.push_back("You cut the deck.");
  // The view becomes kFiveAfterCut in the trump phase of round 2. The event reports the cut index
  // kLessonCutIndex, whatever the slider was set to.
  view_ = tutorial::tutorialView(tutorial::sizes(5), kFiveAfterCut, RoundPhase::awaitingTrump, 0,
                                 {.roundNumber = 2});
  Json event = Json::object();
  event["type"] = "deck_cut";
  event["seat"] = 0;
  event["cutIndex"] = kLessonCutIndex;
  stream_.applyStep({std::move(event)});
  showCoachAfterPresentation(TutorialBeat::coachCutResult);
}

void TutorialKavroSession::dispose() {
  // The stream is disposed before the base session.
  stream_.dispose();
  KavroGameSession::dispose();
}

// --- tricks ---

std::vector<int> TutorialKavroSession::handSizes() const {
  // Seat 0's size comes from the real hand, and each later slot is 13 minus that bot's plays.
  // After the first trick, for example, every seat shows 12.
  std::vector<int> out{static_cast<int>(hand_.size())};
  for (std::size_t seat = 1; seat < cardsPlayed_.size(); ++seat) {
    out.push_back(kDealtHandSize - cardsPlayed_[seat]);
  }
  return out;
}

// Every playing view is round 1 with hearts as trump, carrying the history and team tricks
// accumulated so far.
MatchView TutorialKavroSession::playingView(const std::vector<TrickPlay>& plays, int turnSeat, int leadSeat) const {
  return tutorial::tutorialView(handSizes(), hand_, RoundPhase::playing, turnSeat,
                                {.currentTrick = CurrentTrick{leadSeat, plays},
                                 .roundNumber = 1,
                                 .trickHistory = trickHistory_,
                                 .tricksWon = tricksWon_,
                                 .trumpSuit = Suit::h});
}

// Post-increment walks kBotCards in order. The ninth card is the last one, after which .at throws.
Card TutorialKavroSession::nextBotCard() { return kBotCards.at(botCardCursor_++); }

// Only the player's hand holds real cards; the bots are tracked just by count.
void TutorialKavroSession::takeCard(int seat, const Card& c) {
  if (seat == 0) {
    std::erase(hand_, c);
  } else {
    ++cardsPlayed_.at(static_cast<std::size_t>(seat));
  }
  currentPlays_.push_back(TrickPlay{seat, c});
}

void TutorialKavroSession::addPlay(int seat, const Card& c, int leadSeat, int turnSeatAfter) {
  takeCard(seat, c);
  view_ = playingView(currentPlays_, turnSeatAfter, leadSeat);
  stream_.applyStep({cardPlayed(seat, c)});
}

// The team index is winnerSeat & 1, so seats 0 and 2 score for index 0 and seats 1 and 3 for index
// 1. The final card and the trick result go out together in one step, and the turn passes to the
// winner.
void TutorialKavroSession::closeTrick(int seat, const Card& c, int leadSeat, int winnerSeat) {
  takeCard(seat, c);
  trickHistory_.push_back(CompletedTrick{leadSeat, winnerSeat, currentPlays_});
  ++tricksWon_.at(static_cast<std::size_t>(winnerSeat & 1));
  currentPlays_.clear();
  view_ = playingView({}, winnerSeat);
  stream_.applyStep({cardPlayed(seat, c), trickWon(winnerSeat, leadSeat)});
}

void TutorialKavroSession::botsFinishTrick(int leadSeat, int winnerSeat) {
  // Seats follow the player in the order 3, 2, 1, and seat 1's card closes the trick.
  addPlay(3, nextBotCard(), leadSeat, 2);
  addPlay(2, nextBotCard(), leadSeat, 1);
  closeTrick(1, nextBotCard(), leadSeat, winnerSeat);
}

// --- what the lesson narrows the table to ---

std::optional<std::string> TutorialKavroSession::tutorialDirective() const {
  // Only the await steps show an instruction; coach cards and awaitPresentation show none.
  switch (beat_) {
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

// Without an open turn nothing is constrained. During a play step, the single scripted card is the
// only legal one.
std::optional<std::vector<Card>> TutorialKavroSession::constrainedLegalCards() const {
  if (!openTurnId()) {
    return std::nullopt;
  }
  switch (beat_) {
    case TutorialBeat::awaitPlay1:
      return std::vector<Card>{Card{Suit::s, 14}};
    case TutorialBeat::awaitPlay2:
      return std::vector<Card>{Card{Suit::s, 13}};
    case TutorialBeat::awaitPlay3:
      return std::vector<Card>{Card{Suit::h, 9}};
    default:
      return std::nullopt;
  }
}

// Hearts is the only trump offered, and only while the player's trump turn is open.
std::optional<std::vector<Suit>> TutorialKavroSession::allowedTrumpSuits() const {
  if (openTurnId() && beat_ == TutorialBeat::awaitTrump) {
    return std::vector<Suit>{Suit::h};
  }
  return std::nullopt;
}

}  // namespace zolv
