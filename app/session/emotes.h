#pragma once

// The six emotes a player can throw to the table: the wire code, the emoji
// shown over the seat and the accessible label of the tray cell. The order is
// the tray's order.

#include <QString>

#include <map>
#include <vector>

namespace zolv {

struct EmoteDef {
  QString code;
  QString emoji;
  QString label;
};

const std::vector<EmoteDef>& emotes();
// The same six pairs, code to emoji.
const std::map<QString, QString>& emojiByCode();

// Exact, case-sensitive.
bool isEmoteCode(const QString& code);

}  // namespace zolv
