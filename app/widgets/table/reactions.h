#pragma once

// What each seat of one game screen is showing: an emote and/or a sticker,
// each gone by itself 4.5 s after it was shown. The game screen owns one
// controller; the seat pictures read `emotes()` and `stickers()` and place the
// bubbles. Unknown codes are ignored.

#include <QObject>

#include <map>
#include <vector>

#include "platform/beat_scheduler.h"
#include "widgets/table/reaction_bubbles.h"

namespace zolv {

inline constexpr int kReactionLifetimeMs = 4500;

class ReactionController : public QObject {
  Q_OBJECT

 public:
  // `scheduler` (not owned) runs the expiry timers; it must outlive the
  // controller or its dispose().
  explicit ReactionController(BeatScheduler& scheduler, QObject* parent = nullptr);
  ~ReactionController() override;

  void showEmote(int seat, const QString& code);
  // Starts the sticker's sound before the listeners hear of it.
  void showSticker(int seat, const QString& code);

  bool hasActiveReaction(int seat) const;
  // Copies: a caller's map never changes under it.
  std::map<int, ActiveEmote> emotes() const { return emotes_; }
  std::map<int, ActiveSticker> stickers() const { return stickers_; }

  // Cancels every expiry timer and drops the listeners; nothing changes or
  // notifies afterwards.
  void dispose();
  bool isDisposed() const { return disposed_; }

 Q_SIGNALS:
  void changed();

 private:
  template <typename Active>
  void show(std::map<int, Active>& onShow, int seat, const QString& code, bool sticker);

  BeatScheduler& scheduler_;
  std::map<int, ActiveEmote> emotes_;
  std::map<int, ActiveSticker> stickers_;
  std::int64_t lastId_ = 0;
  std::vector<BeatScheduler::TimerId> timers_;
  bool disposed_ = false;
};

}  // namespace zolv
