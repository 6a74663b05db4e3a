#pragma once

// What the game core needs of an online table's protocol controller: its
// lobby seats, its change notifications, the stream handlers it feeds and the
// game actions it sends. The controller that speaks the game-server protocol
// implements this; the online game sessions adapt it to the session
// interfaces. The controller is shared with the session and ended and
// disposed by the table's match controller, never by the session.

#include "engine/types.h"
#include "multiplayer/protocol/wire.h"

#include <QFuture>
#include <QObject>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zolv {

// The callbacks a session installs; each may be empty.
struct MatchStreamHandlers {
  std::function<void(int seat, const std::string& code)> onEmote;
  StreamHandler onStream;
  std::function<void(int seat, const std::string& reason)> onSeatKicked;
  std::function<void(int seat, const std::string& code)> onSticker;
};

class MatchSessionController : public QObject {
  Q_OBJECT

 public:
  using Detach = std::function<void()>;

  ~MatchSessionController() override = default;

  // The table's seats as the server last reported them.
  virtual std::vector<LobbySeat> seats() const = 0;

  // Installs the record in place of the previous one. When it has a stream
  // callback, the buffered snapshot (if any) and then the buffered events are
  // delivered to it synchronously, before this returns. The detach installs
  // an empty record again, but only while this record is still installed.
  virtual Detach setStreamHandlers(MatchStreamHandlers handlers) = 0;

  // Game actions: each sends the action with a fresh request id ("1", "2",
  // ...) and the last state version received, and returns the request id.
  // Nothing is awaited; a refusal comes back as a rejection and a snapshot.
  virtual std::string sendPlayCard(const Card& card) = 0;
  virtual std::string sendCutDeck(int cutIndex) = 0;
  virtual std::string sendDeclareTrump(Suit suit) = 0;
  virtual std::string sendDeferTrump(int position) = 0;
  virtual std::string sendPlaceBid(int amount) = 0;
  virtual std::string sendPassBid() = 0;
  virtual std::string sendDeclareKavro(Suit suit) = 0;

  // Fire and forget: the local player is ready in this turn; a reaction.
  virtual void sendReady(std::int64_t turnId) = 0;
  virtual void sendEmote(const std::string& code) = 0;
  virtual void sendSticker(const std::string& code) = 0;

  // Reconnects at once with the attempt count reset.
  virtual void retry() = 0;
  // Leaves the table; ignores any failure and completes with no value.
  virtual QFuture<void> quit() = 0;

 Q_SIGNALS:
  // Phase, socket status, lobby seats, error text, last rejection or kick
  // state changed.
  void changed();

 protected:
  explicit MatchSessionController(QObject* parent = nullptr) : QObject(parent) {}
};

}  // namespace zolv
