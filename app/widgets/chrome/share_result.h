#pragma once

// Sharing a result of the table: the texts of the four-player results and
// the picture of a part of the screen, handed to the platform's share sheet.

#include <QFuture>
#include <QString>

#include <array>

class QWidget;

namespace zolv {

// "I just won a match of 2v2 7–3!" or "Full-time in 2v2 3–7", then the site.
QString kavroMatchShareMessage(bool won, std::array<int, 2> score);
// The round texts (G-Kot wins over Kot; a lost round ignores both), then the site.
QString kavroRoundShareMessage(bool gKot, bool won, bool kot, std::array<int, 2> score);
// "I just won a match of 3v3!" or "Match over in 3v3", then the site.
QString yornMatchShareMessage(bool won);
// The hand's effect line on the ledger (`handEffectCopy`) + " in 3v3", with
// " — good for us!" when the hand was ours, then the site. The lead and the
// points are taken for symmetry with the banner and not written.
QString yornHandShareMessage(const QString& effectLine, bool ours, bool awardedLeads, int points);

// Where shared pictures are written: "share" in the app's cache folder
// (`appCacheFolder`), a folder only its owner can enter. Empty when the
// platform has no cache folder.
QString sharePictureFolder();

// Removes the pictures an earlier run shared and left (it ended while its
// share dialog was open); a picture whose share is still open, in this run
// or another one, stays. Nothing is cleared where the cache folder or its
// picture folder is a symbolic link (one log line). Every start calls it.
void removeOldSharePictures();

// Renders `capture` at three image pixels per logical pixel, writes it as a
// PNG under a new name no other file had ("zolv-share-" + random letters +
// ".png" in `sharePictureFolder`, created new, never through a link: a link
// at the picture folder or the cache folder goes first, its target
// untouched) and shares it with `text` and `title`; the file is removed once
// the share has finished (the dialog closed), whether it worked or not.
// Nothing happens (a finished future) when the widget is missing or not
// shown. A failure to encode, write or share fails the future.
QFuture<void> captureAndShareResult(QWidget* capture, const QString& text,
                                    const QString& title = QStringLiteral("Zolv"));

}  // namespace zolv
