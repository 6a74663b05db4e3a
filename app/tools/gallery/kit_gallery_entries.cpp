/*
 * Builds the gallery's table of entries, reads request tokens and renders one entry into an
 * offscreen image. buildEntries fills the table with the kit's own painters, then appends each
 * topic's entries in a fixed order. mutableEntries keeps the table in a function-local static
 * built on first use, and registerGalleryEntries may append to it. renderGalleryEntry finds an
 * entry by name, rejects tokens it does not list and checks size and scale. It then paints into an
 * image of (size + margins) × scale, with the painter shifted past the left and top margins.
 * Painters read their options through GalleryRequest's helpers, which throw GalleryError on
 * malformed values.
 */
#include "gallery/kit_gallery_entries.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <utility>

#include "widgets/paint/theme.h"
#include "widgets/paint/accent_dot.h"
#include "widgets/paint/brand_spade.h"
#include "widgets/table/card_back_logo.h"
#include "widgets/paint/curves.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/table/game_layout.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/table/playing_card.h"
#include "widgets/paint/suit_glyph.h"
#include "widgets/paint/suit_paths.h"
#include "widgets/table/trick_card.h"
#include "widgets/chrome/zolv_brand_logo.h"
#include "widgets/paint/zolv_wordmark_path.h"

namespace zolv {

void paintGalleryFelt(QPainter& painter, QSizeF size) {
  // save/restore keeps the antialiasing hint from leaking into the caller's painter.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPainterPath felt;
  felt.addRoundedRect(QRectF(QPointF(0, 0), size), 18, 18);
  painter.fillPath(felt, QColor::fromRgba(0xFF1E5B3F));
  painter.restore();
}

std::optional<Card> parseGalleryCard(const QString& code) {
  // The last character is the suit and everything before it is the rank. "10S" splits into "10"
  // and "S", and both parts are upper-cased, so "qd" works.
  if (code.size() < 2 || code.size() > 3) return std::nullopt;
  const QString rankPart = code.left(code.size() - 1).toUpper();
  const QString suitPart = code.right(1).toUpper();
  int rank = 0;
  // Face ranks map to 11..14, so the ace is 14.
  if (rankPart == QLatin1String("J")) rank = 11;
  else if (rankPart == QLatin1String("Q")) rank = 12;
  else if (rankPart == QLatin1String("K")) rank = 13;
  else if (rankPart == QLatin1String("A")) rank = 14;
  else {
    bool ok = false;
    rank = rankPart.toInt(&ok);
    // Numeric ranks must be 2..10: "1S" gives rank 1 and is rejected.
    if (!ok || rank < 2 || rank > 10) return std::nullopt;
  }
  // SHDC matches kAllSuits' order, so the letter's index picks the suit.
  static const QString suits = QStringLiteral("SHDC");
  const qsizetype s = suits.indexOf(suitPart);
  if (s < 0) return std::nullopt;
  return Card{kAllSuits[s], rank};
}

namespace {

// A state token that stands for a card code such as AH, 10S or QD.
const QString kCardToken = QStringLiteral("CARD");

// The first state token that parses as a card wins and later ones are ignored. The state
// "dimmed,QD,AS" gives the queen of diamonds.
Card requestedCard(const GalleryRequest& request, Card fallback) {
  for (const QString& token : request.state) {
    if (auto card = parseGalleryCard(token)) return *card;
  }
  return fallback;
}

CardSize cardSizeOf(QSizeF size) { return CardSize{size.width(), size.height()}; }

// --- the entries ------------------------------------------------------------

void paintSuits(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  std::vector<Suit> suits;
  const std::pair<const char*, Suit> names[] = {
      {"spades", Suit::s}, {"hearts", Suit::h}, {"diamonds", Suit::d}, {"clubs", Suit::c}};
  // Suits are collected in this fixed order whatever order the tokens come in; with none named,
  // all four are shown.
  for (const auto& [name, suit] : names) {
    if (request.has(QString::fromLatin1(name))) suits.push_back(suit);
  }
  if (suits.empty()) suits.assign(std::begin(kAllSuits), std::end(kAllSuits));
  const bool ivory = request.has(QStringLiteral("ivory"));
  // Each glyph gets the largest square that fits. In 400x100 with four suits, side = min(100, 100)
  // = 100; with two suits the squares are still 100 and the row is left-aligned, 200 wide.
  const double side = std::min(size.height(), size.width() / static_cast<double>(suits.size()));
  for (std::size_t i = 0; i < suits.size(); ++i) {
    painter.save();
    painter.translate(static_cast<double>(i) * side, (size.height() - side) / 2);
    // `ivory` paints every glyph in the primary text colour instead of its suit colour.
    const QColor color = ivory ? QColor::fromRgba(palette::textPrimary) : suitColor(suits[i]);
    SuitGlyph::paint(painter, suits[i], side, color);
    painter.restore();
  }
}

void paintBrandSpadeEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  BrandFinish finish;
  // `plain` turns off both glow and rim; noGlow and noRim each turn off one.
  finish.drawGlow = !request.has(QStringLiteral("plain")) && !request.has(QStringLiteral("noGlow"));
  finish.drawRim = !request.has(QStringLiteral("plain")) && !request.has(QStringLiteral("noRim"));
  finish.flipY = request.number(QStringLiteral("flip"), 0);
  const double side = std::min(size.width(), size.height());
  // request.progress is passed as given, without clamping.
  paintBrandSuitPath(painter, QPointF(size.width() / 2, size.height() / 2), brandSpadePath(),
                     request.progress, side, finish);
}

void paintWordmarkEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  // The wordmark is drawn 3.4807 times as wide as high, and its height is the largest that fits
  // both sides. The default 348.07x100 area gives height 100 and origin (0, 0).
  const double height = std::min(size.height(), size.width() / 3.4807);
  const QPointF origin((size.width() - height * 3.4807) / 2, (size.height() - height) / 2);
  if (request.has(QStringLiteral("flat"))) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(origin);
    // The outline is scaled by height/100, so the path is laid out for a height of 100 units.
    painter.scale(height / 100.0, height / 100.0);
    painter.fillPath(brandZolvPath(), QColor::fromRgba(palette::textPrimary));
    painter.restore();
    return;
  }
  paintEngravedZolvWordmark(painter, origin, height);
}

void paintCardFaceEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  CardFaceFlags flags;
  flags.dimmed = request.has(QStringLiteral("dimmed"));
  flags.highlighted = request.has(QStringLiteral("highlighted"));
  flags.feltGlow = request.has(QStringLiteral("feltGlow"));
  flags.showCorner = !request.has(QStringLiteral("noCorner"));
  flags.pipOnly = request.has(QStringLiteral("pipOnly"));
  // Default card is the ace of hearts.
  const Card card = requestedCard(request, Card{Suit::h, 14});
  if (request.has(QStringLiteral("widget"))) {
    // The same face through its widget, as a screen would show it.
    PlayingCardFace face(card, cardSizeOf(size), flags);
    const QMargins m = face.overflow();
    face.render(&painter, QPoint(-m.left(), -m.top()), QRegion(), QWidget::DrawChildren);
    return;
  }
  PlayingCardFace::paint(painter, card, cardSizeOf(size), flags);
}

void paintCardBackEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  if (request.has(QStringLiteral("turned"))) {
    paintCardBack(painter, size, 6, -1);
    return;
  }
  PlayingCardBack::paint(painter, cardSizeOf(size));
}

void paintDealPacketEntry(QPainter& painter, QSizeF, const GalleryRequest& request) {
  GameLayout layout;
  // Out-of-range scale values are clamped rather than rejected: scale=2 paints at 1. The area size
  // is not used, and the layout is default-constructed.
  layout.scale = std::clamp(request.number(QStringLiteral("scale"), 1.0), 0.72, 1.0);
  DealPacketVisual::paint(painter, layout);
}

void paintAccentDotEntry(QPainter& painter, QSizeF size, const GalleryRequest&) {
  // The dot's side is the area's smaller dimension.
  AccentDot::paint(painter, std::min(size.width(), size.height()));
}

// Four trick cards around the felt's centre, in paint order, with the
// viewer at seat 0 at the bottom.
void paintTrickEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  paintGalleryFelt(painter, size);

  // Default play order is seats 3, 0, 1, 2. `plays=` replaces it with colon-separated seats 0..3;
  // anything else throws.
  std::vector<int> plays = {3, 0, 1, 2};
  if (const auto text = request.value(QStringLiteral("plays"))) {
    plays.clear();
    for (const QString& part : text->split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
      bool ok = false;
      const int seat = part.toInt(&ok);
      if (!ok || seat < 0 || seat > 3) throw GalleryError(("bad seat in plays=" + *text).toStdString());
      plays.push_back(seat);
    }
  }
  // The default -1 matches no seat, so no card is highlighted.
  const int winner = static_cast<int>(request.number(QStringLiteral("winner"), -1));
  // Each seat has a fixed card and a direction from the centre: seat 0 below, 1 left, 2 above, 3
  // right.
  const Card cards[4] = {Card{Suit::h, 14}, Card{Suit::s, 10}, Card{Suit::d, 12}, Card{Suit::c, 7}};
  const QPointF alignments[4] = {QPointF(0, 1), QPointF(-1, 0), QPointF(0, -1), QPointF(1, 0)};
  const GameLayout layout = GameLayout::forWindow(size);
  const CardSize card = layout.tableCard();
  const QPointF center(size.width() / 2, size.height() / 2);
  // trickCardPaintOrder gets all four seats, so seats missing from `plays` are skipped here:
  // plays=0:2 paints only seats 0 and 2.
  for (int seat : trickCardPaintOrder(plays, {0, 1, 2, 3})) {
    if (std::find(plays.begin(), plays.end(), seat) == plays.end()) continue;
    const QPointF slot = center + trickSlotOffset(card, alignments[seat], size);
    CardFaceFlags flags;
    flags.feltGlow = true;
    flags.highlighted = seat == winner;
    painter.save();
    // Shifts by half the card so its centre lands on the slot.
    painter.translate(slot - QPointF(card.width / 2, card.height / 2));
    PlayingCardFace::paint(painter, cards[seat], card, flags);
    painter.restore();
  }
}

// The named curves as graphs, with a dot at the requested progress.
void paintCurvesEntry(QPainter& painter, QSizeF size, const GalleryRequest& request) {
  // Pairs a curve's display name, which is also its state token, with its value function.
  struct Named {
    const char* name;
    std::function<double(double)> f;
  };
  const std::vector<Named> all = {
      {"easeIn", [](double t) { return curves::easeIn().valueForProgress(t); }},
      {"easeOut", [](double t) { return curves::easeOut().valueForProgress(t); }},
      {"easeInOut", [](double t) { return curves::easeInOut().valueForProgress(t); }},
      {"easeInCubic", [](double t) { return curves::easeInCubic().valueForProgress(t); }},
      {"easeOutCubic", [](double t) { return curves::easeOutCubic().valueForProgress(t); }},
      {"easeInOutCubic", [](double t) { return curves::easeInOutCubic().valueForProgress(t); }},
      {"easeOutBack", [](double t) { return curves::easeOutBack().valueForProgress(t); }},
      {"trickFly", [](double t) { return TrickFlyCurve::transform(t); }},
  };
  std::vector<const Named*> shown;
  for (const Named& n : all) {
    if (request.has(QString::fromLatin1(n.name))) shown.push_back(&n);
  }
  if (shown.empty()) {
    for (const Named& n : all) shown.push_back(&n);
  }
  // Four columns whenever more than one curve is shown, and rows round up. All eight in 800x420
  // give 2 rows of 200x210 cells.
  const int columns = shown.size() > 1 ? 4 : 1;
  const int rows = static_cast<int>((shown.size() + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns));
  const double cellW = size.width() / columns;
  const double cellH = size.height() / rows;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const double x0 = static_cast<double>(static_cast<int>(i) % columns) * cellW + 8;
    const double y0 = static_cast<double>(static_cast<int>(i) / columns) * cellH + 8;
    // Each cell is inset 8 on every side with a 24-high label band at the top. The plot fills the
    // middle 80% of the remaining height, leaving room for curves that go outside 0..1. A 210-high
    // cell gives gh = 170 and plotH = 136.
    const double gw = cellW - 16;
    const double gh = cellH - 40;
    const double top = y0 + 24 + gh * 0.1;
    const double plotH = gh * 0.8;
    // Maps time t to x and value v to y, with 1 at the top of the plot.
    auto at = [&](double t, double v) { return QPointF(x0 + t * gw, top + (1 - v) * plotH); };
    painter.setPen(QPen(QColor::fromRgba(palette::hairline), 1));
    painter.setBrush(Qt::NoBrush);
    // The hairline frame marks the unit square from (0, 1) to (1, 0).
    painter.drawRect(QRectF(at(0, 1), at(1, 0)));
    QPainterPath graph;
    graph.moveTo(at(0, shown[i]->f(0)));
    // Each curve is drawn as 200 straight segments.
    for (int k = 1; k <= 200; ++k) graph.lineTo(at(k / 200.0, shown[i]->f(k / 200.0)));
    painter.setPen(QPen(QColor::fromRgba(palette::teamTeal), 2));
    painter.drawPath(graph);
    // Progress is clamped here so the dot stays on the graph for any --progress.
    const double p = std::clamp(request.progress, 0.0, 1.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(palette::accent));
    painter.drawEllipse(at(p, shown[i]->f(p)), 4, 4);
    fonts::TextStyle style;
    style.size = 13;
    style.weight = 700;
    fonts::paint(painter, QString::fromLatin1(shown[i]->name), style, QPointF(x0, y0),
                 QColor::fromRgba(palette::textSecondary));
  }
  painter.restore();
}

// The kit's own entries come first, then each topic's. findGalleryEntry returns the first name
// match, so an earlier entry shadows a later one with the same name.
std::vector<GalleryEntry> buildEntries() {
  const QColor dark = QColor::fromRgba(palette::appBackground);
  const QColor ivory = QColor::fromRgba(palette::cardIvory);
  std::vector<GalleryEntry> entries;
  entries.push_back({QStringLiteral("suit"), QStringLiteral("the four suit glyphs (size: the row; one glyph per square)"),
                    {QStringLiteral("spades"), QStringLiteral("hearts"), QStringLiteral("diamonds"),
                     QStringLiteral("clubs"), QStringLiteral("ivory")},
                    QSizeF(400, 100), QMarginsF(8, 8, 8, 8), ivory, paintSuits});
  entries.push_back({QStringLiteral("brand_spade"),
                    QStringLiteral("the brand spade in the brand finish (progress: opacity)"),
                    {QStringLiteral("plain"), QStringLiteral("noGlow"), QStringLiteral("noRim"),
                     QStringLiteral("flip=RADIANS")},
                    QSizeF(160, 160), QMarginsF(40, 40, 40, 40), dark, paintBrandSpadeEntry});
  entries.push_back({QStringLiteral("wordmark"), QStringLiteral("the engraved wordmark (flat: the plain outline)"),
                    {QStringLiteral("flat")},
                    QSizeF(348.07, 100), QMarginsF(20, 20, 20, 20), QColor::fromRgba(0xFF1A1B20),
                    paintWordmarkEntry});
  entries.push_back({QStringLiteral("card_face"), QStringLiteral("a card face (size: the card; default ace of hearts)"),
                    {kCardToken, QStringLiteral("dimmed"), QStringLiteral("highlighted"), QStringLiteral("feltGlow"),
                     QStringLiteral("noCorner"), QStringLiteral("pipOnly"), QStringLiteral("widget")},
                    QSizeF(60, 84), QMarginsF(30, 30, 30, 30), dark, paintCardFaceEntry});
  entries.push_back({QStringLiteral("card_back"), QStringLiteral("a card back (turned: the cut deck's wide top face)"),
                    {QStringLiteral("turned")},
                    QSizeF(60, 84), QMarginsF(12, 12, 12, 12), dark, paintCardBackEntry});
  entries.push_back({QStringLiteral("deal_packet"), QStringLiteral("the dealt stack of three backs"),
                    {QStringLiteral("scale=0.72..1")},
                    QSizeF(66, 90), QMarginsF(12, 12, 12, 12), dark, paintDealPacketEntry});
  entries.push_back({QStringLiteral("accent_dot"), QStringLiteral("the accent dot (size: its box)"), {},
                    QSizeF(7, 7), QMarginsF(12, 12, 12, 12), dark, paintAccentDotEntry});
  entries.push_back({QStringLiteral("trick"),
                    QStringLiteral("a trick on a felt (size: the felt; plays=S:S:.. in order, winner=S)"),
                    {QStringLiteral("plays=SEATS"), QStringLiteral("winner=SEAT")},
                    QSizeF(800, 600), QMarginsF(0, 0, 0, 0), dark, paintTrickEntry});
  entries.push_back({QStringLiteral("curves"), QStringLiteral("the named easing curves (progress: the marked point)"),
                    {QStringLiteral("easeIn"), QStringLiteral("easeOut"), QStringLiteral("easeInOut"),
                     QStringLiteral("easeInCubic"), QStringLiteral("easeOutCubic"), QStringLiteral("easeInOutCubic"),
                     QStringLiteral("easeOutBack"), QStringLiteral("trickFly")},
                    QSizeF(800, 420), QMarginsF(0, 0, 0, 0), dark, paintCurvesEntry});
  addScoreGalleryEntries(entries);
  addBannersGalleryEntries(entries);
  addChromeGalleryEntries(entries);
  addBackdropGalleryEntries(entries);
  addAvatarGalleryEntries(entries);
  addTrumpGalleryEntries(entries);
  addCutDeckGalleryEntries(entries);
  addBrandGalleryEntries(entries);
  addCoachGalleryEntries(entries);
  addReactionsGalleryEntries(entries);
  addHomeGalleryEntries(entries);
  addSettingsGalleryEntries(entries);
  return entries;
}

// A token passes if it is listed exactly. Failing that, a token with a key before '=' passes when
// any listed state starts with that key and its '=': "amount=12" passes against "amount=N" but not
// against "amountX=N". Values are left to the painter to check. Failing both, a token passes as a
// card code only where CARD is listed.
void checkState(const GalleryEntry& entry, const GalleryRequest& request) {
  for (const QString& token : request.state) {
    if (entry.states.contains(token)) continue;
    const qsizetype eq = token.indexOf(QLatin1Char('='));
    if (eq > 0) {
      const QString key = token.left(eq + 1);
      const bool known = std::any_of(entry.states.begin(), entry.states.end(),
                                     [&](const QString& s) { return s.startsWith(key); });
      if (known) continue;
    }
    if (entry.states.contains(kCardToken) && parseGalleryCard(token)) continue;
    throw GalleryError(("unknown state \"" + token + "\" for " + entry.name + " (states: " +
                        entry.states.join(QStringLiteral(", ")) + ")")
                           .toStdString());
  }
}

}  // namespace

// Exact match only: "defer" does not match "defer=1".
bool GalleryRequest::has(const QString& token) const { return state.contains(token); }

double GalleryRequest::number(const QString& key, double fallback) const {
  const std::optional<QString> text = value(key);
  if (!text) return fallback;
  bool ok = false;
  const double v = text->toDouble(&ok);
  if (!ok || !std::isfinite(v)) throw GalleryError(("not a number: " + key + "=" + *text).toStdString());
  return v;
}

double GalleryRequest::number(const QString& key, double fallback, double low, double high) const {
  // The range check also covers `fallback` when there is no token.
  const double v = number(key, fallback);
  if (v < low || v > high) {
    throw GalleryError(QStringLiteral("%1=%2: expected a number from %3 to %4")
                           .arg(key, value(key).value_or(QString()))
                           .arg(low)
                           .arg(high)
                           .toStdString());
  }
  return v;
}

int GalleryRequest::integer(const QString& key, int fallback, int low, int high) const {
  const std::optional<QString> text = value(key);
  if (!text) return fallback;
  bool ok = false;
  // toInt rejects fractions, so "3.5" throws.
  const int v = text->toInt(&ok);
  if (!ok || v < low || v > high) {
    throw GalleryError(QStringLiteral("%1=%2: expected a whole number from %3 to %4")
                           .arg(key, *text)
                           .arg(low)
                           .arg(high)
                           .toStdString());
  }
  return v;
}

std::optional<Suit> GalleryRequest::suit(const QString& key) const {
  const std::optional<QString> text = value(key);
  if (!text) return std::nullopt;
  static const QString letters = QStringLiteral("SHDC");
  // Only a single letter of SHDC in either case passes; "10" or "hs" throws.
  const qsizetype i = text->size() == 1 ? letters.indexOf(text->toUpper()) : -1;
  if (i < 0) throw GalleryError((key + " must be one of S, H, D, C: " + *text).toStdString());
  return kAllSuits[i];
}

std::optional<QSizeF> GalleryRequest::sizeValue(const QString& key) const {
  const std::optional<QString> text = value(key);
  if (!text) return std::nullopt;
  // The separator is 'x' in either case: "640X520" gives 640 by 520. Any other number of parts
  // leaves ok false and throws.
  const QStringList parts = text->toLower().split(QLatin1Char('x'));
  bool okW = false;
  bool okH = false;
  const double w = parts.size() == 2 ? parts[0].toDouble(&okW) : 0;
  const double h = parts.size() == 2 ? parts[1].toDouble(&okH) : 0;
  // The !(w > 0) form also rejects NaN.
  if (!okW || !okH || !(w > 0) || !(h > 0) || w > 8192 || h > 8192) {
    throw GalleryError(("not a size WxH: " + key + "=" + *text).toStdString());
  }
  return QSizeF(w, h);
}

std::optional<QString> GalleryRequest::value(const QString& key) const {
  const QString prefix = key + QLatin1Char('=');
  for (const QString& token : state) {
    // The first token with the key wins: "progress=0.2,progress=0.8" gives "0.2". "label=" yields
    // an empty string, not nullopt.
    if (token.startsWith(prefix)) return token.mid(prefix.size());
  }
  return std::nullopt;
}

namespace {

std::vector<GalleryEntry>& mutableEntries() {
  // Built on the first call; C++ makes this static's initialisation thread-safe.
  static std::vector<GalleryEntry> entries = buildEntries();
  return entries;
}

}  // namespace

const std::vector<GalleryEntry>& galleryEntries() { return mutableEntries(); }

// Appends to the same vector. A reallocation would invalidate pointers from findGalleryEntry,
// hence the rule to call this before rendering.
void registerGalleryEntries(const std::function<void(std::vector<GalleryEntry>&)>& add) { add(mutableEntries()); }

const GalleryEntry* findGalleryEntry(const QString& name) {
  for (const GalleryEntry& entry : galleryEntries()) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

QImage renderGalleryEntry(const QString& name, const GalleryRequest& request) {
  const GalleryEntry* entry = findGalleryEntry(name);
  if (entry == nullptr) throw GalleryError(("unknown entry \"" + name + "\"").toStdString());
  checkState(*entry, request);
  // --size replaces the entry's default size; margins are always the entry's own.
  const QSizeF size = request.size.value_or(entry->defaultSize);
  // Written as !(x > 0) so a NaN size is rejected too.
  if (!(size.width() > 0) || !(size.height() > 0) || size.width() > 8192 || size.height() > 8192) {
    throw GalleryError("the size must lie between 1 and 8192 on both sides");
  }
  if (!(request.scale > 0) || request.scale > 16) throw GalleryError("the scale must lie in (0, 16]");
  const QSizeF canvas(size.width() + entry->margin.left() + entry->margin.right(),
                      size.height() + entry->margin.top() + entry->margin.bottom());
  // Pixels round up. card_face's 60x84 with 30 margins gives a 120x144 canvas, which at scale 2 is
  // 240x288 pixels.
  const QSize pixels(static_cast<int>(std::ceil(canvas.width() * request.scale)),
                     static_cast<int>(std::ceil(canvas.height() * request.scale)));
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  // With the device pixel ratio set, painters keep working in logical units.
  image.setDevicePixelRatio(request.scale);
  image.fill(request.background.value_or(entry->background));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // Moves the origin past the left and top margins, so each painter draws at (0, 0) in its own
  // size.
  painter.translate(entry->margin.left(), entry->margin.top());
  entry->paint(painter, size, request);
  // Ends painting before the image is returned.
  painter.end();
  return image;
}

}  // namespace zolv
