/*
 * Stands in for MatchSessionController in tests: its overrides only count calls or record them,
 * while the server-side methods drive the table and stream state that the code under test reads.
 * Each serverSnapshot or serverEvent sets baseVersion_, which every later send stamps into its
 * recorded action. Stream delivery goes through handlers_: with no onStream installed, server
 * snapshots and events are queued, and the next setStreamHandlers replays them in order before it
 * returns. create, join and switchSeat all share answer(), which uses up failNext.
 */
#pragma once

// A stand-in for the online table's match session controller: it keeps the
// table state a test gives it, buffers the stream until a stream callback is
// installed (the latest snapshot and every event after it), records the
// actions sent with request ids "1", "2", ... and the lobby calls, answers
// every lobby request at once with an empty object (or the scripted failure),
// and lets a test play the server's part.

#include "multiplayer/protocol/messages.h"
#include "session/match_session_controller.h"

#include <QFuture>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zolv::testing_support {

class FakeMatchSessionController : public MatchSessionController {
 public:
  void start() override {
    ++starts;
    // Only an idle table moves to connecting, so a repeated start leaves a later phase as it was.
    if (table_.phase == MatchPhase::idle) setPhase(MatchPhase::connecting);
  }
  QFuture<Json> create(GameType gameType, const std::optional<std::string>& avatarId,
                       const std::optional<std::string>&) override {
    lobbyCalls.push_back("create " + gameTypeToJson(gameType) + " " + avatarId.value_or("-"));
    return answer();
  }
  QFuture<Json> join(const std::string& inviteCode, const std::optional<std::string>& avatarId,
                     const std::optional<std::string>&) override {
    lobbyCalls.push_back("join " + inviteCode + " " + avatarId.value_or("-"));
    return answer();
  }
  QFuture<void> startMatch() override {
    lobbyCalls.push_back("start");
    if (failNext) {
      failNext.reset();
      // Unlike answer(), this drops the scripted text: the exception says "scripted" and
      // table_.error is left as it was.
      return QtFuture::makeExceptionalFuture<void>(std::make_exception_ptr(MatchRequestError("scripted")));
    }
    return QtFuture::makeReadyFuture();
  }
  QFuture<Json> switchSeat(int seat) override {
    lobbyCalls.push_back("switch_seat " + std::to_string(seat));
    return answer();
  }
  void clearError() override {
    table_.error.reset();
    Q_EMIT changed();
  }
  void sendVoiceMute(bool muted) override { voiceMutes.push_back(muted); }
  void disposeSession(SeatOnDisposal seat) override {
    ++disposals;
    lastDisposal = seat;
  }

  Detach setStreamHandlers(MatchStreamHandlers handlers) override {
    handlers_ = std::move(handlers);
    // Each install gets a fresh token that the returned detach compares against, so calling the
    // detach of an older install cannot clear handlers installed after it.
    const std::uint64_t token = token_ = ++nextToken_;
    ++installs;
    if (handlers_.onStream) {
      // The handler is copied before it is called, so a handler that replaces handlers_ during the
      // call keeps running on its own copy.
      const StreamHandler onStream = handlers_.onStream;
      if (bufferedSnapshot_) {
        const MatchViewPayload payload = *bufferedSnapshot_;
        bufferedSnapshot_.reset();
        onStream(StreamSnapshot{payload});
      }
      // The queue is moved out and cleared before the replay, so events raised during the replay
      // reach the handler directly and are not appended to the list being walked.
      const std::vector<StreamEvent> events = std::move(bufferedEvents_);
      bufferedEvents_.clear();
      for (const StreamEvent& event : events) onStream(event);
    }
    return [this, token] {
      if (token_ == token) {
        handlers_ = MatchStreamHandlers{};
        token_ = 0;
      }
    };
  }

  std::string send(const PlayerAction& playerAction) override {
    // Ids count up from 1 over the fake's whole life, so the third send returns "3" whatever
    // happened in between.
    const std::string requestId = std::to_string(++requestCounter_);
    sent.push_back(actionMessage(playerAction, requestId, baseVersion_));
    return requestId;
  }
  void sendReady(std::int64_t turnId) override { readies.push_back(turnId); }
  void sendEmote(const std::string& code) override { emotesSent.push_back(code); }
  void sendSticker(const std::string& code) override { stickersSent.push_back(code); }
  void retry() override { ++retries; }
  QFuture<void> quit() override {
    ++quits;
    return QtFuture::makeReadyFuture();
  }

  // The server's part.
  void setSeats(std::vector<LobbySeat> seats) {
    table_.seats = std::move(seats);
    Q_EMIT changed();
  }
  // Any change of the table state, then one notification.
  template <typename Change>
  void changeTable(Change change) {
    change(table_);
    Q_EMIT changed();
  }
  void setPhase(MatchPhase phase) {
    changeTable([phase](MatchTableState& table) { table.phase = phase; });
  }
  void serverSnapshot(const MatchViewPayload& payload) {
    // A new snapshot replaces any queued one and drops the queued events, so a handler installed
    // later sees only the latest snapshot and what followed it.
    baseVersion_ = payload.stateVersion;
    if (handlers_.onStream) {
      const StreamHandler onStream = handlers_.onStream;
      onStream(StreamSnapshot{payload});
      return;
    }
    bufferedSnapshot_ = payload;
    bufferedEvents_.clear();
  }
  void serverEvent(const StreamEvent& event) {
    baseVersion_ = event.payload.stateVersion;
    if (handlers_.onStream) {
      const StreamHandler onStream = handlers_.onStream;
      onStream(event);
      return;
    }
    bufferedEvents_.push_back(event);
  }
  void serverEmote(int seat, const std::string& code) {
    if (handlers_.onEmote) handlers_.onEmote(seat, code);
  }
  void serverSticker(int seat, const std::string& code) {
    if (handlers_.onSticker) handlers_.onSticker(seat, code);
  }
  void serverSeatKicked(int seat, const std::string& reason) {
    if (handlers_.onSeatKicked) handlers_.onSeatKicked(seat, reason);
  }

  bool hasStreamHandler() const { return static_cast<bool>(handlers_.onStream); }
  bool hasEmoteHandler() const { return static_cast<bool>(handlers_.onEmote); }

  std::vector<Json> sent;
  std::vector<std::int64_t> readies;
  std::vector<std::string> emotesSent;
  std::vector<std::string> stickersSent;
  std::vector<std::string> lobbyCalls;
  std::vector<bool> voiceMutes;
  // The next lobby request fails with this text (kept in `error` too).
  std::optional<std::string> failNext;
  int retries = 0;
  int quits = 0;
  int installs = 0;
  int starts = 0;
  int disposals = 0;
  std::optional<SeatOnDisposal> lastDisposal;

 private:
  QFuture<Json> answer() {
    if (failNext) {
      // The text goes both to table_.error and into the rejection, and changed is emitted before
      // the failed future is returned, so listeners can see the error before the caller handles
      // the failure.
      table_.error = *failNext;
      failNext.reset();
      Q_EMIT changed();
      return QtFuture::makeExceptionalFuture<Json>(std::make_exception_ptr(MatchRequestError(*table_.error)));
    }
    return QtFuture::makeReadyFuture(Json::object());
  }

  MatchStreamHandlers handlers_;
  std::uint64_t token_ = 0;
  std::uint64_t nextToken_ = 0;
  std::optional<MatchViewPayload> bufferedSnapshot_;
  std::vector<StreamEvent> bufferedEvents_;
  std::int64_t baseVersion_ = 0;
  int requestCounter_ = 0;
};

}  // namespace zolv::testing_support
