#pragma once

// The seat picture in the middle of an online lobby: a small felt with four
// or six seat chips around it, drawn from the table's lobby seats. Each chip
// shows who sits there (the own avatar, another player's avatar, a bot's
// portrait or an empty chair), the seat's label as the viewer sees it, the
// occupant's name and voice state. Tapping an empty seat moves the player
// there; tapping another player's seat opens that player's card with the
// local mute of his voice.
//
// The picture keeps no state of its own: every change of the match session
// controller or the voice controller rebuilds it from their latest values.
// Seats do not turn with the viewer: seat 0 is always at the bottom.

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/types.h"
#include "multiplayer/protocol/wire.h"

class QPainter;

namespace zolv {

class MatchSessionController;
class VoiceChatController;
class VoiceChatSeatSource;

// What a chip's picture shows.
enum class LobbyFace { chair, asset, botFace, unknown };
// The small voice mark at the picture's lower left.
enum class LobbyVoiceMark { none, locallyMuted, muted, live };

// Everything one chip draws and does, decided from the table's state.
struct LobbySeatChipModel {
  int seat = 0;
  std::optional<LobbySeat> occupant;
  QString label;
  bool isMe = false;
  std::optional<int> viewerSeat;
  QColor ringColor;
  bool onViewerTeam = false;
  bool tappable = false;  // an empty seat with a switch action
  QPointF alignment;      // -1..1 in the table's box
  LobbyFace face = LobbyFace::chair;
  std::string faceAsset;  // for LobbyFace::asset
  std::optional<QString> voiceIdentity;
  LobbyVoiceMark voiceMark = LobbyVoiceMark::none;
  std::optional<std::string> botAvatarId;

  bool empty() const { return !occupant.has_value(); }
  bool open() const { return empty() && tappable; }
  // "Empty", "Tap to sit" or the occupant's display name.
  QString nameText() const;
  // The picture for the player's card: none for an empty seat or an unknown
  // avatar.
  std::optional<std::string> photoAsset(const QString& ownAvatarPath) const;
};

// The table's state that the chips are built from.
struct LobbyTableState {
  std::vector<LobbySeat> seats;
  std::optional<int> viewerSeat;
  std::optional<std::string> inviteCode;
  std::optional<std::string> matchId;
  GameType mode = GameType::kavro;
  QString ownAvatarPath;
  bool canSwitch = true;  // the controller is not busy
  bool selfMuted = true;
  std::function<bool(const QString& identity)> isLocallyMuted;
};

// "You", "Partner"/"Teammate", the compass label or "Them", or "Seat N"
// while the viewer's seat is unknown.
QString lobbySeatLabel(int seat, std::optional<int> viewerSeat, GameType mode);
// Absolute team colours while the viewer is unknown, else the viewer's team
// teal and the other pink.
QColor lobbyRingColor(int seat, std::optional<int> viewerSeat);
// The chips of the mode's seats in drawing order.
std::vector<LobbySeatChipModel> lobbySeatChips(const LobbyTableState& state);

// One seat chip: label, picture (44 across) and name, 92 wide.
class LobbySeatChip : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kWidth = 92;
  static constexpr double kHeight = 112;
  static constexpr double kPicture = 44;
  static constexpr double kOpenHalo = 52;

  LobbySeatChip(LobbySeatChipModel model, QString ownAvatarPath, std::function<void()> onTap,
                QWidget* parent = nullptr);

  const LobbySeatChipModel& model() const { return model_; }
  bool hasTapAction() const { return static_cast<bool>(onTap_); }
  // What a click does.
  void tap();

  // Paints the chip in its 92 x 112 box at the painter's origin; `face` is
  // the decoded picture of an asset face (may be null).
  static void paint(QPainter& painter, const LobbySeatChipModel& model, const QImage& face, bool hovered = false);
  // What the chip shows, in its box: the label's, the name's and (an empty
  // seat) "Bot on start"'s lines as they are written, and the picture with
  // the room of an open seat's halo.
  static std::vector<QRectF> shownBoxes(const LobbySeatChipModel& model);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  LobbySeatChipModel model_;
  QString ownAvatarPath_;
  std::function<void()> onTap_;
  QImage face_;
  bool hovered_ = false;
};

// The dashed ring of an open seat: width 1.5, round caps, dashes of 0.28 rad
// every 0.44 rad from angle 0 while below a full turn.
struct DashedCirclePainter {
  QColor color;
  double width = 1.5;
  static int dashCount();
  void paint(QPainter& painter, const QRectF& box) const;
};

// The small dark felt in the middle with a faint still brand spade, drawn
// at `scale` of its size (where the chips leave it less room).
struct TableFelt {
  bool compact = true;
  double scale = 1;
  QSizeF size() const;
  double radius() const;
  double spadeSize() const;
  // Its outline with its centre at `center`.
  QPainterPath outline(QPointF center) const;
  void paint(QPainter& painter, QPointF center) const;
};

class LobbyTable : public QWidget {
  Q_OBJECT

 public:
  // `voice` may be null (no voice marks from the local controller).
  LobbyTable(MatchSessionController* controller, VoiceChatController* voice, GameType mode, QString ownAvatarPath,
             QWidget* parent = nullptr);
  ~LobbyTable() override;

  const std::vector<LobbySeatChip*>& chips() const { return chips_; }
  // The chip of a seat, or null.
  LobbySeatChip* chipFor(int seat) const;
  // Builds the chips again from the controllers' latest state.
  void rebuild();
  // Stops following the controllers (the lobby's teardown, before it ends
  // them).
  void detach();
  // The mode becomes known once a joined table answers.
  void setMode(GameType mode);

  // The whole picture (felt and chips) in `size` at the painter's origin.
  static void paint(QPainter& painter, QSizeF size, const std::vector<LobbySeatChipModel>& chips, GameType mode);
  // Where a chip's box stands in a table of `size`.
  static QRectF chipBox(QSizeF size, QPointF alignment);
  // The felt of a table of `size`: the mode's, made smaller where it would
  // reach what a chip shows (a narrow window puts the side chips' names
  // beside the felt), so that it lies clear of every chip's lines and picture.
  static TableFelt felt(QSizeF size, const std::vector<LobbySeatChipModel>& chips, GameType mode);
  // The felt's outline in this table as it stands.
  QPainterPath feltOutline() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  LobbyTableState currentState() const;
  void placeChips();
  void openPlayerCard(const LobbySeatChipModel& model);

  QPointer<MatchSessionController> controller_;
  QPointer<VoiceChatController> voice_;
  GameType mode_;
  QString ownAvatarPath_;
  VoiceChatSeatSource* seatVoice_;
  std::vector<LobbySeatChip*> chips_;
};

}  // namespace zolv
