#pragma once

// The feedback form of the Settings tab: a full-window page over the menu
// backdrop where the player writes a message (and, if he likes, a name and an
// e-mail address) that goes to the crash-report service as user feedback.

#include <QFuture>
#include <QString>
#include <QWidget>

#include <functional>

#include "sentry_bootstrap.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace zolv {

class PhysicalButton;

// Where feedback goes: whether this build can send any, and the sending.
struct FeedbackChannel {
  bool available = false;
  std::function<QFuture<void>(const UserFeedback&)> send;
};
// The app's crash reporter (available only with a DSN).
FeedbackChannel appFeedbackChannel();

// The form's style: the dark chrome's light text, grey labels, filled dark
// fields with 12-px rounded outlines that light up when focused, and the
// full-width 44-high submit button in the field colour with a 1-px outline.
QString feedbackFormTheme();

class FeedbackFormPage : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kUnavailable = CrashReporter::kFeedbackUnavailable;

  FeedbackFormPage(FeedbackChannel channel, std::function<void()> onDone, QWidget* parent = nullptr);

  QPlainTextEdit* messageField() const { return message_; }
  QLineEdit* nameField() const { return name_; }
  QLineEdit* emailField() const { return email_; }
  PhysicalButton* submitButton() const { return submit_; }
  PhysicalButton* cancelButton() const { return cancel_; }
  // The error or notice under the fields ("" when none).
  QString notice() const;
  bool sending() const { return sending_; }
  void setOnDone(std::function<void()> onDone) { onDone_ = std::move(onDone); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void submit();
  void refresh();
  void setNotice(const QString& text, bool error);

  FeedbackChannel channel_;
  std::function<void()> onDone_;
  QWidget* backdrop_;
  QPlainTextEdit* message_;
  QLineEdit* name_;
  QLineEdit* email_;
  QLabel* notice_;
  PhysicalButton* submit_;
  PhysicalButton* cancel_;
  bool sending_ = false;
};

inline constexpr const char* kFeedbackFormName = "feedbackForm";

// Opens the form over the whole window of `anchor` (nothing without one);
// Escape or "Cancel" closes it, and so does a feedback that was sent.
// Completes when it has closed.
QFuture<void> showFeedbackForm(QWidget* anchor, FeedbackChannel channel = appFeedbackChannel());

}  // namespace zolv
