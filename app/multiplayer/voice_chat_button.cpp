/*
 * A voice chat button that mirrors a VoiceChatController, along with the two dialogs it can open.
 * sync() runs at construction and on every controller change: it sizes the button (zero when
 * nobody else is present), starts or stops the pulse and spinner animations, and refreshes the
 * tooltip. look() reads the controller and animation values at paint time. A tap shows the
 * unavailable notice, toggles self-mute, or asks through the off dialog whether to turn voice on.
 * Only one of each dialog is held at a time.
 */
#include "multiplayer/voice_chat_button.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "multiplayer/voice_chat_controller.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/chrome_controls.h"
#include "widgets/chrome/modal_overlay.h"
#include "widgets/paint/animation_controller.h"
#include "widgets/paint/theme.h"

namespace zolv {

namespace {

// One pulse cycle and one spinner turn, in milliseconds.
constexpr double kPulseMs = 500;
constexpr double kSpinMs = 1000;

// Booleans as text for the tap log line.
QString flag(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

}  // namespace

// Builds the confirm dialog; when ModalOverlay::open returns null, no buttons are connected and
// the caller gets null.
ModalOverlay* showVoiceOffDialog(QWidget* anchor) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  QLabel* title = chromeLabel(QStringLiteral("Voice chat is off"), 20, 800, palette::textPrimary);
  title->setObjectName(QStringLiteral("voiceOffTitle"));
  column->addWidget(title);
  QLabel* text = chromeLabel(QStringLiteral("This will turn voice chat on. You can turn it off again in Settings."), 14,
                             500, palette::textSecondary);
  text->setWordWrap(true);
  column->addWidget(text);
  column->addSpacing(6);
  auto* actions = new QHBoxLayout;
  actions->setSpacing(16);
  actions->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("voiceOffCancel"));
  AppChrome::bareTextButtonStyle().applyTo(cancel);
  actions->addWidget(cancel);
  auto* confirm = new ChromePrimaryButton(nullptr, QStringLiteral("Turn on voice chat"), 44);
  confirm->setObjectName(QStringLiteral("voiceOffConfirm"));
  // The pill's own size is its label's, edge to edge: room on both sides so
  // the label does not touch the pill's rounded ends.
  confirm->setMinimumWidth(confirm->sizeHint().width() + 2 * 20);
  actions->addWidget(confirm);
  column->addLayout(actions);
  ModalOptions options;
  options.objectName = QString::fromLatin1(kVoiceOffDialogName);
  ModalOverlay* overlay = ModalOverlay::open(anchor, content, options);
  if (overlay == nullptr) return nullptr;
  // Cancel finishes with false and the pill with true; the overlay is the connection's context, so
  // the link ends when the overlay is destroyed.
  QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->finish(false); });
  confirm->setOnPressed([overlay] { overlay->finish(true); });
  return overlay;
}

ModalOverlay* showVoiceUnavailableDialog(QWidget* anchor) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  QLabel* text = chromeLabel(QStringLiteral("Voice chat isn't available in this version"), 17, 700,
                             palette::textPrimary);
  text->setObjectName(QStringLiteral("voiceUnavailableText"));
  column->addWidget(text);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setObjectName(QStringLiteral("voiceUnavailableOk"));
  AppChrome::bareTextButtonStyle().applyTo(ok);
  actions->addWidget(ok);
  column->addLayout(actions);
  ModalOptions options;
  options.objectName = QString::fromLatin1(kVoiceUnavailableDialogName);
  // Only this notice caps the overlay width, at 340.
  options.maxWidth = 340;
  ModalOverlay* overlay = ModalOverlay::open(anchor, content, options);
  if (overlay == nullptr) return nullptr;
  QObject::connect(ok, &QPushButton::clicked, overlay, [overlay] { overlay->finish(true); });
  return overlay;
}

VoiceChatButton::VoiceChatButton(VoiceChatController* controller, std::function<void(bool)> setPreference,
                                 QWidget* parent, FrameClock* clock)
    : QWidget(parent),
      controller_(controller),
      setPreference_(std::move(setPreference)),
      pulse_(new AnimationController(kPulseMs, this, clock)),
      spinner_(new AnimationController(kSpinMs, this, clock)) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_TranslucentBackground);
  // Every animation tick repaints the button.
  connect(pulse_, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
  connect(spinner_, &AnimationController::valueChanged, this, qOverload<>(&QWidget::update));
  // Without a controller nothing ever calls sync() again, so the button stays at zero size.
  if (controller_) connect(controller_, &VoiceChatController::changed, this, &VoiceChatButton::sync);
  sync();
}

VoiceChatButton::~VoiceChatButton() {
  // Any dialog still held is scheduled for deletion along with the button.
  if (dialog_) dialog_->deleteLater();
  if (unavailable_) unavailable_->deleteLater();
}

ModalOverlay* VoiceChatButton::offDialog() const { return dialog_.data(); }

ModalOverlay* VoiceChatButton::unavailableDialog() const { return unavailable_.data(); }

VoiceButtonLook VoiceChatButton::look() const {
  VoiceButtonLook look;
  if (!controller_) return look;
  look.enabled = controller_->enabled();
  look.connecting = controller_->state() == VoiceConnectionState::connecting;
  look.connected = controller_->state() == VoiceConnectionState::connected;
  look.selfMuted = controller_->selfMuted();
  look.micDenied = controller_->micDenied();
  look.spin = spinner_->value();
  const bool pulsing = look.connected && !look.selfMuted && controller_->isSelfSpeaking();
  // A pulse value of 0 gives 0.55 and 1 gives 1.0; a value of 0.5 gives 0.775. When not pulsing,
  // the icon is fully opaque.
  look.iconOpacity = pulsing ? 0.55 + 0.45 * pulse_->value() : 1.0;
  return look;
}

QSize VoiceChatButton::sizeHint() const {
  // Zero size unless a live controller reports others present, which hides the button in its
  // layout.
  const bool shown = controller_ && !controller_->isDisposed() && controller_->othersPresent();
  const int side = static_cast<int>(kVoiceButtonSize);
  return shown ? QSize(side, side) : QSize(0, 0);
}

void VoiceChatButton::sync() {
  const QSize size = sizeHint();
  setFixedSize(size);
  // A button made before its place (the table's picker takes it later) is
  // not shown on its own, which would make it a window; its place shows it.
  if (parentWidget() != nullptr) setVisible(!size.isEmpty());
  // After the fixed size changes, the layout is told to read the hint again.
  updateGeometry();
  const VoiceButtonLook now = look();
  const bool pulsing = now.connected && !now.selfMuted && controller_ && controller_->isSelfSpeaking();
  // Animations are started or stopped only on a change, so one that is already running is not
  // restarted on every sync.
  if (pulsing && !pulse_->isAnimating()) pulse_->repeat(true);
  if (!pulsing && pulse_->isAnimating()) pulse_->stop();
  const bool spinning = now.enabled && now.connecting;
  if (spinning && !spinner_->isAnimating()) spinner_->repeat(false);
  if (!spinning && spinner_->isAnimating()) spinner_->stop();
  // The tooltip doubles as the accessible name.
  setToolTip(voiceButtonTooltip(now, controller_ && controller_->voiceAvailable()));
  setAccessibleName(toolTip());
  update();
}

void VoiceChatButton::paintEvent(QPaintEvent*) {
  // The zero-size hidden state paints nothing.
  if (width() == 0) return;
  QPainter p(this);
  paintVoiceChatButton(p, QRectF(rect()), look());
}

void VoiceChatButton::mouseReleaseEvent(QMouseEvent* event) {
  // Acts on release only when the pointer is still inside, so dragging off cancels the tap.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

void VoiceChatButton::tap() {
  if (!controller_ || controller_->isDisposed()) return;
  qDebug().noquote() << QStringLiteral("VoiceChatButton: tapped, connected=%1 muted=%2 enabled=%3")
                            .arg(flag(controller_->state() == VoiceConnectionState::connected),
                                 flag(controller_->selfMuted()), flag(controller_->enabled()));
  // Availability is checked before enabled, so an unavailable voice always gets the notice.
  if (!controller_->voiceAvailable()) {
    // Neither switching voice chat on nor the microphone can do anything.
    sayUnavailable();
    return;
  }
  if (controller_->enabled()) {
    controller_->toggleSelfMute();
  } else {
    askToTurnOn();
  }
}

void VoiceChatButton::sayUnavailable() {
  // No stacking: while a notice is open, taps do nothing; once it has finished, a new one opens.
  if (unavailable_ && !unavailable_->isFinished()) return;
  unavailable_ = showVoiceUnavailableDialog(this);
}

void VoiceChatButton::askToTurnOn() {
  // Only one off dialog at a time; dialog_ is cleared when it finishes.
  if (dialog_) return;
  ModalOverlay* dialog = showVoiceOffDialog(this);
  if (dialog == nullptr) return;
  dialog_ = dialog;
  // Any way out other than the confirming button (Cancel, a press outside,
  // Escape) counts as cancel.
  connect(dialog, &ModalOverlay::finished, this, [this](bool confirmed) {
    // A finished dialog is only waiting to be deleted: the next tap asks anew.
    dialog_.clear();
    if (!confirmed) return;
    // Checked again because the controller may have been disposed, or the button hidden, while the
    // dialog was open.
    if (!controller_ || controller_->isDisposed() || !isVisible()) return;
    // The preference is saved first, then voice is enabled and the mute is toggled, as a tap on an
    // enabled button would do.
    if (setPreference_) setPreference_(true);
    controller_->setEnabled(true);
    controller_->toggleSelfMute();
  });
}

}  // namespace zolv
