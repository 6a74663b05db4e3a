// Gallery entries of the score displays: the four-player panel, its fill
// bar and trick stacks, and the six-player ledger.

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "widgets/paint/theme.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/table/game_layout.h"
#include "gallery/kit_gallery_entries.h"
#include "widgets/table/round_score_line.h"
#include "widgets/table/score_panel.h"
#include "widgets/table/score_track_fill.h"
#include "widgets/table/team_stack.h"
#include "widgets/table/trick_score_packet_overlay.h"
#include "yorn/widgets/bid_panel.h"
#include "yorn/widgets/ledger_panel.h"

namespace zolv {

namespace {

// Renders a piece's widget form, settled: its eased changes run to their end
// on a clock of its own first. `boxOrigin` is where the widget's box starts.
void renderSettled(QPainter& painter, QWidget& widget, FrameClock& clock, QPoint boxOrigin) {
  // Registers the score pieces on the app's dark background and paints each from its state tokens.
  // The score panel, ledger and bid panel have two paths. By default they use a static paint call;
  // with "widget" they build a real widget with no parent on a manual FrameClock of its own, so
  // its animations never touch the shared clock, and draw it through renderSettled. The other
  // pieces paint only through static calls, fed from the tokens with the defaults and bounds
  // written in each call, and bad token values throw GalleryError.
  clock.advance(2000);
  // Offsets the drawing by minus the box origin, so the widget's box, not its overflow area,
  // starts at the painter's origin; the overflow then falls into negative coordinates to the left
  // of and above the box.
  widget.render(&painter, -boxOrigin, QRegion(), QWidget::DrawChildren);
}

void paintScorePanelEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  const int ours = request.integer(QStringLiteral("ours"), 0, 0, 99);
  const int theirs = request.integer(QStringLiteral("theirs"), 0, 0, 99);
  ScoringSide scoring = ScoringSide::none;
  // scoring stays none when the token is absent; any value other than ours or theirs stops the
  // render with a GalleryError instead of falling back.
  if (const auto side = request.value(QStringLiteral("scoring"))) {
    if (*side == QLatin1String("ours")) scoring = ScoringSide::ours;
    else if (*side == QLatin1String("theirs")) scoring = ScoringSide::theirs;
    else throw GalleryError(("bad value: scoring=" + *side + " (ours or theirs)").toStdString());
  }
  if (request.has(QStringLiteral("widget"))) {
    FrameClock clock(FrameClock::Mode::manual);
    ScorePanel panel(nullptr, &clock);
    panel.setPanelWidth(size.width());
    panel.setRoundWins({ours, theirs}, 0);
    panel.setScoringSide(scoring);
    renderSettled(painter, panel, clock, QPoint(panel.overflow().left(), panel.overflow().top()));
    return;
  }
  ScorePanel::paint(painter, size.width(), ours, theirs, scoring, 0.5);
}

void paintTrackFillEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  const double progress = request.number(QStringLiteral("progress"), 0.5);
  const bool highlighted = request.has(QStringLiteral("highlighted"));
  const bool mirrored = request.has(QStringLiteral("mirrored"));
  // ms places the beam in its loop: for example, ms=1800 on a glowing bar gives fmod(1800, 1200) =
  // 600 and a beam of 0.5, and a negative ms counts as 0.
  const double ms = request.number(QStringLiteral("ms"), 600);
  // mirrored picks the second team's colour and flips the bar, matching the entry's note that
  // mirrored shows theirs.
  const QColor color = teamColor(mirrored ? 1 : 0);
  const ScoreTrackFillLook look = settledFillLook(color, progress, highlighted, !mirrored);
  // The beam loops every 1200 ms while the bar glows, and rests at 0 otherwise.
  const double beam = look.glow > 0 ? std::fmod(std::max(ms, 0.0), 1200.0) / 1200.0 : 0;
  ScoreTrackFill::paint(painter, QRectF(QPointF(0, 0), size), look, BarEnds{}, mirrored, beam);
}

// The picture size is ignored, because TeamStack::paint lays out from the inputs alone; the
// entry's default size comes from teamStackBoxSize(16, 6) instead.
void paintTeamStackEntry(QPainter& painter, QSizeF, const GalleryRequest& request) {
  TeamStackInputs inputs;
  inputs.color = teamColor(request.has(QStringLiteral("theirs")) ? 1 : 0);
  inputs.count = request.integer(QStringLiteral("count"), 3, 0, 99);
  // Capacity and emergence are set only when their tokens appear; otherwise TeamStackInputs keeps
  // its own defaults.
  if (request.value(QStringLiteral("cap"))) inputs.capacity = request.integer(QStringLiteral("cap"), 7, 0, 99);
  inputs.alignEnd = request.has(QStringLiteral("alignEnd"));
  if (request.value(QStringLiteral("emerge"))) {
    inputs.emergence = request.number(QStringLiteral("emerge"), 1);
    // Travel works out to 36 / 2 + 14 = 32.
    inputs.emergenceTravel = 36 / 2.0 + 14;
  }
  TeamStack::paint(painter, inputs);
}

void paintLedgerEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  LedgerStanding standing;
  standing.lead = request.integer(QStringLiteral("lead"), 0, 0, 99);
  // leading is a team index, 0 or 1, and dealer and seat are seat indices from 0 to 5 of the
  // six-player table.
  standing.leadingTeam = request.integer(QStringLiteral("leading"), 0, 0, 1);
  standing.dealerSeat = request.integer(QStringLiteral("dealer"), 0, 0, 5);
  const int seat = request.integer(QStringLiteral("seat"), 0, 0, 5);
  const bool highlighted = request.has(QStringLiteral("highlighted"));
  if (request.has(QStringLiteral("widget"))) {
    FrameClock clock(FrameClock::Mode::manual);
    LedgerPanel ledger(nullptr, &clock);
    ledger.setPanelWidth(size.width());
    ledger.setStanding(standing, seat);
    ledger.setHighlighted(highlighted);
    renderSettled(painter, ledger, clock, QPoint(ledger.overflow().left(), ledger.overflow().top()));
    return;
  }
  LedgerPanel::paint(painter, size.width(), standing, seat, highlighted, 0.5);
}

RoundScoreLineMetrics galleryLineMetrics() { return RoundScoreLineMetrics{}; }

// The line at the bottom of its picture, with room above for the feed's orb
// to travel 90 up towards a score panel.
void paintRoundScoreLineEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  RoundScoreLineInputs in;
  in.leftColor = teamColor(0);
  in.rightColor = teamColor(1);
  in.leftCount = request.integer(QStringLiteral("left"), 3, 0, 99);
  in.rightCount = request.integer(QStringLiteral("right"), 2, 0, 99);
  in.leftCapacity = 7;
  in.rightCapacity = 7;
  // caps must be two integers from 0 to 99 joined by a colon. caps=5:4 gives capacities 5 and 4,
  // while caps=5 splits into one part, leaves both ok flags false and throws; without caps both
  // stacks hold 7.
  if (const auto caps = request.value(QStringLiteral("caps"))) {
    const QStringList parts = caps->split(QLatin1Char(':'));
    bool okLeft = false;
    bool okRight = false;
    const int left = parts.size() == 2 ? parts[0].toInt(&okLeft) : 0;
    const int right = parts.size() == 2 ? parts[1].toInt(&okRight) : 0;
    if (!okLeft || !okRight || left < 0 || right < 0 || left > 99 || right > 99) {
      throw GalleryError(("bad value: caps=" + *caps + " (L:R, integers)").toStdString());
    }
    in.leftCapacity = left;
    in.rightCapacity = right;
  }
  in.trumpSuit = request.suit(QStringLiteral("suit"));
  if (const auto label = request.value(QStringLiteral("label"))) in.badgeLabel = *label;
  // feed and emerge are set only when given, so absent tokens keep the RoundScoreLineInputs
  // defaults rather than 0.
  if (request.value(QStringLiteral("feed"))) in.feedProgress = request.number(QStringLiteral("feed"), 0);
  if (request.value(QStringLiteral("emerge"))) in.emergence = request.number(QStringLiteral("emerge"), 0);
  in.feedVector = QPointF(0, -90);
  const RoundScoreLineMetrics m = galleryLineMetrics();
  painter.save();
  // Moves the origin down so the row ends at the picture's bottom: at the default 136 high, the
  // row starts at 136 minus rowHeight, leaving the space above it for the feed's 90-up flight.
  painter.translate(0, size.height() - m.rowHeight());
  RoundScoreLine::paint(painter, size.width(), m, in);
  painter.restore();
}

void paintTrickOrbEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  const double progress = request.number(QStringLiteral("progress"), 0.5);
  // Starts 30 in from the lower-left corner. The second point, added to the start, lands 30 in
  // from the upper right: at 300 × 200, the start (30, 170) plus (240, -140) gives (270, 30).
  const QPointF start(30, size.height() - 30);
  TrickScorePacketOverlay::paint(painter, start, QPointF(size.width() - 60, -(size.height() - 60)), teamColor(0),
                                 progress);
}

void paintBidPanelEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  const int round = request.integer(QStringLiteral("round"), 1, 1, 3);
  const int minimum = request.integer(QStringLiteral("min"), 6, 1, 20);
  std::optional<int> bid;
  // bid, name and fly stay empty optionals unless their tokens appear, so the panel can be drawn
  // with no bid, no name and no flight.
  if (request.value(QStringLiteral("bid"))) bid = request.integer(QStringLiteral("bid"), 6, 1, 13);
  std::optional<QString> name;
  if (const auto text = request.value(QStringLiteral("name"))) name = *text;
  std::optional<double> fly;
  if (request.value(QStringLiteral("fly"))) fly = request.number(QStringLiteral("fly"), 0);
  // The widget path takes round, minimum, bid and name but not fly, and gets null for its three
  // other pointers; fly shows only in the static paint.
  if (request.has(QStringLiteral("widget"))) {
    FrameClock clock(FrameClock::Mode::manual);
    BidPanel panel(nullptr, nullptr, nullptr, &clock);
    panel.resize(size.toSize());
    panel.setInputs(BidPanelInputs{round, minimum, bid, name, std::nullopt});
    renderSettled(painter, panel, clock, QPoint(0, 0));
    return;
  }
  // The last argument is the minimum held within 1 to kMaxBid, since min itself may be given up to
  // 20.
  const BidPanelValues values = bidPanelValues(round, minimum, bid, name, std::clamp(minimum, 1, kMaxBid));
  // The badge size is the one GameLayout gives for a window the size of the picture.
  BidPanel::paint(painter, size, GameLayout::forWindow(size).badgeSize, values, fly);
}

}  // namespace

void addScoreGalleryEntries(std::vector<GalleryEntry>& entries) {
  const QColor dark = QColor::fromRgba(palette::appBackground);
  entries.push_back({QStringLiteral("score_panel"),
                     QStringLiteral("the four-player race to 7 (size: the panel, 24 high)"),
                     {QStringLiteral("ours=N"), QStringLiteral("theirs=N"), QStringLiteral("scoring=ours|theirs"),
                      QStringLiteral("widget")},
                     QSizeF(360, 24), QMarginsF(30, 30, 30, 30), dark, paintScorePanelEntry});
  entries.push_back({QStringLiteral("track_fill"),
                     QStringLiteral("the glowing fill bar (size: the bar; mirrored: theirs, anchored right)"),
                     {QStringLiteral("progress=P"), QStringLiteral("highlighted"), QStringLiteral("mirrored"),
                      QStringLiteral("ms=T")},
                     QSizeF(200, 8), QMarginsF(30, 30, 30, 30), dark, paintTrackFillEntry});
  entries.push_back({QStringLiteral("team_stack"),
                     QStringLiteral("a stack of trick dots (count filled of cap; alignEnd: the left-hand stack)"),
                     {QStringLiteral("count=N"), QStringLiteral("cap=N"), QStringLiteral("alignEnd"),
                      QStringLiteral("theirs"), QStringLiteral("emerge=P")},
                     teamStackBoxSize(16, 6), QMarginsF(40, 20, 40, 20), dark, paintTeamStackEntry});
  entries.push_back({QStringLiteral("ledger"),
                     QStringLiteral("the six-player ledger racing to 50 (size: the panel, 24 high)"),
                     {QStringLiteral("lead=L"), QStringLiteral("leading=T"), QStringLiteral("seat=S"),
                      QStringLiteral("dealer=D"), QStringLiteral("highlighted"), QStringLiteral("widget")},
                     QSizeF(360, 24), QMarginsF(30, 30, 30, 30), dark, paintLedgerEntry});
  entries.push_back({QStringLiteral("round_score_line"),
                     QStringLiteral("the round's trick stacks around the trump badge (feed flies 90 up)"),
                     {QStringLiteral("left=N"), QStringLiteral("right=N"), QStringLiteral("caps=L:R"),
                      QStringLiteral("suit=S"), QStringLiteral("label=T"), QStringLiteral("feed=P"),
                      QStringLiteral("emerge=P")},
                     QSizeF(404, 136), QMarginsF(30, 20, 30, 20), dark, paintRoundScoreLineEntry});
  entries.push_back({QStringLiteral("trick_orb"),
                     QStringLiteral("a won trick's orb flying to its dot, lower left to upper right"),
                     {QStringLiteral("progress=P")},
                     QSizeF(300, 200), QMarginsF(20, 20, 20, 20), dark, paintTrickOrbEntry});
  entries.push_back({QStringLiteral("bid_panel"),
                     QStringLiteral("the six-player bid prompt (fly: the bid's flight to the top middle)"),
                     {QStringLiteral("round=R"), QStringLiteral("min=M"), QStringLiteral("bid=A"),
                      QStringLiteral("name=N"), QStringLiteral("fly=P"), QStringLiteral("widget")},
                     QSizeF(520, 420), QMarginsF(0, 0, 0, 0), QColor::fromRgba(0xFF1F5C45), paintBidPanelEntry});
}

}  // namespace zolv
