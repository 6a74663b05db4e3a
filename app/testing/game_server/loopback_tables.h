#pragma once

// The private tables of the loopback game server: lobbies with six-character
// invite codes, seats, starting with computer players in the empty seats,
// and the match itself in the engine's registry. Each seat gets its own view
// of every step; events carry one sequence number per table; a person's turn
// waits for that seat's ready report, then for its move, and a turn whose
// time runs out is played by the engine and marked "autoPlayed".
//
// The tables know links (numbers) and users (ids) only; the server owns the
// sockets and hands every authenticated message in.

#include "engine/json_read.h"
#include "multiplayer/protocol/payload.h"
#include "multiplayer/protocol/wire.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QTimer;

namespace zolv::testing_server {

class RegistryMatch;

// What a test may look at of one table.
struct TableState {
  std::string inviteCode;
  std::string matchId;
  GameType game = GameType::kavro;
  std::string status;  // "lobby", "in_progress" or "complete"
  std::int64_t seq = 0;
  std::int64_t stateVersion = 0;
  std::optional<TurnInfo> turn;
  std::vector<std::string> seatUsers;  // user id per seat, empty when free or a bot
};

class LoopbackTables : public QObject {
  Q_OBJECT

 public:
  struct Outbox {
    std::function<void(int link, const Json& message)> send;
    // Closes the link after what was sent to it.
    std::function<void(int link)> close;
  };

  explicit LoopbackTables(Outbox outbox, QObject* parent = nullptr);
  ~LoopbackTables() override;

  // One message of an authenticated link. False when its type is not a table
  // message (the server answers those).
  bool handle(int link, const std::string& userId, const std::string& type, const Json& message);
  // The link went away: its seats wait for a rejoin.
  void linkClosed(int link);

  // How long a turn waits for the ready report and then for the move before
  // the engine plays it; 0 (the default) waits for ever.
  void setTurnTimeoutMs(int ms) { turnTimeoutMs_ = ms; }
  // Milliseconds since the Unix epoch, for the turn clocks.
  std::function<std::int64_t()> nowMs;

  // The open turn of the table runs out now (as if its time had passed).
  bool expireTurn(const std::string& inviteCode);
  // Removes a seat's person: "kick" with the reason to them, then their link
  // closes; "kicked" with the seat to the others. In a running match the
  // engine plays the seat from then on.
  bool kickSeat(const std::string& inviteCode, int seat, const std::string& reason);

  // A snapshot no real stream could send next, for clients to refuse: its
  // sequence number at the end of its range, far ahead of the table's, or
  // its state version at the end of its range.
  enum class BogusSnapshot { seqMax, seqAhead, versionMax };
  // Sends every person at a match under way one snapshot of their seat's
  // real state with those numbers (`ahead` past the table's sequence for
  // seqAhead). The table itself is not changed. Returns how many were sent.
  int sendBogusSnapshots(BogusSnapshot kind, std::int64_t ahead = 100000);

  std::vector<std::string> inviteCodes() const;
  std::optional<TableState> table(const std::string& inviteCode) const;
  int tableCount() const { return static_cast<int>(tables_.size()); }
  // Ends every table (their registry matches go with them).
  void clear();

 Q_SIGNALS:
  // A table's match reached its end (once per match).
  void matchEnded(const std::string& inviteCode);

 private:
  enum class Status { lobby, inProgress, complete };
  struct Person {
    std::string userId;
    std::string displayName = "Player";
    std::optional<std::string> avatarId;
    bool muted = true;
    int link = 0;           // 0 while away
    bool departed = false;  // left or kicked during a match: the engine plays the seat
  };
  struct Table {
    std::string code;
    std::string matchId;
    GameType game = GameType::kavro;
    std::string owner;
    std::vector<std::optional<Person>> seats;
    std::vector<std::string> botNames;
    Status status = Status::lobby;
    std::unique_ptr<RegistryMatch> match;
    std::int64_t seq = 0;
    std::int64_t version = 0;
    std::int64_t turnCounter = 0;
    std::optional<TurnInfo> turn;
    QTimer* timer = nullptr;
  };

  void send(int link, const Json& message) const;
  void error(int link, const std::string& message) const;
  std::int64_t now() const;

  Table* tableOf(const std::string& userId, int* seat = nullptr);
  Table* tableByCode(const std::string& code);
  std::string newCode() const;

  // Lobby requests.
  void create(int link, const std::string& userId, const Json& message);
  void join(int link, const std::string& userId, const Json& message);
  void switchSeat(int link, const std::string& userId, const Json& message);
  void start(int link, const std::string& userId);
  void quit(int link, const std::string& userId);
  void kickByOwner(int link, const std::string& userId, const Json& message);
  // Leaves whatever table the user sits at, silently (before a create or a
  // join elsewhere), or with "quit" answered when `answerLink` is set.
  void leave(const std::string& userId, int answerLink);
  void vacate(Table& table, int seat);
  void removeIfEmpty(const std::string& code);

  // Match traffic.
  void act(int link, const std::string& userId, const Json& message);
  void ready(const std::string& userId, const Json& message);
  void react(const std::string& userId, const std::string& type, const Json& message);
  void voiceMute(const std::string& userId, const Json& message);
  void requestState(int link, const std::string& userId);

  // What goes out.
  Json seatJson(const Table& table, int seat, bool roster) const;
  // Lobby seats list the people; a roster lists every seat with its bot flag.
  Json seatsJson(const Table& table, bool roster) const;
  Json envelope(const Table& table, const std::string& type, int receiverSeat) const;
  Json payload(const Table& table, int seat) const;
  void sendSnapshot(const Table& table, int seat) const;
  void sendLobbyUpdates(const Table& table, int exceptSeat) const;
  void sendRoster(const Table& table) const;
  // The same message to every connected person but `exceptSeat`.
  void broadcast(const Table& table, const Json& message, int exceptSeat = -1) const;
  // Every human seat still at the table with a link.
  std::vector<int> connectedSeats(const Table& table) const;
  // One applied step: the version grows by its event count, and every event
  // goes to every seat with that seat's after-step payload.
  void broadcastStep(Table& table, const std::vector<Json>& events, bool autoPlayed);
  void broadcastTurnEvent(Table& table, Json event);

  // After any step: the engine moves for computer players (and for people
  // who left) until a person must act or the match ends; nothing once no
  // person is left at the table.
  void advance(Table& table);
  void openTurn(Table& table, int seat);
  void closeTurn(Table& table);
  void armTimer(Table& table);
  void expire(Table& table);
  bool isPerson(const Table& table, int seat) const;

  Outbox outbox_;
  int turnTimeoutMs_ = 0;
  int nextMatch_ = 1;
  std::map<std::string, std::unique_ptr<Table>> tables_;
  // The people removed from each table, by its code. They outlive the table:
  // a kick that empties it of people ends it, and the removed player's next
  // join must still be refused as the removal, not as an unknown code.
  std::map<std::string, std::set<std::string>> removals_;
};

}  // namespace zolv::testing_server
