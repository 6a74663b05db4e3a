/*
 * Builds the first-time page: a centred column with a welcome title, a subtitle and the username
 * and display name form, wrapped in a chrome scaffold that fills the widget edge to edge. The form
 * starts from the profile's current id, username and display name, saves the profile as onboarded,
 * lets the username be edited, and runs the done callback once it has saved.
 */
#include "profile/onboarding_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "widgets/paint/theme.h"
#include "widgets/chrome/centered_column.h"
#include "widgets/chrome/chrome_controls.h"
#include "widgets/chrome/chrome_scaffold.h"

namespace zolv {

namespace {

// Centres a chrome label so each line of text sits in the middle of the column.
QLabel* line(const QString& text, int size, int weight, QRgb color) {
  QLabel* label = chromeLabel(text, size, weight, color);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

OnboardingScreen::OnboardingScreen(const Profile& profile, std::function<void()> onDone, QWidget* parent,
                                   FrameClock* clock, std::function<BackendClient*()> backend, BeatScheduler* timers)
    : QWidget(parent) {
  auto* content = new CenteredColumn(kMaxColumnWidth, kPadding);
  QVBoxLayout* column = content->column();
  column->addWidget(line(QStringLiteral("Welcome!"), 28, 800, palette::textPrimary));
  column->addSpacing(8);
  column->addWidget(line(QStringLiteral("Pick how other players will see you"), 15, 500, palette::textSecondary));
  column->addSpacing(32);

  UsernameDisplayNameFields::Options options;
  options.userId = profile.id;
  options.currentUsername = profile.username;
  options.currentDisplayName = profile.displayName;
  options.saveLabel = QStringLiteral("Get Started");
  options.onboarded = true;
  // The callback moves into the form, so the screen never calls it itself; it runs only when the
  // form reports a save.
  options.onSaved = std::move(onDone);
  options.usernameEditable = true;
  options.backend = std::move(backend);
  options.timers = timers;
  fields_ = new UsernameDisplayNameFields(std::move(options), nullptr, clock);
  column->addWidget(fields_);

  auto* scaffold = new ChromeScaffold(content, nullptr, false, this, clock);
  auto* layout = new QVBoxLayout(this);
  // Zero margins let the scaffold fill the whole widget with no frame around it.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scaffold);
}

}  // namespace zolv
