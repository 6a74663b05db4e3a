#pragma once

// The full-screen background of the game tables, in the style the player
// chose, and the small samples of a style for the pickers.
//
//   black          the still menu frame (phase 0.5, no watermark)
//   green/red felt a radial felt, a vignette, fixed fibres and the suit field
//                  engraved in a darker felt colour
//   engraved suits a dark ground with the suit field in black
//
// The engraved suit field (hundreds of small fills on a large screen) is
// recorded once per style word and size as a QPicture and replayed; the eight
// most recently used pictures are kept. TableBackdrop keeps its painted image
// per style and device size, so a repaint under flying cards copies it.

#include <QColor>
#include <QImage>
#include <QPicture>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

#include "widgets/table/table_background.h"

class QPainter;

namespace zolv {

class AnimationController;
class FrameClock;

struct FeltPalette {
  QRgb light;
  QRgb mid;
  QRgb dark;
};
inline constexpr FeltPalette kGreenFelt{0xFF1F5C45, 0xFF123D2E, 0xFF071A14};
inline constexpr FeltPalette kRedFelt{0xFF6B2430, 0xFF3D1520, 0xFF14080A};
inline constexpr QRgb kEngravedGround = 0xFF0E0F12;

namespace table_backdrop {
// round(w h / 2800) clamped to 80 ... 220.
int feltFibreCount(QSizeF size);
// "v4:" + style word + ":" + round(w) + "x" + round(h), halves away from zero.
QString engravedFieldKey(const QString& styleWord, QSizeF size);
// "plain" or "felt:" + the mid colour as an unsigned decimal.
QString engravedStyleWord(TableBackgroundStyle style);
// The colour with its HSL lightness times 0.72.
QColor darken(const QColor& colour);
// The cached keys, least recently used first (tests and tools).
std::vector<QString> engravedFieldCacheKeys();
inline constexpr std::size_t kEngravedFieldCacheSize = 8;
}  // namespace table_backdrop

class TableBackdropPainter {
 public:
  explicit TableBackdropPainter(TableBackgroundStyle style) : style_(style) {}
  TableBackgroundStyle style() const { return style_; }
  bool shouldRepaint(const TableBackdropPainter& old) const { return old.style_ != style_; }
  void paint(QPainter& painter, QSizeF size) const { paintStyle(painter, size, style_); }

  // The style filling `size` at the painter's origin.
  static void paintStyle(QPainter& painter, QSizeF size, TableBackgroundStyle style);

 private:
  TableBackgroundStyle style_;
};

class TableBackdrop : public QWidget {
  Q_OBJECT

 public:
  explicit TableBackdrop(TableBackgroundStyle style, QWidget* parent = nullptr);

  TableBackgroundStyle style() const { return style_; }
  void setStyle(TableBackgroundStyle style);

  // Paints the backdrop filling `size` through the kept image (made when the
  // style or the device size differs from the kept one).
  void paintCached(QPainter& painter, QSizeF size);
  // Images painted so far (tests, bench).
  int imagesMade() const { return imagesMade_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TableBackgroundStyle style_;
  QImage image_;
  TableBackgroundStyle imageStyle_ = TableBackgroundStyle::black;
  int imagesMade_ = 0;
};

// A rounded square (corner 12) of the style, `size` across (56 by default).
class TableBackgroundPreview : public QWidget {
  Q_OBJECT

 public:
  explicit TableBackgroundPreview(TableBackgroundStyle style, double size = 56, QWidget* parent = nullptr);
  static void paint(QPainter& painter, TableBackgroundStyle style, double size);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TableBackgroundStyle style_;
  double size_;
};

// A tappable square of the style for the background picker. Its border is
// 2 px accent when selected and 1.5 px grey otherwise, changing over 160 ms;
// a selected swatch shows a check mark in its lower right corner at once.
class TableBackgroundSwatch : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kBorderMs = 160;

  TableBackgroundSwatch(TableBackgroundStyle style, bool selected, std::function<void()> onTap,
                        QWidget* parent = nullptr, FrameClock* clock = nullptr);

  TableBackgroundStyle style() const { return style_; }
  bool selected() const { return selected_; }
  void setSelected(bool selected);
  // 0 unselected ... 1 selected (linear, follows the 160 ms change).
  double selection() const;
  double borderWidth() const;
  QColor borderColor() const;

  // The swatch filling a `side` square; `selection` drives the border and
  // `selected` the check; a ripple of `rippleProgress` (0 none) spreads from
  // `rippleAt`.
  static void paint(QPainter& painter, TableBackgroundStyle style, double side, double selection,
                    bool selected, double rippleProgress = 0, QPointF rippleAt = {});

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return width; }
  QSize sizeHint() const override { return QSize(72, 72); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TableBackgroundStyle style_;
  bool selected_;
  std::function<void()> onTap_;
  AnimationController* border_;
  AnimationController* ripple_;
  QPointF rippleAt_;
};

}  // namespace zolv
