#pragma once

// The dialog that tells the user the server removed him from the table. Only
// its "OK" closes it: a click outside or Escape does not.

#include <QDialog>
#include <QString>

namespace zolv {

// "You've been kicked for inactivity." for exactly "inactivity", else
// "You have been kicked from the match.".
QString kickedDialogTitle(const QString& reason);

// The dialog, not yet open (the gallery renders it as it is).
QDialog* makeKickedDialog(QWidget* parent, const QString& reason);

// Opens the dialog over `root` (window-modal) and returns it; it deletes
// itself when closed, and its finished() signal tells the caller.
QDialog* showKickedDialog(QWidget* root, const QString& reason);

}  // namespace zolv
