#pragma once

// The small card that opens when the user taps another player's seat at the
// table or an occupied seat in the lobby: the player's picture (or initial),
// name and username, and a mute of that player's voice on this device only.

#include <QFuture>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QPainter;

namespace zolv {

class ModalOverlay;
class PhysicalButton;
class SeatVoiceSource;

// The first character as a reader sees it (one grapheme cluster, so an
// accented letter or a whole emoji, never half a surrogate pair) in upper
// case; "?" for an empty name.
QString profileInitial(const QString& displayName);

class PlayerProfileCard : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kRadius = 48;

  PlayerProfileCard(const QString& displayName, bool isBot, const QImage& picture,
                    const std::optional<QString>& voiceIdentity, const QString& username, SeatVoiceSource* voice,
                    std::function<void()> onClose, QWidget* parent = nullptr);

  // The "@username" line, if shown.
  QLabel* usernameLabel() const { return username_; }
  QLabel* nameLabel() const { return name_; }
  // The "Mute"/"Unmute" pill, if shown.
  PhysicalButton* muteButton() const { return mute_; }
  QPushButton* closeButton() const { return close_; }
  // What the circle shows without a picture.
  const QString& initial() const { return initial_; }

  // The circle of `radius`: the picture covering it, else the initial on a
  // dark disc.
  static void paintPortrait(QPainter& painter, QPointF centre, double radius, const QImage& picture,
                            const QString& initial);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refreshMute();

  QImage picture_;
  QString initial_;
  std::optional<QString> voiceIdentity_;
  SeatVoiceSource* voice_;
  QLabel* name_ = nullptr;
  QLabel* username_ = nullptr;
  PhysicalButton* mute_ = nullptr;
  QPushButton* close_ = nullptr;
};

// Opens the card over the window of `anchor`; a press outside or the back
// action closes it. `picture` may be null (no picture); `voice` is the
// table's voice chat, none offline. Completes when the card has closed.
QFuture<void> showPlayerProfileSheet(QWidget* anchor, const QString& displayName, bool isBot, const QImage& picture,
                                     const std::optional<QString>& voiceIdentity, const QString& username,
                                     SeatVoiceSource* voice);

inline constexpr const char* kPlayerProfileSheetName = "playerProfileSheet";

}  // namespace zolv
