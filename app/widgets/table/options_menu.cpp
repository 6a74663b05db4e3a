/*
 * Builds the in-game menu from three widgets. GameOptionsButton is a round three-bar button that
 * fires on a left-button release inside it, and GameOptionsCorner right-aligns that button in a
 * row. OptionsMenu is a full-size dimmed layer with a centred card holding optional Sound effects
 * and Voice Chat switches, which follow their sources through changed signals. The card also holds
 * optional Share Invite and Restart Match buttons, followed by a leave button marked as danger.
 * The layer paints the dim, the card outline and red pills under danger buttons. A press outside
 * the card dismisses the menu, and the card is re-centred on each resize.
 */
#include "widgets/table/options_menu.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/chrome_controls.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/paint/preferences.h"
#include "widgets/table/seat_voice_source.h"

namespace zolv {

namespace {

constexpr QRgb kBarColor = 0xFFF2F0EB;  // light cream
constexpr double kBarLength = 18;
constexpr double kBarThickness = 2;
constexpr double kBarGap = 4;
constexpr int kCardPadding = 20;
constexpr int kRowGap = 10;
constexpr double kCardRadius = 16;

// Empty callbacks are skipped, so every callback in the inputs may be left unset.
void call(const std::function<void()>& action) {
  if (action) action();
}

}  // namespace

GameOptionsButton::GameOptionsButton(std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), onTap_(std::move(onTap)) {
  setFixedSize(static_cast<int>(kSize), static_cast<int>(kSize));
  setToolTip(QStringLiteral("Menu"));
  setAccessibleName(QStringLiteral("Menu"));
  setCursor(Qt::PointingHandCursor);
}

void GameOptionsButton::paint(QPainter& painter, double size, bool hovered) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgbF(0, 0, 0, hovered ? 0.5 : 0.35));
  painter.drawEllipse(QRectF(0, 0, size, size));
  QColor bar = QColor::fromRgba(kBarColor);
  bar.setAlphaF(0.85);
  painter.setBrush(bar);
  const double left = (size - kBarLength) / 2;
  // top places the middle bar on the centre line, with one gap and thickness per step. For a size
  // of 36: top = 18 − 1 − 6 = 11, so the bars start at 11, 17 and 23, and the middle bar spans
  // 17–19 around 18.
  const double top = size / 2 - kBarThickness / 2 - (kBarGap + kBarThickness);
  for (int i = 0; i < 3; ++i) {
    painter.drawRoundedRect(QRectF(left, top + i * (kBarGap + kBarThickness), kBarLength, kBarThickness),
                            kBarThickness / 2, kBarThickness / 2);
  }
  painter.restore();
}

void GameOptionsButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, kSize, hovered_);
}

void GameOptionsButton::mouseReleaseEvent(QMouseEvent* event) {
  // The release must land inside the button, so a press dragged off it does not tap.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) call(onTap_);
}

void GameOptionsButton::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void GameOptionsButton::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

GameOptionsCorner::GameOptionsCorner(std::function<void()> onOpen, QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  // The button is created without a parent; adding it to the row reparents it to the corner.
  button_ = new GameOptionsButton(std::move(onOpen));
  row->addWidget(button_);
  // Only the height is fixed; the stretch before the button pushes it to the right edge.
  setFixedHeight(static_cast<int>(GameOptionsButton::kSize));
}

OptionsMenu::OptionsMenu(OptionsMenuInputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs)) {
  card_ = new QWidget(this);
  auto* column = new QVBoxLayout(card_);
  column->setContentsMargins(kCardPadding, kCardPadding, kCardPadding, kCardPadding);
  column->setSpacing(kRowGap);
  auto* title = new QLabel(QStringLiteral("Options"));
  title->setTextFormat(Qt::PlainText);
  title->setFont(fonts::font(18, 800));
  QPalette palette = title->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgba(kBarColor));
  title->setPalette(palette);
  column->addWidget(title);
  column->addSpacing(4);

  const auto addSwitchRow = [&](const QString& titleText, bool on, std::function<void(bool)> onToggled) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(2, 2, 2, 2);
    row->addWidget(chromeLabel(titleText, 15, 600, kBarColor), 1);
    auto* toggle = new ChromeSwitch(on, std::move(onToggled));
    toggle->setAccessibleName(titleText);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    column->addLayout(row);
    rowTitles_ << titleText;
    return toggle;
  };
  // Without a given sound preference, one is looked up from the parent; if none is found, no sound
  // row is added.
  if (inputs_.sound == nullptr) inputs_.sound = SoundScope::maybeOf(parent);
  if (SoundPreference* sound = inputs_.sound) {
    // The switch is on while sounds play.
    soundSwitch_ = addSwitchRow(QStringLiteral("Sound effects"), !sound->muted(),
                                [sound](bool on) { sound->setMuted(!on); });
    // The switch is the connection's context, so the link ends with the switch. Muted maps to off.
    connect(sound, &SoundPreference::changed, soundSwitch_, [this, sound] { soundSwitch_->setOn(!sound->muted()); });
  }
  // The voice row needs both the seat voice source and the stored preference.
  if (SeatVoiceSource* voice = inputs_.voice; voice != nullptr && inputs_.voicePreference != nullptr) {
    VoiceChatPreference* preference = inputs_.voicePreference;
    // Stored for later tables first, then this table joins or leaves its room.
    voiceSwitch_ = addSwitchRow(QStringLiteral("Voice Chat"), voice->enabled(), [voice, preference](bool on) {
      preference->setEnabled(on);
      voice->setEnabled(on);
    });
    // External changes to the voice source re-sync the switch, with the switch again as context.
    connect(voice, &SeatVoiceSource::changed, voiceSwitch_, [this, voice] { voiceSwitch_->setOn(voice->enabled()); });
  }

  const auto addButton = [&](const QString& label, const std::function<void()>& action, bool danger) {
    ChromeButtonOptions options;
    options.label = label;
    options.height = kButtonHeight;
    options.expand = true;
    options.padding = QMarginsF(0, 0, 0, 0);
    if (danger) {
      options.labelColor = QColor::fromRgba(0xFFFFFFFF);
      options.tinted = true;
    }
    // The lambda captures a copy of the action, so it outlives the reference passed to addButton.
    auto* button = new ChromeSecondaryButton([action] { call(action); }, options);
    button->setFixedHeight(static_cast<int>(kButtonHeight));
    // The danger property is what paintEvent uses to find buttons that need a red fill.
    if (danger) button->setProperty("danger", true);
    column->addWidget(button);
    buttons_.push_back(button);
  };
  if (inputs_.onShareInvite) addButton(QStringLiteral("Share Invite"), inputs_.onShareInvite, false);
  if (inputs_.onRestart) addButton(QStringLiteral("Restart Match"), inputs_.onRestart, false);
  // The leave button is always added, even with an empty onLeave, which call then ignores.
  addButton(inputs_.leaveLabel, inputs_.onLeave, true);
  // The card is placed only after every row exists, since its height comes from the card's size
  // hint.
  placeCard();
}

QStringList OptionsMenu::buttonLabels() const {
  QStringList labels;
  for (const PhysicalButton* button : buttons_) labels << button->options().label;
  return labels;
}

PhysicalButton* OptionsMenu::button(const QString& label) const {
  for (PhysicalButton* button : buttons_) {
    if (button->options().label == label) return button;
  }
  return nullptr;
}

// Switch titles come first, then button labels, in the order they were added.
QStringList OptionsMenu::entryLabels() const { return rowTitles_ + buttonLabels(); }

QRect OptionsMenu::cardRect() const { return card_->geometry(); }

void OptionsMenu::paintLayer(QPainter& painter, QSizeF size, QRectF card) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(QRectF(QPointF(0, 0), size), QColor::fromRgbF(0, 0, 0, 0.6));
  QPainterPath outline;
  // The half-pixel inset puts the 1 px border on pixel centres, so it draws crisp.
  outline.addRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
  painter.fillPath(outline, QColor::fromRgba(kCard));
  painter.setPen(QPen(QColor::fromRgba(kCardBorder), 1));
  painter.drawPath(outline);
  // The leave button's danger fill sits under its glass.
  painter.restore();
}

void OptionsMenu::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintLayer(painter, size(), card_->geometry());
  painter.setRenderHint(QPainter::Antialiasing);
  for (const PhysicalButton* button : buttons_) {
    if (!button->property("danger").toBool()) continue;
    // The button lives inside the card, so its corner is mapped into the menu's coordinates before
    // painting.
    const QRectF box(button->mapTo(this, QPoint(0, 0)), button->size());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kDanger));
    // A radius of half the height makes the fill a pill matching the button's shape.
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
  }
}

void OptionsMenu::resizeEvent(QResizeEvent*) { placeCard(); }

void OptionsMenu::mousePressEvent(QMouseEvent* event) {
  // Presses inside the card that reach the layer are ignored; only outside presses dismiss.
  if (!card_->geometry().contains(event->position().toPoint())) call(inputs_.onDismiss);
}

void OptionsMenu::placeCard() {
  // The card takes the width less 24 px on each side, clamped to the card limits.
  const int cardWidth = static_cast<int>(std::clamp(width() - 48.0, kMinCardWidth, kMaxCardWidth));
  card_->setFixedWidth(cardWidth);
  // The width is fixed first, so the size hint's height reflects rows wrapped to that width.
  const QSize cardSize(cardWidth, card_->sizeHint().height());
  // Integer halving can leave the card one pixel off exact centre.
  card_->setGeometry(QRect(QPoint((this->width() - cardSize.width()) / 2, (height() - cardSize.height()) / 2),
                           cardSize));
}

}  // namespace zolv
