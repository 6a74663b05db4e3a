#include "widgets/table/tutorial_coach.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QResizeEvent>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QHBoxLayout>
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

// The compact card, on a window with no room for the full one beside the
// seats: tighter, in smaller type (the body never below 12 px), anchored
// at the bottom below the player's own seat. The button is a small pill at
// the right of the title's row, so the body runs from right under that row
// to the card's bottom.
constexpr int kCompactPadding = 12;        // at the sides
constexpr int kCompactPaddingTop = 6;      // above the pill
constexpr int kCompactPaddingV = 8;        // below the words
constexpr int kCompactEdge = 8;            // to the window's bottom edge
constexpr int kCompactGap = 6;             // below the own seat and the controls beside it
constexpr int kCompactPillHeight = 32;     // the button as drawn...
constexpr int kCompactTouchReach = 4;      // ...and how far above and below it a tap still hits it
// The title's row: the button with its touch area (which reaches into the
// card's top padding and, below, serves as the room between row and words).
constexpr int kCompactRowHeight = kCompactPillHeight + 2 * kCompactTouchReach;
constexpr int kCompactTitleGap = 8;        // between the title and the button
constexpr int kCompactSkipHeight = 20;     // the skip link's slim row (its touch area)...
constexpr int kCompactSkipPadding = 2;     // ...reaching into the card's bottom padding
// The compact card's caption, small above the title in the title's row.
constexpr int kCompactCaptionSize = 10;
constexpr int kCompactCaptionGap = 1;
// How tall the fade is that shows more words past an edge of the text.
constexpr int kFadeHeight = 22;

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

// The compact card's title: one line in its row, a size smaller where the
// button beside it leaves too little room (never below the body's 12 px),
// and only then cut short with an ellipsis (plain text). Its "cutShort"
// property tells whether it had to be.
class CoachHeading : public QWidget {
 public:
  static constexpr int kPixelSize = 16;
  static constexpr int kLeastPixelSize = 12;

  CoachHeading(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
    setObjectName(QStringLiteral("coachHeading"));
    setFont(fonts::font(kPixelSize, 800));
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(text_);
  }
  QSize sizeHint() const override {
    return QSize(fontMetrics().horizontalAdvance(text_) + 1, fontMetrics().height());
  }
  QSize minimumSizeHint() const override { return QSize(0, fontMetrics().height()); }

 protected:
  void resizeEvent(QResizeEvent*) override {
    setProperty("cutShort", QFontMetrics(shownFont()).horizontalAdvance(text_) > width());
  }
  void paintEvent(QPaintEvent*) override {
    const QFont shown = shownFont();
    QPainter painter(this);
    painter.setPen(QColor::fromRgba(palette::textPrimary));
    painter.setFont(shown);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetrics(shown).elidedText(text_, Qt::ElideRight, width()));
  }


 private:
  // The largest size at which the whole title fits, else the least size.
  QFont shownFont() const {
    QFont shown = font();
    for (int size = kPixelSize; size >= kLeastPixelSize; --size) {
      shown = fonts::font(size, 800);
      if (QFontMetrics(shown).horizontalAdvance(text_) <= width()) break;
    }
    return shown;
  }

  QString text_;
};

}  // namespace

// The card's words (caption, title and body): as tall as they are on the
// full card; on the compact card in the room left above the button,
// scrolled by the wheel or a drag (a thin bar at the side shows where), a
// fade at each edge past which there is more.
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
    const int fade = std::min(kFadeHeight, view.height() / 2);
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

  layout_ = new QVBoxLayout(panel_);
  layout_->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
  layout_->setSpacing(0);
  headRow_ = new QHBoxLayout;
  headRow_->setContentsMargins(0, 0, 0, 0);
  headRow_->setSpacing(kCompactTitleGap);
  // The compact card's caption and title, one above the other, centred on
  // the button beside them.
  headColumn_ = new QVBoxLayout;
  headColumn_->setContentsMargins(0, 0, 0, 0);
  headColumn_->setSpacing(kCompactCaptionGap);
  headColumn_->addStretch(1);
  heading_ = new CoachHeading(copy.title, panel_);
  heading_->hide();
  headColumn_->addWidget(heading_);
  headColumn_->addStretch(1);
  headRow_->addLayout(headColumn_, 1);
  layout_->addLayout(headRow_);
  text_ = new CoachText(panel_);
  words_ = new QVBoxLayout(text_->content());
  QBoxLayout* words = words_;
  words->setContentsMargins(0, 0, 0, 0);
  words->setSpacing(0);
  caption_ = plainLabel(caption.toUpper(), 11, 800, palette::accent, text_->content());
  caption_->setObjectName(QStringLiteral("coachCaption"));
  words->addWidget(caption_);
  captionGap_ = new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Fixed);
  words->addItem(captionGap_);
  title_ = plainLabel(copy.title, 21, 800, palette::textPrimary, text_->content());
  words->addWidget(title_);
  QStringList shownParagraphs = paragraphs(copy.body);
  QString action;
  if (copy.actionLast && !shownParagraphs.isEmpty()) action = shownParagraphs.takeLast();
  bool first = true;
  for (const QString& paragraph : shownParagraphs) {
    // Below the title, then between paragraphs.
    auto* gap = new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Fixed);
    words->addItem(gap);
    textGaps_.push_back(gap);
    first = false;
    QLabel* label = plainLabel(paragraph, 14, 400, 0xFFC9CCD3, text_->content());
    label->setObjectName(QStringLiteral("coachParagraph"));
    words->addWidget(label);
    body_.push_back(label);
  }
  if (first) {
    // No body: the title keeps its room below all the same.
    auto* gap = new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Fixed);
    words->addItem(gap);
    textGaps_.push_back(gap);
  }
  layout_->addWidget(text_, 1);
  if (!action.isEmpty()) {
    // Below the words that scroll, so it is read without scrolling; on the
    // full card it follows them as any paragraph does.
    actionGap_ = new QSpacerItem(0, first ? 0 : 10, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout_->addItem(actionGap_);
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
  buttonRow_ = new QHBoxLayout;
  buttonRow_->setContentsMargins(0, 0, 0, 0);
  buttonRow_->setSpacing(8);
  buttonRow_->addWidget(continue_, 1);
  layout_->addLayout(buttonRow_);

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

void TutorialCoach::setSpokenOf(std::vector<QRectF> cards) {
  if (spoken_ == cards) return;
  spoken_ = std::move(cards);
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

void TutorialCoach::setCompact(bool compact) {
  if (compact_ == compact) return;
  compact_ = compact;
  if (compact) {
    // The button's touch area above the pill fills part of the top padding.
    layout_->setContentsMargins(kCompactPadding, kCompactPaddingTop - kCompactTouchReach, kCompactPadding,
                                skip_ != nullptr ? kCompactSkipPadding : kCompactPaddingV);
  } else {
    layout_->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
  }
  // The compact card drops the caption (the dim and the card say it is the
  // lesson speaking) and keeps every other word, in smaller type; its title
  // stands in the row with the button, so the words below are the body's.
  // The compact card keeps the caption, in the title's row above the
  // title, so it takes none of the room the words have.
  words_->removeWidget(caption_);
  headColumn_->removeWidget(caption_);
  if (compact) {
    caption_->setParent(panel_);
    caption_->setFont(fonts::font(kCompactCaptionSize, 800));
    headColumn_->insertWidget(1, caption_);
  } else {
    caption_->setParent(text_->content());
    caption_->setFont(fonts::font(11, 800));
    words_->insertWidget(0, caption_);
  }
  caption_->show();
  captionGap_->changeSize(0, compact ? 0 : 8, QSizePolicy::Minimum, QSizePolicy::Fixed);
  title_->setVisible(!compact);
  heading_->setVisible(compact);
  for (QLabel* label : body_) label->setFont(fonts::font(compact ? 12 : 14, 400));
  if (action_ != nullptr) {
    action_->setFont(fonts::font(compact ? 12 : 14, 400));
    // After the other paragraphs as they are spaced; right under the title
    // where it is the only one.
    const int gap = body_.empty() ? 0 : (compact ? 6 : 10);
    actionGap_->changeSize(0, gap, QSizePolicy::Minimum, QSizePolicy::Fixed);
  }
  for (std::size_t i = 0; i < textGaps_.size(); ++i) {
    // The first gap is the one below the title: on the compact card the
    // touch area below the pill keeps that room.
    const int gap = compact ? (i == 0 ? 0 : 6) : 10;
    textGaps_[i]->changeSize(0, gap, QSizePolicy::Minimum, QSizePolicy::Fixed);
  }
  buttonGap_->changeSize(0, compact ? 0 : 20, QSizePolicy::Minimum, QSizePolicy::Fixed);
  const ChromeButtonOptions plain;
  headRow_->removeWidget(continue_);
  buttonRow_->removeWidget(continue_);
  if (compact) {
    continue_->setSize(kCompactPillHeight, 13, QMarginsF(14, 6, 14, 6));
    continue_->setTouchMargins(QMarginsF(0, kCompactTouchReach, 0, kCompactTouchReach));
    continue_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    headRow_->addWidget(continue_, 0, Qt::AlignVCenter);
  } else {
    continue_->setSize(kButtonHeight, plain.fontSize, plain.padding);
    continue_->setTouchMargins(QMarginsF());
    continue_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    buttonRow_->addWidget(continue_, 1);
  }
  if (skip_ != nullptr) {
    // On the compact card the skip link is a small text link at the right
    // of a slim last row: the least room taken from the words.
    skip_->setFont(fonts::font(compact ? 12 : 13, 600));
    skip_->setMinimumHeight(compact ? kCompactSkipHeight : 0);
    skip_->setMaximumHeight(compact ? kCompactSkipHeight : QWIDGETSIZE_MAX);
    layout_->removeWidget(skip_);
    skipGap_->changeSize(0, compact ? 0 : 12, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout_->addWidget(skip_, 0, compact ? Qt::AlignRight : Qt::AlignHCenter);
  }
  // Every layout that caches sizes learns of the new type and button,
  // the nested ones too (an outer layout does not pass it down).
  text_->content()->layout()->invalidate();
  headColumn_->invalidate();
  headRow_->invalidate();
  buttonRow_->invalidate();
  text_->setScrolling(compact);
  layout_->invalidate();
}

void TutorialCoach::placePanel() {
  const auto heightFor = [this](int width) {
    return panel_->layout()->hasHeightForWidth() ? panel_->layout()->totalHeightForWidth(width)
                                                 : panel_->sizeHint().height();
  };
  // The full card wherever it leaves every seat whole; else the compact one
  // below the player's own seat (or above the top seat); only where neither
  // fits, the full card over a seat. Trying the full card turns the compact
  // form off for a moment, which scrolls its words back to their start: a
  // compact card placed again keeps where the player has scrolled to.
  const bool wasCompact = compact_;
  const int scrolled = text_->verticalScrollBar()->value();
  setCompact(false);
  if (std::optional<QRect> clear = clearPlace(true)) {
    panel_->setGeometry(*clear);
    return;
  }
  // The compact card's height follows its words in the compact type.
  setCompact(true);
  if (std::optional<QRect> compact = compactPlace()) {
    panel_->setGeometry(*compact);
    panel_->layout()->activate();
    if (wasCompact) text_->keepScrolledTo(scrolled);
    return;
  }
  setCompact(false);
  if (std::optional<QRect> clear = clearPlace(false)) {
    panel_->setGeometry(*clear);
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

std::optional<QRect> TutorialCoach::compactPlace() const {
  // Only where there are seats to leave whole: the player's own seat is the
  // lowest one, and the card stands below it, over the hand (no card is
  // played while the coach speaks), down to the window's bottom edge; where
  // its words speak of cards of the hand, above the highest seat (the
  // partner's) from the window's top edge, so those cards stay in view.
  if (seats_.empty()) return std::nullopt;
  const double w = std::min(kMaxPanelWidth, width() - 2 * kScreenMargin);
  const double left = (width() - w) / 2;
  double below = kScreenMargin;
  double above = height();
  for (const QRectF& seat : seats_) {
    below = std::max(below, seat.bottom() + kCompactGap);
    above = std::min(above, seat.top() - kCompactGap);
  }
  // Below the controls in its column at its full width, else beside them
  // (narrower, from right below the own seat), else at the top.
  std::vector<std::optional<QRect>> places{compactIn(left, left + w, below, height() - kCompactEdge, true, false),
                                           compactIn(left, left + w, below, height() - kCompactEdge, true, true),
                                           compactIn(left, left + w, kCompactEdge, above, false, true)};
  for (const std::optional<QRect>& place : places) {
    if (place && !touches(*place, spoken_)) return place;
  }
  // Over the cards the words name only where no band leaves them in view.
  for (const std::optional<QRect>& place : places) {
    if (place) return place;
  }
  return std::nullopt;
}

std::optional<QRect> TutorialCoach::compactIn(double left, double right, double top, double bottom, bool atBottom,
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
    const double narrowedLeft = atLeft ? control.right() + kCompactGap : left;
    const double narrowedRight = atLeft ? right : control.left() - kCompactGap;
    if (besideControls && narrowedRight - narrowedLeft >= kMinPanelWidth) {
      left = narrowedLeft;
      right = narrowedRight;
    } else if (atBottom) {
      top = control.bottom() + kCompactGap;
    } else {
      bottom = control.top() - kCompactGap;
    }
  }
  const int x = static_cast<int>(std::ceil(left));
  const int w = static_cast<int>(std::floor(right)) - x;
  const int y = static_cast<int>(std::ceil(top));
  const int room = static_cast<int>(std::floor(bottom)) - y;
  const int skipRow = skip_ != nullptr ? kCompactSkipHeight + kCompactSkipPadding - kCompactPaddingV : 0;
  const int textWidth = w - 2 * kCompactPadding;
  // The line that says what to do stays whole below the words, which keep
  // at least a line above it (two lines where there is no such line).
  const int actionHeight = action_ != nullptr ? action_->heightForWidth(textWidth) : 0;
  const int actionGap = actionGap_ != nullptr ? actionGap_->sizeHint().height() : 0;
  const int leastWords = action_ == nullptr ? 34 : actionHeight + (body_.empty() ? 0 : actionGap + 16);
  const int frame = kCompactPaddingTop - kCompactTouchReach + kCompactRowHeight + kCompactPaddingV + skipRow;
  if (w < kMinPanelWidth || room < frame + leastWords) return std::nullopt;
  // As tall as its words need, where they need less than the room.
  const int words = text_->wordsHeight(textWidth) + (action_ != nullptr ? actionGap + actionHeight : 0);
  const int h = std::min(room, frame + words);
  return QRect(x, atBottom ? y + room - h : y, w, h);
}

std::optional<QRect> TutorialCoach::clearPlace(bool leavingSeatsWhole) const {
  const auto heightFor = [this](int width) {
    return panel_->layout()->hasHeightForWidth() ? panel_->layout()->totalHeightForWidth(width)
                                                 : panel_->sizeHint().height();
  };
  const std::optional<QRectF> focusRoom =
      focus_ ? std::optional<QRectF>(focus_->adjusted(-kFocusGap, -kFocusGap, kFocusGap, kFocusGap)) : std::nullopt;
  const auto clear = [&](const QRect& box) {
    if (box.top() < kScreenMargin || box.bottom() + 1 > height() - kScreenMargin) return false;
    if (box.left() < kScreenMargin || box.right() + 1 > width() - kScreenMargin) return false;
    if (focusRoom && QRectF(box).intersects(*focusRoom)) return false;
    return !touches(box, controls_);
  };
  const int full = std::max(0, std::min(kMaxPanelWidth, width() - 2 * kScreenMargin));
  // First a place that leaves every seat whole and in view (the player sees
  // who the words speak of), and the hand's cards too where it can: found
  // among the places whose edges line up with the window's margins, the
  // seats, the controls and what the card talks about, at the card's full
  // width and, where that finds none, narrower (never below the width its
  // words read at). The nearest to the middle wins (to just below what the
  // card talks about, when it talks about something on the table).
  const auto freePlace = [&](bool keepOffHand) -> std::optional<QRect> {
    std::vector<QRectF> edges = seats_;
    edges.insert(edges.end(), controls_.begin(), controls_.end());
    edges.insert(edges.end(), hand_.begin(), hand_.end());
    if (focusRoom) edges.push_back(*focusRoom);
    std::vector<int> widths{full};
    for (int w = full - kWidthStep; w > kMinPanelWidth; w -= kWidthStep) widths.push_back(w);
    if (full > kMinPanelWidth) widths.push_back(kMinPanelWidth);
    for (const int w : widths) {
      const int h = heightFor(w);
      std::vector<int> xs{(width() - w) / 2, kScreenMargin, width() - kScreenMargin - w};
      std::vector<int> ys{std::max(kScreenMargin, (height() - h) / 2), kScreenMargin, height() - kScreenMargin - h};
      for (const QRectF& r : edges) {
        xs.push_back(static_cast<int>(std::ceil(r.right() + kControlGap)));
        xs.push_back(static_cast<int>(std::floor(r.left() - kControlGap)) - w);
        ys.push_back(static_cast<int>(std::ceil(r.bottom() + kControlGap)));
        ys.push_back(static_cast<int>(std::floor(r.top() - kControlGap)) - h);
      }
      const QPointF target = focus_ ? QPointF(focus_->center().x(), focus_->bottom() + kFocusGap + h / 2.0)
                                    : QPointF(width() / 2.0, height() / 2.0);
      std::optional<QRect> best;
      double bestCost = 0;
      for (const int x : xs) {
        for (const int y : ys) {
          const QRect box(x, y, w, h);
          if (!clear(box) || touches(box, seats_) || touches(box, spoken_) || (keepOffHand && touches(box, hand_))) {
            continue;
          }
          const QPointF d = QRectF(box).center() - target;
          const double cost = d.x() * d.x() + d.y() * d.y();
          if (!best || cost < bestCost) {
            best = box;
            bestCost = cost;
          }
        }
      }
      if (best) return best;
    }
    return std::nullopt;
  };
  if (std::optional<QRect> box = freePlace(true)) return box;
  if (std::optional<QRect> box = freePlace(false)) return box;
  if (leavingSeatsWhole) return std::nullopt;
  // A window too small for any such place: a seat is then either clear of
  // the panel or under it whole, so no name is seen half.
  const auto cutsSeat = [&](const QRect& box) {
    return std::any_of(seats_.begin(), seats_.end(), [&](const QRectF& seat) {
      const QRectF panel(box);
      return panel.intersects(seat) && !panel.contains(seat);
    });
  };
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
