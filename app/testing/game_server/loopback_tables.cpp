/*
 * Keeps the private tables of the loopback server. Each table, under a six-character invite code,
 * has a fixed row of seats (six for yorn, four otherwise) and an owner, and a RegistryMatch once
 * started. handle() dispatches each authed client message by type: lobby messages move people and
 * send envelopes, and actions pass client_input's checks, a version check and the engine before
 * their events are broadcast. After each change, advance() lets bots and departed seats play until
 * a person must act. That person's turn then waits first for a ready report, then for a move, each
 * bounded by the turn timer.
 */
#include "game_server/loopback_tables.h"

#include "engine/engine_bridge.h"
#include "game_server/client_input.h"
#include "game_server/registry_match.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <exception>
#include <limits>

namespace zolv::testing_server {

namespace {

// Invite codes avoid letters and digits that read alike (O and 0, I and 1).
constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
// Six places from the 32-character alphabet give 32^6, about a billion codes; newCode still
// retries on a clash.
constexpr int kCodeLength = 6;
// A match never needs this many automatic steps in a row; the bound keeps a
// broken engine reply from spinning the server.
constexpr int kMaxAutomaticSteps = 100000;

int seatCountOf(GameType game) { return game == GameType::yorn ? 6 : 4; }

std::string statusText(bool inLobby) { return inLobby ? "lobby" : "in_progress"; }

// Trims surrounding whitespace and upper-cases, so " ab3cde " finds table "AB3CDE"; spaces inside
// the code are kept.
std::string normalisedCode(std::string code) {
  const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  code.erase(code.begin(), std::find_if(code.begin(), code.end(), notSpace));
  code.erase(std::find_if(code.rbegin(), code.rend(), notSpace).base(), code.end());
  std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::toupper(c); });
  return code;
}

}  // namespace

LoopbackTables::LoopbackTables(Outbox outbox, QObject* parent) : QObject(parent), outbox_(std::move(outbox)) {}

LoopbackTables::~LoopbackTables() { clear(); }

// Each timer is a child of this object, not of its Table, so it is deleted here by hand. removals_
// is emptied too, so no kick outlives the tables.
void LoopbackTables::clear() {
  for (auto& [code, table] : tables_) {
    delete table->timer;
    table->timer = nullptr;
  }
  tables_.clear();
  removals_.clear();
}

// A test can set nowMs for predictable expiry times; otherwise this is wall-clock milliseconds.
std::int64_t LoopbackTables::now() const { return nowMs ? nowMs() : QDateTime::currentMSecsSinceEpoch(); }

void LoopbackTables::send(int link, const Json& message) const {
  // A link of 0 or less means the seat has no live connection, and the message is dropped.
  if (link > 0 && outbox_.send) {
    outbox_.send(link, message);
  }
}

void LoopbackTables::error(int link, const std::string& message) const {
  send(link, Json{{"type", "error"}, {"message", message}});
}

std::vector<std::string> LoopbackTables::inviteCodes() const {
  std::vector<std::string> codes;
  for (const auto& [code, table] : tables_) {
    codes.push_back(code);
  }
  return codes;
}

// A copy of the table's state for tests. Empty seats and departed people both show as an empty
// user id.
std::optional<TableState> LoopbackTables::table(const std::string& inviteCode) const {
  const auto found = tables_.find(inviteCode);
  if (found == tables_.end()) {
    return std::nullopt;
  }
  const Table& t = *found->second;
  TableState state{t.code, t.matchId, t.game, "lobby", t.seq, t.version, t.turn, {}};
  state.status = t.status == Status::lobby ? "lobby" : t.status == Status::inProgress ? "in_progress" : "complete";
  for (const auto& person : t.seats) {
    state.seatUsers.push_back(person && !person->departed ? person->userId : std::string());
  }
  return state;
}

// Returns the first seat where this user is present. Departed seats do not count, so someone who
// left a match can create or join another. Because create and join call leave first, a user is
// present at one table at most.
LoopbackTables::Table* LoopbackTables::tableOf(const std::string& userId, int* seat) {
  for (auto& [code, table] : tables_) {
    for (std::size_t s = 0; s < table->seats.size(); ++s) {
      const auto& person = table->seats[s];
      if (person && !person->departed && person->userId == userId) {
        if (seat != nullptr) {
          *seat = static_cast<int>(s);
        }
        return table.get();
      }
    }
  }
  return nullptr;
}

LoopbackTables::Table* LoopbackTables::tableByCode(const std::string& code) {
  const auto found = tables_.find(code);
  return found == tables_.end() ? nullptr : found->second.get();
}

// Draws from the global generator until the code names no current table.
std::string LoopbackTables::newCode() const {
  std::string code;
  do {
    code.clear();
    for (int i = 0; i < kCodeLength; ++i) {
      code += kCodeAlphabet[QRandomGenerator::global()->bounded(static_cast<int>(kCodeAlphabet.size()))];
    }
  } while (tables_.count(code) > 0);
  return code;
}

bool LoopbackTables::isPerson(const Table& table, int seat) const {
  // at() throws for a seat outside the table.
  const auto& person = table.seats.at(static_cast<std::size_t>(seat));
  return person.has_value() && !person->departed;
}

// ---- Dispatch ---------------------------------------------------------------

bool LoopbackTables::handle(int link, const std::string& userId, const std::string& type, const Json& message) {
  // Returns false only for types it does not know, leaving that answer to the server. ready,
  // emote, sticker and voice_mute send nothing back when they cannot apply.
  if (type == "create") {
    create(link, userId, message);
  } else if (type == "join") {
    join(link, userId, message);
  } else if (type == "switch_seat") {
    switchSeat(link, userId, message);
  } else if (type == "start") {
    start(link, userId);
  } else if (type == "quit") {
    quit(link, userId);
  } else if (type == "kick_seat") {
    kickByOwner(link, userId, message);
  } else if (isActionType(type)) {
    act(link, userId, message);
  } else if (type == "ready_for_input") {
    ready(userId, message);
  } else if (type == "emote" || type == "sticker") {
    react(userId, type, message);
  } else if (type == "voice_mute") {
    voiceMute(userId, message);
  } else if (type == "request_state") {
    requestState(link, userId);
  } else {
    return false;
  }
  return true;
}

// Only clears the link: the person keeps the seat and can take it again with join or
// request_state. No one else is told.
void LoopbackTables::linkClosed(int link) {
  for (auto& [code, table] : tables_) {
    for (auto& person : table->seats) {
      if (person && person->link == link) {
        person->link = 0;
      }
    }
  }
}

// ---- Lobby ------------------------------------------------------------------

void LoopbackTables::create(int link, const std::string& userId, const Json& message) {
  // Without a readable gameType text the table is kavro.
  const GameType game = gameTypeFromJson(clientText(message, "gameType").value_or("kavro"));
  // Link 0 makes this a quiet leave: the old table, if any, is vacated with no "quit" answer.
  leave(userId, 0);
  auto table = std::make_unique<Table>();
  table->code = newCode();
  // A code used again starts with no removals.
  removals_.erase(table->code);
  table->matchId = "match-" + std::to_string(nextMatch_++);
  table->game = game;
  table->owner = userId;
  // Seats start empty; the creator takes seat 0 and owns the table.
  table->seats.resize(static_cast<std::size_t>(seatCountOf(game)));
  Person person;
  person.userId = userId;
  person.displayName = clientText(message, "displayName").value_or("Player");
  person.avatarId = clientText(message, "avatarId");
  person.link = link;
  table->seats[0] = person;
  // Built before the move into the map, which leaves `table` empty.
  Json reply = envelope(*table, "created", 0);
  tables_[table->code] = std::move(table);
  send(link, reply);
}

void LoopbackTables::join(int link, const std::string& userId, const Json& message) {
  const std::optional<std::string> given = clientText(message, "inviteCode");
  if (!given) {
    error(link, "Malformed join");
    return;
  }
  const std::string code = normalisedCode(*given);
  // Checked before the table is looked up. The refusal lasts until create draws this code again or
  // the tables are cleared.
  if (const auto removed = removals_.find(code); removed != removals_.end() && removed->second.count(userId) > 0) {
    // The code, not the words, tells the client that this is its kick.
    send(link, Json{{"type", "error"}, {"message", "You were removed from this table"}, {"code", "kicked"}});
    return;
  }
  Table* table = tableByCode(code);
  if (table == nullptr) {
    error(link, "No match with that invite code");
    return;
  }
  int seat = -1;
  Table* current = tableOf(userId, &seat);
  // Joining the table one already sits at is a rejoin and works in any status. It keeps the seat,
  // which is how a connected player comes back to a running match. A departed person is not found
  // by tableOf and gets "You are not seated".
  if (current != table) {
    if (table->status != Status::lobby) {
      error(link, table->status == Status::complete ? "The match is complete" : "You are not seated at this match");
      return;
    }
    // Only seats never filled count as free. A lobby leave resets the seat, but a departed
    // person's seat in a match stays taken.
    const auto free = std::find_if(table->seats.begin(), table->seats.end(), [](const auto& p) { return !p; });
    if (free == table->seats.end()) {
      error(link, "The table is full");
      return;
    }
    // The old table is left only after this one is known to have room, so a failed join changes
    // nothing.
    leave(userId, 0);
    seat = static_cast<int>(free - table->seats.begin());
    Person person;
    person.userId = userId;
    table->seats[static_cast<std::size_t>(seat)] = person;
  }
  Person& person = *table->seats.at(static_cast<std::size_t>(seat));
  // A rejoin without a name or avatar keeps the ones given before.
  if (auto name = clientText(message, "displayName")) person.displayName = *name;
  if (auto avatar = clientText(message, "avatarId")) person.avatarId = *avatar;
  person.link = link;
  send(link, envelope(*table, "joined", seat));
  // In the lobby the others get a lobby_update. In a match only the joiner gets the roster and a
  // snapshot.
  if (table->status == Status::lobby) {
    sendLobbyUpdates(*table, seat);
  } else {
    // The envelope lists people only; the roster tells the bots apart.
    send(link, Json{{"type", "roster"}, {"seats", seatsJson(*table, true)}});
    sendSnapshot(*table, seat);
  }
}

void LoopbackTables::switchSeat(int link, const std::string& userId, const Json& message) {
  int seat = -1;
  Table* table = tableOf(userId, &seat);
  if (table == nullptr || table->status != Status::lobby) {
    error(link, "Seats change only in the lobby");
    return;
  }
  // Bounded by the table's size, e.g. 0..3 at a four-seat table.
  const auto wanted = clientInt(message, "seat", 0, static_cast<std::int64_t>(table->seats.size()) - 1);
  if (!wanted) {
    error(link, "No such seat");
    return;
  }
  const auto target = static_cast<std::size_t>(*wanted);
  // Asking for one's own seat moves nothing but still sends the replies.
  if (static_cast<int>(target) != seat) {
    if (table->seats.at(target)) {
      error(link, "That seat is taken");
      return;
    }
    // The whole Person moves: name, avatar, link and mute. Ownership follows the user id, not the
    // seat.
    table->seats[target] = table->seats.at(static_cast<std::size_t>(seat));
    table->seats[static_cast<std::size_t>(seat)].reset();
  }
  send(link, envelope(*table, "switched_seat", static_cast<int>(target)));
  sendLobbyUpdates(*table, static_cast<int>(target));
}

void LoopbackTables::start(int link, const std::string& userId) {
  Table* table = tableOf(userId);
  if (table == nullptr || table->status != Status::lobby) {
    error(link, "No table to start");
    return;
  }
  if (table->owner != userId) {
    error(link, "Only the table's owner can start the match");
    return;
  }
  // Every empty seat becomes a bot seat in the engine, so the owner can start alone.
  std::vector<bool> bots;
  int botCount = 0;
  for (const auto& person : table->seats) {
    bots.push_back(!person.has_value());
    botCount += person.has_value() ? 0 : 1;
  }
  try {
    table->match = std::make_unique<RegistryMatch>(table->game, bots);
    const std::vector<std::string> names = botCount > 0 ? getRandomBots(botCount) : std::vector<std::string>();
    table->botNames.assign(table->seats.size(), std::string());
    std::size_t next = 0;
    for (std::size_t s = 0; s < table->seats.size(); ++s) {
      if (!table->seats[s]) {
        // If getRandomBots returns fewer names than bot seats, the rest are called "Bot".
        table->botNames[s] = next < names.size() ? names[next++] : "Bot";
      }
    }
  } catch (const std::exception& e) {
    // If the engine or the names throw, the table stays in the lobby with no match, and the owner
    // is told why.
    table->match.reset();
    error(link, std::string("Could not start the match: ") + e.what());
    return;
  }
  table->status = Status::inProgress;
  // The version starts at the number of creation events, so a first action must name that count as
  // its baseVersion.
  table->version = static_cast<std::int64_t>(table->match->creationEvents().size());
  const Json roster = seatsJson(*table, true);
  // Only seats with a live link get "started" and a snapshot. advance then lets bots play until a
  // person must act.
  for (int seat : connectedSeats(*table)) {
    send(table->seats.at(static_cast<std::size_t>(seat))->link,
         Json{{"type", "started"},
              {"matchId", table->matchId},
              {"gameType", gameTypeToJson(table->game)},
              {"seat", seat},
              {"roster", roster}});
    sendSnapshot(*table, seat);
  }
  advance(*table);
}

void LoopbackTables::quit(int link, const std::string& userId) {
  leave(userId, link);
}

// With answerLink 0 nothing is sent back. The table goes once no present person remains.
void LoopbackTables::leave(const std::string& userId, int answerLink) {
  int seat = -1;
  Table* table = tableOf(userId, &seat);
  if (table != nullptr) {
    vacate(*table, seat);
  }
  if (answerLink > 0) {
    send(answerLink, Json{{"type", "quit"}});
  }
  if (table != nullptr) {
    removeIfEmpty(table->code);
  }
}

// The person leaves the seat: a lobby seat becomes free (the next person
// owns the table when the owner goes); in a match the engine plays it.
void LoopbackTables::vacate(Table& table, int seat) {
  auto& person = table.seats.at(static_cast<std::size_t>(seat));
  const std::string userId = person->userId;
  // In the lobby the seat is cleared, and ownership passes to the lowest filled seat. With no one
  // left, the owner is unchanged until removeIfEmpty removes the table.
  if (table.status == Status::lobby) {
    person.reset();
    if (table.owner == userId) {
      for (const auto& other : table.seats) {
        if (other) {
          table.owner = other->userId;
          break;
        }
      }
    }
    sendLobbyUpdates(table, -1);
    return;
  }
  // In a match the Person stays with departed set. The engine plays the seat, and the roster shows
  // it as a bot. If it was this seat's turn, the turn expires now instead of waiting for the
  // timer.
  person->departed = true;
  person->link = 0;
  sendRoster(table);
  if (table.status == Status::inProgress && table.turn && table.turn->seat == seat) {
    expire(table);
  }
}

// A table left with only bots and departed people is removed even mid-match, and its timer with
// it.
void LoopbackTables::removeIfEmpty(const std::string& code) {
  Table* table = tableByCode(code);
  if (table == nullptr) {
    return;
  }
  for (int seat = 0; seat < static_cast<int>(table->seats.size()); ++seat) {
    if (isPerson(*table, seat)) {
      return;
    }
  }
  delete table->timer;
  table->timer = nullptr;
  tables_.erase(code);
}

void LoopbackTables::kickByOwner(int link, const std::string& userId, const Json& message) {
  Table* table = tableOf(userId);
  if (table == nullptr || table->owner != userId) {
    error(link, "Only the table's owner can remove a player");
    return;
  }
  // The owner cannot remove themselves. The reason is optional and defaults to "removed". It works
  // in the lobby and in a match.
  const auto seat = clientInt(message, "seat", 0, static_cast<std::int64_t>(table->seats.size()) - 1);
  const auto target = seat ? table->seats.at(static_cast<std::size_t>(*seat)) : std::nullopt;
  if (!target || target->departed || target->userId == userId) {
    error(link, "No player to remove in that seat");
    return;
  }
  kickSeat(table->code, static_cast<int>(*seat), clientText(message, "reason").value_or("removed"));
}

// Public so a test can remove a seat without an owner. The user goes into removals_ for this code
// first, then the kicked client gets "kick" and its link is closed. The others get "kicked", and
// the seat is vacated as on a quit. Returns false for an unknown code or a seat with no present
// person.
bool LoopbackTables::kickSeat(const std::string& inviteCode, int seat, const std::string& reason) {
  Table* table = tableByCode(inviteCode);
  if (table == nullptr || seat < 0 || seat >= static_cast<int>(table->seats.size()) || !isPerson(*table, seat)) {
    return false;
  }
  Person& person = *table->seats.at(static_cast<std::size_t>(seat));
  const int link = person.link;
  removals_[table->code].insert(person.userId);
  send(link, Json{{"type", "kick"}, {"reason", reason}});
  if (link > 0 && outbox_.close) {
    outbox_.close(link);
  }
  // Cleared before the broadcast and vacate, so the lobby updates and the roster no longer reach
  // the kicked link.
  person.link = 0;
  broadcast(*table, Json{{"type", "kicked"}, {"seat", seat}, {"reason", reason}}, seat);
  vacate(*table, seat);
  removeIfEmpty(inviteCode);
  return true;
}

// ---- Match traffic ----------------------------------------------------------

void LoopbackTables::act(int link, const std::string& userId, const Json& message) {
  int seat = -1;
  Table* table = tableOf(userId, &seat);
  if (table == nullptr || table->status != Status::inProgress) {
    error(link, "No match in progress");
    return;
  }
  // A malformed request gets a plain error. One with values out of range gets "rejected" with
  // reason "illegal" and the current payload, so the client can resync.
  const auto read = readActionRequest(message, table->game);
  if (const auto* refusal = std::get_if<ActionRefusal>(&read)) {
    if (refusal->malformed) {
      error(link, refusal->message);
    } else {
      send(link, Json{{"type", "rejected"},
                      {"requestId", refusal->requestId},
                      {"reason", "illegal"},
                      {"error", refusal->message},
                      {"payload", payload(*table, seat)}});
    }
    return;
  }
  const ActionRequest& request = std::get<ActionRequest>(read);
  // E.g. a client that saw version 12 acts after a bot step raised it to 13: it is rejected
  // "stale" without reaching the engine.
  if (request.baseVersion != table->version) {
    send(link, Json{{"type", "rejected"},
                    {"requestId", request.requestId},
                    {"reason", "stale"},
                    {"payload", payload(*table, seat)}});
    return;
  }
  const RegistryOutcome outcome = table->match->act(seat, request.action);
  if (!outcome.ok) {
    send(link, Json{{"type", "rejected"},
                    {"requestId", request.requestId},
                    {"reason", "illegal"},
                    {"error", outcome.error},
                    {"payload", payload(*table, seat)}});
    return;
  }
  // Closes the open turn and stops its timer before the events go out, so advance can open the
  // next turn on a clean state.
  closeTurn(*table);
  broadcastStep(*table, outcome.events, false);
  advance(*table);
}

void LoopbackTables::ready(const std::string& userId, const Json& message) {
  int seat = -1;
  Table* table = tableOf(userId, &seat);
  // The turn id must match the open turn, so a report for an earlier turn, from another seat, or a
  // repeat after the phase changed is ignored.
  const auto turnId = clientInt(message, "turn", 0, std::numeric_limits<std::int64_t>::max());
  if (table == nullptr || !turnId || !table->turn || table->turn->seat != seat || table->turn->turnId != *turnId ||
      table->turn->phase != TurnPhase::awaitingReady) {
    return;  // a late or repeated report changes nothing
  }
  TurnInfo& turn = *table->turn;
  turn.phase = TurnPhase::awaitingMove;
  turn.durationMs = turnTimeoutMs_;
  // The move phase gets a fresh clock. E.g. with a 30,000 ms timeout at now() = 1,000,000,
  // expiresAt is 1,030,000. A timeout of zero gives expiresAt 0 and arms no timer.
  turn.expiresAt = turnTimeoutMs_ > 0 ? now() + turnTimeoutMs_ : 0;
  armTimer(*table);
  broadcastTurnEvent(*table, Json{{"type", "turn_ready"},
                                  {"seat", seat},
                                  {"turnId", turn.turnId},
                                  {"expiresAt", turn.expiresAt}});
}

void LoopbackTables::react(const std::string& userId, const std::string& type, const Json& message) {
  int seat = -1;
  Table* table = tableOf(userId, &seat);
  const std::optional<std::string> code = clientText(message, "code");
  if (table == nullptr || !code) {
    return;
  }
  // Goes to everyone at the table but the sender, in the lobby or in a match. A reaction without a
  // valid code is dropped silently.
  broadcast(*table, Json{{"type", type}, {"seat", seat}, {"code", *code}}, seat);
}

void LoopbackTables::voiceMute(const std::string& userId, const Json& message) {
  int seat = -1;
  Table* table = tableOf(userId, &seat);
  const Json* muted = message.is_object() ? json_read::optional(message, "muted") : nullptr;
  // Only a JSON boolean counts.
  if (table == nullptr || muted == nullptr || !muted->is_boolean()) {
    return;
  }
  table->seats.at(static_cast<std::size_t>(seat))->muted = muted->get<bool>();
  // The new flag reaches everyone, the sender included: a lobby_update in the lobby, a roster
  // otherwise.
  if (table->status == Status::lobby) {
    sendLobbyUpdates(*table, -1);
  } else {
    sendRoster(*table);
  }
}

void LoopbackTables::requestState(int link, const std::string& userId) {
  int seat = -1;
  Table* table = tableOf(userId, &seat);
  if (table == nullptr || table->status == Status::lobby) {
    error(link, "No match in progress");
    return;
  }
  // Also binds the seat to this link, so a reconnected client whose seat was not departed gets its
  // seat's traffic again.
  table->seats.at(static_cast<std::size_t>(seat))->link = link;
  sendSnapshot(*table, seat);
}

// ---- What goes out ----------------------------------------------------------

Json LoopbackTables::seatJson(const Table& table, int seat, bool roster) const {
  // A departed person keeps their name but shows as muted and, in a roster, as a bot.
  const auto& person = table.seats.at(static_cast<std::size_t>(seat));
  Json out = Json::object();
  out["seat"] = seat;
  if (person) {
    out["userId"] = person->userId;
    out["username"] = person->userId;
    out["displayName"] = person->displayName;
    out["avatarId"] = person->avatarId ? Json(*person->avatarId) : Json(nullptr);
    out["muted"] = person->muted || person->departed;
  } else {
    // Before start botNames is empty, so an empty seat reads "Bot". Afterwards each bot seat has
    // its drawn name.
    out["displayName"] = table.botNames.empty() ? std::string("Bot") : table.botNames.at(static_cast<std::size_t>(seat));
    out["muted"] = true;
  }
  if (roster) {
    out["isBot"] = !person.has_value() || person->departed;
  }
  return out;
}

Json LoopbackTables::seatsJson(const Table& table, bool roster) const {
  Json seats = Json::array();
  for (int seat = 0; seat < static_cast<int>(table.seats.size()); ++seat) {
    // The roster form lists every seat; the envelope form lists present people only.
    if (roster || isPerson(table, seat)) {
      seats.push_back(seatJson(table, seat, roster));
    }
  }
  return seats;
}

Json LoopbackTables::envelope(const Table& table, const std::string& type, int receiverSeat) const {
  const bool inLobby = table.status == Status::lobby;
  return Json{{"type", type},
              {"matchId", table.matchId},
              {"inviteCode", table.code},
              {"gameType", gameTypeToJson(table.game)},
              {"seat", receiverSeat},
              {"seats", seatsJson(table, false)},
              {"status", statusText(inLobby)}};
}

// Needs a started match. The log is always empty, and turn is present only while a turn is open.
Json LoopbackTables::payload(const Table& table, int seat) const {
  Json out = Json::object();
  out["status"] = table.match->status() == MatchStatus::complete ? "complete" : "in_progress";
  out["view"] = table.match->view(seat);
  if (table.match->winner()) {
    out["winner"] = *table.match->winner();
  }
  out["log"] = Json::array();
  out["stateVersion"] = table.version;
  if (table.turn) {
    const TurnInfo& turn = *table.turn;
    out["turn"] = Json{{"turnId", turn.turnId},
                       {"seat", turn.seat},
                       {"phase", turn.phase == TurnPhase::awaitingReady ? "awaiting_ready" : "awaiting_move"},
                       {"expiresAt", turn.expiresAt},
                       {"durationMs", turn.durationMs}};
  }
  return out;
}

// For each running table, sends every connected seat a snapshot with a forged seq or stateVersion,
// leaving the table's own counters alone. Returns how many were sent.
int LoopbackTables::sendBogusSnapshots(BogusSnapshot kind, std::int64_t ahead) {
  constexpr std::int64_t kLast = std::numeric_limits<std::int64_t>::max();
  const std::int64_t step = std::max<std::int64_t>(0, ahead);
  int sent = 0;
  for (const auto& [code, table] : tables_) {
    if (table->status != Status::inProgress || !table->match) continue;
    std::int64_t seq = table->seq;
    if (kind == BogusSnapshot::seqMax) seq = kLast;
    // A negative `ahead` counts as 0, and the result is capped at the int64 maximum. E.g. seq 40
    // with ahead 10 sends 50.
    if (kind == BogusSnapshot::seqAhead) seq = table->seq > kLast - step ? kLast : table->seq + step;
    for (int seat : connectedSeats(*table)) {
      Json state = payload(*table, seat);
      if (kind == BogusSnapshot::versionMax) state["stateVersion"] = kLast;
      send(table->seats.at(static_cast<std::size_t>(seat))->link,
           Json{{"type", "snapshot"}, {"seq", seq}, {"payload", std::move(state)}});
      ++sent;
    }
  }
  return sent;
}

void LoopbackTables::sendSnapshot(const Table& table, int seat) const {
  send(table.seats.at(static_cast<std::size_t>(seat))->link,
       Json{{"type", "snapshot"}, {"seq", table.seq}, {"payload", payload(table, seat)}});
}

void LoopbackTables::sendLobbyUpdates(const Table& table, int exceptSeat) const {
  // Each connected person gets an envelope naming their own seat; exceptSeat -1 leaves nobody out.
  for (int seat : connectedSeats(table)) {
    if (seat != exceptSeat) {
      send(table.seats.at(static_cast<std::size_t>(seat))->link, envelope(table, "lobby_update", seat));
    }
  }
}

void LoopbackTables::sendRoster(const Table& table) const {
  broadcast(table, Json{{"type", "roster"}, {"seats", seatsJson(table, true)}});
}

void LoopbackTables::broadcast(const Table& table, const Json& message, int exceptSeat) const {
  for (int seat : connectedSeats(table)) {
    if (seat != exceptSeat) {
      send(table.seats.at(static_cast<std::size_t>(seat))->link, message);
    }
  }
}

std::vector<int> LoopbackTables::connectedSeats(const Table& table) const {
  std::vector<int> seats;
  for (int seat = 0; seat < static_cast<int>(table.seats.size()); ++seat) {
    // Present people with a live link, in seat order. Bots, departed people and disconnected
    // people are skipped.
    if (isPerson(table, seat) && table.seats.at(static_cast<std::size_t>(seat))->link > 0) {
      seats.push_back(seat);
    }
  }
  return seats;
}

void LoopbackTables::broadcastStep(Table& table, const std::vector<Json>& events, bool autoPlayed) {
  if (events.empty()) {
    return;
  }
  // The version rises by the event count. The payloads are taken once, after the whole step, so
  // every event carries the final state while seq rises per event. E.g. three events at seq 20 go
  // out as 21, 22 and 23, with stepEnd true only on 23.
  table.version += static_cast<std::int64_t>(events.size());
  const std::vector<int> seats = connectedSeats(table);
  std::map<int, Json> after;
  for (int seat : seats) {
    after[seat] = payload(table, seat);
  }
  for (std::size_t i = 0; i < events.size(); ++i) {
    ++table.seq;
    for (int seat : seats) {
      send(table.seats.at(static_cast<std::size_t>(seat))->link,
           Json{{"type", "event"},
                {"seq", table.seq},
                {"event", events[i]},
                {"payload", after.at(seat)},
                {"stepEnd", i + 1 == events.size()},
                {"autoPlayed", autoPlayed}});
    }
  }
}

// Turn events are steps of their own and leave the state version alone.
void LoopbackTables::broadcastTurnEvent(Table& table, Json event) {
  ++table.seq;
  for (int seat : connectedSeats(table)) {
    send(table.seats.at(static_cast<std::size_t>(seat))->link, Json{{"type", "event"},
                                                                    {"seq", table.seq},
                                                                    {"event", event},
                                                                    {"payload", payload(table, seat)},
                                                                    {"stepEnd", true},
                                                                    {"autoPlayed", false}});
  }
}

// ---- Turns ------------------------------------------------------------------

void LoopbackTables::advance(Table& table) {
  // With no person left (the last one quit or was removed) the table is
  // about to close: playing the rest of the match for nobody would hold the
  // server up for as long as a whole match takes the engine.
  bool anyPerson = false;
  // Each pass ends the match, opens a person's turn or plays one automatic step. The step cap only
  // stops a loop that reaches neither.
  for (int seat = 0; seat < static_cast<int>(table.seats.size()); ++seat) {
    anyPerson = anyPerson || isPerson(table, seat);
  }
  if (!anyPerson) return;
  for (int steps = 0; steps < kMaxAutomaticSteps; ++steps) {
    if (table.match->status() == MatchStatus::complete) {
      // matchEnded fires once, when the status first changes to complete; the server disarms its
      // faults on it.
      if (table.status != Status::complete) {
        table.status = Status::complete;
        Q_EMIT matchEnded(table.code);
      }
      return;
    }
    const std::optional<int> acting = table.match->actingSeat();
    if (acting && isPerson(table, *acting)) {
      openTurn(table, *acting);
      return;
    }
    // A filled seat here can only hold a departed person. The engine plays their default, and the
    // events are marked autoPlayed. An empty seat is a bot's.
    const bool departed = acting && table.seats.at(static_cast<std::size_t>(*acting)).has_value();
    const RegistryOutcome outcome = departed ? table.match->takeDefault(*acting) : table.match->botStep();
    if (outcome.events.empty()) {
      return;  // nothing moved: the engine waits for someone no rule here knows
    }
    broadcastStep(table, outcome.events, departed);
  }
}

void LoopbackTables::openTurn(Table& table, int seat) {
  // Turn ids rise per table and are never reused, so a ready report can name its turn exactly. The
  // first phase waits for the client's ready report under the same timeout.
  ++table.turnCounter;
  table.turn = TurnInfo{table.turnCounter, seat, TurnPhase::awaitingReady, 0, 0};
  armTimer(table);
  broadcastTurnEvent(table, Json{{"type", "turn_started"},
                                 {"seat", seat},
                                 {"turnId", table.turnCounter},
                                 {"readyExpiresAt", turnTimeoutMs_ > 0 ? now() + turnTimeoutMs_ : 0}});
}

void LoopbackTables::closeTurn(Table& table) {
  // Stops the timer rather than deleting it; armTimer starts the same timer again for the next
  // turn.
  table.turn.reset();
  if (table.timer != nullptr) {
    table.timer->stop();
  }
}

void LoopbackTables::armTimer(Table& table) {
  // A timeout of 0 or less disables turn clocks entirely.
  if (turnTimeoutMs_ <= 0) {
    return;
  }
  if (table.timer == nullptr) {
    table.timer = new QTimer(this);
    table.timer->setSingleShot(true);
    // The timeout handler captures the invite code, not the Table, and looks the table up again
    // when it fires.
    const std::string code = table.code;
    connect(table.timer, &QTimer::timeout, this, [this, code] {
      if (Table* t = tableByCode(code)) {
        expire(*t);
      }
    });
  }
  table.timer->start(turnTimeoutMs_);
}

// Lets a test end the open turn at once, without the timer. Returns false for an unknown code or
// when no turn is open.
bool LoopbackTables::expireTurn(const std::string& inviteCode) {
  Table* table = tableByCode(inviteCode);
  if (table == nullptr || !table->turn) {
    return false;
  }
  expire(*table);
  return true;
}

void LoopbackTables::expire(Table& table) {
  // Ignored once the turn has closed or the match has stopped running. Otherwise the seat's
  // default is played, whichever phase the turn was in, and play advances.
  if (!table.turn || table.status != Status::inProgress) {
    return;
  }
  const int seat = table.turn->seat;
  closeTurn(table);
  const RegistryOutcome outcome = table.match->takeDefault(seat);
  broadcastStep(table, outcome.events, true);
  advance(table);
}

}  // namespace zolv::testing_server
