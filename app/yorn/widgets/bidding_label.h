#pragma once

// "Bidding…" in the middle of the six-player table while others bid; it
// takes no pointer.

#include <QWidget>

namespace zolv {

class BiddingLabel : public QWidget {
 public:
  static constexpr QRgb kColor = 0xFF8A8F99;

  explicit BiddingLabel(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zolv
