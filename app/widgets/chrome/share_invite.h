#pragma once

// Sharing the invite to an online table: a three-line text with the table's
// code and a join link on the product's site, handed to the share sheet.

#include <QFuture>
#include <QString>

namespace zolv {

// The code trimmed of surrounding white space and upper-cased.
QString normalizedInviteCode(const QString& code);

// "Join my Zolv match!\nCode: C\n<site>/go/join?invite=C" with C normalised.
QString matchInviteShareMessage(const QString& code);

// Shares the invite text alone, then sends "invite_shared" with
// "game_type" = `gameType`. Never fails: a failed share is swallowed and
// sends nothing. Completes after the share sheet has closed or failed.
QFuture<void> shareMatchInvite(const QString& code, const QString& gameType);

}  // namespace zolv
