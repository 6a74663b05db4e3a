#pragma once

// The link to the game server at the top of a game screen: setting up
// (loader, "Connecting…"), re-establishing (loader, amber "Reconnecting…") or
// lost (red "Connection lost" and a "Retry" button). Connected or
// disconnected, the banner takes no space. The row sits in a TopBanner.

#include <QWidget>

#include <functional>

#include "multiplayer/protocol/link_policy.h"

class QLabel;
class QPushButton;

namespace zolv {

class BrandSpadeLoader;
class FrameClock;
class TopBanner;

class ConnectionBanner : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kNearBlack = 0xFF0B0D10;
  static constexpr QRgb kAmber = 0xFFA16207;
  static constexpr QRgb kRed = 0xFFE2574C;

  ConnectionBanner(SocketConnectionStatus status, std::function<void()> onRetry, QWidget* parent = nullptr,
                   FrameClock* clock = nullptr);

  void setStatus(SocketConnectionStatus status);
  SocketConnectionStatus status() const { return status_; }
  // The words shown for a status (empty when nothing is shown).
  static QString textFor(SocketConnectionStatus status);
  static QRgb colorFor(SocketConnectionStatus status);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 private:
  SocketConnectionStatus status_;
  std::function<void()> onRetry_;
  TopBanner* banner_;
  BrandSpadeLoader* loader_;
  QLabel* text_;
  QPushButton* retry_;
};

}  // namespace zolv
