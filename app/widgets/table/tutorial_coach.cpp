#include "widgets/table/tutorial_coach.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QResizeEvent>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "widgets/paint/theme.h"
#include "widgets/paint/blur_effects.h"
#include "widgets/chrome/centered_column.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/paint/paint_layers.h"

namespace zolv {

namespace {

constexpr int kPanelPadding = 22;
constexpr int kScreenMargin = 16;
constexpr double kPanelRadius = 22;
// Room kept between the panel and what the card talks about.
constexpr int kFocusGap = 16;
// Room kept between the panel and the table's controls beside it.
constexpr int kControlGap = 8;
// The dim's hole around the menu's button reaches this far past it.
constexpr double kMenuRing = 4;
// The card is never narrower than this (its words would wrap too often).
constexpr int kMinPanelWidth = 240;
// How much narrower each next try at a free place makes the card.
constexpr int kWidthStep = 20;
// A seat the card cuts through outweighs any distance from the middle.
constexpr double kSeatCutCost = 1e9;
// How much of a seat may show past the edge of a card that covers it.
constexpr double kSeatSliver = 2;

// The compact card, where the window has no room for the full one: the
// same order of caption, title, body, button and skip link, tighter and in
// smaller type (the body never below 12 px), nearer the window's edges.
constexpr int kCompactPadding = 12;        // at the sides
constexpr int kCompactPaddingTop = 6;
constexpr int kCompactPaddingBottom = 8;   // below the button...
constexpr int kCompactSkipPadding = 2;     // ...or below the skip link's row
constexpr int kCompactEdge = 4;            // to the window's top and bottom edges
constexpr int kCompactCaptionSize = 10;
constexpr int kCompactCaptionGap = 1;
constexpr int kCompactTitleSize = 15;
constexpr int kCompactBodySize = 12;
constexpr int kCompactTitleGap = 3;        // below the title
constexpr int kCompactParagraphGap = 6;
constexpr int kCompactPillHeight = 30;     // the button as drawn...
constexpr int kCompactTouchReach = 4;      // ...and how far above and below it a tap still hits it
constexpr int kCompactButtonGap = 2;       // above the button's touch area (6 above the pill)
constexpr int kCompactSkipHeight = 18;     // the skip link's slim row (its touch area)
// Where the words scroll, at least this much of them stays in view.
constexpr int kLeastScrollingWords = 28;
// How tall the fade is that shows more words past an edge of the text.
constexpr int kFadeHeight = 22;

// How many of `seats` `box` lies over in part, without covering them whole
// (a sliver at a seat's edge, where the round portrait hardly shows, counts
// as covered).
int seatsCut(const QRect& box, const std::vector<QRectF>& seats) {
  const QRectF panel(box);
  return static_cast<int>(std::count_if(seats.begin(), seats.end(), [&](const QRectF& seat) {
    return panel.intersects(seat) && !panel.contains(seat.adjusted(kSeatSliver, kSeatSliver, -kSeatSliver, -kSeatSliver));
  }));
}

QLabel* plainLabel(const QString& text, int pixelSize, int weight, QRgb colour, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setWordWrap(true);
  label->setFont(fonts::font(pixelSize, weight));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgba(colour));
  label->setPalette(palette);
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}

// The card itself: a dark rounded surface with a faint edge.
class CoachPanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box = QRectF(rect());
    blur::paintBoxShadow(painter, box, kPanelRadius, {withAlpha(0xFF000000, 0.45), QPointF(0, 12), 28, 0});
    BoxDecoration surface;
    surface.fillTop = QColor::fromRgba(palette::raisedSurface);
    surface.fillBottom = QColor::fromRgba(palette::surface);
    surface.borderColor = QColor::fromRgba(0x14FFFFFF);
    surface.borderWidth = 1;
    surface.radius = kPanelRadius;
    surface.paint(painter, box);
  }
};

// The panel's fill at a height of it: its gradient from the raised surface
// at the top to the surface at the bottom.
QColor panelFillAt(double fraction) {
  const QColor top = QColor::fromRgba(palette::raisedSurface);
  const QColor bottom = QColor::fromRgba(palette::surface);
  const double t = std::clamp(fraction, 0.0, 1.0);
  return QColor::fromRgbF(static_cast<float>(top.redF() + (bottom.redF() - top.redF()) * t),
                          static_cast<float>(top.greenF() + (bottom.greenF() - top.greenF()) * t),
                          static_cast<float>(top.blueF() + (bottom.blueF() - top.blueF()) * t));
}

// A fade over an edge of the text, in the panel's own fill, that tells the
// text goes on past that edge.
class CoachFade : public QWidget {
 public:
  CoachFade(bool atBottom, QWidget* parent) : QWidget(parent), atBottom_(atBottom) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const QWidget* panel = parentWidget() != nullptr ? parentWidget()->parentWidget() : nullptr;
    const double edgeY = mapTo(panel != nullptr ? panel : this, QPoint(0, atBottom_ ? height() : 0)).y();
    const QColor fill = panelFillAt(panel != nullptr && panel->height() > 0 ? edgeY / panel->height() : 1.0);
    QColor clear = fill;
    clear.setAlpha(0);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(atBottom_ ? 0.0 : 1.0, clear);
    gradient.setColorAt(atBottom_ ? 1.0 : 0.0, fill);
    QPainter painter(this);
    painter.fillRect(rect(), gradient);
  }

 private:
  bool atBottom_;
};

}  // namespace

// The card's words (caption, title and body), as tall as they are. Only
// where the window has no room for them all do they scroll, in the room
// left above the button, by the wheel or a drag (a thin bar at the side
// shows where), a fade at each edge past which there is more.
class CoachText : public QScrollArea {
 public:
  explicit CoachText(QWidget* parent)
      : QScrollArea(parent),
        content_(new QWidget),
        topFade_(new CoachFade(false, this)),
        bottomFade_(new CoachFade(true, this)) {
    setObjectName(QStringLiteral("coachText"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(quietScrollAreaStyle());
    viewport()->setAutoFillBackground(false);
    setQuietScrollContent(this, content_);
    bottomFade_->setObjectName(QStringLiteral("coachMoreBelow"));
    topFade_->setObjectName(QStringLiteral("coachMoreAbove"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    topFade_->hide();
    bottomFade_->hide();
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { arrange(); });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
      applyKept();
      arrange();
    });
  }

  QWidget* content() const { return content_; }
  // Scrolls to `value` as soon as the words reach that far (at once where
  // they do), as when the card is placed again.
  void keepScrolledTo(int value) {
    keep_ = value;
    applyKept();
  }
  // How tall the words are, all of them, at width `w`.
  int wordsHeight(int w) const { return contentHeight(w); }

  void setScrolling(bool on) {
    if (scrolling_ == on) return;
    scrolling_ = on;
    setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    QSizePolicy policy = sizePolicy();
    policy.setVerticalPolicy(on ? QSizePolicy::Ignored : QSizePolicy::Preferred);
    setSizePolicy(policy);
    verticalScrollBar()->setValue(0);
    keep_.reset();
    updateGeometry();
    arrange();
  }

  bool hasHeightForWidth() const override { return !scrolling_; }
  int heightForWidth(int w) const override { return scrolling_ ? 0 : contentHeight(w); }
  QSize sizeHint() const override { return QSize(content_->sizeHint().width(), contentHeight(width())); }
  QSize minimumSizeHint() const override { return QSize(0, scrolling_ ? 0 : contentHeight(width())); }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QScrollArea::resizeEvent(event);
    arrange();
  }
  // A drag moves the words as a finger would (the labels pass the press on).
  void mousePressEvent(QMouseEvent* event) override {
    keep_.reset();
    dragFrom_ = event->position().y();
    dragValue_ = verticalScrollBar()->value();
    event->accept();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!dragFrom_) return;
    verticalScrollBar()->setValue(dragValue_ - static_cast<int>(std::lround(event->position().y() - *dragFrom_)));
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    dragFrom_.reset();
    event->accept();
  }

 private:
  int contentHeight(int w) const {
    const QLayout* layout = content_->layout();
    if (layout == nullptr) return 0;
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(w) : layout->totalSizeHint().height();
  }

  void applyKept() {
    if (!keep_) return;
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(std::min(*keep_, bar->maximum()));
    if (bar->maximum() >= *keep_) keep_.reset();
  }

  void arrange() {
    const QRect view = viewport()->geometry();
    // A short view keeps most of its lines clear of the fade.
    const int fade = std::min(kFadeHeight, view.height() / 4);
    topFade_->setGeometry(view.x(), view.y(), view.width(), fade);
    bottomFade_->setGeometry(view.x(), view.bottom() + 1 - fade, view.width(), fade);
    const QScrollBar* bar = verticalScrollBar();
    topFade_->setVisible(scrolling_ && bar->value() > bar->minimum());
    bottomFade_->setVisible(scrolling_ && bar->value() < bar->maximum());
    topFade_->raise();
    bottomFade_->raise();
  }

  QWidget* content_;
  QWidget* topFade_;
  QWidget* bottomFade_;
  bool scrolling_ = false;
  std::optional<int> keep_;  // where to scroll once the words reach that far
  std::optional<double> dragFrom_;
  int dragValue_ = 0;
};

QStringList TutorialCoach::paragraphs(const QString& body) {
  static const QRegularExpression blankLine(QStringLiteral("\\n[ \\t]*\\n"));
  QStringList out;
  for (const QString& part : body.split(blankLine)) {
    const QString trimmed = part.trimmed();
    if (!trimmed.isEmpty()) out.push_back(trimmed);
  }
  return out;
}

TutorialCoach::TutorialCoach(CoachCardText copy, std::function<void()> onContinue, std::function<void()> onSkip,
                             const QString& caption, QWidget* parent, FrameClock* clock)
    : QWidget(parent), panel_(new CoachPanel(this)) {
  // The dim takes every pointer event, so the table below cannot be played.
  setAttribute(Qt::WA_NoSystemBackground);

  // From top to bottom: the words (caption, title, body), the line that
  // says what to do where it is kept apart, the button, the skip link.
  layout_ = new QVBoxLayout(panel_);
  layout_->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
  layout_->setSpacing(0);
  text_ = new CoachText(panel_);
  QBoxLayout* words = new QVBoxLayout(text_->content());
  words->setContentsMargins(0, 0, 0, 0);
  words->setSpacing(0);
  caption_ = plainLabel(caption.toUpper(), 11, 800, palette::accent, text_->content());
  caption_->setObjectName(QStringLiteral("coachCaption"));
  words->addWidget(caption_);
  captionGap_ = new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Fixed);
  words->addItem(captionGap_);
  title_ = plainLabel(copy.title, 21, 800, palette::textPrimary, text_->content());
  title_->setObjectName(QStringLiteral("coachTitle"));
  words->addWidget(title_);
  QStringList shownParagraphs = paragraphs(copy.body);
  QString action;
  if (copy.actionLast && !shownParagraphs.isEmpty()) action = shownParagraphs.takeLast();
  for (const QString& paragraph : shownParagraphs) {
    // Below the title, then between paragraphs.
    auto* gap = new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Fixed);
    words->addItem(gap);
    textGaps_.push_back(gap);
    QLabel* label = plainLabel(paragraph, 14, 400, 0xFFC9CCD3, text_->content());
    label->setObjectName(QStringLiteral("coachParagraph"));
    words->addWidget(label);
    body_.push_back(label);
  }
  layout_->addWidget(text_, 1);
  // Below the title (where it is the whole body) or the paragraphs before
  // it, spaced as they are; no room where there is no such line.
  actionGap_ = new QSpacerItem(0, action.isEmpty() ? 0 : 10, QSizePolicy::Minimum, QSizePolicy::Fixed);
  layout_->addItem(actionGap_);
  if (!action.isEmpty()) {
    action_ = plainLabel(action, 14, 400, 0xFFC9CCD3, panel_);
    action_->setObjectName(QStringLiteral("coachAction"));
    layout_->addWidget(action_);
  }
  buttonGap_ = new QSpacerItem(0, 20, QSizePolicy::Minimum, QSizePolicy::Fixed);
  layout_->addItem(buttonGap_);

  ChromeButtonOptions options;
  options.label = copy.buttonLabel;
  options.height = kButtonHeight;
  options.borderRadius = 999;
  options.expand = true;
  options.alignment = Qt::AlignCenter;
  options.labelColor = QColor::fromRgba(palette::textPrimary);
  options.fontWeight = 800;
  continue_ = new ChromeSecondaryButton(std::move(onContinue), options, panel_, clock);
  continue_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  layout_->addWidget(continue_);

  if (copy.showSkip && onSkip) {
    skipGap_ = new QSpacerItem(0, 12, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout_->addItem(skipGap_);
    skip_ = new QPushButton(kSkipLabel, panel_);
    skip_->setFont(fonts::font(13, 600));
    AppChrome::bareTextButtonStyle().applyTo(skip_);
    connect(skip_, &QPushButton::clicked, this, [action = std::move(onSkip)] { action(); });
    layout_->addWidget(skip_, 0, Qt::AlignHCenter);
  }
  if (parent != nullptr) {
    setGeometry(parent->rect());
    parent->installEventFilter(this);
  }
  placePanel();
}

bool TutorialCoach::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}

void TutorialCoach::setFocusArea(std::optional<QRectF> area) {
  if (focus_ == area) return;
  focus_ = area;
  placePanel();
  update();
}

void TutorialCoach::setTableControls(std::optional<QRectF> menuButton, std::vector<QRectF> others) {
  if (menuButton) others.push_back(*menuButton);
  if (menu_ == menuButton && controls_ == others) return;
  menu_ = menuButton;
  controls_ = std::move(others);
  updateMask();
  placePanel();
  update();
}

void TutorialCoach::setSeats(std::vector<QRectF> seats) {
  if (seats_ == seats) return;
  seats_ = std::move(seats);
  placePanel();
  update();
}

void TutorialCoach::setHand(std::vector<QRectF> cards) {
  if (hand_ == cards) return;
  hand_ = std::move(cards);
  placePanel();
  update();
}

void TutorialCoach::setSpokenOf(std::vector<QRectF> parts) {
  if (spoken_ == parts) return;
  spoken_ = std::move(parts);
  placePanel();
  update();
}

bool TutorialCoach::touches(const QRect& box, const std::vector<QRectF>& pieces) {
  return std::any_of(pieces.begin(), pieces.end(), [&](const QRectF& piece) {
    return QRectF(box).intersects(piece.adjusted(-kControlGap, -kControlGap, kControlGap, kControlGap));
  });
}

void TutorialCoach::updateMask() {
  // The menu's button shows through the dim and takes its own clicks.
  if (menu_) {
    const QRect hole = menu_->adjusted(-kMenuRing, -kMenuRing, kMenuRing, kMenuRing).toAlignedRect();
    setMask(QRegion(rect()).subtracted(QRegion(hole, QRegion::Ellipse)));
  } else {
    clearMask();
  }
}

void TutorialCoach::setForm(bool compact, bool scrolling) {
  scrolling = compact && scrolling;
  if (compact_ == compact && scrolling_ == scrolling) return;
  const bool typeChanges = compact_ != compact;
  compact_ = compact;
  scrolling_ = scrolling;
  if (typeChanges) {
    // The compact card: the same pieces in the same order, tighter and in
    // smaller type, the button a slimmer pill whose touch area reaches a
    // little above and below it.
    if (compact) {
      layout_->setContentsMargins(kCompactPadding, kCompactPaddingTop, kCompactPadding,
                                  skip_ != nullptr ? kCompactSkipPadding : kCompactPaddingBottom - kCompactTouchReach);
    } else {
      layout_->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
    }
    caption_->setFont(fonts::font(compact ? kCompactCaptionSize : 11, 800));
    captionGap_->changeSize(0, compact ? kCompactCaptionGap : 8, QSizePolicy::Minimum, QSizePolicy::Fixed);
    title_->setFont(fonts::font(compact ? kCompactTitleSize : 21, 800));
    const int bodySize = compact ? kCompactBodySize : 14;
    for (QLabel* label : body_) label->setFont(fonts::font(bodySize, 400));
    for (std::size_t i = 0; i < textGaps_.size(); ++i) {
      // The first gap is the one below the title.
      const int gap = compact ? (i == 0 ? kCompactTitleGap : kCompactParagraphGap) : 10;
      textGaps_[i]->changeSize(0, gap, QSizePolicy::Minimum, QSizePolicy::Fixed);
    }
    if (action_ != nullptr) {
      action_->setFont(fonts::font(bodySize, 400));
      // After the other paragraphs as they are spaced, or the title.
      const int gap = compact ? (body_.empty() ? kCompactTitleGap : kCompactParagraphGap) : 10;
      actionGap_->changeSize(0, gap, QSizePolicy::Minimum, QSizePolicy::Fixed);
    } else {
      actionGap_->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    }
    buttonGap_->changeSize(0, compact ? kCompactButtonGap : 20, QSizePolicy::Minimum, QSizePolicy::Fixed);
    const ChromeButtonOptions plain;
    if (compact) {
      continue_->setSize(kCompactPillHeight, 13, QMarginsF(14, 6, 14, 6));
      continue_->setTouchMargins(QMarginsF(0, kCompactTouchReach, 0, kCompactTouchReach));
    } else {
      continue_->setSize(kButtonHeight, plain.fontSize, plain.padding);
      continue_->setTouchMargins(QMarginsF());
    }
    if (skip_ != nullptr) {
      // On the compact card the skip link is a small text link in a slim
      // last row.
      skip_->setFont(fonts::font(compact ? 12 : 13, 600));
      skip_->setMinimumHeight(compact ? kCompactSkipHeight : 0);
      skip_->setMaximumHeight(compact ? kCompactSkipHeight : QWIDGETSIZE_MAX);
      skipGap_->changeSize(0, compact ? 0 : 12, QSizePolicy::Minimum, QSizePolicy::Fixed);
    }
  }
  // Every layout that caches sizes learns of the new type and button (an
  // outer layout does not pass it down).
  text_->content()->layout()->invalidate();
  text_->setScrolling(scrolling);
  layout_->invalidate();
}

std::optional<QRectF> TutorialCoach::focusRoom() const {
  if (!focus_) return std::nullopt;
  return focus_->adjusted(-kFocusGap, -kFocusGap, kFocusGap, kFocusGap);
}

bool TutorialCoach::clearOfTable(const QRect& box, int edgeY) const {
  if (box.top() < edgeY || box.bottom() + 1 > height() - edgeY) return false;
  if (box.left() < kScreenMargin || box.right() + 1 > width() - kScreenMargin) return false;
  const std::optional<QRectF> room = focusRoom();
  if (room && QRectF(box).intersects(*room)) return false;
  return !touches(box, controls_);
}

int TutorialCoach::heightFor(int width) const {
  return panel_->layout()->hasHeightForWidth() ? panel_->layout()->totalHeightForWidth(width)
                                               : panel_->sizeHint().height();
}

void TutorialCoach::placePanel() {
  // The first form and place that shows every word without scrolling: the
  // full card clear of every seat, then over what its words do not speak
  // of; the compact card so. Only then the compact card whose words scroll
  // and, where not even that fits, the full card over a seat. Trying the
  // forms scrolls the words back to their start: a card whose words scroll,
  // placed again, keeps where the player has scrolled to.
  const bool wasScrolling = scrolling_;
  const int scrolled = text_->verticalScrollBar()->value();
  for (const bool compact : {false, true}) {
    setForm(compact, false);
      for (const Cover cover : {Cover::nothing, Cover::unspoken}) {
      if (std::optional<QRect> place = freePlace(cover)) {
        panel_->setGeometry(*place);
        return;
      }
    }
  }
  setForm(true, true);
  if (std::optional<QRect> place = scrollingPlace()) {
    panel_->setGeometry(*place);
    panel_->layout()->activate();
    if (wasScrolling) text_->keepScrolledTo(scrolled);
    return;
  }
  setForm(false, false);
  if (std::optional<QRect> place = lastResortPlace()) {
    panel_->setGeometry(*place);
    return;
  }
  const int width = std::max(0, std::min(kMaxPanelWidth, this->width() - 2 * kScreenMargin));
  const int height = heightFor(width);
  QRect box((this->width() - width) / 2, std::max(kScreenMargin, (this->height() - height) / 2), width, height);
  if (focus_ && QRectF(box).intersects(focus_->adjusted(-kFocusGap, -kFocusGap, kFocusGap, kFocusGap))) {
    // Where no place keeps clear of everything: in the larger band beside
    // what the card talks about, kept inside the window.
    const double roomBelow = this->height() - focus_->bottom();
    const int y = roomBelow >= focus_->top() ? this->height() - kScreenMargin - height : kScreenMargin;
    box.moveTo(box.x(), std::max(kScreenMargin, y));
  }
  panel_->setGeometry(box);
}

std::optional<QRect> TutorialCoach::freePlace(Cover cover) const {
  const int edgeY = compact_ ? kCompactEdge : kScreenMargin;
  const std::optional<QRectF> focusRoom = this->focusRoom();
  // Clear of what its words speak of too.
  const auto clear = [&](const QRect& box) { return clearOfTable(box, edgeY) && !touches(box, spoken_); };
  // The places whose edges line up with the window's margins, the seats
  // (beside each, or over it whole), the controls, the hand's cards and
  // what the card talks about, at the card's full width and, where that
  // finds none, narrower (never below the width its words read at). The
  // nearest to the middle wins (to just below what the card talks about,
  // when it talks about something on the table).
  const int full = std::max(0, std::min(kMaxPanelWidth, width() - 2 * kScreenMargin));
  std::vector<int> widths{full};
  for (int w = full - kWidthStep; w > kMinPanelWidth; w -= kWidthStep) widths.push_back(w);
  if (full > kMinPanelWidth) widths.push_back(kMinPanelWidth);
  std::vector<QRectF> edges = seats_;
  edges.insert(edges.end(), controls_.begin(), controls_.end());
  edges.insert(edges.end(), hand_.begin(), hand_.end());
  edges.insert(edges.end(), spoken_.begin(), spoken_.end());
  if (focusRoom) edges.push_back(*focusRoom);
  // The first width that has a place wins; where the card must cut through
  // seats, the fewest seats cut win over a wider card.
  const auto placeAt = [&](bool keepOffHand, bool wholeSeats) -> std::optional<QRect> {
    std::optional<QRect> best;
    double bestCost = 0;
    for (const int w : widths) {
      const int h = heightFor(w);
      std::vector<int> xs{(width() - w) / 2, kScreenMargin, width() - kScreenMargin - w};
      std::vector<int> ys{std::max(edgeY, (height() - h) / 2), edgeY, height() - edgeY - h};
      for (const QRectF& r : edges) {
        xs.push_back(static_cast<int>(std::ceil(r.right() + kControlGap)));
        xs.push_back(static_cast<int>(std::floor(r.left() - kControlGap)) - w);
        ys.push_back(static_cast<int>(std::ceil(r.bottom() + kControlGap)));
        ys.push_back(static_cast<int>(std::floor(r.top() - kControlGap)) - h);
      }
      if (cover == Cover::unspoken) {
        for (const QRectF& seat : seats_) {
          xs.push_back(static_cast<int>(std::floor(seat.left() - kControlGap)));
          xs.push_back(static_cast<int>(std::ceil(seat.right() + kControlGap)) - w);
          ys.push_back(static_cast<int>(std::floor(seat.top() - kControlGap)));
          ys.push_back(static_cast<int>(std::ceil(seat.bottom() + kControlGap)) - h);
        }
      }
      const QPointF target = focus_ ? QPointF(focus_->center().x(), focus_->bottom() + kFocusGap + h / 2.0)
                                    : QPointF(width() / 2.0, height() / 2.0);
      for (const int x : xs) {
        for (const int y : ys) {
          const QRect box(x, y, w, h);
          if (!clear(box) || (keepOffHand && touches(box, hand_))) continue;
          // A seat the card lies over shows whole where it can.
          const int cut = cover == Cover::nothing ? 0 : seatsCut(box, seats_);
          if (cover == Cover::nothing ? touches(box, seats_) : wholeSeats && cut > 0) continue;
          const QPointF d = QRectF(box).center() - target;
          const double cost = cut * kSeatCutCost + d.x() * d.x() + d.y() * d.y();
          if (!best || cost < bestCost) {
            best = box;
            bestCost = cost;
          }
        }
      }
      if (best && bestCost < kSeatCutCost) return best;
    }
    return best;
  };
  // Off the hand's cards (one of which the next step may ask for) before
  // over them; over a seat whole before cutting through one.
  for (const bool wholeSeats : {true, false}) {
    for (const bool keepOffHand : {true, false}) {
      if (std::optional<QRect> box = placeAt(keepOffHand, wholeSeats)) return box;
    }
    if (cover == Cover::nothing) break;
  }
  return std::nullopt;
}

std::optional<QRect> TutorialCoach::scrollingPlace() const {
  // Only where there are seats to leave whole: the player's own seat is the
  // lowest one, and the card stands below it, over the hand (no card is
  // played while the coach speaks), down to the window's bottom edge; else
  // above the highest seat (the partner's) from the window's top edge.
  if (seats_.empty()) return std::nullopt;
  const double w = std::min(kMaxPanelWidth, width() - 2 * kScreenMargin);
  const double left = (width() - w) / 2;
  double below = kScreenMargin;
  double above = height();
  for (const QRectF& seat : seats_) {
    below = std::max(below, seat.bottom() + kControlGap);
    above = std::min(above, seat.top() - kControlGap);
  }
  // Below the controls in its column at its full width, or beside them
  // (narrower, from right below the own seat), or at the top: of those
  // clear of what the words speak of, the one that shows the most of them.
  const std::vector<std::optional<QRect>> places{
      scrollingIn(left, left + w, below, height() - kCompactEdge, true, false),
      scrollingIn(left, left + w, below, height() - kCompactEdge, true, true),
      scrollingIn(left, left + w, kCompactEdge, above, false, true)};
  std::optional<QRect> best;
  for (const std::optional<QRect>& place : places) {
    if (place && !touches(*place, spoken_) && (!best || place->height() > best->height())) best = place;
  }
  if (best) return best;
  // Over the cards the words name only where no band leaves them in view.
  for (const std::optional<QRect>& place : places) {
    if (place && (!best || place->height() > best->height())) best = place;
  }
  return best;
}

std::optional<QRect> TutorialCoach::scrollingIn(double left, double right, double top, double bottom, bool atBottom,
                                                bool besideControls) const {
  // What the card talks about stays in view beside it.
  if (focus_) {
    if (atBottom) {
      top = std::max(top, focus_->bottom() + kFocusGap);
    } else {
      bottom = std::min(bottom, focus_->top() - kFocusGap);
    }
  }
  // So do the table's controls in its band: the card keeps beside them
  // (`besideControls`, where it stays readable so), else below them at the
  // bottom (the reaction trigger beside the own seat) or above them at the
  // top.
  for (const QRectF& control : controls_) {
    if (control.right() <= left || control.left() >= right || control.bottom() <= top || control.top() >= bottom) {
      continue;
    }
    const bool atLeft = control.center().x() < width() / 2.0;
    const double narrowedLeft = atLeft ? control.right() + kControlGap : left;
    const double narrowedRight = atLeft ? right : control.left() - kControlGap;
    if (besideControls && narrowedRight - narrowedLeft >= kMinPanelWidth) {
      left = narrowedLeft;
      right = narrowedRight;
    } else if (atBottom) {
      top = control.bottom() + kControlGap;
    } else {
      bottom = control.top() - kControlGap;
    }
  }
  const int x = static_cast<int>(std::ceil(left));
  const int w = static_cast<int>(std::floor(right)) - x;
  const int y = static_cast<int>(std::ceil(top));
  const int room = static_cast<int>(std::floor(bottom)) - y;
  // The card without its scrolling words (its padding, the line that says
  // what to do, the button, the skip link), then as much of the words as
  // they need where the room allows, and at least a few lines of them.
  const int frame = heightFor(w);
  const int words = text_->wordsHeight(w - 2 * kCompactPadding);
  if (w < kMinPanelWidth || room < frame + std::min(words, kLeastScrollingWords)) return std::nullopt;
  const int h = std::min(room, frame + words);
  return QRect(x, atBottom ? y + room - h : y, w, h);
}

std::optional<QRect> TutorialCoach::lastResortPlace() const {
  // A window too small for any other place: a seat is then either clear of
  // the panel or under it whole, so no name is seen half.
  const auto clear = [&](const QRect& box) { return clearOfTable(box, kScreenMargin); };
  const auto cutsSeat = [&](const QRect& box) { return seatsCut(box, seats_) > 0; };
  const int full = std::max(0, std::min(kMaxPanelWidth, width() - 2 * kScreenMargin));
  // In the middle; else beside what the card talks about: below it (nearest
  // the hand the move is made with), else above, else at a side; else moved
  // up or down, as little as it takes, to clear the controls and the seats
  // in its way (so on a narrow window it stays centred between the menu's
  // button and the reaction trigger). A place that cuts no seat wins over
  // one earlier in that order that does.
  const auto placeIn = [&](int x, int w, bool sides) -> std::optional<QRect> {
    if (w <= 0) return std::nullopt;
    const int h = heightFor(w);
    const int middleY = std::max(kScreenMargin, (height() - h) / 2);
    std::vector<QRect> tries{QRect(x, middleY, w, h)};
    if (focus_) {
      tries.emplace_back(x, static_cast<int>(std::ceil(focus_->bottom() + kFocusGap)), w, h);
      tries.emplace_back(x, static_cast<int>(std::floor(focus_->top() - kFocusGap)) - h, w, h);
      if (sides) {
        tries.emplace_back(static_cast<int>(std::ceil(focus_->right() + kFocusGap)), middleY, w, h);
        tries.emplace_back(static_cast<int>(std::floor(focus_->left() - kFocusGap)) - w, middleY, w, h);
      }
    }
    std::vector<int> shifted;
    const auto besideOf = [&](const QRectF& r, int gap) {
      shifted.push_back(static_cast<int>(std::ceil(r.bottom() + gap)));
      shifted.push_back(static_cast<int>(std::floor(r.top() - gap)) - h);
    };
    for (const QRectF& control : controls_) besideOf(control, kControlGap);
    for (const QRectF& seat : seats_) {
      besideOf(seat, kControlGap);
      // Or over the seat whole, its top or its bottom edge just past it.
      shifted.push_back(static_cast<int>(std::floor(seat.top() - kControlGap)));
      shifted.push_back(static_cast<int>(std::ceil(seat.bottom() + kControlGap)) - h);
    }
    std::stable_sort(shifted.begin(), shifted.end(),
                     [middleY](int a, int b) { return std::abs(a - middleY) < std::abs(b - middleY); });
    for (const int y : shifted) tries.emplace_back(x, y, w, h);
    for (const QRect& box : tries) {
      if (clear(box) && !cutsSeat(box)) return box;
    }
    for (const QRect& box : tries) {
      if (clear(box)) return box;
    }
    return std::nullopt;
  };
  if (std::optional<QRect> box = placeIn((width() - full) / 2, full, true)) return box;
  // A narrow window: the card in the column left of the controls at the
  // right edge (the menu's button, the reaction trigger), at its own width
  // where that column holds it, else as wide as the column.
  double rightEdge = width() - kScreenMargin;
  for (const QRectF& control : controls_) {
    if (control.center().x() > width() / 2.0) rightEdge = std::min(rightEdge, control.left() - kControlGap);
  }
  const int column = static_cast<int>(std::floor(rightEdge)) - kScreenMargin;
  const int narrow = std::min(kMaxPanelWidth, column);
  if (narrow < kMinPanelWidth || narrow >= full) return std::nullopt;
  return placeIn(kScreenMargin + (column - narrow) / 2, narrow, false);
}

void TutorialCoach::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!focus_) {
    painter.fillRect(rect(), withAlpha(0xFF000000, kDimOpacity));
    return;
  }
  // The dim with what the card talks about spared: a rounded hole whose
  // edge fades over a blur, so no straight line crosses the table.
  OffscreenLayer layer(painter, QRectF(rect()));
  QPainter& p = layer.painter();
  p.fillRect(rect(), withAlpha(0xFF000000, kDimOpacity));
  p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
  QPainterPath hole;
  hole.addRoundedRect(focus_->adjusted(-kFocusGap / 2, -kFocusGap / 2, kFocusGap / 2, kFocusGap / 2), 18, 18);
  blur::fillBlurredPath(p, hole, QColor(0, 0, 0, 255), 10);
  layer.merge();
}

void TutorialCoach::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateMask();
  placePanel();
}

bool TutorialCoach::event(QEvent* event) {
  // Over the whole table: follow the parent's size.
  if (event->type() == QEvent::ParentChange && parentWidget() != nullptr) {
    setGeometry(parentWidget()->rect());
    parentWidget()->installEventFilter(this);
  }
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

}  // namespace zolv
