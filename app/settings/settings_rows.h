#pragma once

// The Settings pages' building blocks, shared by the main list and the
// account page: the dark cards and their section labels, the small buttons,
// the picture holders, the switch rows and the page header, and the waits on
// the account's futures.

#include <QFuture>
#include <QRgb>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace zolv {

class ChromeSwitch;
class PhysicalButton;

namespace settings_page {

inline constexpr int kCardPadding = 14;

// Runs `ok` or `failed` (with the failure) once `future` settles, while
// `context` lives.
void settle(QFuture<void> future, QObject* context, std::function<void()> ok,
            std::function<void(std::exception_ptr)> failed);
// The call's future; a call that throws gives a failed one.
QFuture<void> attempt(const std::function<QFuture<void>()>& call);

// A rounded, bordered dark panel holding rows.
class SettingsCard : public QWidget {
 public:
  explicit SettingsCard(QWidget* parent = nullptr);
  QVBoxLayout* column() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Holds the 56 x 56 preview inside a hairline, so that the matte style
// still shows its edge on the dark card.
class PreviewFrame : public QWidget {
 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A section's label above its card.
void addSection(QVBoxLayout* column, const QString& label, QWidget* card);
PhysicalButton* smallButton(const QString& label, std::function<void()> action);
// A round avatar picture of `size`.
QWidget* roundAvatar(const QString& assetPath, double size);
// A card row laid out left to right, and a fixed square that holds a
// picture which the page replaces as the settings change.
QHBoxLayout* cardLine(QWidget* row);
QWidget* pictureHolder(QWidget* holder, int side, int inset);
// A title and subtitle column beside a control.
QWidget* switchRow(const QString& title, QLabel** subtitle, ChromeSwitch* toggle);

// The page's title, centred, with a "‹ Back" button at its left when given.
class ScreenHeader : public QWidget {
 public:
  ScreenHeader(const QString& title, std::function<void()> onBack, PhysicalButton** back);
};

}  // namespace settings_page

}  // namespace zolv
