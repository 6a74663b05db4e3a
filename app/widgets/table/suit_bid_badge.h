#pragma once

// The round's trump badge: the trump suit's glyph, or a ring with a short
// text (a deferral such as "11th", a bid amount, or "?" while nothing is
// named). The score line shows it between the two teams' stacks, and the
// trump flights land looking exactly like it.

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

#include "engine/types.h"
#include "widgets/paint/table_item.h"

namespace zolv {

// What a badge shows: the suit when there is one, else the label, else the
// amount, else "?".
struct BadgeContent {
  std::optional<Suit> suit;
  std::optional<int> amount;
  std::optional<QString> label;
};

class SuitBidBadge : public TableItem {
  Q_OBJECT

 public:
  SuitBidBadge(BadgeContent content, double size, QWidget* parent = nullptr);

  const BadgeContent& content() const { return content_; }
  double badgeSize() const { return size_; }
  void setContent(const BadgeContent& content);
  void setBadgeSize(double size);

  // Paints the badge in its size x size square at the painter's origin.
  static void paint(QPainter& painter, const BadgeContent& content, double size);

  // "11th", "13th": the position in decimal followed by "th".
  static QString deferredPositionLabel(int position);

  // The badge's ink of a suit: 0xFFFF3B5C for hearts and diamonds, white for
  // spades and clubs.
  static QColor glyphColor(Suit suit);
  // The optical drop of a suit's glyph as a share of its size: hearts sit
  // 0.15 lower and clubs 0.05, so that every suit looks centred in the ring.
  static double opticalDrop(Suit suit);
  // The ring's text ("?" when there is none) and its font size for a badge of
  // side `size`.
  static QString ringText(const BadgeContent& content);
  static double ringTextSize(const QString& text, double size);
  // The text's drawing scale (font units of 100 to pixels): the size above,
  // made smaller when the ink would reach past the ring's inside.
  static double ringTextScale(const QString& text, double size);
  // Where the text's ink lies in the badge's box.
  static QRectF ringTextInk(const QString& text, double size);

 protected:
  void paintItem(QPainter& painter) override;

 private:
  BadgeContent content_;
  double size_;
};

// A suit glyph of side `size` centred on `center`, scaled by `scale` and
// turned by `rotation` radians about its centre, then moved down by `drop`.
// The badge draws its glyph so (scale 1.1, no turn, drop opticalDrop * size),
// and the reveal's flying pip passes from the card's tilted pip to exactly
// that.
void paintSuitGlyphAt(QPainter& painter, Suit suit, QPointF center, double size, const QColor& color,
                      double scale, double rotation, double drop);

}  // namespace zolv
