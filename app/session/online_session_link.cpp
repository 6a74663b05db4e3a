/*
 * Ties one online game session to the table's MatchSessionController. The link keeps the session's
 * stream and reaction handlers. After every change it swaps the record it installed in the
 * controller, detaching the old record first. The stream forwarder and the detach functions it
 * hands out reach the link only through a weak pointer to alive_. The destructor clears that cell,
 * so leftover copies do nothing. players() builds the roster from the lobby seats. Each bot gets a
 * face drawn from a seed shared across the table, and the face is remembered per seat in
 * botFaces_.
 */
#include "session/online_session_link.h"

#include "session/bot_avatar.h"

#include <algorithm>

namespace zolv {

// alive_ starts out pointing at this link. Only weak copies of it leave the link.
OnlineSessionLink::OnlineSessionLink(MatchSessionController& controller, std::optional<std::string> inviteCode,
                                     std::string matchId, int seat)
    : controller_(&controller),
      matchId_(std::move(matchId)),
      inviteCode_(std::move(inviteCode)),
      seat_(seat),
      alive_(std::make_shared<OnlineSessionLink*>(this)) {}

// dispose detaches the controller's record first. Clearing the cell then turns every surviving
// forwarder or detach into a no-op.
OnlineSessionLink::~OnlineSessionLink() {
  dispose();
  *alive_ = nullptr;
}

// Once the controller is gone or the link is disposed, nothing is connected. Otherwise the
// connection lasts until dispose disconnects it or the context dies.
void OnlineSessionLink::listen(QObject* context, std::function<void()> onChanged) {
  if (controller_ == nullptr || disposed_) {
    return;
  }
  changedConnection_ = QObject::connect(controller_.data(), &MatchSessionController::changed, context,
                                        [this, onChanged = std::move(onChanged)] {
                                          if (!disposed_) onChanged();
                                        });
}

void OnlineSessionLink::wireHandlers() {
  // Nothing is installed once the session is gone: a record of a disposed
  // session would swallow the stream the controller buffers for the next one.
  if (disposed_ || controller_ == nullptr) {
    return;
  }
  // The old record is detached before the new one goes in. The member is emptied before the call,
  // so it never holds a detach that has already run.
  if (controllerDetach_) {
    const MatchSessionController::Detach previous = std::move(controllerDetach_);
    controllerDetach_ = nullptr;
    previous();
  }
  std::weak_ptr<OnlineSessionLink*> weak = alive_;
  MatchStreamHandlers record;
  // The reaction handlers are copied into the record by value. This is why every setter calls
  // wireHandlers again.
  record.onEmote = reactions_.onEmote;
  record.onStream = [weak](const StreamMessage& message) {
    // The call is skipped when the link is destroyed or the cell has been cleared.
    if (const auto cell = weak.lock(); cell && *cell != nullptr) (*cell)->forwardStream(message);
  };
  record.onSeatKicked = reactions_.onSeatKicked;
  record.onSticker = reactions_.onSticker;
  controllerDetach_ = controller_->setStreamHandlers(std::move(record));
}

void OnlineSessionLink::forwardStream(const StreamMessage& message) {
  if (disposed_ || !streamHandler_) {
    return;
  }
  // A copy: the handler may replace or clear itself while it runs.
  const StreamHandler handler = streamHandler_;
  handler(message);
}

template <typename Clear>
GameSession::Detach OnlineSessionLink::detachWith(Clear clear) const {
  std::weak_ptr<OnlineSessionLink*> weak = alive_;
  return [weak, clear] {
    const auto cell = weak.lock();
    if (!cell || *cell == nullptr) return;
    OnlineSessionLink& link = **cell;
    clear(link);
    // Rewiring after the clear gives the controller a record without the removed handler.
    link.wireHandlers();
  };
}

GameSession::Detach OnlineSessionLink::setStreamHandler(StreamHandler handler) {
  streamHandler_ = std::move(handler);
  // Each set takes a fresh token, and its detach clears only while that token is current. For
  // example, set A gets token 1 and set B gets token 2. Detaching A then finds 2, so B stays,
  // although the record is still rewired.
  const std::uint64_t token = streamToken_ = ++nextToken_;
  wireHandlers();
  return detachWith([token](OnlineSessionLink& link) {
    if (link.streamToken_ == token) {
      link.streamHandler_ = nullptr;
      link.streamToken_ = 0;
    }
  });
}

GameSession::Detach OnlineSessionLink::setReactionHandler(ReactionHandlers handlers) {
  reactions_ = std::move(handlers);
  // This shares nextToken_ with the stream handler, so no two tokens are ever equal.
  const std::uint64_t token = reactionsToken_ = ++nextToken_;
  wireHandlers();
  return detachWith([token](OnlineSessionLink& link) {
    if (link.reactionsToken_ == token) {
      link.reactions_ = ReactionHandlers{};
      link.reactionsToken_ = 0;
    }
  });
}

std::vector<LobbySeat> OnlineSessionLink::lobbySeats() const {
  return controller_ == nullptr ? std::vector<LobbySeat>{} : controller_->seats();
}

std::vector<PlayerInfo> OnlineSessionLink::players() const {
  const std::vector<LobbySeat> seats = lobbySeats();
  // Every client at the table draws the same faces for the same seats.
  const std::string seed = inviteCode_.value_or(matchId_);
  std::vector<BotToPlace> bots;
  std::vector<std::string> taken;
  for (const LobbySeat& seat : seats) {
    // The local seat is never treated as a bot, even when the lobby marks it so. It gets its own
    // lobby avatar below.
    if (seat.isBot && seat.seat != seat_) {
      bots.push_back(BotToPlace{seat.displayName, seat.seat});
    }
    if (!seat.isBot && seat.avatarId) {
      taken.push_back(*seat.avatarId);
    }
  }
  const std::map<int, std::string> drawn = assignBotAvatarsForMatch(bots, taken, seed);

  // What stays: people's own faces and the bots that still hold their seats.
  std::map<int, BotFace> faces;
  std::vector<std::string> shown = taken;
  for (const BotToPlace& bot : bots) {
    const auto kept = botFaces_.find(bot.seat);
    // A remembered face is kept only if the same bot name holds the seat. Another bot in that seat
    // counts as a newcomer.
    if (kept != botFaces_.end() && kept->second.name == bot.name) {
      faces[bot.seat] = kept->second;
      if (kept->second.avatarId) shown.push_back(*kept->second.avatarId);
    }
  }
  const auto isShown = [&shown](const std::string& id) {
    return std::find(shown.begin(), shown.end(), id) != shown.end();
  };
  // The newcomers, in seat order: the shared draw unless another seat shows
  // that face already, else the first face of the bot's kind nobody shows.
  for (const BotToPlace& bot : bots) {
    if (faces.count(bot.seat) != 0) continue;
    const auto draw = drawn.find(bot.seat);
    std::optional<std::string> face = draw == drawn.end() ? std::nullopt : std::optional(draw->second);
    // The fallback pool is shuffled with the seed plus the kind token, so every client picks
    // alike. If every id in the pool is shown, the drawn face stays. If there was no draw, the bot
    // has no face.
    if (face && isShown(*face)) {
      const BotAvatarKind kind = avatarKindForBotName(bot.name);
      for (const std::string& id :
           shuffledAvatarPool(genericAvatarIds(kind), seed + "|" + std::string(botAvatarKindToken(kind)))) {
        if (!isShown(id)) {
          face = id;
          break;
        }
      }
    }
    if (face) shown.push_back(*face);
    faces[bot.seat] = BotFace{bot.name, face};
  }
  // The whole map is replaced, so seats that no longer hold bots are forgotten. The member is
  // mutable because players() is const.
  botFaces_ = faces;

  std::vector<PlayerInfo> roster;
  roster.reserve(seats.size());
  for (const LobbySeat& seat : seats) {
    // People and the local seat are marked as not bots and keep their lobby avatar.
    if (seat.seat == seat_ || !seat.isBot) {
      roster.push_back(PlayerInfo{seat.seat, seat.displayName, false, seat.avatarId});
    } else {
      const auto face = faces.find(seat.seat);
      roster.push_back(
          PlayerInfo{seat.seat, seat.displayName, true, face == faces.end() ? std::nullopt : face->second.avatarId});
    }
  }
  return roster;
}

std::map<int, std::string> OnlineSessionLink::seatUserIds() const {
  std::map<int, std::string> map;
  for (const LobbySeat& seat : lobbySeats()) {
    // Bot seats are left out, so bots have no key in this map.
    if (!seat.isBot) map[seat.seat] = seat.userId;
  }
  return map;
}

std::map<int, std::string> OnlineSessionLink::seatUsernames() const {
  std::map<int, std::string> map;
  for (const LobbySeat& seat : lobbySeats()) {
    if (!seat.isBot) map[seat.seat] = seat.username;
  }
  return map;
}

std::map<int, bool> OnlineSessionLink::seatMuted() const {
  std::map<int, bool> map;
  for (const LobbySeat& seat : lobbySeats()) {
    if (!seat.isBot) map[seat.seat] = seat.muted;
  }
  return map;
}

void OnlineSessionLink::dispose() {
  // A second call does nothing.
  if (disposed_) {
    return;
  }
  disposed_ = true;
  if (controllerDetach_) {
    const MatchSessionController::Detach detach = std::move(controllerDetach_);
    controllerDetach_ = nullptr;
    // The detach lives in the controller's world: skip it once that is gone.
    if (controller_ != nullptr) detach();
  }
  // Handlers are cleared even when no controller record was installed.
  streamHandler_ = nullptr;
  reactions_ = ReactionHandlers{};
  QObject::disconnect(changedConnection_);
}

}  // namespace zolv
