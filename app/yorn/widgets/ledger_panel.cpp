/*
 * Draws the six-player ledger: two counts on either side of a race track, whose bar grows from the
 * left for the viewer's team and from the right for the other team. ledgerSides puts the
 * standing's lead on the viewer's side or the other side, and ledgerSignedFill turns it into a
 * signed fraction of kLedgerTarget. The static paint draws the settled result. The widget instead
 * eases fill_ toward each new fraction, and motion_ supplies the animated fill look.
 */
#include "yorn/widgets/ledger_panel.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "widgets/paint/theme.h"
#include "widgets/paint/curves.h"
#include "widgets/table/score_panel.h"

namespace zolv {

namespace {

constexpr double kFillMs = 480;
const QChar kMinusSign(0x2212);

// The width left after a label and a gap on each side; it is clamped at zero, so a very narrow
// panel gets an empty track.
double trackWidthFor(double panelWidth) {
  return std::max(0.0, panelWidth - 2 * (LedgerPanel::kLabelWidth + LedgerPanel::kLabelGap));
}

// signedFill is positive for the viewer's side and negative for the other; showOurs decides the
// side only when it is exactly zero.
struct RaceTrackLook {
  double signedFill = 0;
  bool showOurs = true;
  ScoreTrackFillLook fillLook;
  double beamValue = 0;
};

QColor sideColorOf(bool ours) { return teamColor(ours ? 0 : 1); }

// The track `width` wide at the origin, 8 high.
void paintRaceTrack(QPainter& painter, double width, const RaceTrackLook& look) {
  // The sign picks the side and colour, and the magnitude, capped at 1, sets the bar length; e.g.
  // -0.4 on a track 200 wide fills 80 from the right edge.
  const double x = look.signedFill;
  const double m = std::clamp(std::abs(x), 0.0, 1.0);
  const bool ours = x > 0 || (x == 0 && look.showOurs);
  const QRectF track(0, 0, width, LedgerPanel::kTrackHeight);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.fillPath(barPath(track, BarEnds{}), withAlpha(sideColorOf(ours), 0.22));
  if (m > 0) {
    const double w = width * m;
    const QRectF bar = ours ? QRectF(0, 0, w, track.height()) : QRectF(width - w, 0, w, track.height());
    ScoreTrackFill::paint(painter, bar, look.fillLook, BarEnds{}, !ours, look.beamValue);
  }
  painter.restore();
}

void paintLedger(QPainter& painter, double width, const LedgerSides& sides, const RaceTrackLook& track) {
  const QColor grey = QColor::fromRgba(kLoserGrey);
  const QString fifty = QString::number(kLedgerTarget);
  // When showOurs is set, the left count shows ours and the right shows kLedgerTarget, and the
  // reverse otherwise; each count's colour depends only on whether that side's number is above
  // zero.
  paintScoreCount(painter, sides.showOurs ? QString::number(sides.ours) : fifty,
                  sides.ours > 0 ? sideColorOf(true) : grey,
                  QRectF(0, 0, LedgerPanel::kLabelWidth, LedgerPanel::kHeight));
  paintScoreCount(painter, sides.showOurs ? fifty : QString::number(sides.theirs),
                  sides.theirs > 0 ? sideColorOf(false) : grey,
                  QRectF(width - LedgerPanel::kLabelWidth, 0, LedgerPanel::kLabelWidth, LedgerPanel::kHeight));
  painter.save();
  painter.translate(LedgerPanel::kLabelWidth + LedgerPanel::kLabelGap,
                    (LedgerPanel::kHeight - LedgerPanel::kTrackHeight) / 2);
  paintRaceTrack(painter, trackWidthFor(width), track);
  painter.restore();
}

}  // namespace

// ours says whose action it is, and awardedLeads whether the points add or subtract; e.g. ours,
// not awarded, 3 gives a minus sign then "3 on them".
QString handEffectCopy(bool ours, bool awardedLeads, int points) {
  const QString n = QString::number(points);
  if (ours) return awardedLeads ? QStringLiteral("+") + n + QStringLiteral(" for us") : kMinusSign + n + QStringLiteral(" on them");
  return awardedLeads ? QStringLiteral("+") + n + QStringLiteral(" for them") : kMinusSign + n + QStringLiteral(" on us");
}

// The lead counts for the viewer only when their team leads; with no lead on either side the award
// decides, e.g. lead 0, viewer awarded, 2 points gives true.
bool viewerProgressTrackIsUs(int awardedTeam, int lead, int leadingTeam, int viewerTeam, int points) {
  const int ours = leadingTeam == viewerTeam ? lead : 0;
  const int theirs = leadingTeam == viewerTeam ? 0 : lead;
  if (ours >= 1) return true;
  if (theirs > 0) return false;
  return awardedTeam == viewerTeam && points >= 1;
}

// Our lead takes precedence; e.g. ours at half of kLedgerTarget gives 0.5, and theirs at the same
// share gives -0.5.
double ledgerSignedFill(int theirs, int ours) {
  if (ours > 0) return std::clamp(ours / static_cast<double>(kLedgerTarget), 0.0, 1.0);
  if (theirs < 1) return 0;
  return -std::clamp(theirs / static_cast<double>(kLedgerTarget), 0.0, 1.0);
}

LedgerSides ledgerSides(const LedgerStanding& standing, int viewerSeat) {
  LedgerSides sides;
  if (standing.lead != 0) {
    if (standing.leadingTeam == (viewerSeat & 1)) sides.ours = standing.lead;
    else sides.theirs = standing.lead;
  }
  // With no lead, the viewer's side shows when the viewer's seat and the dealer's seat differ in
  // parity, e.g. seats 2 and 1.
  const bool defaultOurs = ((viewerSeat ^ standing.dealerSeat) & 1) == 1;
  sides.showOurs = sides.ours > 0 ? true : sides.theirs > 0 ? false : defaultOurs;
  return sides;
}

void LedgerPanel::paint(QPainter& painter, double width, const LedgerStanding& standing, int viewerSeat,
                        bool highlighted, double beamValue) {
  const LedgerSides sides = ledgerSides(standing, viewerSeat);
  RaceTrackLook track;
  track.signedFill = ledgerSignedFill(sides.theirs, sides.ours);
  track.showOurs = sides.showOurs;
  const bool ours = track.signedFill > 0 || (track.signedFill == 0 && sides.showOurs);
  track.fillLook = settledFillLook(sideColorOf(ours), std::abs(track.signedFill), highlighted, ours);
  track.beamValue = beamValue;
  paintLedger(painter, width, sides, track);
}

// --- the widget ---------------------------------------------------------------

LedgerPanel::LedgerPanel(QWidget* parent, FrameClock* clock)
    : TableItem(parent),
      fill_(0.0, kFillMs, curves::easeOutCubic(), this, [this] { syncFill(); }, clock),
      motion_(nullptr, clock) {
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  connect(&motion_, &ScoreTrackFillMotion::changed, this, qOverload<>(&QWidget::update));
  setBox(QSizeF(width_, kHeight), uniformOverflow(ScoreTrackFill::glowReach()));
}

LedgerPanel::~LedgerPanel() {
  if (key_) LocatorRegistry::instance().detach(*key_, this);
}

void LedgerPanel::setStanding(const LedgerStanding& standing, int viewerSeat) {
  standing_ = standing;
  viewerSeat_ = viewerSeat;
  const LedgerSides sides = ledgerSides(standing_, viewerSeat_);
  // Only the target changes here; fill_ eases toward it and calls syncFill on each step.
  fill_.setTarget(std::clamp(ledgerSignedFill(sides.theirs, sides.ours), -1.0, 1.0));
  syncFill();
}

void LedgerPanel::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  syncFill();
}

void LedgerPanel::setPanelWidth(double width) {
  // !(width > 0) also rejects NaN; an unchanged width skips the re-boxing.
  if (!(width > 0) || width == width_) return;
  width_ = width;
  setBox(QSizeF(width_, kHeight), uniformOverflow(ScoreTrackFill::glowReach()));
}

QRectF LedgerPanel::trackRect() const {
  return QRectF(kLabelWidth + kLabelGap, (kHeight - kTrackHeight) / 2, trackWidthFor(width_), kTrackHeight);
}

void LedgerPanel::setTrackKey(std::optional<LocatorKey> key) {
  // The old key is detached first, so a replaced key no longer locates this widget.
  if (key_) LocatorRegistry::instance().detach(*key_, this);
  key_ = std::move(key);
  if (key_) {
    // The rect is computed on each lookup, so it follows later width changes, and is offset by the
    // box origin.
    LocatorRegistry::instance().attach(*key_, this, [this] { return trackRect().translated(boxRect().topLeft()); });
  }
}

void LedgerPanel::syncFill() {
  const double x = fill_.value();
  const double m = std::clamp(std::abs(x), 0.0, 1.0);
  if (m <= 0) {
    motion_.hide();
  } else {
    const bool ours = x > 0;
    motion_.setInputs(sideColorOf(ours), m, highlighted_, ours);
  }
  update();
}

void LedgerPanel::paintItem(QPainter& painter) {
  const LedgerSides sides = ledgerSides(standing_, viewerSeat_);
  RaceTrackLook track;
  // Uses the eased value, so the bar moves over time while the counts jump to the new standing at
  // once.
  track.signedFill = fill_.value();
  track.showOurs = sides.showOurs;
  track.fillLook = motion_.look();
  track.beamValue = motion_.beamValue();
  paintLedger(painter, width_, sides, track);
}

}  // namespace zolv
