#pragma once

// The pieces both game screens' frames share: the spinner shown until the
// first snapshot, the kick toast's text, the options menu a table opens, and
// sharing a result while the presentation holds still.

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/types.h"

namespace zolv {

class EventPlayer;
class OptionsMenu;
class SeatVoiceSource;
class VoiceChatPreference;
class TopToastBanner;

// A 36 x 36 yellow arc turning while shown; it takes no pointer.
class TableSpinner : public QWidget {
 public:
  static constexpr QRgb kColor = 0xFFFFCF40;
  static constexpr double kSize = 36;

  explicit TableSpinner(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer timer_;
  int angle_ = 0;
};

// "<name> got kicked", with " (inactivity)" for that reason; "A player" when
// the seat is not in the roster.
QString kickedToastText(const std::vector<PlayerInfo>& players, int seat, const std::string& reason);

// What a table's options menu does. Offline tables restart ("Quit" leaves);
// online ones have no restart ("Quit to Home").
struct TableMenuActions {
  std::function<void()> onDismiss;
  std::function<void()> onShareInvite;
  std::function<void()> onRestart;
  std::function<void()> onLeave;
  // The "Voice Chat" row shows with both (online tables).
  SeatVoiceSource* voice = nullptr;
  VoiceChatPreference* voicePreference = nullptr;
};
// The menu over `parent`, shown.
OptionsMenu* openTableMenu(QWidget* parent, TableMenuActions actions);

// The options menu of a screen: asked open by the options corner, built when
// the screen syncs, gone once dismissed (or closed by a restart).
class TableMenu {
 public:
  void open() { open_ = true; }
  void close() { open_ = false; }
  bool isOpen() const { return open_; }
  OptionsMenu* menu() const { return menu_; }
  // Builds the menu over `screen` with `actions` while open and none stands;
  // removes it once closed.
  void sync(QWidget* screen, const std::function<TableMenuActions()>& actions);
  // Over the whole screen, on top.
  void place(const QRect& whole);

 private:
  bool open_ = false;
  QPointer<OptionsMenu> menu_;
};

// The toast across the top of a screen: a text shown for a while.
class TableToast {
 public:
  // `expired` runs when a text's time is up (the screen rebuilds).
  TableToast(QWidget* screen, std::function<void()> expired);

  // Shows `text` for `ms` (none: no toast), replacing any other.
  void show(std::optional<QString> text, int ms);
  void stop() { timer_.stop(); }
  const std::optional<QString>& text() const { return text_; }
  int remainingMs() const { return timer_.remainingTime(); }
  // The banner as the text says, at the top across `width`, on top.
  void sync();
  void place(int width);

 private:
  TopToastBanner* banner_;
  QTimer timer_;
  std::optional<QString> text_;
};

// Shares `capture` with `text` under `title`: the event player is paused and
// `onSharing(true)` told first; once the share is done (a failure is logged
// under `who`, never rethrown into the event loop) `onSharing(false)` is told
// and the player resumes. Nothing happens when `owner` is gone by then.
void shareWhilePaused(QWidget* owner, EventPlayer& player, QWidget* capture, const QString& text,
                      const QString& title, const std::function<void(bool sharing)>& onSharing, const char* who);

}  // namespace zolv
