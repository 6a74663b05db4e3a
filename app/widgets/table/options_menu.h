#pragma once

// The game screens' menu: the round button in the table's top-right corner
// and the card of options laid over the whole table while the menu is open.
// Both are views of their inputs; the screens own the open flag.

#include <QWidget>

#include <functional>
#include <vector>

class QPainter;

namespace zolv {

class ChromeSwitch;
class PhysicalButton;
class SeatVoiceSource;
class SoundPreference;
class VoiceChatPreference;

// A 40 x 40 disc (black at 35 %) with three light bars; tooltip "Menu".
class GameOptionsButton : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kSize = 40;

  explicit GameOptionsButton(std::function<void()> onTap, QWidget* parent = nullptr);
  static void paint(QPainter& painter, double size, bool hovered);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  std::function<void()> onTap_;
  bool hovered_ = false;
};

// The button aligned to the right edge of its box.
class GameOptionsCorner : public QWidget {
  Q_OBJECT

 public:
  explicit GameOptionsCorner(std::function<void()> onOpen, QWidget* parent = nullptr);
  GameOptionsButton* button() const { return button_; }

 private:
  GameOptionsButton* button_;
};

struct OptionsMenuInputs {
  std::function<void()> onDismiss;
  std::function<void()> onShareInvite;  // empty: no "Share Invite"
  std::function<void()> onRestart;      // empty: no "Restart Match"
  std::function<void()> onLeave;
  QString leaveLabel;
  // The "Sound effects" switch; none: the SoundScope above the menu's
  // parent, and no row without one.
  SoundPreference* sound = nullptr;
  // The "Voice Chat" switch shows only with both: the table's voice chat
  // (online) and the stored setting.
  SeatVoiceSource* voice = nullptr;
  VoiceChatPreference* voicePreference = nullptr;
};

// A 60 % black layer over the table with the "Options" card in the middle.
// A press on the layer outside the card dismisses; buttons do not close the
// menu themselves.
class OptionsMenu : public QWidget {
  Q_OBJECT

 public:
  static constexpr QRgb kCard = 0xFF1C2027;
  static constexpr QRgb kCardBorder = 0xFF2A2F38;
  static constexpr QRgb kDanger = 0xFFE2574C;
  static constexpr double kMinCardWidth = 260;
  static constexpr double kMaxCardWidth = 320;
  static constexpr double kButtonHeight = 44;

  explicit OptionsMenu(OptionsMenuInputs inputs, QWidget* parent = nullptr);

  // The labels of the buttons shown, top to bottom.
  QStringList buttonLabels() const;
  // The switch rows' titles, then the buttons' labels, top to bottom.
  QStringList entryLabels() const;
  ChromeSwitch* soundSwitch() const { return soundSwitch_; }
  ChromeSwitch* voiceSwitch() const { return voiceSwitch_; }
  PhysicalButton* button(const QString& label) const;
  QRect cardRect() const;

  static void paintLayer(QPainter& painter, QSizeF size, QRectF card);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void placeCard();

  OptionsMenuInputs inputs_;
  QWidget* card_;
  std::vector<PhysicalButton*> buttons_;
  QStringList rowTitles_;
  ChromeSwitch* soundSwitch_ = nullptr;
  ChromeSwitch* voiceSwitch_ = nullptr;
};

}  // namespace zolv
