/*
 * Draws the round-wins scoreboard: a count at each end and a track between them split into two
 * halves, with a target badge in the gap. Each half fills toward kRoundWinsTarget. When one side
 * reaches the target, its half stretches to meet the other side's fill, the badge goes and the
 * loser turns grey. scoreTrackGeometry is the pure layout, which the static paint renders in a
 * settled state. The widget eases each half's rectangle, fill fraction and background, passes
 * fractions to ScoreTrackFillMotion through syncFills, and draws through the same paintPanel.
 */
#include "widgets/table/score_panel.h"

#include <QPainter>

#include <algorithm>

#include "widgets/paint/theme.h"
#include "widgets/paint/curves.h"
#include "widgets/paint/kit_fonts.h"

namespace zolv {

namespace {

// The gap between the two halves, where the target badge sits.
constexpr double kBadgeRoom = 22;
constexpr double kBadgeSize = 24;
constexpr double kBarTop = 8;
constexpr double kBarHeight = 8;
constexpr double kMoveMs = 720;
constexpr double kFillMs = 480;

enum class Winner { none, ours, theirs };

Winner winnerOf(int ours, int theirs) {
  // Ours is checked first, so if both counts reach the target, ours wins.
  if (ours >= kRoundWinsTarget) return Winner::ours;
  if (theirs >= kRoundWinsTarget) return Winner::theirs;
  return Winner::none;
}

struct PanelLook {
  double width = 0;
  int ours = 0;
  int theirs = 0;
  ScoreHalfLook halves[2];  // ours, theirs (track coordinates)
  bool badge = true;
};

double trackWidthFor(double panelWidth) {
  return std::max(0.0, panelWidth - 2 * (ScorePanel::kCountWidth + ScorePanel::kCountGap));
}

BarEnds halfEnds(bool ourSide, int ours, int theirs) {
  const Winner winner = winnerOf(ours, theirs);
  const bool won = winner == (ourSide ? Winner::ours : Winner::theirs);
  const int otherCount = ourSide ? theirs : ours;
  // A winner whose opponent has no wins gets both end flags set. Otherwise our half gets only the
  // first flag and theirs only the second.
  if (won && otherCount <= 0) return BarEnds{true, true};
  return ourSide ? BarEnds{true, false} : BarEnds{false, true};
}

bool isLoser(bool ourSide, int ours, int theirs) {
  const Winner winner = winnerOf(ours, theirs);
  return winner == (ourSide ? Winner::theirs : Winner::ours);
}

QColor halfBackground(bool ourSide, int ours, int theirs) {
  // The loser's half has no background. Every other half gets its side colour at 0.22 alpha.
  if (isLoser(ourSide, ours, theirs)) return QColor(Qt::transparent);
  return withAlpha(ScorePanel::sideColor(ourSide, ours, theirs), 0.22);
}

QRectF fillRect(const ScoreHalfLook& half) {
  const double w = half.rect.width() * std::clamp(half.fill, 0.0, 1.0);
  // Their mirrored half fills from its right edge. For example, a rect 100 wide with a fill of 0.3
  // gives a bar 30 wide ending at rect.right().
  if (half.mirrored) return QRectF(half.rect.right() - w, half.rect.top(), w, half.rect.height());
  return QRectF(half.rect.left(), half.rect.top(), w, half.rect.height());
}

void paintCount(QPainter& painter, int count, const QColor& color, double left) {
  paintScoreCount(painter, QString::number(count), color,
                  QRectF(left, 0, ScorePanel::kCountWidth, ScorePanel::kHeight));
}

void paintTargetBadge(QPainter& painter, QPointF center) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF circle(center.x() - kBadgeSize / 2, center.y() - kBadgeSize / 2, kBadgeSize, kBadgeSize);
  painter.setBrush(QColor::fromRgba(palette::surface));
  painter.setPen(QPen(QColor(Qt::white), 1.5));
  painter.drawEllipse(circle.adjusted(0.75, 0.75, -0.75, -0.75));
  fonts::paintCentred(painter, QString::number(kRoundWinsTarget), fonts::TextStyle{13, 800}, center,
                      QColor(Qt::white));
  painter.restore();
}

void paintPanel(QPainter& painter, const PanelLook& look) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  paintCount(painter, look.ours, ScorePanel::sideColor(true, look.ours, look.theirs), 0);
  paintCount(painter, look.theirs, ScorePanel::sideColor(false, look.ours, look.theirs),
             look.width - ScorePanel::kCountWidth);
  const double trackLeft = ScorePanel::kCountWidth + ScorePanel::kCountGap;
  // The halves are in track coordinates, so the painter moves past the left count cell and its
  // gap.
  painter.translate(trackLeft, 0);
  for (const ScoreHalfLook& half : look.halves) {
    if (half.background.alpha() > 0) painter.fillPath(barPath(half.rect, half.ends), half.background);
  }
  // All backgrounds are painted before any fill, because a winner's stretched half overlaps the
  // loser's, and its background would otherwise cover the loser's fill.
  for (const ScoreHalfLook& half : look.halves) {
    const QRectF bar = fillRect(half);
    if (bar.width() <= 0) continue;
    ScoreTrackFill::paint(painter, bar, half.fillLook, half.ends, half.mirrored, half.beamValue);
  }
  if (look.badge) {
    // h is one half's width, so the badge centres in the gap. A track 300 wide gives h = 139 and a
    // centre at 150.
    const double h = (trackWidthFor(look.width) - kBadgeRoom) / 2;
    paintTargetBadge(painter, QPointF(h + kBadgeRoom / 2, ScorePanel::kHeight / 2));
  }
  painter.restore();
}

}  // namespace

void paintScoreCount(QPainter& painter, const QString& text, const QColor& color, const QRectF& cell) {
  fonts::paintCentred(painter, text, fonts::TextStyle{18, 800}, cell.center(), color);
}

ScoreTrackGeometry scoreTrackGeometry(double width, int ours, int theirs) {
  // Half width with the badge room removed, never negative. Both counts become fractions of the
  // target, clamped to [0, 1].
  const double h = std::max(0.0, (width - kBadgeRoom) / 2);
  const double a = std::clamp(ours / static_cast<double>(kRoundWinsTarget), 0.0, 1.0);
  const double b = std::clamp(theirs / static_cast<double>(kRoundWinsTarget), 0.0, 1.0);
  ScoreTrackGeometry g;
  switch (winnerOf(ours, theirs)) {
    case Winner::none:
      g.ourHalf = QRectF(0, kBarTop, h, kBarHeight);
      g.theirHalf = QRectF(kBadgeRoom + h, kBarTop, h, kBarHeight);
      g.ourFill = a;
      g.theirFill = b;
      break;
    case Winner::ours:
      // The winner's half runs to where the loser's mirrored fill begins. For a width of 300 and b
      // = 0.5, it is 300 - 69.5 = 230.5 wide. Their fill of 0.5 × 139 = 69.5 starts at 230.5.
      g.ourHalf = QRectF(0, kBarTop, std::max(0.0, width - h * b), kBarHeight);
      g.theirHalf = QRectF(kBadgeRoom + h, kBarTop, h, kBarHeight);
      g.ourFill = 1;
      g.theirFill = b;
      g.badge = false;
      break;
    case Winner::theirs:
      g.ourHalf = QRectF(0, kBarTop, h, kBarHeight);
      // The mirror case: their half starts at h × a, exactly where our fill ends, and runs to the
      // track's right end.
      g.theirHalf = QRectF(h * a, kBarTop, std::max(0.0, width - h * a), kBarHeight);
      g.ourFill = a;
      g.theirFill = 1;
      g.badge = false;
      break;
  }
  return g;
}

QColor ScorePanel::sideColor(bool ourSide, int ours, int theirs) {
  // The loser is grey. Otherwise ours uses team colour 0 and theirs team colour 1.
  if (isLoser(ourSide, ours, theirs)) return QColor::fromRgba(kLoserGrey);
  return teamColor(ourSide ? 0 : 1);
}

void ScorePanel::paint(QPainter& painter, double width, int ours, int theirs, ScoringSide scoring,
                       double beamValue) {
  const ScoreTrackGeometry g = scoreTrackGeometry(trackWidthFor(width), ours, theirs);
  PanelLook look;
  look.width = width;
  look.ours = ours;
  look.theirs = theirs;
  look.badge = g.badge;
  for (int side = 0; side < 2; ++side) {
    const bool ourSide = side == 0;
    ScoreHalfLook& half = look.halves[side];
    half.rect = ourSide ? g.ourHalf : g.theirHalf;
    half.fill = ourSide ? g.ourFill : g.theirFill;
    half.background = halfBackground(ourSide, ours, theirs);
    half.ends = halfEnds(ourSide, ours, theirs);
    half.mirrored = !ourSide;
    const bool highlighted = scoring == (ourSide ? ScoringSide::ours : ScoringSide::theirs);
    // A loser's fill look gets progress 0 whatever its fill, here and in syncFills.
    const double progress = isLoser(ourSide, ours, theirs) ? 0 : half.fill;
    half.fillLook = settledFillLook(sideColor(ourSide, ours, theirs), progress, highlighted, ourSide);
    half.beamValue = beamValue;
  }
  paintPanel(painter, look);
}

// --- the widget ---------------------------------------------------------------

ScorePanel::ScorePanel(QWidget* parent, FrameClock* clock)
    : TableItem(parent),
      ourRect_(QRectF(), kMoveMs, curves::easeInOutCubic(), this, [this] { update(); }, clock),
      theirRect_(QRectF(), kMoveMs, curves::easeInOutCubic(), this, [this] { update(); }, clock),
      ourFillFraction_(0.0, kFillMs, curves::easeOutCubic(), this, [this] { syncFills(); }, clock),
      theirFillFraction_(0.0, kFillMs, curves::easeOutCubic(), this, [this] { syncFills(); }, clock),
      ourBackground_(QColor(), kMoveMs, curves::easeInOutCubic(), this, [this] { update(); }, clock),
      theirBackground_(QColor(), kMoveMs, curves::easeInOutCubic(), this, [this] { update(); }, clock),
      ourFill_(nullptr, clock),
      theirFill_(nullptr, clock) {
  setAttribute(Qt::WA_TransparentForMouseEvents, true);
  connect(&ourFill_, &ScoreTrackFillMotion::changed, this, qOverload<>(&QWidget::update));
  connect(&theirFill_, &ScoreTrackFillMotion::changed, this, qOverload<>(&QWidget::update));
  setBox(QSizeF(width_, kHeight), uniformOverflow(ScoreTrackFill::glowReach()));
  // Jumps straight to the starting geometry without animating.
  retarget(false);
}

ScorePanel::~ScorePanel() {
  if (ourKey_) LocatorRegistry::instance().detach(*ourKey_, this);
  if (theirKey_) LocatorRegistry::instance().detach(*theirKey_, this);
}

void ScorePanel::setRoundWins(const std::vector<int>& roundWins, int viewerSeat) {
  const auto countAt = [&](std::size_t team) { return team < roundWins.size() ? roundWins[team] : 0; };
  // Seat parity picks our team's index. A team missing from roundWins counts as 0.
  const std::size_t ourTeam = static_cast<std::size_t>(viewerSeat & 1);
  const int ours = countAt(ourTeam);
  const int theirs = countAt(1 - ourTeam);
  // An unchanged score returns early, so running animations are not restarted.
  if (ours == ours_ && theirs == theirs_) return;
  ours_ = ours;
  theirs_ = theirs;
  retarget(true);
}

void ScorePanel::setScoringSide(ScoringSide side) {
  if (side == scoring_) return;
  scoring_ = side;
  syncFills();
}

void ScorePanel::setPanelWidth(double width) {
  // Rejects zero, negative and NaN widths, as well as a width that is unchanged.
  if (!(width > 0) || width == width_) return;
  width_ = width;
  setBox(QSizeF(width_, kHeight), uniformOverflow(ScoreTrackFill::glowReach()));
  retarget(false);
}

QRectF ScorePanel::trackRect() const {
  return QRectF(kCountWidth + kCountGap, 0, trackWidthFor(width_), kHeight);
}

void ScorePanel::retarget(bool animate) {
  const ScoreTrackGeometry g = scoreTrackGeometry(trackWidthFor(width_), ours_, theirs_);
  const bool weWon = winnerOf(ours_, theirs_) == Winner::ours;
  const bool theyWon = winnerOf(ours_, theirs_) == Winner::theirs;
  if (animate) {
    ourRect_.setTarget(g.ourHalf);
    theirRect_.setTarget(g.theirHalf);
    // A winner's fill uses the move duration and curve, so it stretches in step with its growing
    // rectangle. Other fills use the shorter fill timing.
    ourFillFraction_.setTarget(g.ourFill, weWon ? kMoveMs : kFillMs,
                               weWon ? curves::easeInOutCubic() : curves::easeOutCubic());
    theirFillFraction_.setTarget(g.theirFill, theyWon ? kMoveMs : kFillMs,
                                 theyWon ? curves::easeInOutCubic() : curves::easeOutCubic());
    ourBackground_.setTarget(halfBackground(true, ours_, theirs_));
    theirBackground_.setTarget(halfBackground(false, ours_, theirs_));
  } else {
    ourRect_.jumpTo(g.ourHalf);
    theirRect_.jumpTo(g.theirHalf);
    ourFillFraction_.jumpTo(g.ourFill);
    theirFillFraction_.jumpTo(g.theirFill);
    ourBackground_.jumpTo(halfBackground(true, ours_, theirs_));
    theirBackground_.jumpTo(halfBackground(false, ours_, theirs_));
  }
  // Pushes the new fractions into the fill motions, even when jumping.
  syncFills();
}

void ScorePanel::syncFills() {
  for (int side = 0; side < 2; ++side) {
    const bool ourSide = side == 0;
    ScoreTrackFillMotion& motion = ourSide ? ourFill_ : theirFill_;
    const double fraction = (ourSide ? ourFillFraction_ : theirFillFraction_).value();
    // Runs on every fill-fraction tick. A side with nothing filled has its motion hidden, and its
    // look is not updated.
    if (fraction <= 0) {
      motion.hide();
      continue;
    }
    const bool highlighted = scoring_ == (ourSide ? ScoringSide::ours : ScoringSide::theirs);
    const double progress = isLoser(ourSide, ours_, theirs_) ? 0 : fraction;
    motion.setInputs(sideColor(ourSide, ours_, theirs_), progress, highlighted, ourSide);
  }
  update();
}

ScoreHalfLook ScorePanel::halfLook(bool ours) const {
  ScoreHalfLook half;
  // The rect is offset into panel coordinates. paintItem subtracts the track origin again because
  // paintPanel translates by it.
  half.rect = (ours ? ourRect_ : theirRect_).value().translated(trackRect().topLeft());
  half.background = (ours ? ourBackground_ : theirBackground_).value();
  half.fill = (ours ? ourFillFraction_ : theirFillFraction_).value();
  half.ends = halfEnds(ours, ours_, theirs_);
  half.mirrored = !ours;
  const ScoreTrackFillMotion& motion = ours ? ourFill_ : theirFill_;
  half.fillLook = motion.look();
  half.beamValue = motion.beamValue();
  return half;
}

void ScorePanel::paintItem(QPainter& painter) {
  PanelLook look;
  look.width = width_;
  look.ours = ours_;
  look.theirs = theirs_;
  // The badge shows only while nobody has won, as in scoreTrackGeometry.
  look.badge = winnerOf(ours_, theirs_) == Winner::none;
  const QPointF trackOrigin = trackRect().topLeft();
  for (int side = 0; side < 2; ++side) {
    look.halves[side] = halfLook(side == 0);
    look.halves[side].rect.translate(-trackOrigin);
  }
  paintPanel(painter, look);
}

void ScorePanel::setTrackKeys(std::optional<LocatorKey> ours, std::optional<LocatorKey> theirs) {
  // Old keys are detached before new ones attach, so no stale provider stays registered.
  if (ourKey_) LocatorRegistry::instance().detach(*ourKey_, this);
  if (theirKey_) LocatorRegistry::instance().detach(*theirKey_, this);
  ourKey_ = std::move(ours);
  theirKey_ = std::move(theirs);
  attachKey(ourKey_, true);
  attachKey(theirKey_, false);
}

void ScorePanel::attachKey(const std::optional<LocatorKey>& key, bool ours) {
  if (!key) return;
  LocatorRegistry::instance().attach(*key, this, [this, ours] {
    // The half's rect is offset by boxRect's top-left before it is handed to the registry.
    return halfLook(ours).rect.translated(boxRect().topLeft());
  });
}

}  // namespace zolv
