#pragma once

// The page frame of a screen: the right backdrop behind the screen's body.
//
//   with the table background: the TableBackdrop of the preference's current
//     style (followed as it changes), on that style's page colour;
//   inside the main tab shell: a transparent page, the shell paints its own;
//   otherwise: the drifting MenuBackdrop with the watermark on 0xFF0B0D10.
//
// Asking for the table background without a preference is a programming
// fault and throws at construction.

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace zolv {

// The margin between a page's edges and its content, the same on every page
// of the menus (settings, friends, the feedback form).
inline constexpr int kPagePadding = 24;

class FrameClock;
class MenuBackdrop;
class TableBackdrop;
class TableBackgroundPreference;
enum class TableBackgroundStyle;

class ChromeScaffold : public QWidget {
  Q_OBJECT

 public:
  enum class Mode { tableBackground, inShell, menu };

  ChromeScaffold(QWidget* body, TableBackgroundPreference* tableBackground = nullptr,
                 bool useTableBackground = false, QWidget* parent = nullptr, FrameClock* clock = nullptr);

  QWidget* body() const { return body_; }
  // Decided from the options and the enclosing shell (checked whenever the
  // scaffold is shown or moved under another parent).
  Mode mode() const;
  // The page colour behind everything (transparent inside the shell).
  QColor pageColor() const;
  static QColor pageColorFor(TableBackgroundStyle style);

  // The backdrop widget in use, if any (tests).
  MenuBackdrop* menuBackdrop() const { return menu_; }
  TableBackdrop* tableBackdrop() const { return table_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void rebuild();

  QWidget* body_;
  QPointer<TableBackgroundPreference> tableBackground_;
  bool useTableBackground_;
  FrameClock* clock_;
  MenuBackdrop* menu_ = nullptr;
  TableBackdrop* table_ = nullptr;
  Mode built_ = Mode::menu;
};

}  // namespace zolv
