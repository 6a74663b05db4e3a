#pragma once

// The pieces both game screens' frames share: the spinner shown until the
// first snapshot, the kick toast's text, the options menu a table opens, and
// sharing a result while the presentation holds still.

#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "engine/types.h"

namespace zolv {

class EventPlayer;
class OptionsMenu;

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
};
// The menu over `parent`, shown.
OptionsMenu* openTableMenu(QWidget* parent, TableMenuActions actions);

// Shares `capture` with `text` under `title`: the event player is paused and
// `onSharing(true)` told first; once the share is done (a failure is logged
// under `who`, never rethrown into the event loop) `onSharing(false)` is told
// and the player resumes. Nothing happens when `owner` is gone by then.
void shareWhilePaused(QWidget* owner, EventPlayer& player, QWidget* capture, const QString& text,
                      const QString& title, const std::function<void(bool sharing)>& onSharing, const char* who);

}  // namespace zolv
