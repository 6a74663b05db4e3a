#pragma once

// The six-player bid prompt: the viewer places a bid or passes.
//
// It shows the bidding round, the current bid (or the minimum), a stepper for
// the amount (at most 8 tricks) and the Pass and Bid buttons. A confirmed bid
// first flies from the panel to the viewer's bid badge and is reported only
// when the flight ends, once: a second tap during the flight, or a panel that
// leaves the screen mid-flight, reports nothing more.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "widgets/table/locator_keys.h"

class QGraphicsOpacityEffect;

namespace zolv {

class AnimationController;
class ChromeSecondaryButton;
class FeltPromptBackdrop;
class FrameClock;
class TrumpFlyOverlay;

inline constexpr int kMaxBid = 8;

// What the panel shows, worked out from its inputs and the chosen amount.
struct BidPanelValues {
  bool canBid = true;       // minimum <= 8
  int lowerBound = 0;       // the minimum when a bid is possible, else 8
  int shownAmount = 0;      // clamp(amount, lower bound, 8)
  bool minusEnabled = false;
  bool plusEnabled = false;
  QString title;
  QString subtitle;
  QString bidLabel;         // "Bid " + the shown amount
};

BidPanelValues bidPanelValues(int biddingRound, int minimum, std::optional<int> currentBid,
                              const std::optional<QString>& bidderName, int amount);

struct BidPanelInputs {
  int biddingRound = 1;
  int minimum = 6;
  std::optional<int> currentBid;      // the highest bid's amount so far
  std::optional<QString> bidderName;  // its bidder's display name (plain text)
  std::optional<LocatorKey> targetKey;
};

// A 44 x 44 outlined circle with a symbol: light when enabled, grey when not;
// a tap runs its action only when enabled.
class StepperButton : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kSize = 44;

  StepperButton(QString symbol, std::function<void()> action, QWidget* parent = nullptr);

  const QString& symbol() const { return symbol_; }
  bool isLive() const { return live_; }
  void setLive(bool live);
  // Drawn `scale` times its size (a panel shown smaller).
  void setScale(double scale);

  static void paint(QPainter& painter, const QString& symbol, bool live);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString symbol_;
  std::function<void()> action_;
  bool live_ = true;
  bool pressed_ = false;
  double scale_ = 1;
};

// Where the panel's parts stand in an area, and its amount's text size.
struct BidPanelLayout {
  QRectF panel;
  QRectF title;
  QRectF subtitle;
  QRectF minus;
  QRectF amount;
  QRectF plus;
  QRectF pass;
  QRectF bid;
  double amountSize = 36;
  double scale = 1;  // of the panel's padding, gaps and stepper against its look
  double titleSize = 18;
  double subtitleSize = 13;
  double pillFontSize = 15;  // the Pass and Bid labels
  bool uniform = true;       // every length and text `scale` times its size
};
// The panel is centred across; down the area it is centred, or its top is
// at `panelTop` when one is given. With a `scale` every length and text of
// the panel is that many times its size; unless `uniform` is false: then
// only its padding, gaps and stepper (digits too) shrink that far, its text
// stays at kMinBidText px at least (the title kMinBidTitle) and its pills
// kMinBidPillHeight high, and the panel is as wide as its lines need.
BidPanelLayout bidPanelLayout(QSizeF area, double badgeSize, std::optional<double> panelTop = std::nullopt,
                              double scale = 1, bool uniform = true);
inline constexpr double kMinBidText = 11;
inline constexpr double kMinBidTitle = 14;
inline constexpr double kMinBidPillHeight = 32;

class BidPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kFlightMs = 420;

  BidPanel(std::function<void(int)> onBid, std::function<void()> onPass, QWidget* parent = nullptr,
           FrameClock* clock = nullptr);
  ~BidPanel() override;

  void setInputs(const BidPanelInputs& inputs);
  const BidPanelInputs& inputs() const { return inputs_; }
  // Where the panel's top stands in the widget (none: centred); the widget
  // may cover a whole screen, for the bid's flight.
  void setPanelTop(std::optional<double> top);
  std::optional<double> panelTop() const { return panelTop_; }
  // The panel drawn smaller where the table has no room for it (1: as
  // designed).
  void setPanelScale(double scale, bool uniform = true);
  double panelScale() const { return panelScale_; }
  bool panelUniform() const { return panelUniform_; }
  BidPanelValues values() const;

  bool isFlying() const { return flying_; }
  bool hasReported() const { return reported_; }
  // The panel's fade while the bid flies (1 before it).
  double panelOpacity() const;
  QPointF flightStart() const { return flightStart_; }
  QPointF flightEnd() const { return flightEnd_; }
  // The panel's own key, on the amount text.
  const LocatorKey& amountKey() const { return amountKey_; }

  StepperButton* minusButton() const { return minus_; }
  StepperButton* plusButton() const { return plus_; }
  ChromeSecondaryButton* passButton() const { return pass_; }
  ChromeSecondaryButton* bidButton() const { return bid_; }
  BidPanelLayout currentLayout() const;

  // The panel in an area of `area`, with the bid flying at `flight` (none:
  // not flying), everything at the painter's origin.
  static void paint(QPainter& painter, QSizeF area, double badgeSize, const BidPanelValues& values,
                    std::optional<double> flight = std::nullopt, std::optional<QPointF> flightEnd = std::nullopt);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  class Body;

  void refresh();
  void relayout();
  void step(int delta);
  void confirmBid(int amount);
  void onFlightFrame();
  void onFlightDone();
  bool boxesLaidOut() const;

  std::function<void(int)> onBid_;
  std::function<void()> onPass_;
  BidPanelInputs inputs_;
  int amount_ = 6;
  std::optional<double> panelTop_;
  double panelScale_ = 1;
  bool panelUniform_ = true;
  bool flying_ = false;
  bool reported_ = false;
  QPointF flightStart_;
  QPointF flightEnd_;
  LocatorKey amountKey_;

  QWidget* faded_ = nullptr;  // everything that fades while the bid flies
  FeltPromptBackdrop* backdrop_ = nullptr;
  Body* body_ = nullptr;
  StepperButton* minus_ = nullptr;
  StepperButton* plus_ = nullptr;
  ChromeSecondaryButton* pass_ = nullptr;
  ChromeSecondaryButton* bid_ = nullptr;
  QGraphicsOpacityEffect* fade_ = nullptr;
  TrumpFlyOverlay* flyOverlay_ = nullptr;
  AnimationController* fly_ = nullptr;
};

}  // namespace zolv
