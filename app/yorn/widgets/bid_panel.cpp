/*
 * Runs the bidding prompt. bidPanelValues turns the round, minimum, current bid and chosen amount
 * into texts and enabled states, and bidPanelLayout turns area, badge size and scale into a
 * rectangle for every part. BidPanel owns the inputs, amount and flight state, places real child
 * widgets at the layout rectangles in relayout, and paints the texts through its Body. Confirming
 * a bid flies the amount from its box to a target through TrumpFlyOverlay while the panel fades,
 * and the bid is reported once when the flight completes, or at once when nothing is laid out to
 * fly between. The static paint draws the same picture without widgets.
 */
#include "yorn/widgets/bid_panel.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "widgets/paint/theme.h"
#include "widgets/paint/animation_controller.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/paint/curves.h"
#include "widgets/table/felt_prompt_backdrop.h"
#include "widgets/table/game_layout.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/table/trump_fly_overlay.h"

namespace zolv {

namespace {

// Design sizes at scale 1; bidPanelLayout multiplies each by the panel scale.
constexpr double kContentWidth = 252;
constexpr double kTitleHeight = 24;
constexpr double kSubtitleHeight = 18;
constexpr double kRowHeight = 44;
constexpr double kButtonGap = 12;
constexpr double kAmountWidth = 64;
constexpr double kStepperGap = 18;
// The panel fades out over the first 35 % of the flight.
constexpr double kFadeShare = 0.35;

const QString kMinus = QStringLiteral("\u2212");
const QString kPlus = QStringLiteral("+");

const fonts::TextStyle kTitle{18, 800};
const fonts::TextStyle kSubtitle{13, 600};

// Centred in `box`, shrunk (never grown) to fit its width.
void paintCentredLine(QPainter& painter, const QString& text, const fonts::TextStyle& style, const QRectF& box,
                      const QColor& color) {
  fonts::paintCentred(painter, text, fonts::fittedToWidth(text, style, box.width()), box.center(), color);
}

ChromeButtonOptions pillOptions(const QString& label) {
  ChromeButtonOptions options;
  options.label = label;
  options.height = kRowHeight;
  options.expand = true;
  return options;
}

double fadeOpacity(double flight) {
  return 1 - curves::easeIn().valueForProgress(std::clamp(flight / kFadeShare, 0.0, 1.0));
}

// The panel's texts: the title, the subtitle and the amount.
fonts::TextStyle scaledStyle(fonts::TextStyle style, double scale) {
  // Only the size is scaled; weight and other fields are kept.
  style.size *= scale;
  return style;
}

// Draws in panel-area coordinates, so the caller translates first. The amount is left out while
// flying, because the flying badge carries it.
void paintFace(QPainter& painter, const BidPanelLayout& layout, const BidPanelValues& values, bool amountShown) {
  paintCentredLine(painter, values.title, scaledStyle(kTitle, layout.titleSize / kTitle.size), layout.title,
                   QColor::fromRgba(palette::textPrimary));
  paintCentredLine(painter, values.subtitle, scaledStyle(kSubtitle, layout.subtitleSize / kSubtitle.size),
                   layout.subtitle,
                   QColor::fromRgba(palette::textSecondary));
  if (amountShown) {
    paintCentredLine(painter, QString::number(values.shownAmount), fonts::TextStyle{layout.amountSize, 800},
                     layout.amount, QColor(Qt::white));
  }
}

}  // namespace

BidPanelValues bidPanelValues(int biddingRound, int minimum, std::optional<int> currentBid,
                              const std::optional<QString>& bidderName, int amount) {
  BidPanelValues v;
  // A minimum above kMaxBid means no bid is possible; the lower bound then collapses to kMaxBid so
  // the clamp below keeps its low end at or under its high end.
  v.canBid = minimum <= kMaxBid;
  v.lowerBound = v.canBid ? minimum : kMaxBid;
  // Example: minimum 7 and amount 5 give shownAmount 7, so minus is off and plus is on unless 7
  // already reaches kMaxBid.
  v.shownAmount = std::clamp(amount, v.lowerBound, kMaxBid);
  const bool atMinimum = !v.canBid || v.shownAmount <= minimum;
  const bool atMaximum = v.shownAmount >= kMaxBid;
  v.minusEnabled = v.canBid && !atMinimum;
  v.plusEnabled = v.canBid && !atMaximum;
  // Any round other than 1 or 2 reads as the dealer's last call.
  if (biddingRound == 1) v.title = QStringLiteral("Bidding \u2014 round 1");
  else if (biddingRound == 2) v.title = QStringLiteral("Bidding \u2014 round 2");
  else v.title = QStringLiteral("Dealer's last call");
  // With no current bid it shows the minimum; with a bid but no bidder name, only the bid.
  if (!currentBid) v.subtitle = QStringLiteral("Minimum bid: ") + QString::number(minimum);
  else if (!bidderName) v.subtitle = QStringLiteral("Current bid: ") + QString::number(*currentBid);
  else v.subtitle = *bidderName + QStringLiteral(" bid ") + QString::number(*currentBid);
  // Always carries the clamped amount, even when bidding is impossible.
  v.bidLabel = QStringLiteral("Bid ") + QString::number(v.shownAmount);
  return v;
}

BidPanelLayout bidPanelLayout(QSizeF area, double badgeSize, std::optional<double> panelTop, double scale,
                              bool uniform) {
  BidPanelLayout l;
  l.scale = scale;
  // A scale of 1 or more is always laid out uniformly, since the floors only matter when text
  // shrinks.
  l.uniform = uniform || scale >= 1;
  l.amountSize = badgeSize * scale;
  const ChromeButtonOptions pill = pillOptions(QString());
  const auto floored = [&](double size, double floor) {
    // Non-uniform sizes scale but stop at the floor, and never rise above the unscaled size: a
    // title of 18 at scale 0.5 with a floor of 14 gives max(9, min(18, 14)) = 14.
    return l.uniform ? size * scale : std::max(size * scale, std::min(size, floor));
  };
  l.titleSize = floored(kTitle.size, kMinBidTitle);
  l.subtitleSize = floored(kSubtitle.size, kMinBidText);
  l.pillFontSize = floored(pill.fontSize, kMinBidText);
  const QMarginsF pad = FeltPromptBackdrop::kPadding * scale;
  double contentWidth = kContentWidth * scale;
  // A text row grows with its floored font: the larger of the plain scaled height and the height
  // in proportion to the floored size.
  const double titleHeight = std::max(kTitleHeight * scale, kTitleHeight * l.titleSize / kTitle.size);
  const double subtitleHeight = std::max(kSubtitleHeight * scale, kSubtitleHeight * l.subtitleSize / kSubtitle.size);
  const double rowHeight = kRowHeight * scale;
  const double pillHeight = floored(kRowHeight, kMinBidPillHeight);
  const double stepper = StepperButton::kSize * scale;
  // Non-uniform panels size their width to the floored text instead of plainly scaling 252.
  if (!l.uniform) {
    // As wide as the widest title and subtitle it shows, and two pills.
    double lines = 0;
    for (const QString& title : {QStringLiteral("Bidding \u2014 round 1"), QStringLiteral("Bidding \u2014 round 2"),
                                 QStringLiteral("Dealer's last call")}) {
      lines = std::max(lines, fonts::measure(title, scaledStyle(kTitle, l.titleSize / kTitle.size)).width);
    }
    // The subtitles are measured with a single-digit 8 only; longer real subtitles are shrunk to
    // fit by paintCentredLine.
    for (const QString& subtitle : {QStringLiteral("Minimum bid: 8"), QStringLiteral("Current bid: 8")}) {
      lines = std::max(lines, fonts::measure(subtitle, scaledStyle(kSubtitle, l.subtitleSize / kSubtitle.size)).width);
    }
    fonts::TextStyle label;
    label.size = l.pillFontSize;
    label.weight = 700;
    const double pillWidth = fonts::measure(QStringLiteral("Bid 8"), label).width + pill.padding.left() * scale +
                             pill.padding.right() * scale;
    // The widest of the scaled design width, the measured lines and two pills with their gap, but
    // in this branch never wider than the unscaled 252.
    contentWidth = std::min(kContentWidth, std::max({contentWidth, std::ceil(lines), 2 * pillWidth + kButtonGap * scale}));
  }
  // Title, 4 gap, subtitle, 16 gap, stepper row, 16 gap, pill row: the same steps the y walk below
  // takes, so the panel fits its contents.
  const double contentHeight = titleHeight + (4 + 16 + 16) * scale + subtitleHeight + rowHeight + pillHeight;
  const QSizeF panel(contentWidth + pad.left() + pad.right(), contentHeight + pad.top() + pad.bottom());
  // Always centred horizontally; centred vertically unless panelTop pins the top edge.
  l.panel = QRectF(QPointF((area.width() - panel.width()) / 2, panelTop.value_or((area.height() - panel.height()) / 2)),
                   panel);
  const double left = l.panel.left() + pad.left();
  double y = l.panel.top() + pad.top();
  l.title = QRectF(left, y, contentWidth, titleHeight);
  y += titleHeight + 4 * scale;
  l.subtitle = QRectF(left, y, contentWidth, subtitleHeight);
  y += subtitleHeight + 16 * scale;
  // Two stepper discs, the amount box and two gaps, centred in the content width: at scale 1 this
  // is 2 × StepperButton::kSize + 100.
  const double rowWidth = 2 * stepper + (2 * kStepperGap + kAmountWidth) * scale;
  const double rowLeft = left + (contentWidth - rowWidth) / 2;
  l.minus = QRectF(rowLeft, y, stepper, stepper);
  // The amount box is rowHeight tall while the steppers are kSize squares, all sharing the same
  // top edge.
  l.amount = QRectF(l.minus.right() + kStepperGap * scale, y, kAmountWidth * scale, rowHeight);
  l.plus = QRectF(l.amount.right() + kStepperGap * scale, y, stepper, stepper);
  y += rowHeight + 16 * scale;
  // Two equal pills split the width left after the gap: 252 wide at scale 1 gives 120 each.
  const double buttonWidth = (contentWidth - kButtonGap * scale) / 2;
  l.pass = QRectF(left, y, buttonWidth, pillHeight);
  l.bid = QRectF(left + buttonWidth + kButtonGap * scale, y, buttonWidth, pillHeight);
  return l;
}

// --- stepper ------------------------------------------------------------------

StepperButton::StepperButton(QString symbol, std::function<void()> action, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), action_(std::move(action)) {
  // Sized in design units here; setScale later resizes it to kSize × scale, rounded.
  setAttribute(Qt::WA_NoSystemBackground, true);
  setFixedSize(static_cast<int>(kSize), static_cast<int>(kSize));
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(symbol_);
}

void StepperButton::setLive(bool live) {
  if (live == live_) return;
  live_ = live;
  // Clearing the press means a press made before the change cannot complete as a tap, even if the
  // button turns live again before release.
  pressed_ = false;
  setCursor(live_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

void StepperButton::setScale(double scale) {
  if (scale == scale_) return;
  scale_ = scale;
  // Rounded to whole pixels: kSize 40 at scale 0.85 gives 34.
  setFixedSize(static_cast<int>(std::round(kSize * scale)), static_cast<int>(std::round(kSize * scale)));
  update();
}

// Draws inside an unscaled kSize square at the origin; callers scale or translate the painter
// first.
void StepperButton::paint(QPainter& painter, const QString& symbol, bool live) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QColor ink = live ? QColor::fromRgba(palette::textPrimary) : QColor::fromRgba(kDisabledLabelColor);
  painter.setPen(QPen(withAlpha(ink, live ? 0.6 : 0.5), 1.5));
  painter.setBrush(withAlpha(QColor(Qt::white), live ? 0.06 : 0.02));
  // Inset by half the 1.5 pen width so the stroke stays inside the square.
  painter.drawEllipse(QRectF(0.75, 0.75, kSize - 1.5, kSize - 1.5));
  fonts::paintCentred(painter, symbol, fonts::TextStyle{22, 700}, QPointF(kSize / 2, kSize / 2), ink);
  painter.restore();
}

void StepperButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.scale(scale_, scale_);
  paint(painter, symbol_, live_);
}

void StepperButton::mousePressEvent(QMouseEvent* event) {
  // Only a left press on a live button arms a tap; other presses are still accepted so they do not
  // pass on to the panel.
  pressed_ = live_ && event->button() == Qt::LeftButton;
  event->accept();
}

void StepperButton::mouseReleaseEvent(QMouseEvent* event) {
  // A tap needs an armed press and a left release inside the button; live_ is checked again below
  // since it may change in between.
  const bool tap = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  if (tap && live_ && action_) action_();
}

// --- the panel ----------------------------------------------------------------

// The panel's content column: its texts, with the stepper and the buttons as
// children. It stands on the felt backdrop.
class BidPanel::Body : public QWidget {
 public:
  explicit Body(BidPanel* panel) : panel_(panel) { setAttribute(Qt::WA_NoSystemBackground, true); }

  // The content's top-left corner in the panel's area.
  static QPointF originIn(const BidPanelLayout& layout) {
    // The backdrop padding, scaled, offsets the content from the panel corner; relayout sizes the
    // body by the same padding.
    return layout.panel.topLeft() +
           QPointF(FeltPromptBackdrop::kPadding.left(), FeltPromptBackdrop::kPadding.top()) * layout.scale;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const BidPanelLayout layout = panel_->currentLayout();
    painter.translate(-originIn(layout));
    // Translating by the negative origin lets paintFace use the panel-area rectangles inside the
    // body.
    paintFace(painter, layout, panel_->values(), !panel_->isFlying());
  }

 private:
  BidPanel* panel_;
};

BidPanel::BidPanel(std::function<void(int)> onBid, std::function<void()> onPass, QWidget* parent, FrameClock* clock)
    : QWidget(parent), onBid_(std::move(onBid)), onPass_(std::move(onPass)), amountKey_(QStringLiteral("bid amount")) {
  setAttribute(Qt::WA_NoSystemBackground, true);
  // faded_ spans the whole panel and holds the backdrop, so the flight's opacity effect fades
  // backdrop, texts and buttons together while the overlay, a direct child of the panel, stays
  // opaque.
  faded_ = new QWidget(this);
  faded_->setAttribute(Qt::WA_NoSystemBackground, true);
  body_ = new Body(this);
  backdrop_ = new FeltPromptBackdrop(body_, faded_);
  // Steppers and pills are children of the body, so relayout places them in body coordinates.
  minus_ = new StepperButton(kMinus, [this] { step(-1); }, body_);
  plus_ = new StepperButton(kPlus, [this] { step(+1); }, body_);
  pass_ = new ChromeSecondaryButton(
      [this] {
        if (flying_) return;
        if (onPass_) onPass_();
      },
      pillOptions(QStringLiteral("Pass")), body_, clock);
  // Starts with no action and a placeholder label; the refresh at the end of the constructor
  // installs both.
  bid_ = new ChromeSecondaryButton(nullptr, pillOptions(QStringLiteral("Bid 6")), body_, clock);
  fly_ = new AnimationController(kFlightMs, this, clock);
  connect(fly_, &AnimationController::valueChanged, this, [this](double) { onFlightFrame(); });
  connect(fly_, &AnimationController::statusChanged, this, [this](AnimationStatus status) {
    if (status == AnimationStatus::completed) onFlightDone();
  });
  // The amount starts at the minimum, held within 1 to kMaxBid.
  amount_ = std::clamp(inputs_.minimum, 1, kMaxBid);
  // The registry reports the amount box in body coordinates; boxesLaidOut and confirmBid ask for
  // it in panel coordinates, and the destructor detaches it.
  LocatorRegistry::instance().attach(amountKey_, body_, [this] {
    const BidPanelLayout layout = currentLayout();
    return layout.amount.translated(-Body::originIn(layout));
  });
  relayout();
  refresh();
}

BidPanel::~BidPanel() { LocatorRegistry::instance().detach(amountKey_, body_); }

void BidPanel::setInputs(const BidPanelInputs& inputs) {
  const bool newMinimum = inputs.minimum != inputs_.minimum;
  inputs_ = inputs;
  // A new minimum resets the amount to it, except mid-flight, when the amount is the one already
  // flying.
  if (newMinimum && !flying_) amount_ = std::clamp(inputs_.minimum, 1, kMaxBid);
  refresh();
}

BidPanelValues BidPanel::values() const {
  return bidPanelValues(inputs_.biddingRound, inputs_.minimum, inputs_.currentBid, inputs_.bidderName, amount_);
}

double BidPanel::panelOpacity() const { return flying_ ? fadeOpacity(fly_->value()) : 1.0; }

BidPanelLayout BidPanel::currentLayout() const {
  // GameLayout is consulted only when window() is non-null; otherwise a badge size of 36 is used.
  return bidPanelLayout(QSizeF(size()), window() != nullptr ? GameLayout::of(this).badgeSize : 36, panelTop_,
                        panelScale_, panelUniform_);
}

void BidPanel::setPanelScale(double scale, bool uniform) {
  if (scale == panelScale_ && uniform == panelUniform_) return;
  panelScale_ = scale;
  panelUniform_ = uniform;
  relayout();
  // Text sizes depend on the scale, so the body repaints; a new top only moves things, which
  // relayout handles.
  body_->update();
}

void BidPanel::setPanelTop(std::optional<double> top) {
  if (top == panelTop_) return;
  panelTop_ = top;
  relayout();
}

void BidPanel::refresh() {
  const BidPanelValues v = values();
  minus_->setLive(v.minusEnabled);
  plus_->setLive(v.plusEnabled);
  bid_->setLabel(v.bidLabel);
  // Reinstalled on each refresh and removed when no bid is possible; it reads values() at press
  // time, so later steps count.
  if (v.canBid) {
    bid_->setOnPressed([this] {
      if (flying_ || reported_) return;
      confirmBid(values().shownAmount);
    });
  } else {
    bid_->setOnPressed(nullptr);
  }
  body_->update();
}

void BidPanel::relayout() {
  const BidPanelLayout layout = currentLayout();
  faded_->setGeometry(rect());
  // The backdrop padding follows the scale, matching the padding the layout subtracted.
  backdrop_->layout()->setContentsMargins((FeltPromptBackdrop::kPadding * layout.scale).toMargins());
  const ChromeButtonOptions pill = pillOptions(QString());
  for (ChromeSecondaryButton* button : {pass_, bid_}) {
    button->setSize(layout.pass.height(), layout.pillFontSize, pill.padding * layout.scale);
  }
  minus_->setScale(layout.scale);
  plus_->setScale(layout.scale);
  backdrop_->setGeometry(layout.panel.toAlignedRect());
  const QPointF origin = Body::originIn(layout);
  // The body covers exactly the content box, the panel minus the scaled padding.
  body_->setFixedSize(QSizeF(layout.panel.size().shrunkBy(FeltPromptBackdrop::kPadding * layout.scale)).toSize());
  // Converts a panel-area rectangle into body coordinates before placing a child.
  const auto place = [&](QWidget* w, const QRectF& r) { w->setGeometry(r.translated(-origin).toAlignedRect()); };
  place(minus_, layout.minus);
  place(plus_, layout.plus);
  place(pass_, layout.pass);
  place(bid_, layout.bid);
  // A running overlay keeps covering the whole panel after a resize.
  if (flyOverlay_ != nullptr) flyOverlay_->setGeometry(rect());
}

void BidPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void BidPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Showing also triggers a relayout, so the layout is rebuilt when the panel appears as well as
  // on every resize.
  relayout();
}

void BidPanel::step(int delta) {
  if (flying_) return;
  const BidPanelValues v = values();
  // Disabled directions are ignored; the clamp keeps the new amount within the lower bound and
  // kMaxBid.
  if ((delta < 0 && !v.minusEnabled) || (delta > 0 && !v.plusEnabled)) return;
  amount_ = std::clamp(v.shownAmount + delta, v.lowerBound, kMaxBid);
  refresh();
}

bool BidPanel::boxesLaidOut() const {
  // A flight needs a visible, non-empty panel and an amount box the registry can map into it.
  return isVisible() && width() > 0 && height() > 0 && LocatorRegistry::instance().rectIn(amountKey_, this);
}

void BidPanel::confirmBid(int amount) {
  if (flying_ || reported_) return;
  if (!boxesLaidOut()) {
    // Nothing to fly between: report at once, and only this once.
    reported_ = true;
    if (onBid_) onBid_(amount);
    return;
  }
  flightStart_ = LocatorRegistry::instance().rectIn(amountKey_, this)->center();
  std::optional<QRectF> target;
  if (inputs_.targetKey) target = LocatorRegistry::instance().rectIn(*inputs_.targetKey, this);
  // Without a target rectangle the badge flies to the horizontal centre, 12 % down: a 400 × 300
  // panel gives (200, 36).
  flightEnd_ = target ? target->center() : QPointF(width() / 2.0, 0.12 * height());
  flying_ = true;
  amount_ = amount;
  // Mouse-transparent children block further steps, passes and bids during the flight, on top of
  // the flying_ checks.
  body_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  for (QWidget* child : {static_cast<QWidget*>(minus_), static_cast<QWidget*>(plus_), static_cast<QWidget*>(pass_),
                         static_cast<QWidget*>(bid_)}) {
    child->setAttribute(Qt::WA_TransparentForMouseEvents, true);
  }
  fade_ = new QGraphicsOpacityEffect(faded_);
  fade_->setOpacity(1);
  // The effect lives on faded_ and is driven by onFlightFrame from each animation frame.
  faded_->setGraphicsEffect(fade_);
  BadgeContent content;
  content.amount = amount;
  flyOverlay_ = new TrumpFlyOverlay(content, flightStart_, flightEnd_, this);
  flyOverlay_->setGeometry(rect());
  flyOverlay_->follow(fly_);
  flyOverlay_->show();
  flyOverlay_->raise();
  body_->update();
  // The flight always runs from 0, so panelOpacity and the overlay start from the beginning.
  fly_->forward(0.0);
}

void BidPanel::onFlightFrame() {
  if (fade_ != nullptr) fade_->setOpacity(panelOpacity());
}

void BidPanel::onFlightDone() {
  // If the panel is hidden when the flight completes, no bid is reported.
  if (!flying_ || reported_ || !isVisible()) return;
  reported_ = true;
  if (onBid_) onBid_(amount_);
}

void BidPanel::paint(QPainter& painter, QSizeF area, double badgeSize, const BidPanelValues& values,
                     std::optional<double> flight, std::optional<QPointF> flightEnd) {
  // Uses only area and badge size, so no panelTop, scale or uniform setting of a live panel
  // applies.
  const BidPanelLayout layout = bidPanelLayout(area, badgeSize);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The fade covers backdrop, texts and buttons; the flying badge is painted after the restore at
  // full opacity.
  painter.setOpacity(flight ? fadeOpacity(*flight) : 1.0);
  painter.save();
  painter.translate(layout.panel.topLeft());
  FeltPromptBackdrop::paintAround(painter, layout.panel.size());
  painter.restore();
  paintFace(painter, layout, values, !flight);
  const auto at = [&](const QRectF& r, auto&& draw) {
    painter.save();
    painter.translate(r.topLeft());
    draw();
    painter.restore();
  };
  at(layout.minus, [&] { StepperButton::paint(painter, kMinus, values.minusEnabled); });
  at(layout.plus, [&] { StepperButton::paint(painter, kPlus, values.plusEnabled); });
  ChromeButtonLook live;
  ChromeButtonLook off;
  off.enabled = false;
  // Pass is always drawn live; only the bid pill reflects canBid.
  at(layout.pass, [&] { PhysicalButton::paint(painter, layout.pass.size(), pillOptions(QStringLiteral("Pass")), live); });
  at(layout.bid, [&] {
    PhysicalButton::paint(painter, layout.bid.size(), pillOptions(values.bidLabel), values.canBid ? live : off);
  });
  painter.restore();
  // The badge flies from the amount box centre towards flightEnd, else the same default point
  // confirmBid uses.
  if (flight) {
    BadgeContent content;
    content.amount = values.shownAmount;
    TrumpFlyOverlay::paint(painter, content, *flight, layout.amount.center(),
                           flightEnd.value_or(QPointF(area.width() / 2, 0.12 * area.height())), badgeSize);
  }
}

}  // namespace zolv
