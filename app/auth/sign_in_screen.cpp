/*
 * Shows the sign-in page: the logo, a headline, a Google button with a loader inside it, an error
 * line, and a back button in the top-left corner. The page finds its AuthController through the
 * AuthScope above it each time it is shown or moved, and it calls onSignedIn when that controller
 * reports a session. A press goes through handle, which marks the provider as running and starts
 * the action. When the action's future settles, finish records any error, and render rebuilds
 * every visible state from running_ and error_.
 */
#include "auth/sign_in_screen.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <QtMath>

#include "auth/auth_scope.h"
#include "platform/future_watch.h"
#include "widgets/paint/theme.h"
#include "widgets/paint/brand_spade.h"
#include "widgets/chrome/centered_column.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/chrome_controls.h"
#include "widgets/chrome/chrome_scaffold.h"
#include "widgets/chrome/page_stack.h"
#include "widgets/paint/kit_fonts.h"
#include "widgets/chrome/zolv_brand_logo.h"

namespace zolv {

namespace {

const QString kBackLabel = QStringLiteral("‹ Back");
const QString kHeadline = QStringLiteral("Sign in for multiplayer");
const QString kGoogleLabel = QStringLiteral("Continue with Google");

}  // namespace

SignInScreen::SignInScreen(std::function<void()> onBack, std::function<void()> onSignedIn, QWidget* parent,
                           FrameClock* clock)
    : QWidget(parent), onBack_(std::move(onBack)), onSignedIn_(std::move(onSignedIn)) {
  // Takes the keys when it is shown or clicked, so that Esc reaches it.
  setFocusPolicy(Qt::StrongFocus);
  auto* body = new QWidget;
  auto* content = new CenteredColumn(kMaxColumnWidth, kPadding, body);
  auto* bodyLayout = new QVBoxLayout(body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  bodyLayout->addWidget(content);

  QVBoxLayout* column = content->column();
  auto* logo = new ZolvBrandLogo(std::nullopt, 1, 1, {}, kLogoWidth, nullptr, clock);
  logo->setFixedSize(qRound(logo->boxWidth()), qRound(logo->boxHeight()));
  column->addWidget(logo, 0, Qt::AlignHCenter);
  column->addSpacing(28);

  QLabel* headline = chromeLabel(kHeadline, 15, 500, palette::textSecondary);
  headline->setAlignment(Qt::AlignCenter);
  column->addWidget(headline);
  column->addSpacing(28);

  ChromeButtonOptions options;
  options.label = kGoogleLabel;
  options.height = kGoogleButtonHeight;
  options.expand = true;
  options.labelColor = QColor::fromRgba(palette::textPrimary);
  google_ = new ChromeSecondaryButton({}, options, nullptr, clock);
  column->addWidget(google_);
  // The loader is a child of the button, centred by the button's own layout, so it takes the
  // label's place while the label is blank. It lets clicks pass through to the button.
  loader_ = new BrandSpadeLoader(kLoaderSize, google_, clock);
  loader_->setAttribute(Qt::WA_TransparentForMouseEvents);
  loader_->setFixedSize(qCeil(loader_->side()), qCeil(loader_->side()));
  loader_->hide();
  auto* inButton = new QHBoxLayout(google_);
  inButton->setContentsMargins(0, 0, 0, 0);
  inButton->addWidget(loader_, 0, Qt::AlignCenter);

  errorLabel_ = chromeLabel(QString(), 13, 500, palette::alertRed);
  errorLabel_->setAlignment(Qt::AlignCenter);
  column->addSpacing(16);
  column->addWidget(errorLabel_);

  // The back button belongs to body but sits outside the column layout, so placeChrome positions
  // it by hand.
  back_ = new QPushButton(kBackLabel, body);
  back_->setFont(fonts::font(15, 600));
  AppChrome::bareTextButtonStyle(QColor::fromRgba(palette::textPrimary)).applyTo(back_);
  back_->setStyleSheet(back_->styleSheet() + QStringLiteral(" QAbstractButton:disabled { color: %1; }")
                                                 .arg(QColor::fromRgba(palette::textTertiary).name()));
  back_->adjustSize();
  connect(back_, &QPushButton::clicked, this, [this] {
    if (onBack_) onBack_();
  });

  scaffold_ = new ChromeScaffold(body, nullptr, false, this, clock);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scaffold_);
  render();
}

SignInScreen::~SignInScreen() { QObject::disconnect(authConnection_); }

bool SignInScreen::event(QEvent* event) {
  // Base handling runs first, so follow sees the page already shown or already under its new
  // parent.
  const bool handled = QWidget::event(event);
  // The scope is looked up again whenever the page may have moved under
  // another one (first when it is shown).
  if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) follow();
  return handled;
}

void SignInScreen::follow() {
  AuthController* scoped = AuthScope::maybeOf(this);
  // If the scope is unchanged, null included, the existing connection stays, so repeated Show
  // events never stack connections.
  if (scoped == auth_) return;
  if (scoped == nullptr) qWarning().noquote() << "SignInScreen: no AuthScope above this page";
  QObject::disconnect(authConnection_);
  auth_ = scoped;
  if (auth_ != nullptr) authConnection_ = connect(auth_, &AuthController::changed, this, &SignInScreen::onAuthChanged);
}

void SignInScreen::onAuthChanged() {
  // Any change while a session exists calls onSignedIn, not only the change that created the
  // session.
  if (auth_ != nullptr && auth_->hasSession() && onSignedIn_) onSignedIn_();
}

void SignInScreen::handle(const QString& provider, const std::function<QFuture<void>()>& action) {
  // Only one sign-in runs at a time: while running_ holds a provider, a second press is dropped.
  if (running_) return;
  running_ = provider;
  error_.reset();
  render();
  QFuture<void> started;
  try {
    // A throw from the action itself, such as no AuthScope, becomes a failed future, so it reaches
    // finish by the same path as an asynchronous failure.
    started = action();
  } catch (...) {
    started = QtFuture::makeExceptionalFuture(std::current_exception());
  }
  whenDone(started, this, [this](QFuture<void> done) {
    try {
      // waitForFinished rethrows a failed future's exception, and the handlers below turn that
      // exception into the message shown.
      done.waitForFinished();
      finish(std::nullopt);
    } catch (const AuthError& error) {
      finish(QString::fromUtf8(error.what()));
    } catch (const std::exception& error) {
      finish(QString::fromUtf8(error.what()));
    } catch (...) {
      // A throw that is not a std::exception has no text, so a fixed message stands in.
      finish(QStringLiteral("Sign-in failed"));
    }
  });
}

void SignInScreen::finish(const std::optional<QString>& error) {
  // A success leaves error_ empty, because handle already cleared it.
  if (error) error_ = *error;
  running_.reset();
  render();
}

void SignInScreen::render() {
  const bool running = running_.has_value();
  back_->setEnabled(!running);
  // The label is blank only while the Google sign-in runs, which leaves room for the loader. The
  // accessible name keeps the text either way.
  google_->setLabel(running_ == QLatin1String(AuthController::kGoogle) ? QString() : kGoogleLabel);
  google_->setAccessibleName(kGoogleLabel);
  if (running) {
    // While a sign-in runs, the button has no press handler.
    google_->setOnPressed({});
  } else {
    google_->setOnPressed([this] {
      handle(QString::fromLatin1(AuthController::kGoogle), [this]() -> QFuture<void> {
        // This is checked at press time, because auth_ is set only once the page has been shown
        // under an AuthScope.
        if (auth_ == nullptr) throw std::logic_error("SignInScreen: no AuthScope above this page");
        return auth_->signInWithGoogle();
      });
    });
  }
  loader_->setVisible(running_ == QLatin1String(AuthController::kGoogle));
  errorLabel_->setText(error_.value_or(QString()));
  // The line stays hidden for an empty message as well as for no message.
  errorLabel_->setVisible(error_.has_value() && !error_->isEmpty());
  placeChrome();
}

void SignInScreen::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape && event->key() != Qt::Key_Back) {
    QWidget::keyPressEvent(event);
    return;
  }
  // When leaveFullScreen reports that it handled Esc, the key goes no further.
  if (event->key() == Qt::Key_Escape && leaveFullScreen(this)) return;
  // Not while a sign-in runs: "‹ Back" is disabled then too.
  if (back_->isEnabled() && onBack_) onBack_();
}

void SignInScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeChrome();
}

void SignInScreen::placeChrome() {
  // The back button sits outside any layout, so it is moved to the inset after every resize and
  // render and raised above body's other children.
  back_->move(kBackInset, kBackInset);
  back_->raise();
}

}  // namespace zolv
