// Gallery entries of the result banners and the sweep celebration.

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "widgets/paint/theme.h"
#include "gallery/kit_gallery_entries.h"
#include "widgets/table/result_banners.h"
#include "yorn/widgets/yorn_result_banners.h"
#include "widgets/table/sweep_celebration.h"

namespace zolv {

namespace {

// "A:B" as two whole numbers from 0 to `hi`.
std::array<int, 2> pairToken(const GalleryRequest& request, const QString& key, std::array<int, 2> fallback, int hi) {
  // A missing key returns the fallback as is, without the 0..hi check applied to given text.
  const std::optional<QString> text = request.value(key);
  if (!text) return fallback;
  // The text must split into exactly two parts on ':'. "7:4" gives {7, 4}, while "7" or "7:4:1"
  // fails at once.
  const QStringList parts = text->split(QLatin1Char(':'));
  std::array<int, 2> out{};
  bool ok = parts.size() == 2;
  for (int i = 0; ok && i < 2; ++i) {
    // toInt clears ok on text that is not a number, which ends the loop before the second part is
    // read.
    out[static_cast<std::size_t>(i)] = parts[i].toInt(&ok);
    // Each number must lie in 0..hi inclusive. With hi 13, "14:0" fails.
    ok = ok && out[static_cast<std::size_t>(i)] >= 0 && out[static_cast<std::size_t>(i)] <= hi;
  }
  // Any malformed or out-of-range pair throws, naming the key, the given text and the bound.
  if (!ok) throw GalleryError(QStringLiteral("%1=%2: expected A:B, each from 0 to %3").arg(key, *text).arg(hi).toStdString());
  return out;
}

// One shared empty action. Assigning it gives a banner a set callback, whereas BannerAction{}
// leaves the callback empty. The entries pick between the two by flags such as share.
const BannerAction kNoop = [] {};

void paintRoundBannerEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  RoundOverBannerInputs in;
  // The team is 0 or 1, and the seat is 0..3 for the four-player round.
  in.winningTeam = request.integer(QStringLiteral("team"), 0, 0, 1);
  in.viewerSeat = request.integer(QStringLiteral("seat"), 0, 0, 3);
  in.kot = request.has(QStringLiteral("kot"));
  in.gKot = request.has(QStringLiteral("gkot"));
  // Either kot or gkot switches from the plain banner to the sweep celebration.
  const bool sweep = in.kot || in.gKot;
  // Tricks default to 7:0 for a sweep and 7:4 otherwise, and each side may be at most 13.
  in.tricks = pairToken(request, QStringLiteral("tricks"), sweep ? std::array<int, 2>{7, 0} : std::array<int, 2>{7, 4}, 13);
  in.onShare = request.has(QStringLiteral("share")) ? kNoop : BannerAction{};
  in.onClose = kNoop;
  in.busy = request.has(QStringLiteral("busy"));
  // The column is built once and used by both paths: painted alone, or painted inside the
  // celebration.
  const BannerColumn column = RoundOverBanner::columnFor(in);
  if (!sweep) {
    std::optional<double> entrance;
    // An entrance value is passed only when the key is given; otherwise std::nullopt goes to
    // ResultBanner::paint.
    if (request.value(QStringLiteral("entrance"))) entrance = request.number(QStringLiteral("entrance"), 1, 0, 1);
    ResultBanner::paint(painter, size, column, entrance);
    return;
  }
  // The seed (default 1, up to 2^30) feeds seededBurstRandom, so the particle set is picked by the
  // seed option.
  const std::vector<BurstParticle> burst =
      spawnBurst(seededBurstRandom(static_cast<std::uint32_t>(request.integer(QStringLiteral("seed"), 1, 0, 1 << 30))));
  SweepCelebrationFrame frame;
  frame.gKot = in.gKot;
  frame.slam = request.number(QStringLiteral("slam"), 1, 0, 1);
  frame.particles = request.number(QStringLiteral("particles"), 0.5, 0, 1);
  frame.pulse = request.number(QStringLiteral("pulse"), 0.5, 0, 1);
  // The frame holds a pointer to the local burst vector. This is sound only because paint runs
  // before this function returns.
  frame.burst = &burst;
  // The lambda captures the column by reference and draws it inside the celebration, which is
  // given the column's size to place it.
  SweepCelebration::paint(painter, size, frame, column.size(), [&column](QPainter& p) { column.paint(p); });
}

void paintMatchBannerEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  MatchOverBannerInputs in;
  in.winningTeam = request.integer(QStringLiteral("team"), 0, 0, 1);
  in.viewerSeat = request.integer(QStringLiteral("seat"), 0, 0, 3);
  // Round wins default to 7:3, and each side may be up to 99.
  in.roundWins = pairToken(request, QStringLiteral("wins"), {7, 3}, 99);
  in.onShare = kNoop;
  in.onPrimary = kNoop;
  const bool secondary = request.has(QStringLiteral("secondary"));
  // The secondary flag changes the primary label and is the only thing that sets onSecondary.
  // Without it, onSecondary stays unset.
  in.primaryLabel = secondary ? QStringLiteral("Play Again") : QStringLiteral("Back to Home");
  if (secondary) in.onSecondary = kNoop;
  std::optional<double> entrance;
  if (request.value(QStringLiteral("entrance"))) entrance = request.number(QStringLiteral("entrance"), 1, 0, 1);
  ResultBanner::paint(painter, size, MatchOverBanner::columnFor(in), entrance);
}

void paintHandBannerEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  YornHandOverBannerInputs in;
  // Six seats here, so the seat is 0..5.
  in.viewerSeat = request.integer(QStringLiteral("seat"), 0, 0, 5);
  in.info.awardedTeam = request.integer(QStringLiteral("team"), 0, 0, 1);
  in.info.points = request.integer(QStringLiteral("points"), 7, 0, 99);
  in.info.awardedLeads = request.has(QStringLiteral("leads"));
  // nobid leaves every bidder field at its default. Otherwise the bidder succeeded unless fell is
  // given, the bidder label defaults to "You", and the bid is 1..13 with a default of 7.
  if (!request.has(QStringLiteral("nobid"))) {
    in.info.bidderSucceeded = !request.has(QStringLiteral("fell"));
    in.info.bidderLabel = request.value(QStringLiteral("bidder")).value_or(QStringLiteral("You"));
    in.info.bidAmount = request.integer(QStringLiteral("bid"), 7, 1, 13);
  }
  // Tricks default to 7:2.
  in.info.tricksWon = pairToken(request, QStringLiteral("tricks"), {7, 2}, 13);
  in.onShare = request.has(QStringLiteral("share")) ? kNoop : BannerAction{};
  in.onClose = kNoop;
  std::optional<double> entrance;
  if (request.value(QStringLiteral("entrance"))) entrance = request.number(QStringLiteral("entrance"), 1, 0, 1);
  ResultBanner::paint(painter, size, YornHandOverBanner::columnFor(in), entrance);
}

void paintYornMatchBannerEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  YornMatchOverBannerInputs in;
  in.viewerSeat = request.integer(QStringLiteral("seat"), 0, 0, 5);
  // nowinner leaves match.winner unset; otherwise the winner defaults to 1.
  if (!request.has(QStringLiteral("nowinner"))) in.match.winner = request.integer(QStringLiteral("winner"), 1, 0, 1);
  const QStringList names = request.value(QStringLiteral("names"))
                                .value_or(QStringLiteral("You:Rostam:Sara:Kian:Leila:Dariush"))
                                .split(QLatin1Char(':'));
  // Only the first six names are used, and each keeps its position as its seat. An empty name
  // skips that seat, so "You::Sara" gives players at seats 0 and 2. The third PlayerInfo field is
  // false only for seat 0.
  for (int seat = 0; seat < std::min<int>(6, static_cast<int>(names.size())); ++seat) {
    if (!names[seat].isEmpty()) in.match.players.push_back(PlayerInfo{seat, names[seat].toStdString(), seat != 0, {}});
  }
  in.onShare = kNoop;
  in.onPrimary = kNoop;
  const bool secondary = request.has(QStringLiteral("secondary"));
  in.primaryLabel = secondary ? QStringLiteral("Play Again") : QStringLiteral("Back to Home");
  if (secondary) in.onSecondary = kNoop;
  // This banner always gets std::nullopt as its entrance; there is no entrance key.
  ResultBanner::paint(painter, size, YornMatchOverBanner::columnFor(in), std::nullopt);
}

void paintEmblemEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  // Only gkot is read here. Any request without it, with or without kot, gets the KOT look.
  const SweepEmblemLook& look = request.has(QStringLiteral("gkot")) ? GKotSweepBadge::look() : KotSweepBadge::look();
  const double pulse = request.number(QStringLiteral("pulse"), 0, 0, 1);
  const QSizeF box = MetallicSweepEmblem::boxSize(look);
  // Centres the emblem's own box in the area. A 200-wide box in the 360-wide default sits 80 from
  // the left.
  painter.translate((size.width() - box.width()) / 2, (size.height() - box.height()) / 2);
  MetallicSweepEmblem::paint(painter, look, pulse);
}

}  // namespace

void addBannersGalleryEntries(std::vector<GalleryEntry>& entries) {
  const QColor felt = QColor::fromRgba(0xFF123D2E);
  entries.push_back({QStringLiteral("sweep_emblem"),
                     QStringLiteral("the metallic KOT (or G-KOT) emblem at a pulse step (pulse=0..1, eased)"),
                     {QStringLiteral("kot"), QStringLiteral("gkot"), QStringLiteral("pulse=T")},
                     QSizeF(360, 220), QMarginsF(0, 0, 0, 0), felt, paintEmblemEntry});
  // The round banner's area is table-sized because the sweep celebration paints over a whole
  // table.
  entries.push_back({QStringLiteral("round_banner"),
                     QStringLiteral("the round banner, or the sweep celebration with kot/gkot (size: the table)"),
                     {QStringLiteral("team=T"), QStringLiteral("seat=S"), QStringLiteral("tricks=A:B"),
                      QStringLiteral("kot"), QStringLiteral("gkot"), QStringLiteral("entrance=P"),
                      QStringLiteral("slam=V"), QStringLiteral("particles=T"), QStringLiteral("pulse=T"),
                      QStringLiteral("share"), QStringLiteral("busy"), QStringLiteral("seed=N")},
                     QSizeF(1000, 760), QMarginsF(0, 0, 0, 0), felt, paintRoundBannerEntry});
  entries.push_back({QStringLiteral("match_banner"), QStringLiteral("the four-player match banner"),
                     {QStringLiteral("team=T"), QStringLiteral("seat=S"), QStringLiteral("wins=A:B"),
                      QStringLiteral("secondary"), QStringLiteral("entrance=P")},
                     QSizeF(640, 560), QMarginsF(0, 0, 0, 0), felt, paintMatchBannerEntry});
  entries.push_back({QStringLiteral("hand_banner"), QStringLiteral("the six-player hand banner"),
                     {QStringLiteral("team=T"), QStringLiteral("seat=S"), QStringLiteral("points=N"),
                      QStringLiteral("bidder=NAME"), QStringLiteral("bid=A"), QStringLiteral("tricks=A:B"),
                      QStringLiteral("made"), QStringLiteral("fell"), QStringLiteral("nobid"), QStringLiteral("leads"),
                      QStringLiteral("share"), QStringLiteral("entrance=P")},
                     QSizeF(640, 480), QMarginsF(0, 0, 0, 0), felt, paintHandBannerEntry});
  entries.push_back({QStringLiteral("yorn_match_banner"),
                     QStringLiteral("the six-player match banner (names=seat 0:seat 1:..., empty: no player)"),
                     {QStringLiteral("winner=T"), QStringLiteral("seat=S"), QStringLiteral("names=A:B:..."),
                      QStringLiteral("nowinner"), QStringLiteral("secondary")},
                     QSizeF(640, 600), QMarginsF(0, 0, 0, 0), felt, paintYornMatchBannerEntry});
}

}  // namespace zolv
