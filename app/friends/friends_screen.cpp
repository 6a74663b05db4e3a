/*
 * Shows the Friends tab as one page, chosen from the sign-in state and the profile and rebuilt
 * when either controller reports a change. rebuild picks the case and returns early when the case
 * and the onboarding profile id are unchanged. Otherwise it builds a new page and swaps it into
 * the single-column layout. Message and loading pages go through framedPage, which adds the title,
 * padding and bottom inset; the onboarding page comes from the injected factory.
 */
#include "friends/friends_screen.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "auth/auth_controller.h"
#include "profile/onboarding_screen.h"
#include "profile/profile_controller.h"
#include "settings/shell_inset.h"
#include "widgets/paint/theme.h"
#include "widgets/chrome/chrome_controls.h"
#include "widgets/chrome/chrome_scaffold.h"

namespace zolv {

namespace {

constexpr double kIconSize = 56;
constexpr double kSpinnerSize = 24;

}  // namespace

OnboardingPageFactory defaultOnboardingPage() {
  return [](const Profile& profile, std::function<void()> done) -> QWidget* {
    return new OnboardingScreen(profile, std::move(done));
  };
}

// The fixed size truncates a fractional size, and mouse events pass through to whatever lies
// beneath.
PeopleOutlineIcon::PeopleOutlineIcon(double size, QWidget* parent) : QWidget(parent), size_(size) {
  setFixedSize(static_cast<int>(size), static_cast<int>(size));
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Draws on a 24-unit grid scaled to size, so at size 56 one unit is about 2.33 pixels, pen width
// included; save and restore leave the caller's painter as it was.
void PeopleOutlineIcon::paint(QPainter& painter, double size, const QColor& colour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(size / 24, size / 24);
  painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  // The one in front: a head and shoulders.
  painter.drawEllipse(QPointF(9, 8), 3.6, 3.6);
  QPainterPath front;
  front.moveTo(2.5, 20);
  front.cubicTo(2.5, 15.6, 5.4, 13.6, 9, 13.6);
  front.cubicTo(12.6, 13.6, 15.5, 15.6, 15.5, 20);
  painter.drawPath(front);
  // The one behind, to the right: only what shows past the first.
  QPainterPath head;
  // The path stays open, so only the right-hand arc of the back head is stroked and none of it
  // crosses the front head.
  head.moveTo(15.2, 4.6);
  head.cubicTo(17.2, 4.2, 19.2, 5.8, 19.2, 8);
  head.cubicTo(19.2, 10.2, 17.2, 11.8, 15.2, 11.4);
  painter.drawPath(head);
  QPainterPath back;
  back.moveTo(17.2, 13.8);
  back.cubicTo(19.8, 14.4, 21.5, 16.4, 21.5, 20);
  painter.drawPath(back);
  painter.restore();
}

void PeopleOutlineIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, size_, QColor::fromRgba(palette::textSecondary));
}

// An empty factory falls back to defaultOnboardingPage; the final rebuild means a page exists as
// soon as the screen is constructed.
FriendsScreen::FriendsScreen(AuthController& auth, ProfileController& profiles, OnboardingPageFactory onboarding,
                             QWidget* parent)
    : QWidget(parent), auth_(auth), profiles_(profiles),
      onboarding_(onboarding ? std::move(onboarding) : defaultOnboardingPage()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  connect(&auth_, &AuthController::changed, this, [this] { rebuild(); });
  connect(&profiles_, &ProfileController::changed, this, [this] { rebuild(); });
  rebuild();
}

void FriendsScreen::rebuild() {
  const std::optional<Profile>& profile = profiles_.profile();
  // Order matters: no session wins; loading shows only while no profile is known, so refetching a
  // loaded profile keeps the current page; everything else that is not an unonboarded profile
  // shows comingSoon.
  Case next = Case::comingSoon;
  if (!auth_.hasSession()) {
    next = Case::signedOut;
  } else if (profiles_.loading() && !profile) {
    next = Case::loading;
  } else if (profile && !profile->onboarded) {
    next = Case::onboarding;
  }
  // Keying on the profile id gives a different unonboarded profile a fresh onboarding page, even
  // though the case stays onboarding.
  const std::optional<QString> onboardingFor =
      next == Case::onboarding ? std::optional<QString>(profile->id) : std::nullopt;
  // built_ forces the first call through, since case_ starts as signedOut and would otherwise
  // match a signed-out start with no page yet.
  if (built_ && next == case_ && onboardingFor == onboardingFor_) return;
  built_ = true;
  case_ = next;
  onboardingFor_ = onboardingFor;

  QWidget* page = nullptr;
  switch (next) {
    case Case::signedOut:
      page = messagePage(QStringLiteral("Sign in to add friends"),
                         QStringLiteral("Find people to play with and send game invites."));
      break;
    case Case::loading: {
      auto* content = new QWidget;
      auto* column = new QVBoxLayout(content);
      column->addStretch(1);
      column->addWidget(new ProgressSpinner(kSpinnerSize), 0, Qt::AlignHCenter);
      column->addStretch(1);
      page = framedPage(content);
      break;
    }
    case Case::comingSoon:
      page = messagePage(QStringLiteral("Friends coming soon"),
                         QStringLiteral("Add friends, accept requests, and invite them to a table."));
      break;
    case Case::onboarding:
      // profile is set here because the onboarding case requires it; done refetches, and the
      // resulting change signal runs rebuild again.
      page = onboarding_(*profile, [this] { profiles_.refetch(); });
      break;
  }
  // The old page leaves the layout at once, but deleteLater defers its deletion to the event loop,
  // so any of its code still on the stack finds it alive.
  if (page_ != nullptr) {
    layout()->removeWidget(page_);
    page_->hide();
    page_->deleteLater();
  }
  page_ = page;
  layout()->addWidget(page_);
  page_->show();
}

QWidget* FriendsScreen::framedPage(QWidget* content) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(kPagePadding, kPagePadding, kPagePadding, kPagePadding);
  column->setSpacing(16);
  auto* title = chromeLabel(QStringLiteral("Friends"), 28, 800, palette::textPrimary);
  title->setAlignment(Qt::AlignHCenter);
  column->addWidget(title);
  column->addWidget(content, 1);
  // The inset is added to the bottom margin only: an inset of 20 makes it kPagePadding + 20.
  new ShellBottomInset(body, [column](int inset) { column->setContentsMargins(kPagePadding, kPagePadding, kPagePadding, kPagePadding + inset); });
  return new ChromeScaffold(body);
}

// The equal stretches above and below centre the icon and text vertically in the content area.
QWidget* FriendsScreen::messagePage(const QString& headline, const QString& text) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addStretch(1);
  column->addWidget(new PeopleOutlineIcon(kIconSize), 0, Qt::AlignHCenter);
  column->addSpacing(6);
  auto* head = chromeLabel(headline, 20, 800, palette::textPrimary);
  head->setAlignment(Qt::AlignHCenter);
  column->addWidget(head);
  auto* line = chromeLabel(text, 14, 500, palette::textSecondary);
  line->setAlignment(Qt::AlignHCenter);
  column->addWidget(line);
  column->addStretch(1);
  return framedPage(content);
}

}  // namespace zolv
