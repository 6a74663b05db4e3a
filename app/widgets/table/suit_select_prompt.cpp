/*
 * A full-overlay widget asks the player to name trump: a panel with a title, a subtitle or
 * directive pill, four suit cards in the order spades, hearts, diamonds, clubs, and optionally
 * "11th"/"13th" defer buttons. The layout and painting are static functions of the options, the
 * area, the table card, a form and a SuitPromptMoment snapshot, so each frame is recomputed from
 * the animation values. The widget itself holds the entrance, pick and pulse controllers and
 * registers each slot, button and the panel with the LocatorRegistry. When the prompt has an
 * asker, it measures the asker and panel positions after it is laid out and animates in from the
 * asker. A pick flies from its card or button to the badge, and the owner's onSuit or onDefer is
 * called when the flight completes. It is called at once when the geometry cannot be measured.
 */
#include "widgets/table/suit_select_prompt.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "widgets/paint/theme.h"
#include "widgets/table/action_directive.h"
#include "widgets/paint/animation_controller.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/paint/curves.h"
#include "widgets/paint/eased_value.h"
#include "widgets/table/felt_prompt_backdrop.h"
#include "widgets/paint/frame_clock.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/paint/paint_layers.h"
#include "widgets/table/playing_card.h"
#include "widgets/table/suit_bid_badge.h"
#include "widgets/table/trump_fly_overlay.h"

namespace zolv {

namespace {

// Index order here is shared by SuitPromptLayout::slots, slotKeys_ and the locator names, so slot
// i always means the same suit in all three.
constexpr std::array<Suit, 4> kSlotOrder = {Suit::s, Suit::h, Suit::d, Suit::c};

// The panel's place in its area: alignment (0, -0.18).
constexpr double kPanelAlignY = -0.18;
// The backdrop's inset around the content.
constexpr double kInsetX = FeltPromptBackdrop::kPadding.left();
constexpr double kInsetY = FeltPromptBackdrop::kPadding.top();
constexpr double kSlotGap = 10;
constexpr double kDeferGap = 8;
constexpr double kDeferHeight = SuitSelectPrompt::kDeferHeight;
constexpr QSizeF kChipSize{SuitSelectPrompt::kChipWidth, SuitSelectPrompt::kChipHeight};
// Room around a card for its shadow and felt glow.
constexpr double kCardReach = 48;

// Base looks; the painters replace .size with the layout's scaled size before measuring or
// drawing.
fonts::TextStyle titleStyle() { return {18, 800, false, 0, 0}; }
fonts::TextStyle subtitleStyle() { return {13, 500, false, 0, 0}; }
fonts::TextStyle dividerStyle() { return {12, 600, false, 0, 0}; }
fonts::TextStyle chipStyle() { return {12, 700, false, 0, 0}; }
fonts::TextStyle deferLabelStyle() { return {16, 800, false, 1.0, 0}; }
fonts::TextStyle deferWordStyle() { return {11, 600, false, 1.0, 0}; }

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Room around a slot for its card and guiding halo.
QMarginsF slotReach() {
  // An offscreen layer for a faded slot must hold the larger of the card's shadow and glow and the
  // pulse ring's halo, or the fading one would be clipped.
  const double reach = std::max(kCardReach, TargetPulseRing::reach());
  return QMarginsF(reach, reach, reach, reach);
}

int slotIndex(Suit suit) {
  // Gives the suit's position in kSlotOrder, or 4 (the array's size) for a suit not in it.
  return static_cast<int>(std::find(kSlotOrder.begin(), kSlotOrder.end(), suit) - kSlotOrder.begin());
}

// Text centred on a point, on its line box.
void paintCentredText(QPainter& painter, const QString& text, const fonts::TextStyle& style, QPointF center,
                      const QColor& color) {
  // Centres on the measured line box, not on the ink, so descenders and ascent count.
  const fonts::TextBox box = fonts::measure(text, style);
  fonts::paint(painter, text, style, center - QPointF(box.width / 2, box.height / 2), color);
}

// --- the looks of the panel's parts --------------------------------------------

ChromeButtonOptions deferButtonOptions() {
  // Built on each call; inverted gives the cream pill, and expand lets it fill the width the
  // layout gives.
  ChromeButtonOptions options;
  options.inverted = true;
  options.height = kDeferHeight;
  options.expand = true;
  return options;
}

// An inverted (cream) secondary pill with "11th" over "card".
void paintDeferButton(QPainter& painter, const QRectF& box, const QString& label, bool pressed, bool hovered,
                      const SuitPromptLayout& lay) {
  const ChromeButtonOptions options = deferButtonOptions();
  ChromeButtonLook look;
  look.pressed = pressed;
  look.hovered = hovered;
  // Press and hover progress are snapped to 0 or 1, so the button's look switches without easing.
  look.pressProgress = pressed ? 1 : 0;
  look.hoverProgress = hovered ? 1 : 0;
  fonts::TextStyle labelFont = deferLabelStyle();
  labelFont.size = lay.deferLabelSize;
  fonts::TextStyle wordFont = deferWordStyle();
  wordFont.size = lay.deferWordSize;
  // The button face is painted at the layout size divided by buttonScale and then scaled back up,
  // so its radius and bevel grow with the scale. The text is not inside that scale: the label
  // sizes already carry it.
  const double s = lay.buttonScale;
  painter.save();
  painter.translate(box.topLeft());
  painter.save();
  painter.scale(s, s);
  PhysicalButton::paint(painter, box.size() / s, options, look);
  painter.restore();
  // The press offset is scaled too, so the text sinks by the same pixels as the scaled face.
  painter.translate(0, PhysicalButton::pressOffset(options, look) * s);
  const fonts::TextBox top = fonts::measure(label, labelFont);
  const fonts::TextBox bottom = fonts::measure(QStringLiteral("card"), wordFont);
  const double y0 = (box.height() - top.height - bottom.height) / 2;
  const QColor ink = QColor::fromRgba(palette::blackSuit);
  fonts::paint(painter, label, labelFont, QPointF((box.width() - top.width) / 2, y0), ink);
  fonts::paint(painter, QStringLiteral("card"), wordFont, QPointF((box.width() - bottom.width) / 2, y0 + top.height),
               withAlpha(ink, 0.55));
  painter.restore();
}

// "or defer to" between two short grey rules.
void paintDivider(QPainter& painter, const QRectF& box, const SuitPromptLayout& lay) {
  const QString text = QStringLiteral("or defer to");
  fonts::TextStyle font = dividerStyle();
  font.size = lay.dividerSize;
  const fonts::TextBox t = fonts::measure(text, font);
  const QColor grey = QColor::fromRgba(palette::textSecondary);
  paintCentredText(painter, text, font, box.center(), grey);
  // Each rule is 40 × decor long but never longer than the space beside the text less the 10-pixel
  // gap. A 200-wide box with 80-wide text allows 50, so 40 is drawn; a 90-wide box allows nothing
  // and gets rules of length zero.
  const double rule = std::min(40.0 * lay.decor, std::max(0.0, (box.width() - t.width) / 2 - 10));
  const double y = box.center().y();
  painter.save();
  painter.setPen(QPen(withAlpha(grey, 0.5), 1));
  painter.drawLine(QPointF(box.center().x() - t.width / 2 - 10 - rule, y),
                   QPointF(box.center().x() - t.width / 2 - 10, y));
  painter.drawLine(QPointF(box.center().x() + t.width / 2 + 10, y),
                   QPointF(box.center().x() + t.width / 2 + 10 + rule, y));
  painter.restore();
}

// The dark "trump?" speech chip of the asking seat, filling `box` (its
// `SuitSelectPrompt::chipBox`): drawn at its size 1 and scaled to the box.
void paintChip(QPainter& painter, const QRectF& box, const QString& text) {
  painter.save();
  painter.translate(box.topLeft());
  // Non-uniform scale when the box's proportions differ from kChipSize; chipBox keeps them equal.
  painter.scale(box.width() / kChipSize.width(), box.height() / kChipSize.height());
  const QRectF base(QPointF(0, 0), kChipSize);
  QPainterPath shape;
  // A corner radius of half the height makes the ends fully round.
  shape.addRoundedRect(base, base.height() / 2, base.height() / 2);
  painter.fillPath(shape, withAlpha(palette::raisedSurface, 0.94));
  painter.setPen(QPen(withAlpha(QColor(Qt::white), 0.14), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(shape);
  paintCentredText(painter, text, chipStyle(), base.center(), withAlpha(palette::textPrimary, 0.78));
  painter.restore();
}

}  // namespace

// --- options -------------------------------------------------------------------

bool SuitSelectOptions::isAllowed(Suit suit) const {
  // No list means every suit is allowed; an empty list allows none.
  return !allowedSuits || std::find(allowedSuits->begin(), allowedSuits->end(), suit) != allowedSuits->end();
}

std::optional<Suit> SuitSelectOptions::guidedSuit() const {
  // Guidance needs both a directive and a restricted list.
  if (!directive || !allowedSuits) return std::nullopt;
  std::optional<Suit> only;
  int count = 0;
  for (Suit suit : kSlotOrder) {
    if (isAllowed(suit)) {
      only = suit;
      ++count;
    }
  }
  // Only a single allowed suit is guided: {h} gives hearts, while {h, d} or an empty list gives
  // nothing.
  return count == 1 ? only : std::nullopt;
}

// --- geometry and formulas -------------------------------------------------------

SuitPromptLayout SuitPromptLayout::scaled(double scale) const {
  // Scale 1 returns the layout untouched, avoiding rounding drift.
  if (scale == 1) return *this;
  const QPointF c = panel.center();
  // Scales a rect about the panel's centre: with the centre at (100, 100) and scale 0.5, a 40 × 20
  // rect at (80, 90) becomes 20 × 10 at (90, 95).
  const auto at = [&](const QRectF& r) { return QRectF(c + (r.topLeft() - c) * scale, r.size() * scale); };
  SuitPromptLayout out = *this;
  out.panel = at(panel);
  out.titleTopLeft = c + (titleTopLeft - c) * scale;
  out.title = at(title);
  out.subtitle = at(subtitle);
  for (QRectF& slot : out.slots) slot = at(slot);
  if (divider) out.divider = at(*divider);
  if (defer11) out.defer11 = at(*defer11);
  if (defer13) out.defer13 = at(*defer13);
  // Every size scales with the rects. The broken title and subtitle lines are kept as they were,
  // and only their font sizes change.
  out.decor *= scale;
  out.cardScale *= scale;
  out.titleSize *= scale;
  out.subtitleSize *= scale;
  out.directiveScale *= scale;
  out.dividerSize *= scale;
  out.buttonScale *= scale;
  out.deferLabelSize *= scale;
  out.deferWordSize *= scale;
  return out;
}

// A pure shift: only positions move; sizes, scales and broken lines stay.
SuitPromptLayout SuitPromptLayout::moved(QPointF by) const {
  SuitPromptLayout out = *this;
  const auto move = [&](QRectF& r) { r.translate(by); };
  move(out.panel);
  out.titleTopLeft += by;
  move(out.title);
  move(out.subtitle);
  for (QRectF& slot : out.slots) move(slot);
  if (out.divider) move(*out.divider);
  if (out.defer11) move(*out.defer11);
  if (out.defer13) move(*out.defer13);
  return out;
}

namespace {

// Lines one under the other from the top of `box`, each centred in it.
void paintCentredLines(QPainter& p, const QStringList& lines, const fonts::TextStyle& style, const QRectF& box,
                       QRgb colour) {
  // Each line drops by its own measured height, so mixed line heights stack without gaps.
  double y = box.top();
  for (const QString& line : lines) {
    const fonts::TextBox size = fonts::measure(line, style);
    fonts::paint(p, line, style, QPointF(box.center().x() - size.width / 2, y), QColor::fromRgba(colour));
    y += size.height;
  }
}

// `text` in two lines no wider than `width` where a break between words
// allows it (the break that leaves the longer line shortest), else one.
QStringList twoLines(const QString& text, const fonts::TextStyle& style, double width) {
  // A text that fits is left as one line.
  if (fonts::measure(text, style).width <= width) return {text};
  const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  // Tries every break between words and keeps the one whose wider half is narrowest. The whole
  // text is the starting best, so a single word, or a break that does not help, stays one line.
  // The chosen pair may still be wider than `width`, which only decides whether to try.
  QStringList best{text};
  double bestWidth = fonts::measure(text, style).width;
  for (qsizetype i = 1; i < words.size(); ++i) {
    const QString a = words.mid(0, i).join(QLatin1Char(' '));
    const QString b = words.mid(i).join(QLatin1Char(' '));
    const double w = std::max(fonts::measure(a, style).width, fonts::measure(b, style).width);
    if (w < bestWidth) {
      best = {a, b};
      bestWidth = w;
    }
  }
  return best;
}

// The panel with its parts at the sizes `look` gives (its rects unused), at
// its place in `area`.
SuitPromptLayout buildLayout(const SuitSelectOptions& options, QSizeF area, CardSize baseCard,
                             const SuitPromptLayout& look, bool wrap) {
  // decor scales every gap and inset; cardScale scales only the cards.
  const double k = look.decor;
  const CardSize card = baseCard.scaled(look.cardScale);
  const double slotGap = kSlotGap * k;
  // The suit cards in a row of four, or stacked in two rows of two.
  const int columns = look.stacked ? 2 : 4;
  const int rows = look.stacked ? 2 : 1;
  // With 60 × 90 cards and a gap of 10: a row is 4 × 60 + 3 × 10 = 270 wide and 90 high; stacked
  // it is 2 × 60 + 10 = 130 wide and 2 × 90 + 10 = 190 high.
  const double rowWidth = columns * card.width + (columns - 1) * slotGap;
  const double cardsHeight = rows * card.height + (rows - 1) * slotGap;
  fonts::TextStyle titleFont = titleStyle();
  titleFont.size = look.titleSize;
  fonts::TextStyle subtitleFont = subtitleStyle();
  subtitleFont.size = look.subtitleSize;
  SuitPromptLayout out = look;
  // Drawn smaller, the wider of the two lines goes onto two where it is
  // wider than the cards and the other line.
  const double titleWidth = fonts::measure(options.title, titleFont).width;
  // When wrapping and there is no directive, the width limit is the narrower of the two text lines
  // unless the cards are wider. With cards 270, title 320 and subtitle 300, the limit is 300, so
  // the title breaks and the subtitle stays whole.
  double wrapWidth = rowWidth;
  if (wrap && !options.directive) {
    wrapWidth = std::max(rowWidth, std::min(titleWidth, fonts::measure(options.subtitle, subtitleFont).width));
  }
  // Without wrap the title is one line however wide.
  out.titleLines = wrap ? twoLines(options.title, titleFont, wrapWidth) : QStringList{options.title};
  fonts::TextBox title;
  for (const QString& line : out.titleLines) {
    const fonts::TextBox box = fonts::measure(line, titleFont);
    title.width = std::max(title.width, box.width);
    title.height += box.height;
  }
  double subtitleWidth = 0;
  double subtitleHeight = 0;
  if (options.directive) {
    const double s = look.directiveScale;
    // The pill is sized in its own unscaled units, with the width divided by its scale, and then
    // scaled back, so its text and padding scale as one.
    const QSizeF pill = ActionDirective::sizeFor(*options.directive, std::max(rowWidth, title.width) / s) * s;
    subtitleWidth = pill.width();
    subtitleHeight = pill.height();
  } else {
    // The subtitle is never asked to be narrower than the laid-out title.
    out.subtitleLines = wrap ? twoLines(options.subtitle, subtitleFont, std::max(wrapWidth, title.width))
                             : QStringList{options.subtitle};
    for (const QString& line : out.subtitleLines) {
      const fonts::TextBox sub = fonts::measure(line, subtitleFont);
      subtitleWidth = std::max(subtitleWidth, sub.width);
      subtitleHeight += sub.height;
    }
  }
  const double contentWidth = std::max({rowWidth, title.width, subtitleWidth});
  const bool defer = static_cast<bool>(options.onDefer);
  fonts::TextStyle dividerFont = dividerStyle();
  dividerFont.size = look.dividerSize;
  // The divider row keeps at least 16 × decor even when its text is shorter.
  const double dividerHeight = std::max(16 * k, fonts::measure(QStringLiteral("or defer to"), dividerFont).height);
  const double deferHeight = kDeferHeight * look.buttonScale;
  // Vertical stack: title, 6 gap, subtitle, 16 gap, cards, and with defer 14 gap, divider, 10 gap,
  // buttons, all gaps in decor units.
  double contentHeight = title.height + 6 * k + subtitleHeight + 16 * k + cardsHeight;
  if (defer) contentHeight += 14 * k + dividerHeight + 10 * k + deferHeight;

  const double insetX = kInsetX * k;
  const double insetY = kInsetY * k;
  const QSizeF panelSize(contentWidth + 2 * insetX, contentHeight + 2 * insetY);
  // Centred across; vertically the alignment −0.18 puts (1 − 0.18) / 2 = 0.41 of the spare height
  // above the panel. In an 800-high area a 400-high panel starts at 164.
  const QPointF panelTopLeft((area.width() - panelSize.width()) / 2,
                             (kPanelAlignY + 1) / 2 * (area.height() - panelSize.height()));
  out.panel = QRectF(panelTopLeft, panelSize);
  const double left = panelTopLeft.x() + insetX;
  const double middle = panelTopLeft.x() + panelSize.width() / 2;
  double y = panelTopLeft.y() + insetY;
  out.titleTopLeft = QPointF(middle - title.width / 2, y);
  out.title = QRectF(out.titleTopLeft, QSizeF(title.width, title.height));
  y += title.height + 6 * k;
  // Centred, with its width capped to the content width.
  out.subtitle = QRectF(middle - std::min(subtitleWidth, contentWidth) / 2, y, std::min(subtitleWidth, contentWidth),
                        subtitleHeight);
  y += subtitleHeight + 16 * k;
  // The cards are centred in the content, which the title or subtitle may make wider than the row.
  const double rowLeft = left + (contentWidth - rowWidth) / 2;
  for (std::size_t i = 0; i < kSlotOrder.size(); ++i) {
    // Stacked (two columns), i 0..3 give spades and hearts on the first row and diamonds and clubs
    // under them.
    const int column = static_cast<int>(i) % columns;
    const int row = static_cast<int>(i) / columns;
    out.slots[i] = QRectF(rowLeft + column * (card.width + slotGap), y + row * (card.height + slotGap), card.width,
                          card.height);
  }
  y += cardsHeight;
  if (defer) {
    // Under stacked cards the buttons take the panel's width: two of them
    // side by side need more than two cards.
    const double deferWidth = look.stacked ? contentWidth : rowWidth;
    const double deferLeft = left + (contentWidth - deferWidth) / 2;
    y += 14 * k;
    out.divider = QRectF(deferLeft, y, deferWidth, dividerHeight);
    y += dividerHeight + 10 * k;
    // Two equal buttons share the width less one gap: 270 wide with decor 1 gives two of 131.
    const double buttonWidth = (deferWidth - kDeferGap * k) / 2;
    out.defer11 = QRectF(deferLeft, y, buttonWidth, deferHeight);
    out.defer13 = QRectF(deferLeft + buttonWidth + kDeferGap * k, y, buttonWidth, deferHeight);
  }
  return out;
}

}  // namespace

SuitPromptLayout SuitSelectPrompt::layout(const SuitSelectOptions& options, QSizeF area, CardSize card,
                                          double panelScale, bool stacked) {
  // The uniform layout is built at the look's default sizes without wrapping and then scaled as a
  // whole about the panel's centre.
  SuitPromptLayout look;
  look.stacked = stacked;
  return buildLayout(options, area, card, look, false).scaled(panelScale);
}

SuitPromptLayout SuitSelectPrompt::legibleLayout(const SuitSelectOptions& options, QSizeF area, CardSize card,
                                                 double scale, bool stacked) {
  // Growing needs no floors, so scale 1 and above uses the uniform layout.
  if (scale >= 1) return layout(options, area, card, scale, stacked);
  const SuitPromptLayout rest = layout(options, area, card, 1, stacked);
  // A size shrinks with the scale but not below min(size, floor), and it never grows. With size 18
  // and floor 14, scale 0.5 gives 14 and scale 0.9 gives 16.2; with floor 20 it stays 18.
  const auto floored = [&](double size, double floor) { return std::max(size * scale, std::min(size, floor)); };
  SuitPromptLayout look;
  look.stacked = stacked;
  look.decor = scale;
  // The cards keep at least kMinCardWidth where the rest width allows; a card of width 0 uses the
  // plain scale, avoiding division by zero.
  look.cardScale = card.width > 0 ? floored(1, kMinCardWidth / card.width) : scale;
  look.titleSize = floored(look.titleSize, kMinTitle);
  look.subtitleSize = floored(look.subtitleSize, kMinText);
  look.directiveScale = floored(1, kMinText / ActionDirective::metrics().textSize);
  look.dividerSize = floored(look.dividerSize, kMinText);
  look.buttonScale = floored(1, kMinButtonHeight / kDeferHeight);
  look.deferLabelSize = floored(look.deferLabelSize, kMinText);
  look.deferWordSize = floored(look.deferWordSize, kMinText);
  // Built with wrapping on, since floored text may now be wider than the shrunk cards.
  const SuitPromptLayout out = buildLayout(options, area, card, look, true);
  // About the panel's centre at rest, as a uniformly scaled one.
  return out.moved(rest.panel.center() - out.panel.center());
}

SuitPromptLayout SuitSelectPrompt::formLayout(const SuitSelectOptions& options, QSizeF area, CardSize card,
                                              const SuitPromptForm& form) {
  // uniform picks plain scaling; otherwise text, cards and buttons keep their legible floors.
  const SuitPromptLayout lay = form.uniform ? layout(options, area, card, form.scale, form.stacked)
                                            : legibleLayout(options, area, card, form.scale, form.stacked);
  return lay.moved(form.shift);
}

// Maps the moment to drawing values. e is the eased entrance (1 without an asker); b fades the
// panel over the first 35 % of the pick, and d fades the cards and defer row over the first 28 %.
// f fades and grows the panel in from e = 0.2 to 1; l returns the panel to the asker after a pick,
// but only when an asker and both points are known. For example, pick 0.14 gives d = 1 −
// easeIn(0.5).
SuitPromptFrame SuitSelectPrompt::frameAt(const SuitPromptMoment& m) {
  SuitPromptFrame fr;
  const bool picked = m.picked();
  const double c = m.pick;
  const double e = m.hasAsker ? curves::easeOutCubic().valueForProgress(clamp01(m.enter)) : 1.0;
  fr.b = picked ? 1 - curves::easeIn().valueForProgress(clamp01(c / 0.35)) : 1.0;
  fr.d = picked ? 1 - curves::easeIn().valueForProgress(clamp01(c / 0.28)) : 1.0;
  // With e = 0.6, (0.6 − 0.2) / 0.8 = 0.5, so f is easeOut(0.5); below e = 0.2 the panel stays
  // invisible.
  fr.f = curves::easeOut().valueForProgress(clamp01((e - 0.2) / 0.8));
  const bool bothKnown = m.askerPoint.has_value() && m.panelCenter.has_value();
  fr.l = picked && m.hasAsker && bothKnown ? curves::easeInCubic().valueForProgress(clamp01(c)) : 0.0;
  // With an asker the panel grows out of the asker's place while fading in,
  // and shrinks back there after a pick; the chip travels from the asker to
  // the panel's centre, fading as the panel arrives under it.
  if (bothKnown) {
    const QPointF toAsker = *m.askerPoint - *m.panelCenter;
    // At f = 0 the panel sits on the asker; at f = 1 and l = 0 it rests; l then carries it back by
    // the same vector.
    fr.offset = toAsker * (1 - fr.f) + toAsker * fr.l;
  }
  // Scale runs 0.45 → 1 with f, then is multiplied down to 0.45 at l = 1; f = 1 and l = 0.5 gives
  // 0.725.
  fr.scale = (0.45 + 0.55 * fr.f) * (1 - 0.55 * fr.l);
  fr.opacity = fr.f * fr.b;
  const bool entering = m.hasAsker && m.enter < 1;
  if (entering && bothKnown) {
    fr.chipCenter = lerpValue(*m.askerPoint, *m.panelCenter, e);
    fr.chipScale = 1 + kChipGrowth * e;
    // The chip stays fully opaque until e = 0.55 and then fades linearly: e = 0.775 gives 0.5, e =
    // 1 gives 0.
    fr.chipOpacity = e <= 0.55 ? 1.0 : clamp01(1 - (e - 0.55) / 0.45);
  }
  return fr;
}

QRectF SuitSelectPrompt::chipBox(QPointF center, double scale) {
  const QSizeF size = kChipSize * scale;
  return QRectF(center - QPointF(size.width() / 2, size.height() / 2), size);
}

void SuitSelectPrompt::paint(QPainter& painter, const SuitSelectOptions& options, QSizeF area,
                             const GameLayout& metrics, const SuitPromptMoment& moment, const SuitPromptForm& form) {
  const SuitPromptFrame fr = frameAt(moment);
  const CardSize card = metrics.tableCard();
  const SuitPromptLayout lay = formLayout(options, area, card, form);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Opacities are group opacities (a faded card fades as one, its glow and
  // shadow included), so the faded parts are drawn in layers.
  auto paintPanel = [&](QPainter& p) {
    const QPointF center = lay.panel.center();
    p.translate(center + fr.offset);
    p.scale(fr.scale, fr.scale);
    p.translate(-center);
    p.save();
    p.translate(lay.panel.topLeft());
    p.scale(lay.decor, lay.decor);
    // The backdrop is drawn at the panel's unscaled size and then scaled by decor, so its padding
    // and corners shrink with the rest.
    FeltPromptBackdrop::paintAround(p, lay.panel.size() / lay.decor);
    p.restore();
    fonts::TextStyle titleFont = titleStyle();
    titleFont.size = lay.titleSize;
    paintCentredLines(p, lay.titleLines, titleFont, lay.title, palette::textPrimary);
    if (options.directive) {
      p.save();
      p.translate(lay.subtitle.topLeft());
      p.scale(lay.directiveScale, lay.directiveScale);
      ActionDirective::paint(p, *options.directive, lay.subtitle.width() / lay.directiveScale);
      p.restore();
    } else {
      fonts::TextStyle subtitleFont = subtitleStyle();
      subtitleFont.size = lay.subtitleSize;
      paintCentredLines(p, lay.subtitleLines, subtitleFont, lay.subtitle, palette::textSecondary);
    }
    const std::optional<Suit> guided = options.guidedSuit();
    for (std::size_t i = 0; i < kSlotOrder.size(); ++i) {
      const Suit suit = kSlotOrder[i];
      // The picked card vanishes at once, its place taken by the flight painted below; the others
      // fade with d.
      const double x = moment.pickedSuit == suit ? 0.0 : fr.d;
      // Suits not allowed stay visible at 40 % of the slot's opacity.
      const double opacity = options.isAllowed(suit) ? x : 0.4 * x;
      if (opacity <= 0) continue;
      auto paintSlot = [&](QPainter& q) {
        if (guided == suit) {
          TargetPulseRing::paint(q, lay.slots[i], TargetPulseRing::steppedPulse(moment.pulse));
        }
        q.save();
        q.translate(lay.slots[i].topLeft());
        q.scale(lay.cardScale, lay.cardScale);
        CardFaceFlags flags;
        flags.feltGlow = true;
        flags.pipOnly = true;
        PlayingCardFace::paint(q, Card{suit, 14}, card, flags);
        q.restore();
      };
      // Fully opaque slots are drawn straight. Others go through a layer sized to the slot plus
      // its reach and are merged at their opacity, so the glow, pulse and card fade as one. An
      // inactive layer skips the slot.
      if (opacity >= 1) {
        paintSlot(p);
        continue;
      }
      OffscreenLayer layer(p, lay.slots[i].marginsAdded(slotReach()));
      if (!layer.isActive()) continue;
      paintSlot(layer.painter());
      layer.merge(opacity);
    }
    // The defer row fades with d, including after a defer pick.
    if (lay.divider && fr.d > 0) {
      auto paintDeferRow = [&](QPainter& q) {
        paintDivider(q, *lay.divider, lay);
        paintDeferButton(q, *lay.defer11, SuitBidBadge::deferredPositionLabel(11), moment.pressedDefer == 11,
                         moment.hoveredDefer == 11, lay);
        paintDeferButton(q, *lay.defer13, SuitBidBadge::deferredPositionLabel(13), moment.pressedDefer == 13,
                         moment.hoveredDefer == 13, lay);
      };
      if (fr.d >= 1) {
        paintDeferRow(p);
      } else {
        // One layer covers the divider and both buttons.
        const QRectF row = lay.divider->united(*lay.defer13).united(*lay.defer11);
        OffscreenLayer layer(p, row.marginsAdded(slotReach()));
        if (layer.isActive()) {
          paintDeferRow(layer.painter());
          layer.merge(fr.d);
        }
      }
    }
  };
  // Panel opacity 0 draws nothing; between 0 and 1 the whole area goes through one layer, so
  // overlapping parts do not show through each other.
  if (fr.opacity >= 1) {
    painter.save();
    paintPanel(painter);
    painter.restore();
  } else if (fr.opacity > 0) {
    OffscreenLayer layer(painter, QRectF(QPointF(0, 0), area));
    if (layer.isActive()) {
      paintPanel(layer.painter());
      layer.merge(fr.opacity);
    }
  }

  if (fr.chipCenter && fr.chipOpacity > 0) {
    painter.save();
    // Multiplies the painter's existing opacity instead of replacing it.
    painter.setOpacity(painter.opacity() * fr.chipOpacity);
    paintChip(painter, chipBox(*fr.chipCenter, fr.chipScale), options.askerLabel);
    painter.restore();
  }

  // The flight is drawn only after a pick with both ends measured. A defer leaves suit empty, so
  // it flies as a ring with its "11th" or "13th" label.
  if (moment.picked() && moment.flightFrom && moment.flightTo) {
    BadgeContent content;
    content.suit = moment.pickedSuit;
    if (moment.pickedDefer) content.label = SuitBidBadge::deferredPositionLabel(*moment.pickedDefer);
    TrumpFlyOverlay::paint(painter, content, moment.pick, *moment.flightFrom, *moment.flightTo, metrics.badgeSize);
  }
  painter.restore();
}

// --- the widget --------------------------------------------------------------------

SuitSelectPrompt::SuitSelectPrompt(SuitSelectOptions options, QWidget* parent, FrameClock* clock)
    : QWidget(parent),
      options_(std::move(options)),
      clock_(clock != nullptr ? clock : FrameClock::shared()),
      enterCtrl_(new AnimationController(kEnterMs, this, clock_)),
      ctrl_(new AnimationController(kPickMs, this, clock_)),
      slotKeys_{LocatorKey(QStringLiteral("trump-slot-s")), LocatorKey(QStringLiteral("trump-slot-h")),
                LocatorKey(QStringLiteral("trump-slot-d")), LocatorKey(QStringLiteral("trump-slot-c"))},
      defer11Key_(QStringLiteral("trump-defer-11")),
      defer13Key_(QStringLiteral("trump-defer-13")),
      panelKey_(QStringLiteral("trump-panel")),
      overlayKey_(QStringLiteral("trump-overlay")) {
  // Tracking lets hover update the cursor and the defer buttons without a pressed button.
  setMouseTracking(true);
  setAttribute(Qt::WA_NoSystemBackground, true);
  connect(enterCtrl_, &AnimationController::valueChanged, this, [this] { update(); });
  connect(ctrl_, &AnimationController::valueChanged, this, [this] { update(); });
  // Completion of the pick animation is what reports the choice.
  connect(ctrl_, &AnimationController::statusChanged, this, [this](AnimationStatus status) {
    if (status == AnimationStatus::completed) finishPick();
  });
  // A repeating 1.2-second pulse exists only when one suit is guided; moment reads 0 without it.
  if (options_.guidedSuit()) {
    pulse_ = new AnimationController(1200, this, clock_);
    connect(pulse_, &AnimationController::valueChanged, this, [this] { update(); });
    pulse_->repeat(true);
  }
  // Keys are attached before the first layout so others can look them up; their rects are computed
  // on demand.
  attachKeys();
  fillParent();
  // Follows the parent's resizes to keep covering it.
  if (parent != nullptr) parent->installEventFilter(this);
  // Without an asker there is nothing to grow from: the entrance is complete and taps are accepted
  // at once.
  if (options_.askerKey) {
    scheduleMeasure();
  } else {
    enterCtrl_->setValue(1);
    measured_ = true;
  }
}

SuitSelectPrompt::~SuitSelectPrompt() {
  // A measurement still waiting for a frame must be dropped, or the clock would call into a
  // destroyed prompt.
  if (measureListener_ != 0 && clock_ != nullptr) clock_->unsubscribe(measureListener_);
  LocatorRegistry& registry = LocatorRegistry::instance();
  for (const LocatorKey& key : slotKeys_) registry.detach(key, this);
  registry.detach(defer11Key_, this);
  registry.detach(defer13Key_, this);
  registry.detach(panelKey_, this);
  registry.detach(overlayKey_, this);
}

void SuitSelectPrompt::attachKeys() {
  LocatorRegistry& registry = LocatorRegistry::instance();
  for (std::size_t i = 0; i < kSlotOrder.size(); ++i) {
    // Each lambda recomputes the layout when asked, so the registry sees the current size and
    // form; they capture `this` and are detached in the destructor.
    registry.attach(slotKeys_[i], this, [this, i] { return currentLayout().slots[i]; });
  }
  if (options_.onDefer) {
    registry.attach(defer11Key_, this, [this] { return currentLayout().defer11.value_or(QRectF()); });
    registry.attach(defer13Key_, this, [this] { return currentLayout().defer13.value_or(QRectF()); });
  }
  registry.attach(panelKey_, this, [this] { return currentLayout().panel; });
  registry.attach(overlayKey_, this);
}

const LocatorKey& SuitSelectPrompt::slotKey(Suit suit) const {
  // at() throws if the suit's index falls outside the four keys.
  return slotKeys_.at(static_cast<std::size_t>(slotIndex(suit)));
}

const LocatorKey& SuitSelectPrompt::deferKey(int position) const {
  // Any position other than 13 maps to the 11th key.
  return position == 13 ? defer13Key_ : defer11Key_;
}

SuitPromptLayout SuitSelectPrompt::currentLayout() const {
  // Recomputed on every call from the widget's size, the table card and the current form.
  return formLayout(options_, QSizeF(size()), GameLayout::of(this).tableCard(), panelForm_);
}

void SuitSelectPrompt::setPanelForm(const SuitPromptForm& form) {
  // An equal form is a no-op; a new one also moves the stored panel centre when it is known, so
  // the entrance and exit aim at the panel's new resting place.
  if (form == panelForm_) return;
  panelForm_ = form;
  // The entrance runs to, and the exit leaves from, where the panel rests.
  if (panelCenter_) panelCenter_ = currentLayout().panel.center();
  update();
}

SuitPromptMoment SuitSelectPrompt::moment() const {
  SuitPromptMoment m;
  m.hasAsker = options_.askerKey.has_value();
  m.enter = enterCtrl_->value();
  m.pick = ctrl_->value();
  m.pickedSuit = pickedSuit_;
  m.pickedDefer = pickedDefer_;
  m.flightFrom = flightFrom_;
  m.flightTo = flightTo_;
  m.askerPoint = askerPoint_;
  m.panelCenter = panelCenter_;
  // No pulse controller gives a still pulse of 0.
  m.pulse = pulse_ != nullptr ? pulse_->value() : 0.0;
  // Only a pressed defer button is shown pressed; pressed cards have no look of their own.
  if (pressed_ && pressed_->defer) m.pressedDefer = pressed_->defer;
  m.hoveredDefer = hoveredDefer_;
  return m;
}

bool SuitSelectPrompt::isEntering() const { return options_.askerKey.has_value() && enterCtrl_->value() < 1; }

void SuitSelectPrompt::fillParent() {
  // Covers the parent's whole rect, since the panel is placed within the overlay's own area.
  if (parentWidget() != nullptr) setGeometry(parentWidget()->rect());
}

bool SuitSelectPrompt::eventFilter(QObject* watched, QEvent* event) {
  // Passes the event on, so the parent still handles its own resize.
  if (watched == parentWidget() && event->type() == QEvent::Resize) fillParent();
  return QWidget::eventFilter(watched, event);
}

// Entrance: measured after the first frame, and after each next one while the
// prompt itself is not laid out.
void SuitSelectPrompt::scheduleMeasure() {
  // Without a clock the prompt never measures, so the entrance would not start; a second
  // subscription is refused.
  if (clock_ == nullptr || measureListener_ != 0) return;
  measureListener_ = clock_->subscribe([this](double) { measureAndEnter(); });
}

void SuitSelectPrompt::measureAndEnter() {
  if (measured_) return;
  // The listener stays subscribed, so this check is retried on every later frame until the prompt
  // is shown with a size.
  if (!isVisible() || width() <= 0 || height() <= 0) return;  // again after the next frame
  // Unsubscribed before measuring, so each prompt measures once.
  if (measureListener_ != 0 && clock_ != nullptr) clock_->unsubscribe(measureListener_);
  measureListener_ = 0;
  const std::optional<QPointF> asker = options_.askerKey ? centerInOverlay(*options_.askerKey) : std::nullopt;
  const std::optional<QPointF> panel = centerInOverlay(panelKey_);
  // Marked measured even when a point is missing; then the entrance is skipped to its end and not
  // retried.
  measured_ = true;
  if (!asker || !panel) {
    enterCtrl_->setValue(1);
    update();
    return;
  }
  // The chip starts kChipRise above the asker's centre (negative y is up).
  askerPoint_ = *asker + QPointF(0, -kChipRise);
  panelCenter_ = *panel;
  // The entrance plays from 0 to its end.
  enterCtrl_->forward(0);
}

void SuitSelectPrompt::cacheAskerForExit() {
  if (!options_.askerKey) return;
  // Fills in only the points that are missing, for example when the entrance was skipped, so the
  // exit can still return to the asker.
  if (!askerPoint_) {
    if (const std::optional<QPointF> asker = centerInOverlay(*options_.askerKey)) {
      askerPoint_ = *asker + QPointF(0, -kChipRise);
    }
  }
  if (!panelCenter_) panelCenter_ = centerInOverlay(panelKey_);
}

std::optional<QPointF> SuitSelectPrompt::centerInOverlay(const LocatorKey& key) const {
  const std::optional<QRectF> rect = LocatorRegistry::instance().rectIn(key, this);
  if (!rect) return std::nullopt;
  return rect->center();
}

std::optional<QRectF> SuitSelectPrompt::measuringBox() const {
  // The overlay key's rect is preferred, then the prompt's own rect when shown with a size; no box
  // makes a pick report at once.
  if (const std::optional<QRectF> box = LocatorRegistry::instance().rectIn(overlayKey_, this)) return box;
  if (isVisible() && width() > 0 && height() > 0) return QRectF(rect());
  return std::nullopt;
}

QPointF SuitSelectPrompt::badgeTarget(const QRectF& box) const {
  if (options_.badgeKey) {
    if (const std::optional<QPointF> badge = centerInOverlay(*options_.badgeKey)) return *badge;
  }
  // Without a badge position the flight aims at the top centre: a 400 × 800 box gives (200, 96).
  return QPointF(box.width() / 2, 0.12 * box.height());
}

void SuitSelectPrompt::pickSuit(Suit suit) {
  // A disallowed suit is ignored without reporting.
  if (options_.isAllowed(suit)) pick(Target{suit, {}});
}

void SuitSelectPrompt::pickDefer(int position) {
  // Only 11 and 13 are accepted, and only when a defer callback exists.
  if (options_.onDefer && (position == 11 || position == 13)) pick(Target{{}, position});
}

// A pick flies from its card or button to the badge; one whose geometry
// cannot be measured is reported at once.
void SuitSelectPrompt::pick(const Target& target) {
  // At most one pick per prompt, and none while the panel is still flying in.
  if (isPicked() || reported_ || isEntering()) return;
  const std::optional<QRectF> box = measuringBox();
  if (!box) {
    report(target);
    return;
  }
  cacheAskerForExit();
  const std::optional<QPointF> from =
      centerInOverlay(target.suit ? slotKey(*target.suit) : deferKey(target.defer.value_or(11)));
  if (!from) {
    report(target);
    return;
  }
  pickedSuit_ = target.suit;
  pickedDefer_ = target.defer;
  startFlight(*from, badgeTarget(*box));
}

void SuitSelectPrompt::startFlight(QPointF from, QPointF to) {
  flightFrom_ = from;
  flightTo_ = to;
  // Clears press, hover and cursor so no button looks pressed while the choice flies, then
  // restarts the pick from 0.
  pressed_.reset();
  hoveredDefer_.reset();
  unsetCursor();
  update();
  ctrl_->forward(0);
}

void SuitSelectPrompt::finishPick() {
  // Reports only if nothing was reported yet, so the completion signal cannot report twice.
  if (!reported_ && isPicked()) report(Target{pickedSuit_, pickedDefer_});
}

// Marks the prompt reported before telling its owner, who may remove it from
// inside the call; nothing of the prompt is touched afterwards.
void SuitSelectPrompt::report(const Target& target) {
  reported_ = true;
  if (target.suit) {
    // The callback is copied first, so it stays alive even if the owner destroys the prompt, and
    // with it options_, during the call.
    const std::function<void(Suit)> onSuit = options_.onSuit;
    if (onSuit) onSuit(*target.suit);
  } else if (target.defer) {
    const std::function<void(int)> onDefer = options_.onDefer;
    if (onDefer) onDefer(*target.defer);
  }
}

// --- pointer ------------------------------------------------------------------------

bool SuitSelectPrompt::acceptsTaps() const { return measured_ && !isEntering() && !isPicked() && !reported_; }

std::optional<SuitSelectPrompt::Target> SuitSelectPrompt::targetAt(QPointF point) const {
  // The same acceptance rule gates hover, press and release. Disallowed suits are never targets,
  // and the cards are tested before the defer buttons.
  if (!acceptsTaps()) return std::nullopt;
  const SuitPromptLayout lay = currentLayout();
  for (std::size_t i = 0; i < kSlotOrder.size(); ++i) {
    if (options_.isAllowed(kSlotOrder[i]) && lay.slots[i].contains(point)) return Target{kSlotOrder[i], {}};
  }
  if (options_.onDefer) {
    if (lay.defer11 && lay.defer11->contains(point)) return Target{{}, 11};
    if (lay.defer13 && lay.defer13->contains(point)) return Target{{}, 13};
  }
  return std::nullopt;
}

void SuitSelectPrompt::updateCursor(QPointF point) {
  const std::optional<Target> target = targetAt(point);
  // Only defer buttons have a hover look; a card target just changes the cursor.
  const std::optional<int> hovered = target && target->defer ? target->defer : std::nullopt;
  if (hovered != hoveredDefer_) {
    hoveredDefer_ = hovered;
    update();
  }
  if (target) {
    setCursor(Qt::PointingHandCursor);
  } else {
    unsetCursor();
  }
}

void SuitSelectPrompt::mousePressEvent(QMouseEvent* event) {
  // Other buttons and misses are ignored, so the event reaches the widgets beneath the overlay.
  if (event->button() != Qt::LeftButton) return event->ignore();
  pressed_ = targetAt(event->position());
  if (!pressed_) return event->ignore();
  update();
  event->accept();
}

void SuitSelectPrompt::mouseMoveEvent(QMouseEvent* event) {
  updateCursor(event->position());
  // Ignored after updating the cursor, so moves still reach the parent.
  event->ignore();
}

void SuitSelectPrompt::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return event->ignore();
  // The press is cleared before anything else, so the button is drawn released even if the pick
  // reports at once.
  const Target pressed = *pressed_;
  pressed_.reset();
  update();
  const std::optional<Target> released = targetAt(event->position());
  event->accept();
  // A tap needs the release on the same target as the press; releasing elsewhere cancels it.
  if (!released || released->suit != pressed.suit || released->defer != pressed.defer) return;
  // The pick may report at once (animations off), and the owner may then
  // remove the prompt: nothing of it is touched after the pick.
  if (pressed.suit) {
    pickSuit(*pressed.suit);
  } else if (pressed.defer) {
    pickDefer(*pressed.defer);
  }
}

void SuitSelectPrompt::leaveEvent(QEvent* event) {
  if (hoveredDefer_) {
    hoveredDefer_.reset();
    update();
  }
  QWidget::leaveEvent(event);
}

void SuitSelectPrompt::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Painting goes through the static paint with a fresh moment snapshot, so it draws exactly what
  // the static functions compute.
  paint(painter, options_, QSizeF(size()), GameLayout::of(this), moment(), panelForm_);
}

}  // namespace zolv
