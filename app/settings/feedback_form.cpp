/*
 * Builds the feedback page and opens it as a full-page modal. The page has a Cancel row, a
 * width-capped centred column with message, name and email fields, a notice label and a submit
 * button, and a backdrop behind it all. refresh() derives the submit action, the button label and
 * the fields' read-only state from three things: the channel, the sending_ flag and the trimmed
 * message. It runs at construction, on each message edit and around a send. submit() hands the
 * trimmed fields to channel_.send and reacts when the future finishes: on success onDone_ runs,
 * and on failure the notice shows the error and the form unlocks. showFeedbackForm points onDone_
 * at finishing the overlay.
 */
#include "settings/feedback_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <exception>

#include "platform/future_watch.h"
#include "settings/failure_text.h"
#include "widgets/paint/theme.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/chrome_controls.h"
#include "widgets/chrome/chrome_scaffold.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/chrome/menu_backdrop.h"
#include "widgets/chrome/modal_overlay.h"

namespace zolv {

namespace {

// Upper bound for the body column. The centring row's side stretches take whatever width is left
// beyond it.
constexpr int kFormWidth = 440;
constexpr double kSubmitHeight = 44;
constexpr QRgb kFieldFill = 0xFF15181D;
constexpr QRgb kFieldOutline = 0xFF2A2F38;
constexpr QRgb kFieldFocused = 0xFFF7F3EA;
constexpr QRgb kLight = 0xFFF2F0EB;
constexpr QRgb kGrey = 0xFF8A8F99;

}  // namespace

// Availability is read from the crash reporter each time this runs. The send lambda only forwards
// to sendFeedback, so it returns that call's future unchanged.
FeedbackChannel appFeedbackChannel() {
  return FeedbackChannel{crashReporter().canSendFeedback(),
                         [](const UserFeedback& feedback) { return sendFeedback(feedback); }};
}

// The hex lambda turns a QRgb into "#rrggbb", dropping alpha. The multi-argument arg() fills every
// occurrence of each marker, so %1 colours both label text and field text, and %5 is both the
// focused border and the selection background.
QString feedbackFormTheme() {
  const auto hex = [](QRgb colour) { return QColor::fromRgba(colour).name(QColor::HexRgb); };
  return QStringLiteral(
             "QWidget#feedbackFormBody { background: transparent; }"
             "QLabel { color: %1; background: transparent; }"
             "QLabel[role=\"caption\"] { color: %2; }"
             "QPlainTextEdit, QLineEdit { background: %3; color: %1; border: 1px solid %4; border-radius: 12px;"
             " padding: 16px; selection-background-color: %5; }"
             "QPlainTextEdit:focus, QLineEdit:focus { border: 1px solid %5; }")
      .arg(hex(kLight), hex(kGrey), hex(kFieldFill), hex(kFieldOutline), hex(kFieldFocused));
}

FeedbackFormPage::FeedbackFormPage(FeedbackChannel channel, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), channel_(std::move(channel)), onDone_(std::move(onDone)) {
  // The page paints no styled background of its own; the backdrop child created next supplies it.
  setAttribute(Qt::WA_StyledBackground, false);
  backdrop_ = new MenuBackdrop(true, this);
  // Lowering the backdrop puts it under every child added later. resizeEvent keeps it the size of
  // the page.
  backdrop_->lower();

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(kPagePadding, kPagePadding, kPagePadding, kPagePadding);
  auto* top = new QHBoxLayout;
  ChromeButtonOptions cancelOptions;
  cancelOptions.label = QStringLiteral("Cancel");
  cancelOptions.height = 36;
  cancelOptions.padding = QMarginsF(16, 0, 16, 0);
  // The lambda reads onDone_ when pressed, not when built, so a callback installed later through
  // setOnDone (as showFeedbackForm does) is the one that runs.
  cancel_ = new ChromeSecondaryButton([this] { if (onDone_) onDone_(); }, cancelOptions);
  cancel_->setFixedHeight(36);
  top->addWidget(cancel_);
  top->addStretch(1);
  outer->addLayout(top);
  // This stretch of 1 above the body, set against the 2 added after it, places the form about a
  // third of the way down the spare height.
  outer->addStretch(1);

  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("feedbackFormBody"));
  // The sheet goes on the body only. Its object name matches the theme's transparent-background
  // selector.
  body->setStyleSheet(feedbackFormTheme());
  body->setMaximumWidth(kFormWidth);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(chromeLabel(QStringLiteral("Send Feedback"), 18, 700, kLight));
  column->addSpacing(6);
  // Captions carry role=caption so the theme's QLabel[role="caption"] rule gives them the grey
  // colour.
  const auto caption = [column](const QString& text) {
    QLabel* label = chromeLabel(text, 13, 600, kGrey);
    label->setProperty("role", QStringLiteral("caption"));
    column->addWidget(label);
  };
  caption(QStringLiteral("Description"));
  message_ = new QPlainTextEdit;
  message_->setPlaceholderText(QStringLiteral("What's on your mind?"));
  message_->setMinimumHeight(140);
  // Tab leaves the message for the name field instead of inserting a tab character.
  message_->setTabChangesFocus(true);
  message_->setFont(fonts::font(15));
  column->addWidget(message_);
  caption(QStringLiteral("Name"));
  name_ = new QLineEdit;
  name_->setPlaceholderText(QStringLiteral("Your name (optional)"));
  name_->setMaxLength(200);
  name_->setFont(fonts::font(15));
  column->addWidget(name_);
  caption(QStringLiteral("Email"));
  email_ = new QLineEdit;
  email_->setPlaceholderText(QStringLiteral("you@example.com (optional)"));
  email_->setMaxLength(320);
  email_->setFont(fonts::font(15));
  column->addWidget(email_);
  // The notice starts hidden. setNotice shows it only for non-empty text.
  notice_ = chromeLabel(QString(), 13, 600, palette::alertRed);
  notice_->hide();
  column->addWidget(notice_);
  column->addSpacing(4);
  ChromeButtonOptions submitOptions;
  submitOptions.label = QStringLiteral("Submit Request or Feedback");
  submitOptions.height = kSubmitHeight;
  submitOptions.expand = true;
  submitOptions.padding = QMarginsF(0, 0, 0, 0);
  // The button starts with no action; refresh() installs one only when a send is possible.
  submit_ = new ChromeSecondaryButton(nullptr, submitOptions);
  submit_->setFixedHeight(static_cast<int>(kSubmitHeight));
  column->addWidget(submit_);

  auto* centre = new QHBoxLayout;
  centre->addStretch(1);
  // With stretch 100 against 1 on each side, the body takes nearly all the row until its maximum
  // width, and the sides absorb the rest.
  centre->addWidget(body, 100);
  centre->addStretch(1);
  outer->addLayout(centre);
  outer->addStretch(2);

  // Each edit re-decides whether submit has an action, so the button enables as soon as the
  // message is non-blank.
  connect(message_, &QPlainTextEdit::textChanged, this, [this] { refresh(); });
  // When the channel cannot send, the unavailable text shows in grey (not as an error), and the
  // refresh below leaves submit without an action.
  if (!channel_.available || !channel_.send) setNotice(QString::fromUtf8(kUnavailable), false);
  refresh();
}

QString FeedbackFormPage::notice() const { return notice_->text(); }

void FeedbackFormPage::setNotice(const QString& text, bool error) {
  notice_->setText(text);
  // Error notices use the alert red, others the grey. Passing empty text hides the label, which is
  // how a notice is cleared.
  notice_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(error ? palette::alertRed : kGrey).name()));
  notice_->setVisible(!text.isEmpty());
}

void FeedbackFormPage::refresh() {
  // Example: a message of "  \n " trims to empty, so there is no action. "Hi" with an available
  // channel and nothing in flight gets the submit action.
  const bool canSend = channel_.available && channel_.send && !sending_ &&
                       !message_->toPlainText().trimmed().isEmpty();
  submit_->setOnPressed(canSend ? std::function<void()>([this] { submit(); }) : std::function<void()>());
  // While a send is in flight the label reads "Sending…" and all three fields are read-only, so
  // the text being sent cannot change.
  submit_->setLabel(sending_ ? QStringLiteral("Sending…") : QStringLiteral("Submit Request or Feedback"));
  message_->setReadOnly(sending_);
  name_->setReadOnly(sending_);
  email_->setReadOnly(sending_);
}

void FeedbackFormPage::submit() {
  // The same conditions refresh() checks are tested again, so a press that arrives while sending
  // or on an unavailable channel does nothing.
  if (sending_ || !channel_.available || !channel_.send) return;
  UserFeedback feedback{message_->toPlainText().trimmed(), name_->text().trimmed(), email_->text().trimmed()};
  if (feedback.message.isEmpty()) return;
  sending_ = true;
  setNotice(QString(), false);
  // sending_ is set and the form refreshed before send is called, so the button has lost its
  // action and the fields are locked for the whole send.
  refresh();
  QFuture<void> sent;
  try {
    sent = channel_.send(feedback);
  } catch (...) {
    // A synchronous throw from send becomes a failed future, so the single handler below reports
    // both kinds of failure.
    sent = QtFuture::makeExceptionalFuture<void>(std::current_exception());
  }
  whenDone(sent, this, [this](QFuture<void> done) {
    // The flag is cleared before either branch, so after a failure the refresh in the catch
    // re-enables submit for a retry.
    sending_ = false;
    try {
      // On a finished future, waitForFinished rethrows the exception the future stored; that is
      // what routes failures into the catch.
      done.waitForFinished();
    } catch (...) {
      // The text stays so that the player can try again.
      setNotice(failureText(std::current_exception(), QStringLiteral("Feedback could not be sent.")), true);
      refresh();
      return;
    }
    // On success the page does not refresh. onDone_ is expected to close it; when it is unset the
    // page stays showing "Sending…" with no action.
    if (onDone_) onDone_();
  });
}

void FeedbackFormPage::resizeEvent(QResizeEvent* event) {
  backdrop_->setGeometry(rect());
  QWidget::resizeEvent(event);
}

QFuture<void> showFeedbackForm(QWidget* anchor, FeedbackChannel channel) {
  // With no anchor, nothing is built and an already-finished future is returned.
  if (anchor == nullptr) return QtFuture::makeReadyFuture();
  // The page is built without onDone; it is set below, once the overlay that it must finish
  // exists.
  auto* page = new FeedbackFormPage(std::move(channel), nullptr);
  ModalOptions options;
  options.fullPage = true;
  options.barrier = QColor::fromRgba(palette::appBackground);
  options.objectName = QString::fromLatin1(kFeedbackFormName);
  ModalOverlay* overlay = ModalOverlay::open(anchor, page, options);
  // Through the guard, a late onDone after the overlay is gone does nothing.
  QPointer<ModalOverlay> guard(overlay);
  page->setOnDone([guard] {
    if (guard) guard->finish(true);
  });
  // The overlay's bool result is dropped. The returned future completes whenever the overlay
  // finishes, however it closed.
  return overlay->result().then([](bool) {});
}

}  // namespace zolv
