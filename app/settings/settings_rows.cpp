/*
 * Shared parts of the Settings pages plus two tappable widgets. In settings_page, attempt and
 * settle turn a future-returning call into one success or one failure callback, and the layout
 * helpers build cards, section labels, small buttons, round avatars, switch rows and a header with
 * an optional back button. tableBackgroundLabel and offlineLevelLabel map values to display texts
 * and throw for values outside their cases; practiceDifficultyText composes its text from the
 * latter. SettingsRow and LevelChip each keep an optional tap action. A row with no action shows
 * the arrow cursor and no hover highlight, and both widgets fire only on a left release inside
 * their own rect.
 */
#include "settings/settings_rows.h"

// The Settings pages' rows and cards: the shared building blocks, the row and
// the level chip, and the texts the rows show.

#include <QApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <stdexcept>

#include "settings/settings_screen.h"

#include "auth/auth_controller.h"
#include "widgets/chrome/centered_column.h"
#include "auth/auth_scope.h"
#include "auth/sign_in_screen.h"
#include "profile/profile_api.h"
#include "profile/profile_controller.h"
#include "profile/username_display_name_fields.h"
#include "platform/future_watch.h"
#include "settings/avatar_picker_dialog.h"
#include "settings/background_picker_dialog.h"
#include "settings/failure_text.h"
#include "settings/feedback_form.h"
#include "settings/shell_inset.h"
#include "widgets/paint/theme.h"
#include "widgets/table/avatar_image.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/chrome_controls.h"
#include "widgets/chrome/chrome_scaffold.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/chrome/modal_overlay.h"
#include "widgets/paint/preferences.h"
#include "widgets/table/table_backdrop.h"
#include "widgets/table/table_background.h"

namespace zolv {

namespace settings_page {

namespace {

constexpr double kCardRadius = 16;
constexpr QRgb kCardFill = 0xFF15181D;

}  // namespace

void settle(QFuture<void> future, QObject* context, std::function<void()> ok,
            std::function<void(std::exception_ptr)> failed) {
  // Exactly one of the callbacks runs when the future finishes: waitForFinished rethrows the
  // stored exception into the catch. Both are called without a check, so callers pass both.
  whenDone(std::move(future), context, [ok = std::move(ok), failed = std::move(failed)](QFuture<void> done) {
    try {
      done.waitForFinished();
    } catch (...) {
      failed(std::current_exception());
      return;
    }
    ok();
  });
}

// A synchronous throw, including bad_function_call from an empty call, becomes a failed future, so
// settle's failure path covers it too.
QFuture<void> attempt(const std::function<QFuture<void>()>& call) {
  try {
    return call();
  } catch (...) {
    return QtFuture::makeExceptionalFuture<void>(std::current_exception());
  }
}

SettingsCard::SettingsCard(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  // Full padding at the sides and half at top and bottom; rows add their own 10- or 12-px vertical
  // margins.
  column->setContentsMargins(kCardPadding, kCardPadding / 2, kCardPadding, kCardPadding / 2);
  column->setSpacing(0);
}

// The cast relies on the constructor having installed a QVBoxLayout as this widget's layout.
QVBoxLayout* SettingsCard::column() const { return static_cast<QVBoxLayout*>(layout()); }

void SettingsCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath outline;
  // Insetting by half a pixel puts the 1-px outline on pixel centres, fully inside the widget.
  outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
  painter.fillPath(outline, QColor::fromRgba(kCardFill));
  painter.setPen(QPen(QColor::fromRgba(palette::hairline), 1));
  painter.drawPath(outline);
}

// Outline only, with no fill, so whatever the frame holds shows through inside a 13-px rounded
// hairline.
void PreviewFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor::fromRgba(palette::hairline), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 13, 13);
}

namespace {

QLabel* sectionLabel(const QString& text) {
  QLabel* label = chromeLabel(text, 12, 700, palette::textSecondary);
  QFont font = label->font();
  // An absolute spacing of 1.4 px between the letters of the section caption.
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
  label->setFont(font);
  label->setContentsMargins(4, 0, 0, 0);
  return label;
}

}  // namespace

void addSection(QVBoxLayout* column, const QString& label, QWidget* card) {
  // Each section adds, in order: an 18-px gap, the caption, an 8-px gap, then the card.
  column->addSpacing(18);
  column->addWidget(sectionLabel(label));
  column->addSpacing(8);
  column->addWidget(card);
}

PhysicalButton* smallButton(const QString& label, std::function<void()> action) {
  ChromeButtonOptions options;
  options.label = label;
  options.height = 34;
  options.padding = QMarginsF(16, 0, 16, 0);
  options.fontSize = 14;
  auto* button = new ChromeSecondaryButton(std::move(action), options);
  button->setFixedHeight(34);
  return button;
}

QWidget* roundAvatar(const QString& assetPath, double size) {
  class RoundAvatar : public QWidget {
   public:
    RoundAvatar(QString path, double size) : path_(std::move(path)), size_(size) {
      // The double size is truncated for the fixed size, so 56.0 gives 56×56.
      setFixedSize(static_cast<int>(size), static_cast<int>(size));
    }

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      QPainterPath circle;
      circle.addEllipse(QRectF(0, 0, size_, size_));
      // The circle is filled before clipping, so the surface colour shows wherever the cover image
      // leaves transparent pixels.
      painter.fillPath(circle, QColor::fromRgba(palette::raisedSurface));
      painter.setClipPath(circle);
      paintCoverImage(painter, avatarAssetImage(path_.toStdString(), this, size_), QRectF(0, 0, size_, size_));
    }

   private:
    QString path_;
    double size_;
  };
  return new RoundAvatar(assetPath, size);
}

QHBoxLayout* cardLine(QWidget* row) {
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 10, 0, 10);
  line->setSpacing(12);
  return line;
}

QWidget* pictureHolder(QWidget* holder, int side, int inset) {
  // Returns the same holder. Children added to its layout sit `inset` px inside a square of
  // `side`; refreshAccountView swaps avatars through this layout.
  holder->setFixedSize(side, side);
  auto* fill = new QVBoxLayout(holder);
  fill->setContentsMargins(inset, inset, inset, inset);
  return holder;
}

QWidget* switchRow(const QString& title, QLabel** subtitle, ChromeSwitch* toggle) {
  auto* row = new QWidget;
  QHBoxLayout* line = cardLine(row);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(chromeLabel(title, 16, 700, palette::textPrimary));
  *subtitle = chromeLabel(QString(), 13, 500, palette::textSecondary);
  texts->addWidget(*subtitle);
  line->addLayout(texts, 1);
  line->addWidget(toggle, 0, Qt::AlignVCenter);
  // The switch takes the row title as its accessible name, since it has no text of its own.
  toggle->setAccessibleName(title);
  return row;
}

ScreenHeader::ScreenHeader(const QString& title, std::function<void()> onBack, PhysicalButton** back) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  auto* label = chromeLabel(title, 28, 800, palette::textPrimary);
  label->setAlignment(Qt::AlignCenter);
  // The title spans all three grid columns; the back button shares column 0, drawn over its left
  // end.
  grid->addWidget(label, 0, 0, 1, 3);
  if (onBack) {
    *back = smallButton(QString::fromUtf8("\u2039 Back"), std::move(onBack));
    grid->addWidget(*back, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    // The title stays centred and clear of the button on both sides.
    const int room = (*back)->sizeHint().width() + 8;
    label->setContentsMargins(room, 0, room, 0);
  }
  grid->setColumnStretch(1, 1);
}

}  // namespace settings_page

// All four enumerators return; the throw is reached only for a value outside them, such as a cast
// integer.
TableBackgroundLabel tableBackgroundLabel(TableBackgroundStyle style) {
  switch (style) {
    case TableBackgroundStyle::black:
      return {QStringLiteral("Matte"), QStringLiteral("Ghost suits")};
    case TableBackgroundStyle::greenFelt:
      return {QStringLiteral("Green felt"), QStringLiteral("Royal green")};
    case TableBackgroundStyle::redFelt:
      return {QStringLiteral("Red felt"), QStringLiteral("Royal red")};
    case TableBackgroundStyle::engravedSuits:
      return {QStringLiteral("Engraved"), QStringLiteral("Suit pattern")};
  }
  throw std::logic_error("tableBackgroundLabel: unknown style");
}

// Only levels 1 to 3 have labels; any other level throws logic_error.
OfflineLevelLabel offlineLevelLabel(int level) {
  switch (level) {
    case 1:
      return {QStringLiteral("Level 1"), QStringLiteral("Friendly"), QStringLiteral("1")};
    case 2:
      return {QStringLiteral("Level 2"), QStringLiteral("Sharp"), QStringLiteral("2")};
    case 3:
      return {QStringLiteral("Level 3"), QStringLiteral("Expert"), QStringLiteral("3")};
    default:
      throw std::logic_error("offlineLevelLabel: levels are 1 to 3");
  }
}

// Example, level 1: "Offline Game Center leaderboards and achievements only count on Level 3 ·
// Expert.\n\nLevel 1 · Friendly is for practice — wins will not be submitted." A level outside 1
// to 3 throws from offlineLevelLabel.
QString practiceDifficultyText(int level) {
  const OfflineLevelLabel top = offlineLevelLabel(3);
  const OfflineLevelLabel chosen = offlineLevelLabel(level);
  return QStringLiteral("Offline Game Center leaderboards and achievements only count on ") + top.label +
         QString::fromUtf8(" \u00B7 ") + top.name + QStringLiteral(".\n\n") + chosen.label +
         QString::fromUtf8(" \u00B7 ") + chosen.name +
         QString::fromUtf8(" is for practice \u2014 wins will not be submitted.");
}

// --- SettingsRow ---

SettingsRow::SettingsRow(const QString& title, const QString& subtitle, QWidget* leading, bool chevron,
                         bool destructive, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), chevron_(chevron), destructive_(destructive) {
  auto* line = new QHBoxLayout(this);
  // A 22-px right margin keeps text clear of the chevron, whose arms reach 12 px in from the right
  // edge.
  line->setContentsMargins(0, 12, chevron ? 22 : 0, 12);
  line->setSpacing(12);
  if (leading != nullptr) line->addWidget(leading, 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  title_ = chromeLabel(title, 16, 700, destructive ? SettingsScreen::kDanger : palette::textPrimary);
  // A long text (a display name of 40 characters) wraps inside the row
  // instead of widening the list past a narrow window.
  const auto wrapping = [](QLabel* label) {
    label->setWordWrap(true);
    label->setMinimumWidth(0);
    // Ignoring the horizontal size hint lets the layout narrow the label below its text width, so
    // word wrap takes over.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  };
  wrapping(title_);
  texts->addWidget(title_);
  // subtitle_ exists only for a non-empty subtitle; subtitle() returns an empty string otherwise.
  if (!subtitle.isEmpty()) {
    subtitle_ = chromeLabel(subtitle, 13, 500, palette::textSecondary);
    wrapping(subtitle_);
    texts->addWidget(subtitle_);
  }
  line->addLayout(texts, 1);
  setAccessibleName(title);
  setOnTap(std::move(onTap));
}

QString SettingsRow::title() const { return title_->text(); }

QString SettingsRow::subtitle() const { return subtitle_ != nullptr ? subtitle_->text() : QString(); }

void SettingsRow::setOnTap(std::function<void()> onTap) {
  onTap_ = std::move(onTap);
  // The cursor tells whether the row is tappable; update() repaints so the hover highlight follows
  // the new action.
  setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

void SettingsRow::tap() {
  if (onTap_) onTap_();
}

void SettingsRow::paintEvent(QPaintEvent*) {
  using namespace settings_page;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The highlight is drawn only when the row has an action, so inert rows never light up on hover.
  if (hovered_ && onTap_) {
    painter.fillRect(rect().adjusted(-kCardPadding + 2, 0, kCardPadding - 2, 0), QColor::fromRgbF(1, 1, 1, 0.03));
  }
  if (chevron_) {
    // A right chevron at the end of the row.
    const QPointF tip(width() - 6, height() / 2.0);
    painter.setPen(QPen(QColor::fromRgba(palette::textSecondary), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Two 6-px arms meet at a tip 6 px from the right edge and vertically centred.
    painter.drawPolyline(QPolygonF({tip + QPointF(-6, -6), tip, tip + QPointF(-6, 6)}));
  }
}

void SettingsRow::mouseReleaseEvent(QMouseEvent* event) {
  // Only a left release inside the row taps, so pressing and then dragging out cancels.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

void SettingsRow::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void SettingsRow::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

// --- LevelChip ---

LevelChip::LevelChip(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), label_(label), selected_(selected), onTap_(std::move(onTap)) {
  setFixedSize(40, 32);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(label);
}

void LevelChip::setSelected(bool selected) {
  // Setting the same value again skips the repaint.
  if (selected == selected_) return;
  selected_ = selected;
  update();
}

void LevelChip::tap() {
  if (onTap_) onTap_();
}

void LevelChip::paint(QPainter& painter, QSizeF size, const QString& label, bool selected, bool hovered) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // Inset by 0.75, half the 1.5-px pen, so the border stays inside the size. Radius half the box
  // height makes a pill: a 32-px chip gives a 30.5-px box with radius 15.25.
  const QRectF box(0.75, 0.75, size.width() - 1.5, size.height() - 1.5);
  // Selected chips get a 16% accent fill and an accent border and label. Others use a white wash
  // of 3%, or 6% when hovered, with a hairline border.
  painter.setBrush(selected ? withAlpha(palette::accent, 0.16) : QColor::fromRgbF(1, 1, 1, hovered ? 0.06 : 0.03));
  painter.setPen(QPen(selected ? QColor::fromRgba(palette::accent) : QColor::fromRgba(palette::hairline), 1.5));
  painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  fonts::TextStyle style;
  style.size = 15;
  style.weight = 800;
  fonts::paintCentred(painter, label, style, box.center(),
                      QColor::fromRgba(selected ? palette::accent : palette::textSecondary));
  painter.restore();
}

void LevelChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Hover comes from underMouse() at paint time. The chip keeps no hover state and has no enter or
  // leave handlers.
  paint(painter, size(), label_, selected_, underMouse());
}

void LevelChip::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

}  // namespace zolv
