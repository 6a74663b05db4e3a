/*
 * The resume card is a tinted ChromeSecondaryButton with fixed card options. paintEvent first lets
 * PhysicalButton paint the button body, then paints the title, age and chevron through a kept
 * layer keyed by age and size. The static paint and paintContent draw the same look onto any
 * painter without a widget.
 */
#include "widgets/chrome/active_session_card.h"

#include <QDataStream>
#include <QIODevice>
#include <QPainter>
#include <QPainterPath>

#include "widgets/paint/kit_fonts.h"
#include "widgets/paint/paint_layers.h"
#include "widgets/paint/theme.h"

namespace zolv {

namespace {

constexpr double kSidePadding = 20;
const fonts::TextStyle kTitleStyle{15, 700};
const fonts::TextStyle kAgeStyle{12, 500};

}  // namespace

ChromeButtonOptions ActiveSessionCard::cardOptions() {
  ChromeButtonOptions options;
  options.height = kHeight;
  options.borderRadius = kRadius;
  options.tinted = true;
  options.expand = true;
  return options;
}

ActiveSessionCard::ActiveSessionCard(QString ageText, std::function<void()> onTap, QWidget* parent,
                                     FrameClock* clock)
    : ChromeSecondaryButton(std::move(onTap), cardOptions(), parent, clock), ageText_(std::move(ageText)) {
  // Screen readers get the title as the name and the age as the description; setAgeText keeps the
  // description in step.
  setAccessibleName(kTitle);
  setAccessibleDescription(ageText_);
}

void ActiveSessionCard::setAgeText(const QString& ageText) {
  // An unchanged age neither repaints nor touches accessibility.
  if (ageText == ageText_) return;
  ageText_ = ageText;
  setAccessibleDescription(ageText_);
  update();
}

QSize ActiveSessionCard::sizeHint() const { return QSize(static_cast<int>(kMaxWidth), static_cast<int>(kHeight)); }

void ActiveSessionCard::paintContent(QPainter& painter, QSizeF size, const QString& ageText) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Leaves side padding on both ends plus 24 for the chevron; a card 320 wide gives 256 for text.
  const double textWidth = size.width() - 2 * kSidePadding - 24;
  const fonts::TextBox title = fonts::measure(kTitle, kTitleStyle);
  const QString age = fonts::elided(ageText, kAgeStyle, textWidth);
  const fonts::TextBox ageBox = fonts::measure(age, kAgeStyle);
  const double gap = 3;
  // Centres the two-line block. If the card is 64 high and the lines are 20 and 16 high, the top
  // is (64 − 20 − 3 − 16)/2 = 12.5.
  const double top = (size.height() - title.height - gap - ageBox.height) / 2;
  fonts::paint(painter, fonts::elided(kTitle, kTitleStyle, textWidth), kTitleStyle, QPointF(kSidePadding, top),
               QColor::fromRgba(palette::textPrimary));
  fonts::paint(painter, age, kAgeStyle, QPointF(kSidePadding, top + title.height + gap),
               QColor::fromRgba(palette::textSecondary));
  // The chevron: two strokes pointing right.
  const QPointF tip(size.width() - kSidePadding, size.height() / 2);
  QPainterPath chevron;
  // The arms run 5 left and 6 up and down from the tip, which sits at the right padding at
  // mid-height.
  chevron.moveTo(tip + QPointF(-5, -6));
  chevron.lineTo(tip);
  chevron.lineTo(tip + QPointF(-5, 6));
  painter.setPen(QPen(withAlpha(palette::textPrimary, 0.7), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(chevron);
  painter.restore();
}

void ActiveSessionCard::paint(QPainter& painter, QSizeF size, const QString& ageText, const ChromeButtonLook& look) {
  PhysicalButton::paint(painter, size, cardOptions(), look);
  paintContent(painter, size, ageText);
}

void ActiveSessionCard::paintEvent(QPaintEvent* event) {
  PhysicalButton::paintEvent(event);
  QPainter painter(this);
  // The title, age and chevron change only with the age: painted once for
  // it and the card's size and kept (see paintKeptLayer).
  QByteArray key("continue-card");
  {
    // Append adds the serialised age and size after the prefix, so any change to either produces a
    // different key.
    QDataStream out(&key, QIODevice::Append);
    out << ageText_ << size();
  }
  paintKeptLayer(painter, key, QRectF(rect()),
                 [this](QPainter& p) { paintContent(p, QSizeF(size()), ageText_); });
}

}  // namespace zolv
