#pragma once

// The six-player ledger: the match's one running lead as a race towards 50.
//
// The bar grows from the leading team's own end of the track (ours from the
// left, theirs from the right) and tints and glows like the four-player fill
// as it nears 50. Beside it stand the two rules that the hand-over banner and
// the six-player table share: how a hand's effect on the ledger is worded and
// which end of the track a hand's points are shown on.

#include <QColor>
#include <QString>

#include <optional>

#include "widgets/paint/eased_value.h"
#include "widgets/table/locator_keys.h"
#include "widgets/table/score_track_fill.h"
#include "widgets/paint/table_item.h"

namespace zolv {

inline constexpr int kLedgerTarget = 50;

// The wording of a hand's effect on the ledger for the viewer: `ours` = the
// points went to the viewer's team, `awardedLeads` = the awarded team leads
// the ledger. The minus is U+2212.
QString handEffectCopy(bool ours, bool awardedLeads, int points);
// Whether the ledger progress shown to the viewer is the viewer's team's: the
// leader's side, or at a zero lead the side that the hand's points would put
// in the lead.
bool viewerProgressTrackIsUs(int awardedTeam, int lead, int leadingTeam, int viewerTeam, int points);
// The track's signed fill: ours towards +1, theirs towards -1.
double ledgerSignedFill(int theirs, int ours);

// What the ledger reads of the six-player match.
struct LedgerStanding {
  int dealerSeat = 0;
  int leadingTeam = 0;
  int lead = 0;
};

// The ledger from the viewer's side: the two leads (one of them 0) and the
// side whose end of the track is shown.
struct LedgerSides {
  int ours = 0;
  int theirs = 0;
  bool showOurs = true;
};
LedgerSides ledgerSides(const LedgerStanding& standing, int viewerSeat);

class LedgerPanel : public TableItem {
  Q_OBJECT

 public:
  static constexpr double kHeight = 24;
  static constexpr double kLabelWidth = 30;
  static constexpr double kLabelGap = 8;
  static constexpr double kTrackHeight = 8;

  explicit LedgerPanel(QWidget* parent = nullptr, FrameClock* clock = nullptr);
  ~LedgerPanel() override;

  void setStanding(const LedgerStanding& standing, int viewerSeat);
  // The screen sets it during the hand-over hold.
  void setHighlighted(bool highlighted);
  // A key on the race track (the target of a hand's feed orb).
  void setTrackKey(std::optional<LocatorKey> key);
  void setPanelWidth(double width);

  // The eased signed fill shown now.
  double shownFill() const { return fill_.value(); }
  QRectF trackRect() const;
  const ScoreTrackFillMotion& fillMotion() const { return motion_; }

  // The settled ledger `width` wide at the painter's origin.
  static void paint(QPainter& painter, double width, const LedgerStanding& standing, int viewerSeat,
                    bool highlighted, double beamValue = 0);

 protected:
  void paintItem(QPainter& painter) override;

 private:
  void syncFill();

  double width_ = 360;
  LedgerStanding standing_;
  int viewerSeat_ = 0;
  bool highlighted_ = false;
  std::optional<LocatorKey> key_;
  EasedValue<double> fill_;
  ScoreTrackFillMotion motion_;
};

}  // namespace zolv
