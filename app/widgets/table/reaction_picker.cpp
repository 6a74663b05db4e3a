/*
 * Builds the reaction picker: a trigger button, an optional reparented voice button and a tray of
 * emote and sticker cells, all children of one translucent widget over the table. The trigger
 * toggles setOpen, which lays the children out again and raises the picker. A cell click reports
 * its code through the matching Pick and closes the tray. relayout stacks the column from the
 * lower-right corner, moves the voice button or the tray aside when they would cover the
 * kept-clear boxes, and masks the widget so taps pass through while closed. The static traySize,
 * paintTray and paintTrigger share the grid helpers with the live widgets.
 */
#include "widgets/table/reaction_picker.h"

#include <algorithm>

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <utility>
#include <vector>

#include "widgets/paint/theme.h"
#include "widgets/paint/blur_effects.h"
#include "widgets/paint/emoji_text.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/table/sticker_image.h"

namespace zolv {

namespace {

// The two widths differ because the cells differ: two 56 cells plus an 8 gap make 120, and two 68
// cells plus a gap make 144. The wider sticker grid sets the tray's width and the emotes' indent.
constexpr double kEmoteGridWidth = 120;
constexpr double kStickerGridWidth = 144;
constexpr double kStickerThumb = 58;
constexpr int kGridColumns = 2;

// Emotes fill two columns left to right, then rows downward. They are shifted right by the
// 24-pixel difference of the grid widths, so the emote grid ends at the sticker grid's right edge.
// Example: index 3 is column 1, row 1, at x = 12 + 24 + 64 = 100 and y = 12 + 64 = 76.
QPointF emoteCellOrigin(int index) {
  return {kPickerTrayPadding + (kStickerGridWidth - kEmoteGridWidth) + (index % kGridColumns) * (kPickerEmoteCell + kPickerGap),
          kPickerTrayPadding + (index / kGridColumns) * (kPickerEmoteCell + kPickerGap)};
}

// Rows are the emote count divided by the columns, rounded up, and gaps lie only between rows.
// Example: six emotes give 3 rows and 3 × 56 + 2 × 8 = 184.
double emoteGridHeight() {
  const int rows = (static_cast<int>(emotes().size()) + kGridColumns - 1) / kGridColumns;
  return rows * kPickerEmoteCell + (rows - 1) * kPickerGap;
}

// The y of the 1-pixel line between the grids, one gap under the emote grid (204 with six emotes).
// paintPanel draws the line here, and stickerCellOrigin starts below it.
double separatorY() { return kPickerTrayPadding + emoteGridHeight() + kPickerGap; }

// Stickers start at the left padding, one pixel for the line plus a gap under separatorY. With six
// emotes, row 0 starts at 204 + 1 + 8 = 213, and each further row adds 68 + 8.
QPointF stickerCellOrigin(int index) {
  return {kPickerTrayPadding + (index % kGridColumns) * (kPickerStickerCell + kPickerGap),
          separatorY() + 1 + kPickerGap + (index / kGridColumns) * (kPickerStickerCell + kPickerGap)};
}

QRectF emoteCellRect(int index) { return {emoteCellOrigin(index), QSizeF(kPickerEmoteCell, kPickerEmoteCell)}; }
QRectF stickerCellRect(int index) {
  return {stickerCellOrigin(index), QSizeF(kPickerStickerCell, kPickerStickerCell)};
}

// A faint disc whose alpha rises from 0.07 to 0.16 while pressed, with the emote's emoji drawn
// over it.
void paintEmoteCell(QPainter& p, const QRectF& r, const EmoteDef& def, bool pressed) {
  p.setPen(Qt::NoPen);
  p.setBrush(withAlpha(palette::textPrimary, pressed ? 0.16 : 0.07));
  p.drawEllipse(r);
  paintEmoji(p, r, def.emoji, 28);
}

// A rounded, outlined square with the sticker's thumbnail centred in a 58-pixel box. dpr and the
// thumb size are handed on to paintStickerAsset.
void paintStickerCell(QPainter& p, const QRectF& r, const StickerDef& def, double dpr, bool pressed) {
  p.setPen(QPen(withAlpha(palette::textPrimary, 0.14), 1));
  p.setBrush(withAlpha(palette::textPrimary, pressed ? 0.14 : 0.05));
  // The half-pixel inset keeps the 1-pixel outline inside the cell's rect rather than cut at its
  // edge.
  p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  const QRectF thumb(r.center().x() - kStickerThumb / 2, r.center().y() - kStickerThumb / 2, kStickerThumb,
                     kStickerThumb);
  paintStickerAsset(p, thumb, def.thumbAsset, dpr, kStickerThumb);
}

// A tray cell: a plain button that paints through a function.
class Cell final : public QAbstractButton {
 public:
  // A cell keeps no state of its own: what it shows comes wholly from the painter, which gets the
  // cell's rect and whether it is held.
  Cell(QWidget* parent, std::function<void(QPainter&, const QRectF&, bool pressed)> painter)
      : QAbstractButton(parent), painter_(std::move(painter)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // isDown() is true while the button is held, so each painter can show the pressed shade.
    painter_(p, QRectF(rect()), isDown());
  }

 private:
  std::function<void(QPainter&, const QRectF&, bool)> painter_;
};

}  // namespace

// The round button at the foot of the column. It keeps only whether the tray is open, which sets
// its glyph and its accessible name.
class ReactionPicker::Trigger final : public QAbstractButton {
 public:
  explicit Trigger(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(static_cast<int>(kPickerTriggerSize), static_cast<int>(kPickerTriggerSize));
    // Called here so the accessible name exists before the first open or close.
    setOpen(false);
  }
  void setOpen(bool open) {
    open_ = open;
    setAccessibleName(open ? QStringLiteral("Close reactions") : QStringLiteral("Send a reaction"));
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    ReactionPicker::paintTrigger(p, QRectF(rect()), open_, isDown());
  }

 private:
  bool open_ = false;
};

// The panel behind the cells. It is a fixed-size widget whose cells are child buttons placed by
// the same grid helpers that paintTray uses.
class ReactionPicker::Tray final : public QWidget {
 public:
  Tray(QWidget* parent, const Pick& onEmote, const Pick& onSticker) : QWidget(parent) {
    const QSizeF size = traySize();
    // The size comes once from traySize; relayout only moves the tray afterwards.
    setFixedSize(static_cast<int>(size.width()), static_cast<int>(size.height()));
    int i = 0;
    for (const EmoteDef& def : emotes()) {
      // def is captured by value, so each cell paints from its own copy of the definition.
      auto* cell = new Cell(this, [def](QPainter& p, const QRectF& r, bool pressed) { paintEmoteCell(p, r, def, pressed); });
      cell->setAccessibleName(def.label);
      cell->setGeometry(emoteCellRect(i++).toRect());
      // Only the code is captured for the click. onEmote is the picker's sendEmote wrapper, which
      // reports the code and then closes the tray.
      connect(cell, &QAbstractButton::clicked, this, [onEmote, code = def.code] { onEmote(code); });
    }
    i = 0;
    for (const StickerDef& def : stickers()) {
      // this is captured so the device pixel ratio is read at each paint and follows the screen
      // the tray is on at that moment.
      auto* cell = new Cell(this, [this, def](QPainter& p, const QRectF& r, bool pressed) {
        paintStickerCell(p, r, def, devicePixelRatioF(), pressed);
      });
      cell->setAccessibleName(def.label);
      cell->setGeometry(stickerCellRect(i++).toRect());
      connect(cell, &QAbstractButton::clicked, this, [onSticker, code = def.code] { onSticker(code); });
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintPanel(p, QRectF(rect()));
  }

 public:
  // Static so paintTray can share it. It draws the rounded, nearly opaque panel and the separator
  // at separatorY, spanning the sticker grid's width from the left padding. save and restore keep
  // the caller's pen and brush.
  static void paintPanel(QPainter& p, const QRectF& box) {
    p.save();
    p.setPen(QPen(withAlpha(palette::textPrimary, 0.10), 1));
    p.setBrush(withAlpha(palette::raisedSurface, 0.96));
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kPickerTrayRadius, kPickerTrayRadius);
    p.fillRect(QRectF(box.left() + kPickerTrayPadding, box.top() + separatorY(), kStickerGridWidth, 1),
               withAlpha(palette::textPrimary, 0.14));
    p.restore();
  }
};

// voiceButton_ is a QPointer, so it reads null once the button is destroyed elsewhere, and each
// use checks it.
ReactionPicker::ReactionPicker(Pick onEmote, Pick onSticker, QWidget* voiceButton, QWidget* parent)
    : QWidget(parent),
      onEmote_(std::move(onEmote)),
      onSticker_(std::move(onSticker)),
      voiceButton_(voiceButton),
      trigger_(new Trigger(this)),
      tray_(nullptr) {
  // With a translucent background and an empty paintEvent, the picker draws nothing itself; only
  // its children show.
  setAttribute(Qt::WA_TranslucentBackground);
  // Picks from the tray go through sendEmote and sendSticker, which close the tray after
  // reporting.
  tray_ = new Tray(this, [this](const QString& code) { sendEmote(code); },
                   [this](const QString& code) { sendSticker(code); });
  // relayout sets the tray's visibility from open_, so the tray stays hidden until setOpen(true).
  tray_->hide();
  if (voiceButton_) {
    voiceButton_->setParent(this);
    // A new parent hides a widget: the button shows again unless it has no
    // size (nobody to talk to yet).
    const QSize size = voiceButton_->sizeHint().isValid() ? voiceButton_->sizeHint() : voiceButton_->size();
    voiceButton_->setVisible(!size.isEmpty());
  }
  // Each click flips the state; setOpen ignores a request equal to the current one.
  connect(trigger_, &QAbstractButton::clicked, this, [this] { setOpen(!open_); });
  // Placed now; resizeEvent, LayoutRequest and Show events place the children again later.
  relayout();
}

// The width is the sticker grid plus padding on both sides. The height runs through the emote
// grid, the line, the sticker rows and the bottom padding. Example with six emotes and four
// stickers: 168 × (204 + 1 + 8 + 2 × 68 + 8 + 12) = 168 × 369.
QSizeF ReactionPicker::traySize() {
  const int stickerRows = (static_cast<int>(stickers().size()) + kGridColumns - 1) / kGridColumns;
  const double height = separatorY() + 1 + kPickerGap + stickerRows * kPickerStickerCell +
                        (stickerRows - 1) * kPickerGap + kPickerTrayPadding;
  return {kStickerGridWidth + 2 * kPickerTrayPadding, height};
}

// Paints a whole tray without widgets, with each cell unpressed, where the live Tray places its
// cells, offset to box's top-left. The grid is not scaled, so box should have traySize().
void ReactionPicker::paintTray(QPainter& p, const QRectF& box, double devicePixelRatio) {
  p.save();
  p.translate(box.topLeft());
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  Tray::paintPanel(p, QRectF(QPointF(0, 0), box.size()));
  for (std::size_t i = 0; i < emotes().size(); ++i) {
    paintEmoteCell(p, emoteCellRect(static_cast<int>(i)), emotes()[i], false);
  }
  for (std::size_t i = 0; i < stickers().size(); ++i) {
    paintStickerCell(p, stickerCellRect(static_cast<int>(i)), stickers()[i], devicePixelRatio, false);
  }
  p.restore();
}

void ReactionPicker::paintTrigger(QPainter& p, const QRectF& box, bool open, bool pressed) {
  p.save();
  p.setPen(Qt::NoPen);
  // The disc darkens from alpha 100 to 140 while pressed. When open it shows a text glyph in the
  // primary text colour; when closed, an emoji.
  p.setBrush(QColor(0, 0, 0, pressed ? 140 : 100));
  p.drawEllipse(box);
  if (open) {
    QFont font = fonts::font(18, 600);
    p.setFont(font);
    p.setPen(QColor::fromRgba(palette::textPrimary));
    p.drawText(box, Qt::AlignCenter, QString::fromUtf8("\u2715"));
  } else {
    paintEmoji(p, box, QString::fromUtf8("\U0001F642"), 24);
  }
  p.restore();
}

void ReactionPicker::setOpen(bool open) {
  // An unchanged state returns early, so a repeated call neither lays out again nor raises the
  // picker.
  if (open == open_) return;
  open_ = open;
  trigger_->setOpen(open);
  relayout();
  // The open tray stands over everything beside it (a corner button near the
  // tray would cover its cells); the screens keep it there while it is open.
  if (open_) raise();
}

void ReactionPicker::close() { setOpen(false); }

// The callback may be empty; the tray closes either way.
void ReactionPicker::sendEmote(const QString& code) {
  if (onEmote_) onEmote_(code);
  close();
}

void ReactionPicker::sendSticker(const QString& code) {
  if (onSticker_) onSticker_(code);
  close();
}

// right and bottom are measured from the picker's own edges, and bottom moves up past each piece
// stacked over the trigger. controls collects the shown controls for the closed mask. columnLeft
// is the edge the tray keeps to when it moves aside.
void ReactionPicker::relayout() {
  // The column, bottom-up: trigger, voice button, tray; right-aligned.
  const int right = width() - static_cast<int>(kPickerRightInset);
  const int gap = static_cast<int>(kPickerGap);
  int bottom = height() - static_cast<int>(kPickerBottomInset);
  // A box is clear when it meets neither the menu's box nor any seat box.
  const auto clear = [this](const QRect& box) {
    return !keepMenu_.intersects(box) &&
           std::none_of(keepSeats_.begin(), keepSeats_.end(), [&](const QRect& k) { return k.intersects(box); });
  };
  // The trigger has a fixed size of 52 pixels, with its bottom-right corner at (right, bottom).
  trigger_->setGeometry(right - trigger_->width(), bottom - trigger_->height(), trigger_->width(), trigger_->height());
  bottom -= trigger_->height() + gap;
  QRegion controls(trigger_->geometry());
  int columnLeft = trigger_->x();
  if (voiceButton_) {
    // A valid sizeHint wins, otherwise the current size. A hidden button counts as size 0, so it
    // takes no room and no taps.
    QSize size = voiceButton_->sizeHint().isValid() ? voiceButton_->sizeHint() : voiceButton_->size();
    if (voiceButton_->isHidden()) size = QSize(0, 0);
    if (!size.isEmpty()) {
      const QRect above(right - size.width(), bottom - size.height(), size.width(), size.height());
      const QRect beside(trigger_->x() - gap - size.width(), trigger_->geometry().bottom() + 1 - size.height(),
                         size.width(), size.height());
      // Above is taken when it is clear, and also when beside is no better. Beside is taken only
      // when above is blocked and beside is clear. Beside shares the trigger's bottom edge, one
      // gap to its left, and leaves bottom unchanged, so the tray then sits right above the
      // trigger.
      if (clear(above) || !clear(beside)) {
        voiceButton_->setGeometry(above);
        bottom -= size.height() + gap;
      } else {
        voiceButton_->setGeometry(beside);
        columnLeft = beside.x();
      }
      controls += voiceButton_->geometry();
    } else {
      // A zero-size box keeps the button out of the mask and out of controlsRect.
      voiceButton_->setGeometry(right, bottom, 0, 0);
    }
  }
  tray_->setVisible(open_);
  if (open_) {
    const QSize size = tray_->size();
    // By default the tray stands above all that is stacked, right-aligned with the column.
    QRect box(right - size.width(), bottom - size.height(), size.width(), size.height());
    // Only the menu box is tested here; seats may lie under the open tray. The fallback puts the
    // tray left of the column with its foot level with the trigger's bottom. std::max keeps its
    // top at y 0 or lower.
    if (keepMenu_.intersects(box)) {
      const int foot = trigger_->geometry().bottom() + 1;
      box = QRect(columnLeft - gap - size.width(), std::max(0, foot - size.height()), size.width(), size.height());
    }
    tray_->setGeometry(box);
    // Open: the whole area takes taps (outside the controls they close).
    clearMask();
  } else {
    // Closed: only the controls take taps; the rest goes to the table.
    setMask(controls);
  }
}

// Equal inputs return early, so callers may pass the same boxes at every layout without a new
// layout.
void ReactionPicker::setKeepClear(QRect menu, std::vector<QRect> seats) {
  if (menu == keepMenu_ && seats == keepSeats_) return;
  keepMenu_ = menu;
  keepSeats_ = std::move(seats);
  relayout();
}

// Starts from the trigger and adds the voice button only when it is shown and has a box; relayout
// gives a button without size a zero-size box.
QRect ReactionPicker::controlsRect() const {
  QRect box = trigger_->geometry();
  if (voiceButton_ && !voiceButton_->isHidden() && !voiceButton_->geometry().isEmpty()) {
    box |= voiceButton_->geometry();
  }
  return box;
}

void ReactionPicker::resizeEvent(QResizeEvent*) { relayout(); }

void ReactionPicker::mousePressEvent(QMouseEvent* event) {
  // Only reached outside the controls, and only while open (the mask keeps
  // the closed picker out of the way): close, and take the tap.
  close();
  event->accept();
}

// The release of a tap that closed the tray is the tray's too: it reaches
// nothing under the tray (a seat there would take it for a tap of its own).
void ReactionPicker::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

bool ReactionPicker::event(QEvent* event) {
  // A voice button that appears or disappears re-stacks the column. While
  // the picker is hidden (the own reaction on show, a table without a
  // state) nobody asks, so it re-stacks whenever it shows again: a button
  // that came meanwhile would stand outside the part that takes taps.
  if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) relayout();
  return QWidget::event(event);
}

}  // namespace zolv
