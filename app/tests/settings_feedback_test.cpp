// The feedback form: sending what the player wrote, a build that cannot send,
// and a failed send that keeps the text.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <stdexcept>
#include <vector>

#include "event_loop_support.h"
#include "settings/feedback_form.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/modal_overlay.h"

namespace zolv::settings_feedback_test {
namespace {

// Hosts the form in a shown window and records every send. A non-empty `failure` makes the next
// send fail with that text, and `closed` turns true once the form's future finishes.
struct FormRig {
  QWidget window;
  std::vector<UserFeedback> sent;
  QString failure;
  bool closed = false;
  FeedbackFormPage* page = nullptr;
  ModalOverlay* overlay = nullptr;

  // With available false, the channel reports that it cannot send.
  explicit FormRig(bool available = true) {
    window.resize(800, 700);
    window.show();
    // The feedback is recorded before `failure` is checked, so a failed send still shows up in
    // `sent`.
    FeedbackChannel channel{available, [this](const UserFeedback& feedback) {
                              sent.push_back(feedback);
                              if (!failure.isEmpty()) {
                                // A failed send reaches the form as an exceptional future carrying
                                // a FeedbackError with the failure text.
                                return QtFuture::makeExceptionalFuture<void>(
                                    std::make_exception_ptr(FeedbackError(failure.toStdString())));
                              }
                              return QtFuture::makeReadyFuture();
                            }};
    // The continuation runs only when the form's future finishes, which makes `closed` the test's
    // signal that the form has gone.
    showFeedbackForm(&window, channel).then([this] { closed = true; });
    overlay = ModalOverlay::find(&window, kFeedbackFormName);
    // Stays null when no overlay with the form's name was found. Tests that use the page assert on
    // it first.
    page = overlay != nullptr ? qobject_cast<FeedbackFormPage*>(overlay->content()) : nullptr;
  }
};

// A fatal assertion here returns only from this helper, so the test goes on after a null widget,
// with the failure already recorded.
void click(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

TEST(FeedbackForm, SendsTheMessageWithTheOptionalNameAndEmailThenCloses) {
  FormRig rig;
  ASSERT_NE(rig.page, nullptr);
  EXPECT_EQ(rig.page->messageField()->placeholderText(), QStringLiteral("What's on your mind?"));
  EXPECT_EQ(rig.page->submitButton()->options().label, QStringLiteral("Submit Request or Feedback"));
  // Submit stays disabled until the message field has text.
  EXPECT_FALSE(rig.page->submitButton()->enabledAction());  // nothing written yet
  rig.page->messageField()->setPlainText(QStringLiteral("  The cut is too fast  "));
  rig.page->emailField()->setText(QStringLiteral("ada@example.test"));
  ASSERT_TRUE(rig.page->submitButton()->enabledAction());
  click(rig.page->submitButton());
  // Sending is asynchronous: the test waits for the form to close rather than checking right after
  // the click.
  spinUntil([&rig] { return rig.closed; });
  ASSERT_EQ(rig.sent.size(), 1u);
  // The surrounding spaces are trimmed before sending. The name, never filled in, goes out empty,
  // and the email is sent as typed.
  EXPECT_EQ(rig.sent[0].message, QStringLiteral("The cut is too fast"));
  EXPECT_TRUE(rig.sent[0].name.isEmpty());
  EXPECT_EQ(rig.sent[0].email, QStringLiteral("ada@example.test"));
}

TEST(FeedbackForm, AFailedSendKeepsTheTextAndShowsItsError) {
  FormRig rig;
  // Set after the rig is built but before the click, because the send lambda reads `failure` at
  // the time of each send.
  rig.failure = QStringLiteral("Feedback could not reach the service (503)");
  rig.page->messageField()->setPlainText(QStringLiteral("hello"));
  click(rig.page->submitButton());
  // The test waits for sending to end rather than for closing, because a failed send leaves the
  // form open.
  spinUntil([&rig] { return !rig.page->sending(); });
  EXPECT_FALSE(rig.closed);
  EXPECT_EQ(rig.page->notice(), rig.failure);
  EXPECT_EQ(rig.page->messageField()->toPlainText(), QStringLiteral("hello"));
  EXPECT_TRUE(rig.page->submitButton()->enabledAction());
  // Escape still closes the form after a failure.
  QTest::keyClick(rig.overlay, Qt::Key_Escape);
  spinUntil([&rig] { return rig.closed; });
  EXPECT_TRUE(rig.closed);
}

TEST(FeedbackForm, WithoutADsnSubmitIsDisabledAndSaysWhy) {
  // A channel that cannot send disables submit even with text in the field, and nothing is sent.
  FormRig rig(false);
  rig.page->messageField()->setPlainText(QStringLiteral("hello"));
  EXPECT_FALSE(rig.page->submitButton()->enabledAction());
  EXPECT_EQ(rig.page->notice(), QStringLiteral("Feedback can't be sent from this build."));
  EXPECT_TRUE(rig.sent.empty());
}

}  // namespace
}  // namespace zolv::settings_feedback_test
