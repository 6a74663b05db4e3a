// Gallery entries of the trump pieces: the orb, the trump badge, the trump,
// bid and reveal flights and the trump prompts.

#include <QPainter>

#include <QPainterPath>
#include <QPen>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>
#include <optional>

#include "widgets/paint/theme.h"
#include "widgets/table/deferred_reveal_overlay.h"
#include "widgets/table/energy_orb.h"
#include "widgets/table/game_layout.h"
#include "widgets/table/suit_select_prompt.h"
#include "widgets/table/trump_fly_overlay.h"
#include "widgets/table/trump_prompt.h"
#include "yorn/widgets/kavro_prompt.h"
#include "gallery/kit_gallery_entries.h"

namespace zolv {

namespace {

// "teal", "pink", "white" or any colour name Qt reads (#RRGGBB, #AARRGGBB).
QColor galleryColor(const GalleryRequest& request, const QString& key, QColor fallback) {
  // Without a `key=` token the fallback comes back unchanged. Qt's own colour names include "teal"
  // and "pink", so these two are matched first to give the palette's team colours instead. Any
  // other text, such as "white" or "#RRGGBB", goes through QColor::fromString, and an invalid
  // result throws.
  const std::optional<QString> text = request.value(key);
  if (!text) return fallback;
  if (*text == QLatin1String("teal")) return QColor::fromRgba(palette::teamTeal);
  if (*text == QLatin1String("pink")) return QColor::fromRgba(palette::teamPink);
  const QColor color = QColor::fromString(*text);
  if (!color.isValid()) throw GalleryError(("not a colour: " + key + "=" + *text).toStdString());
  return color;
}

// An absent key gives nullopt, so a badge field stays empty rather than taking a default. When the
// key is present, integer() gets `low` as its unused fallback and range-checks the value: with
// 0..99, amount=120 throws.
std::optional<int> galleryInt(const GalleryRequest& request, const QString& key, int low, int high) {
  if (!request.value(key)) return std::nullopt;
  return request.integer(key, low, low, high);
}

// progress=P, else --progress; within 0..1 (the pieces clamp, the tool checks).
double galleryProgress(const GalleryRequest& request) {
  // The `progress=P` token wins over --progress. number() range-checks whichever value it returns,
  // so an out-of-range --progress throws too, not only the token.
  return request.number(QStringLiteral("progress"), request.progress, 0, 1);
}

// Each of suit, amount and label stays empty unless its own token is given. A suit that is not one
// letter of SHDC, or an amount outside 0..99, throws.
BadgeContent galleryBadge(const GalleryRequest& request) {
  BadgeContent content;
  content.suit = request.suit(QStringLiteral("suit"));
  content.amount = galleryInt(request, QStringLiteral("amount"), 0, 99);
  content.label = request.value(QStringLiteral("label"));
  return content;
}

// A badge centred in the area; `all` lays out every look in a row.
void paintSuitBadgeEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  // Badge side defaults to 36 and is limited to 1..400.
  const double side = request.number(QStringLiteral("size"), 36, 1, 400);
  std::vector<BadgeContent> looks;
  // `all` shows each suit, then a deferred-position label, then an empty ring, then the amount 7,
  // in one row.
  if (request.has(QStringLiteral("all"))) {
    for (Suit suit : kAllSuits) looks.push_back({suit, std::nullopt, std::nullopt});
    looks.push_back({std::nullopt, std::nullopt, SuitBidBadge::deferredPositionLabel(11)});
    looks.push_back({std::nullopt, std::nullopt, std::nullopt});
    looks.push_back({std::nullopt, 7, std::nullopt});
  } else {
    looks.push_back(galleryBadge(request));
  }
  const double pitch = side * 1.5;
  // Centres the row: the middle badge's centre lands on the area's centre. With one look, side 36
  // and width 120, startX = 60 - 0 - 18 = 42, so the badge spans 42..78.
  const double startX = size.width() / 2 - pitch * static_cast<double>(looks.size() - 1) / 2 - side / 2;
  for (std::size_t i = 0; i < looks.size(); ++i) {
    // save/restore keeps each badge's translation from adding to the next one's.
    painter.save();
    painter.translate(startX + pitch * static_cast<double>(i), (size.height() - side) / 2);
    SuitBidBadge::paint(painter, looks[i], side);
    painter.restore();
  }
}

// A flight from the lower left to a badge ring at the upper right.
void paintTrumpFlyEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  BadgeContent content = galleryBadge(request);
  // With no suit, label or amount given, the heart is flown so the flight always carries
  // something.
  if (!content.suit && !content.label && !content.amount) content.suit = Suit::h;
  const double badge = request.number(QStringLiteral("badge"), 36);
  // Only the two badge sides 36 and 42 are accepted. They are compared exactly against the parsed
  // number.
  if (badge != 36 && badge != 42) throw GalleryError("badge must be 36 or 42");
  // Both ends sit at fixed fractions of the area. In the default 320x200 area the flight runs from
  // (70.4, 140) to (256, 50).
  const QPointF from(size.width() * 0.22, size.height() * 0.7);
  const QPointF to(size.width() * 0.8, size.height() * 0.25);
  TrumpFlyOverlay::paint(painter, content, galleryProgress(request), from, to, badge);
}

void paintDeferredRevealEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  paintGalleryFelt(painter, size);
  // The default card is the nine of hearts. A card=CODE token such as 10S replaces it, and a code
  // parseGalleryCard rejects throws.
  Card card{Suit::h, 9};
  if (const auto code = request.value(QStringLiteral("card"))) {
    const std::optional<Card> parsed = parseGalleryCard(*code);
    if (!parsed) throw GalleryError(("not a card: card=" + *code).toStdString());
    card = *parsed;
  }
  // Metrics come from a fixed 1280x800 window, not the entry's area, so the badge and table card
  // keep one size whatever --size is.
  const GameLayout layout = GameLayout::forWindow(QSizeF(1280, 800));
  const QPointF from(size.width() * 0.2, size.height() * 0.82);
  const QPointF middle(size.width() / 2, size.height() * 0.42);
  const QPointF to(size.width() * 0.82, size.height() * 0.12);
  // The empty badge ring the pip lands in, as the score line would show it.
  painter.save();
  // SuitBidBadge paints from its top-left corner, so the ring is shifted by half its side to
  // centre it on `to`, then dimmed to a quarter opacity.
  painter.translate(to - QPointF(layout.badgeSize / 2, layout.badgeSize / 2));
  painter.setOpacity(0.25);
  SuitBidBadge::paint(painter, BadgeContent{}, layout.badgeSize);
  painter.restore();
  // Painted after the ring so the flying card and pip cover it.
  DeferredRevealOverlay::paint(painter, card, galleryProgress(request), from, middle, to, layout.tableCard(),
                               layout.badgeSize);
}

void paintBidOrbEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  const QPointF from(size.width() * 0.15, size.height() * 0.7);
  const QPointF to(size.width() * 0.85, size.height() * 0.3);
  // In the default 240x120 area the orb runs from (36, 84) to (204, 36).
  BidOrbFlyOverlay::paint(painter, galleryProgress(request), from, to, 18, 10);
}

// The hakem's prompt over the felt; pick=S|11|13 shows the pick's flight at
// progress=P toward the default target (the top middle).
void paintTrumpPromptEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  paintGalleryFelt(painter, size);
  // With no `allowed` token this stays nullopt. `allowed=` with only empty parts gives an engaged
  // but empty list.
  std::optional<std::vector<Suit>> allowed;
  if (const auto text = request.value(QStringLiteral("allowed"))) {
    allowed.emplace();
    for (const QString& part : text->split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
      static const QString letters = QStringLiteral("SHDC");
      // Each colon-separated part must be a single suit letter in either case; a part like "10" or
      // "HS" throws.
      const qsizetype i = part.size() == 1 ? letters.indexOf(part.toUpper()) : -1;
      if (i < 0) throw GalleryError(("allowed takes suits like H:S, not " + *text).toStdString());
      allowed->push_back(kAllSuits[i]);
    }
  }
  std::function<void(int)> onDefer;
  // A no-op handler is passed only with `defer`; the pick=11/13 check below reads options.onDefer.
  if (request.has(QStringLiteral("defer"))) onDefer = [](int) {};
  const SuitSelectOptions options =
      TrumpPrompt::optionsFor([](Suit) {}, onDefer, std::nullopt, allowed, request.value(QStringLiteral("directive")));
  // The widget path builds a real TrumpPrompt as a child of a window sized to the area and renders
  // the window with its children. It returns before `pick` is read, so pick and progress have no
  // effect here.
  if (request.has(QStringLiteral("widget"))) {
    // The live prompt in a window of the area's size, as a screen shows it.
    QWidget window;
    window.resize(size.toSize());
    TrumpPrompt prompt(options.onSuit, options.onDefer, std::nullopt, options.allowedSuits, options.directive,
                       &window, request.clock);
    window.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return;
  }
  // Same fixed 1280x800 metrics as the reveal entry, so the table card size does not follow the
  // area.
  const GameLayout metrics = GameLayout::forWindow(QSizeF(1280, 800));
  const SuitPromptLayout lay = SuitSelectPrompt::layout(options, size, metrics.tableCard());
  SuitPromptMoment moment;
  // A fixed pulse makes each render of this state give the same picture.
  moment.pulse = 0.5;
  if (const auto pick = request.value(QStringLiteral("pick"))) {
    // 11 and 13 are the defer picks. The throw comes before the optional defer11/defer13
    // rectangles are dereferenced.
    if (*pick == QLatin1String("11") || *pick == QLatin1String("13")) {
      if (!options.onDefer) throw GalleryError("pick=11 and pick=13 need defer");
      moment.pickedDefer = pick->toInt();
      moment.flightFrom = (*pick == QLatin1String("11") ? *lay.defer11 : *lay.defer13).center();
    } else {
      // Any other pick goes through suit(), which throws unless it is one suit letter. The suit's
      // position in kAllSuits then picks the slot, and at() is bounds-checked.
      moment.pickedSuit = request.suit(QStringLiteral("pick"));
      const std::size_t i = static_cast<std::size_t>(std::find(std::begin(kAllSuits), std::end(kAllSuits),
                                                               *moment.pickedSuit) - std::begin(kAllSuits));
      // Slots run spades, hearts, diamonds, clubs, as kAllSuits does.
      moment.flightFrom = lay.slots.at(i).center();
    }
    // The pick flies toward the top middle; in the default 640x520 area that is (320, 62.4).
    moment.flightTo = QPointF(size.width() / 2, 0.12 * size.height());
    // Progress applies only when there is a pick; without one no flight is set up.
    moment.pick = galleryProgress(request);
  }
  SuitSelectPrompt::paint(painter, options, size, metrics, moment);
}

// The kavro prompt growing out of an asker at the lower left (enter=E, the
// entrance's linear value).
void paintKavroPromptEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  paintGalleryFelt(painter, size);
  // The entrance defaults to 1, fully entered, and must lie in 0..1.
  const double enter = request.number(QStringLiteral("enter"), 1, 0, 1);
  const SuitSelectOptions options = YornKavroPrompt::optionsFor([](Suit) {}, std::nullopt, std::nullopt);
  const GameLayout metrics = GameLayout::forWindow(QSizeF(1280, 800));
  const SuitPromptLayout lay = SuitSelectPrompt::layout(options, size, metrics.tableCard());
  // The asker's chip is a 24-radius circle at the lower left, drawn before the prompt so the panel
  // covers it. In the default 640x520 area its centre is (102.4, 447.2).
  const QPointF asker(size.width() * 0.16, size.height() * 0.86);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(QColor::fromRgba(palette::teamPink), 2));
  painter.setBrush(QColor::fromRgba(palette::raisedSurface));
  painter.drawEllipse(asker, 24, 24);
  painter.restore();
  SuitPromptMoment moment;
  moment.hasAsker = true;
  moment.enter = enter;
  // The asker point sits kChipRise above the chip's centre.
  moment.askerPoint = asker + QPointF(0, -SuitSelectPrompt::kChipRise);
  // The panel's resting centre comes from the same layout function and table card the paint call
  // uses.
  moment.panelCenter = lay.panel.center();
  SuitSelectPrompt::paint(painter, options, size, metrics, moment);
}

// One orb centred in the area.
void paintEnergyOrbEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  // Colour defaults to team teal; `soft` is passed straight through as a flag.
  const QColor color = galleryColor(request, QStringLiteral("color"), QColor::fromRgba(palette::teamTeal));
  const double diameter = request.number(QStringLiteral("diameter"), 24, 1, 400);
  EnergyOrb::paintCentered(painter, QPointF(size.width() / 2, size.height() / 2), color, diameter,
                           request.has(QStringLiteral("soft")));
}

}  // namespace

// Entries that paint the rounded felt themselves get the dark background, so the felt's corners
// show against it. The badge and flight entries use the same felt green as a plain background
// instead. Each states list is also what checkState accepts for that entry.
void addTrumpGalleryEntries(std::vector<GalleryEntry>& entries) {
  const QColor dark = QColor::fromRgba(palette::appBackground);
  const QColor felt = QColor::fromRgba(0xFF1E5B3F);
  entries.push_back({QStringLiteral("energy_orb"),
                     QStringLiteral("the glowing orb of score and bid flights (centred in its area)"),
                     {QStringLiteral("color=teal|pink|white|#RRGGBB"), QStringLiteral("diameter=D"),
                      QStringLiteral("soft")},
                     QSizeF(120, 120), QMarginsF(0, 0, 0, 0), dark, paintEnergyOrbEntry});
  entries.push_back({QStringLiteral("suit_badge"),
                     QStringLiteral("the trump badge: a suit, or a ring with a label, an amount or \"?\" "
                                    "(all: every look)"),
                     {QStringLiteral("suit=S|H|D|C"), QStringLiteral("label=TEXT"), QStringLiteral("amount=N"),
                      QStringLiteral("size=S"), QStringLiteral("all")},
                     QSizeF(120, 60), QMarginsF(8, 8, 8, 8), felt, paintSuitBadgeEntry});
  entries.push_back({QStringLiteral("trump_fly"),
                     QStringLiteral("a badge or a bid number flying into the badge (default the heart)"),
                     {QStringLiteral("suit=S|H|D|C"), QStringLiteral("label=TEXT"), QStringLiteral("amount=N"),
                      QStringLiteral("badge=36|42"), QStringLiteral("progress=P")},
                     QSizeF(320, 200), QMarginsF(0, 0, 0, 0), felt, paintTrumpFlyEntry});
  entries.push_back({QStringLiteral("deferred_reveal"),
                     QStringLiteral("the deferred trump's card visits the middle and its pip flies to the badge"),
                     {QStringLiteral("card=CARD"), QStringLiteral("progress=P")},
                     QSizeF(420, 320), QMarginsF(0, 0, 0, 0), dark, paintDeferredRevealEntry});
  entries.push_back({QStringLiteral("bid_orb"), QStringLiteral("the white orb that carries a bid to the badge"),
                     {QStringLiteral("progress=P")},
                     QSizeF(240, 120), QMarginsF(0, 0, 0, 0), felt, paintBidOrbEntry});
  entries.push_back({QStringLiteral("trump_prompt"),
                     QStringLiteral("the hakem's trump prompt (size: the table area; widget: the live prompt)"),
                     {QStringLiteral("allowed=H:S"), QStringLiteral("directive=TEXT"), QStringLiteral("defer"),
                      QStringLiteral("pick=S|H|D|C|11|13"), QStringLiteral("progress=P"), QStringLiteral("widget")},
                     QSizeF(640, 520), QMarginsF(0, 0, 0, 0), dark, paintTrumpPromptEntry});
  entries.push_back({QStringLiteral("kavro_prompt"),
                     QStringLiteral("the six-player trump prompt entering from the asker (enter: 0..1)"),
                     {QStringLiteral("enter=E")},
                     QSizeF(640, 520), QMarginsF(0, 0, 0, 0), dark, paintKavroPromptEntry});
}

}  // namespace zolv
