#pragma once

// The four-player score panel: the two teams' race to 7 round wins.
//
// A row of our count, the track and their count, the viewer's team always on
// the left. The track holds two halves that fill from their outer ends
// towards the "7" badge in the middle; once a team has won the match its bar
// pushes through the middle until it meets what the loser holds, and the
// loser's side turns grey. The side that just won a round is highlighted.

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

#include "widgets/paint/eased_value.h"
#include "widgets/table/locator_keys.h"
#include "widgets/table/score_track_fill.h"
#include "widgets/paint/table_item.h"

namespace zolv {

inline constexpr int kRoundWinsTarget = 7;
// The grey of a team that has lost the match (and of empty ledger labels).
inline constexpr QRgb kLoserGrey = 0xFF565C68;

enum class ScoringSide { none, ours, theirs };

// A count of a score display: `text` in bold, centred in `cell`.
void paintScoreCount(QPainter& painter, const QString& text, const QColor& color, const QRectF& cell);

// Where the halves of a track `width` wide stand, and how full they are.
struct ScoreTrackGeometry {
  QRectF ourHalf;
  QRectF theirHalf;
  double ourFill = 0;
  double theirFill = 0;
  bool badge = true;  // the "7" stands in the middle (no winner yet)
};
ScoreTrackGeometry scoreTrackGeometry(double width, int ours, int theirs);

// One half of the track as it is drawn at a moment.
struct ScoreHalfLook {
  QRectF rect;        // in the track's coordinates
  QColor background;  // the side's colour at 0.22, transparent for a loser
  double fill = 0;    // width fraction of the fill bar, anchored at the outer end
  BarEnds ends;
  bool mirrored = false;
  ScoreTrackFillLook fillLook;
  double beamValue = 0;
};

class ScorePanel : public TableItem {
  Q_OBJECT

 public:
  static constexpr double kHeight = 24;
  static constexpr double kCountWidth = 30;
  static constexpr double kCountGap = 8;

  explicit ScorePanel(QWidget* parent = nullptr, FrameClock* clock = nullptr);
  ~ScorePanel() override;

  // The four-player match's round wins (indexed by team) seen from
  // `viewerSeat`: ours is the count at (seat & 1). Missing counts read 0.
  void setRoundWins(const std::vector<int>& roundWins, int viewerSeat);
  void setScoringSide(ScoringSide side);
  // Keys on our half and on theirs (the targets of a round's feed orb).
  void setTrackKeys(std::optional<LocatorKey> ours, std::optional<LocatorKey> theirs);
  void setPanelWidth(double width);

  int ours() const { return ours_; }
  int theirs() const { return theirs_; }
  // What is shown now (eased), in the panel box's coordinates.
  ScoreHalfLook halfLook(bool ours) const;
  QRectF trackRect() const;
  const ScoreTrackFillMotion& fillMotion(bool ours) const { return ours ? ourFill_ : theirFill_; }

  // The settled panel `width` wide at the painter's origin, the beams at
  // `beamValue`.
  static void paint(QPainter& painter, double width, int ours, int theirs, ScoringSide scoring,
                    double beamValue = 0);
  // The side colours: ours teal unless they won, theirs pink unless we won.
  static QColor sideColor(bool ourSide, int ours, int theirs);

 protected:
  void paintItem(QPainter& painter) override;

 private:
  void retarget(bool animate);
  void syncFills();
  void attachKey(const std::optional<LocatorKey>& key, bool ours);

  double width_ = 360;
  int ours_ = 0;
  int theirs_ = 0;
  ScoringSide scoring_ = ScoringSide::none;
  std::optional<LocatorKey> ourKey_;
  std::optional<LocatorKey> theirKey_;
  EasedValue<QRectF> ourRect_;
  EasedValue<QRectF> theirRect_;
  EasedValue<double> ourFillFraction_;
  EasedValue<double> theirFillFraction_;
  EasedValue<QColor> ourBackground_;
  EasedValue<QColor> theirBackground_;
  ScoreTrackFillMotion ourFill_;
  ScoreTrackFillMotion theirFill_;
};

}  // namespace zolv
