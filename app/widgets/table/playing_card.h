#pragma once

// Card faces and backs.
//
// A face is an ivory rounded card (greyed when dimmed) with the card's rank
// and suit in the top-left corner and a large suit pip, tilted, whose lower
// right part is cut off by the card's edge. Highlighted cards glow gold, felt
// cards carry a faint white halo, and every card casts a small drop shadow.

#include <QPointF>

#include "engine/types.h"
#include "widgets/table/game_layout.h"
#include "widgets/paint/table_item.h"

namespace zolv {

struct CardFaceFlags {
  bool dimmed = false;       // not playable: grey body
  bool highlighted = false;  // selected or leading: golden glow
  bool feltGlow = false;     // lying on the felt: soft white halo (unless highlighted)
  bool showCorner = true;    // rank and suit in the corner
  bool pipOnly = false;      // only one centred suit symbol (the trump choice)
};

class PlayingCardFace : public TableItem {
  Q_OBJECT

 public:
  PlayingCardFace(const Card& card, CardSize size, CardFaceFlags flags = {}, QWidget* parent = nullptr);

  const Card& card() const { return card_; }
  CardSize cardSize() const { return size_; }
  const CardFaceFlags& flags() const { return flags_; }

  void setCard(const Card& card);
  void setCardSize(CardSize size);
  void setFlags(const CardFaceFlags& flags);

  // Paints the face with the card's top-left corner at the painter's origin
  // (shadows and glows reach beyond it).
  static void paint(QPainter& painter, const Card& card, CardSize size, const CardFaceFlags& flags);

  // The centre of the oversized pip relative to the card's centre:
  // (0.45 w - 0.32 p, 0.5 h - 0.42 p) with p = 0.85 min(w, h).
  static QPointF oversizedPipOffsetFromCardCenter(CardSize size);
  // Corner radius of a face: 0.35 * (19 / 60) * width.
  static double cornerRadius(CardSize size);
  // Room that shadows and glows need around the card.
  static QMargins overflowFor();

 protected:
  void paintItem(QPainter& painter) override;

 private:
  Card card_;
  CardSize size_;
  CardFaceFlags flags_;
};

class PlayingCardBack : public TableItem {
  Q_OBJECT

 public:
  explicit PlayingCardBack(CardSize size, QWidget* parent = nullptr);

  CardSize cardSize() const { return size_; }
  void setCardSize(CardSize size);

  // Paints the back (with its drop shadow) with the card's top-left corner at
  // the painter's origin.
  static void paint(QPainter& painter, CardSize size);
  // Corner radius of a back: 0.25 * (19 / 60) * width.
  static double cornerRadius(CardSize size);
  static QMargins overflowFor();

 protected:
  void paintItem(QPainter& painter) override;

 private:
  CardSize size_;
};

}  // namespace zolv
