/*
 * A form widget with a display-name field, a username field, a status row and a save button. Each
 * username edit is filtered by usernameAfterEdit and then handed to onUsernameChanged, which sets
 * availability_ and starts a debounced check. When that check fires, checkAvailability asks the
 * backend about the name. Saving reads the profile row again, writes only the fields that differ
 * from it, and finishSave turns the outcome into error_ and availability_. The state lives in
 * availability_, saving_, error_ and pendingCheck_, and render must run after each change to them
 * because it redraws the labels and re-arms the save button.
 */
#include "profile/username_display_name_fields.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

#include "auth/supabase_bootstrap.h"
#include "platform/analytics.h"
#include "platform/future_watch.h"
#include "profile/profile_api.h"
#include "profile/username.h"
#include "sentry_bootstrap.h"
#include "widgets/paint/theme.h"
#include "widgets/chrome/chrome_buttons.h"
#include "widgets/chrome/chrome_controls.h"
#include "widgets/paint/kit_fonts.h"

namespace zolv {

namespace {

// Shown when a save failure matches isDuplicateUsernameError; finishSave also sets availability to
// taken, which blocks saving until the username is edited.
const QString kJustTaken = QStringLiteral("That username was just taken — try another.");
// Used when the failure text is empty, for example when errorTextOf met an exception not derived
// from std::exception.
const QString kCouldNotSave = QStringLiteral("Could not save profile");

// Field heading: an 11 px, weight 700 secondary-colour label with 1.2 px letter spacing.
QLabel* caption(const QString& text) {
  QLabel* label = chromeLabel(text, 11, 700, palette::textSecondary);
  QFont font = label->font();
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
  label->setFont(font);
  return label;
}

// Rethrows only to read the message; a non-standard exception yields an empty string.
QString errorTextOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  } catch (...) {
  }
  return {};
}

}  // namespace

UsernameDisplayNameFields::UsernameDisplayNameFields(Options options, QWidget* parent, FrameClock* clock)
    : QWidget(parent), options_(std::move(options)) {
  // The default lambda is called at each check and save, so the backend is looked up when needed,
  // not when the form is built.
  if (!options_.backend) options_.backend = [] { return readyBackend(); };
  if (options_.timers == nullptr) ownTimers_ = std::make_unique<QtBeatScheduler>();
  // timers_ always points at either the given scheduler or ownTimers_, so the destructor and
  // onUsernameChanged can cancel through it.
  timers_ = options_.timers != nullptr ? options_.timers : ownTimers_.get();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  layout->addWidget(caption(QStringLiteral("DISPLAY NAME")));
  layout->addSpacing(6);
  displayName_ = new QLineEdit(options_.currentDisplayName);
  displayName_->setMaxLength(kDisplayNameMaxLength);
  inputDecoration(displayName_, QStringLiteral("Display name"));
  layout->addWidget(displayName_);
  layout->addSpacing(18);

  layout->addWidget(caption(QStringLiteral("USERNAME")));
  layout->addSpacing(6);
  // The starting text is made a whole name, so usernameKept_ begins valid. For example "Ann.Lee"
  // becomes "annlee".
  username_ = new QLineEdit(normalizeUsername(options_.currentUsername).left(kUsernameMaxLength));
  inputDecoration(username_, QStringLiteral("username"));
  // No line limit of its own: it would cut a pasted text before it is
  // filtered. `usernameAfterEdit` keeps the 20.
  usernameKept_ = username_->text();
  // A disabled field gets no user edits, and onUsernameChanged also returns early when the
  // username is not editable.
  username_->setEnabled(options_.usernameEditable);
  layout->addWidget(username_);
  layout->addSpacing(6);

  auto* statusRow = new QWidget;
  // The fixed height keeps the form from shifting when render hides the status text and spinner.
  statusRow->setFixedHeight(kStatusHeight);
  auto* statusLayout = new QHBoxLayout(statusRow);
  statusLayout->setContentsMargins(4, 0, 0, 0);
  statusLayout->setSpacing(0);
  status_ = chromeLabel(QString(), 12, 500, palette::textSecondary);
  status_->setWordWrap(false);
  checking_ = new ProgressSpinner(12, QColor::fromRgba(palette::textSecondary), nullptr, clock);
  statusLayout->addWidget(checking_, 0, Qt::AlignVCenter);
  statusLayout->addWidget(status_, 0, Qt::AlignVCenter);
  statusLayout->addStretch(1);
  layout->addWidget(statusRow);

  errorLabel_ = chromeLabel(QString(), 13, 500, palette::alertRed);
  errorLabel_->setAlignment(Qt::AlignCenter);
  errorLabel_->setContentsMargins(0, 10, 0, 0);
  layout->addWidget(errorLabel_);
  layout->addSpacing(18);

  ChromeButtonOptions buttonOptions;
  buttonOptions.label = options_.saveLabel;
  buttonOptions.height = kSaveButtonHeight;
  buttonOptions.expand = true;
  buttonOptions.fontWeight = 700;
  buttonOptions.labelColor = QColor::fromRgba(palette::textPrimary);
  save_ = new ChromeSecondaryButton({}, buttonOptions, nullptr, clock);
  // The ring is a child of the button, centred by the layout inside it; render blanks the label
  // while saving so the ring shows alone.
  savingRing_ = new ProgressSpinner(18, QColor::fromRgba(palette::textPrimary), save_, clock);
  auto* inButton = new QHBoxLayout(save_);
  inButton->setContentsMargins(0, 0, 0, 0);
  inButton->addWidget(savingRing_, 0, Qt::AlignCenter);
  layout->addWidget(save_);

  // Re-rendering on each display-name change keeps the save button in step with canSave's
  // blank-name rule.
  connect(displayName_, &QLineEdit::textChanged, this, [this] { render(); });
  // textChanged also fires for setText from outside; only text that is already a whole name (20 or
  // fewer characters, unchanged by normalizing) becomes the new base for filtering.
  connect(username_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (text.size() <= kUsernameMaxLength && normalizeUsername(text) == text) usernameKept_ = text;
  });
  // textEdited fires only for user edits, so filtering never runs on text set by code.
  connect(username_, &QLineEdit::textEdited, this, &UsernameDisplayNameFields::onUsernameEdited);
  render();
}

UsernameDisplayNameFields::~UsernameDisplayNameFields() {
  // The pending timer's lambda captures this, so it is cancelled before the widget goes away.
  if (pendingCheck_ != 0) timers_->cancel(pendingCheck_);
}

QString UsernameDisplayNameFields::statusText(Availability availability, bool usernameEditable) {
  if (!usernameEditable) return QStringLiteral("Can't be changed after setup");
  switch (availability) {
    case Availability::unchanged:
    case Availability::checking: return {};
    case Availability::available: return QStringLiteral("Available");
    case Availability::taken: return QStringLiteral("That username is taken");
    case Availability::invalid: return QStringLiteral("3-20 lowercase letters, numbers, underscores");
  }
  return {};
}

// Any one match counts: the code 23505, or the words unique or duplicate in any case.
bool UsernameDisplayNameFields::isDuplicateUsernameError(const QString& text) {
  return text.contains(QLatin1String("23505")) || text.contains(QLatin1String("unique"), Qt::CaseInsensitive) ||
         text.contains(QLatin1String("duplicate"), Qt::CaseInsensitive);
}

bool UsernameDisplayNameFields::canSave() const {
  // Saving needs a display name with non-space text and no save in flight. An editable username
  // must also be unchanged or confirmed available, so checking, taken and invalid all block
  // saving.
  if (saving_ || displayName_->text().trimmed().isEmpty()) return false;
  return !options_.usernameEditable || availability_ == Availability::unchanged ||
         availability_ == Availability::available;
}

QString UsernameDisplayNameFields::usernameAfterEdit(const QString& before, const QString& after) {
  // One edit replaces one stretch: what both texts share at the start and at
  // the end is the part the edit kept.
  const qsizetype most = std::min(before.size(), after.size());
  // Example: before "abc", after "abXc" gives head 2 and tail 1, and the inserted "X" becomes "x",
  // giving "abxc". Deleting the b ("abc" to "ac") gives head 1, tail 1 and nothing inserted.
  qsizetype head = 0;
  while (head < most && before.at(head) == after.at(head)) ++head;
  qsizetype tail = 0;
  while (tail < most - head && before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail)) ++tail;
  const QString keptHead = normalizeUsername(before.left(head));
  const QString keptTail = normalizeUsername(before.right(tail));
  const QString inserted = normalizeUsername(after.mid(head, after.size() - head - tail));
  // With a full 20-character name the room is 0, so a typed letter is dropped and the field stays
  // as it was.
  const qsizetype room = std::max<qsizetype>(0, kUsernameMaxLength - keptHead.size() - keptTail.size());
  return (keptHead + inserted.left(room) + keptTail).left(kUsernameMaxLength);
}

void UsernameDisplayNameFields::onUsernameEdited(const QString& typed) {
  // Typed or pasted text keeps only letters, digits and "_", folded to lower
  // case, at most 20, with the cursor at the end.
  const QString kept = usernameAfterEdit(usernameKept_, typed);
  // Signals are blocked during the rewrite; usernameKept_ is set directly on the next line
  // instead.
  if (kept != typed) {
    const QSignalBlocker quiet(username_);
    username_->setText(kept);
  }
  usernameKept_ = kept;
  // The cursor goes to the end because filtering can move or drop characters.
  username_->setCursorPosition(static_cast<int>(kept.size()));
  onUsernameChanged();
}

void UsernameDisplayNameFields::onUsernameChanged() {
  if (!options_.usernameEditable) return;
  const QString text = username_->text();
  // Every change cancels the earlier timer, so a lookup starts only after kCheckDelayMs of quiet.
  if (pendingCheck_ != 0) {
    timers_->cancel(pendingCheck_);
    pendingCheck_ = 0;
  }
  // Going back to the configured name needs no lookup.
  if (text == options_.currentUsername) {
    availability_ = Availability::unchanged;
  } else if (isValidUsernameFormat(text)) {
    availability_ = Availability::checking;
    // The text is captured by value, so the check asks about the name as it was when the timer was
    // scheduled.
    pendingCheck_ = timers_->startOneShot(std::chrono::milliseconds(kCheckDelayMs), [this, text] {
      // Cleared first so no later cancel targets a timer that has already fired.
      pendingCheck_ = 0;
      checkAvailability(text);
    });
  } else {
    availability_ = Availability::invalid;
  }
  render();
}

void UsernameDisplayNameFields::checkAvailability(const QString& name) {
  BackendClient* backend = options_.backend();
  // A missing backend becomes a failed future, so it takes the same catch path as a failed lookup.
  QFuture<bool> answer = backend != nullptr
                             ? isUsernameAvailable(*backend, name, options_.userId)
                             : QtFuture::makeExceptionalFuture<bool>(std::make_exception_ptr(
                                   std::logic_error("the username check ran without a backend")));
  whenDone(answer, this, [this, name](QFuture<bool> done) {
    try {
      // result() rethrows the future's exception into the catch below.
      const bool available = done.result();
      // Only the answer for the text still in the field counts.
      if (username_->text() != name) return;
      availability_ = available ? Availability::available : Availability::taken;
      render();
    } catch (const std::exception& error) {
      // The check stays pending until the text changes; the failure is the
      // crash reporter's, as any uncaught error.
      qWarning().noquote() << "UsernameDisplayNameFields: username check failed:" << error.what();
      crashReporter().captureException(QStringLiteral("UsernameCheckError"), QString::fromUtf8(error.what()));
    }
  });
}

void UsernameDisplayNameFields::save() {
  if (!canSave()) return;
  // Setting saving_ before render makes canSave false, so the button loses its press handler and a
  // second save cannot start.
  saving_ = true;
  error_.reset();
  render();

  BackendClient* backend = options_.backend();
  if (backend == nullptr) {
    finishSave(QStringLiteral("Not signed in"));
    return;
  }
  // These values are copied out because the continuations capture by value and never touch the
  // widget.
  const QString userId = options_.userId;
  const QString configuredUsername = options_.currentUsername;
  const QString configuredDisplayName = options_.currentDisplayName;
  const QString typedDisplayName = displayName_->text().trimmed();
  const QString typedUsername = username_->text();
  const bool usernameEditable = options_.usernameEditable;
  const std::optional<bool> onboarded = options_.onboarded;

  // The promise is shared by both continuations and fail; the widget watches only its future.
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  QFuture<void> saved = promise->future();
  auto fail = [promise](std::exception_ptr failure) {
    promise->setException(failure);
    promise->finish();
  };
  // Compared with the row as it is now, not as the form was built: only what
  // really changes is written.
  fetchProfile(*backend, userId)
      .then([=](QFuture<std::optional<Profile>> fetched) {
        std::optional<Profile> row;
        try {
          row = fetched.result();
        } catch (...) {
          fail(std::current_exception());
          return;
        }
        // With no row, the comparison falls back to the values the form was built with.
        const QString compareUsername = row ? row->username : configuredUsername;
        const QString compareDisplayName = row ? row->displayName : configuredDisplayName;
        std::optional<QString> displayName;
        if (typedDisplayName != compareDisplayName) displayName = typedDisplayName;
        std::optional<QString> username;
        // The username is sent only when editable and different from the row; a field equal to the
        // row stays nullopt.
        if (usernameEditable && typedUsername != compareUsername) username = typedUsername;
        saveProfile(*backend, userId, displayName, onboarded, username).then([=](QFuture<void> written) {
          try {
            // waitForFinished rethrows a stored exception into the catch.
            written.waitForFinished();
          } catch (...) {
            fail(std::current_exception());
            return;
          }
          // Tracked only when onboarded is set and true.
          if (onboarded == true) track(QStringLiteral("sign_up_completed"));
          promise->finish();
        });
      });
  whenDone(saved, this, [this](QFuture<void> done) {
    try {
      done.waitForFinished();
    } catch (...) {
      finishSave(errorTextOf(std::current_exception()));
      return;
    }
    // The callback may close the page that holds the form.
    const QPointer<UsernameDisplayNameFields> self(this);
    if (options_.onSaved) options_.onSaved();
    // finishSave runs only if the widget outlived onSaved.
    if (self) finishSave(std::nullopt);
  });
}

void UsernameDisplayNameFields::finishSave(const std::optional<QString>& failure) {
  if (failure) {
    if (isDuplicateUsernameError(*failure)) {
      availability_ = Availability::taken;
      error_ = kJustTaken;
    } else {
      // Any other failure shows its own text, or kCouldNotSave when that text is empty.
      error_ = failure->isEmpty() ? kCouldNotSave : *failure;
    }
  }
  saving_ = false;
  render();
}

void UsernameDisplayNameFields::render() {
  const QString text = statusText(availability_, options_.usernameEditable);
  status_->setText(text);
  status_->setVisible(!text.isEmpty());
  QRgb color = palette::textSecondary;
  // Teal marks available, and red marks taken or invalid; other states keep the secondary colour.
  if (options_.usernameEditable && availability_ == Availability::available) color = palette::teamTeal;
  if (options_.usernameEditable &&
      (availability_ == Availability::taken || availability_ == Availability::invalid)) {
    color = palette::alertRed;
  }
  setLabelColour(status_, QColor::fromRgba(color));
  checking_->setVisible(options_.usernameEditable && availability_ == Availability::checking);

  errorLabel_->setText(error_.value_or(QString()));
  errorLabel_->setVisible(error_.has_value());

  // While saving the visible label is blank, but the accessible name keeps the save label.
  save_->setLabel(saving_ ? QString() : options_.saveLabel);
  save_->setAccessibleName(options_.saveLabel);
  savingRing_->setVisible(saving_);
  // The press handler exists only while canSave holds, which is why every state change ends in
  // render.
  if (canSave()) {
    save_->setOnPressed([this] { save(); });
  } else {
    save_->setOnPressed({});
  }
}

// Both fields share one style: a 16 px font, a 48 px minimum height, no native frame, and a sheet
// for normal, focused and disabled states.
void UsernameDisplayNameFields::inputDecoration(QLineEdit* field, const QString& hint) {
  field->setPlaceholderText(hint);
  field->setFont(fonts::font(16, 500));
  field->setMinimumHeight(48);
  field->setFrame(false);
  field->setStyleSheet(
      QStringLiteral("QLineEdit { color: %1; background: %2; border: 1px solid %3; border-radius: 14px;"
                     " padding: 0px 14px; selection-background-color: %4; }"
                     "QLineEdit:focus { border: 1px solid %5; }"
                     "QLineEdit:disabled { color: %6; background: %7; }")
          .arg(QColor::fromRgba(palette::textPrimary).name(), QColor::fromRgba(palette::raisedSurface).name(),
               QColor::fromRgba(palette::hairline).name(), withAlpha(palette::accentPink, 0.45).name(QColor::HexArgb),
               withAlpha(0xFFFFFFFF, 0.28).name(QColor::HexArgb), QColor::fromRgba(palette::textSecondary).name(),
               QColor::fromRgba(palette::surface).name()));
  // The placeholder's colour comes from the palette, not the style sheet.
  QPalette colors = field->palette();
  colors.setColor(QPalette::PlaceholderText, QColor::fromRgba(palette::textTertiary));
  field->setPalette(colors);
}

}  // namespace zolv
