#pragma once

// The home screen's card that resumes an unfinished match: a full-width,
// tinted glass secondary button (corner radius 16) with "Continue your match"
// above the match's age ("5m ago") and a chevron at the right end. The words
// are plain text.

#include <QSizeF>
#include <QString>

#include <functional>

#include "widgets/chrome/chrome_buttons.h"

class QPainter;

namespace zolv {

class ActiveSessionCard : public ChromeSecondaryButton {
  Q_OBJECT

 public:
  static constexpr double kRadius = 16;
  static constexpr double kHeight = 64;
  static constexpr double kMaxWidth = 320;
  static inline const QString kTitle = QStringLiteral("Continue your match");

  ActiveSessionCard(QString ageText, std::function<void()> onTap, QWidget* parent = nullptr,
                    FrameClock* clock = nullptr);

  const QString& ageText() const { return ageText_; }
  void setAgeText(const QString& ageText);

  static ChromeButtonOptions cardOptions();
  // The card filling `size` at the painter's origin.
  static void paint(QPainter& painter, QSizeF size, const QString& ageText, const ChromeButtonLook& look);
  // Only the words and the chevron.
  static void paintContent(QPainter& painter, QSizeF size, const QString& ageText);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString ageText_;
};

}  // namespace zolv
