#include "widgets/table/tutorial_coach.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegion>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "widgets/paint/theme.h"
#include "widgets/paint/blur_effects.h"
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

}  // namespace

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

  auto* layout = new QVBoxLayout(panel_);
  layout->setContentsMargins(kPanelPadding, kPanelPadding, kPanelPadding, kPanelPadding);
  layout->setSpacing(0);
  QLabel* captionLabel = plainLabel(caption.toUpper(), 11, 800, palette::accent, panel_);
  layout->addWidget(captionLabel);
  layout->addSpacing(8);
  layout->addWidget(plainLabel(copy.title, 21, 800, palette::textPrimary, panel_));
  layout->addSpacing(10);
  bool first = true;
  for (const QString& paragraph : paragraphs(copy.body)) {
    if (!first) layout->addSpacing(10);
    first = false;
    QLabel* label = plainLabel(paragraph, 14, 400, 0xFFC9CCD3, panel_);
    label->setObjectName(QStringLiteral("coachParagraph"));
    layout->addWidget(label);
  }
  layout->addSpacing(20);

  ChromeButtonOptions options;
  options.label = copy.buttonLabel;
  options.height = kButtonHeight;
  options.borderRadius = 999;
  options.expand = true;
  options.alignment = Qt::AlignCenter;
  options.labelColor = QColor::fromRgba(palette::textPrimary);
  options.fontWeight = 800;
  continue_ = new ChromeSecondaryButton(std::move(onContinue), options, panel_, clock);
  layout->addWidget(continue_);

  if (copy.showSkip && onSkip) {
    layout->addSpacing(12);
    skip_ = new QPushButton(kSkipLabel, panel_);
    skip_->setFont(fonts::font(13, 600));
    AppChrome::bareTextButtonStyle().applyTo(skip_);
    connect(skip_, &QPushButton::clicked, this, [action = std::move(onSkip)] { action(); });
    layout->addWidget(skip_, 0, Qt::AlignHCenter);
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

void TutorialCoach::updateMask() {
  // The menu's button shows through the dim and takes its own clicks.
  if (menu_) {
    const QRect hole = menu_->adjusted(-kMenuRing, -kMenuRing, kMenuRing, kMenuRing).toAlignedRect();
    setMask(QRegion(rect()).subtracted(QRegion(hole, QRegion::Ellipse)));
  } else {
    clearMask();
  }
}

void TutorialCoach::placePanel() {
  const auto heightFor = [this](int width) {
    return panel_->layout()->hasHeightForWidth() ? panel_->layout()->totalHeightForWidth(width)
                                                 : panel_->sizeHint().height();
  };
  const int width = std::max(0, std::min(kMaxPanelWidth, this->width() - 2 * kScreenMargin));
  const int height = heightFor(width);
  QRect box((this->width() - width) / 2, std::max(kScreenMargin, (this->height() - height) / 2), width, height);
  if (std::optional<QRect> clear = clearPlace()) {
    panel_->setGeometry(*clear);
    return;
  }
  if (focus_ && QRectF(box).intersects(focus_->adjusted(-kFocusGap, -kFocusGap, kFocusGap, kFocusGap))) {
    // Where no place keeps clear of everything: in the larger band beside
    // what the card talks about, kept inside the window.
    const double roomBelow = this->height() - focus_->bottom();
    const int y = roomBelow >= focus_->top() ? this->height() - kScreenMargin - height : kScreenMargin;
    box.moveTo(box.x(), std::max(kScreenMargin, y));
  }
  panel_->setGeometry(box);
}

std::optional<QRect> TutorialCoach::clearPlace() const {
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
    return std::none_of(controls_.begin(), controls_.end(), [&](const QRectF& control) {
      return QRectF(box).intersects(control.adjusted(-kControlGap, -kControlGap, kControlGap, kControlGap));
    });
  };
  const auto touches = [](const QRect& box, const std::vector<QRectF>& pieces) {
    return std::any_of(pieces.begin(), pieces.end(), [&](const QRectF& piece) {
      return QRectF(box).intersects(piece.adjusted(-kControlGap, -kControlGap, kControlGap, kControlGap));
    });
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
          if (!clear(box) || touches(box, seats_) || (keepOffHand && touches(box, hand_))) continue;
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
