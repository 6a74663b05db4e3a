#pragma once

// The dialog that tells the user the server removed him from the table: a
// dark card over the dimmed window, like every other dialog of the app. Only
// its "OK" closes it: a press on the barrier or Escape does not.

#include <QString>

class QWidget;

namespace zolv {

class ModalOverlay;

inline constexpr const char* kKickedDialogName = "kickedDialog";

// "You've been kicked for inactivity." for exactly "inactivity", else
// "You have been kicked from the match.".
QString kickedDialogTitle(const QString& reason);

// The card's content: the title over a full-width "OK" ("kickedOk").
QWidget* makeKickedDialogContent(const QString& reason);

// Opens the dialog in the window of `anchor` and returns it (none without an
// anchor); it goes when "OK" is pressed, and its result() and finished()
// tell the caller.
ModalOverlay* showKickedDialog(QWidget* anchor, const QString& reason);

}  // namespace zolv
