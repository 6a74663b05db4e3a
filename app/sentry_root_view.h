#pragma once

// The root view inside the crash reporter: every tap on a control inside it
// leaves the control's label as a breadcrumb, and every page the root page
// stack (`sentryNavigatorKey`) shows or drops leaves the page's name, so a
// report tells what the player did just before. Labels are the app's own
// texts; they pass the redaction list like every other report text.

#include <QPointer>
#include <QWidget>

#include "sentry_bootstrap.h"

namespace zolv {

class SentryRootView : public QWidget {
  Q_OBJECT

 public:
  // Takes `root` over and fills itself with it.
  SentryRootView(QWidget* root, CrashReporter& reporter);

  QWidget* root() const { return root_; }

  // The label a tap on `widget` leaves: a button's text or the accessible
  // name of the nearest control that has one; empty for anything else.
  static QString tappedLabel(const QWidget* widget);
  // A page's name in a breadcrumb: its object name, else its class.
  static QString pageName(const QWidget* page);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Follows the stack the key holds now (the root attaches it when built).
  void watchNavigation();

  QPointer<QWidget> root_;
  QPointer<QObject> watchedStack_;
  CrashReporter& reporter_;
};

// Wraps the app's root view in the reporter (the app's one by default).
SentryRootView* wrapWithSentry(QWidget* root, CrashReporter& reporter = crashReporter());

}  // namespace zolv
