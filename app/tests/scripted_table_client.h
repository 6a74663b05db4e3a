#pragma once

// A scripted player for the loopback game server's tables: a GameSocket and
// the protocol readers, no screens. It authenticates on every open, keeps
// what the server sends, stops its link when kicked, checks the event sequence (each non-replay event is
// the previous "seq" plus 1 after the last snapshot), and, while `autoPlay`
// is on, reports ready for each of its turns and answers every move the
// match asks of its seat from its own view: a cut at 10, the first card's
// suit as trump or kavro, the minimum bid when nobody has bid (else a pass),
// and the first legal card.

#include "engine/round.h"
#include "engine/types.h"
#include "engine/yorn/round.h"
#include "engine/yorn/types.h"
#include "game_server/loopback_game_server.h"
#include "multiplayer/game_socket.h"
#include "multiplayer/protocol/messages.h"
#include "online_test_support.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zolv::testing_support {

class ScriptedTableClient {
 public:
  ScriptedTableClient(testing_server::LoopbackGameServer& server, std::string token) : token_(std::move(token)) {
    GameSocketConfig config;
    config.url = server.wsUrl();
    config.httpBase = server.httpBase();
    config.backoffMs = {20, 20, 20};
    config.maxReconnectAttempts = 3;
    socket_ = std::make_unique<GameSocket>(
        config, [this](const Json& message) { receive(message); },
        [this](SocketConnectionStatus status) {
          if (status == SocketConnectionStatus::connected) {
            socket_->send(authMessage(token_));
          }
        });
  }

  // Connects and waits for "authed".
  bool connect() {
    const std::size_t before = count("authed");
    socket_->start();
    return ::zolv::waitFor([&] { return count("authed") > before; });
  }
  void disconnect() { socket_->stop(); }
  void send(const Json& message) { socket_->send(message); }

  // Sends `message` and waits for a reply of `type` (or an "error").
  std::optional<Json> request(const Json& message, const std::string& type) {
    const std::size_t replies = count(type);
    const std::size_t errors = count("error");
    send(message);
    if (!::zolv::waitFor([&] { return count(type) > replies || count("error") > errors; })) {
      return std::nullopt;
    }
    return count(type) > replies ? std::optional<Json>(last(type)) : std::nullopt;
  }

  // ---- What arrived ----
  const std::vector<Json>& received() const { return received_; }
  std::size_t count(const std::string& type) const {
    std::size_t n = 0;
    for (const Json& message : received_) n += message.value("type", "") == type ? 1 : 0;
    return n;
  }
  // The last message of this "type"; an empty object when none came (its
  // members then fail to read, as a test failure).
  Json last(const std::string& type) const {
    for (auto it = received_.rbegin(); it != received_.rend(); ++it) {
      if (it->value("type", "") == type) return *it;
    }
    return Json::object();
  }
  // Event objects of this "type" (from "event" messages), in order.
  std::vector<EventMessage> events(const std::string& eventType) const {
    std::vector<EventMessage> out;
    for (const EventMessage& event : events_) {
      if (event.event.event.value("type", "") == eventType) out.push_back(event);
    }
    return out;
  }
  const std::vector<EventMessage>& allEvents() const { return events_; }
  const std::vector<std::string>& sequenceProblems() const { return problems_; }
  const std::optional<MatchViewPayload>& payload() const { return payload_; }
  std::optional<int> seat() const { return seat_; }
  std::optional<std::string> inviteCode() const { return inviteCode_; }
  bool complete() const { return payload_ && payload_->status == MatchStatus::complete; }
  GameType game() const { return game_; }

  // ---- Playing ----
  bool autoPlay = false;
  // Called instead of the move once, at the first own move: the test may
  // send something else first (a stale or illegal action).
  std::function<void(ScriptedTableClient&)> beforeFirstMove;

  std::string nextRequestId() { return std::to_string(++requestCounter_); }
  std::int64_t baseVersion() const { return payload_ ? payload_->stateVersion : 0; }

  // The move its seat is asked for now, or none when the match waits for
  // someone else.
  std::optional<Json> chooseMove() {
    if (!payload_ || !seat_ || !payload_->turn || payload_->turn->seat != *seat_) return std::nullopt;
    const std::string id = nextRequestId();
    const std::int64_t base = baseVersion();
    if (game_ == GameType::yorn) {
      const yorn::PlayerView view = yorn::PlayerView::fromJson(payload_->view);
      switch (view.phase) {
        case yorn::RoundPhase::awaitingCut:
          return cutDeckMessage(10, id, base);
        case yorn::RoundPhase::bidding:
          return view.highestBid ? passBidMessage(id, base) : placeBidMessage(view.bidMinimum, id, base);
        case yorn::RoundPhase::playing:
          // A kavro ask waits for the bidder, whoever's card raised it.
          if (view.pendingKavroSeat && view.bidderSeat == *seat_) return declareKavroMessage(view.ownHand.at(0).suit, id, base);
          return playCardMessage(firstLegal(view.ownHand, view.currentTrick, true), id, base);
        default:
          return std::nullopt;
      }
    }
    const PlayerView view = PlayerView::fromJson(payload_->view);
    switch (view.phase) {
      case RoundPhase::awaitingCut:
        return cutDeckMessage(10, id, base);
      case RoundPhase::awaitingTrump:
        return declareTrumpMessage(view.ownHand.at(0).suit, id, base);
      case RoundPhase::playing:
        return playCardMessage(firstLegal(view.ownHand, view.currentTrick, false), id, base);
      default:
        return std::nullopt;
    }
  }

  // A card of the game's deck that is not in the own hand.
  Card cardNotInHand() const {
    const Json hand = payload_->view.at("ownHand");
    for (Suit suit : kAllSuits) {
      for (int rank = 14; rank >= 3; --rank) {
        const Card card{suit, rank};
        bool held = false;
        for (const Json& c : hand) held = held || Card::fromJson(c) == card;
        if (!held) return card;
      }
    }
    return Card{Suit::s, 14};
  }

 private:
  static Card firstLegal(const std::vector<Card>& hand, const CurrentTrick& trick, bool yornGame) {
    const std::optional<Suit> lead =
        trick.plays.empty() ? std::nullopt : std::optional<Suit>(trick.plays.front().card.suit);
    const std::vector<Card> legal = yornGame ? yorn::legalMoves(hand, lead) : legalMoves(hand, lead);
    return legal.at(0);
  }

  void receive(const Json& message) {
    received_.push_back(message);
    const std::optional<ServerMessage> read = readServerMessage(message);
    if (!read) {
      problems_.push_back("unreadable: " + message.dump());
      return;
    }
    if (std::holds_alternative<KickMessage>(*read)) {
      // A removed client stops its link, as the match session controller does.
      socket_->stop();
    } else if (const auto* lobby = std::get_if<LobbyMessage>(&*read)) {
      if (lobby->lobby.seat) seat_ = lobby->lobby.seat;
      if (lobby->lobby.inviteCode) inviteCode_ = lobby->lobby.inviteCode;
      if (lobby->lobby.gameType) game_ = gameTypeFromJson(*lobby->lobby.gameType);
    } else if (const auto* started = std::get_if<StartedMessage>(&*read)) {
      if (started->seat) seat_ = started->seat;
      if (started->gameType) game_ = *started->gameType;
    } else if (const auto* snapshot = std::get_if<SnapshotMessage>(&*read)) {
      lastSeq_ = snapshot->seq;
      payload_ = snapshot->snapshot.payload;
      play();
    } else if (const auto* event = std::get_if<EventMessage>(&*read)) {
      if (!event->replay) {
        if (!event->seq || !lastSeq_ || *event->seq != *lastSeq_ + 1) {
          problems_.push_back("seq " + std::to_string(event->seq.value_or(-1)) + " after " +
                              std::to_string(lastSeq_.value_or(-1)));
        }
        lastSeq_ = event->seq;
      }
      events_.push_back(*event);
      payload_ = event->event.payload;
      if (event->event.stepEnd) play();
    } else if (const auto* rejected = std::get_if<RejectedMessage>(&*read)) {
      payload_ = rejected->snapshot.payload;
      rejections_.push_back(rejected->rejection);
    }
  }

 public:
  const std::vector<MatchRejection>& rejections() const { return rejections_; }

 private:
  void play() {
    if (!autoPlay || !payload_ || !payload_->turn || !seat_ || payload_->turn->seat != *seat_ ||
        payload_->status == MatchStatus::complete) {
      return;
    }
    const TurnInfo& turn = *payload_->turn;
    if (turn.phase == TurnPhase::awaitingReady) {
      if (readied_ != turn.turnId) {
        readied_ = turn.turnId;
        send(readyForInputMessage(turn.turnId));
      }
      return;
    }
    if (moved_ == turn.turnId) return;
    moved_ = turn.turnId;
    if (beforeFirstMove) {
      auto once = std::move(beforeFirstMove);
      beforeFirstMove = nullptr;
      once(*this);
    }
    if (const std::optional<Json> move = chooseMove()) send(*move);
  }

  std::string token_;
  std::unique_ptr<GameSocket> socket_;
  std::vector<Json> received_;
  std::vector<EventMessage> events_;
  std::vector<std::string> problems_;
  std::vector<MatchRejection> rejections_;
  std::optional<MatchViewPayload> payload_;
  std::optional<std::int64_t> lastSeq_;
  std::optional<int> seat_;
  std::optional<std::string> inviteCode_;
  GameType game_ = GameType::kavro;
  std::int64_t readied_ = -1;
  std::int64_t moved_ = -1;
  std::int64_t requestCounter_ = 0;
};

}  // namespace zolv::testing_support
