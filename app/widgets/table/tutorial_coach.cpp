#include "widgets/table/tutorial_coach.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

#include "widgets/paint/theme.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/paint/kit_fonts.h"

namespace zolv {

namespace {

constexpr int kPanelPadding = 22;
constexpr int kScreenMargin = 16;
constexpr double kPanelRadius = 22;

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

void TutorialCoach::placePanel() {
  const int width = std::max(0, std::min(kMaxPanelWidth, this->width() - 2 * kScreenMargin));
  const int height = panel_->layout()->hasHeightForWidth() ? panel_->layout()->totalHeightForWidth(width)
                                                            : panel_->sizeHint().height();
  panel_->setGeometry((this->width() - width) / 2, std::max(kScreenMargin, (this->height() - height) / 2), width,
                      height);
}

void TutorialCoach::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), withAlpha(0xFF000000, kDimOpacity));
}

void TutorialCoach::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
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
