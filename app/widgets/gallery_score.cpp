// Gallery entries of the score displays: the four-player panel, its fill
// bar and trick stacks, and the six-player ledger.

#include <QPainter>

#include <cmath>

#include "theme.h"
#include "widgets/kit_gallery_entries.h"
#include "widgets/score_panel.h"
#include "widgets/score_track_fill.h"
#include "widgets/team_stack.h"
#include "yorn/widgets/ledger_panel.h"

namespace zolv {

namespace {

// Both scores default to 0 and must lie in 0..99. Scoring stays none when absent, and any value
// other than ours or theirs throws GalleryError. The panel takes the entry's width.
void paintScorePanelEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  const int ours = request.integer(QStringLiteral("ours"), 0, 0, 99);
  const int theirs = request.integer(QStringLiteral("theirs"), 0, 0, 99);
  ScoringSide scoring = ScoringSide::none;
  if (const auto side = request.value(QStringLiteral("scoring"))) {
    if (*side == QLatin1String("ours")) scoring = ScoringSide::ours;
    else if (*side == QLatin1String("theirs")) scoring = ScoringSide::theirs;
    else throw GalleryError(("bad value: scoring=" + *side + " (ours or theirs)").toStdString());
  }
  ScorePanel::paint(painter, size.width(), ours, theirs, scoring, 0.5);
}

// Progress defaults to 0.5 and ms to 600. The mirrored flag picks team 1's colour and passes false
// as the look's last argument; without it, team 0's colour and true are used. With a glowing look,
// ms=600 gives a beam of 0.5, ms=1500 gives 0.25, and a negative ms counts as 0.
void paintTrackFillEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  const double progress = request.number(QStringLiteral("progress"), 0.5);
  const bool highlighted = request.has(QStringLiteral("highlighted"));
  const bool mirrored = request.has(QStringLiteral("mirrored"));
  const double ms = request.number(QStringLiteral("ms"), 600);
  const QColor color = teamColor(mirrored ? 1 : 0);
  const ScoreTrackFillLook look = settledFillLook(color, progress, highlighted, !mirrored);
  // The beam loops every 1200 ms while the bar glows, and rests at 0 otherwise.
  const double beam = look.glow > 0 ? std::fmod(std::max(ms, 0.0), 1200.0) / 1200.0 : 0;
  ScoreTrackFill::paint(painter, QRectF(QPointF(0, 0), size), look, BarEnds{}, mirrored, beam);
}

// The count defaults to 3 within 0..99. The capacity is set only when a cap token is present,
// otherwise the inputs keep their own value. With emerge, the emergence takes its number and the
// travel becomes 36 / 2 + 14 = 32.
void paintTeamStackEntry(QPainter& painter, QSizeF, const GalleryRequest& request) {
  TeamStackInputs inputs;
  inputs.color = teamColor(request.has(QStringLiteral("theirs")) ? 1 : 0);
  inputs.count = request.integer(QStringLiteral("count"), 3, 0, 99);
  if (request.value(QStringLiteral("cap"))) inputs.capacity = request.integer(QStringLiteral("cap"), 7, 0, 99);
  inputs.alignEnd = request.has(QStringLiteral("alignEnd"));
  if (request.value(QStringLiteral("emerge"))) {
    inputs.emergence = request.number(QStringLiteral("emerge"), 1);
    inputs.emergenceTravel = 36 / 2.0 + 14;
  }
  TeamStack::paint(painter, inputs);
}

// The lead is 0..99, the leading team 0 or 1, and the dealer and seat 0..5, all defaulting to 0.
// The highlighted token is a plain flag.
void paintLedgerEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  LedgerStanding standing;
  standing.lead = request.integer(QStringLiteral("lead"), 0, 0, 99);
  standing.leadingTeam = request.integer(QStringLiteral("leading"), 0, 0, 1);
  standing.dealerSeat = request.integer(QStringLiteral("dealer"), 0, 0, 5);
  const int seat = request.integer(QStringLiteral("seat"), 0, 0, 5);
  LedgerPanel::paint(painter, size.width(), standing, seat, request.has(QStringLiteral("highlighted")), 0.5);
}

}  // namespace

// Each entry gives its name, description, accepted tokens, painted size, margins, background and
// paint function, all on the app background. The team stack's size comes from teamStackBoxSize
// rather than fixed numbers.
void addScoreGalleryEntries(std::vector<GalleryEntry>& entries) {
  const QColor dark = QColor::fromRgba(palette::appBackground);
  entries.push_back({QStringLiteral("score_panel"),
                     QStringLiteral("the four-player race to 7 (size: the panel, 24 high)"),
                     {QStringLiteral("ours=N"), QStringLiteral("theirs=N"), QStringLiteral("scoring=ours|theirs")},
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
                      QStringLiteral("dealer=D"), QStringLiteral("highlighted")},
                     QSizeF(360, 24), QMarginsF(30, 30, 30, 30), dark, paintLedgerEntry});
}

}  // namespace zolv
