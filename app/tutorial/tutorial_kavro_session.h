#pragma once

// The scripted lesson of the four-player game as a four-player session: the
// player names trump, plays three tricks against scripted computer players
// and cuts the deck for a new round, while coach cards explain each step.
// Every card, view and event is fixed in advance; only the one move that the
// current step asks for is accepted, anything else is ignored without a word.
//
// Towards the table this is an ordinary session emitting the match stream.
// After a move's events the next coach step is held back until the table
// reports that it has presented them (`onPresentationIdle`). The stream
// mechanics (version, turn ids, handler) are the offline sessions' own; the
// lesson opens its turns itself, when a coach card asks for a move.

#include "engine/types.h"
#include "session/game_session.h"
#include "session/offline_stream.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zolv {

// The steps of the lesson, in order.
enum class TutorialBeat {
  coachWelcome,
  coachTrump,
  awaitTrump,
  coachLead,
  awaitPlay1,
  coachAfter1,
  coachKing,
  awaitPlay2,
  coachEastLeads,
  coachRuff,
  awaitPlay3,
  coachContinuity,
  coachStrategicCut,
  awaitFinalCut,
  coachCutResult,
  coachZolvDiff,
  coachDone,
  awaitPresentation,
};

// Diagnostics: "coachWelcome".
std::string toString(TutorialBeat beat);

class TutorialKavroSession : public KavroGameSession, private OfflineStream::Host {
  Q_OBJECT

 public:
  // The cut index that the lesson's "deck_cut" reports, whatever was asked.
  static constexpr int kLessonCutIndex = 20;

  explicit TutorialKavroSession(QObject* parent = nullptr);
  ~TutorialKavroSession() override;

  std::vector<PlayerInfo> players() const override;
  int mySeat() const override { return 0; }

  TutorialBeat beat() const { return beat_; }
  std::optional<std::int64_t> openTurnId() const;
  std::int64_t stateVersion() const { return stream_.stateVersion(); }
  const MatchView& view() const { return view_; }

  // Stores the handler and sends it a snapshot of the current state at once.
  Detach setStreamHandler(StreamHandler handler) override;

  // Moves on from the current coach card.
  void continueCoach();

  // Takes only the move the current lesson step asks for (a deferral never);
  // anything else is ignored. Nothing comes back.
  std::optional<std::string> act(const KavroAction& action) override;

  // The table has presented everything emitted so far: shows the coach step
  // that was held back, if any.
  void onPresentationIdle() override;

  // The coach's hint for the current step, the one card a play step accepts
  // while its turn is open, and hearts alone while the trump is asked.
  std::optional<std::string> tutorialDirective() const override;
  std::optional<std::vector<Card>> constrainedLegalCards() const override;
  std::optional<std::vector<Suit>> allowedTrumpSuits() const override;

  void dispose() override;

 private:
  void declareTrump(Suit suit);
  void playCard(const Card& card);
  // The lesson's cut always gives the same five, wherever the player cuts.
  void cutDeck();

  // OfflineStream::Host: the lesson's view, always in progress; no turn
  // opens by itself after a step.
  MatchViewPayload matchPayload() const override;
  std::optional<int> awaitingHumanSeat() const override { return std::nullopt; }
  bool matchInProgress() const override { return true; }

  bool disposed() const { return stream_.disposed(); }
  void openHumanTurn();
  void setBeat(TutorialBeat beat);
  void showCoachAfterPresentation(TutorialBeat beat);

  std::vector<int> handSizes() const;
  MatchView playingView(const std::vector<TrickPlay>& plays, int turnSeat, int leadSeat = 0) const;
  Card nextBotCard();
  void takeCard(int seat, const Card& card);
  // A play that leaves the trick open; its "card_played" is a step alone.
  void addPlay(int seat, const Card& card, int leadSeat, int turnSeatAfter);
  // The play that completes the trick; "card_played" and "trick_won" are one
  // step, and the winner is to move next.
  void closeTrick(int seat, const Card& card, int leadSeat, int winnerSeat);
  // The computer players' plays after the player's card, the last of them
  // closing the trick.
  void botsFinishTrick(int leadSeat, int winnerSeat);

  TutorialBeat beat_ = TutorialBeat::coachWelcome;
  MatchView view_;
  std::vector<Card> hand_;
  OfflineStream stream_{*this, 0};
  std::size_t botCardCursor_ = 0;
  std::optional<TutorialBeat> heldBack_;
  std::vector<std::string> log_;
  std::vector<CompletedTrick> trickHistory_;
  std::vector<int> tricksWon_{0, 0};
  std::vector<TrickPlay> currentPlays_;
  std::array<int, 4> cardsPlayed_{};
};

}  // namespace zolv
