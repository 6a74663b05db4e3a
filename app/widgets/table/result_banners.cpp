/*
 * Builds and shows the banners that end a round or a match. A banner is a BannerColumn of lines
 * (text, a sweep score, buttons) assembled with the banner helpers, and each line is spaced by the
 * kinds of its neighbours. ResultBanner takes a column plus one action per line, fits it into the
 * free room by shrinking and moving it, and keeps the scaled copy it shows. Once the entrance or
 * the sweep celebration settles, live button widgets go over the button lines. RoundOverBanner and
 * MatchOverBanner turn game inputs into columns and actions for setColumn.
 */
#include "widgets/table/result_banners.h"

#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <utility>

#include "widgets/paint/theme.h"
#include "widgets/paint/blur_effects.h"
#include "widgets/paint/curves.h"
#include "widgets/table/felt_prompt_backdrop.h"

namespace zolv {

namespace {

// The banners' type scale.
const fonts::TextStyle kCaption{12, 800, false, 1.3, 2.4};
const fonts::TextStyle kTitle{40, 900, false, 1.1, 0};
const fonts::TextStyle kEffect{34, 900, false, 1.15, 0};
const fonts::TextStyle kScore{30, 800, false, 1.2, 0};
const fonts::TextStyle kDetail{14, 600, false, 1.35, 0};
const fonts::TextStyle kReached{15, 700, false, 1.35, 0};
const fonts::TextStyle kWinners{12, 600, false, 1.35, 0};
constexpr double kWinnersMaxWidth = 280;
constexpr double kTitleGlowBlur = 22;

// append picks a line's gap from its kind and the kind of the line before. Text after text gets 6,
// the first button after text 18, a button after a button 10, and text after buttons 14.
constexpr double kGapText = 6;
constexpr double kGapFirstButton = 18;
constexpr double kGapButton = 10;
constexpr double kGapAfterButtons = 14;

const QString kEnDashSpaced = QStringLiteral(" \u2013 ");

BannerLine textLine(QString text, fonts::TextStyle style, QColor color, bool glow = false) {
  BannerLine line;
  line.kind = BannerLine::Kind::text;
  line.text = std::move(text);
  line.style = style;
  line.color = std::move(color);
  line.glow = glow;
  return line;
}

// The label is also copied into line.text, which rebuildButtons compares and texts() reports.
BannerLine buttonLine(BannerLine::ButtonRole role, ChromeButtonOptions options) {
  BannerLine line;
  line.kind = BannerLine::Kind::button;
  line.role = role;
  line.text = options.label;
  line.button = std::move(options);
  return line;
}

// A pill button: a 999 corner radius, horizontal padding only, a centred label and no expanding.
// Example: the primary pill is 44 high with 28 padding on each side.
ChromeButtonOptions pill(QString label, double height, double padX, std::optional<QColor> color, double fontSize,
                         int weight) {
  ChromeButtonOptions o;
  o.label = std::move(label);
  o.height = height;
  o.borderRadius = 999;
  o.padding = QMarginsF(padX, 0, padX, 0);
  o.labelColor = std::move(color);
  o.expand = false;
  o.alignment = Qt::AlignCenter;
  o.fontSize = fontSize;
  o.fontWeight = weight;
  return o;
}

// Paints one line with its box's top-left as the origin. When skipButton is set, a button line is
// left to the live widget over it.
void paintLine(QPainter& painter, const BannerLine& line, const QRectF& box, bool skipButton,
               blur::BackdropBlurCache* glassCache) {
  switch (line.kind) {
    case BannerLine::Kind::text: {
      const QString shown = BannerColumn::shownText(line);
      if (line.glow) {
        // The outline from unitPath is scaled by size / 100 and moved down to the baseline. Letter
        // spacing is divided by that factor first, so it comes out at its true value after the
        // scale. Example: a 40-pixel title uses 0.4.
        const fonts::TextBox tb = fonts::measure(shown, line.style);
        const double k = line.style.size / 100.0;
        QTransform t;
        t.translate(box.left(), box.top() + tb.baseline);
        t.scale(k, k);
        const QPainterPath path = t.map(fonts::unitPath(shown, line.style.weight, line.style.italic,
                                                        line.style.letterSpacing / k));
        // The blur radius grows with line.scale, so a shrunk title keeps a matching glow. The glow
        // is painted at half the line's alpha, before the text itself.
        blur::fillBlurredPath(painter, path, withAlpha(line.color, 0.5), blur::radiusToSigma(kTitleGlowBlur * line.scale));
      }
      fonts::paint(painter, shown, line.style, box.topLeft(), line.color);
      return;
    }
    case BannerLine::Kind::sweepScore:
      painter.save();
      // SweepScore paints at its natural size, so the line's scale goes on the painter; lineSize
      // multiplies its size by the same scale.
      painter.translate(box.topLeft());
      painter.scale(line.scale, line.scale);
      SweepScore::paint(painter, line.ours, line.theirs);
      painter.restore();
      return;
    case BannerLine::Kind::button:
      if (skipButton) return;
      painter.save();
      painter.translate(box.topLeft());
      // A close button has no label, so its cross is painted here, as in the live widget.
      PhysicalButton::paint(painter, box.size(), line.button, ChromeButtonLook{}, glassCache);
      if (line.role == BannerLine::ButtonRole::close) ResultDismissButton::paintGlyph(painter, box.size());
      painter.restore();
      return;
  }
}

}  // namespace

// --- the column pieces ---------------------------------------------------

namespace banner {

// A win takes teamColor(0) and a loss teamColor(1).
QColor resultColor(bool won) { return teamColor(won ? 0 : 1); }

// Maps a role to its type style. Titles and effects glow, and winners lines are elided at 280
// pixels.
BannerLine text(QString text, TextRole role, QColor color) {
  switch (role) {
    case TextRole::caption:
      return textLine(std::move(text), kCaption, std::move(color));
    case TextRole::title:
      return textLine(std::move(text), kTitle, std::move(color), true);
    case TextRole::effect:
      return textLine(std::move(text), kEffect, std::move(color), true);
    case TextRole::score:
      return textLine(std::move(text), kScore, std::move(color));
    case TextRole::detail:
      return textLine(std::move(text), kDetail, std::move(color));
    case TextRole::reached:
      return textLine(std::move(text), kReached, std::move(color));
    case TextRole::winners: {
      BannerLine line = textLine(std::move(text), kWinners, std::move(color));
      line.maxWidth = kWinnersMaxWidth;
      return line;
    }
  }
  // Reached only for a role value outside the enumerators; it falls back to the detail style.
  return textLine(std::move(text), kDetail, std::move(color));
}

// The first line gets no gap, and each later line gets one chosen from its kind and the previous
// line's kind. Example: title, score, share, close give gaps 0, 6, 18, 10.
void append(BannerColumn& column, BannerLine line) {
  if (!column.lines.empty()) {
    const bool prevButton = column.lines.back().kind == BannerLine::Kind::button;
    const bool button = line.kind == BannerLine::Kind::button;
    line.gapBefore = button ? (prevButton ? kGapButton : kGapFirstButton) : (prevButton ? kGapAfterButtons : kGapText);
  }
  column.lines.push_back(std::move(line));
}

void appendShareAndClose(BannerColumn& column, bool hasShare, QColor shareColor) {
  // Share is optional and comes first. Close therefore follows share at the button gap, or text at
  // the first-button gap.
  if (hasShare) append(column, buttonLine(BannerLine::ButtonRole::share, ResultShareButton::optionsFor(shareColor)));
  append(column, buttonLine(BannerLine::ButtonRole::close, ResultDismissButton::options()));
}

void appendMatchHeading(BannerColumn& column, bool won) {
  append(column, text(QStringLiteral("MATCH COMPLETE"), TextRole::caption, QColor::fromRgba(palette::textSecondary)));
  append(column, text(won ? QStringLiteral("You Win!") : QStringLiteral("You Lose"), TextRole::title, resultColor(won)));
}

// Share is always added here, then the primary pill (44 high) and, when asked, a smaller Back to
// Home pill (36 high) with no label colour of its own.
void appendMatchButtons(BannerColumn& column, QColor shareColor, const QString& primaryLabel, bool hasSecondary) {
  append(column, buttonLine(BannerLine::ButtonRole::share, ResultShareButton::optionsFor(shareColor)));
  append(column, buttonLine(BannerLine::ButtonRole::primary,
                            pill(primaryLabel, 44, 28, QColor::fromRgba(palette::textPrimary), 15, 800)));
  if (hasSecondary) {
    append(column, buttonLine(BannerLine::ButtonRole::secondary,
                              pill(QStringLiteral("Back to Home"), 36, 18, std::nullopt, 13, 700)));
  }
}

// Returns one action per line, aligned with column.lines by index; lines that are not buttons get
// an empty action. ResultBanner relies on this alignment when it gives each button widget its
// action.
std::vector<BannerAction> actionsFor(const BannerColumn& column, const BannerAction& share, const BannerAction& close,
                                     const BannerAction& primary, const BannerAction& secondary) {
  std::vector<BannerAction> actions(column.lines.size());
  for (std::size_t i = 0; i < column.lines.size(); ++i) {
    if (column.lines[i].kind != BannerLine::Kind::button) continue;
    switch (column.lines[i].role) {
      case BannerLine::ButtonRole::share:
        actions[i] = share;
        break;
      case BannerLine::ButtonRole::close:
        actions[i] = close;
        break;
      case BannerLine::ButtonRole::primary:
        actions[i] = primary;
        break;
      case BannerLine::ButtonRole::secondary:
        actions[i] = secondary;
        break;
    }
  }
  return actions;
}

}  // namespace banner

// --- buttons ---------------------------------------------------------------

ResultButton::ResultButton(BannerAction action, ChromeButtonOptions options, bool busy, QWidget* parent,
                           FrameClock* clock)
    : ChromeSecondaryButton([this] { fire(); }, std::move(options), parent, clock), action_(std::move(action)) {
  // Going through setBusy means a button built busy starts without mouse input or focus.
  setBusy(busy);
}

// A busy button lets mouse events through to what is below and leaves the focus chain; fire checks
// busy_ as well.
void ResultButton::setBusy(bool busy) {
  busy_ = busy;
  setAttribute(Qt::WA_TransparentForMouseEvents, busy);
  setFocusPolicy(busy ? Qt::NoFocus : Qt::StrongFocus);
}

void ResultButton::fire() {
  if (busy_ || !action_) return;
  action_();
}

// Share is a 40-high pill with 22 padding, its label tinted with the given colour.
ChromeButtonOptions ResultShareButton::optionsFor(QColor color) {
  return pill(QStringLiteral("Share"), 40, 22, std::move(color), 15, 800);
}

ResultShareButton::ResultShareButton(BannerAction onShare, QColor color, bool busy, QWidget* parent, FrameClock* clock)
    : ResultShareButton(std::move(onShare), optionsFor(std::move(color)), busy, parent, clock) {}

ResultShareButton::ResultShareButton(BannerAction onShare, ChromeButtonOptions options, bool busy, QWidget* parent,
                                     FrameClock* clock)
    : ResultButton(std::move(onShare), std::move(options), busy, parent, clock) {}

// The close button is a pill without a label, sized like the share pill; its cross comes from
// paintGlyph.
ChromeButtonOptions ResultDismissButton::options() { return pill(QString(), 40, 22, std::nullopt, 15, 800); }

ResultDismissButton::ResultDismissButton(BannerAction onClose, bool busy, QWidget* parent, FrameClock* clock,
                                         std::optional<ChromeButtonOptions> sized)
    : ResultButton(std::move(onClose), sized.value_or(options()), busy, parent, clock) {
  // With no visible label, the accessible name is set here.
  setAccessibleName(QStringLiteral("Close"));
}

// Example: a 30-high button gives k = 0.75, arms reaching 4.125 each way from the centre, and a
// 1.5 pen.
void ResultDismissButton::paintGlyph(QPainter& painter, QSizeF size) {
  // The standard close glyph: two crossed strokes with round caps, sized
  // with the button (40 high at its design size).
  const double k = size.height() / 40;
  const double kHalf = 5.5 * k;
  const QPointF c(size.width() / 2, size.height() / 2);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(QColor::fromRgba(palette::textSecondary), 2.0 * k, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(c + QPointF(-kHalf, -kHalf), c + QPointF(kHalf, kHalf));
  painter.drawLine(c + QPointF(kHalf, -kHalf), c + QPointF(-kHalf, kHalf));
  painter.restore();
}

// The glyph is painted after the base button, so it lies on its face.
void ResultDismissButton::paintEvent(QPaintEvent* event) {
  ResultButton::paintEvent(event);
  QPainter painter(this);
  ResultDismissButton::paintGlyph(painter, QSizeF(size()));
}

// --- the column ------------------------------------------------------------

QString BannerColumn::shownText(const BannerLine& line) {
  // Lines with a maxWidth above 0 are elided to that width. Measuring and painting both go through
  // here, so they agree.
  return line.maxWidth > 0 ? fonts::elided(line.text, line.style, line.maxWidth) : line.text;
}

// Text lines measure their shown text. Button lines measure the label in the button's font, add
// the padding and take the fixed height when one is set; a button is never narrower than tall.
QSizeF BannerColumn::lineSize(const BannerLine& line) {
  switch (line.kind) {
    case BannerLine::Kind::text: {
      const fonts::TextBox box = fonts::measure(shownText(line), line.style);
      return QSizeF(box.width, box.height);
    }
    case BannerLine::Kind::sweepScore:
      return SweepScore::size(line.ours, line.theirs) * line.scale;
    case BannerLine::Kind::button: {
      const fonts::TextBox label =
          fonts::measure(line.button.label, fonts::TextStyle{line.button.fontSize, line.button.fontWeight});
      const double width = label.width + line.button.padding.left() + line.button.padding.right();
      const double height = line.button.height.value_or(label.height + line.button.padding.top() +
                                                        line.button.padding.bottom());
      return QSizeF(std::max(width, height), height);
    }
  }
  return {};
}

// Each box is centred across the widest line and follows the previous one after its gapBefore. The
// vector is aligned with lines by index, with positions relative to the column's top-left.
std::vector<QRectF> BannerColumn::boxes() const {
  const double width = size().width();
  std::vector<QRectF> out;
  double y = 0;
  for (const BannerLine& line : lines) {
    y += line.gapBefore;
    const QSizeF s = lineSize(line);
    out.emplace_back(QPointF((width - s.width()) / 2, y), s);
    y += s.height();
  }
  return out;
}

// Scales each size of each line by k alike, button height, padding and font included; k = 1
// returns an unchanged copy.
BannerColumn BannerColumn::scaled(double k) const {
  BannerColumn out = *this;
  if (k == 1) return out;
  for (BannerLine& line : out.lines) {
    line.scale *= k;
    line.gapBefore *= k;
    line.maxWidth *= k;
    line.style.size *= k;
    line.style.letterSpacing *= k;
    if (line.kind == BannerLine::Kind::button) {
      if (line.button.height) *line.button.height *= k;
      const QMarginsF& pad = line.button.padding;
      line.button.padding = QMarginsF(pad.left() * k, pad.top() * k, pad.right() * k, pad.bottom() * k);
      line.button.fontSize *= k;
    }
  }
  return out;
}

// Like scaled, but text sizes and button heights and fonts stop at their floors (kMinCaption,
// kMinText, kMinButtonHeight), while gaps and the sweep score follow k fully.
BannerColumn BannerColumn::legible(double k) const {
  BannerColumn out = *this;
  if (k == 1) return out;
  // A floor never lifts a line above its own size.
  const auto floored = [k](double size, double floor) { return std::max(size * k, std::min(size, floor)); };
  for (BannerLine& line : out.lines) {
    line.gapBefore *= k;
    switch (line.kind) {
      case BannerLine::Kind::text: {
        // Spaced small capitals read at a smaller size than plain text.
        const double floor = line.style.letterSpacing > 0 ? kMinCaption : kMinText;
        // f is this line's own factor; scale and maxWidth follow it, so the glow and the elision
        // width keep pace with the text.
        const double f = floored(line.style.size, floor) / line.style.size;
        line.scale *= f;
        line.maxWidth *= f;
        line.style.size *= f;
        line.style.letterSpacing *= f;
        break;
      }
      case BannerLine::Kind::sweepScore:
        line.scale *= k;
        break;
      case BannerLine::Kind::button: {
        double f = k;
        // With a fixed height, that height's floor sets f; without one, f stays k.
        if (line.button.height) {
          const double h = *line.button.height;
          f = floored(h, kMinButtonHeight) / h;
          *line.button.height = h * f;
        }
        const double font = line.button.fontSize;
        // Horizontal padding follows the font factor and vertical padding the height factor, so a
        // label held at its floor keeps its side room. A fontSize of 0 or below follows f.
        const double fontF = font > 0 ? floored(font, kMinText) / font : f;
        line.button.fontSize = font * fontF;
        const QMarginsF& pad = line.button.padding;
        line.button.padding = QMarginsF(pad.left() * fontF, pad.top() * f, pad.right() * fontF, pad.bottom() * f);
        line.scale *= f;
        break;
      }
    }
  }
  return out;
}

// The natural size: the widest line, and the sum of every line's height and gap before it.
QSizeF BannerColumn::size() const {
  double width = 0;
  double height = 0;
  for (const BannerLine& line : lines) {
    const QSizeF s = lineSize(line);
    width = std::max(width, s.width());
    height += line.gapBefore + s.height();
  }
  return QSizeF(width, height);
}

void BannerColumn::paint(QPainter& painter, const std::vector<bool>& skipButtons,
                         std::vector<blur::BackdropBlurCache>* glassCaches) const {
  const std::vector<QRectF> rects = boxes();
  // Whenever the count differs, the caches are reset to one per line, so index i belongs to line
  // i.
  if (glassCaches != nullptr && glassCaches->size() != lines.size()) glassCaches->assign(lines.size(), {});
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // skipButtons may be shorter than lines; missing entries count as false, and the button is
    // painted.
    paintLine(painter, lines[i], rects[i], i < skipButtons.size() && skipButtons[i],
              glassCaches != nullptr ? &(*glassCaches)[i] : nullptr);
  }
}

// Renders at deviceScale into a transparent image of at least 1 × 1 pixel, with sizes rounded up.
// The device pixel ratio set afterwards lets the image be drawn back in logical units.
QImage BannerColumn::toImage(double deviceScale) const {
  const QSizeF s = size();
  QImage image(std::max(1, static_cast<int>(std::ceil(s.width() * deviceScale))),
               std::max(1, static_cast<int>(std::ceil(s.height() * deviceScale))), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(deviceScale, deviceScale);
    paint(painter);
  }
  image.setDevicePixelRatio(deviceScale);
  return image;
}

namespace entrance {

// v is clamped to 0..1, and the fade is full once v reaches 0.14. Example: v = 0.07 gives eased
// progress of 0.5.
double opacity(double v) {
  return curves::easeOut().valueForProgress(std::clamp(std::clamp(v, 0.0, 1.0) / 0.14, 0.0, 1.0));
}

// Grows from 0.94 to 1 together with the fade.
double scale(double v) { return 0.94 + 0.06 * opacity(v); }

}  // namespace entrance

// --- the shared body -------------------------------------------------------

ResultBanner::ResultBanner(QWidget* parent, FrameClock* clock) : QWidget(parent), clock_(clock) {}

ResultBanner::~ResultBanner() = default;

// One string per line: the shown text, the sweep score as ours and theirs joined by a dash, or a
// button's label.
QStringList ResultBanner::texts() const {
  QStringList out;
  for (const BannerLine& line : column_.lines) {
    if (line.kind == BannerLine::Kind::text) out << BannerColumn::shownText(line);
    else if (line.kind == BannerLine::Kind::sweepScore)
      out << QString::number(line.ours) + QStringLiteral("\u2013") + QString::number(line.theirs);
    else out << line.text;
  }
  return out;
}

// Compares the full text, not the elided text on show.
const BannerLine* ResultBanner::lineWithText(const QString& text) const {
  for (const BannerLine& line : column_.lines) {
    if (line.kind == BannerLine::Kind::text && line.text == text) return &line;
  }
  return nullptr;
}

// buttons_ is indexed like the lines, so the first button line of the role gives its widget. The
// result is null if there is none or the widget is gone.
ResultButton* ResultBanner::button(BannerLine::ButtonRole role) const {
  for (std::size_t i = 0; i < column_.lines.size(); ++i) {
    const BannerLine& line = column_.lines[i];
    if (line.kind == BannerLine::Kind::button && line.role == role) return buttons_[i].data();
  }
  return nullptr;
}

// The column at natural scale with the backdrop's padding around it, plus 2 pixels.
QSize ResultBanner::sizeHint() const {
  const QSizeF s = column_.size();
  return QRectF(QPointF(), s).marginsAdded(FeltPromptBackdrop::kPadding).size().toSize() + QSize(2, 2);
}

// Replaces the column, actions, entrance and busy state together, then places and rebuilds.
// updateGeometry follows because sizeHint depends on column_.
void ResultBanner::setColumn(BannerColumn column, std::vector<BannerAction> actions, std::optional<double> entrance,
                             bool busy) {
  column_ = std::move(column);
  actions_ = std::move(actions);
  entrance_ = entrance;
  busy_ = busy;
  applyColumn();
  updateGeometry();
  update();
}

void ResultBanner::setRoom(BannerRoom room) {
  // An equal room changes nothing, so callers can resend it at each layout.
  if (room == room_) return;
  room_ = std::move(room);
  applyColumn();
  update();
}

// The order matters. place settles scale_, legible_ and centre_, and shown_ is built from them.
// rebuildButtons needs the previous shown_ to reuse widgets. placeChildren then puts the buttons
// over shown_'s boxes.
void ResultBanner::applyColumn() {
  place();
  BannerColumn previous = std::move(shown_);
  shown_ = columnAt(scale_, legible_);
  rebuildButtons(previous);
  if (celebration_) {
    // Clearing the image makes the pre-settle content render again from the new shown_.
    contentImage_ = QImage();
    celebration_->setPlace(SweepCardPlace{centre_, scale_});
    celebration_->setContent(shown_.size(), [this](QPainter& painter) {
      if (!celebration_->settled()) {
        // Under the slam the column only fades and shakes: draw it from one
        // image made at the painter's scale.
        const double scale = std::max(0.01, std::sqrt(std::abs(painter.deviceTransform().determinant())));
        if (contentImage_.isNull() || std::abs(contentImage_.devicePixelRatio() - scale) > 1e-6) {
          contentImage_ = shown_.toImage(scale);
        }
        painter.drawImage(QRectF(QPointF(), shown_.size()), contentImage_);
        return;
      }
      // Once settled, visible button widgets paint themselves, so their lines are skipped here.
      std::vector<bool> skip(buttons_.size());
      for (std::size_t i = 0; i < buttons_.size(); ++i) skip[i] = buttons_[i] && !buttons_[i]->isHidden();
      shown_.paint(painter, skip, &glassCaches_);
    });
  }
  placeChildren();
  Q_EMIT placed();
}

void ResultBanner::rebuildButtons(const BannerColumn& previous) {
  // Keep a live button whose line is unchanged (a new beat resends the same
  // inputs): its hover and press survive, and only its action and busy flag
  // follow the new inputs.
  std::vector<QPointer<ResultButton>> kept(shown_.lines.size());
  for (std::size_t i = 0; i < shown_.lines.size(); ++i) {
    const BannerLine& line = shown_.lines[i];
    if (line.kind != BannerLine::Kind::button) continue;
    BannerAction action = i < actions_.size() ? actions_[i] : BannerAction{};
    for (std::size_t j = 0; j < previous.lines.size() && j < buttons_.size(); ++j) {
      const BannerLine& old = previous.lines[j];
      // A match needs the same role, label and scale. The widget found is taken out of buttons_,
      // so no widget serves two lines.
      if (!buttons_[j] || old.role != line.role || old.text != line.text || old.scale != line.scale) continue;
      kept[i] = buttons_[j];
      buttons_[j] = nullptr;
      break;
    }
    if (kept[i]) {
      kept[i]->setAction(std::move(action));
      kept[i]->setBusy(busy_);
      continue;
    }
    // Close receives the line's options, so its size follows the scaled line.
    switch (line.role) {
      case BannerLine::ButtonRole::share:
        kept[i] = new ResultShareButton(std::move(action), line.button, busy_, this, clock_);
        break;
      case BannerLine::ButtonRole::close:
        kept[i] = new ResultDismissButton(std::move(action), busy_, this, clock_, line.button);
        break;
      default:
        kept[i] = new ResultButton(std::move(action), line.button, busy_, this, clock_);
        break;
    }
    // New buttons start hidden; placeChildren shows them once the banner has settled.
    kept[i]->hide();
  }
  // Each old widget not reused is deleted; deleting a null pointer does nothing.
  for (QPointer<ResultButton>& old : buttons_) delete old.data();
  buttons_ = std::move(kept);
}

// The previous celebration is deleted. The new one covers the whole banner, lies below the button
// widgets, and re-places the buttons at each change of its settled state.
void ResultBanner::setCelebration(SweepCelebration* celebration) {
  if (celebration_ == celebration) return;
  delete celebration_.data();
  celebration_ = celebration;
  if (celebration_) {
    celebration_->setGeometry(rect());
    celebration_->lower();
    celebration_->show();
    connect(celebration_, &SweepCelebration::settledChanged, this, [this] { placeChildren(); });
  }
}

bool ResultBanner::settled() const {
  if (celebration_) return celebration_->settled();
  // With no celebration, a banner without an entrance is settled at once; with an entrance, it is
  // settled when the fade is complete (v at 0.14 or past).
  return !entrance_ || entrance::opacity(*entrance_) >= 1;
}

QRectF ResultBanner::columnRect() const {
  if (celebration_) return celebration_->contentRect();
  const QSizeF s = shown_.size();
  // Centred on the centre place chose, or on the widget's middle when none was set.
  return QRectF(centre_.value_or(centredAt()) - QPointF(s.width() / 2, s.height() / 2), s);
}

QPointF ResultBanner::centredAt() const { return QPointF(width() / 2.0, height() / 2.0); }

BannerColumn ResultBanner::columnAt(double k, bool legible) const {
  return legible ? column_.legible(k) : column_.scaled(k);
}

// Line boxes, plus the emblem when there is a celebration, for a column at scale k centred at
// centre; place tests these against the keep-off boxes.
std::vector<QRectF> ResultBanner::piecesAt(double k, QPointF centre, bool legible) const {
  const BannerColumn column = columnAt(k, legible);
  std::vector<QRectF> out = column.boxes();
  QRectF content;
  if (celebration_) {
    const SweepCardPlace place{centre, k};
    const QSizeF area(size());
    // With a celebration, the content rect comes from the celebration's own layout for this place
    // and column size.
    content = SweepCelebration::contentRectIn(area, celebration_->gKot(), column.size(), place);
    // The emblem as it shows, its glow included: a seat's name beside it
    // stays clear of the glow too.
    out.push_back(SweepCelebration::emblemShownRectIn(area, celebration_->gKot(), column.size(), place)
                      .translated(-content.topLeft()));
  } else {
    const QSizeF s = column.size();
    content = QRectF(centre - QPointF(s.width() / 2, s.height() / 2), s);
  }
  for (QRectF& r : out) r.translate(content.topLeft());
  return out;
}

// Returns whether scale, legibility or centre changed. Places are cached by key: column size,
// widget size, celebration kind (0 none, 1 plain, 2 gKot) and room, so unchanged inputs return at
// once. Otherwise the search starts at full size, legible and centred, and keeps that when nothing
// is kept off or it is already clear.
bool ResultBanner::place() {
  constexpr double kGap = 8;  // between a line and what it keeps off
  constexpr double kScaleStep = 0.025;
  const QSizeF area(size());
  const PlaceKey key{column_.size(), area, celebration_ ? (celebration_->gKot() ? 2 : 1) : 0, room_};
  if (placedFor_ && *placedFor_ == key) return false;
  placedFor_ = key;
  const double oldScale = scale_;
  const bool oldLegible = legible_;
  const std::optional<QPointF> oldCentre = centre_;
  // Compares with the values before this call, so a search that lands on the same place reports no
  // change.
  const auto changed = [&] { return scale_ != oldScale || legible_ != oldLegible || centre_ != oldCentre; };
  scale_ = 1;
  legible_ = true;
  centre_.reset();
  const auto clear = [this](const std::vector<QRectF>& pieces) {
    for (const QRectF& piece : pieces) {
      for (const QRectF& off : room_.keepOff) {
        if (piece.intersects(off.adjusted(-kGap, -kGap, kGap, kGap))) return false;
      }
    }
    return true;
  };
  const auto movedTo = [](std::vector<QRectF> pieces, QPointF at) {
    for (QRectF& piece : pieces) piece.translate(at);
    return pieces;
  };
  const QPointF natural = centredAt();
  if (room_.keepOff.empty() || area.isEmpty() || clear(piecesAt(1, natural, true))) return changed();
  // An empty room stands for the whole widget.
  const QRectF room = room_.room.isEmpty() ? QRectF(QPointF(), area) : room_.room;

  // The pieces about a centre at the origin, moved along the room's height
  // from the natural centre outward: the nearest free height wins.
  const auto down = [&](const std::vector<QRectF>& pieces, const QRectF& bounds) -> std::optional<QPointF> {
    // Steps are one pixel, trying above before below at each distance; a centre must keep the
    // bounds inside the room and clear every keep-off box.
    const double reach = std::max(natural.y() - room.top(), room.bottom() - natural.y());
    for (double d = 0; d <= reach; d += 1) {
      for (const double y : {natural.y() - d, natural.y() + d}) {
        const QPointF at(natural.x(), y);
        if (room.contains(bounds.translated(at)) && clear(movedTo(pieces, at))) return at;
      }
    }
    return std::nullopt;
  };
  // The same across the room as well: the nearest free height at the least
  // distance from the middle.
  const auto across = [&](const std::vector<QRectF>& pieces, const QRectF& bounds) -> std::optional<QPointF> {
    // lowest and highest bound the centre's y for which the bounds stay inside the room
    // vertically.
    const double lowest = room.top() - bounds.top();
    const double highest = room.bottom() - bounds.bottom();
    if (highest < lowest) return std::nullopt;
    const double reach = std::max(natural.x() - room.left(), room.right() - natural.x());
    std::vector<std::pair<double, double>> blocked;
    for (double d = 0; d <= reach; d += 1) {
      for (const int side : {-1, 1}) {
        // At d = 0 the middle is tried once; at each later distance, left comes before right.
        if (d == 0 && side > 0) break;
        const double x = natural.x() + side * d;
        if (bounds.left() + x < room.left() || bounds.right() + x > room.right()) continue;
        // The heights at which a piece meets a box it keeps off, with half a
        // pixel to spare.
        blocked.clear();
        for (const QRectF& piece : pieces) {
          for (const QRectF& off : room_.keepOff) {
            const QRectF o = off.adjusted(-kGap, -kGap, kGap, kGap);
            // A piece that misses the widened box horizontally at this x cannot meet it at any
            // height.
            if (piece.left() + x >= o.right() || piece.right() + x <= o.left()) continue;
            // A piece centred at y meets o when y lies between o.top − piece.bottom and o.bottom −
            // piece.top. Example: a piece from −20 to 20 and a widened box from 100 to 140 block y
            // from 79.5 to 160.5.
            blocked.emplace_back(o.top() - piece.bottom() - 0.5, o.bottom() - piece.top() + 0.5);
          }
        }
        std::sort(blocked.begin(), blocked.end());
        std::vector<std::pair<double, double>> merged;
        for (const auto& span : blocked) {
          // Sorted by start, overlapping spans join into disjoint blocked spans.
          if (!merged.empty() && span.first <= merged.back().second) {
            merged.back().second = std::max(merged.back().second, span.second);
          } else {
            merged.push_back(span);
          }
        }
        std::optional<double> best;
        // A candidate must lie within lowest..highest and not strictly inside a blocked span. Span
        // edges are allowed, as they sit half a pixel off the box; the candidate nearest the
        // natural height wins.
        const auto consider = [&](double y) {
          if (y < lowest || y > highest) return;
          for (const auto& [from, to] : merged) {
            if (y > from && y < to) return;
          }
          if (!best || std::abs(y - natural.y()) < std::abs(*best - natural.y())) best = y;
        };
        // The free height nearest the natural one is the natural height itself (clamped to the
        // range), or an end of the range, or an edge of a blocked span, so these candidates
        // suffice.
        consider(std::clamp(natural.y(), lowest, highest));
        consider(lowest);
        consider(highest);
        for (const auto& [from, to] : merged) {
          consider(from);
          consider(to);
        }
        // clear checks the moved pieces against every box once more before the place is taken.
        if (best && clear(movedTo(pieces, QPointF(x, *best)))) return QPointF(x, *best);
      }
    }
    return std::nullopt;
  };

  // Only on the centre itself.
  const auto still = [&](const std::vector<QRectF>& pieces, const QRectF& bounds) -> std::optional<QPointF> {
    if (room.contains(bounds.translated(natural)) && clear(movedTo(pieces, natural))) return natural;
    return std::nullopt;
  };

  // First with the text and buttons kept legible while the rest shrinks;
  // only where that finds no place, the whole column alike. A room that
  // lets the column move across keeps it down the middle while it shows
  // large enough there.
  enum class Where { still, down, across };
  struct Pass {
    bool legible;
    double least;
    Where where;
  };
  std::vector<Pass> passes;
  // stayCentred tries only the centre itself. across first tries down to kMinCentredScale, then
  // across; otherwise only down is tried.
  if (room_.stayCentred) {
    passes = {{true, kMinLegibleScale, Where::still}, {false, kMinScale, Where::still}};
  } else if (room_.across) {
    passes = {{true, kMinCentredScale, Where::down}, {true, kMinLegibleScale, Where::across},
              {false, kMinScale, Where::across}};
  } else {
    passes = {{true, kMinLegibleScale, Where::down}, {false, kMinScale, Where::down}};
  }
  for (const Pass& pass : passes) {
    // Scales 1, 0.975, 0.95 and so on down to the pass's least; the 1e-9 lets the last step reach
    // least despite accumulated rounding.
    for (double k = 1; k >= pass.least - 1e-9; k -= kScaleStep) {
      // Pieces are computed about the origin, so each search only adds its candidate centre.
      const std::vector<QRectF> pieces = piecesAt(k, QPointF(), pass.legible);
      QRectF bounds;
      // bounds is the union of all pieces and is what the room checks use.
      for (const QRectF& piece : pieces) bounds |= piece;
      const std::optional<QPointF> at = pass.where == Where::still  ? still(pieces, bounds)
                                        : pass.where == Where::across ? across(pieces, bounds)
                                                                      : down(pieces, bounds);
      if (!at) continue;
      scale_ = k;
      legible_ = pass.legible;
      centre_ = *at;
      return changed();
    }
  }
  // Nowhere free: the smallest column in the room's middle (on its centre
  // where it stays there).
  scale_ = kMinScale;
  legible_ = false;
  centre_ = room_.stayCentred ? natural : QPointF(natural.x(), room.center().y());
  return changed();
}

// The emblem's shown rect, moved into the banner's coordinates by the celebration's position.
std::optional<QRectF> ResultBanner::emblemBox() const {
  if (!celebration_) return std::nullopt;
  return SweepCelebration::emblemShownRectIn(QSizeF(celebration_->size()), celebration_->gKot(), shown_.size(),
                                             celebration_->place())
      .translated(celebration_->pos());
}

// The shown column's line boxes in widget coordinates.
std::vector<QRectF> ResultBanner::lineBoxes() const {
  const QRectF area = columnRect();
  std::vector<QRectF> rects = shown_.boxes();
  for (QRectF& r : rects) r.translate(area.topLeft());
  return rects;
}

void ResultBanner::placeChildren() {
  const bool still = settled();
  const QRectF area = columnRect();
  const std::vector<QRectF> rects = shown_.boxes();
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    if (!buttons_[i]) continue;
    const QRectF r = rects[i].translated(area.topLeft());
    // Box edges are rounded to whole pixels for widget geometry.
    buttons_[i]->setGeometry(QRect(QPoint(static_cast<int>(std::lround(r.left())), static_cast<int>(std::lround(r.top()))),
                                   QSize(static_cast<int>(std::lround(r.width())),
                                         static_cast<int>(std::lround(r.height())))));
    // Until settled the buttons stay hidden, and the button lines are painted as images instead.
    buttons_[i]->setVisible(still);
    // Raised above the celebration, which setCelebration lowered.
    buttons_[i]->raise();
  }
  // The celebration repaints so its content picks up which buttons are now shown.
  if (celebration_) celebration_->update();
}

void ResultBanner::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The celebration spans the whole banner. applyColumn then re-places, since the widget size is
  // part of the place key.
  if (celebration_) celebration_->setGeometry(rect());
  applyColumn();
}

// Paints a column centred in an area with no widget involved.
void ResultBanner::paint(QPainter& painter, QSizeF area, const BannerColumn& column, std::optional<double> entrance,
                         const std::vector<bool>& skipButtons, std::vector<blur::BackdropBlurCache>* glassCaches) {
  const QSizeF s = column.size();
  paintAt(painter, QRectF(QPointF((area.width() - s.width()) / 2, (area.height() - s.height()) / 2), s), column,
          entrance, skipButtons, glassCaches);
}

void ResultBanner::paintAt(QPainter& painter, const QRectF& content, const BannerColumn& column,
                           std::optional<double> entrance, const std::vector<bool>& skipButtons,
                           std::vector<blur::BackdropBlurCache>* glassCaches) {
  // Nothing is drawn until the fade starts; the fade multiplies any opacity the painter already
  // has.
  const double opacity = entrance ? entrance::opacity(*entrance) : 1.0;
  if (opacity <= 0) return;
  const double scale = entrance ? entrance::scale(*entrance) : 1.0;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setOpacity(painter.opacity() * opacity);
  // The entrance scale applies about the content's centre, so the card grows in place.
  painter.translate(content.center());
  painter.scale(scale, scale);
  painter.translate(-content.center());
  // The backdrop surrounds the content by FeltPromptBackdrop::kPadding, the margin sizeHint also
  // adds.
  const QRectF card = content.marginsAdded(FeltPromptBackdrop::kPadding);
  painter.save();
  painter.translate(card.topLeft());
  FeltPromptBackdrop::paintAround(painter, card.size());
  painter.restore();
  painter.translate(content.topLeft());
  column.paint(painter, skipButtons, glassCaches);
  painter.restore();
}

void ResultBanner::paintEvent(QPaintEvent*) {
  if (celebration_) return;  // the celebration paints the whole banner
  QPainter painter(this);
  std::vector<bool> skip(buttons_.size());
  // Lines whose live button is shown are skipped, so they are not drawn twice.
  for (std::size_t i = 0; i < buttons_.size(); ++i) skip[i] = buttons_[i] && !buttons_[i]->isHidden();
  paintAt(painter, columnRect(), shown_, entrance_, skip, &glassCaches_);
}

// --- four-player -------------------------------------------------------------

RoundOverBanner::RoundOverBanner(RoundOverBannerInputs inputs, QWidget* parent, FrameClock* clock, BurstRandom random)
    : ResultBanner(parent, clock), inputs_(std::move(inputs)), random_(std::move(random)) {
  rebuild();
}

void RoundOverBanner::setInputs(RoundOverBannerInputs inputs) {
  inputs_ = std::move(inputs);
  rebuild();
}

// A seat's team is its low bit; for example, seat 3 is on team 1.
bool RoundOverBanner::weWon() const { return (inputs_.viewerSeat & 1) == inputs_.winningTeam; }

BannerColumn RoundOverBanner::columnFor(const RoundOverBannerInputs& inputs) {
  // A sweep (gKot or kot) shows the sweep score alone; otherwise a title and the score, ours
  // first. The share colour is team 0's on a sweep, else the result colour.
  const bool won = (inputs.viewerSeat & 1) == inputs.winningTeam;
  const int us = inputs.viewerSeat & 1;
  const int ours = inputs.tricks[static_cast<std::size_t>(us)];
  const int theirs = inputs.tricks[static_cast<std::size_t>(1 - us)];
  const bool sweep = inputs.gKot || inputs.kot;
  BannerColumn column;
  if (sweep) {
    BannerLine score;
    score.kind = BannerLine::Kind::sweepScore;
    score.ours = ours;
    score.theirs = theirs;
    banner::append(column, score);
  } else {
    banner::append(column, banner::text(won ? QStringLiteral("You Won") : QStringLiteral("You Lost"),
                                        banner::TextRole::title, banner::resultColor(won)));
    banner::append(column, banner::text(QString::number(ours) + kEnDashSpaced + QString::number(theirs),
                                        banner::TextRole::score, QColor::fromRgba(palette::textPrimary)));
  }
  banner::appendShareAndClose(column, static_cast<bool>(inputs.onShare), sweep ? teamColor(0) : banner::resultColor(won));
  return column;
}

void RoundOverBanner::rebuild() {
  // The celebration is set before setColumn, so applyColumn places against the right celebration
  // and key.
  if (sweep()) {
    SweepCelebration* running = ResultBanner::celebration();
    // A running celebration of the same kind is kept, so new inputs during it do not restart it; a
    // change of kind replaces it.
    if (running == nullptr || running->gKot() != inputs_.gKot) {
      setCelebration(new SweepCelebration(inputs_.gKot, QSizeF(), this, clock(), random_));
    }
  } else {
    setCelebration(nullptr);
  }
  BannerColumn column = columnFor(inputs_);
  // Only share and close actions are passed, matching the lines columnFor builds.
  std::vector<BannerAction> actions = banner::actionsFor(column, inputs_.onShare, inputs_.onClose);
  // A sweep gets no entrance fade; the celebration brings the banner in instead.
  setColumn(std::move(column), std::move(actions), sweep() ? std::nullopt : inputs_.entrance, inputs_.busy);
}


MatchOverBanner::MatchOverBanner(MatchOverBannerInputs inputs, QWidget* parent, FrameClock* clock)
    : ResultBanner(parent, clock) {
  setInputs(std::move(inputs));
}

// Heading, round wins with ours first, then share, primary and the optional secondary; this column
// has no close line.
BannerColumn MatchOverBanner::columnFor(const MatchOverBannerInputs& inputs) {
  const int us = inputs.viewerSeat & 1;
  const bool won = us == inputs.winningTeam;
  BannerColumn column;
  banner::appendMatchHeading(column, won);
  banner::append(column, banner::text(QString::number(inputs.roundWins[static_cast<std::size_t>(us)]) + kEnDashSpaced +
                                          QString::number(inputs.roundWins[static_cast<std::size_t>(1 - us)]),
                                      banner::TextRole::score, QColor::fromRgba(palette::textPrimary)));
  banner::appendMatchButtons(column, banner::resultColor(won), inputs.primaryLabel,
                             static_cast<bool>(inputs.onSecondary));
  return column;
}

void MatchOverBanner::setInputs(MatchOverBannerInputs inputs) {
  inputs_ = std::move(inputs);
  BannerColumn column = columnFor(inputs_);
  // The close action is empty, since the column has no close button.
  std::vector<BannerAction> actions =
      banner::actionsFor(column, inputs_.onShare, {}, inputs_.onPrimary, inputs_.onSecondary);
  setColumn(std::move(column), std::move(actions), inputs_.entrance, inputs_.busy);
}

}  // namespace zolv
