/*
 * Keeps, per seat, the emote and the sticker on show, in two maps so a seat can show one of each
 * at once. show() checks the code, stores it under a fresh id, notifies and starts a one-shot
 * scheduler timer. The timer removes the entry only if that id is still the one on show.
 */
#include "widgets/table/reactions.h"

#include <chrono>

#include "session/emotes.h"
#include "session/stickers.h"
#include "widgets/table/sticker_audio.h"

namespace zolv {

ReactionController::ReactionController(BeatScheduler& scheduler, QObject* parent)
    : QObject(parent), scheduler_(scheduler) {}

ReactionController::~ReactionController() { dispose(); }

template <typename Active>
void ReactionController::show(std::map<int, Active>& onShow, int seat, const QString& code, bool sticker) {
  if (disposed_) return;
  if (!(sticker ? isStickerCode(code) : isEmoteCode(code))) return;
  // lastId_ only grows, so each reaction gets an id no earlier one had.
  const std::int64_t id = ++lastId_;
  onShow[seat] = Active{code, id};
  if (sticker) playStickerSound(code);
  Q_EMIT changed();
  // The timer holds a reference to the member map. Its id goes into timers_ so dispose can cancel
  // it.
  timers_.push_back(scheduler_.startOneShot(std::chrono::milliseconds(kReactionLifetimeMs), [this, &onShow, seat, id] {
    if (disposed_) return;
    const auto it = onShow.find(seat);
    // A newer reaction replaced this one and keeps its own full lifetime.
    if (it == onShow.end() || it->second.id != id) return;
    onShow.erase(it);
    Q_EMIT changed();
  }));
}

void ReactionController::showEmote(int seat, const QString& code) { show(emotes_, seat, code, false); }

void ReactionController::showSticker(int seat, const QString& code) { show(stickers_, seat, code, true); }

bool ReactionController::hasActiveReaction(int seat) const {
  return emotes_.count(seat) != 0 || stickers_.count(seat) != 0;
}

void ReactionController::dispose() {
  if (disposed_) return;
  disposed_ = true;
  for (const BeatScheduler::TimerId id : timers_) scheduler_.cancel(id);
  timers_.clear();
  disconnect(this, &ReactionController::changed, nullptr, nullptr);
}

}  // namespace zolv
