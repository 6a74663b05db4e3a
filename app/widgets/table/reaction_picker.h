#pragma once

// The reaction picker over the table: a round trigger at the lower right
// that opens a tray of the six emotes and four stickers. A pick reports the
// code and closes the tray. An optional voice button sits just above the
// trigger. While the tray is open, a tap anywhere outside the controls closes
// it and reaches nothing behind; while it is closed, only the controls take
// taps and the rest of the area lets them through to the table.

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

#include "session/emotes.h"
#include "session/stickers.h"

namespace zolv {

inline constexpr double kPickerTriggerSize = 52;
inline constexpr double kPickerRightInset = 12;
inline constexpr double kPickerBottomInset = 128;
inline constexpr double kPickerGap = 8;
inline constexpr double kPickerEmoteCell = 56;
inline constexpr double kPickerStickerCell = 68;
inline constexpr double kPickerTrayRadius = 16;
inline constexpr double kPickerTrayPadding = 12;

class ReactionPicker : public QWidget {
  Q_OBJECT

 public:
  using Pick = std::function<void(const QString& code)>;

  // `voiceButton` (optional) is reparented into the picker.
  ReactionPicker(Pick onEmote, Pick onSticker, QWidget* voiceButton = nullptr, QWidget* parent = nullptr);

  bool isOpen() const { return open_; }
  void setOpen(bool open);
  // The box of the trigger and the voice button (when shown), in the
  // picker's coordinates: what a panel laid over the table must keep clear.
  QRect controlsRect() const;
  // What the column must not stand over, in the picker's coordinates: the
  // menu's button and the seats. Where the voice button above the trigger
  // would cover either, it stands to the trigger's left; where the open tray
  // would cover the menu's button, it stands to the left of the column, its
  // foot at the trigger's.
  void setKeepClear(QRect menu, std::vector<QRect> seats);

  // The tray's size, and its painting (panel, emote cells, line, sticker
  // cells) in a box of that size.
  static QSizeF traySize();
  static void paintTray(QPainter& p, const QRectF& box, double devicePixelRatio);
  // The trigger, closed or open.
  static void paintTrigger(QPainter& p, const QRectF& box, bool open, bool pressed);

  class Trigger;
  class Tray;

 protected:
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent*) override {}
  bool event(QEvent* event) override;

 private:
  void sendEmote(const QString& code);
  void sendSticker(const QString& code);
  void close();
  void relayout();

  Pick onEmote_;
  Pick onSticker_;
  QPointer<QWidget> voiceButton_;
  Trigger* trigger_;
  Tray* tray_;
  bool open_ = false;
  QRect keepMenu_;
  std::vector<QRect> keepSeats_;
};

}  // namespace zolv
